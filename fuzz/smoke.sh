#!/bin/sh
# Runs every fuzz target for a while from the committed corpus; a crash or a
# broken property fails the run. New findings go to a scratch folder, not the
# repo; a failed run keeps that folder, crash inputs and all, and names it.
set -eu
bin=$(cd "$1" && pwd)
seconds=${2:-4}
corpus=$(cd "$(dirname "$0")" && pwd)/corpus
scratch=$(mktemp -d)
for target in headers wmerge maskcomp rgbsplit rawconv rgbjoin raw2pic picinfo picscale piccrop png2pic jpeg2pic pic2jpeg; do
    # The PNG and JPEG targets are built only where their libraries are.
    if [ ! -x "$bin/fuzz_$target" ]; then
        echo "fuzz_$target: not built, skipped"
        continue
    fi
    mkdir -p "$scratch/$target"
    echo "fuzz_$target: $seconds s"
    "$bin/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -close_fd_mask=3 \
        -artifact_prefix="$scratch/" "$scratch/$target" "$corpus/$target" 2>"$scratch/$target.log" || {
        tail -40 "$scratch/$target.log"
        echo "fuzz_$target failed; its findings are kept in $scratch"
        exit 1
    }
    grep -E '^Done [0-9]+ runs' "$scratch/$target.log" || true
done
rm -rf "$scratch"
