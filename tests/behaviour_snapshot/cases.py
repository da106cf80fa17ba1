"""The table of runs the snapshot records: every program, every option its
--help and manual page list, its successes and its refusals, on the demo's
pictures and on inputs like the test suite's fixtures (odd sizes, masks, cut
files, bad headers, folders, missing files, links, pipes, full devices)."""
import functools
import os
import shutil
import struct
import subprocess

import jpeg_files as jpeg
import pictures as pic


class Folder:
    pass


class Link:
    def __init__(self, target, hard=False):
        self.target, self.hard = target, hard


class Mode:
    def __init__(self, content, mode):
        self.content, self.mode = content, mode


class Unavailable(Exception):
    pass


def _quoted(arg):
    """An argument as a record shows it: bare when plain, else in quotes with its
    other bytes as \\xNN."""
    data = arg if isinstance(arg, bytes) else os.fsencode(arg)
    plain = b"-_./%=+:,@"
    if data and all(chr(b).isalnum() and b < 0x80 or b in plain for b in data):
        return data.decode("ascii")
    shown = "".join(chr(b) if 0x20 <= b < 0x7F and b not in b"'\\" else "\\x%02x" % b for b in data)
    return "'" + shown + "'"


class Step:
    """One run: stdin None (/dev/null), 'closed', ('pipe', bytes), ('pipe-file', name, prefix)
    or a redirection; stdout and stderr 'pipe', 'closed', 'tty', 'full', 'null', 'stdout' (stderr
    only) or ('file'|'append'|'rw', name)."""

    def __init__(self, program, *args, stdin=None, stdout="pipe", stderr="pipe"):
        self.program, self.args = program, args
        self.stdin, self.stdout, self.stderr = stdin, stdout, stderr

    def shown(self):
        words = [self.program] + [_quoted(a) for a in self.args]
        if self.stdin == "closed":
            words.append("<&-")
        elif isinstance(self.stdin, tuple) and self.stdin[0] == "pipe":
            words.append("< (a pipe of %d bytes)" % len(self.stdin[1]))
        elif isinstance(self.stdin, tuple) and self.stdin[0] == "pipe-file":
            words.append("< (a pipe of %d header bytes and %s)" % (len(self.stdin[2]), self.stdin[1]))
        elif isinstance(self.stdin, tuple):
            words.append({"file": "< %s", "rw": "0<> %s"}[self.stdin[0]] % self.stdin[1])
        for number, spec in ((1, self.stdout), (2, self.stderr)):
            prefix = "" if number == 1 else "2"
            if spec == "closed":
                words.append(prefix + ">&-")
            elif spec == "tty":
                words.append(prefix + "> (a terminal)")
            elif spec == "full":
                words.append(prefix + "> /dev/full")
            elif spec == "null":
                words.append(prefix + "> /dev/null")
            elif spec == "stdout":
                words.append("2>&1")
            elif isinstance(spec, tuple):
                words.append(prefix + {"file": ">", "append": ">>", "rw": "<>"}[spec[0]] + " " + spec[1])
        return " ".join(words)


class Case:
    def __init__(self, name, files, *steps, notes=(), shown_inputs=()):
        self.name, self.files, self.steps, self.notes = name, files, steps, list(notes)
        self.shown_inputs = list(shown_inputs)
        self.group = name.split("/", 1)[0]


# The fixtures, each made once.
@functools.lru_cache(maxsize=None)
def P(width=17, height=9, seed=1):
    return pic.picture(width, height, seed)


@functools.lru_cache(maxsize=None)
def M(width=17, height=9, seed=3):
    return pic.mask(width, height, seed)


@functools.lru_cache(maxsize=None)
def PHOTO(width, height):
    return pic.photo_like(width, height)


@functools.lru_cache(maxsize=None)
def DEMO():
    return pic.demo_samples()


