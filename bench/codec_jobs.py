"""The PNG and JPEG companions' jobs for compare.py: pic2png (at its default
and --fast), png2pic and jpeg2pic on one photograph-like picture, beside the
peers at their default settings. Each job names the files whose sizes the
table shows."""
import os
import subprocess

PEER_PACKAGES = {
    "pnmtopng": "netpbm",
    "pngtopnm": "netpbm",
    "jpegtopnm": "netpbm",
    "djpeg": "libjpeg-turbo-progs",
}

OUTPUTS = ["out.png", "fast.png", "netpbm.png", "im.png", "gm.png", "vips.png",
           "djpeg.ppm", "netpbm.ppm", "im.ppm", "gm.ppm", "vips.ppm"]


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
        jobs.append({
            "job": "png2pic " + label,
            "ours": ["{bin}/png2pic", "photo.png", "out.pic"],
            "floor": ["{bin}/io_floor", "photo.png", "-o", "floor.out", pixels],
            "peers": [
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
    return jobs
