/*
 * Hands the command line to run_png2pic and returns its result as the exit status.
 */
#include "companions/png/png2pic.h"

int main(int argc, char** argv)
{
    return companions::run_png2pic(argc, argv);
}
