/*
 * Runs jpeg2pic and returns its result as the exit status.
 */
#include "companions/jpeg2pic.h"

int main(int argc, char** argv)
{
    return run_jpeg2pic(argc, argv);
}
