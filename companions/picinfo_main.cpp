/*
 * Passes the arguments to run_picinfo and returns its exit status.
 */
#include "companions/picinfo.h"

int main(int argc, char** argv)
{
    return run_picinfo(argc, argv);
}
