/*
 * Hands the command line to run_png2pic and returns its status.
 */
#include "companions/png2pic.h"

int main(int argc, char** argv)
{
    return run_png2pic(argc, argv);
}
