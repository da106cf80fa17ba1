"""The benchmark's EXIF writer (bench/exif.py), read back by jpeg2pic: for each
orientation, --auto-orient gives the stored pixels turned as that orientation
says. A segment jpeg2pic cannot read would leave them as stored.

    python3 tests/bench_exif_test.py BENCH_FOLDER PROGRAM_FOLDER
"""
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, sys.argv[1])
import exif  # noqa: E402

# Odd and unequal sides, so that every turn and flip moves every sample.
WIDTH, HEIGHT = 19, 11

# Where the sample at (x, y) of the turned picture is in the stored one.
SOURCES = {
    1: lambda x, y: (x, y),
    2: lambda x, y: (WIDTH - 1 - x, y),
    3: lambda x, y: (WIDTH - 1 - x, HEIGHT - 1 - y),
    4: lambda x, y: (x, HEIGHT - 1 - y),
    5: lambda x, y: (y, x),
    6: lambda x, y: (y, HEIGHT - 1 - x),
    7: lambda x, y: (WIDTH - 1 - y, HEIGHT - 1 - x),
    8: lambda x, y: (WIDTH - 1 - y, x),
}


def read_pic(path):
    with open(path, "rb") as f:
        data = f.read()
    width, height = struct.unpack("<HH", data[:4])
    return width, height, data[4:]


def main():
    if os.environ.get("PICTOOLS_PROGRAM_DIR"):
        # The writer is the host's Python: another target's programs add nothing.
        print("skipped: the EXIF writer is checked against the host's programs")
        return 77
    programs = sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory(prefix="bench-exif-") as folder:
        stored = os.path.join(folder, "stored.pic")
        with open(stored, "wb") as f:
            f.write(struct.pack("<HH", WIDTH, HEIGHT))
            f.write(bytes((x * 13 + c * 80) % 256 if c != 1 else (y * 23) % 256
                          for y in range(HEIGHT) for x in range(WIDTH) for c in range(3)))
        plain = os.path.join(folder, "plain.jpg")
        subprocess.run([os.path.join(programs, "pic2jpeg"), "--quality", "95", stored, plain], check=True)
        for orientation, source in SOURCES.items():
            oriented = os.path.join(folder, "o%d.jpg" % orientation)
            exif.write_oriented(plain, oriented, orientation)
            as_stored = os.path.join(folder, "s%d.pic" % orientation)
            turned = os.path.join(folder, "t%d.pic" % orientation)
            jpeg2pic = os.path.join(programs, "jpeg2pic")
            subprocess.run([jpeg2pic, oriented, as_stored], check=True)
            subprocess.run([jpeg2pic, "--auto-orient", oriented, turned], check=True)
            width, height, samples = read_pic(as_stored)
            turned_width, turned_height, turned_samples = read_pic(turned)
            sides = (WIDTH, HEIGHT) if orientation < 5 else (HEIGHT, WIDTH)
            if (width, height) != (WIDTH, HEIGHT) or (turned_width, turned_height) != sides:
                failures.append(orientation)
                continue
            expected = bytearray()
            for y in range(turned_height):
                for x in range(turned_width):
                    sx, sy = source(x, y)
                    at = (sy * width + sx) * 3
                    expected += samples[at:at + 3]
            if bytes(expected) != turned_samples:
                failures.append(orientation)
    if failures:
        print("orientations not read back as written: %s" % " ".join(map(str, failures)))
        return 1
    print("all 8 orientations read back as written")
    return 0


if __name__ == "__main__":
    sys.exit(main())
