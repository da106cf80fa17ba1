#pragma once

namespace companions {

// The whole png2pic run; main() only calls it, so a harness can run it in-process.
int run_png2pic(int argc, char** argv);

}  // namespace companions
