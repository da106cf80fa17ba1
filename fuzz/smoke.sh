#!/bin/sh
# Runs every fuzz target for a while from the committed corpus, JOBS of them at
# a time (1 by default); a crash or a broken property fails the run. New
# findings go to a scratch folder, not the repo; a failed run keeps that
# folder, crash inputs and all, and names it.
#
#   fuzz/smoke.sh BIN_DIR [SECONDS [JOBS]]
set -eu
bin=$(cd "$1" && pwd)
seconds=${2:-4}
jobs=${3:-1}
corpus=$(cd "$(dirname "$0")" && pwd)/corpus
scratch=$(mktemp -d)
batch=""
running=0
failed=0

# Waits for the targets running and reports each, in the order they started.
finish_batch() {
    wait
    for done_target in $batch; do
        if [ "$(cat "$scratch/$done_target.status")" -ne 0 ]; then
            tail -40 "$scratch/$done_target.log"
            echo "fuzz_$done_target failed; its findings are kept in $scratch"
            failed=1
        else
            grep -E '^Done [0-9]+ runs' "$scratch/$done_target.log" || true
        fi
    done
    batch=""
    running=0
    [ "$failed" -eq 0 ] || exit 1
}

for target in headers wmerge maskcomp rgbsplit rawconv rgbjoin raw2pic picinfo picscale piccrop png2pic jpeg2pic pic2jpeg; do
    # The PNG and JPEG targets are built only where their libraries are.
    if [ ! -x "$bin/fuzz_$target" ]; then
        echo "fuzz_$target: not built, skipped"
        continue
    fi
    mkdir -p "$scratch/$target"
    echo "fuzz_$target: $seconds s"
    {
        status=0
        "$bin/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -close_fd_mask=3 \
            -artifact_prefix="$scratch/" "$scratch/$target" "$corpus/$target" 2>"$scratch/$target.log" || status=$?
        echo "$status" >"$scratch/$target.status"
    } &
    batch="$batch $target"
    running=$((running + 1))
    [ "$running" -lt "$jobs" ] || finish_batch
done
finish_batch
rm -rf "$scratch"
