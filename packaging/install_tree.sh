#!/bin/sh
# make install and make uninstall: installs a build's programs and pages under
# a prefix, noting which folders the install made, so that uninstall removes
# the files it put there and those folders, and leaves the prefix as it was.
#
#   packaging/install_tree.sh install BUILD PREFIX    (DESTDIR is honoured)
#   packaging/install_tree.sh uninstall BUILD
set -eu
verb=$1
build=$2
manifest=$build/install_manifest.txt
made=$build/install_folders.txt

case $verb in
install)
    prefix=$3
    # A dry install into a scratch folder names every folder the real one needs.
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    DESTDIR=$scratch cmake --install "$build" --prefix "$prefix" >/dev/null
    : >"$scratch/folders"
    (cd "$scratch" && find . -mindepth 1 -type d) | sed 's|^\.||' | sort -r | while read -r folder; do
        [ -d "${DESTDIR:-}$folder" ] || echo "${DESTDIR:-}$folder" >>"$scratch/folders"
    done
    DESTDIR=${DESTDIR:-} cmake --install "$build" --prefix "$prefix" --strip
    cp "$scratch/folders" "$made"
    ;;
uninstall)
    [ -f "$manifest" ] || { echo "nothing to uninstall: $build has no install_manifest.txt (make install makes it)"; exit 1; }
    while IFS= read -r file || [ -n "$file" ]; do
        if [ -f "$file" ] || [ -L "$file" ]; then
            rm -f "$file"
            echo "-- Removed: $file"
        fi
    done <"$manifest"
    # Deepest first; a folder that now holds something of the user's stays.
    if [ -f "$made" ]; then
        while IFS= read -r folder; do
            rmdir "$folder" 2>/dev/null || true
        done <"$made"
    fi
    rm -f "$manifest" "$made"
    ;;
*)
    echo "usage: packaging/install_tree.sh install BUILD PREFIX | uninstall BUILD" >&2
    exit 2
    ;;
esac
