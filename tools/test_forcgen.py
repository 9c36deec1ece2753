#!/usr/bin/env python3
"""Checks of the synthetic data-file generator: every kind is read back with
the grammar reader of forcfile_check.py and must give the counts the
generator announces. Run: python3 tools/test_forcgen.py"""

import json
import os
import re
import subprocess
import sys
import tempfile
import unittest
from decimal import Decimal

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import forcfile_check as fc  # noqa: E402
import forcgen  # noqa: E402

NUMBER = re.compile(r"^[+-]\d{1,3}\.\d+E[+-]\d\d$")


class Generated:
    """Runs the generator into a temporary directory."""

    def __init__(self, tmp, *args):
        self.path = os.path.join(tmp, "f%d" % abs(hash(args)))
        out = subprocess.run([sys.executable, os.path.join(HERE, "forcgen.py"), *args,
                              "-o", self.path], capture_output=True, text=True, check=True)
        self.info = json.loads(out.stdout)
        with open(self.path, "rb") as f:
            self.data = f.read()

    def read(self):
        return fc.read_file(self.data)


def run_gen(*args):
    return subprocess.run([sys.executable, os.path.join(HERE, "forcgen.py"), *args],
                          capture_output=True, text=True)


class TmpCase(unittest.TestCase):
    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.tmp = self._tmp.name

    def tearDown(self):
        self._tmp.cleanup()

    def gen(self, *args):
        return Generated(self.tmp, *args)


class ReadBack(TmpCase):
    # (kind, extra arguments): each file must read back with the announced counts
    CASES = [
        ("micromag", []),
        ("micromag", ["--units", "hybrid"]),
        ("micromag", ["--units", "hybrid", "--am2"]),
        ("micromag", ["--crlf", "--adjusted", "--slopecorr", "1.5e-7"]),
        ("micromag", ["--drift", "0.02", "--noise", "0"]),
        ("micromag", ["--hmax", "5000", "--step", "25"]),
        ("vsmforc", []),
        ("vsmforc", ["--ndata-unknown", "--crlf"]),
        ("vsmforc", ["--no-end"]),
        ("vsmcsv", []),
        ("vsmcsv", ["--units", "hybrid", "--crlf"]),
        ("hyst", []),
        ("hyst", ["--units", "hybrid", "--crlf"]),
        ("series15", []),
        ("series15", ["--title-same-line", "--units", "hybrid", "--slopecorr", "-2e-8"]),
        ("lakeshore", []),
        ("lakeshore", ["--units", "hybrid", "--crlf", "--drift", "0.02"]),
        ("micromag", ["--units", "hybrid", "--lakeshore-export"]),
        ("micromag", ["--hysteron", "100,300,1e-3", "--hmax", "500", "--step", "25"]),
        ("lakeshore", ["--hysteron", "0.01,0.02,2.5e-6", "--units", "hybrid", "--hmax", "0.05",
                       "--step", "0.005"]),
        ("vsmcsv", ["--hysteron", "0.01,0.02,2.5e-6", "--units", "hybrid", "--hmax", "0.05",
                    "--step", "0.005"]),
    ]

    def test_counts_match_the_report(self):
        for kind, extra in self.CASES:
            with self.subTest(kind=kind, extra=extra):
                g = self.gen("--kind", kind, "--points", "400", "--seed", "7", *extra)
                r = g.read()
                info = g.info
                kept = sum(len(h) for h, _ in r.forcs)
                self.assertEqual(len(r.forcs), info["nforc"])
                self.assertEqual(kept, info["npoints"])
                self.assertEqual(r.dropped, 0)
                self.assertAlmostEqual(r.hncr, info["hncr"], delta=1e-6 * info["hncr"])
                self.assertEqual(r.units, 0 if "--units" not in extra else 1)
                if "--slopecorr" in extra:
                    want = float(extra[extra.index("--slopecorr") + 1])
                    self.assertAlmostEqual(r.slope, want, delta=1e-6 * abs(want))
                if "ndata_estimate" in info:
                    self.assertEqual(info["ndata_header"], 99999)
                    self.assertEqual(r.ndata, info["ndata_estimate"])
                    self.assertGreater(r.ndata, info["npoints"])
                else:
                    self.assertEqual(r.ndata, info["ndata_header"])

    def test_fields_rise_along_each_forc_from_its_reversal(self):
        for kind, extra in self.CASES:
            if kind == "hyst":
                continue
            with self.subTest(kind=kind, extra=extra):
                g = self.gen("--kind", kind, "--points", "300", *extra)
                r = g.read()
                step, hmax = g.info["hncr"], g.info["hmax"]
                for k, (hs, _) in enumerate(r.forcs):
                    self.assertEqual(len(hs), k + 1)
                    self.assertAlmostEqual(hs[0], hmax - k * step, delta=0.01 * step)
                    rises = [b - a for a, b in zip(hs, hs[1:])]
                    self.assertTrue(all(d > 0.9 * step for d in rises), (k, min(rises or [0])))

    def test_calibration_lines_keep_their_field(self):
        # The reader drops the first character of the first calibration line
        # (after the units line's blanks): it must be the sign, not a digit.
        for kind in ("micromag", "series15"):
            for units, hcal in (("cgs", 1000.0), ("hybrid", 0.1)):
                with self.subTest(kind=kind, units=units):
                    r = self.gen("--kind", kind, "--points", "100", "--units", units).read()
                    self.assertEqual({h for h, _ in r.calib}, {hcal})
                    self.assertEqual(len(r.calib), len(r.forcs))

    def test_crlf_only_changes_line_ends(self):
        for kind in forcgen.KINDS:
            with self.subTest(kind=kind):
                lf = self.gen("--kind", kind, "--points", "200", "--units", "hybrid")
                crlf = self.gen("--kind", kind, "--points", "200", "--units", "hybrid",
                                "--crlf")
                self.assertEqual(crlf.data, lf.data.replace(b"\n", b"\r\n"))
                self.assertNotIn(b"\r\r", crlf.data)


