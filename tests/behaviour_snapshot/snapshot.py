#!/usr/bin/env python3
"""Records what every program does on a fixed table of runs, and compares two
such records: a move of code that must not change behaviour is checked by a
snapshot of the build before it and one of the build after it.

    snapshot.py snapshot BIN_DIR OUT_DIR    one record file a case in OUT_DIR
    snapshot.py compare OUT_A OUT_B         each case that differs, with a diff

Each case runs in a fresh folder of its own with relative names, standard input
on /dev/null unless the case gives it, in the C locale with umask 022. A record
holds each run's exit status, standard output and error byte for byte (long or
binary ones as size, SHA-256 and first bytes) and every file the run made,
changed or removed (size, SHA-256 and permission bits).
"""
import difflib
import hashlib
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import threading
import time

# The source tree stays as checked out: no bytecode beside the helpers.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases as case_table  # noqa: E402

PROGRAMS_RECORD = "_programs.txt"
NOT_RUN = "not run: "
RUN_TIME_LIMIT = 60
ENVIRONMENT = {"PATH": "/usr/bin:/bin", "LC_ALL": "C", "LANG": "C", "TZ": "UTC"}
TEXT_LIMIT = 4096


def escaped(data):
    """Bytes as one printable ASCII line: names and message lines in a record."""
    out = []
    for byte in data:
        if byte == 0x5C:
            out.append("\\\\")
        elif 0x20 <= byte < 0x7F:
            out.append(chr(byte))
        elif byte == 0x09:
            out.append("\\t")
        elif byte == 0x0D:
            out.append("\\r")
        else:
            out.append("\\x%02x" % byte)
    return "".join(out)


def looks_like_text(data):
    if len(data) > TEXT_LIMIT:
        return False
    return all(byte >= 0x20 or byte in (0x09, 0x0A, 0x0D) for byte in data) and 0x7F not in data


def blob_lines(label, data):
    if not data:
        return ["%s: empty" % label]
    if looks_like_text(data):
        lines = ["%s: %d bytes" % (label, len(data))]
        body = data.split(b"\n")
        ends_in_newline = body[-1] == b""
        if ends_in_newline:
            body.pop()
        lines += ["  | " + escaped(line) for line in body]
        if not ends_in_newline:
            lines.append("  (no newline at the end)")
        return lines
    return ["%s: %d bytes, sha256 %s" % (label, len(data), hashlib.sha256(data).hexdigest()),
            "  starts " + data[:32].hex(" ")]


def sha256_of(path):
    digest = hashlib.sha256()
    with open(path, "rb") as file:
        for block in iter(lambda: file.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def folder_state(folder):
    """Every entry below the folder: name -> what a record says of it."""
    state = {}
    root = os.fsencode(folder)
    for parent, folders, files in os.walk(root):
        for name in sorted(folders + files):
            path = os.path.join(parent, name)
            relative = os.path.relpath(path, root)
            info = os.lstat(path)
            mode = "%04o" % stat.S_IMODE(info.st_mode)
            if stat.S_ISLNK(info.st_mode):
                state[relative] = "link -> " + escaped(os.readlink(path))
            elif stat.S_ISDIR(info.st_mode):
                state[relative] = "folder " + mode
            elif stat.S_ISREG(info.st_mode):
                state[relative] = "file %s %d bytes sha256 %s" % (mode, info.st_size, sha256_of(path))
            else:
                state[relative] = "other " + mode
        folders[:] = [f for f in folders if not os.path.islink(os.path.join(parent, f))]
    return state


def changes(before, after):
    lines = []
    for name in sorted(set(before) | set(after)):
        if name not in after:
            lines.append("  removed %s (was %s)" % (escaped(name), before[name]))
        elif name not in before:
            lines.append("  new %s: %s" % (escaped(name), after[name]))
        elif before[name] != after[name]:
            lines.append("  changed %s: %s (was %s)" % (escaped(name), after[name], before[name]))
    return lines or ["  none"]


def lay_out(folder, files):
    for name, content in files.items():
        path = os.path.join(os.fsencode(folder), os.fsencode(name))
        parent = os.path.dirname(path)
        if parent:
            os.makedirs(parent, exist_ok=True)
        if isinstance(content, case_table.Folder):
            os.makedirs(path, exist_ok=True)
        elif isinstance(content, case_table.Link):
            if content.hard:
                os.link(os.path.join(os.fsencode(folder), os.fsencode(content.target)), path)
            else:
                os.symlink(content.target, path)
        else:
            mode = 0o644
            if isinstance(content, case_table.Mode):
                content, mode = content.content, content.mode
            with open(path, "wb") as file:
                file.write(content)
            os.chmod(path, mode)


class Terminal:
    """A pseudo-terminal as a run's standard output; what the run writes there is kept."""

    def __init__(self):
        import pty
        self.master, self.slave = pty.openpty()
        self.data = bytearray()
        self.reader = threading.Thread(target=self._drain)

    def start(self):
        os.close(self.slave)
        self.reader.start()

    def _drain(self):
        while True:
            try:
                block = os.read(self.master, 65536)
            except OSError:
                break
            if not block:
                break
            self.data += block

    def finish(self):
        self.reader.join(5)
        os.close(self.master)
        return bytes(self.data)


def open_stream(folder, spec, for_reading):
    """The descriptor for a redirection: ('file', name) read or truncated, ('append',
    name), ('rw', name) opened both ways without truncating, 'full' or 'null'."""
    if spec in ("full", "null"):
        return os.open("/dev/full" if spec == "full" else "/dev/null", os.O_RDONLY if for_reading else os.O_WRONLY)
    kind, name = spec
    path = os.path.join(folder, name)
    if kind == "file":
        return os.open(path, os.O_RDONLY) if for_reading else os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC,
                                                                     0o666)
    if kind == "append":
        return os.open(path, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o666)
    if kind == "rw":
        return os.open(path, os.O_RDWR | os.O_CREAT, 0o666)
    raise ValueError(spec)


