#!/usr/bin/env python3
"""Runs two builds of Talvex on the same data files and compares every output
byte for byte: the console, the exit status and every file written.

Inputs: every data file in examples/, one file of every kind that
tools/forcgen.py writes (in its plain layout and with every layout rule of
the kind) and one file the reader stops on. Each input
is read in script runs (one run per output command: AGM_Long, writeAGM,
writeDensity, writeGrid, writeProfiles, writeFigure png,pdf,svg) and in
--batch runs (exact, smoothed and automatic smoothing, all figure formats).

  tools/compare_builds.py BEFORE/talvex AFTER/talvex [--keep DIR] [--after-option OPT]...

--after-option adds an option to every --batch run of the AFTER build only:
`--after-option=--cells` compares a build that writes the per-cell table
only when asked against one that always wrote it.

Left out of the comparison is only what differs between two runs of one
build: the program's own folder on the console (".exe Directory is"), a
PDF's creation date, cairo's numbering of SVG surfaces and images, and the
seconds a batch takes per file (console and summary); a PNG is compared by
its pixels and other chunks, not by how its rows were compressed. Everything
else must be equal. Exit status 0 when every
output is equal. Standard library only.
"""

import argparse
import os
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
KINDS = ("micromag", "vsmforc", "vsmcsv", "hyst", "series15", "lakeshore")
SCRIPT_OUTPUTS = ("AGM_Long", "writeAGM", "writeDensity", "writeGrid", "writeProfiles",
                  "writeFigure png,pdf,svg")
BATCH_RUNS = {
    "exact": [],
    "sf3": ["--smoothing", "3", "--drift", "1", "--contours"],
    "auto": ["--smoothing", "auto"],
}
DATA_SUFFIXES = {".agm", ".frc", ".dat", ".txt", ".hys"}


def inputs(work):
    """The data files compared: name -> path."""
    files = {}
    for p in sorted((ROOT / "examples").iterdir()):
        if p.suffix in DATA_SUFFIXES:
            files["ex_" + p.name] = p
    gen = work / "generated"
    gen.mkdir()
    forcgen = ROOT / "tools" / "forcgen.py"
    for kind in KINDS:
        ext = "dat" if kind == "vsmcsv" else ("txt" if kind == "lakeshore" else "frc")
        for layout in ("plain", "variants"):
            out = gen / f"{kind}_{layout}.{ext}"
            args = [sys.executable, str(forcgen), "--kind", kind, "--points", "400", "--seed", "7",
                    "--layout", layout, "-o", str(out)]
            if subprocess.run(args, capture_output=True).returncode != 0:
                raise SystemExit("forcgen failed: " + " ".join(args))
            files["gen_" + out.name] = out
    # A file that stops the reader: the console's stop and the summary's
    # error column.
    broken = gen / "broken.frc"
    broken.write_text("MicroMag 2900/3900 Data File (Series 0016)\nDirect moment vs. field; Sideways\n")
    files["gen_broken.frc"] = broken
    return files


def normalise(text, program):
    return text.replace(str(pathlib.Path(program).resolve().parent), "<bin>")


def run(program, args, cwd, stdin=b""):
    r = subprocess.run([str(pathlib.Path(program).resolve())] + args, cwd=cwd, input=stdin,
                       capture_output=True, timeout=600)
    console = r.stdout.decode("latin-1") + "\n--- stderr\n" + r.stderr.decode("latin-1")
    return f"exit {r.returncode}\n" + normalise(console, program)


def runs_of(program, files, out, batch_extra=()):
    """Every run of one build into folder out; batch_extra: options added to its batch runs."""
    for name, path in files.items():
        for i, command in enumerate(SCRIPT_OUTPUTS):
            d = out / "script" / name / str(i)
            d.mkdir(parents=True)
            shutil.copy(path, d / path.name)
            (d / "run.scrpt").write_text(
                f"Verbose off\nAGM_Read {path.name} KEEP_FIRST 0\n{command}\nQuit\n")
            console = run(program, ["run.scrpt"], d)
            (d / "console.out").write_text(console, encoding="latin-1")
    for label, options in BATCH_RUNS.items():
        d = out / "batch" / label
        d.mkdir(parents=True)
        listed = []
        for name, path in files.items():
            copy = d / "in" / name
            copy.parent.mkdir(exist_ok=True)
            shutil.copy(path, copy)
            listed.append(str(copy.relative_to(d)))
        args = ["--batch", "--out", "out", "--format", "png,pdf,svg", "--jobs", "1"] + list(batch_extra) + options + listed
        console = run(program, args, d)
        (d / "console.out").write_text(console, encoding="latin-1")


