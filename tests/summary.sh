#!/bin/sh
# Runs the test suites quietly and keeps their counts in a tally file, so that
# the verdict over all of them can come last, as "N passed, M failed" alone on
# a line (", K skipped" after it when a test was skipped). A tally line is
# "label<TAB>passed<TAB>failed<TAB>skipped".
#
#   summary.sh reset TALLY
#   summary.sh ctest TALLY LABEL BUILD_DIR [ctest arguments]
#   summary.sh fuzz TALLY BIN_DIR SECONDS [JOBS]
#   summary.sh add TALLY LABEL PASSED FAILED [SKIPPED]
#   summary.sh step TALLY LABEL COMMAND [arguments]
#   summary.sh total TALLY
#
# ctest and fuzz print a line when they start, the output of what fails and a
# count line at the end, and exit 1 when anything failed; ctest's counts come
# from its own JUnit report, and each reason a skipped test gave ("djpeg is
# missing: ...", "root writes in every folder") is shown once, with its count. step runs a command
# that counts for itself (a make target running a suite) and, when it fails
# without a failure counted, counts one (a build that broke); it always exits
# 0, so that the next suite still runs. total exits 1 unless something ran and
# nothing failed.
#
# make test keeps its tally in $(BUILD)/test-tally (TALLY=... moves it); a
# caller with suites of its own can count them into the same file with ctest,
# fuzz or add and end with one total over everything.
set -eu
here=$(cd "$(dirname "$0")" && pwd)

failures() {
    awk -F '\t' '{ n += $3 } END { print n + 0 }' "$1" 2>/dev/null || echo 0
}

add() {
    mkdir -p "$(dirname "$1")"
    printf '%s\t%s\t%s\t%s\n' "$2" "$3" "$4" "${5:-0}" >>"$1"
}

# "passed, failed" and ", skipped" when there were any.
counts() {
    printf '%s passed, %s failed' "$1" "$2"
    [ "${3:-0}" -eq 0 ] || printf ', %s skipped' "$3"
    echo
}

# What ctest prints for a passing test, and its own closing lines, which the
# count line replaces.
ctest_chatter='^ *Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$|^Test project |^[0-9]+% tests passed|^Total Test time|^Label Time Summary:$|^[a-z_]+ += +[0-9.]+ sec\*proc|^$'

# A count from the opening tag of ctest's JUnit report: tests, failures,
# skipped or disabled (0 when it is not there).
junit_count() {
    sed -n "/<testsuite/,/>/s/.*[[:space:]]$2=\"\([0-9]*\)\".*/\1/p" "$1" | head -1 | grep . || echo 0
}

ctest_suite() {
    tally=$1 label=$2 dir=$3
    shift 3
    log=$(mktemp)
    trap 'rm -f "$log" "$log.status" "$log.xml"' EXIT
    echo "$label: running"
    { (cd "$dir" && ctest --output-on-failure --no-tests=error --output-junit "$log.xml" "$@" 2>&1) ||
        echo $? >"$log.status"; } | grep --line-buffered -vE "$ctest_chatter" || true
    if [ -s "$log.xml" ]; then
        total=$(junit_count "$log.xml" tests)
        failed=$(junit_count "$log.xml" failures)
        skipped=$(($(junit_count "$log.xml" skipped) + $(junit_count "$log.xml" disabled)))
        # Why the skipped tests were skipped, each reason once with how many
        # gave it: the line after GoogleTest's "Skipped", a script's own
        # "skipped: ..." line, or a line that says what is missing.
        sed 's|</testcase>|&\n|g' "$log.xml" |
            awk '/<testcase /{ skip = /status="notrun"/; reason = ""; next }
             skip && after { reason = $0; after = 0 }
             skip && /: Skipped$/ { after = 1 }
             skip && /(^|<system-out>)skipped: / { sub(/^.*<system-out>/, ""); sub(/^skipped: /, ""); reason = $0 }
             skip && reason == "" && / is missing: / { sub(/^.*<system-out>/, ""); reason = $0 }
             skip && /<\/testcase>/ { print (reason == "" ? "no reason given" : reason); skip = 0 }' |
            sed 's/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g; s/&apos;/'"'"'/g; s/&amp;/\&/g' | sort | uniq -c |
            awk -v label="$label" '{ n = $1; sub(/^ *[0-9]+ /, ""); print label ": " n " skipped: " $0 }'
    else
        total=0 failed=1 skipped=0
    fi
    passed=$((total - failed - skipped))
    [ "$passed" -ge 0 ] || passed=0
    [ -f "$log.status" ] && [ "$failed" -eq 0 ] && failed=1
    add "$tally" "$label" "$passed" "$failed" "$skipped"
    echo "$label: $(counts "$passed" "$failed" "$skipped")"
    [ "$failed" -eq 0 ]
}

fuzz_suite() {
    tally=$1 bin=$2 seconds=$3 jobs=${4:-1}
    log=$(mktemp)
    trap 'rm -f "$log" "$log.status"' EXIT
    echo "fuzz smoke run: running"
    { "$here/../fuzz/smoke.sh" "$bin" "$seconds" "$jobs" 2>&1 || echo $? >"$log.status"; } | tee "$log"
    started=$(grep -cE '^fuzz_[a-z0-9_]+: [0-9]+ s$' "$log" || true)
    failed=$(grep -cE '^fuzz_[a-z0-9_]+ failed$' "$log" || true)
    [ -f "$log.status" ] && [ "$failed" -eq 0 ] && failed=1
    passed=$((started > failed ? started - failed : 0))
    add "$tally" "fuzz smoke run" "$passed" "$failed"
    echo "fuzz smoke run: $(counts "$passed" "$failed")"
    [ "$failed" -eq 0 ]
}

step() {
    tally=$1 label=$2
    shift 2
    before=$(failures "$tally")
    "$@" && return 0
    if [ "$(failures "$tally")" -eq "$before" ]; then
        add "$tally" "$label" 0 1
        echo "$label: failed before its tests ran"
    fi
    return 0
}

total() {
    if [ ! -s "$1" ]; then
        echo "0 passed, 0 failed"
        return 1
    fi
    set -- $(awk -F '\t' '{ p += $2; f += $3; s += $4 } END { print p + 0, f + 0, s + 0 }' "$1")
    counts "$@"
    [ "$2" -eq 0 ] && [ "$1" -gt 0 ]
}

command=${1:-}
[ $# -gt 0 ] && shift
case $command in
reset) mkdir -p "$(dirname "$1")" && : >"$1" ;;
ctest) ctest_suite "$@" ;;
fuzz) fuzz_suite "$@" ;;
add) add "$@" ;;
step) step "$@" ;;
total) total "$@" ;;
*)
    echo "usage: summary.sh reset|ctest|fuzz|add|step|total TALLY ..." >&2
    exit 2
    ;;
esac
