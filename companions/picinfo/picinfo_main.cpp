/*
 * Hands the arguments to companions::run_picinfo and exits with its result.
 */
#include "companions/picinfo/picinfo.h"

int main(int argc, char** argv)
{
    return companions::run_picinfo(argc, argv);
}
