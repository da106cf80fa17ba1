#!/bin/sh
# Every man page renders without a warning from the formatter.
set -eu
folder=$1
if ! command -v groff >/dev/null 2>&1; then
    echo "skipped: groff is not installed"
    exit 0
fi
status=0
for page in "$folder"/*.1 "$folder"/*.5; do
    warnings=$(groff -man -ww -z -t -rLL=78n "$page" 2>&1 || true)
    if [ -n "$warnings" ]; then
        echo "$page:"
        echo "$warnings"
        status=1
    fi
done
exit $status
