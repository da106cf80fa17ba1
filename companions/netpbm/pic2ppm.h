#pragma once

namespace companions {

// The whole pic2ppm run; main() only calls it, so a harness can run it in-process.
int run_pic2ppm(int argc, char** argv);

}  // namespace companions
