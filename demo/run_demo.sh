#!/bin/sh
# The whole pipeline on generated sample pictures: blend two, composite the
# blend over a third under a soft mask, split and convert the composite, join
# the planes and read the RAW file back (each compared with the composite),
# scale the composite down and up, and leave a preview of every picture, the
# masks and the planes: PNG files that any browser opens where pic2png was
# built, PPM and PGM otherwise. Each command is shown.
set -eu
bin=$1
out=$2
# The size make_samples gives every sample picture.
width=320
height=240
mkdir -p "$out"
run() {
    echo "\$ $*"
    "$@"
}
# A one-channel file as PGM: the P5 header, then its bytes from `skip` on.
pgm() {
    file=$1 skip=$2 width=$3 height=$4 preview=$5
    echo "\$ (P5 header; $file from byte $skip) > $preview"
    { printf 'P5\n%s %s\n255\n' "$width" "$height"; tail -c +"$((skip + 1))" "$file"; } > "$preview"
}
# The four header bytes of a picture of this size, low byte first.
pic_header() {
    for word in "$1" "$2"; do
        printf "\\$(printf %03o $((word % 256)))\\$(printf %03o $((word / 256)))"
    done
}
run "$bin/make_samples" "$out"
cd "$out"
run "$bin/wmerge" gradient.pic checkers.pic 3 1 blend.pic
run "$bin/maskcomp" blend.pic stripes.pic disc.pic composite.pic
run "$bin/rgbsplit" composite
run "$bin/rawconv" composite
run "$bin/rgbjoin" composite "$width" "$height" joined.pic
run cmp composite.pic joined.pic
echo "  joined.pic is composite.pic, byte for byte"
run "$bin/raw2pic" composite.raw from-raw.pic
run cmp composite.pic from-raw.pic
echo "  from-raw.pic is composite.pic, byte for byte"
# The composite scaled down to half its size and up to twice it, and the mask
# to half: lanczos3 by default, nearest for hard pixel edges.
run "$bin/picscale" 50% composite.pic composite-half.pic
run "$bin/picscale" 640x composite.pic composite-double.pic
run "$bin/picscale" --filter nearest x480 checkers.pic checkers-nearest.pic
run "$bin/picscale" --mask 50% disc.pic disc-half.pic
rm -rf previews
mkdir -p previews
# PNG previews where pic2png was built, PPM and PGM ones otherwise.
if [ -x "$bin/pic2png" ]; then
    to=pic2png picture_kind=png mask_kind=png
else
    to=pic2ppm picture_kind=ppm mask_kind=pgm
fi
for picture in gradient checkers stripes blend composite composite-half composite-double checkers-nearest; do
    run "$bin/$to" "$picture.pic" "previews/$picture.$picture_kind"
done
run "$bin/$to" --mask disc.pic "previews/disc-mask.$mask_kind"
run "$bin/$to" --mask disc-half.pic "previews/disc-half-mask.$mask_kind"
# A plane is a mask picture's pixels without the header.
for plane in r8 g8 b8; do
    if [ "$to" = pic2png ]; then
        echo "\$ (header; composite.$plane) | $bin/pic2png --mask - previews/composite-$plane.png"
        { pic_header "$width" "$height"; cat "composite.$plane"; } | "$bin/pic2png" --mask - "previews/composite-$plane.png"
    else
        pgm "composite.$plane" 0 "$width" "$height" "previews/composite-$plane.pgm"
    fi
done
echo
echo "Pictures, planes and the RAW file are in $(pwd); previews to open:"
for preview in previews/*; do
    echo "  $(pwd)/$preview"
done
