"""The PNG and JPEG companions' jobs for compare.py: pic2png (at its default
and --fast, on one thread, and held to 1, 2 and 8 processors), png2pic (beside
zlib alone inflating the same image data) and jpeg2pic on one
photograph-like picture, beside the peers at their default settings. Each job
names the files whose sizes the table shows."""
import os
import subprocess

PEER_PACKAGES = {
    "pnmtopng": "netpbm",
    "pngtopnm": "netpbm",
    "jpegtopnm": "netpbm",
    "djpeg": "libjpeg-turbo-progs",
}

OUTPUTS = ["out.png", "one.png", "fast.png", "netpbm.png", "im.png", "gm.png", "vips.png",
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
    return jobs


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

