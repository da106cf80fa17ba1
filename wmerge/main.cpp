/*
 * Hands the command line to run_wmerge and returns its result.
 */
#include "wmerge/wmerge.h"

int main(int argc, char** argv)
{
    return run_wmerge(argc, argv);
}
