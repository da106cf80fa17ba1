#pragma once

namespace companions {

// The whole piccrop run; main() only calls it, so a harness can run it in-process.
int run_piccrop(int argc, char** argv);

}  // namespace companions
