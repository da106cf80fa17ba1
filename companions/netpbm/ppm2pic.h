#pragma once

namespace companions {

// The whole ppm2pic run; main() only calls it, so a harness can run it in-process.
int run_ppm2pic(int argc, char** argv);

}  // namespace companions
