#!/bin/sh
# make package's Debian package: its name, fields and files, unpacked with
# dpkg -x and run from there; and the one-line refusal of a build without the
# codec libraries. Exits 77 (skipped) where the tools are missing, but under CI.
#
#   tests/package_test.sh SOURCE BUILD VERSION PROGRAM...
set -eu
source_dir=$1
build=$2
version=$3
shift 3

skip() {
    echo "skipped: $1"
    if [ "${CI:-}" = true ]; then exit 1; fi
    exit 77
}
# The package is the host build's: runs against another target's programs have
# nothing to add.
if [ -n "${PICTOOLS_PROGRAM_DIR:-}" ]; then
    echo "skipped: the package is checked once, with the host's own build"
    exit 77
fi
for tool in cpack dpkg-deb dpkg make; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
[ -f "$build/CPackConfig.cmake" ] || skip "this build has no libpng or no libjpeg, so no package"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAILED: $1"
    exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack"; }
arch=$(dpkg --print-architecture)
deb=$scratch/out/pictools_${version}-1_${arch}.deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$scratch/out")"

for field in Package:pictools "Version:$version-1" "Architecture:$arch"; do
    name=${field%%:*}
    [ "$(dpkg-deb -f "$deb" "$name")" = "${field#*:}" ] || fail "$name is $(dpkg-deb -f "$deb" "$name")"
done
for name in Maintainer Description; do
    [ -n "$(dpkg-deb -f "$deb" "$name")" ] || fail "no $name"
done

# Every program with its man page, compressed, pic(5), the copyright, the
# changelog and lintian's overrides, and nothing else.
{
    for program in "$@"; do
        echo "./usr/bin/$program"
        echo "./usr/share/man/man1/$program.1.gz"
    done
    echo "./usr/share/man/man5/pic.5.gz"
    echo "./usr/share/doc/pictools/copyright"
    echo "./usr/share/doc/pictools/changelog.Debian.gz"
    echo "./usr/share/lintian/overrides/pictools"
} | sort >"$scratch/expected"
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort >"$scratch/files"
diff "$scratch/expected" "$scratch/files" || fail "the package's files"

# Debian's rules, as lintian reads them: no error and no warning beyond the
# ones the package's overrides give reasons for.
if command -v lintian >/dev/null 2>&1; then
    lintian --allow-root "$deb" >"$scratch/lintian" 2>&1 || { cat "$scratch/lintian"; fail "lintian"; }
    if grep -E '^[EW]: ' "$scratch/lintian"; then fail "lintian's findings"; fi
elif [ "${CI:-}" = true ]; then
    fail "lintian is not installed: run .ci/install-packages as root"
fi

dpkg -x "$deb" "$scratch/root"
for page in "$scratch"/root/usr/share/man/man*/*.gz; do
    gzip -t "$page" || fail "$page is not gzip data"
done
# Each starts from there (the converters take --help as a name and refuse it).
for program in "$@"; do
    status=0
    "$scratch/root/usr/bin/$program" --help </dev/null >/dev/null 2>&1 || status=$?
    [ "$status" -le 1 ] || fail "$program from the unpacked package ended with $status"
done
[ "$("$scratch/root/usr/bin/picinfo" --version)" = "picinfo (pictools) $version" ] ||
    fail "picinfo --version from the unpacked package"
printf '\002\000\001\000abcdef' >"$scratch/two.pic"
[ "$("$scratch/root/usr/bin/picinfo" "$scratch/two.pic")" = "$scratch/two.pic: 2 x 1 colour picture, 10 bytes, complete" ] ||
    fail "picinfo from the unpacked package"

# Without libpng the package is refused in one line, before anything is built.
cmake -S "$source_dir" -B "$scratch/no-png" -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON -DPICTOOLS_TESTS=OFF \
    >"$scratch/configure.log" 2>&1 || { cat "$scratch/configure.log"; fail "configure without libpng"; }
status=0
make --no-print-directory -C "$source_dir" package BUILD="$scratch/no-png" >"$scratch/refusal" 2>/dev/null ||
    status=$?
[ "$status" -ne 0 ] || fail "make package without libpng succeeded"
[ "$(cat "$scratch/refusal")" = "make package needs libpng and libjpeg found: apt-get install libpng-dev libjpeg-dev" ] ||
    fail "the refusal: $(cat "$scratch/refusal")"
[ -z "$(ls "$scratch/no-png/bin" 2>/dev/null)" ] || fail "a refused package built programs"
echo "package: $(basename "$deb") checked"
