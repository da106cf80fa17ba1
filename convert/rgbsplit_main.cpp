#include "convert/rgbsplit.h"

int main(int argc, char** argv)
{
    return run_rgbsplit(argc, argv);
}
