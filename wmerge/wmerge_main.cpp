#include "wmerge/wmerge.h"

int main(int argc, char** argv)
{
    return wmerge::run_wmerge(argc, argv);
}