def latin1_units(data):
    """data with the UTF-8 spellings of the unit letters put back in Latin-1."""
    for utf8, latin1 in ((b"\xc2\xb2", b"\xb2"), (b"\xc2\xb7", b"\xb7"), (b"\xc2\xb5", b"\xb5")):
        data = data.replace(utf8, latin1)
    return data


class Layouts(TmpCase):
    def test_a_layout_changes_only_white_space_and_unit_spelling(self):
        import forc_layout
        for kind, rules in forc_layout.RULES.items():
            units = "cgs" if kind == "vsmforc" else "hybrid"
            for layout in list(rules) + ["random"]:
                with self.subTest(kind=kind, layout=layout):
                    plain = self.gen("--kind", kind, "--points", "100", "--units", units).data
                    other = self.gen("--kind", kind, "--points", "100", "--units", units,
                                     "--layout", layout, "--layout-seed", "3").data
                    self.assertNotEqual(plain, other)
                    self.assertEqual(plain.translate(None, b" \t\r\n"),
                                     latin1_units(other).translate(None, b" \t\r\n"))


class Layout(TmpCase):
    def lines(self, *args):
        g = self.gen(*args)
        return g, g.data.decode("latin-1").split("\n")

    def test_numbers_have_the_instrument_form(self):
        for kind in ("micromag", "vsmforc", "series15", "hyst"):
            with self.subTest(kind=kind):
                _, lines = self.lines("--kind", kind, "--points", "300", "--drift", "0.05")
                body = [ln for ln in lines if ln[:1] in ("+", "-") or ln.startswith("0,0,")]
                self.assertTrue(body)
                for ln in body:
                    for num in ln.split(",")[2 if ln.startswith("0,0,") else 0:]:
                        self.assertRegex(num, NUMBER)

    def test_units_line_and_moment_unit_bytes(self):
        cases = [
            ([], b"(Oe)", b"(emu)"),
            (["--units", "hybrid"], b"(T)", b"(Am\xb2)"),
            (["--units", "hybrid", "--am2"], b"(T)", b"(Am2)"),
        ]
        for extra, hu, mu in cases:
            for kind in ("micromag", "hyst"):
                with self.subTest(kind=kind, extra=extra):
                    g = self.gen("--kind", kind, "--points", "50", *extra)
                    units = [ln for ln in g.data.split(b"\n") if ln.lstrip().startswith(hu)]
                    self.assertEqual(len(units), 1)
                    self.assertEqual(units[0].split(), [hu, mu])
                    self.assertTrue(units[0].endswith(b" "), "units line must end in a blank")

    def test_micromag_header_blocks(self):
        _, lines = self.lines("--kind", "micromag", "--points", "100")
        self.assertTrue(lines[0].startswith("MicroMag 2900"))
        self.assertEqual(lines[1], "Direct moment vs. field; First-order reversal curves")
        self.assertEqual(lines[2], "")
        for name in ("INSTRUMENT", "PROCESSING", "SETTINGS", "VIEWPORT", "SCRIPT"):
            i = lines.index(name)
            self.assertEqual(lines[i - 1], "", name + " must follow an empty line")
        self.assertEqual(lines[-2], forcgen.END_LINE)
        self.assertEqual(lines[-1], "")

    def test_vsmcsv_rows_all_have_a_comma_after_the_first_field(self):
        g, lines = self.lines("--kind", "vsmcsv", "--points", "100")
        data = lines[lines.index("[Data]") + 1:-1]
        self.assertTrue(all("," in ln for ln in data))
        self.assertNotIn("", data, "an empty line between FORCs stops the reader")
        self.assertEqual(sum(ln.startswith('"BEGINFORC",') for ln in data), g.info["nforc"])
        self.assertEqual(sum(ln.startswith('"ENDFORC",') for ln in data), g.info["nforc"])
        self.assertEqual(lines[-2].split(",")[0], '"ENDFORC"')

    def test_lakeshore_segments_units_and_flags(self):
        for units, hu, mu in (("hybrid", b"[T]", b"[A\xb7m\xb2]"), ("cgs", b"[Oe]", b"[emu]")):
            with self.subTest(units=units):
                g = self.gen("--kind", "lakeshore", "--points", "300", "--units", units,
                             "--flagged", "7", "--crlf")
                self.assertNotIn(b"\n", g.data.replace(b"\r\n", b""))
                lines = g.data.decode("latin-1").split("\r\n")
                self.assertEqual(lines[0], "#RUN ON SOFTWARE VERSION:")
                table = next(ln for ln in lines if ln.startswith("##DATA TABLE"))
                self.assertEqual(table.encode("latin-1"),
                                 b"##DATA TABLE Moment (m) " + mu + b" vs Field (" +
                                 (b"\xb50H" if units == "hybrid" else b"H") + b") " + hu)
                rows = lines[lines.index(table) + 2:-1]
                # every segment is followed by one empty line, segments count up from 0
                segs = [int(ln.split(",")[2]) for ln in rows if ln]
                ends = [i for i, ln in enumerate(rows) if not ln]
                self.assertEqual(len(ends), 2 * g.info["nforc"])
                self.assertEqual(sorted(set(segs)), list(range(2 * g.info["nforc"])))
                self.assertEqual(segs, sorted(segs))
                self.assertEqual(segs.count(0), 1, "one calibration reading per FORC")
                self.assertTrue(all(len(ln.split(",")) == 8 for ln in rows if ln))
                flagged = [ln for ln in rows if ln and not ln.endswith(",GOOD,GOOD")]
                self.assertEqual(len(flagged), 7)
                r = g.read()
                self.assertEqual(r.flagged, 7)
                self.assertEqual(sum(len(h) for h, _ in r.forcs), g.info["npoints"])
                self.assertEqual(g.info["flagged"], 7)

    def test_lakeshore_export_names_itself_on_the_third_line(self):
        _, lines = self.lines("--kind", "micromag", "--points", "100", "--lakeshore-export",
                              "--units", "hybrid")
        self.assertEqual(lines[2], "Generated by Lake Shore 8600 series VSM software version 1.3")
        self.assertEqual([ln.split()[0] for ln in lines[3:7]],
                         ["Configuration", "Temperature", "Units", "Temperature"])
        self.assertEqual(lines[7], "")

    def test_hyst_segments(self):
        g = self.gen("--kind", "hyst", "--points", "200", "--noise", "0", "--field-jitter", "0")
        r = g.read()
        (hd, md), (hu, mu) = r.forcs
        self.assertEqual(len(hd) + len(hu), g.info["npoints"])
        self.assertTrue(all(b < a for a, b in zip(hd, hd[1:])), "descending branch falls")
        self.assertTrue(all(b > a for a, b in zip(hu, hu[1:])), "ascending branch rises")
        self.assertEqual((hd[0], hd[-1]), (hu[-1], hu[0]))
        # a loop: the descending branch lies above the ascending one
        up = dict(zip(hu, mu))
        self.assertTrue(all(m >= up[h] for h, m in zip(hd, md)))
        self.assertGreater(max(m - up[h] for h, m in zip(hd, md)), 0.5 * max(md))


