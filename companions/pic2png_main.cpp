/*
 * Hands the command line to run_pic2png and returns its result as the exit status.
 */
#include "companions/pic2png.h"

int main(int argc, char** argv)
{
    return run_pic2png(argc, argv);
}
