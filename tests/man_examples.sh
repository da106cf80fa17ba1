#!/usr/bin/env bash
# Runs every example block (.EX to .EE) of one man page as written, in a
# scratch folder with the build's programs first on the PATH, after making the
# pictures the page's examples name, at the sizes they need, with the programs
# themselves and the demo's make_samples. A failed command anywhere in a block,
# a pipe's first command too, fails the page. A page whose examples use a
# peer's tool (ImageMagick's convert, netpbm's rawtopgm) is skipped, naming
# what brings it, where the tool is missing; under CI=true that fails instead.
#
#   tests/man_examples.sh BIN_DIR MAN_DIR PAGE      (PAGE as maskcomp.1)
set -u
bin=$(cd "$1" && pwd)
man_dir=$(cd "$2" && pwd)
page=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/needs_tool.sh"

# The blocks as a shell reads them: roff's escapes for a dash, a quote, a
# backslash and an empty break undone.
script=$(awk '/^\.EX/ { inside = 1; next } /^\.EE/ { inside = 0; next } inside' "$man_dir/$page" |
    sed -e 's/\\-/-/g' -e 's/\\(dq/"/g' -e 's/\\(aq/'"'"'/g' -e 's/\\e/\\/g' -e 's/\\%//g' -e 's/\\&//g')
if [ -z "$script" ]; then
    echo "$page has no example"
    exit 0
fi

skip() {
    if [ "${CI:-}" = true ]; then
        echo "$page: $1"
        exit 1
    fi
    echo "skipped: $1"
    exit 77
}
for pair in convert:imagemagick rawtopgm:netpbm taskset:util-linux; do
    tool=${pair%%:*}
    if grep -qE "(^|[|;&] *)$tool " <<<"$script"; then
        reason=$(needs_tool "$tool" "${pair#*:}") || skip "$reason"
    fi
done

# A build without libpng or libjpeg lacks the programs that need them.
need() {
    for program in "$@"; do
        [ -x "$bin/$program" ] || skip "$program was not built, as its library was not found"
    done
}
programs="wmerge maskcomp rgbsplit rawconv rgbjoin raw2pic ppm2pic pic2ppm png2pic pic2png jpeg2pic pic2jpeg picinfo
    picscale piccrop"
for program in $programs; do
    if grep -qE "(^|[|;&({] *)$program( |$)" <<<"$script"; then need "$program"; fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
export PATH="$bin:$PATH"

# The demo's samples, 320 x 240, from which every picture below is scaled.
need make_samples picscale
mkdir samples
make_samples samples
picture() { picscale "$2" samples/"${3:-gradient}".pic "$1"; }
mask() { picscale --mask "$2" samples/disc.pic "$1"; }
jpeg() {
    need pic2jpeg
    picscale "$2" samples/"${3:-stripes}".pic | pic2jpeg --quality 90 - "$1"
}
pgm() { picscale --mask "$2" samples/disc.pic | pic2ppm --mask - "$1"; }
gray_png() {
    need pic2png
    picscale --mask "$2" samples/disc.pic | pic2png --mask - "$1"
}
logo_png() {
    [ -f samples/logo.png ] || skip "make_samples made no logo.png, as libpng was not found"
    cp samples/logo.png "$1"
}

# What each page's examples name. A picture that two commands take together
# has the size of the other (maskcomp and wmerge take pictures of one size).
case ${page%.*} in
jpeg2pic) jpeg p.jpg 1200x800 && jpeg photo.jpg 640x480 && jpeg phone.jpg 480x640 checkers ;;
maskcomp)
    logo_png logo.png && jpeg beach.jpg 1024x768
    pgm soft-disc.pgm 640x480 && picture portrait.pic 640x480 checkers && picture beach.pic 640x480 stripes
    ;;
pic2jpeg) picture photo.pic 640x480 && picture logo.pic 240x120 checkers && mask mask.pic 640x480 && jpeg photo.jpg 640x480 ;;
pic2png) picture out.pic 640x480 && mask mask.pic 640x480 && picture big.pic 2000x1500 stripes && picture logo.pic 240x120 checkers ;;
pic2ppm) picture out.pic 640x480 ;;
piccrop)
    picture photo.pic 1920x1080 && picture stamp.pic 400x200 checkers && mask stamp-mask.pic 400x200
    mask mask.pic 640x480 && jpeg photo.jpg 2000x1500
    ;;
picinfo) picture photo.pic 640x480 && mask mask.pic 640x480 ;;
picscale) picture photo.pic 1280x960 && mask mask.pic 640x640 && jpeg photo.jpg 1280x960 ;;
png2pic) logo_png logo.png && picture background.pic 240x120 stripes && gray_png vignette.png 640x480 ;;
ppm2pic) jpeg photo.jpg 640x480 ;;
raw2pic) picture photo.pic 640x480 ;;
rawconv) picture beach.pic 640x480 stripes ;;
rgbjoin) picture photo.pic 640x480 ;;
rgbsplit) mkdir photos && picture photos/beach.pic 640x480 stripes && picture photo.pic 640x480 && rgbsplit photo >/dev/null ;;
wmerge) picture sky.pic 640x480 && picture logo.pic 640x480 checkers && jpeg a.jpg 640x480 && picture b.pic 640x480 checkers ;;
*) ;;
esac || {
    echo "$page: the pictures its examples need could not be made"
    exit 1
}

echo "$script" >examples.sh
if ! timeout 120 bash -e -o pipefail examples.sh >examples.out 2>&1; then
    echo "$page: an example failed:"
    cat examples.sh
    echo "--- what it printed:"
    cat examples.out
    exit 1
fi
echo "$page: every example ran"
