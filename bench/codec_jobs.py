"""The PNG and JPEG companions' jobs for compare.py: pic2png (at its default
and --fast, on one thread, and held to 1, 2 and 8 processors), png2pic (beside
zlib alone inflating the same image data), jpeg2pic and pic2jpeg on one
photograph-like picture, beside the peers at their default settings (pic2jpeg
beside them at its own settings); and a thumbnail of a 6000 x 4000 photograph
by jpeg2pic --at-least and picscale, beside the whole decoding and the peers'
thumbnails; and jpeg2pic --auto-orient on that photograph given orientation
6. Each job names the files whose sizes the table shows."""
import math
import os
import subprocess

import exif

PEER_PACKAGES = {
    "pnmtopng": "netpbm",
    "pngtopnm": "netpbm",
    "jpegtopnm": "netpbm",
    "djpeg": "libjpeg-turbo-progs",
    "cjpeg": "libjpeg-turbo-progs",
    "vipsthumbnail": "libvips-tools",
}

OUTPUTS = ["out.png", "one.png", "fast.png", "netpbm.png", "im.png", "gm.png", "vips.png",
           "djpeg.ppm", "netpbm.ppm", "im.ppm", "gm.ppm", "vips.ppm",
           "out.jpg", "cjpeg.jpg", "im.jpg", "gm.jpg", "vips.jpg", "vips-thumb.v", "im-thumb.ppm"]

# The thumbnail's photograph, as a camera's, and the width asked for.
THUMBNAIL_SOURCE = (6000, 4000)
THUMBNAIL_WIDTH = 320


def codec_jobs(bin_folder, folder, size):
    """Makes the inputs and returns the jobs of the companions that were built."""
    label = "%d x %d photo" % (size, size)
    subprocess.run([os.path.join(bin_folder, "make_photo"), str(size), "photo"], cwd=folder, check=True)
    pixels = str(4 + size * size * 3)
    jobs = []
    pic2png = os.path.join(bin_folder, "pic2png")
    if os.path.exists(pic2png):
        # Our own PNG is png2pic's input, and its size the floor's output.
        subprocess.run([pic2png, "photo.pic", "photo.png"], cwd=folder, check=True)
        subprocess.run([pic2png, "--fast", "photo.pic", "photo-fast.png"], cwd=folder, check=True)
        encoders = [
            ("netpbm pnmtopng", ["pnmtopng", "photo.ppm"], "netpbm.png"),
            ("ImageMagick", ["convert", "photo.ppm", "im.png"], None),
            ("GraphicsMagick", ["gm", "convert", "photo.ppm", "gm.png"], None),
            ("libvips", ["vips", "copy", "photo.ppm", "vips.png"], None),
        ]
        sizes = {"ours": "out.png", "netpbm pnmtopng": "netpbm.png", "ImageMagick": "im.png",
                 "GraphicsMagick": "gm.png", "libvips": "vips.png"}
        for option, made, out in (([], "photo.png", "out.png"), (["--fast"], "photo-fast.png", "fast.png")):
            jobs.append({
                "job": " ".join(["pic2png"] + option + [label]),
                "ours": ["{bin}/pic2png"] + option + ["photo.pic", out],
                "floor": ["{bin}/io_floor", "photo.pic", "-o", "floor.out",
                          str(os.path.getsize(os.path.join(folder, made)))],
                "peers": encoders,
                "sizes": dict(sizes, ours=out),
                "codec": True,
            })
        floor = ["{bin}/io_floor", "photo.pic", "-o", "floor.out",
                 str(os.path.getsize(os.path.join(folder, "photo.png")))]
        jobs += processor_jobs(label, floor, made_by_vips=encoders[-1])
        jobs.append({
            "job": "png2pic " + label,
            "ours": ["{bin}/png2pic", "photo.png", "out.pic"],
            "floor": ["{bin}/io_floor", "photo.png", "-o", "floor.out", pixels],
            "peers": [
                # What decoding must cost: zlib alone on the same image data,
                # and the picture's bytes written.
                ("ours: inflate floor", ["{bin}/inflate_floor", "photo.png", "floor.out", pixels], None),
                ("netpbm pngtopnm", ["pngtopnm", "photo.png"], "netpbm.ppm"),
                ("ImageMagick", ["convert", "photo.png", "im.ppm"], None),
                ("GraphicsMagick", ["gm", "convert", "photo.png", "gm.ppm"], None),
                ("libvips", ["vips", "copy", "photo.png", "vips.ppm"], None),
            ],
            "codec": True,
        })
    jpeg2pic = os.path.join(bin_folder, "jpeg2pic")
    if os.path.exists(jpeg2pic) and os.path.exists(os.path.join(folder, "photo.jpg")):
        jobs.append({
            "job": "jpeg2pic %s, quality 90" % label,
            "ours": ["{bin}/jpeg2pic", "photo.jpg", "out.pic"],
            "floor": ["{bin}/io_floor", "photo.jpg", "-o", "floor.out", pixels],
            "peers": [
                ("djpeg", ["djpeg", "photo.jpg"], "djpeg.ppm"),
                ("netpbm jpegtopnm", ["jpegtopnm", "photo.jpg"], "netpbm.ppm"),
                ("ImageMagick", ["convert", "photo.jpg", "im.ppm"], None),
                ("GraphicsMagick", ["gm", "convert", "photo.jpg", "gm.ppm"], None),
                ("libvips", ["vips", "copy", "photo.jpg", "vips.ppm"], None),
            ],
            "codec": True,
        })
    pic2jpeg = os.path.join(bin_folder, "pic2jpeg")
    if os.path.exists(pic2jpeg):
        jobs += pic2jpeg_jobs(pic2jpeg, folder, label)
        if os.path.exists(jpeg2pic):
            jobs.append(thumbnail_job(bin_folder, folder))
    if os.path.exists(jpeg2pic) and os.path.exists(os.path.join(folder, "photo.jpg")):
        jobs.append(turn_job(bin_folder, folder))
    return jobs


