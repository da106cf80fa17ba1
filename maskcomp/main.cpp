/*
 * Passes the command line on and returns the exit status.
 */
#include "maskcomp/maskcomp.h"

int main(int argc, char** argv)
{
    return run_maskcomp(argc, argv);
}
