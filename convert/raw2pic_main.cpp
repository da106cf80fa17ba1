/*
 * Hands the command line to run_raw2pic and returns its status.
 */
#include "convert/raw2pic.h"

int main(int argc, char** argv)
{
    return convert::run_raw2pic(argc, argv);
}
