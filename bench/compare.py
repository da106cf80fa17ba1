#!/usr/bin/env python3
"""Times the programs, the I/O floor of each job and every installed peer
tool on the same pixels, round after round, and prints median wall time, the
ratio to our program and peak resident memory for each.

    python3 bench/compare.py --bin build-bench/bin [--rounds 7] [--quick]
"""
import argparse
import hashlib
import os
import random
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time

import codec_jobs
from jobs import (PEER_PACKAGES, combine_jobs, convert_jobs, crop_jobs, roundtrip_jobs, scale_jobs, tool_command,
                  written_files)


def write_picture(folder, name, width, height, pixels, channels=3):
    """Writes the same pixels as PIC and as PPM (or PGM for one channel)."""
    with open(os.path.join(folder, name + ".pic"), "wb") as f:
        f.write(struct.pack("<HH", width, height))
        f.write(pixels)
    magic = b"P6" if channels == 3 else b"P5"
    with open(os.path.join(folder, name + (".ppm" if channels == 3 else ".pgm")), "wb") as f:
        f.write(b"%s\n%d %d\n255\n" % (magic, width, height))
        f.write(pixels)


def make_pictures(folder, size, prefix):
    count = size * size
    write_picture(folder, prefix + "a", size, size, os.urandom(count * 3))
    write_picture(folder, prefix + "b", size, size, os.urandom(count * 3))
    write_picture(folder, prefix + "m", size, size, os.urandom(count), channels=1)
    # A constant share of 3/4 for the tools that blend through a mask.
    write_picture(folder, prefix + "c75", size, size, bytes([191]) * count, channels=1)


def write_join_inputs(folder, prefix, size):
    """The inputs of the way back, from the picture prefix + "a": its planes (and
    PGM copies for the peers) and its Alchemy RAW file. Named apart from what
    rgbsplit and rawconv write, which is removed before every run."""
    with open(os.path.join(folder, prefix + "a.pic"), "rb") as f:
        pixels = f.read()[4:]
    for channel, name in enumerate(("r", "g", "b")):
        plane = pixels[channel::3]
        with open(os.path.join(folder, prefix + "j." + name + "8"), "wb") as f:
            f.write(plane)
        with open(os.path.join(folder, prefix + "j-" + name + ".pgm"), "wb") as f:
            f.write(b"P5\n%d %d\n255\n" % (size, size))
            f.write(plane)
    with open(os.path.join(folder, prefix + "j.raw"), "wb") as f:
        f.write(b"mhwanh\x00\x04" + struct.pack(">HH", size, size) + bytes(20))
        f.write(pixels)


class Interrupted(Exception):
    """Ctrl-C or SIGTERM: the scratch folder goes before the script does."""

    def __init__(self, signum):
        super().__init__(signal.Signals(signum).name)
        self.signum = signum


def interrupt(signum, _frame):
    raise Interrupted(signum)


class Progress:
    """Lines on standard error, so that the report on standard output stays
    whole. On a terminal each run's line replaces the one before."""

    def __init__(self, stream):
        self.stream = stream
        self.live = stream.isatty()
        self.pending = False

    def step(self, text):
        if self.live:
            self.stream.write("\r\033[K" + text)
            self.pending = True
        else:
            self.stream.write(text + "\n")
        self.stream.flush()

    def line(self, text):
        if self.pending:
            self.stream.write("\r\033[K")
            self.pending = False
        self.stream.write(text + "\n")
        self.stream.flush()


