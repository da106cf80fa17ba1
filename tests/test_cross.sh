#!/usr/bin/env bash
# make test-cross: builds the programs for each other target with its CMake
# toolchain file and runs the host build's end-to-end tests against them under
# the target's emulator; "clang" is a whole native build and test run with
# clang++. Prints a line a target and, last, "N passed, M failed" over them all.
#
# usage: tests/test_cross.sh HOST_BUILD [TARGET...]
#        TARGET: clang aarch64 s390x windows (all four by default)
set -u
cd "$(dirname "$0")/.."
root=$PWD
host_build=$(cd "$1" && pwd)
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(clang aarch64 s390x windows)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
passed=0
failed=0
skipped=0

# True when a command is missing. Under CI=true that fails the target; elsewhere
# the target is skipped, with the packages that bring the commands.
lacks() {
    local target=$1 packages=$2
    shift 2
    local command
    for command in "$@"; do
        command -v "$command" >/dev/null 2>&1 && continue
        if [ "${CI:-}" = true ]; then
            echo "$target: FAILED: $command is missing (apt-get install $packages)"
            failed=$((failed + 1))
        else
            echo "$target: skipped: $command is missing (apt-get install $packages)"
        fi
        return 0
    done
    return 1
}

# Adds what one ctest run reports to the totals and prints it for the target.
count() {
    local target=$1 log=$2 status=$3 seconds=$4
    local total failures skips
    total=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$log" | tail -1)
    failures=$(sed -n 's/.*, \([0-9]*\) tests failed out of .*/\1/p' "$log" | tail -1)
    skips=$(grep -cE '^[[:space:]]*[0-9]+ - .* \((Skipped|Disabled|Not Run)\)$' "$log")
    if [ -z "$total" ] || { [ "$status" -ne 0 ] && [ "${failures:-0}" -eq 0 ]; }; then
        # ctest itself failed, or ran nothing: the log says why.
        tail -20 "$log"
        echo "$target: FAILED: no test results (log: $log)"
        failed=$((failed + 1))
        return
    fi
    passed=$((passed + total - failures - skips))
    failed=$((failed + failures))
    skipped=$((skipped + skips))
    echo "$target: $((total - failures - skips)) passed, $failures failed, $skips skipped in ${seconds} s"
}

# Configures and builds one target into build-NAME; false with the log's end on failure.
build_target() {
    local target=$1 folder=$2
    shift 2
    local log=$folder/cross-build.log
    mkdir -p "$folder"
    if ! { cmake -S "$root" -B "$folder" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release "$@" &&
        cmake --build "$folder" -j "$jobs"; } >"$log" 2>&1; then
        tail -30 "$log"
        echo "$target: FAILED: the build failed (log: $log)"
        failed=$((failed + 1))
        return 1
    fi
}

# The host's end-to-end tests against folder's programs, under the emulator.
run_end_to_end() {
    local target=$1 programs=$2 emulator=$3 system=$4
    local log=$root/build-$target/cross-test.log start=$SECONDS status=0
    PICTOOLS_PROGRAM_DIR=$programs PICTOOLS_EMULATOR=$emulator PICTOOLS_TARGET_SYSTEM=$system \
        ctest --test-dir "$host_build" -L end_to_end -j "$jobs" --timeout 300 --output-on-failure \
        >"$log" 2>&1 || status=$?
    grep -A3 -E '^[0-9]+/[0-9]+ Test +#[0-9]+: .*\*\*\*Failed' "$log" | head -60
    count "$target" "$log" "$status" $((SECONDS - start))
}

cross_linux() {
    local target=$1 triple=$2 emulator=$3
    lacks "$target" "g++-$triple qemu-user-static" "$triple-g++" "$emulator" && return
    build_target "$target" "$root/build-$target" \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/$triple.cmake" -DPICTOOLS_TESTS=OFF || return
    run_end_to_end "$target" "$root/build-$target/bin" "$emulator -L /usr/$triple" posix
}

# Wine runs each program in a few milliseconds once its server and services are
# up: they are started first, in a prefix of the build's own, with no output of
# theirs left open on the tests' pipes.
cross_windows() {
    local compiler=x86_64-w64-mingw32-g++-posix
    lacks windows "g++-mingw-w64-x86-64-posix wine wine64" "$compiler" wine wineserver wineboot && return
    build_target windows "$root/build-windows" \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/x86_64-w64-mingw32.cmake" -DPICTOOLS_TESTS=OFF || return
    export WINEPREFIX=$root/build-windows/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    # The MinGW runtime libraries, for programs linked without PICTOOLS_STATIC.
    local dll folders=()
    for dll in libstdc++-6.dll libwinpthread-1.dll; do
        folders+=("Z:$(dirname "$(realpath "$($compiler -print-file-name=$dll)")" | tr / '\\')")
    done
    export WINEPATH="${folders[0]};${folders[1]}"
    # The prefix first, with a server of its own that ends when it is done;
    # then a server that stays and the services, before any test runs.
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot -i </dev/null >/dev/null 2>&1
        wineserver -w
    fi
    wineserver -p
    wineboot </dev/null >/dev/null 2>&1
    run_end_to_end windows "$root/build-windows/bin" wine windows
    wineserver -k
}

native_clang() {
    lacks clang "clang" clang++ && return
    local start=$SECONDS status=0 log=$root/build-clang/cross-test.log
    build_target clang "$root/build-clang" -DCMAKE_CXX_COMPILER=clang++ || return
    ctest --test-dir "$root/build-clang" -j "$jobs" --timeout 300 --output-on-failure >"$log" 2>&1 || status=$?
    grep -A3 -E '^[0-9]+/[0-9]+ Test +#[0-9]+: .*\*\*\*Failed' "$log" | head -60
    count clang "$log" "$status" $((SECONDS - start))
}

for target in "${targets[@]}"; do
    start=$SECONDS
    case $target in
        clang) native_clang ;;
        aarch64) cross_linux aarch64 aarch64-linux-gnu qemu-aarch64-static ;;
        s390x) cross_linux s390x s390x-linux-gnu qemu-s390x-static ;;
        windows) cross_windows ;;
        *)
            echo "$target: FAILED: no such target (clang aarch64 s390x windows)"
            failed=$((failed + 1))
            ;;
    esac
    echo "$target: done in $((SECONDS - start)) s"
done

echo "cross: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
