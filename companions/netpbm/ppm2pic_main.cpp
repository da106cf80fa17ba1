/*
 * Hands the command line to run_ppm2pic and returns its result as the exit status.
 */
#include "companions/netpbm/ppm2pic.h"

int main(int argc, char** argv)
{
    return companions::run_ppm2pic(argc, argv);
}
