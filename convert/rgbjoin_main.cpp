#include "convert/rgbjoin.h"

int main(int argc, char** argv)
{
    return run_rgbjoin(argc, argv);
}
