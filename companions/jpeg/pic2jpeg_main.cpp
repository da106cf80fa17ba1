/*
 * Runs pic2jpeg and returns its result as the exit status.
 */
#include "companions/jpeg/pic2jpeg.h"

int main(int argc, char** argv)
{
    return companions::run_pic2jpeg(argc, argv);
}
