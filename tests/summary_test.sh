#!/bin/sh
# summary.sh against a stand-in ctest: what it counts, what it shows of the
# output, and when its total fails.
set -eu
summary=$(cd "$(dirname "$0")" && pwd)/summary.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/build"
# It prints STUB_OUT and writes STUB_JUNIT as its JUnit report, when set.
cat >"$work/bin/ctest" <<'STUB'
#!/bin/sh
while [ $# -gt 0 ]; do
    [ "$1" = --output-junit ] && [ -n "$STUB_JUNIT" ] && printf '%b' "$STUB_JUNIT" >"$2"
    shift
done
printf '%b' "$STUB_OUT"
exit "$STUB_STATUS"
STUB
chmod +x "$work/bin/ctest"
PATH=$work/bin:$PATH
export STUB_OUT STUB_STATUS STUB_JUNIT

# A report as ctest writes it: tests, failures, skipped, and the test cases.
junit() {
    printf '<?xml version="1.0" encoding="UTF-8"?>\\n<testsuite name="(empty)"\\n\\ttests="%s"\\n\\tfailures="%s"\\n\\tdisabled="0"\\n\\tskipped="%s"\\n\\thostname=""\\n\\t>\\n%s</testsuite>\\n' "$@"
}
skipped_case='\t<testcase name="a.skips" status="notrun">\n\t\t<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>\n\t\t<system-out>djpeg is missing: run .ci/install-packages as root, or apt-get install libjpeg-turbo-progs\n</system-out>\n\t</testcase>\n'
failed_case='\t<testcase name="a.fails" status="fail">\n\t\t<system-out>pngtopnm is missing: run .ci/install-packages as root, or apt-get install netpbm\n</system-out>\n\t</testcase>\n'

failures=0
expect() {  # what, wanted, got
    if [ "$2" != "$3" ]; then
        printf '%s:\n  wanted: %s\n  got:    %s\n' "$1" "$2" "$3"
        failures=$((failures + 1))
    fi
}

passing='  1/12 Test  #1: a.passes ....   Passed    0.01 sec\n'
failing=' 2/12 Test  #2: a.fails ....***Failed    0.01 sec\noutput of a.fails\n'
all_passed='100% tests passed, 0 tests failed out of 12\n'
two_failed='83% tests passed, 2 tests failed out of 12\n'
skipped='The following tests did not run:\n\t  5 - a.skips (Skipped)\n'

# title | ctest's output | its status | its report | the count line | summary.sh's status
while IFS='|' read -r title out status report line code; do
    STUB_OUT="Test project x\n      Start  1: a.passes\n$out" STUB_STATUS=$status STUB_JUNIT=$report
    : >"$work/tally"
    got_code=0
    "$summary" ctest "$work/tally" suite "$work/build" >"$work/shown" || got_code=$?
    expect "$title: count line" "suite: $line" "$(tail -1 "$work/shown")"
    expect "$title: status" "$code" "$got_code"
    expect "$title: nothing of a passing test shown" "" "$(grep -E 'Start|Passed' "$work/shown" || true)"
done <<CASES
all_passed|$passing$all_passed|0|$(junit 12 0 0 "")|12 passed, 0 failed|0
failures|$passing$failing$two_failed|8|$(junit 12 2 0 "$failed_case")|10 passed, 2 failed|1
a_skipped_test|$passing$all_passed$skipped|0|$(junit 12 0 1 "$skipped_case")|11 passed, 0 failed, 1 skipped|0
no_report|No tests were found!!!\n|8||0 passed, 1 failed|1
failed_status_without_failed_tests|$passing$all_passed|1|$(junit 12 0 0 "")|12 passed, 1 failed|1
counts_from_the_report_not_the_lines|$passing$two_failed|8|$(junit 30 1 0 "$failed_case")|29 passed, 1 failed|1
CASES
STUB_JUNIT=$(junit 12 1 1 "$skipped_case$failed_case")
STUB_OUT="$passing$all_passed" STUB_STATUS=8
"$summary" ctest "$work/tally" suite "$work/build" >"$work/shown" || true
expect "what a skipped test lacks shown, once" \
    "suite: 1 skipped: djpeg is missing: run .ci/install-packages as root, or apt-get install libjpeg-turbo-progs" \
    "$(grep 'is missing' "$work/shown")"

# Each reason once with its count: GoogleTest's line after "Skipped" and a
# script's "skipped: ..." line, its XML entities undone.
gtest_skip() {  # name reason
    printf '\t<testcase name="%s" status="notrun">\n\t\t<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>\n\t\t<system-out>Running main()\n[ RUN      ] %s\n/src/t.cpp:9: Skipped\n%s\n[  SKIPPED ] %s (0 ms)\n</system-out>\n\t</testcase>\n' "$1" "$1" "$2" "$1"
}
script_skip='\t<testcase name="package" status="notrun">\n\t\t<system-out>skipped: no lintian &amp; no dpkg\n</system-out>\n\t</testcase>\n'
STUB_JUNIT=$(junit 12 0 4 "$(gtest_skip a.one 'root writes in every folder')$(gtest_skip a.two 'root writes in every folder')$(gtest_skip a.three 'a &lt;terminal&gt; is missing')$script_skip")
STUB_OUT="$passing$all_passed" STUB_STATUS=0
"$summary" ctest "$work/tally" suite "$work/build" >"$work/shown" || true
expect "each reason once, with its count" \
    "suite: 1 skipped: a <terminal> is missing|suite: 1 skipped: no lintian & no dpkg|suite: 2 skipped: root writes in every folder" \
    "$(grep ' skipped: ' "$work/shown" | paste -sd '|')"
STUB_OUT="$passing$failing$two_failed" STUB_STATUS=8
"$summary" ctest "$work/tally" suite "$work/build" >"$work/shown" || true
expect "a failing test's output shown" "output of a.fails" "$(grep 'output of' "$work/shown")"

# total over several suites, and step around a command that did or did not count.
: >"$work/tally"
got_code=0
"$summary" total "$work/tally" >"$work/shown" || got_code=$?
expect "total of nothing fails" "0 passed, 0 failed 1" "$(cat "$work/shown") $got_code"
"$summary" add "$work/tally" one 3 0
"$summary" add "$work/tally" two 4 0 2
expect "total of passes" "7 passed, 0 failed, 2 skipped" "$("$summary" total "$work/tally")"
"$summary" step "$work/tally" broken_build false >/dev/null
"$summary" step "$work/tally" counted "$summary" add "$work/tally" counted 1 1
"$summary" step "$work/tally" counted_and_failed sh -c "'$summary' add '$work/tally' x 1 1; exit 1"
got_code=0
"$summary" total "$work/tally" >"$work/shown" || got_code=$?
expect "total with failures" "9 passed, 3 failed, 2 skipped 1" "$(cat "$work/shown") $got_code"

[ "$failures" -eq 0 ]
