/*
 * Looks a tool up on PATH and words the line for a missing one; only a CI variable of exactly
 * "true" makes needs required.
 */
#include "tests/support/needs.h"

#include <cstdlib>

#include "tests/support/target.h"

namespace testing_support {

std::string missing_tool(const std::string& tool, const std::string& package)
{
    if (find_on_path(tool)) return {};
    return tool + " is missing: run .ci/install-packages as root, or apt-get install " + package;
}

bool needs_are_required()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

}  // namespace testing_support
