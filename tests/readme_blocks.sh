#!/usr/bin/env bash
# Runs the README's shell blocks in order, as a reader would after the Quick
# start, in one shell from the top of the checkout: a block that changes folder
# or PATH does so for the blocks after it. Blocks that need root, another
# platform, the whole test suite or the benchmark are left to what runs those
# (CI itself, make test-cross, make bench). Prints one line per block and
# exits 1 at the first that fails.
#
#   tests/readme_blocks.sh [README.md]
set -u
cd "$(dirname "$0")/.."
readme=${1:-README.md}
left_out='apt-get|apt install|make install|make package|make test|make bench|cmake -S|ctest|compare\.py'

script=$(mktemp)
trap 'rm -f "$script"' EXIT
awk -v left_out="$left_out" '
    /^```sh$/ { inside = 1; block = ""; first = NR + 1; next }
    inside && /^```$/ {
        inside = 0
        if (block ~ left_out) { printf "echo \"README line %d: left out\"\n", first; next }
        printf "echo \"README line %d: running\"\n", first
        printf "%s", block
        printf "echo \"README line %d: done\"\n", first
        next
    }
    inside { block = block $0 "\n" }
' "$readme" >"$script"
bash -e -o pipefail "$script"
