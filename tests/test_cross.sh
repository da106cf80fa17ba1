#!/usr/bin/env bash
# make test-cross: builds the programs for each other target with its CMake
# toolchain file, runs the host build's end-to-end tests against them under
# the target's emulator and compares their bytes with the host programs' (all
# of them on a Linux target); "clang" is a whole native build and test run
# with clang++. Each run's counts go into TALLY (see summary.sh), whose total
# the caller prints. It installs nothing: a target whose tool or libraries are
# missing is skipped with one line that names them (needs_tool.sh), and under
# CI=true that counts as a failure. The Linux targets' libraries are looked for
# in PICTOOLS_SYSROOTS/TRIPLE (.cache/sysroots by default).
#
# usage: tests/test_cross.sh HOST_BUILD TALLY [TARGET...]
#        TARGET: clang aarch64 s390x armhf windows (all five by default)
set -u
cd "$(dirname "$0")/.."
root=$PWD
host_build=$(cd "$1" && pwd)
tally=$2
shift 2
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(clang aarch64 s390x armhf windows)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
summary=$root/tests/summary.sh
sysroots=${PICTOOLS_SYSROOTS:-$root/.cache/sysroots}
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
. "$root/tests/needs_tool.sh"

# True when a tool the target needs is missing: the first one found missing is
# named. Under CI=true that counts as a failure; elsewhere the target is
# skipped. Pairs follow the target: a command (or a file, named by its full
# path) and the package that brings it.
lacks() {
    local target=$1
    shift
    while [ $# -ge 2 ]; do
        needs_tool "$1" "$2" || { missing "$target" "$1"; return 0; }
        shift 2
    done
    return 1
}

missing() {
    if [ "${CI:-}" = true ]; then
        "$summary" add "$tally" "$1: $2" 0 1
    else
        "$summary" add "$tally" "$1: skipped" 0 0 1
    fi
}

# Configures and builds one target: its programs and the test programs that
# run on it (TEST_PROGRAMS, the unit tests by default: the end-to-end test
# programs would have to start the target's programs from under the emulator,
# which their fork and exec cannot, so the host's run against them instead);
# a failure counts, with the log's end shown.
build_target() {
    local target=$1 folder=$2
    shift 2
    local test_programs=(${TEST_PROGRAMS:-unit_test_programs})
    local log=$folder/cross-build.log start=$SECONDS
    mkdir -p "$folder"
    if ! { cmake -S "$root" -B "$folder" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release "$@" &&
        cmake --build "$folder" -j "$jobs" --target all "${test_programs[@]}"; } >"$log" 2>&1; then
        tail -30 "$log"
        echo "$target: the build failed (log: $log)"
        "$summary" add "$tally" "$target build" 0 1
        return 1
    fi
    echo "$target: built in $((SECONDS - start)) s"
    # A warning counts as a failure: on the 32-bit target -Wconversion's are
    # where a size would be cut to 32 bits.
    local warnings
    warnings=$(grep -c 'warning:' "$log")
    if [ "$warnings" -gt 0 ]; then
        grep 'warning:' "$log" | head -20
        echo "$target: $warnings warnings in the build (log: $log)"
        "$summary" add "$tally" "$target warnings" 0 1
    fi
}

# The host's end-to-end tests against a folder of the target's programs; more
# ctest arguments may follow.
run_end_to_end() {
    local target=$1 programs=$2 emulator=$3 system=$4 start=$SECONDS
    shift 4
    PICTOOLS_PROGRAM_DIR=$programs PICTOOLS_EMULATOR=$emulator PICTOOLS_TARGET_SYSTEM=$system \
        "$summary" ctest "$tally" "$target end-to-end" "$host_build" -L end_to_end -j "$jobs" --timeout 300 "$@"
    echo "$target: tested in $((SECONDS - start)) s"
}

# The target's bytes against the host's for each line of arguments that
# CASES prints (the output's name follows them): picscale's arithmetic,
# piccrop's rows, and
# the JPEG companions' use of the library, are meant to give the same bytes on
# every build. The inputs are the demo's samples and JPEG files of them that
# the host's pic2jpeg makes.
compare_bytes() {
    local target=$1 name=$2 program=$3 emulator=$4 cases=$5 folder=$root/build-$target/$name-bytes
    local line mismatches=0 runs=0
    rm -rf "$folder" && mkdir -p "$folder" && cd "$folder" || return
    "$host_build/bin/make_samples" . >/dev/null
    if [ -x "$host_build/bin/pic2jpeg" ]; then
        "$host_build/bin/pic2jpeg" gradient.pic gradient.jpg
        "$host_build/bin/pic2jpeg" --progressive --subsampling 444 stripes.pic stripes.jpg
    fi
    while read -r line; do
        runs=$((runs + 1))
        # shellcheck disable=SC2086 # the words of the case and of the emulator
        if ! "$host_build/bin/$name" $line host.out || ! $emulator "$program" $line target.out ||
            ! cmp -s host.out target.out; then
            echo "$target: $name $line differs from the host's"
            mismatches=$((mismatches + 1))
        fi
    done < <("$cases")
    cd "$root" || return
    echo "$target: $name gave the host's bytes in $((runs - mismatches)) of $runs runs"
    if [ "$mismatches" -eq 0 ]; then
        "$summary" add "$tally" "$target $name bytes" 1 0
    else
        "$summary" add "$tally" "$target $name bytes" 0 1
    fi
}

# Every filter on the demo's samples, down, up and both at once, colour
# (gradient.pic) and mask (disc.pic).
picscale_cases() {
    local filter size
    for filter in lanczos3 mitchell linear box nearest; do
        for size in 97x61 700x13 150%; do
            echo "--filter $filter $size gradient.pic"
            echo "--filter $filter --mask $size disc.pic"
        done
    done
}

# Windows inside, across and outside the demo's samples, colour and mask,
# default and chosen fills: the row kernel and the rows sought past are the
# target's own.
piccrop_cases() {
    local window
    for window in 100x60+20+30 400x300-40-30 50x50+300+200 17x9-1000+5; do
        echo "$window gradient.pic"
        echo "--fill 10,200,30 $window gradient.pic"
        echo "--mask --fill 7 $window disc.pic"
        echo "--mask $window disc.pic"
    done
}

# Every setting, on a colour picture and a mask.
pic2jpeg_cases() {
    local quality sampling
    for quality in 5 75 100; do
        for sampling in 444 422 420; do
            echo "--quality $quality --subsampling $sampling gradient.pic"
        done
    done
    echo "--progressive gradient.pic"
    echo "--optimize --subsampling 444 stripes.pic"
    echo "--progressive --optimize --quality 20 checkers.pic"
    echo "--mask disc.pic"
    echo "--mask --progressive disc.pic"
}

# Whole and at each reduction, turned and not, baseline and progressive.
jpeg2pic_cases() {
    local size
    for size in 1x 40x 80x x100 320x; do
        echo "--at-least $size gradient.jpg"
        echo "--at-least $size stripes.jpg"
    done
    echo "gradient.jpg"
    echo "stripes.jpg"
}

# The byte comparisons of every program of the target's build that has them.
compare_target_bytes() {
    local target=$1 programs=$2 suffix=$3 emulator=$4 name
    for name in picscale piccrop pic2jpeg jpeg2pic; do
        [ -x "$programs/$name$suffix" ] || continue
        compare_bytes "$target" "$name" "$programs/$name$suffix" "$emulator" "${name}_cases"
    done
}

# The PNG and JPEG companions' bytes on the target against the host's, on the
# files the end-to-end tests make (the host's codec_fixtures writes them):
# png2pic on every PNG kind, with its alpha mask and, for the gray ones, as a
# mask; pic2png on each picture png2pic made and on pictures of several
# stripes; jpeg2pic on every JPEG kind. Each run compares the exit status and
# the files it writes. SUFFIX is the target's program file ending (.exe).
compare_codecs() {
    local target=$1 programs=$2 suffix=$3 emulator=$4
    local folder=$root/build-$target/codec-bytes runs=0 mismatches=0 file kind level start=$SECONDS
    if [ ! -x "$host_build/bin/codec_fixtures" ]; then
        echo "$target: the host build has no libpng or libjpeg, so no files to compare the codecs' bytes on"
        missing "$target" "the host's PNG and JPEG libraries"
        return
    fi
    rm -rf "$folder" && mkdir -p "$folder/host" "$folder/target" && cd "$folder" || return
    "$host_build/bin/codec_fixtures" . || { cd "$root" && "$summary" add "$tally" "$target codec bytes" 0 1; return; }
    # same PROGRAM "OUTPUT..." ARGUMENT...: one run on each side, in host/ and
    # target/, whose inputs are named from there as ../NAME.
    same() {
        local program=$1 outputs=$2 output host_status target_status differs=no
        shift 2
        runs=$((runs + 1))
        for output in $outputs; do rm -f "host/$output" "target/$output"; done
        (cd host && "$host_build/bin/$program" "$@" >/dev/null 2>&1)
        host_status=$?
        # shellcheck disable=SC2086 # the emulator's words
        (cd target && $emulator "$programs/$program$suffix" "$@" >/dev/null 2>&1)
        target_status=$?
        [ "$host_status" = "$target_status" ] || differs=yes
        for output in $outputs; do
            [ -e "host/$output" ] || [ -e "target/$output" ] || continue
            cmp -s "host/$output" "target/$output" || differs=yes
        done
        if [ $differs = yes ]; then
            echo "$target: $program $* differs from the host's (status $target_status, the host's $host_status)"
            mismatches=$((mismatches + 1))
        fi
    }
    for file in png/*.png; do
        kind=$(basename "$file" .png)
        same png2pic "out.pic mask.pic" --alpha-mask mask.pic "../$file" out.pic
        cp host/out.pic "pic-$kind.pic"
        case $kind in *gray*) same png2pic out.pic --as-mask "../$file" out.pic ;; esac
        same pic2png out.png "../pic-$kind.pic" out.png
    done
    for level in "" --fast; do
        for file in pic/*.pic; do same pic2png out.png $level "../$file" out.png; done
        for file in mask/*.pic; do same pic2png out.png --mask $level "../$file" out.png; done
    done
    for file in jpeg/*.jpg; do same jpeg2pic out.pic "../$file" out.pic; done
    cd "$root" || return
    echo "$target: png2pic, pic2png and jpeg2pic gave the host's bytes in $((runs - mismatches)) of $runs runs" \
        "($((SECONDS - start)) s)"
    if [ "$mismatches" -eq 0 ]; then
        "$summary" add "$tally" "$target codec bytes" 1 0
    else
        "$summary" add "$tally" "$target codec bytes" 0 1
    fi
}

# Every program's bytes on the target against the host's: the demo's samples
# go through each program, the PNG and JPEG companions included, once with the
# host's programs and once with the target's, each in a folder of its own; then
# every file made there and what each run printed and its status are compared.
# The JPEG files come from cjpeg, baseline and progressive.
compare_programs() {
    local target=$1 programs=$2 emulator=$3
    local folder=$root/build-$target/program-bytes
    rm -rf "$folder" && mkdir -p "$folder/inputs" "$folder/host" "$folder/target" || return
    "$host_build/bin/make_samples" "$folder/inputs" >/dev/null || return
    local runs=(
        "wmerge gradient.pic checkers.pic 3 1 blend.pic"
        "maskcomp blend.pic stripes.pic disc.pic composite.pic"
        "rgbsplit composite"
        "rawconv composite"
        "rgbjoin composite 320 240 joined.pic"
        "raw2pic composite.raw from-raw.pic"
        "pic2ppm composite.pic composite.ppm"
        "pic2ppm --mask disc.pic disc.pgm"
        "ppm2pic composite.ppm from-ppm.pic"
        "ppm2pic disc.pgm disc-from-pgm.pic"
        "picscale 640x composite.pic large.pic"
        "picinfo --json gradient.pic disc.pic composite.raw large.pic"
        "pic2png composite.pic composite.png"
        "pic2png --threads 3 large.pic large.png"
        "pic2png --mask disc.pic disc.png"
        "png2pic composite.png from-png.pic"
        "png2pic --as-mask disc.png disc-from-png.pic"
    )
    if needs_tool cjpeg libjpeg-turbo-progs >/dev/null; then
        "$host_build/bin/pic2ppm" "$folder/inputs/gradient.pic" "$folder/inputs/gradient.ppm" &&
            cjpeg -quality 90 "$folder/inputs/gradient.ppm" >"$folder/inputs/photo.jpg" &&
            cjpeg -progressive "$folder/inputs/gradient.ppm" >"$folder/inputs/progressive.jpg" || return
        runs+=("jpeg2pic photo.jpg photo.pic" "jpeg2pic progressive.jpg progressive.pic")
    else
        missing "$target jpeg2pic bytes" "cjpeg (libjpeg-turbo-progs)"
    fi
    local side line number name
    for side in host target; do
        cp "$folder/inputs/"* "$folder/$side/"
        (
            cd "$folder/$side" || exit
            number=0
            for line in "${runs[@]}"; do
                number=$((number + 1))
                name=${line%% *}
                if [ "$side" = host ]; then
                    # shellcheck disable=SC2086 # the line's words
                    "$host_build/bin/"$line >"run$number.out" 2>"run$number.err"
                else
                    # shellcheck disable=SC2086 # the emulator's and the line's words
                    $emulator "$programs/"$line >"run$number.out" 2>"run$number.err"
                fi
                echo "$name: $?" >"run$number.status"
            done
        )
    done
    local file mismatches=0 files=0
    for file in "$folder/host/"*; do
        files=$((files + 1))
        if ! cmp -s "$file" "$folder/target/${file##*/}"; then
            echo "$target: ${file##*/} differs from the host's"
            mismatches=$((mismatches + 1))
        fi
    done
    if ! diff <(ls "$folder/host") <(ls "$folder/target") >/dev/null; then
        echo "$target: the runs left other files than the host's"
        mismatches=$((mismatches + 1))
    fi
    echo "$target: ${#runs[@]} runs, $((files - mismatches)) of $files files as the host's"
    if [ "$mismatches" -eq 0 ]; then
        "$summary" add "$tally" "$target program bytes" 1 0
    else
        "$summary" add "$tally" "$target program bytes" 0 1
    fi
}

