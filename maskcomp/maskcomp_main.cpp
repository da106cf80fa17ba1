/*
 * Program entry whose exit status is whatever maskcomp::run_maskcomp returns.
 */
#include "maskcomp/maskcomp.h"

int main(int argc, char** argv)
{
    return maskcomp::run_maskcomp(argc, argv);
}
