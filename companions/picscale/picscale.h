#pragma once

namespace companions {

// The whole picscale run; main() only calls it, so a harness can run it in-process.
int run_picscale(int argc, char** argv);

}  // namespace companions