class Physics(TmpCase):
    def test_drift_shows_in_the_calibration_moments(self):
        g = self.gen("--kind", "micromag", "--points", "500", "--drift", "0.04", "--noise", "0")
        r = g.read()
        drift = [m - r.calib[0][1] for _, m in r.calib]
        self.assertTrue(all(b > a for a, b in zip(drift, drift[1:])))
        self.assertAlmostEqual(drift[-1], g.info["drift_total"], delta=1e-3 * g.info["drift_total"])

    def test_ensemble_curves_close_and_order(self):
        g = self.gen("--kind", "micromag", "--points", "2000", "--noise", "0",
                     "--field-jitter", "0")
        r = g.read()
        tops = [ms[-1] for _, ms in r.forcs]
        self.assertLess(max(tops) - min(tops), 1e-6 * max(tops), "FORCs close at the top")
        starts = [ms[0] for _, ms in r.forcs]
        self.assertTrue(all(b <= a for a, b in zip(starts, starts[1:])),
                        "moments at reversal fall with the reversal field")
        self.assertLess(starts[-1], -0.5 * starts[0], "the lowest FORC starts near -Ms")
        for hs, ms in r.forcs:
            self.assertTrue(all(b >= a for a, b in zip(ms, ms[1:])))

    def test_a_mixture_is_the_proportions_sum_of_its_ensembles(self):
        # The moments of a mixture are linear in the proportions; the pure
        # ensembles of the same --model-seed are its parts.
        ends = "0.15:0.02:%s,0.45:0.1:%s"
        base = ["--kind", "micromag", "--points", "300", "--noise", "0", "--field-jitter", "0",
                "--nhyst", "2000", "--model-seed", "5"]
        pure = [self.gen(*base, "--mix", ends % p).read() for p in (("1", "0"), ("0", "1"))]
        mixed = self.gen(*base, "--mix", ends % ("0.25", "0.75")).read()
        for (_, a), (_, b), (_, m) in zip(pure[0].forcs, pure[1].forcs, mixed.forcs):
            for x, y, z in zip(a, b, m):
                self.assertAlmostEqual(z, 0.25 * x + 0.75 * y, delta=1e-5 * abs(pure[0].forcs[0][1][-1]))
        # A distinct ensemble: another coercivity gives other moments.
        self.assertNotEqual(self.gen(*base[:-2], "--hc-centre", "0.5").data,
                            self.gen(*base[:-2]).data)

    def test_single_hysteron_has_one_density_cell(self):
        cases = [
            ("micromag", ["--hysteron", "100,300,1e-3", "--hmax", "500", "--step", "12.5"]),
            ("vsmforc", ["--hysteron", "-0.5,0.25,0.004", "--hmax", "1", "--step", "0.05"]),
            ("series15", ["--hysteron", "-30,20.5,3.2e-4", "--hmax", "400", "--step", "10.25",
                          "--units", "hybrid"]),
            ("lakeshore", ["--hysteron", "0.01,0.03,2.5e-6", "--hmax", "0.05", "--step", "0.005",
                           "--units", "hybrid"]),
        ]
        for kind, extra in cases:
            with self.subTest(kind=kind, extra=extra):
                g = self.gen("--kind", kind, "--points", "1000", *extra)
                text = g.data.decode("latin-1")
                r = g.read()
                step, hmax = Decimal(extra[extra.index("--step") + 1]), \
                    Decimal(extra[extra.index("--hmax") + 1])
                # fields are exact decimals of the grid
                for k, line in enumerate(ln for ln in text.split("\n") if ln[:1] in ("+", "-")):
                    h = Decimal(line.split(",")[0])
                    self.assertEqual((hmax - h) % step, 0, line)
                cells = []
                for k in range(len(r.forcs) - 1):
                    (h0, m0), (h1, m1) = r.forcs[k], r.forcs[k + 1]
                    # FORC k+1 has one more point, at its lower start
                    for j in range(len(h0) - 1):
                        d = m0[j + 1] - m0[j] - m1[j + 2] + m1[j + 1]
                        if d != 0:
                            cells.append((k + 1, h0[j], h0[j + 1], d))
                self.assertEqual(len(cells), 1, cells[:5])
                forc, ha, hb, d = cells[0]
                cell = g.info["cell"]
                self.assertEqual(forc, cell["forc"])
                self.assertEqual((ha, hb), tuple(fc.f32(float(x)) for x in cell["h"]))
                ms = float(extra[extra.index("--hysteron") + 1].split(",")[2])
                self.assertAlmostEqual(d, -2 * ms, delta=1e-6 * ms)


