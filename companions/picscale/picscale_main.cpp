/*
 * Passes the arguments on and returns the result as exit status.
 */
#include "companions/picscale/picscale.h"

int main(int argc, char** argv)
{
    return companions::run_picscale(argc, argv);
}
