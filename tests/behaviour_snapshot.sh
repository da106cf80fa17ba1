#!/bin/sh
# Runs every program of two builds on the same fixed table of inputs and
# compares what they did, byte for byte: for a change of code that must leave
# every output and message as it was.
#
#   tests/behaviour_snapshot.sh BIN_BEFORE BIN_AFTER     both, then compare
#   tests/behaviour_snapshot.sh snapshot BIN_DIR OUT_DIR one record a case
#   tests/behaviour_snapshot.sh compare OUT_A OUT_B      exit 1 if any differ
#
# A snapshot kept from an earlier build compares with a later one as well.
set -eu
helper=$(dirname "$0")/behaviour_snapshot/snapshot.py
case ${1-} in
snapshot | compare)
    exec python3 "$helper" "$@"
    ;;
esac
if [ $# -ne 2 ]; then
    sed -n '6,8s/^# *//p' "$0" >&2
    exit 2
fi
records=$(mktemp -d)
trap 'rm -rf "$records"' EXIT
python3 "$helper" snapshot "$1" "$records/before"
python3 "$helper" snapshot "$2" "$records/after"
python3 "$helper" compare "$records/before" "$records/after"