def digest(path):
    if not os.path.exists(path):
        return "no file"
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def run_once(measure, argv, stdout_name, folder, outputs_before):
    """Wall seconds, peak resident MiB and exit status of one run. Earlier
    outputs are removed and the page cache flushed first, so that no run pays
    for truncating or writing back another's."""
    for name in outputs_before:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            os.unlink(path)
    os.sync()
    stdout_path = os.path.join(folder, stdout_name) if stdout_name else os.devnull
    # A group of its own, so that an interruption can end the tool and all it
    # started before their files are removed.
    command = [measure, stdout_path] + argv
    with subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          start_new_session=True) as process:
        try:
            out, err = process.communicate()
        except BaseException:
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            raise
    if process.returncode != 0:
        raise subprocess.CalledProcessError(process.returncode, command, out, err)
    seconds, rss_kib, code = out.split()
    return float(seconds), int(rss_kib) / 1024.0, int(code)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--bin", required=True, help="folder holding our programs and io_floor")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--startup-repeats", type=int, default=15, help="runs a round of each 64 x 64 job")
    parser.add_argument("--quick", action="store_true", help="small pictures only, for a smoke run")
    parser.add_argument("--only", default="", help="run only the jobs whose name holds this text")
    parser.add_argument("--photo-size", type=int, default=4096, help="the companions' picture")
    args = parser.parse_args()
    bin_folder = os.path.abspath(args.bin)
    progress = Progress(sys.stderr)
    signal.signal(signal.SIGINT, interrupt)
    signal.signal(signal.SIGTERM, interrupt)
    folder = tempfile.mkdtemp(prefix="pictools-bench-")
    try:
        return compare(bin_folder, folder, args, progress)
    except Interrupted as stop:
        progress.line("interrupted (%s): removing %s" % (stop, folder))
        return 128 + stop.signum
    finally:
        # A second Ctrl-C must not leave the folder half removed.
        signal.signal(signal.SIGINT, signal.SIG_IGN)
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        os.chdir("/")
        shutil.rmtree(folder, ignore_errors=True)


