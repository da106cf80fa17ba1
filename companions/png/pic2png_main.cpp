/*
 * Passes the command line to run_pic2png and returns its exit status.
 */
#include "companions/png/pic2png.h"

int main(int argc, char** argv)
{
    return companions::run_pic2png(argc, argv);
}
