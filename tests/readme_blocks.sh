#!/usr/bin/env bash
# Runs the shell blocks of the README and of docs/ in order, as a reader would
# after the Quick start: each file's blocks in one shell from the top of the
# checkout, so that a block that changes folder or PATH does so for the blocks
# after it in that file. A block that needs root, another platform, the whole
# test suite or the benchmark says so and why, on its first line
# ("# not run by the check: REASON") or in its fence ("```sh not run by the
# check: REASON"), and is left out; CI, make test-cross and make bench run
# those. No block may use sudo: root commands are written for a root shell.
# Prints one line per block and exits 1 at the first that fails.
#
#   tests/readme_blocks.sh [FILE...]      (README.md and docs/*.md by default)
set -u
cd "$(dirname "$0")/.."
if [ $# -eq 0 ]; then
    set -- README.md docs/*.md
fi

script=$(mktemp)
trap 'rm -f "$script"' EXIT
for file in "$@"; do
    awk -v file="$file" '
        function say(what) { gsub(/\047/, "", what); printf "echo %c%s line %d: %s%c\n", 39, file, first, what, 39 }
        /^```/ && !inside && !/^```sh( |$)/ { other = !other; next }
        other { if (/(^|[^[:alnum:]_-])sudo /) { first = NR; say("uses sudo: write root commands for a root shell"); print "exit 1" } next }
        /^```sh( |$)/ {
            inside = 1; block = ""; first = NR + 1; reason = ""
            if (match($0, /not run by the check: .*/)) reason = substr($0, RSTART + 22, RLENGTH - 22)
            next
        }
        inside && /^```$/ {
            inside = 0
            if (reason != "") { say("left out: " reason); next }
            say("running")
            printf "%s", block
            say("done")
            next
        }
        inside && block == "" && reason == "" && /^# not run by the check: / {
            reason = substr($0, 25)
            next
        }
        inside && /(^|[^[:alnum:]_-])sudo / { first = NR; say("uses sudo: write root commands for a root shell"); print "exit 1" }
        inside { block = block $0 "\n" }
    ' "$file" >"$script"
    (bash -e -o pipefail "$script") || { echo "$file: a block failed"; exit 1; }
done
