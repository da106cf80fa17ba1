/*
 * Hands the command line to run_jpeg2pic and returns its result.
 */
#include "companions/jpeg/jpeg2pic.h"

int main(int argc, char** argv)
{
    return companions::run_jpeg2pic(argc, argv);
}