def pic2jpeg_jobs(pic2jpeg, folder, label):
    """pic2jpeg at quality 90, 4:2:0, baseline and progressive, beside cjpeg (the
    same library) and the peers told the same settings; the floor writes as
    many bytes as our file holds."""
    jobs = []
    for option, cjpeg_option, vips_option in (([], [], ""), (["--progressive"], ["-progressive"], ",interlace")):
        subprocess.run([pic2jpeg, "--quality", "90"] + option + ["photo.pic", "made.jpg"], cwd=folder, check=True)
        made_bytes = str(os.path.getsize(os.path.join(folder, "made.jpg")))
        jobs.append({
            "job": " ".join(["pic2jpeg"] + option + [label, "quality 90, 4:2:0"]),
            "ours": ["{bin}/pic2jpeg", "--quality", "90"] + option + ["photo.pic", "out.jpg"],
            "floor": ["{bin}/io_floor", "photo.pic", "-o", "floor.out", made_bytes],
            "peers": [
                ("cjpeg", ["cjpeg", "-quality", "90"] + cjpeg_option + ["-outfile", "cjpeg.jpg", "photo.ppm"], None),
                ("ImageMagick", ["convert", "photo.ppm", "-quality", "90", "-sampling-factor", "2x2"] +
                 (["-interlace", "JPEG"] if option else []) + ["im.jpg"], None),
                ("GraphicsMagick", ["gm", "convert", "photo.ppm", "-quality", "90", "-sampling-factor", "2x2"] +
                 (["-interlace", "Line"] if option else []) + ["gm.jpg"], None),
                ("libvips", ["vips", "copy", "photo.ppm", "vips.jpg[Q=90,subsample-mode=on%s]" % vips_option], None),
            ],
            "sizes": {"ours": "out.jpg", "cjpeg": "cjpeg.jpg", "ImageMagick": "im.jpg",
                      "GraphicsMagick": "gm.jpg", "libvips": "vips.jpg"},
            "codec": True,
        })
    return jobs


