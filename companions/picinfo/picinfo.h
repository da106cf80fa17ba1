#pragma once

namespace companions {

// The whole picinfo run; main() only calls it, so a harness can run it in-process.
int run_picinfo(int argc, char** argv);

}  // namespace companions
