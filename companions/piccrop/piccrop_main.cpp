/*
 * Hands the command line to run_piccrop and returns its result as the exit status.
 */
#include "companions/piccrop/piccrop.h"

int main(int argc, char** argv)
{
    return companions::run_piccrop(argc, argv);
}
