"""The job tables of compare.py: for each job our program's command, the I/O
floor's (the same files read through and as many bytes written, with no
arithmetic) and each peer tool's on the same pixels; and every file they write,
which compare.py removes before each run."""
import codec_jobs

PEER_PACKAGES = {
    "convert": "imagemagick",
    "composite": "imagemagick",
    "gm": "graphicsmagick",
    "ppmmix": "netpbm",
    "pamcomp": "netpbm",
    "ppmtorgb3": "netpbm",
    "rgb3toppm": "netpbm",
    "vips": "libvips-tools",
    "pamscale": "netpbm",
    "pamcut": "netpbm",
    "pnmpad": "netpbm",
    **codec_jobs.PEER_PACKAGES,
}


def combine_jobs(size, p, label):
    out_bytes = str(4 + size * size * 3)
    return [
        {
            "job": "wmerge %s, weights 3 1" % label,
            "ours": ["{bin}/wmerge", p + "a.pic", p + "b.pic", "3", "1", "out.pic"],
            "floor": ["{bin}/io_floor", p + "a.pic", p + "b.pic", "-o", "floor.out", out_bytes],
            "peers": [
                ("ImageMagick", ["convert", p + "b.ppm", p + "a.ppm", "-compose", "blend",
                                 "-define", "compose:args=75", "-composite", "im.ppm"], None),
                ("GraphicsMagick", ["gm", "composite", "-dissolve", "75", p + "a.ppm", p + "b.ppm", "gm.ppm"], None),
                ("netpbm ppmmix", ["ppmmix", "0.25", p + "a.ppm", p + "b.ppm"], "netpbm.ppm"),
                ("libvips", ["vips", "ifthenelse", p + "c75.pgm", p + "a.ppm", p + "b.ppm", "vips.ppm",
                             "--blend"], None),
            ],
        },
        {
            "job": "maskcomp %s" % label,
            "ours": ["{bin}/maskcomp", p + "a.pic", p + "b.pic", p + "m.pic", "out.pic"],
            "floor": ["{bin}/io_floor", p + "a.pic", p + "b.pic", p + "m.pic", "-o", "floor.out", out_bytes],
            "peers": [
                ("ImageMagick", ["composite", p + "b.ppm", p + "a.ppm", p + "m.pgm", "im.ppm"], None),
                ("GraphicsMagick", ["gm", "composite", p + "b.ppm", p + "a.ppm", p + "m.pgm", "gm.ppm"], None),
                ("netpbm pamcomp", ["pamcomp", "-alpha=" + p + "m.pgm", p + "b.ppm", p + "a.ppm"], "netpbm.ppm"),
                ("libvips", ["vips", "ifthenelse", p + "m.pgm", p + "b.ppm", p + "a.ppm", "vips.ppm",
                             "--blend"], None),
            ],
        },
    ]


def convert_jobs(size, p, label):
    plane = str(size * size)
    return [
        {
            "job": "rgbsplit %s" % label,
            "ours": ["{bin}/rgbsplit", p + "a"],
            "floor": ["{bin}/io_floor", p + "a.pic", "-o", "floor.r", plane, "-o", "floor.g", plane,
                      "-o", "floor.b", plane],
            "peers": [
                ("ImageMagick", ["convert", p + "a.ppm", "-separate", "+adjoin", "gray:im-%d.gray"], None),
                ("GraphicsMagick", ["sh", "-c", " && ".join(
                    "gm convert %sa.ppm -channel %s gray:gm-%s.gray" % (p, c, c)
                    for c in ("red", "green", "blue"))], None),
                ("netpbm ppmtorgb3", ["ppmtorgb3", p + "a.ppm"], None),
                ("libvips", ["sh", "-c", " && ".join(
                    "vips extract_band %sa.ppm vips-%d.pgm %d" % (p, b, b) for b in range(3))], None),
            ],
        },
        {
            "job": "rawconv %s" % label,
            "ours": ["{bin}/rawconv", p + "a"],
            "floor": ["{bin}/io_floor", p + "a.pic", "-o", "floor.out", str(32 + size * size * 3)],
            "peers": [
                ("ImageMagick", ["convert", p + "a.ppm", "rgb:im.raw"], None),
                ("GraphicsMagick", ["gm", "convert", p + "a.ppm", "rgb:gm.raw"], None),
                ("libvips", ["vips", "rawsave", p + "a.ppm", "vips.raw"], None),
            ],
        },
    ]


