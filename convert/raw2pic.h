#pragma once

namespace convert {

// The whole raw2pic run; main() only calls it, so a harness can run it in-process.
int run_raw2pic(int argc, char** argv);

}  // namespace convert
