/*
 * Hands the command line to run_pic2ppm and returns its result as the exit status.
 */
#include "companions/pic2ppm.h"

int main(int argc, char** argv)
{
    return run_pic2ppm(argc, argv);
}
