#pragma once

namespace convert {

// The whole rgbsplit run; main() only calls it, so a harness can run it in-process.
int run_rgbsplit(int argc, char** argv);

}  // namespace convert
