#!/bin/sh
# make install and make uninstall under a prefix in a scratch folder: every
# program and page goes in, and uninstall leaves the prefix as it was, the
# folders it held before and a file of the user's among them.
#
#   tests/install_test.sh SOURCE BUILD PROGRAM...
set -eu
source_dir=$1
build=$2
shift 2
if [ -n "${PICTOOLS_PROGRAM_DIR:-}" ]; then
    echo "skipped: the install is checked once, with the host's own build"
    exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAILED: $1"
    exit 1
}
listing() {
    (cd "$1" && find . | sort)
}

for case in empty existing missing; do
    prefix=$scratch/$case/usr
    case $case in
    empty) mkdir -p "$prefix" ;;
    existing) mkdir -p "$prefix/share/man/man1" "$prefix/bin" && echo mine >"$prefix/share/man/man1/mine.1" ;;
    missing) mkdir -p "$scratch/$case" ;;
    esac
    before=$(listing "$scratch/$case")
    make --no-print-directory -C "$source_dir" install BUILD="$build" PREFIX="$prefix" >"$scratch/install.log" 2>&1 ||
        { cat "$scratch/install.log"; fail "make install ($case)"; }
    for program in "$@"; do
        [ -x "$prefix/bin/$program" ] || fail "no $program under the prefix ($case)"
        [ -f "$prefix/share/man/man1/$program.1.gz" ] || fail "no $program.1.gz under the prefix ($case)"
    done
    [ -f "$prefix/share/man/man5/pic.5.gz" ] || fail "no pic.5.gz under the prefix ($case)"
    "$prefix/bin/picinfo" --version >/dev/null || fail "picinfo from the prefix ($case)"
    make --no-print-directory -C "$source_dir" uninstall BUILD="$build" >"$scratch/uninstall.log" 2>&1 ||
        { cat "$scratch/uninstall.log"; fail "make uninstall ($case)"; }
    [ "$(listing "$scratch/$case")" = "$before" ] || {
        listing "$scratch/$case"
        fail "the prefix is not as it was before make install ($case)"
    }
done
echo "make install and make uninstall checked"