class Numbers(unittest.TestCase):
    def test_engineering_form(self):
        cases = [
            (0.5395569, "+539.5569E-03"),
            (1000.0, "+1.000000E+03"),
            (-1.5e-7, "-150.0000E-09"),
            (999.99996, "+1.000000E+03"),
            (0.0, "+0.000000E+00"),
            (12.5, "+12.50000E+00"),
            (-2.5e-3, "-2.500000E-03"),
            (3.2e-120, "+3.200000E-120"),
        ]
        for x, want in cases:
            with self.subTest(x=x):
                self.assertEqual(forcgen.eng(x), want)
                self.assertAlmostEqual(float(want), x, delta=1e-6 * abs(x))

    def test_exact_form_keeps_every_digit(self):
        cases = [
            (125, 1, "+12.50000E+00"),
            (-125, 1, "-12.50000E+00"),
            (123456789, 3, "+123.456789E+03"),
            (1, 4, "+100.0000E-06"),
            (1000, 0, "+1.000000E+03"),
            (0, 2, "+0.000000E+00"),
        ]
        for n, scale, want in cases:
            with self.subTest(n=n, scale=scale):
                self.assertEqual(forcgen.exact_eng(n, scale), want)
                self.assertEqual(Decimal(want), Decimal(n).scaleb(-scale))