def svg_ids(text):
    """cairo numbers its surfaces and images program-wide (figures drawn on
    threads get their numbers in any order): each by its first appearance."""
    seen = {}
    return re.sub(rb"\b(surface|image|pattern|clip|mask|source|glyph)(\d+)",
                  lambda m: m.group(1) + b"%d" % seen.setdefault(m.group(0), len(seen)), text)


def summary_seconds(text):
    """The seconds column of a batch summary, blanked."""
    lines = text.split(b"\n")
    if not lines or b"seconds" not in lines[0].split(b","):
        return text
    col = lines[0].split(b",").index(b"seconds")
    out = [lines[0]]
    for line in lines[1:]:
        cells = line.split(b",")
        if len(cells) > col:
            cells[col] = b"_"
        out.append(b",".join(cells))
    return b"\n".join(out)


def png_pixels(data):
    """A PNG's chunks other than the image data, and its rows unfiltered:
    what it shows, whatever filters and compression wrote it. 8-bit RGB or
    RGBA without interlace, as the program writes; any other is compared
    as its bytes."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return data
    at, idat, rest = 8, b"", b""
    while at + 8 <= len(data):
        n, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + n]
        if kind == b"IDAT":
            idat += body
        else:
            rest += kind + body
        at += 12 + n
    w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", rest[4:17])
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        return data
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = w * bpp
    low, high = int.from_bytes(b"\x7f" * stride, "big"), int.from_bytes(b"\x80" * stride, "big")
    rows, above = [], bytearray(stride)
    for y in range(h):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind in (0, 2):
            if kind == 2:
                # Bytewise sums modulo 256 of the whole row in one integer sum.
                x, u = int.from_bytes(line, "big"), int.from_bytes(above, "big")
                line = bytearray((((x & low) + (u & low)) ^ ((x ^ u) & high)).to_bytes(stride, "big"))
            rows.append(bytes(line))
            above = line
            continue
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = above[i], above[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        above = line
    return rest + b"".join(rows)


def comparable(path):
    """The bytes of a file with what differs from run to run of one build
    taken out: a PDF's creation date, cairo's numbers in SVG, the seconds
    per file of a batch."""
    data = path.read_bytes()
    if path.suffix == ".pdf":
        data = re.sub(rb"/CreationDate \(D:[^)]*\)", b"", data)
    elif path.suffix == ".svg":
        data = svg_ids(data)
    elif path.suffix == ".png":
        data = png_pixels(data)
    elif path.name == "summary.csv":
        data = summary_seconds(data)
    elif path.name == "console.out":
        data = re.sub(rb"\d+\.\d+ s", b"_ s", data)
    return data


def compare(a, b):
    """Relative paths of files that differ or exist on one side only."""
    differ = []
    names_a = {p.relative_to(a) for p in a.rglob("*") if p.is_file()}
    names_b = {p.relative_to(b) for p in b.rglob("*") if p.is_file()}
    for n in sorted(names_a ^ names_b):
        differ.append(f"only in {'before' if n in names_a else 'after'}: {n}")
    for n in sorted(names_a & names_b):
        if comparable(a / n) != comparable(b / n):
            differ.append(f"differs: {n}")
    return differ, len(names_a & names_b)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("before")
    ap.add_argument("after")
    ap.add_argument("--keep", help="folder to keep the runs in (default: a temporary one, removed)")
    ap.add_argument("--after-option", action="append", default=[], metavar="OPT",
                    help="an option added to every --batch run of the after build (repeatable)")
    o = ap.parse_args()
    work = pathlib.Path(o.keep) if o.keep else pathlib.Path(tempfile.mkdtemp(prefix="talvex-compare-"))
    work.mkdir(parents=True, exist_ok=True)
    try:
        files = inputs(work)
        # Both builds run in the same folder, so that the absolute names a
        # batch prints are the same.
        for side, program, extra in (("before", o.before, []), ("after", o.after, o.after_option)):
            runs_of(program, files, work / "run", extra)
            (work / "run").rename(work / side)
        differ, same = compare(work / "before", work / "after")
        print(f"{len(files)} inputs, {same} files compared, {len(differ)} differ")
        for d in differ:
            print("  " + d)
        return 1 if differ else 0
    finally:
        if not o.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
