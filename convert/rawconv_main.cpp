/*
 * Hands the command line to run_rawconv and returns its status.
 */
#include "convert/rawconv.h"

int main(int argc, char** argv)
{
    return convert::run_rawconv(argc, argv);
}
