/*
 * Hands the command line to run_picscale and returns its exit status.
 */
#include "companions/picscale.h"

int main(int argc, char** argv)
{
    return run_picscale(argc, argv);
}