def run_one(bin_dir, folder, step, hidden):
    """One run of a program: the record's lines for it."""
    lines = ["$ " + step.shown()]
    closed = []
    descriptors = []
    terminal = None
    stdin_data = None
    if step.stdin is None:
        stdin = subprocess.DEVNULL
    elif step.stdin == "closed":
        stdin, closed = subprocess.DEVNULL, closed + [0]
    elif step.stdin[0] == "pipe":
        stdin, stdin_data = subprocess.PIPE, step.stdin[1]
    elif step.stdin[0] == "pipe-file":
        with open(os.path.join(folder, step.stdin[1]), "rb") as file:
            stdin, stdin_data = subprocess.PIPE, step.stdin[2] + file.read()
    else:
        stdin = open_stream(folder, step.stdin, True)
        descriptors.append(stdin)

    def output(spec, number):
        nonlocal terminal, closed
        if spec == "pipe":
            return subprocess.PIPE
        if spec == "closed":
            closed = closed + [number]
            return subprocess.DEVNULL
        if spec == "tty":
            terminal = Terminal()
            return terminal.slave
        if spec == "stdout":
            return subprocess.STDOUT
        descriptor = open_stream(folder, spec, False)
        descriptors.append(descriptor)
        return descriptor

    stdout = output(step.stdout, 1)
    stderr = output(step.stderr, 2)

    def close_standard():
        for number in closed:
            os.close(number)

    program = os.path.join(bin_dir, step.program)
    process = subprocess.Popen([step.program] + list(step.args), executable=program, cwd=folder,
                               stdin=stdin, stdout=stdout, stderr=stderr, env=ENVIRONMENT,
                               preexec_fn=close_standard if closed else None, start_new_session=True)
    for descriptor in descriptors:
        os.close(descriptor)
    if terminal:
        terminal.start()
    try:
        out, err = process.communicate(stdin_data, timeout=RUN_TIME_LIMIT)
        status = str(process.returncode) if process.returncode >= 0 else "signal %d" % -process.returncode
    except subprocess.TimeoutExpired:
        process.kill()
        out, err = process.communicate()
        status = "still running after %d s, killed" % RUN_TIME_LIMIT
    if terminal:
        out = terminal.finish()

    def shown(data):
        data = data or b""
        for path, stand_in in hidden:
            data = data.replace(path, stand_in)
        return data

    lines.append("exit: " + status)
    if step.stdout not in ("pipe", "tty"):
        lines.append("stdout: " + describe_spec(step.stdout))
    else:
        lines += blob_lines("stdout" if step.stdout == "pipe" else "stdout (a terminal)", shown(out))
    if step.stderr != "pipe":
        lines.append("stderr: " + describe_spec(step.stderr))
    else:
        lines += blob_lines("stderr", shown(err))
    return lines


def describe_spec(spec):
    if isinstance(spec, str):
        return {"closed": "closed", "full": "/dev/full", "null": "/dev/null", "stdout": "the same as stdout",
                "tty": "a terminal"}[spec]
    return {"file": "> %s", "append": ">> %s", "rw": "<> %s"}[spec[0]] % escaped(os.fsencode(spec[1]))


def run_case(bin_dir, base, case, built):
    folder = tempfile.mkdtemp(prefix="case-", dir=base)
    hidden = [(os.fsencode(folder), b"<case folder>"), (os.fsencode(base), b"<snapshot folder>"),
              (os.fsencode(bin_dir), b"<bin>")]
    lines = ["case: " + case.name]
    missing = sorted({step.program for step in case.steps} - built)
    if missing:
        return lines + [NOT_RUN + ", ".join(missing) + " not built"]
    try:
        files = case.files() if callable(case.files) else case.files
    except case_table.Unavailable as reason:
        return lines + [NOT_RUN + str(reason)]
    lay_out(folder, files)
    for note in case.notes:
        lines.append("note: " + note)
    before = folder_state(folder)
    for name in case.shown_inputs:
        lines.append("input %s: %s" % (name, before[os.fsencode(name)]))
    for step in case.steps:
        lines += run_one(bin_dir, folder, step, hidden)
        after = folder_state(folder)
        lines += ["files:"] + changes(before, after)
        before = after
    shutil.rmtree(folder)
    return lines