def thumbnail_job(bin_folder, folder):
    """A 6000 x 4000 photograph at quality 90 to a thumbnail 320 wide: decoded
    at an eighth by jpeg2pic --at-least and scaled by picscale, beside the
    whole decoding scaled the same way, libvips' vipsthumbnail and
    ImageMagick's -thumbnail with its own reduced decoding. The two thumbnails
    of ours are compared by their PSNR."""
    width, height = THUMBNAIL_SOURCE
    subprocess.run([os.path.join(bin_folder, "make_photo"), "%dx%d" % (width, height), "camera"],
                   cwd=folder, check=True)
    size = "%dx%d" % (THUMBNAIL_WIDTH, round(height * THUMBNAIL_WIDTH / width))
    at_least = "%dx" % THUMBNAIL_WIDTH
    thumbnail_bytes = 4 + THUMBNAIL_WIDTH * round(height * THUMBNAIL_WIDTH / width) * 3
    return {
        "job": "thumbnail %d x %d photo, quality 90, to %s" % (width, height, size),
        "ours": ["sh", "-c", "{bin}/jpeg2pic --at-least %s camera.jpg | {bin}/picscale %s - thumb.pic" %
                 (at_least, size)],
        "floor": ["{bin}/io_floor", "camera.jpg", "-o", "floor.out", str(thumbnail_bytes)],
        "peers": [
            ("ours: whole, picscale", ["sh", "-c", "{bin}/jpeg2pic camera.jpg | {bin}/picscale %s - whole.pic" %
                                       size], None),
            ("vipsthumbnail", ["vipsthumbnail", "camera.jpg", "-s", str(THUMBNAIL_WIDTH), "-o", "vips-thumb.v"],
             None),
            ("ImageMagick", ["convert", "-define", "jpeg:size=%dx%d" % (2 * THUMBNAIL_WIDTH, 2 * height *
                             THUMBNAIL_WIDTH // width), "camera.jpg", "-thumbnail", size, "im-thumb.ppm"], None),
        ],
        "psnr": ("thumb.pic", "whole.pic"),
        "codec": True,
    }


def turn_job(bin_folder, folder):
    """jpeg2pic --auto-orient on the 6000 x 4000 photograph given orientation 6,
    as a camera held on its side writes it, beside the same file decoded as
    stored, libvips' autorot and ImageMagick's -auto-orient; libvips writes its
    own .v format and ImageMagick PPM, so that neither encodes much."""
    width, height = THUMBNAIL_SOURCE
    if not os.path.exists(os.path.join(folder, "camera.jpg")):
        subprocess.run([os.path.join(bin_folder, "make_photo"), "%dx%d" % (width, height), "camera"],
                       cwd=folder, check=True)
    exif.write_oriented(os.path.join(folder, "camera.jpg"), os.path.join(folder, "turned.jpg"), 6)
    pixels = 4 + width * height * 3
    return {
        "job": "jpeg2pic --auto-orient %d x %d photo, orientation 6, quality 90" % (width, height),
        "ours": ["{bin}/jpeg2pic", "--auto-orient", "turned.jpg", "out.pic"],
        "floor": ["{bin}/io_floor", "turned.jpg", "-o", "floor.out", str(pixels)],
        "peers": [
            ("ours: as stored", ["{bin}/jpeg2pic", "turned.jpg", "one.pic"], None),
            ("libvips autorot", ["vips", "autorot", "turned.jpg", "vips.v"], None),
            ("libvips, as stored", ["vips", "copy", "turned.jpg", "vips.v"], None),
            ("ImageMagick", ["convert", "turned.jpg", "-auto-orient", "im.ppm"], None),
        ],
        "note": "reads: every tool turned.jpg; writes: ours PIC, libvips .v, ImageMagick PPM",
        "ratios": [("ours", "ours: as stored", "--auto-orient / as stored", "at most", 1.4),
                   ("libvips autorot", "ours", "libvips autorot / --auto-orient", "at least", None)],
        "picture_bytes": pixels,
        # What libvips' own turn costs it; it does not turn.
        "not_compared": ["libvips, as stored"],
        "codec": True,
        # Runs of a few hundred milliseconds: an untimed one first, as for the small jobs.
        "warm": True,
    }


def psnr(first, second):
    """PSNR in dB of two PIC pictures of the same size, over their samples."""
    with open(first, "rb") as f:
        a = f.read()[4:]
    with open(second, "rb") as f:
        b = f.read()[4:]
    if len(a) != len(b) or not a:
        return None
    squares = sum((x - y) * (x - y) for x, y in zip(a, b))
    return float("inf") if squares == 0 else 10 * math.log10(255 * 255 * len(a) / squares)


def processor_jobs(label, floor, made_by_vips):
    """pic2png held to 1, 2 and 8 of the processors this run may use (those
    there are), each beside pic2png --threads 1 on the same processors and the
    fastest peer, libvips, held to them too; and --threads 1 on them all."""
    # The last ones: the first processors are where interrupts and other
    # pinned runs tend to land.
    usable = sorted(os.sched_getaffinity(0), reverse=True)
    jobs = [{
        "job": "pic2png --threads 1 " + label,
        "ours": ["{bin}/pic2png", "--threads", "1", "photo.pic", "one.png"],
        "floor": floor,
        "peers": [],
        "sizes": {"ours": "one.png"},
        "codec": True,
    }]
    vips_label, vips_argv, _ = made_by_vips
    for count in (1, 2, 8):
        if count > len(usable):
            continue
        held = ["taskset", "-c", ",".join(str(cpu) for cpu in usable[:count])]
        jobs.append({
            "job": "pic2png %s, %d processor%s" % (label, count, "" if count == 1 else "s"),
            "ours": held + ["{bin}/pic2png", "photo.pic", "out.png"],
            "floor": floor,
            "peers": [
                ("ours: --threads 1", held + ["{bin}/pic2png", "--threads", "1", "photo.pic", "one.png"], None),
                (vips_label, held + vips_argv, None),
            ],
            "codec": True,
        })
    return jobs