def roundtrip_jobs(size, p, label):
    out_bytes = str(4 + size * size * 3)
    planes = [p + "j." + c + "8" for c in ("r", "g", "b")]
    gray = [p + "j-" + c + ".pgm" for c in ("r", "g", "b")]
    return [
        {
            "job": "rgbjoin %s" % label,
            "ours": ["{bin}/rgbjoin", p + "j", str(size), str(size), "out.pic"],
            "floor": ["{bin}/io_floor"] + planes + ["-o", "floor.out", out_bytes],
            "peers": [
                ("ImageMagick", ["convert"] + gray + ["-combine", "im.ppm"], None),
                ("netpbm rgb3toppm", ["rgb3toppm"] + gray, "netpbm.ppm"),
                ("libvips", ["vips", "bandjoin", " ".join(gray), "vips.ppm"], None),
            ],
        },
        {
            # No peer reads Alchemy RAW.
            "job": "raw2pic %s" % label,
            "ours": ["{bin}/raw2pic", p + "j.raw", "out.pic"],
            "floor": ["{bin}/io_floor", p + "j.raw", "-o", "floor.out", out_bytes],
            "peers": [],
        },
    ]


def scale_jobs(p_large, large, p_small, small, p_photo=None, p_column=None, notes=None):
    """picscale's lanczos3 both ways between large and small squares, and where
    given 6000 x 4000 to 300 x 200, and large to 125/128 of its side; each on all
    the processors the run may use and held to the last 8 and 2 (taskset): our
    default and --threads 1, libvips and ImageMagick each on their own threads
    and on one, all held alike. libvips reads and writes its own .v format, so
    that no decoding or encoding is timed; ImageMagick reads and writes PPM.
    Where the run may use no more than 8 or 2 processors, a line goes to notes.
    Last, a 1 x 65535 column made a row."""
    import os
    cases = [(p_large, large, large, small, small), (p_small, small, small, large, large)]
    if p_photo:
        cases.append((p_photo, 6000, 4000, 300, 200))
    cases.append((p_large, large, large, large * 125 // 128, large * 125 // 128))
    # The last ones: the first processors are where interrupts and other
    # pinned runs tend to land.
    usable = sorted(os.sched_getaffinity(0), reverse=True)
    holds = [(len(usable), [])]
    for count in (8, 2):
        if count < len(usable):
            holds.append((count, ["taskset", "-c", ",".join(str(cpu) for cpu in usable[:count])]))
        elif notes is not None:
            notes.append("picscale held to %d processors: not run, this run may use only %d (all of them run above)"
                         % (count, len(usable)))
    jobs = []
    for source, width, height, to_width, to_height in cases:
        size = "%dx%d" % (to_width, to_height)
        vips = ["vips", "resize", source + ".v", "vips.v", "%g" % (to_width / width), "--vscale",
                "%g" % (to_height / height), "--kernel", "lanczos3"]
        im = ["convert", source + ".ppm", "-filter", "Lanczos", "-resize", size + "!", "im.ppm"]
        case = "picscale %d x %d -> %d x %d, lanczos3" % (width, height, to_width, to_height)
        for count, held in holds:
            # What the goals for picscale ask of each setting: on 8 processors
            # 4x --threads 1 and 2x libvips, on 2 1.6x --threads 1, and
            # --threads 1 2.5x libvips on one thread.
            ratios = [
                ("ours: --threads 1", "ours", "--threads 1 / default", "at least", {8: 4.0, 2: 1.6}.get(count)
                 if held else None),
                ("libvips", "ours", "libvips / default", "at least", 2.0 if held and count == 8 else None),
                ("libvips, 1 thread", "ours: --threads 1", "libvips, 1 thread / --threads 1", "at least", 2.5),
            ]
            jobs.append({
                "job": "%s, %s%d processors" % (case, "" if held else "all ", count),
                "ours": held + ["{bin}/picscale", size, source + ".pic", "out.pic"],
                "floor": ["{bin}/io_floor", source + ".pic", "-o", "floor.out", str(4 + to_width * to_height * 3)],
                "peers": [
                    ("ours: --threads 1", held + ["{bin}/picscale", "--threads", "1", size, source + ".pic",
                                                  "one.pic"], None),
                    ("libvips", held + vips, None),
                    ("libvips, 1 thread", held + ["env", "VIPS_CONCURRENCY=1"] + vips, None),
                    ("ImageMagick", held + im, None),
                    ("ImageMagick, 1 thread", held + im[:1] + ["-limit", "thread", "1"] + im[1:], None),
                ],
                "note": "%sreads: picscale %s.pic, libvips %s.v, ImageMagick %s.ppm" %
                        ("taskset -c %s; " % held[2] if held else "", source, source, source),
                "ratios": ratios,
                # Every run of either, on any number of processors, must give these bytes.
                "same_bytes": (case, {"ours": "out.pic", "ours: --threads 1": "one.pic"}),
                "resampling": True,
            })
    if p_column:
        vips = ["vips", "resize", p_column + ".v", "vips.v", "65535", "--vscale", "%g" % (1 / 65535),
                "--kernel", "linear"]
        jobs.append({
            "job": "picscale 1 x 65535 -> 65535 x 1, box",
            "ours": ["{bin}/picscale", "--filter", "box", "65535x1", p_column + ".pic", "out.pic"],
            "floor": ["{bin}/io_floor", p_column + ".pic", "-o", "floor.out", str(4 + 65535 * 3)],
            "peers": [("libvips", vips, None)],
            "resampling": True,
        })
    return jobs


def crop_jobs(size, p, label):
    """piccrop's two jobs on a square picture: a window of half its side from
    a quarter of the way in, and the picture padded by a quarter of its side
    all round, black outside, as ImageMagick's -crop and -extent, netpbm's
    pamcut and pnmpad and libvips' crop and embed make them."""
    half, quarter, padded = size // 2, size // 4, size + size // 2
    inside = "%dx%d+%d+%d" % (half, half, quarter, quarter)
    around = "%dx%d-%d-%d" % (padded, padded, quarter, quarter)
    return [
        {
            "job": "piccrop %s -> %s" % (label, inside),
            "ours": ["{bin}/piccrop", inside, p + "a.pic", "out.pic"],
            "floor": ["{bin}/io_floor", p + "a.pic", "-o", "floor.out", str(4 + half * half * 3)],
            "peers": [
                ("ImageMagick", ["convert", p + "a.ppm", "-crop", inside, "+repage", "im.ppm"], None),
                ("netpbm pamcut", ["pamcut", "-left=%d" % quarter, "-top=%d" % quarter, "-width=%d" % half,
                                   "-height=%d" % half, p + "a.ppm"], "netpbm.ppm"),
                ("libvips", ["vips", "crop", p + "a.ppm", "vips.ppm", str(quarter), str(quarter), str(half),
                             str(half)], None),
            ],
        },
        {
            "job": "piccrop %s -> %s" % (label, around),
            "ours": ["{bin}/piccrop", around, p + "a.pic", "out.pic"],
            "floor": ["{bin}/io_floor", p + "a.pic", "-o", "floor.out", str(4 + padded * padded * 3)],
            "peers": [
                ("ImageMagick", ["convert", p + "a.ppm", "-background", "black", "-extent", around, "im.ppm"],
                 None),
                ("netpbm pnmpad", ["pnmpad", "-black", "-left=%d" % quarter, "-right=%d" % quarter,
                                   "-top=%d" % quarter, "-bottom=%d" % quarter, p + "a.ppm"], "netpbm.ppm"),
                ("libvips", ["vips", "embed", p + "a.ppm", "vips.ppm", str(quarter), str(quarter), str(padded),
                             str(padded), "--extend", "black"], None),
            ],
        },
    ]


def written_files(prefixes):
    """Every file a job may write, for the pictures of these prefixes."""
    names = ["out.pic", "one.pic", "floor.out", "floor.r", "floor.g", "floor.b", "im.ppm", "gm.ppm", "netpbm.ppm",
             "vips.ppm", "im.raw", "gm.raw", "vips.raw", "im-0.gray", "im-1.gray", "im-2.gray",
             "gm-red.gray", "gm-green.gray", "gm-blue.gray", "vips-0.pgm", "vips-1.pgm", "vips-2.pgm",
             "vips.v"]
    names += codec_jobs.OUTPUTS
    for size_prefix in prefixes:
        names += [size_prefix + "a" + ext for ext in (".r8", ".g8", ".b8", ".raw", ".red", ".grn", ".blu")]
    return names


def tool_command(argv):
    """What a peer's run needs on PATH: for a shell line, its first command;
    under env, the command after the settings; for a run held to some
    processors, the command it runs."""
    if argv[0] == "taskset":
        return tool_command(argv[3:])
    if argv[0] == "sh":
        return argv[2].split()[0]
    if argv[0] == "env":
        return next(word for word in argv[1:] if "=" not in word)
    return argv[0]
