/*
 * Passes the command line to run_rgbjoin and exits with its result.
 */
#include "convert/rgbjoin.h"

int main(int argc, char** argv)
{
    return convert::run_rgbjoin(argc, argv);
}