def compare(bin_folder, folder, args, progress):
    combine_size, convert_sizes = (256, [512]) if args.quick else (2048, [4096, 8192])
    progress.line("making the pictures in %s" % folder)
    make_pictures(folder, 64, "s")
    make_pictures(folder, combine_size, "c")
    jobs = combine_jobs(combine_size, "c", "%d x %d" % (combine_size, combine_size))
    for size in convert_sizes:
        prefix = "v%d" % size
        count = size * size
        write_picture(folder, prefix + "a", size, size, os.urandom(count * 3))
        write_join_inputs(folder, prefix, size)
        jobs += convert_jobs(size, prefix, "%d x %d" % (size, size))
        jobs += roundtrip_jobs(size, prefix, "%d x %d" % (size, size))
        if size == convert_sizes[0]:
            jobs += crop_jobs(size, prefix, "%d x %d" % (size, size))
    write_join_inputs(folder, "s", 64)
    small_jobs = combine_jobs(64, "s", "64 x 64") + convert_jobs(64, "s", "64 x 64")
    for job in small_jobs + roundtrip_jobs(64, "s", "64 x 64"):
        job["job"] = "start-up: " + job["job"]
        # A millisecond run needs many samples for a steady median.
        job["repeats"] = args.startup_repeats
        jobs.append(job)

    scale_large, scale_small = (512, 128) if args.quick else (4096, 1024)
    scale_pictures = [("z%d" % size, size, size) for size in (scale_large, scale_small)]
    if not args.quick:
        scale_pictures.append(("z6000", 6000, 4000))
    for name, width, height in scale_pictures:
        # Pictures like the photographs the program is for, not random bytes.
        subprocess.run([os.path.join(bin_folder, "make_photo"), "%dx%d" % (width, height), name], cwd=folder,
                       check=True)
    if not args.quick:
        scale_pictures.append(("zcolumn", 1, 65535))
        write_picture(folder, "zcolumn", 1, 65535, os.urandom(65535 * 3))
    for name, _, _ in scale_pictures:
        # libvips' own format, made once, so that its runs decode nothing.
        if shutil.which("vips"):
            subprocess.run(["vips", "copy", name + ".ppm", name + ".v"], cwd=folder, check=True)
    notes = []
    jobs += scale_jobs("z%d" % scale_large, scale_large, "z%d" % scale_small, scale_small,
                       None if args.quick else "z6000", None if args.quick else "zcolumn", notes)

    jobs += codec_jobs.codec_jobs(bin_folder, folder, 512 if args.quick else args.photo_size)
    jobs = [job for job in jobs if args.only in job["job"]]
    skipped = {}
    entries = []  # (job index, tool label, argv, stdout name)
    for index, job in enumerate(jobs):
        entries.append((index, "ours", [a.format(bin=bin_folder) for a in job["ours"]], None))
        entries.append((index, "I/O floor", [a.format(bin=bin_folder) for a in job["floor"]], None))
        for label, argv, stdout_name in job["peers"]:
            command = tool_command(argv)
            if not command.startswith("{bin}") and shutil.which(command) is None:
                skipped[label] = PEER_PACKAGES.get(command, command)
                continue
            entries.append((index, label, [a.format(bin=bin_folder) for a in argv], stdout_name))
    outputs = written_files(["c", "s"] + ["v%d" % s for s in convert_sizes])

    times = {}
    memory = {}
    sizes = {}  # output bytes, for the jobs that show them
    failed = set()
    digests = {}  # for each group of runs that must write the same bytes: their digests, and which runs gave them
    os.chdir(folder)
    measure = os.path.join(bin_folder, "measure")
    shuffler = random.Random(2026)
    load_before = os.getloadavg()[0]
    progress.line("%d rounds, each of %d runs over %d jobs in a fresh order" %
                  (args.rounds, len(entries), len(jobs)))
    for round_number in range(1, args.rounds + 1):
        round_start = time.monotonic()
        # A fresh order each round, so that no tool always follows the same one.
        order = list(entries)
        shuffler.shuffle(order)
        for position, (index, label, argv, stdout_name) in enumerate(order, 1):
            progress.step("round %d of %d, run %d of %d: %s, %s" %
                          (round_number, args.rounds, position, len(order), jobs[index]["job"], label))
            # One untimed run first: what the tool before it left in the caches
            # and the page allocator then weighs on neither tool's timed run.
            # Runs of seconds (the codec jobs' peers) do not need it.
            if not jobs[index].get("codec") or jobs[index].get("warm"):
                run_once(measure, argv, stdout_name, folder, outputs)
            for _ in range(jobs[index].get("repeats", 1)):
                elapsed, rss, code = run_once(measure, argv, stdout_name, folder, outputs)
                if code != 0:
                    failed.add((index, label))
                times.setdefault((index, label), []).append(elapsed)
                memory[(index, label)] = max(memory.get((index, label), 0.0), rss)
                output = jobs[index].get("sizes", {}).get(label)
                if output and os.path.exists(output):
                    sizes[(index, label)] = os.path.getsize(output)
                if "same_bytes" in jobs[index]:
                    group, files = jobs[index]["same_bytes"]
                    if label in files:
                        digests.setdefault(group, {}).setdefault(digest(files[label]), []).append((index, label))
        progress.line("round %d of %d done in %.0f s" %
                      (round_number, args.rounds, time.monotonic() - round_start))

    print("pictools comparison: median of %d interleaved rounds (%d runs a round for start-up), %s, %d cores" %
          (args.rounds, args.startup_repeats, time.strftime("%Y-%m-%d"), os.cpu_count()))
    # The machine may be shared: its load says how far the figures can be trusted.
    print("load average over 1 minute: %.2f before the rounds, %.2f after" % (load_before, os.getloadavg()[0]))
    worst_floor = 0.0
    peer_jobs = 0
    peer_wins = 0
    largest_rss = 0.0
    mismatched = set()
    for index, job in enumerate(jobs):
        ours = statistics.median(times[(index, "ours")])
        print()
        print("%s" % job["job"])
        if "note" in job:
            print("  " + job["note"])
        print("  %-20s %10s %9s %10s%s" % ("tool", "median ms", "x ours", "peak MiB",
                                          "   out MiB" if "sizes" in job else ""))
        beaten_by = []
        peer_medians = []
        for entry_index, label, _, _ in entries:
            if entry_index != index:
                continue
            median = statistics.median(times[(index, label)])
            note = "  (failed)" if (index, label) in failed else ""
            size = " %9.2f" % (sizes[(index, label)] / 2**20) if (index, label) in sizes else ""
            print("  %-20s %10.2f %9.2f %10.1f%s%s" % (label, median * 1000, median / ours,
                                                       memory[(index, label)], size, note))
            if label == "I/O floor":
                # Compressing, decoding and resampling are not bound by I/O: the
                # floor only shows what I/O costs.
                if not job.get("codec") and not job.get("resampling"):
                    worst_floor = max(worst_floor, ours / median)
            elif label.startswith("ours") or label in job.get("not_compared", ()):
                # Our own runs beside ours (another setting, a floor), and a
                # peer's run of a lesser job shown for scale, are no rivals.
                pass
            elif (index, label) not in failed:
                peer_medians.append(median)
                peer_jobs += 1
                if median > ours:
                    peer_wins += 1
                else:
                    beaten_by.append(label)
        largest_rss = max(largest_rss, memory[(index, "ours")])
        for numerator, denominator, text, sense, goal in job.get("ratios", []):
            if (index, numerator) not in times or (index, denominator) not in times:
                continue
            value = statistics.median(times[(index, numerator)]) / statistics.median(times[(index, denominator)])
            if goal is None:
                print("  %s: %.2f" % (text, value))
            else:
                met = value >= goal if sense == "at least" else value <= goal
                print("  %s: %.2f (goal: %s %.2f, %s)" % (text, value, sense, goal, "met" if met else "NOT met"))
        if "picture_bytes" in job:
            picture = job["picture_bytes"] / 2**20
            print("  our peak memory beyond one picture (%.1f MiB): %.1f MiB (goal: a few MiB)" %
                  (picture, memory[(index, "ours")] - picture))
        if "same_bytes" in job and digests.get(job["same_bytes"][0]):
            group, files = job["same_bytes"]
            runs = sum(1 for given in digests.get(group, {}).values() for i, _ in given if i == index)
            names = " and ".join("default" if label == "ours" else label[len("ours: "):] for label in sorted(files))
            if len(digests[group]) == 1:
                print("  %s wrote the same bytes: this job's %d runs, all %d of this case" %
                      (names, runs, sum(len(given) for given in digests[group].values())))
            else:
                mismatched.add(group)
                print("  %s wrote DIFFERENT bytes over this case's runs: %s" % (names, "; ".join(
                    "%s: %s" % (value[:12], ", ".join(sorted({"%s in %s" % (label, jobs[i]["job"])
                                                              for i, label in given})))
                    for value, given in digests[group].items())))
        if (index, "ours") in failed:
            print("  our program failed on this job")
        if beaten_by:
            print("  faster than ours: " + ", ".join(beaten_by))
        if job.get("codec") and peer_medians:
            print("  ours / fastest peer: %.2f" % (ours / min(peer_medians)))
        if "psnr" in job:
            value = codec_jobs.psnr(*job["psnr"])
            if value is not None:
                print("  PSNR of %s against %s: %.2f dB" % (job["psnr"] + (value,)))
        peer_sizes = sorted(v for (i, label), v in sizes.items() if i == index and label != "ours")
        if (index, "ours") in sizes and peer_sizes:
            print("  our size / median peer size: %.3f" % (sizes[(index, "ours")] / statistics.median(peer_sizes)))
    print()
    for label, package in sorted(skipped.items()):
        print("skipped %s: not installed (apt-get install %s)" % (label, package))
    for note in notes:
        print(note)
    floor = "ours at most %.2fx the I/O floor" % worst_floor if worst_floor > 0 else "no I/O-bound job"
    print("summary: %s; faster than the peer on %d of %d peer runs; peak resident memory at most %.1f MiB" %
          (floor, peer_wins, peer_jobs, largest_rss))
    if mismatched:
        print("our runs that must give the same bytes did not: " + "; ".join(sorted(mismatched)))
    return 0 if not any(label == "ours" for _, label in failed) and not mismatched else 1


if __name__ == "__main__":
    sys.exit(main())
