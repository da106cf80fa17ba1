#pragma once

namespace wmerge {

// The whole wmerge run; main() only calls it, so a harness can run it in-process.
int run_wmerge(int argc, char** argv);

}  // namespace wmerge
