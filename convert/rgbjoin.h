#pragma once

// The whole rgbjoin run; main() only calls it, so a harness can run it in-process.
int run_rgbjoin(int argc, char** argv);