# GoogleTest built for the target from Debian's sources (package googletest),
# once, so that the unit tests run there too.
googletest_for() {
    local target=$1 toolchain=$2 folder=$root/build-$target/googletest
    [ -f "$folder/install/lib/cmake/GTest/GTestConfig.cmake" ] && return
    { cmake -S /usr/src/googletest -B "$folder/build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$folder/install" -DBUILD_GMOCK=OFF &&
        cmake --build "$folder/build" -j "$jobs" && cmake --install "$folder/build"; } >"$folder.log" 2>&1
}

# The programs and the unit tests for the target; the unit tests (the
# exhaustive kernel tests among them) run under the emulator, and the host's
# end-to-end tests against the programs.
cross_linux() {
    local target=$1 triple=$2 emulator=$3 bits=$4
    local toolchain=$root/cmake/toolchains/$triple.cmake folder=$root/build-$target sysroot=$sysroots/$triple
    lacks "$target" "$triple-g++" "g++-$triple" "$emulator" qemu-user-static \
        /usr/src/googletest/CMakeLists.txt googletest && return
    needs_sysroot "$sysroot" "$triple" || { missing "$target" "$sysroot"; return; }
    mkdir -p "$folder"
    if ! googletest_for "$target" "$toolchain"; then
        tail -20 "$folder/googletest.log"
        echo "$target: building GoogleTest failed (log: $folder/googletest.log)"
        "$summary" add "$tally" "$target GoogleTest" 0 1
        return
    fi
    build_target "$target" "$folder" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DPICTOOLS_SYSROOT="$sysroot" \
        -DGTest_DIR="$folder/googletest/install/lib/cmake/GTest" -DPICTOOLS_TESTS=ON || return
    local start=$SECONDS
    "$summary" ctest "$tally" "$target unit tests" "$folder" -L unit -j "$jobs" --timeout 300
    echo "$target: unit tests in $((SECONDS - start)) s"
    # The pictures past 4 GiB are what only a 32-bit build can get wrong
    # beyond the host's; the 64-bit targets leave them out.
    local large=(-LE large)
    [ "$bits" = 32 ] && large=()
    run_end_to_end "$target" "$folder/bin" "$emulator -L /usr/$triple -E LD_LIBRARY_PATH=/usr/$triple/lib" posix \
        "${large[@]}"
    compare_target_bytes "$target" "$folder/bin" "" "$emulator -L /usr/$triple"
    compare_programs "$target" "$folder/bin" "$emulator -L /usr/$triple"
}

