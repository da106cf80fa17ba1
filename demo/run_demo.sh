#!/bin/sh
# The whole pipeline on generated sample pictures: blend two, composite the
# blend over a third under a soft mask, split and convert the composite, join
# the planes and read the RAW file back (each compared with the composite),
# scale the composite down and up, cut a window across its corner and lay a
# smaller picture on it at an offset, and leave a preview of every picture, the
# masks and the planes: PNG files that any browser opens where pic2png was
# built, PPM and PGM otherwise, and JPEG files with a thumbnail where pic2jpeg
# was. Each command is shown.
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
# A window across the composite's top left corner, white where it reaches past
# the picture; then the half-size checkers laid on the composite at an offset:
# it and its mask padded to the composite's size, the mask with 255 (the
# background) around the disc.
run "$bin/piccrop" --fill 255,255,255 200x150-40-30 composite.pic composite-window.pic
run "$bin/picscale" 50% checkers.pic checkers-half.pic
run "$bin/piccrop" "${width}x${height}-140-100" checkers-half.pic checkers-laid.pic
run "$bin/piccrop" --mask "${width}x${height}-140-100" disc-half.pic disc-laid.pic
run "$bin/maskcomp" checkers-laid.pic composite.pic disc-laid.pic composite-stamped.pic
rm -rf previews
mkdir -p previews
if [ -x "$bin/pic2png" ]; then
    for picture in gradient checkers stripes blend composite composite-half composite-double checkers-nearest \
        composite-window composite-stamped; do
        run "$bin/pic2png" "$picture.pic" "previews/$picture.png"
    done
    run "$bin/pic2png" --mask disc.pic previews/disc-mask.png
    # A drawn, flat picture: zlib's full search makes it a fraction of the default's size.
    run "$bin/pic2png" --level 9 checkers.pic previews/checkers-level-9.png
    run "$bin/pic2png" --mask disc-half.pic previews/disc-half-mask.png
    run "$bin/pic2png" --mask disc-laid.pic previews/disc-laid-mask.png
    # A plane is a mask picture's pixels without the header.
    for plane in r8 g8 b8; do
        echo "\$ (header; composite.$plane) | $bin/pic2png --mask - previews/composite-$plane.png"
        { pic_header "$width" "$height"; cat "composite.$plane"; } | "$bin/pic2png" --mask - "previews/composite-$plane.png"
    done
else
    for picture in gradient checkers stripes blend composite composite-half composite-double checkers-nearest \
        composite-window composite-stamped; do
        run "$bin/pic2ppm" "$picture.pic" "previews/$picture.ppm"
    done
    run "$bin/pic2ppm" --mask disc.pic previews/disc-mask.pgm
    run "$bin/pic2ppm" --mask disc-half.pic previews/disc-half-mask.pgm
    run "$bin/pic2ppm" --mask disc-laid.pic previews/disc-laid-mask.pgm
    for plane in r8 g8 b8; do
        pgm "composite.$plane" 0 "$width" "$height" "previews/composite-$plane.pgm"
    done
fi
# Where libjpeg was built in: the composite and the mask as JPEG files, and a
# thumbnail of the JPEG decoded at half its size, then scaled to 100 x 75.
if [ -x "$bin/pic2jpeg" ]; then
    run "$bin/pic2jpeg" --quality 90 composite.pic previews/composite.jpg
    run "$bin/pic2jpeg" --mask disc.pic previews/disc-mask.jpg
    run "$bin/jpeg2pic" --at-least 100x previews/composite.jpg composite-reduced.pic
    run "$bin/picscale" 100x75 composite-reduced.pic composite-thumb.pic
    run "$bin/pic2jpeg" composite-thumb.pic previews/composite-thumb.jpg
fi
echo
echo "Pictures, planes and the RAW file are in $(pwd); previews to open:"
for preview in previews/*; do
    echo "  $(pwd)/$preview"
done