@functools.lru_cache(maxsize=None)
def composite():
    """The demo's composite: blend 3:1 of gradient and checkers over stripes under the disc."""
    samples = DEMO()
    one, two = pic.pixels(samples["gradient.pic"]), pic.pixels(samples["checkers.pic"])
    blend = bytes((a * 3 + b) // 4 for a, b in zip(one, two))
    background, disc = pic.pixels(samples["stripes.pic"]), pic.pixels(samples["disc.pic"])
    out = bytearray(samples["gradient.pic"][:4])
    for i, p in enumerate(blend):
        m = disc[i // 3]
        out.append((m * background[i] + (255 - m) * p) // 255)
    return bytes(out)


def cut(data, keep):
    return data[:keep]


A, B, MASK = "a.pic", "b.pic", "m.pic"


def pair(**more):
    files = {A: P(), B: P(17, 9, 2), MASK: M()}
    files.update(more)
    return files


def usual_arguments(program, files, good_args):
    """What every program is asked with no arguments, --help, --version and stray options."""
    return [
        Case(program + "/no-arguments", files, Step(program)),
        Case(program + "/help", {}, Step(program, "--help")),
        Case(program + "/version", {}, Step(program, "--version")),
        Case(program + "/help-among-names", files, Step(program, "--help", *good_args)),
        Case(program + "/version-after-names", files, Step(program, *good_args, "--version")),
        Case(program + "/unknown-option", files, Step(program, "--bogus", *good_args)),
        Case(program + "/single-dash-option", files, Step(program, "-h")),
        Case(program + "/help-into-a-full-device", {}, Step(program, "--help", stdout="full")),
        Case(program + "/version-into-a-full-device", {}, Step(program, "--version", stdout="full")),
        Case(program + "/help-with-stdout-closed", {}, Step(program, "--help", stdout="closed")),
        Case(program + "/help-to-a-terminal", {}, Step(program, "--help", stdout="tty")),
    ]


def standard_descriptors(program, files, args, input_index=0, outputs_to_stdout=False):
    """Runs with a standard descriptor closed, and with stderr into an input."""
    first_input = next(iter(files))
    failing = list(args)
    failing[input_index] = "missing.pic"
    cases = [
        Case(program + "/stdin-closed", files, Step(program, *args, stdin="closed")),
        Case(program + "/stderr-closed-on-a-failure", files, Step(program, *failing, stderr="closed")),
        Case(program + "/stderr-into-an-input-on-a-failure", files,
             Step(program, *args[:-1], "no/out.pic", stderr=("append", first_input))),
        Case(program + "/stderr-into-an-input-on-success", files, Step(program, *args, stderr=("append", first_input))),
        Case(program + "/stderr-on-stdout", files, Step(program, *failing, stderr="stdout")),
    ]
    if not outputs_to_stdout:
        cases.append(Case(program + "/stdout-closed", files, Step(program, *args, stdout="closed")))
    return cases


def wmerge_cases():
    w = "wmerge"
    cases = usual_arguments(w, pair(), [A, B, "1", "1", "out.pic"])
    cases += standard_descriptors(w, pair(), [A, B, "1", "1", "out.pic"])
    demo = DEMO()
    cases.append(Case(w + "/demo-blend-3-1", {"gradient.pic": demo["gradient.pic"], "checkers.pic": demo["checkers.pic"]},
                      Step(w, "gradient.pic", "checkers.pic", "3", "1", "blend.pic")))
    for label, w1, w2 in [("1-1", "1", "1"), ("255-1", "255", "1"), ("1-255", "1", "255"), ("128-128", "128", "128"),
                          ("digits-then-letters", "12abc", "3"), ("leading-space-and-plus", " 7", "+2"),
                          ("zero-padded", "007", "010"), ("hex-looking", "0x10", "2")]:
        cases.append(Case(w + "/weights-" + label, pair(), Step(w, A, B, w1, w2, "out.pic")))
    for label, w1, w2 in [("letters-first", "abc", "1"), ("second-letters", "1", "x"), ("empty", "", "1"),
                          ("zero", "0", "1"), ("second-zero", "1", "0"), ("256", "256", "1"), ("negative", "-3", "1"),
                          ("sum-257", "255", "2"), ("huge", "99999999999", "1"), ("both-bad", "abc", "0")]:
        cases.append(Case(w + "/bad-weights-" + label, pair(), Step(w, A, B, w1, w2, "out.pic")))
    sizes = [("1x1", P(1, 1, 4), P(1, 1, 5)), ("0x0", pic.pic_header(0, 0), pic.pic_header(0, 0)),
             ("2048-columns", P(2048, 1, 6), P(2048, 1, 7)), ("2048-lines", P(1, 2048, 6), P(1, 2048, 7)),
             ("2049-columns", P(2049, 1, 6), P(2049, 1, 7)), ("2049-lines", P(1, 2049, 6), P(1, 2049, 7)),
             ("different-width", P(), P(16, 9, 2)), ("different-height", P(), P(17, 8, 2)),
             ("second-too-wide", P(), P(2049, 1, 2)),
             ("first-truncated", cut(P(), 200), P(17, 9, 2)), ("second-truncated", P(), cut(P(17, 9, 2), 300)),
             ("first-header-cut", b"\x11\x00", P(17, 9, 2)), ("second-header-cut", P(), b"\x11\x00\x09"),
             ("first-empty", b"", P(17, 9, 2)), ("first-long", P() + b"tail", P(17, 9, 2)),
             ("mask-sized-inputs", M(), M(17, 9, 4))]
    for label, one, two in sizes:
        cases.append(Case(w + "/" + label, {A: one, B: two}, Step(w, A, B, "2", "3", "out.pic")))
    cases += [
        Case(w + "/first-missing", {B: P()}, Step(w, A, B, "1", "1", "out.pic")),
        Case(w + "/second-missing", {A: P()}, Step(w, A, B, "1", "1", "out.pic")),
        Case(w + "/both-missing-and-bad-weight", {}, Step(w, A, B, "x", "1", "out.pic")),
        Case(w + "/first-a-folder", {A: Folder(), B: P()}, Step(w, A, B, "1", "1", "out.pic")),
        Case(w + "/second-a-folder", {A: P(), B: Folder()}, Step(w, A, B, "1", "1", "out.pic")),
        Case(w + "/four-arguments", pair(), Step(w, A, B, "1", "1")),
        Case(w + "/six-arguments", pair(), Step(w, A, B, "1", "1", "out.pic", "more")),
        Case(w + "/one-argument", pair(), Step(w, A)),
        Case(w + "/out-is-first", pair(), Step(w, A, B, "1", "1", A)),
        Case(w + "/out-is-second", pair(), Step(w, A, B, "1", "1", B)),
        Case(w + "/out-is-first-by-another-path", pair(sub=Folder()), Step(w, A, B, "1", "1", "sub/../a.pic")),
        Case(w + "/out-hard-link-to-second", pair(**{"out.pic": Link(B, hard=True)}), Step(w, A, B, "1", "1", "out.pic")),
        Case(w + "/out-symbolic-link-to-first", pair(**{"out.pic": Link(A)}), Step(w, A, B, "1", "1", "out.pic")),
        Case(w + "/out-dangling-link", pair(**{"out.pic": Link("nowhere/x.pic")}), Step(w, A, B, "1", "1", "out.pic")),
        Case(w + "/out-link-to-new-file", pair(**{"out.pic": Link("new.pic")}), Step(w, A, B, "1", "1", "out.pic")),
        Case(w + "/same-input-twice", pair(), Step(w, A, A, "1", "1", "out.pic")),
        Case(w + "/out-in-missing-folder", pair(), Step(w, A, B, "1", "1", "no/out.pic")),
        Case(w + "/out-is-a-folder", pair(**{"out.pic": Folder()}), Step(w, A, B, "1", "1", "out.pic")),
        Case(w + "/out-replaces-a-file", pair(**{"out.pic": Mode(b"old content", 0o600)}),
             Step(w, A, B, "1", "1", "out.pic")),
        Case(w + "/out-with-second-hard-link", pair(**{"out.pic": b"old", "other.pic": Link("out.pic", hard=True)}),
             Step(w, A, B, "1", "1", "out.pic")),
        Case(w + "/out-to-a-full-device", pair(), Step(w, A, B, "1", "1", "/dev/full")),
        Case(w + "/out-to-dev-null", pair(), Step(w, A, B, "1", "1", "/dev/null")),
        Case(w + "/out-to-dev-stdout-pipe", pair(), Step(w, A, B, "1", "1", "/dev/stdout")),
        Case(w + "/out-to-dev-stdout-full", pair(), Step(w, A, B, "1", "1", "/dev/stdout", stdout="full")),
        Case(w + "/first-from-dev-stdin-pipe", pair(), Step(w, "/dev/stdin", B, "1", "1", "out.pic", stdin=("pipe", P()))),
        Case(w + "/first-from-dev-stdin-file", pair(), Step(w, "/dev/stdin", B, "1", "1", "out.pic", stdin=("file", A))),
        Case(w + "/dash-is-a-file-name", {"-": P(), B: P(17, 9, 2)}, Step(w, "-", B, "1", "1", "out.pic")),
        Case(w + "/out-dev-stdout-is-first", pair(), Step(w, A, B, "1", "1", "/dev/stdout", stdout=("append", A))),
        Case(w + "/truncated-into-dev-stdout", {A: cut(P(), 200), B: P()}, Step(w, A, B, "1", "1", "/dev/stdout")),
        Case(w + "/proc-self-mem", pair(), Step(w, "/proc/self/mem", B, "1", "1", "out.pic")),
    ]
    return cases


def maskcomp_cases():
    mc = "maskcomp"
    args = [A, B, MASK, "out.pic"]
    cases = usual_arguments(mc, pair(), args)
    cases += standard_descriptors(mc, pair(), args)
    demo = DEMO()
    blend_files = {"gradient.pic": demo["gradient.pic"], "checkers.pic": demo["checkers.pic"],
                   "stripes.pic": demo["stripes.pic"], "disc.pic": demo["disc.pic"]}
    cases.append(Case(mc + "/demo-composite", blend_files,
                      Step("wmerge", "gradient.pic", "checkers.pic", "3", "1", "blend.pic"),
                      Step(mc, "blend.pic", "stripes.pic", "disc.pic", "composite.pic")))
    masks = [("all-0", pic.pic_header(17, 9) + bytes(153)), ("all-255", pic.pic_header(17, 9) + b"\xff" * 153),
             ("all-128", pic.pic_header(17, 9) + b"\x80" * 153), ("random", M())]
    for label, mask in masks:
        cases.append(Case(mc + "/mask-" + label, pair(**{MASK: mask}), Step(mc, *args)))
    sizes = [("1x1", P(1, 1, 4), P(1, 1, 5), M(1, 1, 6)),
             ("0x0", pic.pic_header(0, 0), pic.pic_header(0, 0), pic.pic_header(0, 0)),
             ("2048-columns", P(2048, 1, 6), P(2048, 1, 7), M(2048, 1, 8)),
             ("2049-columns", P(2049, 1, 6), P(2049, 1, 7), M(2049, 1, 8)),
             ("2049-lines", P(1, 2049, 6), P(1, 2049, 7), M(1, 2049, 8)),
             ("background-other-width", P(), P(16, 9, 2), M()), ("background-other-height", P(), P(17, 10, 2), M()),
             ("mask-other-width", P(), P(17, 9, 2), M(18, 9)), ("mask-other-height", P(), P(17, 9, 2), M(17, 8)),
             ("mask-too-wide", P(), P(17, 9, 2), M(2049, 1)),
             ("picture-truncated", cut(P(), 100), P(17, 9, 2), M()),
             ("background-truncated", P(), cut(P(17, 9, 2), 300), M()),
             ("mask-truncated", P(), P(17, 9, 2), cut(M(), 80)),
             ("mask-header-cut", P(), P(17, 9, 2), b"\x11"), ("picture-empty", b"", P(17, 9, 2), M()),
             ("mask-is-a-colour-picture", P(), P(17, 9, 2), P(17, 9, 3)),
             ("all-three-wrong", P(2049, 1), P(16, 9), M(1, 1))]
    for label, one, two, mask in sizes:
        cases.append(Case(mc + "/" + label, {A: one, B: two, MASK: mask}, Step(mc, *args)))
    cases += [
        Case(mc + "/picture-missing", {B: P(), MASK: M()}, Step(mc, *args)),
        Case(mc + "/background-missing", {A: P(), MASK: M()}, Step(mc, *args)),
        Case(mc + "/mask-missing", {A: P(), B: P()}, Step(mc, *args)),
        Case(mc + "/mask-a-folder", pair(**{MASK: Folder()}), Step(mc, *args)),
        Case(mc + "/three-arguments", pair(), Step(mc, A, B, MASK)),
        Case(mc + "/five-arguments", pair(), Step(mc, *args, "more")),
        Case(mc + "/out-is-picture", pair(), Step(mc, A, B, MASK, A)),
        Case(mc + "/out-is-background", pair(), Step(mc, A, B, MASK, B)),
        Case(mc + "/out-is-mask", pair(), Step(mc, A, B, MASK, MASK)),
        Case(mc + "/out-hard-link-to-mask", pair(**{"out.pic": Link(MASK, hard=True)}), Step(mc, *args)),
        Case(mc + "/out-symbolic-link-to-background", pair(**{"out.pic": Link(B)}), Step(mc, *args)),
        Case(mc + "/out-in-missing-folder", pair(), Step(mc, A, B, MASK, "no/out.pic")),
        Case(mc + "/out-replaces-a-file", pair(**{"out.pic": Mode(b"old", 0o640)}), Step(mc, *args)),
        Case(mc + "/out-to-a-full-device", pair(), Step(mc, A, B, MASK, "/dev/full")),
        Case(mc + "/out-to-dev-stdout", pair(), Step(mc, A, B, MASK, "/dev/stdout")),
        Case(mc + "/background-from-dev-stdin", pair(), Step(mc, A, "/dev/stdin", MASK, "out.pic", stdin=("pipe", P(17, 9, 2)))),
        Case(mc + "/mask-from-dev-stdin-file", pair(), Step(mc, A, B, "/dev/stdin", "out.pic", stdin=("file", MASK))),
        Case(mc + "/same-file-as-picture-and-mask", pair(), Step(mc, A, B, A, "out.pic")),
        Case(mc + "/out-dev-stdout-is-mask", pair(), Step(mc, A, B, MASK, "/dev/stdout", stdout=("rw", MASK))),
    ]
    return cases


def converter_cases(program, extension_outputs):
    """rgbsplit and rawconv: a base name, .pic appended, progress lines on stdout."""
    cv = program
    img = {"img.pic": P()}
    cases = usual_arguments(cv, img, ["img"])
    cases += [
        Case(cv + "/stdin-closed", img, Step(cv, "img", stdin="closed")),
        Case(cv + "/stdout-closed", img, Step(cv, "img", stdout="closed")),
        Case(cv + "/stderr-closed", img, Step(cv, "img", stderr="closed")),
        Case(cv + "/stderr-closed-on-a-failure", img, Step(cv, "missing", stderr="closed")),
        Case(cv + "/stdout-into-a-full-device", img, Step(cv, "img", stdout="full")),
        Case(cv + "/stdout-into-a-full-device-on-a-failure", img, Step(cv, "missing", stdout="full")),
        Case(cv + "/stdout-into-the-input", img, Step(cv, "img", stdout=("append", "img.pic"))),
        Case(cv + "/stdout-into-an-output", img, Step(cv, "img", stdout=("rw", extension_outputs[0]))),
        Case(cv + "/stdout-to-a-terminal", img, Step(cv, "img", stdout="tty")),
        Case(cv + "/stderr-into-the-input", {"img.pic": cut(P(), 50)}, Step(cv, "img", stderr=("append", "img.pic"))),
        Case(cv + "/17x9", img, Step(cv, "img")),
        Case(cv + "/1x1", {"img.pic": P(1, 1)}, Step(cv, "img")),
        Case(cv + "/0x0", {"img.pic": pic.pic_header(0, 0)}, Step(cv, "img")),
        Case(cv + "/demo-gradient", {"gradient.pic": DEMO()["gradient.pic"]}, Step(cv, "gradient")),
        Case(cv + "/400x300", {"img.pic": PHOTO(400, 300)}, Step(cv, "img")),
        Case(cv + "/4000x1", {"img.pic": P(4000, 1)}, Step(cv, "img")),
        Case(cv + "/long-input", {"img.pic": P() + b"extra bytes"}, Step(cv, "img")),
        Case(cv + "/mask-picture", {"img.pic": M()}, Step(cv, "img")),
        Case(cv + "/name-with-extension", {"img.pic": P()}, Step(cv, "img.pic")),
        Case(cv + "/name-with-extension-present", {"img.pic.pic": P()}, Step(cv, "img.pic")),
        Case(cv + "/missing", {}, Step(cv, "img")),
        Case(cv + "/input-a-folder", {"img.pic": Folder()}, Step(cv, "img")),
        Case(cv + "/empty", {"img.pic": b""}, Step(cv, "img")),
        Case(cv + "/header-cut", {"img.pic": b"\x11\x00\x09"}, Step(cv, "img")),
        Case(cv + "/pixels-truncated", {"img.pic": cut(P(), 200)}, Step(cv, "img")),
        Case(cv + "/two-names", img, Step(cv, "img", "other")),
        Case(cv + "/empty-name", {".pic": P()}, Step(cv, "")),
        Case(cv + "/dash-name", {"-.pic": P()}, Step(cv, "-")),
        Case(cv + "/double-dash-then-name", img, Step(cv, "--", "img")),
        Case(cv + "/base-in-a-folder", {"sub/img.pic": P()}, Step(cv, "sub/img")),
        Case(cv + "/base-in-a-missing-folder", {}, Step(cv, "no/img")),
        Case(cv + "/name-with-space", {"my img.pic": P()}, Step(cv, "my img")),
        Case(cv + "/outputs-replaced", dict(img, **{o: Mode(b"old", 0o600) for o in extension_outputs}), Step(cv, "img")),
        Case(cv + "/output-with-second-hard-link", dict(img, **{extension_outputs[-1]: b"old",
                                                              "keep": Link(extension_outputs[-1], hard=True)}),
             Step(cv, "img")),
        Case(cv + "/output-a-folder", dict(img, **{extension_outputs[-1]: Folder()}), Step(cv, "img")),
        Case(cv + "/output-link-to-the-input", dict(img, **{extension_outputs[0]: Link("img.pic")}), Step(cv, "img")),
        Case(cv + "/output-hard-link-to-the-input", dict(img, **{extension_outputs[-1]: Link("img.pic", hard=True)}),
             Step(cv, "img")),
        Case(cv + "/output-link-to-a-full-device", dict(img, **{extension_outputs[-1]: Link("/dev/full")}), Step(cv, "img")),
        Case(cv + "/output-link-to-dev-null", dict(img, **{extension_outputs[0]: Link("/dev/null")}), Step(cv, "img")),
        Case(cv + "/output-dangling-link", dict(img, **{extension_outputs[0]: Link("gone/x")}), Step(cv, "img")),
        Case(cv + "/input-from-proc-self-mem", {"img.pic": Link("/proc/self/mem")}, Step(cv, "img")),
    ]
    if len(extension_outputs) > 1:
        cases += [
            Case(cv + "/two-outputs-one-file", dict(img, **{"img.r8": b"", "img.g8": Link("img.r8", hard=True)}),
                 Step(cv, "img")),
            Case(cv + "/two-outputs-one-file-by-link", dict(img, **{"img.b8": Link("img.g8")}), Step(cv, "img")),
            Case(cv + "/middle-output-a-folder", dict(img, **{"img.g8": Folder()}), Step(cv, "img")),
            Case(cv + "/upper-case-extensions-present", dict(img, **{"img.R8": b"x"}), Step(cv, "img")),
        ]
    return cases


def rgbjoin_cases():
    rj = "rgbjoin"
    red, green, blue = pic.planes(P())
    planes = {"img.r8": red, "img.g8": green, "img.b8": blue}
    big = dict(zip(("big.r8", "big.g8", "big.b8"), pic.planes(PHOTO(400, 300))))
    cases = usual_arguments(rj, planes, ["img", "17", "9", "out.pic"])
    cases += standard_descriptors(rj, planes, ["img", "17", "9", "out.pic"])
    cases += [
        Case(rj + "/to-a-file", planes, Step(rj, "img", "17", "9", "out.pic")),
        Case(rj + "/to-stdout", planes, Step(rj, "img", "17", "9")),
        Case(rj + "/dash-to-stdout", planes, Step(rj, "img", "17", "9", "-")),
        Case(rj + "/to-a-terminal", planes, Step(rj, "img", "17", "9", stdout="tty")),
        Case(rj + "/to-dev-tty-name", planes, Step(rj, "img", "17", "9", "/dev/tty")),
        Case(rj + "/to-a-full-device", planes, Step(rj, "img", "17", "9", "/dev/full")),
        Case(rj + "/stdout-a-full-device", planes, Step(rj, "img", "17", "9", stdout="full")),
        Case(rj + "/stdout-into-a-plane", planes, Step(rj, "img", "17", "9", stdout=("append", "img.g8"))),
        Case(rj + "/stdout-to-a-file", planes, Step(rj, "img", "17", "9", stdout=("file", "out.pic"))),
        Case(rj + "/other-shape", planes, Step(rj, "img", "9", "17", "out.pic")),
        Case(rj + "/one-row", planes, Step(rj, "img", "153", "1", "out.pic")),
        Case(rj + "/0x0-empty-planes", {"e.r8": b"", "e.g8": b"", "e.b8": b""}, Step(rj, "e", "0", "0", "out.pic")),
        Case(rj + "/0-by-5-empty-planes", {"e.r8": b"", "e.g8": b"", "e.b8": b""}, Step(rj, "e", "0", "5", "out.pic")),
        Case(rj + "/400x300", big, Step(rj, "big", "400", "300", "out.pic")),
        Case(rj + "/green-short", dict(planes, **{"img.g8": green[:-1]}), Step(rj, "img", "17", "9", "out.pic")),
        Case(rj + "/blue-long", dict(planes, **{"img.b8": blue + b"x"}), Step(rj, "img", "17", "9", "out.pic")),
        Case(rj + "/red-missing", {"img.g8": green, "img.b8": blue}, Step(rj, "img", "17", "9", "out.pic")),
        Case(rj + "/blue-a-folder", dict(planes, **{"img.b8": Folder()}), Step(rj, "img", "17", "9", "out.pic")),
        Case(rj + "/plane-from-proc-self-mem", dict(planes, **{"img.g8": Link("/proc/self/mem")}),
             Step(rj, "img", "17", "9", "out.pic")),
        Case(rj + "/plane-from-dev-null", dict(planes, **{"img.r8": Link("/dev/null")}), Step(rj, "img", "17", "9", "out.pic")),
        Case(rj + "/too-few-arguments", planes, Step(rj, "img", "17")),
        Case(rj + "/too-many-arguments", planes, Step(rj, "img", "17", "9", "out.pic", "more")),
        Case(rj + "/out-is-a-plane", planes, Step(rj, "img", "17", "9", "img.r8")),
        Case(rj + "/out-link-to-a-plane", dict(planes, **{"out.pic": Link("img.b8")}), Step(rj, "img", "17", "9", "out.pic")),
        Case(rj + "/out-hard-link-to-a-plane", dict(planes, **{"out.pic": Link("img.g8", hard=True)}),
             Step(rj, "img", "17", "9", "out.pic")),
        Case(rj + "/out-in-missing-folder", planes, Step(rj, "img", "17", "9", "no/out.pic")),
        Case(rj + "/out-is-a-folder", dict(planes, out=Folder()), Step(rj, "img", "17", "9", "out")),
        Case(rj + "/out-replaces-a-file-keeping-its-mode", dict(planes, **{"out.pic": Mode(b"old", 0o600)}),
             Step(rj, "img", "17", "9", "out.pic")),
        Case(rj + "/out-link-replaces-its-target", dict(planes, **{"target.pic": b"old", "out.pic": Link("target.pic")}),
             Step(rj, "img", "17", "9", "out.pic")),
        Case(rj + "/out-with-second-hard-link", dict(planes, **{"out.pic": b"old", "keep": Link("out.pic", hard=True)}),
             Step(rj, "img", "17", "9", "out.pic")),
        Case(rj + "/dash-led-base-after-double-dash", {"-img.r8": red, "-img.g8": green, "-img.b8": blue},
             Step(rj, "--", "-img", "17", "9", "out.pic")),
        Case(rj + "/dash-led-base-without-double-dash", {"-img.r8": red, "-img.g8": green, "-img.b8": blue},
             Step(rj, "-img", "17", "9", "out.pic")),
        Case(rj + "/option-after-names", planes, Step(rj, "img", "--bogus", "17", "9")),
        Case(rj + "/base-in-a-folder", {"sub/img.r8": red, "sub/img.g8": green, "sub/img.b8": blue},
             Step(rj, "sub/img", "17", "9", "sub/out.pic")),
    ]
    for label, width, height in [("width-with-letters", "17x", "9"), ("negative-width", "-1", "9"),
                                 ("width-65536", "65536", "1"), ("width-65535", "65535", "1"), ("empty-height", "17", ""),
                                 ("hex-width", "0x11", "9"), ("leading-space", " 17", "9"), ("plus-sign", "+17", "9"),
                                 ("leading-zeros", "017", "09"), ("huge-height", "99999999999999999999", "9"),
                                 ("product-too-large", "65535", "65535")]:
        cases.append(Case(rj + "/" + label, planes, Step(rj, "img", width, height, "out.pic")))
    return cases


def raw2pic_cases():
    rp = "raw2pic"
    good = pic.raw(P())
    files = {"in.raw": good}
    cases = usual_arguments(rp, files, ["in.raw", "out.pic"])
    cases += standard_descriptors(rp, files, ["in.raw", "out.pic"])
    cases += [
        Case(rp + "/file-to-file", files, Step(rp, "in.raw", "out.pic")),
        Case(rp + "/file-to-stdout", files, Step(rp, "in.raw")),
        Case(rp + "/pipe-to-pipe", {}, Step(rp, stdin=("pipe", good))),
        Case(rp + "/dashes-with-stdin-file", files, Step(rp, "-", "-", stdin=("file", "in.raw"))),
        Case(rp + "/dash-to-file", {}, Step(rp, "-", "out.pic", stdin=("pipe", good))),
        Case(rp + "/1x1", {"in.raw": pic.raw(P(1, 1))}, Step(rp, "in.raw", "out.pic")),
        Case(rp + "/0x0", {"in.raw": pic.raw(pic.pic_header(0, 0))}, Step(rp, "in.raw", "out.pic")),
        Case(rp + "/400x300", {"in.raw": pic.raw(PHOTO(400, 300))}, Step(rp, "in.raw", "out.pic")),
        Case(rp + "/mask-sized-pixels", {"in.raw": pic.raw(M())}, Step(rp, "in.raw", "out.pic")),
        Case(rp + "/long", {"in.raw": good + b"more"}, Step(rp, "in.raw", "out.pic")),
        Case(rp + "/not-raw", {"in.raw": P()}, Step(rp, "in.raw", "out.pic")),
        Case(rp + "/not-raw-printable", {"in.raw": b"hello world, this is text\n"}, Step(rp, "in.raw", "out.pic")),
        Case(rp + "/version-5", {"in.raw": pic.raw(P(), version=b"\x00\x05")}, Step(rp, "in.raw", "out.pic")),
        Case(rp + "/version-0", {"in.raw": pic.raw(P(), version=b"\x00\x00")}, Step(rp, "in.raw", "out.pic")),
        Case(rp + "/palette-byte", {"in.raw": pic.raw(P(), extension=b"\x00" * 10 + b"\x01" + b"\x00" * 9)},
             Step(rp, "in.raw", "out.pic")),
        Case(rp + "/last-extension-byte", {"in.raw": pic.raw(P(), extension=b"\x00" * 19 + b"\xff")},
             Step(rp, "in.raw", "out.pic")),
        Case(rp + "/first-extension-byte", {"in.raw": pic.raw(P(), extension=b"\x07" + b"\x00" * 19)},
             Step(rp, "in.raw", "out.pic")),
        Case(rp + "/header-cut", {"in.raw": good[:20]}, Step(rp, "in.raw", "out.pic")),
        Case(rp + "/magic-only", {"in.raw": b"mhwanh"}, Step(rp, "in.raw", "out.pic")),
        Case(rp + "/empty", {"in.raw": b""}, Step(rp, "in.raw", "out.pic")),
        Case(rp + "/pixels-cut-to-a-file", {"in.raw": good[:200]}, Step(rp, "in.raw", "out.pic")),
        Case(rp + "/pixels-cut-to-stdout", {"in.raw": good[:200]}, Step(rp, "in.raw")),
        Case(rp + "/pixels-cut-through-a-pipe", {}, Step(rp, "-", "out.pic", stdin=("pipe", good[:200]))),
        Case(rp + "/cut-replaces-nothing", {"in.raw": good[:200], "out.pic": b"keep me"}, Step(rp, "in.raw", "out.pic")),
        Case(rp + "/width-65535", {"in.raw": b"mhwanh\x00\x04\xff\xff\x00\x01" + bytes(20) + bytes(100)},
             Step(rp, "in.raw", "out.pic")),
        Case(rp + "/missing", {}, Step(rp, "in.raw", "out.pic")),
        Case(rp + "/a-folder", {"in.raw": Folder()}, Step(rp, "in.raw", "out.pic")),
        Case(rp + "/proc-self-mem", {}, Step(rp, "/proc/self/mem", "out.pic")),
        Case(rp + "/three-names", files, Step(rp, "in.raw", "out.pic", "more")),
        Case(rp + "/double-dash-names", {"-in.raw": good}, Step(rp, "--", "-in.raw", "-out.pic")),
        Case(rp + "/out-is-the-input", files, Step(rp, "in.raw", "in.raw")),
        Case(rp + "/out-hard-link-to-the-input", dict(files, **{"out.pic": Link("in.raw", hard=True)}),
             Step(rp, "in.raw", "out.pic")),
        Case(rp + "/stdout-is-the-input", files, Step(rp, "in.raw", stdout=("append", "in.raw"))),
        Case(rp + "/stdout-to-a-terminal", files, Step(rp, "in.raw", stdout="tty")),
        Case(rp + "/out-in-missing-folder", files, Step(rp, "in.raw", "no/out.pic")),
        Case(rp + "/out-to-a-full-device", files, Step(rp, "in.raw", "/dev/full")),
        Case(rp + "/stdout-a-full-device", files, Step(rp, "in.raw", stdout="full")),
        Case(rp + "/out-replaces-keeping-mode", dict(files, **{"out.pic": Mode(b"old", 0o604)}), Step(rp, "in.raw", "out.pic")),
        Case(rp + "/stdin-a-terminal-name", files, Step(rp, "/dev/tty", "out.pic")),
    ]
    return cases


def ppm2pic_cases():
    pp = "ppm2pic"
    ppm, pgm = pic.ppm(P()), pic.pgm(M())
    files = {"in.ppm": ppm}
    cases = usual_arguments(pp, files, ["in.ppm", "out.pic"])
    cases += standard_descriptors(pp, files, ["in.ppm", "out.pic"])
    body = pic.pixels(P())
    headers = [("comments", b"P6\n# a comment\n17 # width\n# another\n9\n255\n"),
               ("tabs-and-returns", b"P6\t17\r9\r\n255\n"), ("one-line", b"P6 17 9 255 "),
               ("long-comment", b"P6\n#" + b"x" * 100000 + b"\n17 9\n255\n"),
               ("leading-zeros", b"P6\n0017 009\n0255\n"), ("comment-right-after-magic", b"P6#c\n17 9 255\n"),
               ("maxval-65535", b"P6\n17 9\n65535\n"), ("maxval-100", b"P6\n17 9\n100\n"), ("maxval-0", b"P6\n17 9\n0\n"),
               ("maxval-256", b"P6\n17 9\n256\n"), ("no-space-after-maxval", b"P6\n17 9\n255"),
               ("width-0", b"P6\n0 9\n255\n"), ("width-65535", b"P6\n65535 1\n255\n"), ("width-65536", b"P6\n65536 1\n255\n"),
               ("height-70000", b"P6\n1 70000\n255\n"), ("negative-width", b"P6\n-17 9\n255\n"),
               ("letters-for-width", b"P6\nabc 9\n255\n"), ("huge-number", b"P6\n99999999999999999999 9\n255\n"),
               ("header-cut", b"P6\n17"), ("only-magic", b"P6"), ("ascii-p3", b"P3\n17 9\n255\n"),
               ("ascii-p2", b"P2\n17 9\n255\n"), ("bitmap-p4", b"P4\n17 9\n"), ("pam-p7", b"P7\nWIDTH 17\n"),
               ("lower-case-magic", b"p6\n17 9\n255\n")]
    for label, header in headers:
        cases.append(Case(pp + "/header-" + label, {"in.ppm": header + body}, Step(pp, "in.ppm", "out.pic")))
    cases += [
        Case(pp + "/p6-to-file", files, Step(pp, "in.ppm", "out.pic")),
        Case(pp + "/p5-to-mask", {"in.pgm": pgm}, Step(pp, "in.pgm", "out.pic")),
        Case(pp + "/p5-mask-with-comments", {"in.pgm": pic.pgm(M(), b"P5 # c\n17\n9\n255\n")}, Step(pp, "in.pgm", "out.pic")),
        Case(pp + "/p5-maxval-65535", {"in.pgm": pic.pgm(M(), b"P5\n17 9\n65535\n")}, Step(pp, "in.pgm", "out.pic")),
        Case(pp + "/p5-cut", {"in.pgm": pgm[:60]}, Step(pp, "in.pgm", "out.pic")),
        Case(pp + "/to-stdout", files, Step(pp, "in.ppm")),
        Case(pp + "/pipe-to-pipe", {}, Step(pp, stdin=("pipe", ppm))),
        Case(pp + "/pipe-with-long-comment", {}, Step(pp, stdin=("pipe", b"P6\n#" + b"y" * 200000 + b"\n17 9\n255\n" + body))),
        Case(pp + "/stdin-file-to-dash", files, Step(pp, "-", "-", stdin=("file", "in.ppm"))),
        Case(pp + "/1x1", {"in.ppm": pic.ppm(P(1, 1))}, Step(pp, "in.ppm", "out.pic")),
        Case(pp + "/0x0", {"in.ppm": b"P6\n0 0\n255\n"}, Step(pp, "in.ppm", "out.pic")),
        Case(pp + "/400x300", {"in.ppm": pic.ppm(PHOTO(400, 300))}, Step(pp, "in.ppm", "out.pic")),
        Case(pp + "/pixels-cut-to-a-file", {"in.ppm": ppm[:200]}, Step(pp, "in.ppm", "out.pic")),
        Case(pp + "/pixels-cut-to-stdout", {"in.ppm": ppm[:200]}, Step(pp, "in.ppm")),
        Case(pp + "/pixels-cut-through-a-pipe", {}, Step(pp, stdin=("pipe", ppm[:200]))),
        Case(pp + "/long", {"in.ppm": ppm + b"P6\n1 1\n255\nabc"}, Step(pp, "in.ppm", "out.pic")),
        Case(pp + "/empty", {"in.ppm": b""}, Step(pp, "in.ppm", "out.pic")),
        Case(pp + "/a-pic-file", {"in.ppm": P()}, Step(pp, "in.ppm", "out.pic")),
        Case(pp + "/a-png-file", {"in.ppm": png_of("rgb8")}, Step(pp, "in.ppm", "out.pic")),
        Case(pp + "/missing", {}, Step(pp, "in.ppm", "out.pic")),
        Case(pp + "/a-folder", {"in.ppm": Folder()}, Step(pp, "in.ppm", "out.pic")),
        Case(pp + "/proc-self-mem", {}, Step(pp, "/proc/self/mem", "out.pic")),
        Case(pp + "/mask-option-is-unknown", files, Step(pp, "--mask", "in.ppm", "out.pic")),
        Case(pp + "/three-names", files, Step(pp, "in.ppm", "out.pic", "x")),
        Case(pp + "/double-dash-names", {"-in.ppm": ppm}, Step(pp, "--", "-in.ppm", "-out.pic")),
        Case(pp + "/out-is-the-input", files, Step(pp, "in.ppm", "in.ppm")),
        Case(pp + "/out-symbolic-link-to-the-input", dict(files, **{"out.pic": Link("in.ppm")}), Step(pp, "in.ppm", "out.pic")),
        Case(pp + "/stdout-is-the-input", files, Step(pp, "in.ppm", stdout=("rw", "in.ppm"))),
        Case(pp + "/stdout-to-a-terminal", files, Step(pp, "in.ppm", stdout="tty")),
        Case(pp + "/out-to-dev-tty", files, Step(pp, "in.ppm", "/dev/tty")),
        Case(pp + "/out-in-missing-folder", files, Step(pp, "in.ppm", "no/out.pic")),
        Case(pp + "/out-to-a-full-device", files, Step(pp, "in.ppm", "/dev/full")),
        Case(pp + "/out-to-dev-null", files, Step(pp, "in.ppm", "/dev/null")),
        Case(pp + "/out-replaces-keeping-mode", dict(files, **{"out.pic": Mode(b"old", 0o600)}), Step(pp, "in.ppm", "out.pic")),
        Case(pp + "/cut-keeps-the-old-out", {"in.ppm": ppm[:200], "out.pic": b"keep"}, Step(pp, "in.ppm", "out.pic")),
    ]
    return cases


def pic2ppm_cases():
    p2 = "pic2ppm"
    files = pair()
    cases = usual_arguments(p2, files, [A, "out.ppm"])
    cases += standard_descriptors(p2, files, [A, "out.ppm"])
    cases += companion_reading(p2, "out.ppm")
    cases += [
        Case(p2 + "/option-after-names", files, Step(p2, MASK, "out.ppm", "--mask")),
        Case(p2 + "/option-between-names", files, Step(p2, MASK, "--mask", "out.ppm")),
        Case(p2 + "/mask-with-a-value", files, Step(p2, "--mask=yes", MASK, "out.ppm")),
        Case(p2 + "/mask-twice", files, Step(p2, "--mask", MASK, "--mask", "out.ppm")),
        Case(p2 + "/double-dash-makes-mask-a-name", dict(files, **{"--mask": P()}), Step(p2, "--", "--mask", "out.ppm")),
        Case(p2 + "/help-after-a-name", files, Step(p2, A, "--help")),
        Case(p2 + "/demo-previews", {"gradient.pic": DEMO()["gradient.pic"], "disc.pic": DEMO()["disc.pic"]},
             Step(p2, "gradient.pic", "gradient.ppm"), Step(p2, "--mask", "disc.pic", "disc-mask.pgm")),
    ]
    return cases


def companion_reading(program, out_name):
    """What pic2ppm, pic2png and picscale share: reading a stored or piped picture, its kinds,
    and every rule about their outputs."""
    pre = ["5x3"] if program == "picscale" else []
    mask_flag = ["--mask"]
    files = pair()
    jpeg_file = jpeg.encode(33, 17, pic.pixels(PHOTO(33, 17)))
    cases = [
        Case(program + "/colour-to-file", files, Step(program, *pre, A, out_name)),
        Case(program + "/colour-to-stdout", files, Step(program, *pre, A)),
        Case(program + "/colour-pipe-to-pipe", {}, Step(program, *pre, stdin=("pipe", P()))),
        Case(program + "/dashes-with-stdin-file", files, Step(program, *pre, "-", "-", stdin=("file", A))),
        Case(program + "/mask-to-file", files, Step(program, *mask_flag, *pre, MASK, out_name)),
        Case(program + "/mask-pipe-to-pipe", {}, Step(program, *mask_flag, *pre, stdin=("pipe", M()))),
        Case(program + "/1x1", {A: P(1, 1)}, Step(program, *pre, A, out_name)),
        Case(program + "/1x1-mask", {MASK: M(1, 1)}, Step(program, *mask_flag, *pre, MASK, out_name)),
        Case(program + "/0x0", {A: pic.pic_header(0, 0)}, Step(program, *pre, A, out_name)),
        Case(program + "/0x0-mask", {A: pic.pic_header(0, 0)}, Step(program, *mask_flag, *pre, A, out_name)),
        Case(program + "/0x5", {A: pic.pic_header(0, 5)}, Step(program, *pre, A, out_name)),
        Case(program + "/mask-without-the-option", files, Step(program, *pre, MASK, out_name)),
        Case(program + "/colour-with-the-option", files, Step(program, *mask_flag, *pre, A, out_name)),
        Case(program + "/mask-through-a-pipe-without-the-option", {}, Step(program, *pre, "-", out_name, stdin=("pipe", M()))),
        Case(program + "/colour-through-a-pipe-with-the-option", {}, Step(program, *mask_flag, *pre, "-", out_name,
                                                                          stdin=("pipe", P()))),
        Case(program + "/stored-truncated", {A: cut(P(), 100)}, Step(program, *pre, A, out_name)),
        Case(program + "/stored-truncated-mask", {MASK: cut(M(), 100)}, Step(program, *mask_flag, *pre, MASK, out_name)),
        Case(program + "/stored-between-the-kinds", {A: cut(P(), 300)}, Step(program, *pre, A, out_name)),
        Case(program + "/stored-long", {A: P() + b"long"}, Step(program, *pre, A, out_name)),
        Case(program + "/truncated-through-a-pipe", {}, Step(program, *pre, "-", out_name, stdin=("pipe", cut(P(), 100)))),
        Case(program + "/truncated-through-a-pipe-to-stdout", {}, Step(program, *pre, stdin=("pipe", cut(P(), 300)))),
        Case(program + "/header-cut", {A: b"\x11\x00\x09"}, Step(program, *pre, A, out_name)),
        Case(program + "/empty", {A: b""}, Step(program, *pre, A, out_name)),
        Case(program + "/empty-pipe", {}, Step(program, *pre, stdin=("pipe", b""))),
        Case(program + "/a-png-file", {A: png_of("rgb8")}, Step(program, *pre, A, out_name)),
        Case(program + "/a-jpeg-file", {A: jpeg_file}, Step(program, *pre, A, out_name)),
        Case(program + "/a-ppm-file", {A: pic.ppm(P())}, Step(program, *pre, A, out_name)),
        Case(program + "/a-pgm-file-with-mask", {A: pic.pgm(M())}, Step(program, *mask_flag, *pre, A, out_name)),
        Case(program + "/a-raw-file", {A: pic.raw(P())}, Step(program, *pre, A, out_name)),
        Case(program + "/a-gif-file", {A: b"GIF89a" + bytes(40)}, Step(program, *pre, A, out_name)),
        Case(program + "/a-png-through-a-pipe", {}, Step(program, *pre, "-", out_name, stdin=("pipe", png_of("rgb8")))),
        Case(program + "/missing", {}, Step(program, *pre, A, out_name)),
        Case(program + "/a-folder", {A: Folder()}, Step(program, *pre, A, out_name)),
        Case(program + "/proc-self-mem", {}, Step(program, *pre, "/proc/self/mem", out_name)),
        Case(program + "/dev-null-input", {}, Step(program, *pre, "/dev/null", out_name)),
        Case(program + "/three-names", files, Step(program, *pre, A, out_name, "x")),
        Case(program + "/double-dash-names", {"-in.pic": P()}, Step(program, *pre, "--", "-in.pic", "-" + out_name)),
        Case(program + "/out-is-the-input", files, Step(program, *pre, A, A)),
        Case(program + "/out-hard-link-to-the-input", dict(files, **{out_name: Link(A, hard=True)}),
             Step(program, *pre, A, out_name)),
        Case(program + "/out-symbolic-link-to-the-input", dict(files, **{out_name: Link(A)}), Step(program, *pre, A, out_name)),
        Case(program + "/out-link-replaces-its-target", dict(files, **{"target": b"old", out_name: Link("target")}),
             Step(program, *pre, A, out_name)),
        Case(program + "/out-dangling-link", dict(files, **{out_name: Link("new-target")}), Step(program, *pre, A, out_name)),
        Case(program + "/out-with-second-hard-link", dict(files, **{out_name: b"old", "keep": Link(out_name, hard=True)}),
             Step(program, *pre, A, out_name)),
        Case(program + "/out-replaces-keeping-mode", dict(files, **{out_name: Mode(b"old", 0o600)}),
             Step(program, *pre, A, out_name)),
        Case(program + "/truncated-keeps-the-old-out", {A: cut(P(), 100), out_name: b"keep"},
             Step(program, *pre, "-", out_name, stdin=("pipe", cut(P(), 100)))),
        Case(program + "/stdout-appends-to-the-input", files, Step(program, *pre, A, "-", stdout=("append", A))),
        Case(program + "/stdout-opened-on-the-input", files, Step(program, *pre, A, stdout=("rw", A))),
        Case(program + "/stdout-to-a-file", files, Step(program, *pre, A, stdout=("file", out_name))),
        Case(program + "/stdout-to-a-terminal", files, Step(program, *pre, A, stdout="tty")),
        Case(program + "/out-to-dev-tty", files, Step(program, *pre, A, "/dev/tty")),
        Case(program + "/out-in-missing-folder", files, Step(program, *pre, A, "no/" + out_name)),
        Case(program + "/out-is-a-folder", dict(files, sub=Folder()), Step(program, *pre, A, "sub")),
        Case(program + "/out-to-a-full-device", files, Step(program, *pre, A, "/dev/full")),
        Case(program + "/stdout-a-full-device", files, Step(program, *pre, A, stdout="full")),
        Case(program + "/out-to-dev-null", files, Step(program, *pre, A, "/dev/null")),
        Case(program + "/out-to-dev-stdout", files, Step(program, *pre, A, "/dev/stdout")),
    ]
    return cases


def png_of(kind):
    return PNGS()[kind]


@functools.lru_cache(maxsize=None)
def PNGS():
    """PNG files of every kind a reader takes, and damaged ones, keyed by a short name."""
    out = {}
    for colour, depths, name in [(pic.GRAY, (1, 2, 4, 8, 16), "gray"), (pic.GRAY_ALPHA, (8, 16), "gray-alpha"),
                                 (pic.RGB, (8, 16), "rgb"), (pic.RGBA, (8, 16), "rgba"), (pic.PALETTE, (1, 2, 4, 8), "palette")]:
        for depth in depths:
            samples = pic.png_samples(17, 9, depth, colour, depth * 10 + colour)
            palette = None
            if colour == pic.PALETTE:
                palette = [(i * 37 % 256, i * 91 % 256, i * 13 % 256) for i in range(1 << depth)]
            out["%s%d" % (name, depth)] = pic.png(17, 9, depth, colour, samples, palette=palette)
            out["%s%d-interlaced" % (name, depth)] = pic.png(17, 9, depth, colour, samples, interlaced=True,
                                                             palette=palette)
    palette = [(i * 37 % 256, i * 91 % 256, i * 13 % 256) for i in range(16)]
    samples4 = pic.png_samples(17, 9, 4, pic.PALETTE, 5)
    out["palette4-trns"] = pic.png(17, 9, 4, pic.PALETTE, samples4, palette=palette, trns=bytes(range(0, 160, 20)))
    out["palette4-trns-too-long"] = pic.png(17, 9, 4, pic.PALETTE, samples4, palette=palette, trns=bytes(17))
    out["palette4-index-beyond"] = pic.png(17, 9, 4, pic.PALETTE, samples4, palette=palette[:5])
    out["palette-without-plte"] = pic.png(17, 9, 4, pic.PALETTE, samples4)
    gray8 = pic.png_samples(17, 9, 8, pic.GRAY, 7)
    out["gray8-trns-key"] = pic.png(17, 9, 8, pic.GRAY, gray8, trns=struct.pack(">H", gray8[3]))
    gray16 = pic.png_samples(17, 9, 16, pic.GRAY, 8)
    out["gray16-trns-key"] = pic.png(17, 9, 16, pic.GRAY, gray16, trns=struct.pack(">H", gray16[5]))
    rgb8 = pic.png_samples(17, 9, 8, pic.RGB, 8 * 10 + pic.RGB)
    out["rgb8-trns-key"] = pic.png(17, 9, 8, pic.RGB, rgb8, trns=struct.pack(">HHH", *rgb8[6:9]))
    out["rgb8-idat-in-7-chunks"] = pic.png(17, 9, 8, pic.RGB, rgb8, idat_pieces=7)
    out["rgb8-other-chunks"] = pic.png(17, 9, 8, pic.RGB, rgb8, extra=[(b"gAMA", b"\x00\x00\x00\x00"),
                                                                       (b"sRGB", b"\x09"), (b"tEXt", b"Title\x00x"),
                                                                       (b"prVt", b"private")])
    out["rgb8-unknown-critical-chunk"] = pic.png(17, 9, 8, pic.RGB, rgb8, extra=[(b"CRIT", b"x")])
    out["rgb8-1x1"] = pic.png(1, 1, 8, pic.RGB, [1, 2, 3])
    out["rgb8-1x1-interlaced"] = pic.png(1, 1, 8, pic.RGB, [1, 2, 3], interlaced=True)
    out["rgb8-3x2-interlaced"] = pic.png(3, 2, 8, pic.RGB, list(range(18)), interlaced=True)
    rgba = pic.png_samples(17, 9, 8, pic.RGBA, 11)
    out["rgba8-image-data-to-spare"] = pic.png(17, 9, 8, pic.RGBA, rgba,
                                              image_data=pic.png_image_data(17, 9, 8, pic.RGBA, rgba) + bytes(69))
    out["rgba8-image-data-short"] = pic.png(17, 9, 8, pic.RGBA, rgba,
                                           image_data=pic.png_image_data(17, 9, 8, pic.RGBA, rgba)[:-100])
    good = out["rgb8"]
    idat = pic.chunk_offset(good, b"IDAT")
    length = struct.unpack(">I", good[idat:idat + 4])[0]
    out["bad-idat-crc"] = good[:idat + 8 + length] + bytes([good[idat + 8 + length] ^ 1]) + good[idat + 9 + length:]
    out["bad-ihdr-crc"] = good[:29] + bytes([good[29] ^ 0x80]) + good[30:]
    out["cut-in-idat"] = good[:idat + 8 + length // 2]
    out["cut-before-iend"] = good[:-12]
    out["cut-in-signature"] = good[:5]
    out["bad-signature"] = b"\x89PNG\r\n\x1a\x0b" + good[8:]
    corrupt = bytearray(good)
    for i in range(idat + 12, idat + 8 + length - 4):
        corrupt[i] ^= 0x55
    out["corrupt-zlib"] = bytes(corrupt)
    out["width-70000"] = pic.PNG_SIGNATURE + pic.ihdr(70000, 1, 8, pic.RGB) + pic.chunk(b"IDAT", b"") + pic.chunk(b"IEND", b"")
    out["height-0"] = pic.PNG_SIGNATURE + pic.ihdr(5, 0, 8, pic.RGB) + pic.chunk(b"IDAT", b"") + pic.chunk(b"IEND", b"")
    out["bit-depth-3"] = pic.PNG_SIGNATURE + pic.ihdr(5, 5, 3, pic.GRAY) + pic.chunk(b"IDAT", b"") + pic.chunk(b"IEND", b"")
    out["colour-type-5"] = pic.PNG_SIGNATURE + pic.ihdr(5, 5, 8, 5) + pic.chunk(b"IDAT", b"") + pic.chunk(b"IEND", b"")
    out["65535x1-gray1"] = pic.png(65535, 1, 1, pic.GRAY, [i % 2 for i in range(65535)])
    out["300x200-rgb8"] = pic.png(300, 200, 8, pic.RGB, list(pic.pixels(PHOTO(300, 200))), idat_pieces=3)
    return out


def png2pic_cases():
    pn = "png2pic"
    pngs = PNGS()
    files = {"in.png": pngs["rgb8"]}
    cases = usual_arguments(pn, files, ["in.png", "out.pic"])
    cases += standard_descriptors(pn, files, ["in.png", "out.pic"])
    for kind in sorted(pngs):
        cases.append(Case(pn + "/kind-" + kind, {"in.png": pngs[kind]}, Step(pn, "in.png", "out.pic")))
    for kind in ("gray-alpha8", "gray-alpha16-interlaced", "rgba8", "rgba16", "rgba16-interlaced", "palette4-trns",
                 "gray8-trns-key", "gray16-trns-key", "rgb8-trns-key", "rgb8", "palette8", "gray1"):
        cases.append(Case(pn + "/alpha-mask-" + kind, {"in.png": pngs[kind]},
                          Step(pn, "--alpha-mask", "m.pic", "in.png", "out.pic")))
    for kind in ("gray1", "gray2", "gray4-interlaced", "gray8", "gray16", "gray-alpha8", "gray-alpha16", "gray8-trns-key",
                 "rgb8", "rgba8", "palette8"):
        cases.append(Case(pn + "/as-mask-" + kind, {"in.png": pngs[kind]}, Step(pn, "--as-mask", "in.png", "out.pic")))
    rgba = {"in.png": pngs["rgba8"]}
    cases += [
        Case(pn + "/to-stdout", files, Step(pn, "in.png")),
        Case(pn + "/pipe-to-pipe", {}, Step(pn, stdin=("pipe", pngs["rgb8"]))),
        Case(pn + "/dashes-with-stdin-file", files, Step(pn, "-", "-", stdin=("file", "in.png"))),
        Case(pn + "/interlaced-through-a-pipe", {}, Step(pn, stdin=("pipe", pngs["rgba16-interlaced"]))),
        Case(pn + "/cut-to-stdout", {"in.png": pngs["cut-in-idat"]}, Step(pn, "in.png")),
        Case(pn + "/cut-keeps-the-old-out", {"in.png": pngs["cut-in-idat"], "out.pic": b"keep"},
             Step(pn, "in.png", "out.pic")),
        Case(pn + "/alpha-mask-equals-form", rgba, Step(pn, "--alpha-mask=m.pic", "in.png", "out.pic")),
        Case(pn + "/alpha-mask-after-names", rgba, Step(pn, "in.png", "out.pic", "--alpha-mask", "m.pic")),
        Case(pn + "/alpha-mask-between-names", rgba, Step(pn, "in.png", "--alpha-mask", "m.pic", "out.pic")),
        Case(pn + "/alpha-mask-to-stdout-picture-too", rgba, Step(pn, "--alpha-mask", "m.pic", "in.png")),
        Case(pn + "/alpha-mask-dash", rgba, Step(pn, "--alpha-mask", "-", "in.png", "out.pic")),
        Case(pn + "/alpha-mask-without-value", rgba, Step(pn, "in.png", "out.pic", "--alpha-mask")),
        Case(pn + "/alpha-mask-empty-value", rgba, Step(pn, "--alpha-mask=", "in.png", "out.pic")),
        Case(pn + "/alpha-mask-twice", rgba, Step(pn, "--alpha-mask", "m.pic", "--alpha-mask", "n.pic", "in.png", "out.pic")),
        Case(pn + "/alpha-mask-and-as-mask", rgba, Step(pn, "--alpha-mask", "m.pic", "--as-mask", "in.png", "out.pic")),
        Case(pn + "/as-mask-with-value", rgba, Step(pn, "--as-mask=1", "in.png", "out.pic")),
        Case(pn + "/as-mask-twice", {"in.png": pngs["gray8"]}, Step(pn, "--as-mask", "--as-mask", "in.png", "out.pic")),
        Case(pn + "/alpha-mask-is-the-input", rgba, Step(pn, "--alpha-mask", "in.png", "in.png", "out.pic")),
        Case(pn + "/alpha-mask-is-the-out", rgba, Step(pn, "--alpha-mask", "out.pic", "in.png", "out.pic")),
        Case(pn + "/alpha-mask-link-to-the-out", dict(rgba, **{"m.pic": Link("out.pic")}),
             Step(pn, "--alpha-mask", "m.pic", "in.png", "out.pic")),
        Case(pn + "/alpha-mask-in-missing-folder", dict(rgba, **{"out.pic": b"keep"}),
             Step(pn, "--alpha-mask", "no/m.pic", "in.png", "out.pic")),
        Case(pn + "/alpha-mask-to-a-full-device", rgba, Step(pn, "--alpha-mask", "/dev/full", "in.png", "out.pic")),
        Case(pn + "/alpha-mask-of-a-cut-file", {"in.png": pngs["cut-in-idat"], "m.pic": b"keep", "out.pic": b"keep"},
             Step(pn, "--alpha-mask", "m.pic", "in.png", "out.pic")),
        Case(pn + "/alpha-mask-replaces-keeping-mode", dict(rgba, **{"m.pic": Mode(b"old", 0o600)}),
             Step(pn, "--alpha-mask", "m.pic", "in.png", "out.pic")),
        Case(pn + "/empty", {"in.png": b""}, Step(pn, "in.png", "out.pic")),
        Case(pn + "/a-pic-file", {"in.png": P()}, Step(pn, "in.png", "out.pic")),
        Case(pn + "/a-jpeg-file", {"in.png": jpeg.encode(8, 8, pic.pixels(P(8, 8)))}, Step(pn, "in.png", "out.pic")),
        Case(pn + "/missing", {}, Step(pn, "in.png", "out.pic")),
        Case(pn + "/a-folder", {"in.png": Folder()}, Step(pn, "in.png", "out.pic")),
        Case(pn + "/proc-self-mem", {}, Step(pn, "/proc/self/mem", "out.pic")),
        Case(pn + "/three-names", files, Step(pn, "in.png", "out.pic", "x")),
        Case(pn + "/double-dash-names", {"-in.png": pngs["rgb8"]}, Step(pn, "--", "-in.png", "-out.pic")),
        Case(pn + "/out-is-the-input", files, Step(pn, "in.png", "in.png")),
        Case(pn + "/out-hard-link-to-the-input", dict(files, **{"out.pic": Link("in.png", hard=True)}),
             Step(pn, "in.png", "out.pic")),
        Case(pn + "/stdout-is-the-input", files, Step(pn, "in.png", stdout=("append", "in.png"))),
        Case(pn + "/stdout-to-a-terminal", files, Step(pn, "in.png", stdout="tty")),
        Case(pn + "/out-in-missing-folder", files, Step(pn, "in.png", "no/out.pic")),
        Case(pn + "/out-to-a-full-device", files, Step(pn, "in.png", "/dev/full")),
        Case(pn + "/stdout-a-full-device", files, Step(pn, "in.png", stdout="full")),
        Case(pn + "/out-replaces-keeping-mode", dict(files, **{"out.pic": Mode(b"old", 0o600)}), Step(pn, "in.png", "out.pic")),
        Case(pn + "/round-trip-of-pic2png", {"in.pic": PHOTO(40, 10)},
             Step("pic2png", "in.pic", "in.png"), Step(pn, "in.png", "back.pic")),
    ]
    return cases


def pic2png_cases():
    pg = "pic2png"
    files = pair()
    cases = usual_arguments(pg, files, [A, "out.png"])
    cases += standard_descriptors(pg, files, [A, "out.png"])
    cases += companion_reading(pg, "out.png")
    big = {"big.pic": PHOTO(400, 300), "bigmask.pic": M(600, 500, 12)}
    cases += [
        Case(pg + "/fast", files, Step(pg, "--fast", A, "out.png")),
        Case(pg + "/fast-mask", files, Step(pg, "--fast", "--mask", MASK, "out.png")),
        Case(pg + "/threads-1", files, Step(pg, "--threads", "1", A, "out.png")),
        Case(pg + "/threads-equals-2", files, Step(pg, "--threads=2", A, "out.png")),
        Case(pg + "/threads-256", files, Step(pg, A, "out.png", "--threads", "256")),
        Case(pg + "/threads-0", files, Step(pg, "--threads", "0", A, "out.png")),
        Case(pg + "/threads-257", files, Step(pg, "--threads", "257", A, "out.png")),
        Case(pg + "/threads-letters", files, Step(pg, "--threads", "two", A, "out.png")),
        Case(pg + "/threads-negative", files, Step(pg, "--threads", "-1", A, "out.png")),
        Case(pg + "/threads-empty", files, Step(pg, "--threads=", A, "out.png")),
        Case(pg + "/threads-with-trailing-letters", files, Step(pg, "--threads", "2x", A, "out.png")),
        Case(pg + "/threads-without-value", files, Step(pg, A, "out.png", "--threads")),
        Case(pg + "/threads-twice", files, Step(pg, "--threads", "1", "--threads", "2", A, "out.png")),
        Case(pg + "/fast-with-value", files, Step(pg, "--fast=yes", A, "out.png")),
        Case(pg + "/fast-twice", files, Step(pg, "--fast", "--fast", A, "out.png")),
        Case(pg + "/mask-twice", files, Step(pg, "--mask", "--mask", MASK, "out.png")),
        Case(pg + "/40x10-one-small-stream", {A: PHOTO(40, 10)}, Step(pg, A, "out.png")),
        Case(pg + "/300x200-one-stream", {A: PHOTO(300, 200)}, Step(pg, A, "out.png")),
        Case(pg + "/295x295", {A: PHOTO(295, 295)}, Step(pg, A, "out.png")),
        Case(pg + "/296x296", {A: PHOTO(296, 296)}, Step(pg, A, "out.png")),
        Case(pg + "/65535x1", {A: P(65535, 1)}, Step(pg, A, "out.png")),
        Case(pg + "/demo-checkers", {"checkers.pic": DEMO()["checkers.pic"]}, Step(pg, "checkers.pic", "out.png")),
        Case(pg + "/stripes-default-threads", big, Step(pg, "big.pic", "out.png")),
        Case(pg + "/stripes-on-1-2-3-and-16-threads", big, Step(pg, "--threads", "1", "big.pic", "t1.png"),
             Step(pg, "--threads", "2", "big.pic", "t2.png"), Step(pg, "--threads", "3", "big.pic", "t3.png"),
             Step(pg, "--threads", "16", "big.pic", "t16.png")),
        Case(pg + "/stripes-fast-on-2-threads", big, Step(pg, "--fast", "--threads", "2", "big.pic", "out.png")),
        Case(pg + "/stripes-mask", big, Step(pg, "--mask", "--threads", "3", "bigmask.pic", "out.png")),
        Case(pg + "/stripes-to-stdout", big, Step(pg, "--threads", "2", "big.pic")),
        Case(pg + "/stripes-through-a-pipe", {}, Step(pg, "--threads", "2", stdin=("pipe", PHOTO(400, 300)))),
        Case(pg + "/stripes-cut-through-a-pipe", {}, Step(pg, "--threads", "2", "-", "out.png",
                                                          stdin=("pipe", cut(PHOTO(400, 300), 250000)))),
        Case(pg + "/stripes-cut-to-stdout", {}, Step(pg, "--threads", "2", stdin=("pipe", cut(PHOTO(400, 300), 250000)))),
        Case(pg + "/stripes-to-a-full-device", big, Step(pg, "--threads", "2", "big.pic", "/dev/full")),
        Case(pg + "/fast-and-level", files, Step(pg, "--fast", "--level", "0", A, "out.png")),
        Case(pg + "/level-10", files, Step(pg, "--level", "10", A, "out.png")),
        Case(pg + "/level-letters", files, Step(pg, "--level=x", A, "out.png")),
        Case(pg + "/level-without-value", files, Step(pg, A, "out.png", "--level")),
        Case(pg + "/demo-checkers-level-9", {"checkers.pic": DEMO()["checkers.pic"]},
             Step(pg, "--level", "9", "checkers.pic", "out.png")),
    ]
    for level in range(10):
        cases += [
            Case(pg + "/level-%d" % level, files, Step(pg, "--level", str(level), A, "out.png")),
            Case(pg + "/stripes-level-%d-on-1-and-3-threads" % level, big,
                 Step(pg, "--level=%d" % level, "--threads", "1", "big.pic", "t1.png"),
                 Step(pg, "--level=%d" % level, "--threads", "3", "big.pic", "t3.png")),
        ]
    return cases


def pic2jpeg_cases():
    pj = "pic2jpeg"
    files = pair(**{"photo.pic": PHOTO(67, 45)})
    cases = usual_arguments(pj, files, [A, "out.jpg"])
    cases += standard_descriptors(pj, files, [A, "out.jpg"])
    cases += companion_reading(pj, "out.jpg")
    settings = {
        "defaults": [], "quality-1": ["--quality", "1"], "quality-24": ["--quality=24"],
        "quality-100": ["--quality", "100"], "subsampling-444": ["--subsampling", "444"],
        "subsampling-422": ["--subsampling", "422"], "progressive": ["--progressive"],
        "optimize": ["--optimize"], "progressive-optimize-444": ["--progressive", "--optimize", "--subsampling=444"],
    }
    for name, options in settings.items():
        cases += [
            Case(pj + "/" + name, files, Step(pj, *options, "photo.pic", "out.jpg")),
            Case(pj + "/" + name + "-mask", files, Step(pj, "--mask", *options, MASK, "out.jpg")),
        ]
    cases += [
        Case(pj + "/65500x1", {A: P(65500, 1)}, Step(pj, A, "out.jpg")),
        Case(pj + "/65501x1", {A: P(65501, 1)}, Step(pj, A, "out.jpg")),
        Case(pj + "/0x7", {A: P(0, 7)}, Step(pj, A, "out.jpg")),
        Case(pj + "/too-large-to-hold", {}, Step(pj, "--progressive", stdin=("pipe", b"\x20\x4e\x20\x4e"))),
        Case(pj + "/quality-0", files, Step(pj, "--quality", "0", A, "out.jpg")),
        Case(pj + "/quality-101", files, Step(pj, "--quality", "101", A, "out.jpg")),
        Case(pj + "/subsampling-411", files, Step(pj, "--subsampling", "411", A, "out.jpg")),
        Case(pj + "/cut-through-a-pipe", {}, Step(pj, stdin=("pipe", cut(PHOTO(67, 45), 4000)))),
    ]
    return cases


def cjpeg(source_ppm, *options):
    tool = shutil.which("cjpeg")
    if tool is None:
        raise Unavailable("cjpeg is not installed (libjpeg-turbo-progs)")
    made = subprocess.run([tool, *options], input=source_ppm, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          check=True, env={"PATH": "/usr/bin:/bin", "LC_ALL": "C"})
    return made.stdout


def jpeg2pic_cases():
    jp = "jpeg2pic"
    photo = pic.pixels(PHOTO(33, 17))
    base = jpeg.encode(33, 17, photo)
    files = {"in.jpg": base}
    cases = usual_arguments(jp, files, ["in.jpg", "out.pic"])
    cases += standard_descriptors(jp, files, ["in.jpg", "out.pic"])
    kinds = {
        "baseline": base,
        "baseline-4-2-0": jpeg.encode(33, 17, photo, subsample=True),
        "gray": jpeg.encode(33, 17, photo, gray=True),
        "progressive": jpeg.encode(33, 17, photo, progressive=True),
        "progressive-4-2-0": jpeg.encode(33, 17, photo, subsample=True, progressive=True),
        "progressive-gray": jpeg.encode(33, 17, photo, gray=True, progressive=True),
        "scan-per-colour": jpeg.encode(33, 17, photo, scan_per_colour=True),
        "restart-every-2": jpeg.encode(33, 17, photo, restart=2),
        "1x1": jpeg.encode(1, 1, b"\x10\x80\xf0"),
        "8x8": jpeg.encode(8, 8, pic.pixels(P(8, 8))),
        "coarse": jpeg.encode(33, 17, photo, quality_scale=8),
        "random-pixels": jpeg.encode(17, 9, pic.pixels(P())),
        "tall": jpeg.encode(8, 600, pic.pixels(PHOTO(8, 600)), subsample=True),
        "cmyk": jpeg.adobe_cmyk(9, 9, pic.pattern(9 * 9 * 4, 3)),
        "12-bit": jpeg.frame_header_only(0xC1, 12, 1),
        "lossless": jpeg.frame_header_only(0xC3, 8, 1),
        "arithmetic-header": jpeg.frame_header_only(0xC9, 8, 1),
    }
    for name, data in kinds.items():
        cases.append(Case(jp + "/kind-" + name, {"in.jpg": data}, Step(jp, "in.jpg", "out.pic")))
    pixels17 = pic.pixels(PHOTO(17, 9))
    for orientation in range(0, 10):
        data = jpeg.encode(17, 9, pixels17, app1=jpeg.exif_orientation(orientation))
        cases.append(Case(jp + "/auto-orient-%d" % orientation, {"in.jpg": data},
                          Step(jp, "--auto-orient", "in.jpg", "out.pic")))
    exif6 = jpeg.exif_orientation(6)
    damaged = {"big-endian-6": jpeg.exif_orientation(6, big_endian=True), "cut-short": exif6[:14],
               "bad-byte-order": exif6[:6] + b"IM" + exif6[8:],
               "offset-past-the-end": exif6[:10] + struct.pack("<I", 5000) + exif6[14:],
               "not-exif": b"Other\x00" + exif6[6:]}
    for name, block in damaged.items():
        data = jpeg.encode(17, 9, pixels17, app1=block)
        cases.append(Case(jp + "/auto-orient-exif-" + name, {"in.jpg": data}, Step(jp, "--auto-orient", "in.jpg", "out.pic")))
    photo67 = jpeg.encode(67, 45, pic.pixels(PHOTO(67, 45)), subsample=True)
    for size in ("9x", "10x", "x12", "x13", "9x7", "68x", "0x5", "x", "65536x"):
        cases.append(Case(jp + "/at-least-" + size, {"in.jpg": photo67},
                          Step(jp, "--at-least", size, "in.jpg", "out.pic")))
    cases.append(Case(jp + "/at-least-after-the-turn", {"in.jpg": jpeg.encode(67, 45, pic.pixels(PHOTO(67, 45)),
                                                                              app1=jpeg.exif_orientation(6))},
                      Step(jp, "--auto-orient", "--at-least", "6x9", "in.jpg", "out.pic")))
    cases.append(Case(jp + "/at-least-progressive", {"in.jpg": jpeg.encode(67, 45, pic.pixels(PHOTO(67, 45)),
                                                                           progressive=True)},
                      Step(jp, "--at-least=17x12", "in.jpg", "out.pic")))
    turned = jpeg.encode(17, 9, pixels17, app1=exif6)
    scan_data = base.index(b"\xff\xda")
    corrupt = bytearray(base)
    for i in range(scan_data + 20, scan_data + 60):
        corrupt[i] = 0x5A
    marker_inside = base[:scan_data + 30] + b"\xff\xd3" + base[scan_data + 30:]
    cases += [
        Case(jp + "/orientation-6-left-as-stored", {"in.jpg": turned}, Step(jp, "in.jpg", "out.pic")),
        Case(jp + "/auto-orient-to-stdout", {"in.jpg": turned}, Step(jp, "--auto-orient", "in.jpg")),
        Case(jp + "/auto-orient-through-a-pipe", {}, Step(jp, "--auto-orient", stdin=("pipe", turned))),
        Case(jp + "/auto-orient-progressive", {"in.jpg": jpeg.encode(17, 9, pixels17, progressive=True,
                                                                      app1=jpeg.exif_orientation(8))},
             Step(jp, "--auto-orient", "in.jpg", "out.pic")),
        Case(jp + "/auto-orient-cut", {"in.jpg": turned[:len(turned) - 60], "out.pic": b"keep"},
             Step(jp, "--auto-orient", "in.jpg", "out.pic")),
        Case(jp + "/auto-orient-after-names", {"in.jpg": turned}, Step(jp, "in.jpg", "out.pic", "--auto-orient")),
        Case(jp + "/auto-orient-with-value", files, Step(jp, "--auto-orient=1", "in.jpg", "out.pic")),
        Case(jp + "/auto-orient-twice", files, Step(jp, "--auto-orient", "--auto-orient", "in.jpg", "out.pic")),
        Case(jp + "/cut-in-the-scan", {"in.jpg": base[:scan_data + (len(base) - scan_data) // 2]}, Step(jp, "in.jpg", "out.pic")),
        Case(jp + "/cut-in-the-scan-to-stdout", {"in.jpg": base[:scan_data + (len(base) - scan_data) // 2]}, Step(jp, "in.jpg")),
        Case(jp + "/cut-progressive", {"in.jpg": kinds["progressive"][:len(kinds["progressive"]) * 2 // 3]},
             Step(jp, "in.jpg", "out.pic")),
        Case(jp + "/cut-tall-to-stdout", {"in.jpg": kinds["tall"][:len(kinds["tall"]) // 2]}, Step(jp, "in.jpg")),
        Case(jp + "/cut-in-the-headers", {"in.jpg": base[:100]}, Step(jp, "in.jpg", "out.pic")),
        Case(jp + "/without-end-marker", {"in.jpg": base[:-2]}, Step(jp, "in.jpg", "out.pic")),
        Case(jp + "/corrupt-scan-data", {"in.jpg": bytes(corrupt)}, Step(jp, "in.jpg", "out.pic")),
        Case(jp + "/stray-restart-marker", {"in.jpg": marker_inside}, Step(jp, "in.jpg", "out.pic")),
        Case(jp + "/only-start-marker", {"in.jpg": b"\xff\xd8"}, Step(jp, "in.jpg", "out.pic")),
        Case(jp + "/not-a-jpeg", {"in.jpg": P()}, Step(jp, "in.jpg", "out.pic")),
        Case(jp + "/a-png-file", {"in.jpg": png_of("rgb8")}, Step(jp, "in.jpg", "out.pic")),
        Case(jp + "/empty", {"in.jpg": b""}, Step(jp, "in.jpg", "out.pic")),
        Case(jp + "/to-stdout", files, Step(jp, "in.jpg")),
        Case(jp + "/pipe-to-pipe", {}, Step(jp, stdin=("pipe", base))),
        Case(jp + "/progressive-through-a-pipe", {}, Step(jp, stdin=("pipe", kinds["progressive"]))),
        Case(jp + "/dashes-with-stdin-file", files, Step(jp, "-", "-", stdin=("file", "in.jpg"))),
        Case(jp + "/missing", {}, Step(jp, "in.jpg", "out.pic")),
        Case(jp + "/a-folder", {"in.jpg": Folder()}, Step(jp, "in.jpg", "out.pic")),
        Case(jp + "/proc-self-mem", {}, Step(jp, "/proc/self/mem", "out.pic")),
        Case(jp + "/three-names", files, Step(jp, "in.jpg", "out.pic", "x")),
        Case(jp + "/double-dash-names", {"-in.jpg": base}, Step(jp, "--", "-in.jpg", "-out.pic")),
        Case(jp + "/out-is-the-input", files, Step(jp, "in.jpg", "in.jpg")),
        Case(jp + "/out-link-to-the-input", dict(files, **{"out.pic": Link("in.jpg")}), Step(jp, "in.jpg", "out.pic")),
        Case(jp + "/stdout-is-the-input", files, Step(jp, "in.jpg", stdout=("append", "in.jpg"))),
        Case(jp + "/stdout-to-a-terminal", files, Step(jp, "in.jpg", stdout="tty")),
        Case(jp + "/out-in-missing-folder", files, Step(jp, "in.jpg", "no/out.pic")),
        Case(jp + "/out-to-a-full-device", files, Step(jp, "in.jpg", "/dev/full")),
        Case(jp + "/stdout-a-full-device", files, Step(jp, "in.jpg", stdout="full")),
        Case(jp + "/out-replaces-keeping-mode", dict(files, **{"out.pic": Mode(b"old", 0o600)}), Step(jp, "in.jpg", "out.pic")),
    ]
    source = pic.ppm(PHOTO(40, 30))
    tall_source = pic.ppm(PHOTO(16, 1100))
    made_by_cjpeg = [("arithmetic", source, ["-arithmetic"]), ("arithmetic-progressive", source, ["-arithmetic", "-progressive"]),
                     ("arithmetic-gray", source, ["-arithmetic", "-grayscale"]), ("progressive", source, ["-progressive"]),
                     ("optimized-restart-1", source, ["-optimize", "-restart", "1"]), ("4-2-2", source, ["-sample", "2x1"]),
                     ("quality-100", source, ["-quality", "100"]), ("tall-arithmetic", tall_source, ["-arithmetic"])]
    for name, ppm_bytes, options in made_by_cjpeg:
        def files_of(ppm_bytes=ppm_bytes, options=options):
            return {"in.jpg": cjpeg(ppm_bytes, *options)}

        cases.append(Case(jp + "/cjpeg-" + name, files_of, Step(jp, "in.jpg", "out.pic"),
                          notes=["in.jpg made by cjpeg " + " ".join(options)], shown_inputs=["in.jpg"]))

    def cut_tall():
        whole = cjpeg(tall_source, "-arithmetic")
        return {"in.jpg": whole[:len(whole) // 4]}

    cases.append(Case(jp + "/cjpeg-tall-arithmetic-cut", cut_tall, Step(jp, "in.jpg", "out.pic"),
                      notes=["in.jpg made by cjpeg -arithmetic, its first quarter"], shown_inputs=["in.jpg"]))
    return cases


def picinfo_cases():
    pi = "picinfo"
    pngs = PNGS()
    zoo = {
        "colour.pic": P(), "mask.pic": M(), "empty-picture.pic": pic.pic_header(0, 0), "short.pic": cut(P(), 100),
        "between.pic": cut(P(), 300), "long.pic": P() + b"xyz", "cut-header.pic": b"\x11\x00\x09", "empty.pic": b"",
        "photo.png": pngs["rgb8"], "photo.jpg": jpeg.encode(8, 8, pic.pixels(P(8, 8))), "anim.gif": b"GIF89a" + bytes(30),
        "old.gif": b"GIF87a" + bytes(30), "bitmap.bmp": b"BM" + bytes(60), "scan.tif": b"II*\x00" + bytes(40),
        "scan-mm.tif": b"MM\x00*" + bytes(40), "image.ppm": pic.ppm(P()), "image.pgm": pic.pgm(M()),
        "ascii.ppm": b"P3\n1 1\n255\n1 2 3\n", "image.raw": pic.raw(P()), "folder": Folder(),
        "dev-null": Link("/dev/null"), "dangling": Link("nowhere"),
        # Files that begin as a BMP file and whose size fits their header exactly.
        "bmp-0x0.pic": b"BM\x00\x00", "bmp-mask-sized.pic": b"BM\x01\x00" + bytes(0x4D42),
        "bmp-colour-sized.pic": b"BM\x01\x00" + bytes(3 * 0x4D42),
    }
    names = sorted(zoo)
    names_with_missing = names + ["missing.pic"]
    cases = usual_arguments(pi, {"colour.pic": P()}, ["colour.pic"])
    cases += [
        Case(pi + "/every-kind", zoo, Step(pi, *names_with_missing)),
        Case(pi + "/every-kind-json", zoo, Step(pi, "--json", *names_with_missing)),
        Case(pi + "/json-after-names", zoo, Step(pi, "colour.pic", "--json", "mask.pic")),
        Case(pi + "/all-complete", zoo, Step(pi, "colour.pic", "mask.pic", "empty-picture.pic", "long.pic")),
        Case(pi + "/one-complete", zoo, Step(pi, "colour.pic")),
        Case(pi + "/one-complete-json", zoo, Step(pi, "--json", "mask.pic")),
        Case(pi + "/stdin-pipe", {}, Step(pi, "-", stdin=("pipe", P()))),
        Case(pi + "/stdin-pipe-json", {}, Step(pi, "--json", "-", stdin=("pipe", cut(M(), 50)))),
        Case(pi + "/stdin-file", zoo, Step(pi, "-", stdin=("file", "mask.pic"))),
        Case(pi + "/stdin-twice", {}, Step(pi, "-", "-", stdin=("pipe", P()))),
        Case(pi + "/stdin-closed", zoo, Step(pi, "-", "colour.pic", stdin="closed")),
        Case(pi + "/stdin-a-png", {}, Step(pi, "-", stdin=("pipe", pngs["rgb8"]))),
        Case(pi + "/big-stdin-pipe", {}, Step(pi, "-", stdin=("pipe", PHOTO(400, 300)))),
        Case(pi + "/double-dash-then-option-name", {"--json": P()}, Step(pi, "--", "--json")),
        Case(pi + "/json-twice", zoo, Step(pi, "--json", "--json", "colour.pic")),
        Case(pi + "/json-with-value", zoo, Step(pi, "--json=1", "colour.pic")),
        Case(pi + "/only-json", {}, Step(pi, "--json")),
        Case(pi + "/proc-self-mem", {}, Step(pi, "/proc/self/mem")),
        Case(pi + "/proc-self-mem-json", {}, Step(pi, "--json", "/proc/self/mem", "missing")),
        Case(pi + "/name-not-utf-8-json", {b"caf\xe9.pic": P()}, Step(pi, "--json", b"caf\xe9.pic")),
        Case(pi + "/name-not-utf-8", {b"caf\xe9.pic": P()}, Step(pi, b"caf\xe9.pic")),
        Case(pi + "/name-with-quote-and-backslash-json", {'a"b\\c.pic': P()}, Step(pi, "--json", 'a"b\\c.pic')),
        Case(pi + "/name-with-newline-json", {"a\nb.pic": P()}, Step(pi, "--json", "a\nb.pic")),
        Case(pi + "/name-utf-8-json", {"\u00e9t\u00e9.pic": P()}, Step(pi, "--json", "\u00e9t\u00e9.pic")),
        Case(pi + "/largest-header", {"huge.pic": b"\xff\xff\xff\xff" + bytes(10)}, Step(pi, "--json", "huge.pic")),
        Case(pi + "/stdout-a-full-device", zoo, Step(pi, "colour.pic", stdout="full")),
        Case(pi + "/stdout-closed", zoo, Step(pi, "colour.pic", stdout="closed")),
        Case(pi + "/stdout-to-a-terminal", zoo, Step(pi, "colour.pic", "short.pic", stdout="tty")),
        Case(pi + "/stdout-into-an-input", zoo, Step(pi, "colour.pic", "mask.pic", stdout=("append", "colour.pic"))),
        Case(pi + "/stderr-closed", zoo, Step(pi, "missing.pic", stderr="closed")),
        Case(pi + "/demo-samples", DEMO(), Step(pi, "checkers.pic", "disc.pic", "gradient.pic", "stripes.pic")),
    ]
    return cases


def picscale_cases():
    ps = "picscale"
    files = pair()
    cases = usual_arguments(ps, files, ["5x3", A, "out.pic"])
    cases += standard_descriptors(ps, files, ["5x3", A, "out.pic"], input_index=1)
    cases += companion_reading(ps, "out.pic")
    for size in ["34x18", "5x3", "17x9", "40x", "x20", "1x", "x1", "50%", "33.3333%", "200%", "100%", "1%", "0.01%",
                 "1x1", "3x40", "65535x1", "1x65535", "70000x1", "65536x1", "0x5", "5x0", "0%", "x", "5", "abc", "5x5x5",
                 "50.12345%", "-5x5", "%", "5x3%", "1e2%", " 5x3", "5X3", "+5x3", "05x03", "99999999999x1", "50.%",
                 ".5%", "1000000%"]:
        cases.append(Case(ps + "/size-" + size.replace("%", "pc").replace(" ", "space-"), files, Step(ps, size, A, "out.pic")))
    demo = DEMO()
    for filter_name in ["lanczos3", "mitchell", "linear", "box", "nearest"]:
        cases += [
            Case(ps + "/" + filter_name + "-up", files, Step(ps, "--filter", filter_name, "40x20", A, "out.pic")),
            Case(ps + "/" + filter_name + "-down", {"gradient.pic": demo["stripes.pic"]},
                 Step(ps, "--filter", filter_name, "100x75", "gradient.pic", "out.pic")),
            Case(ps + "/" + filter_name + "-same-size", files, Step(ps, "--filter=" + filter_name, "17x9", A, "out.pic")),
            Case(ps + "/" + filter_name + "-mask", files, Step(ps, "--mask", "--filter", filter_name, "9x20", MASK, "out.pic")),
        ]
    cases += [
        Case(ps + "/filter-unknown", files, Step(ps, "--filter", "cubic", "5x3", A, "out.pic")),
        Case(ps + "/filter-upper-case", files, Step(ps, "--filter", "Lanczos3", "5x3", A, "out.pic")),
        Case(ps + "/filter-without-value", files, Step(ps, "5x3", A, "out.pic", "--filter")),
        Case(ps + "/filter-empty", files, Step(ps, "--filter=", "5x3", A, "out.pic")),
        Case(ps + "/filter-twice", files, Step(ps, "--filter", "box", "--filter", "box", "5x3", A, "out.pic")),
        Case(ps + "/filter-after-names", files, Step(ps, "5x3", A, "out.pic", "--filter", "box")),
        Case(ps + "/mask-with-value", files, Step(ps, "--mask=1", "5x3", MASK, "out.pic")),
        Case(ps + "/mask-twice", files, Step(ps, "--mask", "--mask", "5x3", MASK, "out.pic")),
        Case(ps + "/no-size", files, Step(ps, A, "out.pic")),
        Case(ps + "/size-only", {}, Step(ps, "5x3", stdin=("pipe", P()))),
        Case(ps + "/size-after-double-dash", files, Step(ps, "--", "5x3", A, "out.pic")),
        Case(ps + "/four-arguments", files, Step(ps, "5x3", A, "out.pic", "x")),
        Case(ps + "/demo-half", {"composite.pic": composite()}, Step(ps, "50%", "composite.pic", "composite-half.pic")),
        Case(ps + "/demo-double", {"composite.pic": composite()}, Step(ps, "640x", "composite.pic", "composite-double.pic")),
        Case(ps + "/demo-nearest", {"checkers.pic": demo["checkers.pic"]},
             Step(ps, "--filter", "nearest", "x480", "checkers.pic", "checkers-nearest.pic")),
        Case(ps + "/demo-mask-half", {"disc.pic": demo["disc.pic"]}, Step(ps, "--mask", "50%", "disc.pic", "disc-half.pic")),
        Case(ps + "/wide-to-narrow", {A: P(2000, 2)}, Step(ps, "7x5", A, "out.pic")),
        Case(ps + "/1x1-to-9x9", {A: P(1, 1)}, Step(ps, "9x9", A, "out.pic")),
        Case(ps + "/through-pipes", {}, Step(ps, "x5", stdin=("pipe", PHOTO(40, 30)))),
    ]
    return cases


def make_samples_cases():
    ms = "make_samples"
    return [
        Case(ms + "/into-the-folder", {}, Step(ms, ".")),
        Case(ms + "/into-a-sub-folder", {"out": Folder()}, Step(ms, "out")),
        Case(ms + "/into-a-missing-folder", {}, Step(ms, "missing")),
        Case(ms + "/no-arguments", {}, Step(ms)),
        Case(ms + "/two-arguments", {}, Step(ms, ".", ".")),
        Case(ms + "/into-a-full-device", {"full": Folder(), "full/gradient.pic": Link("/dev/full")}, Step(ms, "full")),
    ]


def demo_cases():
    """The demo's pipeline on its own samples, each step as run_demo.sh makes it."""
    samples = DEMO()
    width, height = 320, 240
    header = pic.pic_header(width, height)
    steps = [
        Step("wmerge", "gradient.pic", "checkers.pic", "3", "1", "blend.pic"),
        Step("maskcomp", "blend.pic", "stripes.pic", "disc.pic", "composite.pic"),
        Step("rgbsplit", "composite"),
        Step("rawconv", "composite"),
        Step("rgbjoin", "composite", str(width), str(height), "joined.pic"),
        Step("raw2pic", "composite.raw", "from-raw.pic"),
        Step("picscale", "50%", "composite.pic", "composite-half.pic"),
        Step("picscale", "640x", "composite.pic", "composite-double.pic"),
        Step("picscale", "--filter", "nearest", "x480", "checkers.pic", "checkers-nearest.pic"),
        Step("picscale", "--mask", "50%", "disc.pic", "disc-half.pic"),
    ]
    pictures = ["gradient", "checkers", "stripes", "blend", "composite", "composite-half", "composite-double",
                "checkers-nearest"]
    png_steps = [Step("pic2png", p + ".pic", "previews/%s.png" % p) for p in pictures]
    png_steps += [Step("pic2png", "--mask", "disc.pic", "previews/disc-mask.png"),
                  Step("pic2png", "--mask", "disc-half.pic", "previews/disc-half-mask.png")]
    png_steps += [Step("pic2png", "--mask", "-", "previews/composite-%s.png" % plane,
                       stdin=("pipe-file", "composite." + plane, header)) for plane in ("r8", "g8", "b8")]
    ppm_steps = [Step("pic2ppm", p + ".pic", "previews/%s.ppm" % p) for p in pictures]
    ppm_steps += [Step("pic2ppm", "--mask", "disc.pic", "previews/disc-mask.pgm"),
                  Step("pic2ppm", "--mask", "disc-half.pic", "previews/disc-half-mask.pgm")]
    files = dict(samples, previews=Folder())
    return [
        Case("demo/pipeline", files, *steps),
        Case("demo/png-previews", files, *steps, *png_steps),
        Case("demo/ppm-previews", files, *steps, *ppm_steps),
    ]


def all_cases():
    table = []
    for make in (wmerge_cases, maskcomp_cases, lambda: converter_cases("rgbsplit", ["img.r8", "img.g8", "img.b8"]),
                 lambda: converter_cases("rawconv", ["img.raw"]), rgbjoin_cases, raw2pic_cases, ppm2pic_cases,
                 pic2ppm_cases, png2pic_cases, pic2png_cases, jpeg2pic_cases, pic2jpeg_cases, picinfo_cases,
                 picscale_cases,
                 make_samples_cases, demo_cases):
        table += make()
    return table
