#pragma once

namespace convert {

// The whole rawconv run; main() only calls it, so a harness can run it in-process.
int run_rawconv(int argc, char** argv);

}  // namespace convert