def record_name(case_name):
    return case_name.replace("/", os.sep, 1) + ".txt"


def snapshot(bin_dir, out_dir):
    started = time.monotonic()
    os.umask(0o022)
    bin_dir = os.path.abspath(bin_dir)
    if os.path.isdir(out_dir) and os.listdir(out_dir):
        if not os.path.exists(os.path.join(out_dir, PROGRAMS_RECORD)):
            sys.exit("snapshot: %s is not empty and holds no snapshot: give a new folder" % out_dir)
        shutil.rmtree(out_dir)
    os.makedirs(out_dir, exist_ok=True)
    table = case_table.all_cases()
    names = [case.name for case in table]
    if len(set(names)) != len(names):
        sys.exit("snapshot: two cases share a name: %s" % sorted({n for n in names if names.count(n) > 1}))
    programs = sorted(({case.group for case in table} | {s.program for case in table for s in case.steps}) - {"demo"})
    built = {p for p in programs if os.access(os.path.join(bin_dir, p), os.X_OK)}
    with open(os.path.join(out_dir, PROGRAMS_RECORD), "w", encoding="ascii") as record:
        for program in programs:
            record.write("%s: %s\n" % (program, "built" if program in built else "not built"))
    counted = 0
    with tempfile.TemporaryDirectory(prefix="behaviour-snapshot-") as base:
        for case in table:
            if case.group != "demo" and case.group not in built:
                continue
            lines = run_case(bin_dir, base, case, built)
            path = os.path.join(out_dir, record_name(case.name))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="ascii") as record:
                record.write("\n".join(lines) + "\n")
            counted += 1
    not_built = [p for p in programs if p not in built]
    print("%d cases of %d programs recorded in %s in %.1f s%s" % (
        counted, len(built), out_dir, time.monotonic() - started,
        "; not built: " + ", ".join(not_built) if not_built else ""))
    return 0


def read_programs(folder):
    path = os.path.join(folder, PROGRAMS_RECORD)
    if not os.path.exists(path):
        sys.exit("compare: %s holds no snapshot (no %s)" % (folder, PROGRAMS_RECORD))
    with open(path, encoding="ascii") as record:
        return dict(line.rstrip("\n").split(": ", 1) for line in record if line.strip())


def records(folder):
    found = {}
    for parent, _, files in os.walk(folder):
        for name in files:
            if name.endswith(".txt") and name != PROGRAMS_RECORD:
                relative = os.path.relpath(os.path.join(parent, name), folder)
                found[relative[:-4].replace(os.sep, "/")] = os.path.join(parent, name)
    return found


def not_run_for(text, programs):
    """Whether a record says the case did not run for want of one of these programs."""
    for line in text:
        if line.startswith(NOT_RUN) and line.rstrip().endswith(" not built"):
            needed = line[len(NOT_RUN):].rstrip()[:-len(" not built")].split(", ")
            return bool(set(needed) & programs)
    return False


def compare(first, second):
    programs = [read_programs(first), read_programs(second)]
    one_sided = []
    for program in sorted(set(programs[0]) | set(programs[1])):
        states = [p.get(program, "not in this snapshot") for p in programs]
        if states[0] != states[1]:
            print("%s: %s in %s, %s in %s" % (program, states[0], first, states[1], second))
            one_sided.append(program)
    unbuilt = {p for p in set(programs[0]) | set(programs[1])
               if programs[0].get(p) != "built" or programs[1].get(p) != "built"}
    found = [records(first), records(second)]
    compared = differing = 0
    for name in sorted(set(found[0]) | set(found[1])):
        if name.split("/", 1)[0] in unbuilt:
            continue
        texts = []
        for side in (0, 1):
            if name in found[side]:
                with open(found[side][name], encoding="ascii") as record:
                    texts.append(record.read().splitlines(keepends=True))
            else:
                texts.append([])
        if not_run_for(texts[0], unbuilt) or not_run_for(texts[1], unbuilt):
            continue
        compared += 1
        if texts[0] == texts[1]:
            continue
        differing += 1
        if not texts[0] or not texts[1]:
            print("%s: only in %s" % (name, first if texts[0] else second))
            continue
        print("%s differs:" % name)
        sys.stdout.writelines(difflib.unified_diff(texts[0], texts[1], os.path.join(first, name),
                                                   os.path.join(second, name), n=2))
    built_on_one_side = "; built on one side only: " + ", ".join(one_sided) if one_sided else ""
    if differing or one_sided:
        print("%d cases, %d differ%s" % (compared, differing, built_on_one_side))
        return 1
    print("%d cases, all the same" % compared)
    return 0


def main(argv):
    if len(argv) == 4 and argv[1] == "snapshot":
        return snapshot(argv[2], argv[3])
    if len(argv) == 4 and argv[1] == "compare":
        return compare(argv[2], argv[3])
    sys.stderr.write("usage: snapshot.py snapshot BIN_DIR OUT_DIR | compare OUT_A OUT_B\n")
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
