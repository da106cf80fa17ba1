/*
 * Asks the shell whether a command resolves, by exit status alone with its output discarded, and
 * reads CI from the environment.
 */
#include "tests/support/peers.h"

#include <cstdlib>

namespace testing_support {

bool peer_installed(const std::string& command)
{
    return std::system(("command -v " + command + " >/dev/null 2>&1").c_str()) == 0;
}

bool peers_required()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

}  // namespace testing_support