class Refusals(TmpCase):
    def test_bad_options_stop_with_a_message(self):
        out = os.path.join(self.tmp, "x")
        cases = [
            ["--hysteron", "300,100,1e-3"],                 # Hlo above Hhi
            ["--hysteron", "100,300,1e-3", "--noise", "0.01"],
            ["--hysteron", "-2000,300,1e-3"],               # below the lowest reversal
            ["--hysteron", "100,1000,1e-3"],                # no field above Hhi
            ["--field-jitter", "0.5"],
            ["--step", "0"],
            ["--points", "1000000000"],                     # too many FORCs
            ["--hysteron", "105,110,1e-3", "--hmax", "500", "--step", "50"],  # cell off grid
            ["--noise", "nan"],
            ["--flagged", "3"],                             # only for the Lake Shore kind
            ["--layout", "forc-blank,segment-gap"],         # a rule of another kind
            ["--mix", "0.2:0.05:0.5,0.4:0.05:0.4"],         # proportions not summing to one
            ["--mix", "0.2:0.05"],                          # a part without its proportion
            ["--hc-centre", "0.9"],
            ["--mix", "0.2:0.05:1", "--hysteron", "100,300,1e-3"],
        ]
        for extra in cases:
            with self.subTest(extra=extra):
                args = ["--kind", "micromag", "--points", "100", *extra, "-o", out]
                p = run_gen(*args)
                self.assertEqual(p.returncode, 2, p.stdout)
                self.assertTrue(p.stderr.strip())
                self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    unittest.main()
