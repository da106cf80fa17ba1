# Thin wrapper over CMake so that the usual commands work from a clean clone.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
FUZZ_SECONDS ?= 600
BENCH_ROUNDS ?= 7
PREFIX ?= /usr/local

# A sanitizer report must fail a test, never pass as an ordinary exit status 1.
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:exitcode=86:abort_on_error=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: all build test unit-test end-to-end-test sanitize-test fuzz-build fuzz-smoke fuzz demo bench install uninstall package clean test-cross

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Every suite runs even when one before it failed; each adds its counts to the
# tally, and the last line is the verdict over all of them.
TALLY ?= $(BUILD)/test-tally
SUMMARY := tests/summary.sh

test: $(BUILD)/CMakeCache.txt
	@test -f $(BUILD)/tests/CTestTestfile.cmake || cmake $(BUILD) >/dev/null
	@test -f $(BUILD)/tests/CTestTestfile.cmake || \
		{ echo "make test needs GoogleTest: apt-get install libgtest-dev"; exit 1; }
	@$(SUMMARY) reset $(TALLY)
	@$(SUMMARY) step $(TALLY) unit-test $(MAKE) --no-print-directory unit-test
	@$(SUMMARY) step $(TALLY) end-to-end-test $(MAKE) --no-print-directory end-to-end-test
	@$(SUMMARY) step $(TALLY) sanitize-test $(MAKE) --no-print-directory sanitize-test
	@$(SUMMARY) step $(TALLY) fuzz-smoke $(MAKE) --no-print-directory fuzz-smoke
	@$(SUMMARY) total $(TALLY)

# Each step builds only what its tests need: the unit tests link the kernels
# and headers, the end-to-end tests the programs they run.
unit-test: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target unit_test_programs
	@$(SUMMARY) ctest $(TALLY) "unit tests" $(BUILD) -j $(JOBS) -L '^(unit|scripts)$$'

end-to-end-test: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target end_to_end_test_programs
	@$(SUMMARY) ctest $(TALLY) "end-to-end tests" $(BUILD) -j $(JOBS) -L end_to_end

# The sanitizer and fuzz builds at -O1 with line tables only: their reports
# still name every frame's file and line. The ASan build then took half the
# compile time of -O2 with full debug information, its tests 8% more.
SANITIZER_BUILD_FLAGS := -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
FUZZ_BUILD_FLAGS := -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG"

build-asan/CMakeCache.txt:
	cmake -S . -B build-asan $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(SANITIZER_BUILD_FLAGS) -DPICTOOLS_END_TO_END_TESTS=OFF \
		-DPICTOOLS_SANITIZE=address,undefined

# The end-to-end tests' own code only starts programs and compares bytes: the
# release build's test programs run the sanitized programs, as make test-cross
# runs another target's, and the sanitized build compiles only what its own
# tests run (make test from a fresh clone on two processors: 15.2 minutes
# before, 11.1 after). Each of the two suites runs even when the other fails.
GTEST_END_TO_END_LABELS := ^end_to_end(_codecs|_large)?$$
SANITIZED_PROGRAMS := PICTOOLS_PROGRAM_DIR=$(abspath build-asan/bin) PICTOOLS_PROGRAMS_SANITIZED=1

sanitize-test: build-asan/CMakeCache.txt $(BUILD)/CMakeCache.txt
	cmake --build build-asan -j $(JOBS) --target unit_test_programs end_to_end_test_programs
	cmake --build $(BUILD) -j $(JOBS) --target end_to_end_test_programs
	@status=0; \
	$(SANITIZER_ENV) $(SUMMARY) ctest $(TALLY) "the unit tests and scripts under ASan and UBSan" build-asan \
		-j $(JOBS) -LE '$(GTEST_END_TO_END_LABELS)' || status=1; \
	$(SANITIZER_ENV) $(SANITIZED_PROGRAMS) $(SUMMARY) ctest $(TALLY) \
		"the end-to-end tests of the programs under ASan and UBSan" $(BUILD) -j $(JOBS) \
		-L '$(GTEST_END_TO_END_LABELS)' || status=1; \
	exit $$status

build-fuzz/CMakeCache.txt:
	@command -v clang++ >/dev/null || \
		{ echo "the fuzz targets need clang with libFuzzer: apt-get install clang libclang-rt-dev"; exit 1; }
	cmake -S . -B build-fuzz $(GENERATOR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		$(FUZZ_BUILD_FLAGS) -DPICTOOLS_TESTS=OFF -DPICTOOLS_FUZZ=ON -DPICTOOLS_CATCHABLE_EXIT=ON \
		-DPICTOOLS_SANITIZE=fuzzer-no-link,address,undefined

fuzz-build: build-fuzz/CMakeCache.txt
	cmake --build build-fuzz -j $(JOBS)

fuzz-smoke: fuzz-build
	@$(SUMMARY) fuzz $(TALLY) build-fuzz/bin 4 $(JOBS)

fuzz: fuzz-build
	fuzz/smoke.sh build-fuzz/bin $(FUZZ_SECONDS)

bench: build-bench/CMakeCache.txt
	cmake --build build-bench -j $(JOBS)
	build-bench/bin/kernels_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
	python3 bench/compare.py --bin build-bench/bin --rounds $(BENCH_ROUNDS)

# The host's end-to-end tests, built first, against the programs built for
# each other target, run under its emulator, and a whole build and test run
# with clang++;
# CROSS_TARGETS="aarch64 windows" picks some. It installs nothing: a target
# whose tools are missing is skipped, naming them, or fails under CI=true;
# .ci/install-packages brings them.
CROSS_TALLY ?= $(BUILD)/cross-tally
test-cross: build
	cmake --build $(BUILD) -j $(JOBS) --target cross_test_programs
	@$(SUMMARY) reset $(CROSS_TALLY)
	@JOBS=$(JOBS) tests/test_cross.sh $(BUILD) $(CROSS_TALLY) $(CROSS_TARGETS)
	@$(SUMMARY) total $(CROSS_TALLY)

build-bench/CMakeCache.txt:
	cmake -S . -B build-bench $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DPICTOOLS_TESTS=OFF -DPICTOOLS_BENCH=ON

install: build
	DESTDIR="$(DESTDIR)" packaging/install_tree.sh install $(BUILD) "$(PREFIX)"

# Removes what the last make install of this build put there, and the folders
# it made.
uninstall:
	packaging/install_tree.sh uninstall $(BUILD)

# The Debian package of the whole set, pictools_<version>_<arch>.deb in the
# build folder; the build makes its configuration only where every companion's
# library was found.
package: $(BUILD)/CMakeCache.txt
	@test -f $(BUILD)/CPackConfig.cmake || \
		{ echo "make package needs libpng and libjpeg found: apt-get install libpng-dev libjpeg-dev"; exit 1; }
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && cpack -G DEB

demo: build
	demo/run_demo.sh $(CURDIR)/$(BUILD)/bin $(CURDIR)/demo-out

clean:
	rm -rf $(BUILD) build-* demo-out
