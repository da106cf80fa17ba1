#pragma once

namespace companions {

// The whole pic2png run; main() only calls it, so a harness can run it in-process.
int run_pic2png(int argc, char** argv);

}  // namespace companions
