#include "convert/rawconv.h"

int main(int argc, char** argv)
{
    return run_rawconv(argc, argv);
}
