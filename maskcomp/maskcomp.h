#pragma once

namespace maskcomp {

// The whole maskcomp run; main() only calls it, so a harness can run it in-process.
int run_maskcomp(int argc, char** argv);

}  // namespace maskcomp
