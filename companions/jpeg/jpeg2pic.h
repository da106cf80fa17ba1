#pragma once

namespace companions {

// The whole jpeg2pic run; main() only calls it, so a harness can run it in-process.
int run_jpeg2pic(int argc, char** argv);

}  // namespace companions
