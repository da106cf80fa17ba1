#pragma once

namespace companions {

// The whole pic2jpeg run; main() only calls it, so a harness can run it in-process.
int run_pic2jpeg(int argc, char** argv);

}  // namespace companions