# The Windows build has every program of the set (each with a man page), and
# each stands alone: objdump finds only Windows' own DLLs among its imports,
# never MinGW's runtime nor a codec's DLL.
windows_programs_stand_alone() {
    local programs=$1 page program dll absent="" strays="" count=0
    lacks windows x86_64-w64-mingw32-objdump binutils-mingw-w64-x86-64 && return
    for page in "$root"/man/*.1; do
        program=$(basename "$page" .1)
        count=$((count + 1))
        if [ ! -f "$programs/$program.exe" ]; then
            absent="$absent $program.exe"
            continue
        fi
        for dll in $(x86_64-w64-mingw32-objdump -p "$programs/$program.exe" | sed -n 's/^\tDLL Name: //p'); do
            case $dll in
                KERNEL32.dll | msvcrt.dll) ;;
                *) strays="$strays $program.exe:$dll" ;;
            esac
        done
    done
    if [ -z "$absent$strays" ]; then
        echo "windows: all $count programs there, each importing only KERNEL32.dll and msvcrt.dll"
        "$summary" add "$tally" "windows programs stand alone" 1 0
    else
        [ -z "$absent" ] || echo "windows: programs missing from the build:$absent"
        [ -z "$strays" ] || echo "windows: DLLs that are not Windows' own:$strays"
        "$summary" add "$tally" "windows programs stand alone" 0 1
    fi
}

# Wine runs each program in a few milliseconds once its server and services are
# up: they are started first, in a prefix of the build's own, with no output of
# theirs left open on the tests' pipes. The unit tests that need no POSIX call
# are built for Windows too, with GoogleTest built for it, and run under Wine.
# zlib, libpng and libjpeg-turbo come built from Debian's sources
# (.ci/build-windows-libraries), so Windows has every program.
cross_windows() {
    local toolchain=$root/cmake/toolchains/x86_64-w64-mingw32.cmake folder=$root/build-windows
    local sysroot=$sysroots/x86_64-w64-mingw32
    lacks windows x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix wine wine /usr/lib/wine/wine64 wine64 \
        wineserver wine wineboot wine setarch util-linux /usr/src/googletest/CMakeLists.txt googletest && return
    needs_sysroot "$sysroot" x86_64-w64-mingw32 || { missing windows "$sysroot"; return; }
    mkdir -p "$folder"
    if ! googletest_for windows "$toolchain"; then
        tail -20 "$folder/googletest.log"
        echo "windows: building GoogleTest failed (log: $folder/googletest.log)"
        "$summary" add "$tally" "windows GoogleTest" 0 1
        return
    fi
    build_target windows "$folder" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DPICTOOLS_SYSROOT="$sysroot" \
        -DGTest_DIR="$folder/googletest/install/lib/cmake/GTest" -DPICTOOLS_TESTS=ON || return
    windows_programs_stand_alone "$folder/bin"
    export WINEPREFIX=$folder/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    unset WINEPATH
    # The prefix first, with a server of its own that ends when it is done;
    # then a server that stays and the services, before any test runs.
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot -i </dev/null >/dev/null 2>&1
        wineserver -w
    fi
    wineserver -p
    wineboot </dev/null >/dev/null 2>&1
    # Wine maps its shared data at fixed addresses, and Debian's has no preloader
    # to keep them free: with address randomisation one start in a few hundred
    # finds them taken ("failed to map the shared user data"), so runs go
    # without it. The unit tests are listed and run by ctest under Wine, as the
    # toolchain file says.
    local start=$SECONDS
    setarch "$(uname -m)" -R "$summary" ctest "$tally" "windows unit tests" "$folder" -L unit -j "$jobs" --timeout 300
    echo "windows: unit tests in $((SECONDS - start)) s"
    run_end_to_end windows "$folder/bin" "setarch $(uname -m) -R wine" windows
    compare_target_bytes windows "$folder/bin" .exe "setarch $(uname -m) -R wine"
    compare_codecs windows "$folder/bin" .exe "setarch $(uname -m) -R wine"
    wineserver -k
}

native_clang() {
    lacks clang clang++ clang && return
    TEST_PROGRAMS="unit_test_programs end_to_end_test_programs" \
        build_target clang "$root/build-clang" -DCMAKE_CXX_COMPILER=clang++ || return
    local start=$SECONDS
    "$summary" ctest "$tally" "clang, every test" "$root/build-clang" -j "$jobs" --timeout 300
    echo "clang: tested in $((SECONDS - start)) s"
}

for target in "${targets[@]}"; do
    case $target in
        clang) native_clang ;;
        aarch64) cross_linux aarch64 aarch64-linux-gnu qemu-aarch64-static 64 ;;
        s390x) cross_linux s390x s390x-linux-gnu qemu-s390x-static 64 ;;
        armhf) cross_linux armhf arm-linux-gnueabihf qemu-arm-static 32 ;;
        windows) cross_windows ;;
        *)
            echo "$target: no such target (clang aarch64 s390x armhf windows)"
            "$summary" add "$tally" "$target" 0 1
            ;;
    esac
done
exit 0
