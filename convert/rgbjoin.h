#pragma once

namespace convert {

// The whole rgbjoin run; main() only calls it, so a harness can run it in-process.
int run_rgbjoin(int argc, char** argv);

}  // namespace convert
