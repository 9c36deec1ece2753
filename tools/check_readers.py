#!/usr/bin/env python3
"""Reads generated files with the built program and compares what it kept
with what the generator announced and with the grammar reader of
forcfile_check.py: counts, and every point (through the ".Long" list).

  python3 tools/check_readers.py [path/to/talvex]   (default: build/talvex)

Exits 1 when a file is refused or read differently than announced."""

import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import forcfile_check as fc  # noqa: E402

# (file name, generator arguments)
CASES = [
    ("mm.agm", ["--kind", "micromag", "--points", "3000", "--drift", "0.02"]),
    ("mm_si.agm", ["--kind", "micromag", "--points", "3000", "--units", "hybrid"]),
    ("mm_am2.agm", ["--kind", "micromag", "--points", "1000", "--units", "hybrid", "--am2"]),
    ("mm_crlf.agm", ["--kind", "micromag", "--points", "2000", "--crlf", "--adjusted",
                     "--slopecorr", "1.5e-7"]),
    ("one.agm", ["--kind", "micromag", "--points", "2000", "--hysteron", "100,300,1e-3",
                 "--hmax", "500", "--step", "10"]),
    ("vsm.frc", ["--kind", "vsmforc", "--points", "3000"]),
    ("vsm_est.frc", ["--kind", "vsmforc", "--points", "3000", "--ndata-unknown", "--crlf"]),
    ("vsm_noend.frc", ["--kind", "vsmforc", "--points", "1000", "--no-end"]),
    ("vsm.dat", ["--kind", "vsmcsv", "--points", "3000"]),
    ("vsm_si.dat", ["--kind", "vsmcsv", "--points", "3000", "--units", "hybrid", "--crlf"]),
    ("loop.agm", ["--kind", "hyst", "--points", "2000"]),
    ("loop_si.agm", ["--kind", "hyst", "--points", "1000", "--units", "hybrid"]),
    ("old.agm", ["--kind", "series15", "--points", "2000"]),
    ("ls.txt", ["--kind", "lakeshore", "--points", "3000", "--drift", "0.02"]),
    ("ls_si.txt", ["--kind", "lakeshore", "--points", "3000", "--units", "hybrid", "--crlf",
                   "--flagged", "40"]),
    ("mm_lsx.agm", ["--kind", "micromag", "--points", "2000", "--units", "hybrid",
                    "--lakeshore-export"]),
    ("old_same.agm", ["--kind", "series15", "--points", "2000", "--title-same-line",
                      "--units", "hybrid"]),
]


def run_case(exe, tmp, name, args):
    path = os.path.join(tmp, name)
    gen = subprocess.run([sys.executable, os.path.join(HERE, "forcgen.py"), *args, "-o", path],
                         capture_output=True, text=True, check=True)
    info = json.loads(gen.stdout)
    with open(path, "rb") as f:
        try:
            expect = fc.read_file(f.read())
        except fc.ReadError as e:
            return ["the grammar check refuses it: %s" % e]
    script = os.path.join(tmp, "read.scrpt")
    with open(script, "w") as f:
        f.write("AGM_Read %s KEEP_FIRST 0\nAGM_Long\nQuit\n" % name)
    long_path = path + ".Long"
    if os.path.exists(long_path):
        os.remove(long_path)
    # keys for the waits of a fatal stop and of the loop-file notice
    p = subprocess.run([exe, "read.scrpt"], cwd=tmp, input="xxxx", capture_output=True,
                       text=True, errors="replace", timeout=120)
    out = p.stdout + p.stderr
    problems = []
    if p.returncode != 0 or "!Error" in out:
        err = [ln for ln in out.splitlines() if "!Error" in ln]
        return ["refused (status %d): %s" % (p.returncode, err[-1] if err else out[-300:])]
    if "Skipping point" in out:
        problems.append("points dropped as too close")
    with open(long_path, encoding="latin-1") as f:
        lines = f.read().split("\n")
    nforc = int(lines[2].split("=")[0])
    npoints = int(lines[3].split("=")[0])
    pts = [tuple(float(v) for v in ln.split()) for ln in lines[4:] if ln.strip()]
    if nforc != info["nforc"]:
        problems.append("FORCs %d, announced %d" % (nforc, info["nforc"]))
    if npoints != info["npoints"] or len(pts) != npoints:
        problems.append("points %d (%d listed), announced %d"
                        % (npoints, len(pts), info["npoints"]))
    want = [(hs[0], h, m) for hs, ms in expect.forcs for h, m in zip(hs, ms)]
    if len(want) == len(pts):
        # the list is written with six significant digits
        bad = [i for i, (a, b) in enumerate(zip(want, pts))
               if any(abs(x - y) > 1e-5 * max(abs(x), 1e-30) for x, y in zip(a, b))]
        if bad:
            problems.append("%d points differ, first #%d: %s vs %s"
                            % (len(bad), bad[0], pts[bad[0]], want[bad[0]]))
    return problems


def main():
    exe = os.path.abspath(sys.argv[1] if len(sys.argv) > 1
                          else os.path.join(HERE, "..", "build", "talvex"))
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name, args in CASES:
            problems = run_case(exe, tmp, name, args)
            print("%-14s %s" % (name, "ok" if not problems else "; ".join(problems)))
            failed += bool(problems)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
