/*
 * Passes the command line to run_rgbsplit and exits with its result.
 */
#include "convert/rgbsplit.h"

int main(int argc, char** argv)
{
    return convert::run_rgbsplit(argc, argv);
}
