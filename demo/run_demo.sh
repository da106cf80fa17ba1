#!/bin/sh
# Runs every program on the generated sample pictures, showing each command.
set -eu
bin=$1
out=$2
mkdir -p "$out"
run() {
    echo "\$ $*"
    "$@"
}
run "$bin/make_samples" "$out"
cd "$out"
run "$bin/wmerge" gradient.pic checkers.pic 3 1 blend.pic
run "$bin/maskcomp" blend.pic stripes.pic disc.pic composite.pic
run "$bin/rgbsplit" composite
run "$bin/rawconv" composite
echo
echo "Results in $(pwd):"
ls -l
