#!/usr/bin/env python3
"""Writes synthetic FORC measurement files in the layouts Talvex reads.

The moments come from a Preisach-type ensemble of rectangular hysterons
(lognormal coercivities, Gaussian interaction fields) plus a reversible tanh
part and a paramagnetic slope, with optional drift between FORCs and noise;
or, with --hysteron, from one single hysteron on an exact grid, whose FORC
density is non-zero in exactly one cell.

Kinds:
  micromag  MicroMag FORC file with INSTRUMENT/PROCESSING/SETTINGS/VIEWPORT/SCRIPT blocks
  hyst      MicroMag hysteresis-loop file with a segment table
  vsmforc   VSM FORC file with a keyword header
  vsmcsv    comma-separated VSM data file
  series15  MicroMag FORC file of the older series (keyword header)
  lakeshore Lake Shore 8600-series VSM FORC file (segments, status columns)
  irforc    MicroMag multiple-segment file of irregular FORCs (steps growing along each FORC)
  remforc   MicroMag multiple-segment file of remanence FORCs (each step followed by a return to zero)

One line of JSON on stdout describes what was written: the counts a reader
should find ("nforc", "npoints": points a reader keeps, calibration lines not
counted), what the header announces ("ndata_header") and the field step
("hncr"). Standard library only.
"""

import argparse
import bisect
import json
import math
import random
import sys
from decimal import Decimal, ROUND_FLOOR, InvalidOperation

import forc_layout
from forc_layout import Body, End, Gap, Keyword, SubMode, Units, Words

KINDS = ("micromag", "vsmforc", "vsmcsv", "hyst", "series15", "lakeshore", "irforc", "remforc")
END_LINE = "MicroMag 2900/3900 Data File ends"


# ---------------------------------------------------------------------------
# Numbers the way the instruments print them: explicit sign, engineering
# exponent, seven significant digits ("+539.5569E-03").

def make_eng(sig):
    """Formatter of floats in engineering form with `sig` significant digits."""
    fmt = "%%+.%dE" % (sig - 1)
    end = sig + 2  # sign, digit, point, sig-1 digits

    def eng(x):
        s = fmt % x
        t = _EXP_SHIFT.get(s[end:])
        if t is None:  # not finite, or a three-digit exponent
            return _eng_slow(x, fmt)
        shift, e = t
        if shift == 0:
            return s
        if shift == 1:
            return s[0:2] + s[3] + "." + s[4:end] + e
        return s[0:2] + s[3:5] + "." + s[5:end] + e
    return eng


# "E-04" -> (digits the point moves right, new exponent text)
_EXP_SHIFT = {"E%+03d" % e: (e % 3, "E%+03d" % (e - e % 3)) for e in range(-99, 100)}


def _eng_slow(x, fmt):
    if not math.isfinite(x):
        raise ValueError("moment or field is not a finite number: %r" % x)
    mant, exp = (fmt % x).split("E")
    exp = int(exp)
    shift = exp % 3
    digits = mant[1] + mant[3:]
    return "%s%s.%sE%+03d" % (mant[0], digits[:1 + shift], digits[1 + shift:], exp - shift)


eng = make_eng(7)


def exact_eng(n, scale, sig=7):
    """Engineering form of the exact decimal n * 10**-scale, with at least
    `sig` significant digits and as many more as exactness needs."""
    if n == 0:
        return "+0." + "0" * (sig - 1) + "E+00"
    sign = "-" if n < 0 else "+"
    digits = str(abs(n))
    stripped = digits.rstrip("0")
    scale -= len(digits) - len(stripped)
    digits = stripped
    lead = len(digits) - 1 - scale  # power of ten of the leading digit
    e3 = lead - lead % 3
    nint = lead - e3 + 1
    digits = digits.ljust(max(sig, nint + 1), "0")
    return "%s%s.%sE%+03d" % (sign, digits[:nint], digits[nint:], e3)


def decimals(d):
    exp = d.as_tuple().exponent
    return -exp if exp < 0 else 0


def scaled(d, scale):
    """The integer d * 10**scale (d must have at most `scale` decimals)."""
    return int(d.scaleb(scale))


def dec_eng(d):
    s = decimals(d)
    return exact_eng(scaled(d, s), s)


# ---------------------------------------------------------------------------
# The field grid: hmax - m*step, m = 0, 1, ...; kept as integers so that the
# written fields are exact decimals and every FORC shares the same fields.

class Lattice:
    def __init__(self, hmax, step, count):
        self.hmax, self.step, self.count = hmax, step, count
        self.scale = max(decimals(hmax), decimals(step))
        self.top = scaled(hmax, self.scale)
        self.inc = scaled(step, self.scale)
        unit = 10.0 ** self.scale
        self.values = [(self.top - m * self.inc) / unit for m in range(count)]
        self._texts = None

    @property
    def texts(self):
        if self._texts is None:
            self._texts = [exact_eng(self.top - m * self.inc, self.scale)
                           for m in range(self.count)]
        return self._texts

    def dec(self, m):
        return self.hmax - m * self.step


# ---------------------------------------------------------------------------
# Magnetization models. forc() must be called with falling reversal fields
# (the switched-down set grows incrementally); a rise starts it afresh.

class PreisachModel:
    def __init__(self, rng, hmax, mscale, nhyst, hc_centre=0.3, interaction=0.06):
        # Scaled to the field range so that every hysteron switches inside it
        # and the curves close at the top: a few hundred Oe for 1000 Oe.
        hc0, sd_int, lim = hc_centre * hmax, interaction * hmax, 0.85 * hmax
        hyst = []
        while len(hyst) < nhyst:
            hc = hc0 * rng.lognormvariate(0.0, 0.35)
            hu = rng.gauss(0.0, sd_int)
            if hu + hc < lim and hu - hc > -lim:
                hyst.append((hu - hc, hu + hc))  # (down field b, up field a)
        hyst.sort(reverse=True)
        self.by_b = hyst
        self.b_up = sorted(b for b, _ in hyst)
        self.n = nhyst
        self.w = 0.75 * mscale / nhyst
        self.mrev, self.hrev = 0.2 * mscale, 0.35 * hmax
        self.chi = 0.05 * mscale / hmax
        self.msat = 0.75 * mscale + self.mrev * math.tanh(hmax / self.hrev) + self.chi * hmax
        self._reset()

    def _reset(self):
        self.down = []     # up fields of the switched-down hysterons, sorted
        self.next = 0      # next hysteron of by_b to test
        self.last_hr = math.inf

    def _rev(self, h):
        return self.mrev * math.tanh(h / self.hrev) + self.chi * h

    def calib(self, h):
        return self.desc([h])[0]

    def desc(self, hs):
        """Descending branch from positive saturation."""
        n, w, b_up, rev = self.n, self.w, self.b_up, self._rev
        return [w * (n - 2 * (n - bisect.bisect_left(b_up, h))) + rev(h) for h in hs]

    def forc(self, hr, hs):
        if hr > self.last_hr:
            self._reset()
        self.last_hr = hr
        by_b, down, i = self.by_b, self.down, self.next
        while i < len(by_b) and by_b[i][0] >= hr:
            bisect.insort(down, by_b[i][1])
            i += 1
        self.next = i
        base = self.w * (self.n - 2 * len(down))
        w2, mrev, hrev, chi = 2 * self.w, self.mrev, self.hrev, self.chi
        br, tanh = bisect.bisect_right, math.tanh
        return [base + w2 * br(down, h) + mrev * tanh(h / hrev) + chi * h for h in hs]


class MixtureModel:
    """Ensembles mixed in proportions of magnetization: every moment is the
    proportions' sum of the ensembles' moments, as a sample made of them
    would give (the FORC density is linear in the moments)."""

    def __init__(self, parts):
        self.parts = [(w, m) for w, m in parts if w > 0]
        self.msat = sum(w * m.msat for w, m in self.parts)

    def _sum(self, lists):
        return [sum(v) for v in zip(*lists)]

    def calib(self, h):
        return sum(w * m.calib(h) for w, m in self.parts)

    def desc(self, hs):
        return self._sum([[w * v for v in m.desc(hs)] for w, m in self.parts])

    def forc(self, hr, hs):
        return self._sum([[w * v for v in m.forc(hr, hs)] for w, m in self.parts])


def preisach_remanence(model, hr, hs):
    """Moments at zero field after the path saturation, hr, h, 0 for each h
    of hs: the reversible part is zero there, and of the hysterons that can
    be down at zero (down field b < 0 stays up after the return only if it
    is up at h) those switched down at hr and not back up by h stay down."""
    below = [a for b, a in model.by_b if hr <= b < 0]
    below.sort()
    stay_up = sum(1 for b, _ in model.by_b if b < min(hr, 0.0))
    n, w = model.n, model.w
    return [w * (2 * (stay_up + bisect.bisect_right(below, h)) - n) for h in hs]


class HysteronModel:
    """One rectangular hysteron: switches down below hlo, up above hhi."""

    def __init__(self, hlo, hhi, ms):
        self.hlo, self.hhi, self.ms = float(hlo), float(hhi), float(ms)
        self.msat = self.ms

    def calib(self, h):
        return self.ms

    def desc(self, hs):
        return [self.ms if h >= self.hlo else -self.ms for h in hs]

    def forc(self, hr, hs):
        if hr >= self.hlo:
            return [self.ms] * len(hs)
        return [self.ms if h > self.hhi else -self.ms for h in hs]

    def remanence(self, hr, hs):
        """At zero after hr and h: down when down at h, or when zero is below hlo."""
        return [-self.ms if 0.0 < self.hlo or m < 0 else self.ms for m in self.forc(hr, hs)]


# ---------------------------------------------------------------------------
# The measurement: grid, model, noise, drift, and the text of its numbers.

class Measurement:
    def __init__(self, args):
        self.args = args
        self.kind = args.kind
        self.rng = random.Random(args.seed)
        self.cgs = args.units == "cgs"
        self.hunit = "Oe" if self.cgs else "T"
        self.munit = "emu" if self.cgs else ("Am2" if args.am2 else "Am\xb2")
        self.hmax = args.hmax if args.hmax is not None else Decimal(1000 if self.cgs else "0.1")
        if self.hmax <= 0:
            fail("--hmax must be positive")
        self.mscale = 2.5e-3 if self.cgs else 2.5e-6  # 2.5 memu in either unit
        self.hyst_kind = self.kind == "hyst"
        self._choose_grid()
        self.lat = Lattice(self.hmax, self.step, self.nsteps + 1)
        self.hcal = self.hmax
        self.hsat = self.hmax * Decimal("1.5")
        self.hrmin = self.lat.dec(self.nsteps)

        if args.hysteron is not None:
            hlo, hhi, ms = args.hysteron
            self._check_hysteron(hlo, hhi, ms)
            self.model = HysteronModel(hlo, hhi, ms)
            self.noise = self.drift = self.jitter = 0.0
            self.mtext = {self.model.ms: dec_eng(ms), -self.model.ms: dec_eng(-ms)}.__getitem__
        else:
            self.model = self._ensemble()
            self.noise = (args.noise if args.noise is not None else 2e-4) * self.mscale
            self.drift = (args.drift or 0.0) * self.mscale
            self.jitter = args.field_jitter if args.field_jitter is not None else 0.002
            self.mtext = eng
        self.fstep = float(self.step)
        # Measured fields get digits enough to resolve a hundredth of a step.
        lead = math.floor(math.log10(max(abs(self.hmax), abs(self.hrmin))))
        self.feng = make_eng(max(7, math.ceil(lead + 3 - math.log10(self.fstep))))

    def _ensemble(self):
        """The Preisach ensemble, or the mixture of --mix. Each ensemble of a
        mixture is drawn from its own seed (--model-seed and its place in the
        list), so that files of other proportions hold the same ensembles."""
        a, hmax = self.args, float(self.hmax)
        if a.mix is None:
            return PreisachModel(self.rng, hmax, self.mscale, a.nhyst, a.hc_centre, a.interaction)
        seed = a.seed if a.model_seed is None else a.model_seed
        parts = []
        for k, (centre, width, weight) in enumerate(a.mix):
            if weight > 0:
                rng = random.Random(seed * 7919 + k)
                parts.append((weight, PreisachModel(rng, hmax, self.mscale, a.nhyst, centre, width)))
        return MixtureModel(parts)

    def _choose_grid(self):
        """Number of FORCs (or loop steps) and the field step from --points."""
        a = self.args
        if self.hyst_kind:
            # two segments of nsteps+1 points each: hmax down to the bottom and back
            self.nsteps = max(2, a.points // 2 - 1)
            self.npoints = 2 * (self.nsteps + 1)
            self.nforc = 2
        else:
            n = max(2, int(round((math.sqrt(8.0 * a.points + 1.0) - 1.0) / 2.0)))
            if n > 32767:  # twice the count must still fit the segment count
                fail("--points %d needs %d FORCs, more than 32767" % (a.points, n))
            self.nforc = n
            self.nsteps = n - 1
            self.npoints = n * (n + 1) // 2
        if a.step is not None:
            self.step = a.step
        else:
            self.step = Decimal("%.3g" % (2.0 * float(self.hmax) / self.nsteps))
        if self.step <= 0:
            fail("--step must be positive")

    def _check_hysteron(self, hlo, hhi, ms):
        if not hlo < hhi:
            fail("--hysteron needs Hlo < Hhi")
        if ms <= 0:
            fail("--hysteron needs a positive moment")
        if not (self.hrmin < hlo <= self.hmax and hhi < self.hmax):
            fail("--hysteron fields must lie inside the grid: %s < Hlo <= %s, Hhi < %s"
                 % (self.hrmin, self.hmax, self.hmax))
        for flag in ("noise", "drift", "field_jitter"):
            if getattr(self.args, flag):
                fail("--hysteron writes an exact grid; --%s is not allowed with it"
                     % flag.replace("_", "-"))
        if self.hyst_kind:
            return
        # the one cell where the density is non-zero
        k0 = int(((self.hmax - hlo) / self.step).to_integral_value(rounding=ROUND_FLOOR)) + 1
        m_up = int(((self.hmax - hhi) / self.step).to_integral_value(rounding=ROUND_FLOOR))
        if self.hmax - m_up * self.step <= hhi:
            m_up -= 1
        assert self.hmax - k0 * self.step < hlo <= self.hmax - (k0 - 1) * self.step
        if self.hmax - (m_up + 1) * self.step < self.hmax - (k0 - 1) * self.step:
            # the cell would stick out of the measured triangle (H < HR)
            fail("--hysteron needs Hhi at least a step above the last reversal field >= Hlo")
        self.cell = {
            "forc": k0,
            "hr": [str(self.hmax - k0 * self.step), str(self.hmax - (k0 - 1) * self.step)],
            "h": [str(self.hmax - (m_up + 1) * self.step), str(self.hmax - m_up * self.step)],
        }

    # -- points ------------------------------------------------------------

    def fields(self, ms):
        """Field values and their texts for the grid indices ms."""
        lat = self.lat
        if self.jitter:
            amp, r = self.jitter * self.fstep, self.rng.random
            vals = [lat.values[m] + amp * (2.0 * r() - 1.0) for m in ms]
            feng = self.feng
            return vals, [feng(v) for v in vals]
        return [lat.values[m] for m in ms], [lat.texts[m] for m in ms]

    def moments(self, ms, offset=0.0):
        """Adds drift offset and noise to the model moments, as texts."""
        if self.noise:
            g, sd = self.rng.gauss, self.noise
            return [eng(m + offset + g(0.0, sd)) for m in ms]
        if offset:
            return [eng(m + offset) for m in ms]
        return [self.mtext(m) for m in ms]

    def drift_of(self, k):
        return self.drift * k / max(1, self.nforc - 1)

    def forcs(self):
        """FORC k reverses at hmax - k*step and rises to hmax by step.
        Yields (k, field texts, moment texts, calibration moment)."""
        for k in range(self.nforc):
            hv, ht = self.fields(range(k, -1, -1))
            if self.args.off_grid_last and len(hv) >= 4:
                # an overshooting last step: the point stands past the grid's top
                hv[-1] += self.args.off_grid_last * self.fstep
                ht[-1] = self.feng(hv[-1])
            off = self.drift_of(k)
            mt = self.moments(self.model.forc(hv[0], hv), off)
            cal = self.model.calib(float(self.hcal)) + off
            if self.noise:
                cal += self.rng.gauss(0.0, self.noise)
            yield k, ht, mt, cal

    def header_numbers(self):
        """Field limits for the headers: the (Hb, Hc) box that holds the grid."""
        return {
            "Hb1": dec_eng(self.hrmin), "Hb2": dec_eng(self.hmax),
            "Hc1": dec_eng(Decimal(0)), "Hc2": dec_eng((self.hmax - self.hrmin) / 2),
            "HCal": dec_eng(self.hcal), "HNcr": dec_eng(self.step), "HSat": dec_eng(self.hsat),
        }


def fail(msg):
    sys.stderr.write("forcgen: %s\n" % msg)
    sys.exit(2)


# ---------------------------------------------------------------------------
# MicroMag files (FORC and hysteresis loop)

def lakeshore_export_lines(units):
    """The MicroMag-style export of Lake Shore's VSM software: it names
    itself on the third line, and its INSTRUMENT lines follow without the
    block's name line."""
    return [
        "Generated by Lake Shore 8600 series VSM software version 1.3",
        "Configuration       VSM",
        "Temperature control None",
        "Units of measure    " + units,
        "Temperature in      Kelvin",
    ]


def micromag_blocks(g, title, script_lines):
    a = g.args
    hn = g.header_numbers()
    mrange = eng(1.2 * g.model.msat)
    slope = eng(a.slopecorr) if a.slopecorr is not None else "No"
    units = "cgs" if g.cgs else "Hybrid SI"
    lines = [
        "MicroMag 2900/3900 Data File (Series 0016.002)",
        "Direct moment vs. field", SubMode(title),
    ] + (lakeshore_export_lines(units) if a.lakeshore_export else [
        "",
        "INSTRUMENT",
        "Configuration       AGM",
        "Hardware version    0003",
        "Software version    4.1.2",
        "Units of measure    " + units,
        "Temperature in      Celsius",
    ]) + [
        "",
        "PROCESSING",
        "Background subtraction  No",
        "Delta-M processing      No",
        "Demagnetizing factor    No",
        "Normalization           No",
        "Normalization factor    +1.000000E+00",
        "Offset (field)          No",
        "Offset (moment)         No",
        "Pole-saturation         No",
        "Slope correction        " + slope,
        "",
        "SETTINGS",
        "Field range         " + hn["HSat"],
        "Field command       +0.000000E+00",
        "Moment range        " + mrange,
        "Averaging time      +100.0000E-03",
        "Temperature control No",
        "Orientation         +0.000000E+00",
        "Gradient            +1.000000E+00",
        "Probe factor        +1.000000E+00",
        "Probe Q             +57.20000E+00",
        "Probe resonance     +621.5000E+00",
        "",
        "VIEWPORT",
        "Left                " + dec_eng(-g.hmax),
        "Right               " + hn["HSat"],
        "Bottom              " + eng(-1.2 * g.model.msat),
        "Top                 " + mrange,
        "Show X-axis? Yes",
        "Show Y-axis? Yes",
        "",
        "SCRIPT",
    ] + script_lines + [""]
    return block_layout(lines, a.lakeshore_export)


def block_layout(lines, export):
    """Empty lines may stand between the blocks; the words of a block's
    lines may be separated by any white space."""
    out = []
    for i, l in enumerate(lines):
        nxt = lines[i + 1] if i + 1 < len(lines) else None
        if l == "" and isinstance(nxt, str) and nxt.isupper() and i > 3:
            out += ["", Gap("header-gap", blanks=False)]
        elif isinstance(l, str) and i > 3 and l and not l.isupper() and not export:
            out.append(Words(l))
        else:
            out.append(l)
    return out


def column_titles(g):
    # The units line ends in a blank: the reader stops right after the
    # moment unit, and the blank makes it step over the line end to the data.
    lines = ["", Gap("titles-gap")]
    if g.args.adjusted:
        lines += ["  Adjusted        Adjusted", Gap("titles-gap")]
    lines += ["   Field          Moment   ", Gap("titles-gap"),
              Units(g.hunit, g.munit), Gap("units-gap"), Body()]
    return lines


def forc_body(g, lines, calib=True, temp=None):
    """Per FORC: calibration line, empty line, data lines, empty line."""
    hcal = dec_eng(g.hcal)
    lines.append(Body())
    for k, ht, mt, cal in g.forcs():
        if calib:
            lines.append(hcal + "," + g.mtext(cal))
            lines.append(End("calib-blank"))
        if temp is None:
            lines.extend([h + "," + m for h, m in zip(ht, mt)])
        else:
            lines.append("0,0," + temp())
            lines.append(End("calib-blank"))
            lines.extend([h + "," + m + "," + temp() for h, m in zip(ht, mt)])
        lines.append(End("forc-blank"))


def write_micromag(g):
    hn = g.header_numbers()
    n = g.nforc
    script = [
        "Averaging time      +100.0000E-03",
        "Hb1                 " + hn["Hb1"],
        "Hb2                 " + hn["Hb2"],
        "Hc1                 " + hn["Hc1"],
        "Hc2                 " + hn["Hc2"],
        "HCal                " + hn["HCal"],
        "HNcr                " + hn["HNcr"],
        "HSat                " + hn["HSat"],
        "NForc               %d" % n,
        "Number of data      %d" % (g.npoints + n),
        "Number of segments  %d" % (2 * n),
        "Pause at calibration +100.0000E-03",
        "Pause at reversal   +100.0000E-03",
        "Pause at saturation +500.0000E-03",
        "Slew rate           +10.00000E+03",
        "Smoothing           3",
        "Includes Msi(H)? No",
        "Includes hysteresis loop? No",
        "Includes magnetization? No",
    ]
    lines = micromag_blocks(g, "First-order reversal curves", script) + column_titles(g)
    forc_body(g, lines)
    if not g.args.no_end:
        lines.append(END_LINE)
    return lines, {"nforc": n, "ndata_header": g.npoints + n}


def write_hyst(g):
    hn = g.header_numbers()
    top, bottom = dec_eng(g.hmax), dec_eng(g.hrmin)
    seg_pts = g.nsteps + 1
    script = [
        "Averaging time      +100.0000E-03",
        "Hysteresis loop? Yes",
        "Continuous sweep? No",
        "Maximum field       " + top,
        "Field increment     " + hn["HNcr"],
        "HNcr                " + hn["HNcr"],
        "Pause at start      +1.000000E+00",
        "Number of data      %d" % g.npoints,
        "Number of segments  2",
    ]
    pause = "+0.000000E+00"
    table = [
        "Segment   Averaging    Initial       Field         Final         Pause      Final",
        " Number      Time       Field        Increment     Field         Time       Index",
        "              (s)        (%s)          (%s)          (%s)           (s)"
        % (g.hunit, g.hunit, g.hunit),
        "%6d,+100.0000E-03,%s,%s,%s,%s,%d" % (1, top, dec_eng(-g.step), bottom, pause, seg_pts),
        "%6d,+100.0000E-03,%s,%s,%s,%s,%d" % (2, bottom, hn["HNcr"], top, pause, 2 * seg_pts),
    ]
    lines = (micromag_blocks(g, "Hysteresis loop", script) + table + column_titles(g))
    m_down = range(0, g.nsteps + 1)
    m_up = range(g.nsteps, -1, -1)
    hv, ht = g.fields(m_down)
    lines.extend([h + "," + m for h, m in zip(ht, g.moments(g.model.desc(hv)))])
    lines.append(End("segment-blank"))
    hv, ht = g.fields(m_up)
    lines.extend([h + "," + m for h, m in zip(ht, g.moments(g.model.forc(hv[0], hv)))])
    lines.append(End("segment-blank"))
    if not g.args.no_end:
        lines.append(END_LINE)
    return lines, {"nforc": 2, "ndata_header": g.npoints}


# ---------------------------------------------------------------------------
# Keyword headers: the VSM FORC file and the older MicroMag series

def keyword_values(g, sep):
    hn = g.header_numbers()
    return [
        "Averaging time" + sep + "+100.0000E-03",
        "Hb1" + sep + hn["Hb1"],
        "Hb2" + sep + hn["Hb2"],
        "Hc1" + sep + hn["Hc1"],
        "Hc2" + sep + hn["Hc2"],
        "HCal" + sep + hn["HCal"],
        "HNcr" + sep + hn["HNcr"],
        "HSat" + sep + hn["HSat"],
        "NCrv" + sep + "%d" % g.nforc,
        "PauseCal" + sep + "+100.0000E-03",
        "PauseNtl" + sep + "+100.0000E-03",
        "PauseSat" + sep + "+500.0000E-03",
        "SlewRate" + sep + "+10.00000E+03",
        "Smoothing" + sep + "2",
    ]


def measurement_values(g, sep, ndata, temperature):
    a = g.args
    slope = eng(a.slopecorr) if a.slopecorr is not None else "N/A"
    return [
        "Field range" + sep + dec_eng(g.hsat),
        "Moment range" + sep + eng(1.2 * g.model.msat),
        "Temperature" + sep + temperature,
        "Orientation" + sep + "+0.000000E+00",
        "Elapsed time" + sep + eng(0.35 * (g.npoints + 2 * g.nforc)),
        "Slope corr." + sep + slope,
        "Saturation" + sep + eng(g.model.msat),
        "NData" + sep + "%d" % ndata,
    ]


def keyword_layout(lines, first):
    """A keyword header is read word by word up to its NData line: empty
    and blank lines may stand before every line from line `first` on, and
    blanks and tabs before a keyword and around its "="."""
    out = lines[:first]
    for l in lines[first:]:
        out += [Gap("keyword-gap"), Keyword(l) if " = " in l else l]
    return out


def vsm_ndata(g):
    """Points plus one dummy calibration line per FORC; or 99999 ("not
    known") with --ndata-unknown, which makes the reader estimate it from the
    Hb, Hc box (the estimate is reported, it must exceed the points)."""
    if not g.args.ndata_unknown:
        return g.npoints + g.nforc, None
    step = float(g.step)
    nb = (float(g.hmax) - float(g.hrmin)) / step + 2
    nc = float((g.hmax - g.hrmin) / 2) / step + 4
    return 99999, int(math.ceil(2 * nc * (nc / 2 + nb)))


def temperatures(rng):
    """Temperature readings near 300 K, from a cycled pool: drawing one per
    line would cost a third of the run time for a million points."""
    pool = [eng(300.0 + rng.gauss(0.0, 0.02)) for _ in range(997)]
    state = [0]

    def next_temp():
        state[0] = (state[0] + 1) % 997
        return pool[state[0]]
    return next_temp


def write_vsmforc(g):
    ndata, estimate = vsm_ndata(g)
    units = "cgs" if g.cgs else "Hybrid SI"
    lines = [
        ";Quantum Design VSM FORC",
        "First-order reversal curves",
        '"%s"' % g.args.description.replace('"', "'"),
        "3/14/2016  10:22:31",
        "Configuration = VSM",
        "Software version = 1.5.11",
        "Units of measure " + units,
    ] + keyword_values(g, " = ") + measurement_values(g, " = ", ndata, "+300.0000E+00")
    lines = keyword_layout(lines, 2)
    # the reader skips the line after the NData line unread
    lines.append("Field (%s),Moment (%s),Temperature (K)" % (g.hunit, g.munit))
    forc_body(g, lines, calib=False, temp=temperatures(g.rng))
    if not g.args.no_end:
        lines.append("End of data")
    info = {"nforc": g.nforc, "ndata_header": ndata}
    if estimate is not None:
        info["ndata_estimate"] = estimate
    return lines, info


def write_series15(g):
    units = "cgs" if g.cgs else "Hybrid SI"
    first = "MicroMag 2900/3900 Data File (Series 0015)"
    lines = [first + "First-order reversal curves"] if g.args.title_same_line else [
        first, "First-order reversal curves"]
    ndata = g.npoints + g.nforc
    lines += [
        "Configuration     :  AGM",
        "Hardware version  :  0002",
        "Software version  :  3.52",
        "Units of measure  :  " + units,
        "Temperature in    :  Celsius",
        "03/14/2001  09:41",
        '"%s"' % g.args.description.replace('"', "'"),
        "",
    ] + keyword_values(g, " = ") + [""] + measurement_values(g, " = ", ndata, "N/A")
    lines = keyword_layout(lines, 2) + [""]
    forc_body(g, lines)
    if not g.args.no_end:
        lines.append(END_LINE)
    return lines, {"nforc": g.nforc, "ndata_header": ndata}


# ---------------------------------------------------------------------------
# Comma-separated VSM data file

CSV_COLUMNS = ["Comment", "Time Stamp (sec)", "Temperature (K)", "Magnetic Field (%s)",
               "Moment (%s)", "M. Std. Err. (%s)", "Transport Action", "Averaging Time (sec)",
               "Frequency (Hz)", "Peak Amplitude (mm)"]


def write_vsmcsv(g):
    ncol = len(CSV_COLUMNS)
    cols = [c % g.hunit if "Field" in c else (c % g.munit if "(%s)" in c else c)
            for c in CSV_COLUMNS]
    tail_empty = "," * (ncol - 1)
    slope = g.args.slopecorr if g.args.slopecorr is not None else 0.0

    def comment(text):
        return '"%s"' % text + tail_empty

    lines = [
        "[Header]",
        "; VSM Data",
        "; Copyright (c) 2016 Quantum Design, Inc. All rights reserved.",
        "TITLE,%s" % g.args.description.replace(",", ";"),
        "BYAPP,VSM,1.5.11",
        "INFO,Synthetic sample,SAMPLE_MATERIAL",
        "INFO,2.5 memu,SAMPLE_MASS",
        "FILEOPENTIME,1458000000.000,3/14/2016,10:20 AM",
        "DATATYPE,COMMENT,1",
        "DATATYPE,TIME,2",
        "STARTUPAXIS,X,4",
        "STARTUPAXIS,Y1,5",
        "[Data]",
        ",".join(cols),
    ]
    # empty lines may stand among the comment rows up to the first FORC
    for text in ("FORC measurement", "NFORC:%d" % g.nforc, "NDATA %d" % g.npoints,
                 "HNCR %s" % eng(float(g.step)), "SLOPECORR %s" % eng(slope)):
        lines += [Gap("comment-gap", blanks=False), comment(text)]
    lines += [Gap("comment-gap", blanks=False), Body()]
    temp = temperatures(g.rng)
    temps = [temp() for _ in range(997)]
    err = eng(0.3 * g.noise) if g.noise else "+0.000000E+00"
    tail = "," + err + ",1,0.1,40,2"
    count = [0]

    def rows(hs, ms):
        i0 = count[0]
        count[0] += len(hs)
        return [",%d.%02d0,%s,%s,%s%s" % (divmod(145800012300 + 35 * i, 100)
                                          + (temps[i % 997], h, m, tail))
                for i, h, m in zip(range(i0, i0 + len(hs)), hs, ms)]

    hsat = dec_eng(g.hsat)
    for k, ht, mt, cal in g.forcs():
        # the saturation point measured before each FORC stands outside it
        lines.extend(rows([hsat], [eng(g.model.msat + g.drift_of(k))]))
        lines.append(comment("BEGINFORC"))
        lines.extend(rows(ht, mt))
        lines.append(comment("ENDFORC"))
    return lines, {"nforc": g.nforc, "ndata_header": g.npoints, "hcol": 3, "mcol": 4}


# ---------------------------------------------------------------------------
# Lake Shore 8600-series VSM FORC file (ISO-8859-1, the instrument's CR LF
# with --crlf): '#' sections, "Key: value" lines, a data table line with the
# units, a column row, then per FORC k a calibration segment 2k of one
# reading and the FORC as segment 2k+1, each followed by an empty line.

LAKESHORE_COLUMNS = ("Step,Iteration,Segment,%s [%s],Moment (m) [%s],Time Stamp [s],"
                     "Field Status,Moment (m) Status")


def full_precision(x):
    """A double as the instrument prints it: every digit, E for exponents."""
    return repr(float(x)).replace("e", "E")


def lakeshore_flags(g):
    """Rows left out as flagged: FORC readings past the reversal point (the
    first point of every FORC stays good), as a set of point indices."""
    n = g.args.flagged or 0
    # point index p of FORC k, row i: the FORCs before k hold k(k+1)/2 points
    eligible = [k * (k + 1) // 2 + i for k in range(g.nforc) for i in range(1, k + 1)]
    if n > len(eligible):
        fail("--flagged %d: only %d readings past the reversal points" % (n, len(eligible)))
    return set(g.rng.sample(eligible, n))


def write_lakeshore(g):
    si = not g.cgs
    hunit, munit = ("T", "A\xb7m\xb2") if si else ("Oe", "emu")

    def field(d, sub="mT"):
        """A header field in the unit the software writes: mT (or T) in SI."""
        if not si:
            return "%s Oe" % format(d.normalize(), "f")
        v = d * 1000 if sub == "mT" else d
        return "%s %s" % (format(v.normalize(), "f"), sub)

    hc_max = (g.hmax - g.hrmin) / 2
    lines = [
        "#RUN ON SOFTWARE VERSION:",
        "1.3",
        "#FIELD CONFIGURATIONS",
        "Magnet: EM4-HVA",
        "Power supply: 643",
        "Coil set name: Standard",
        "Moment X calibration value: -0.0854 A\xb7m\xb2/volt",
        "#SAMPLE SETTINGS",
        "ID: " + g.args.description,
        "Volume: 1.00000 cm\xb3",
        "Mass: 1.00000 g",
        "Demagnetization factor: 0.00000 in SI \xb50H",
        "#FORC MEASUREMENT",
        "#ACQUISITION SETUP",
        "Saturation field: " + field(g.hsat, "T"),
        "FORC type: Classic",
        "Max Hc field: " + field(hc_max),
        "Max Hu field: " + field(g.hmax),
        "Min Hu field: " + field(g.hrmin),
        "Pause at calibration field: 1 s",
        "Number of FORCs: %d" % g.nforc,
        "Pause at saturation field: 0.1 s",
        "Pause at reversal fields: 1 s",
        "Field step size: " + field(g.step),
        "Averaging time: 0.1 s",
        "#ADVANCED ACQUISITION SETUP",
        "Field approach: Linear",
        "#DISPLAY SETUP",
        "X axis: Field",
        "START TIME: 09/19/2023 12:12:00.401 PM",
        "FINISH TIME: 09/19/2023 04:40:12.116 PM",
        "#DATA: 1",
        "##DATA TABLE Moment (m) [%s] vs Field (%s) [%s]" % (munit, "\xb50H" if si else "H", hunit),
        LAKESHORE_COLUMNS % ("Field (\xb50H)" if si else "Field (H)", hunit, munit),
    ]
    # empty lines may stand in the header; the rows follow the column row
    lines = [x for l in lines for x in ((l, Gap("header-gap")) if l.startswith("#") and
                                        not l.startswith("##") else (l,))] + [Body()]
    flagged = lakeshore_flags(g)
    body = []
    step, t, p = 0, 0.0, 0
    hcal = full_precision(g.hcal)
    for k in range(g.nforc):
        hv, _ = g.fields(range(k, -1, -1))
        off = g.drift_of(k)
        ms = g.model.forc(hv[0], hv)
        cal = g.model.calib(float(g.hcal)) + off
        if g.noise:
            cal += g.rng.gauss(0.0, g.noise)
        step += 1
        body.append("%d,0,%d,%s,%s,%.3f,GOOD,GOOD" % (step, 2 * k, hcal, full_precision(cal), t))
        body += [End("segment-blank"), Gap("segment-gap")]
        t += 1.2
        for h, m in zip(hv, ms):
            m += off
            if g.noise:
                m += g.rng.gauss(0.0, g.noise)
            status = "GOOD,GOOD"
            if p in flagged:
                status = "GOOD,INVALID" if p % 2 else "OUT OF RANGE,GOOD"
            step += 1
            body.append("%d,0,%d,%s,%s,%.3f,%s" % (step, 2 * k + 1, full_precision(h),
                                                   full_precision(m), t, status))
            t += 0.15
            p += 1
        body.append(End("segment-blank"))
        if k + 1 < g.nforc:
            body.append(Gap("segment-gap"))
    g.npoints -= len(flagged)
    rows = sum(1 for x in body if not isinstance(x, Gap))
    return lines + body, {"nforc": g.nforc, "ndata_header": rows, "flagged": len(flagged)}


# ---------------------------------------------------------------------------
# MicroMag multiple-segment files: the measurement as a table of segments
# (averaging time, initial field, field increment, final field, pause, final
# index = readings so far) and the readings segment by segment. Per FORC k
# (from 1: FORC 0 would reverse at the calibration field): a calibration
# segment of one reading, a ramp to the reversal field with none, then
# irregular: the reversal reading and sweep segments up to Hmax whose steps
# double (3 grid steps, then 3 of two, ...), neighbours sharing their join;
# remanence: for every field of the FORC a step out to it (one reading) and
# a return to zero (one reading: the remanent moment).

def segment_table(g, segments):
    """The SCRIPT block's table: title lines, then a row per segment."""
    u = g.hunit
    rows = [
        "Segment   Averaging      Initial        Field         Final                    Final ",
        " Number      Time         Field       Increment       Field         Pause      Index ",
        "             (s)           (%s)           (%s)           (%s)           (s)     " % (u, u, u),
    ]
    index = 0
    for n, (initial, final, readings) in enumerate(segments, 1):
        index += len(readings)
        inc = abs(final - initial)
        rows.append("%07d,+200.0000E-03,%s,%s,%s,+200.0000E-03,%07d"
                    % (n, g.feng(initial), g.feng(inc), g.feng(final), index))
    return rows, index


def irregular_sweep(k):
    """Grid indices of FORC k's sweep, from k (its reversal) down to 0
    (Hmax), as segments whose stride doubles; neighbours share their join."""
    parts, m, stride = [], k, 1
    while m > 0:
        run = min(3, m // stride) or 1
        stride = min(stride, m)
        seg = [m - i * stride for i in range(run + 1)]
        parts.append(seg)
        m = seg[-1]
        stride *= 2
    return parts


def write_multiseg(g, remanence):
    lat, hcal = g.lat, float(g.hcal)
    segments, npoints = [], 0   # (initial, final, [(H text, M text)])
    reversals = range(1, g.nforc)
    for k in reversals:
        off = g.drift_of(k)
        cal = g.model.calib(hcal) + off + (g.rng.gauss(0.0, g.noise) if g.noise else 0.0)
        segments.append((hcal, hcal, [(lat.texts[0], g.mtext(cal) if not g.noise else eng(cal))]))
        hr = lat.values[k]
        segments.append((hcal, hr, []))
        if not remanence:
            hv, ht = g.fields([k])
            segments.append((hr, hr, list(zip(ht, g.moments(g.model.forc(hr, hv), off)))))
            for seg in irregular_sweep(k):
                hv, ht = g.fields(seg)
                ms = g.moments(g.model.forc(hr, hv), off)
                segments.append((lat.values[seg[0]], lat.values[seg[-1]], list(zip(ht, ms))))
                npoints += len(seg) - 1
            npoints += 1
            continue
        ms_grid = list(range(k, -1, -1))
        hv, ht = g.fields(ms_grid)
        infield = g.moments(g.model.forc(hr, hv), off)
        rem_model = (g.model.remanence if isinstance(g.model, HysteronModel)
                     else lambda r, hs: preisach_remanence(g.model, r, hs))
        rem = g.moments(rem_model(hr, hv), off)
        prev = hr
        for h, htext, mi, mr in zip(hv, ht, infield, rem):
            segments.append((prev, h, [(htext, mi)]))
            zero = g.feng(g.rng.uniform(-1e-4, 1e-4) * float(g.hmax)) if g.jitter else "+0.000000E+00"
            segments.append((h, 0.0, [(zero, mr)]))
            prev = 0.0
        npoints += len(ms_grid)
    table, ndata = segment_table(g, segments)
    script = [
        "Averaging time      +200.0000E-03",
        "HNcr                " + dec_eng(g.step),
        "Number of segments  %d" % len(segments),
        "Number of data      %d" % ndata,
    ] + table
    lines = micromag_blocks(g, "Multiple segments", script)
    lines += ["   ", "    Field         Moment   ", Units(g.hunit, g.munit), Body()]
    for _, _, readings in segments:
        if readings:
            lines.extend(h + "," + m for h, m in readings)
            lines.append(End("segment-blank"))
    if not g.args.no_end:
        lines.append(END_LINE)
    g.npoints = npoints
    info = {"nforc": len(reversals), "ndata_header": ndata, "segments": len(segments),
            "remanence": remanence}
    return lines, info


WRITERS = {"micromag": write_micromag, "hyst": write_hyst, "vsmforc": write_vsmforc,
           "vsmcsv": write_vsmcsv, "series15": write_series15, "lakeshore": write_lakeshore,
           "irforc": lambda g: write_multiseg(g, False), "remforc": lambda g: write_multiseg(g, True)}


# ---------------------------------------------------------------------------

def decimal_arg(text):
    try:
        d = Decimal(text)
    except InvalidOperation:
        raise argparse.ArgumentTypeError("not a number: %r" % text)
    if not d.is_finite():
        raise argparse.ArgumentTypeError("not a finite number: %r" % text)
    return d


def hysteron_arg(text):
    parts = text.split(",")
    if len(parts) != 3:
        raise argparse.ArgumentTypeError("expected Hlo,Hhi,ms, got %r" % text)
    return tuple(decimal_arg(p) for p in parts)


def _join_negative_values(argv, parser):
    """Lets option values begin with a minus ("--hysteron -100,300,1e-3"),
    which argparse would otherwise take for an option of their own."""
    takes_value = {s for act in parser._actions if act.nargs is None and act.option_strings
                   for s in act.option_strings}
    out, i = [], 0
    while i < len(argv):
        arg = argv[i]
        nxt = argv[i + 1] if i + 1 < len(argv) else ""
        if arg in takes_value and len(nxt) > 1 and nxt[0] == "-" and (nxt[1].isdigit()
                                                                       or nxt[1] == "."):
            out.append(arg + "=" + nxt)
            i += 2
        else:
            out.append(arg)
            i += 1
    return out


def mix_arg(text):
    """C:W:P,... : coercivity centre and interaction width (fractions of
    hmax) and proportion of each ensemble; the proportions sum to one."""
    parts = []
    for item in text.split(","):
        try:
            c, w, p = (float(v) for v in item.split(":"))
        except ValueError:
            raise argparse.ArgumentTypeError("give CENTRE:WIDTH:PROPORTION,... not '%s'" % item)
        if not (0 < c < 0.85 and 0 < w < 0.85 and 0 <= p <= 1):
            raise argparse.ArgumentTypeError(
                "'%s': the centre and width lie above 0 and below 0.85, the proportion in 0..1" % item)
        parts.append((c, w, p))
    if abs(sum(p for _, _, p in parts) - 1) > 1e-9:
        raise argparse.ArgumentTypeError("the proportions of '%s' do not sum to one" % text)
    return parts


def parse_args(argv):
    p = argparse.ArgumentParser(
        description="Write a synthetic FORC measurement file and print its counts as JSON.")
    p.add_argument("--kind", required=True, choices=KINDS)
    p.add_argument("--points", required=True, type=int,
                   help="about this many points (the FORC count is chosen to match)")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--units", choices=("cgs", "hybrid"), default="cgs",
                   help="cgs (Oe, emu) or Hybrid SI (T, Am2); field options are in these units")
    p.add_argument("--am2", action="store_true",
                   help='Hybrid SI moment unit written "Am2" instead of "Am" and byte 0xB2')
    p.add_argument("--crlf", action="store_true", help="CR LF line ends")
    p.add_argument("--hysteron", type=hysteron_arg, metavar="Hlo,Hhi,ms",
                   help="one rectangular hysteron on an exact grid instead of the ensemble")
    p.add_argument("--hmax", type=decimal_arg, help="highest field (default 1000 Oe, 0.1 T)")
    p.add_argument("--step", type=decimal_arg,
                   help="field step (default: the grid reaches down to about -hmax)")
    p.add_argument("--drift", type=float,
                   help="moment drift over the whole run, as a fraction of the moment scale")
    p.add_argument("--noise", type=float,
                   help="moment noise (sd) as a fraction of the moment scale (default 2e-4)")
    p.add_argument("--field-jitter", type=float,
                   help="field error, up to this fraction of the step (default 0.002)")
    p.add_argument("--nhyst", type=int, default=20000, help="hysterons of the ensemble")
    p.add_argument("--hc-centre", type=float, default=0.3, metavar="F",
                   help="median coercivity of the ensemble, a fraction of hmax (default 0.3)")
    p.add_argument("--interaction", "--interaction-width", type=float, default=0.06, metavar="F",
                   help="interaction-field width (sd) of the ensemble, a fraction of hmax (default 0.06)")
    p.add_argument("--mix", type=mix_arg, metavar="C:W:P,...",
                   help="a mixture of ensembles instead of one: coercivity centre and interaction "
                        "width (fractions of hmax) and proportion of magnetization of each, the "
                        "proportions summing to one")
    p.add_argument("--model-seed", type=int,
                   help="with --mix: seed of the ensembles (default --seed), so that mixtures of "
                        "other proportions and noise share them")
    p.add_argument("--off-grid-last", type=float, metavar="F",
                   help="last point of every FORC of four points or more F steps past the grid "
                        "(its moment at that field); micromag, vsmforc, series15, vsmcsv")
    p.add_argument("--slopecorr", type=float,
                   help="slope correction the header announces (default: none)")
    p.add_argument("--ndata-unknown", action="store_true",
                   help="vsmforc: NData = 99999, the reader estimates it")
    p.add_argument("--adjusted", action="store_true",
                   help='micromag, hyst: an "Adjusted" title line before the "Field" line')
    p.add_argument("--title-same-line", action="store_true",
                   help="series15: the title directly after the first line's parenthesis")
    p.add_argument("--flagged", type=int,
                   help="lakeshore: this many readings flagged (a status other than GOOD)")
    p.add_argument("--lakeshore-export", action="store_true",
                   help="micromag, hyst: the header of Lake Shore's MicroMag-style export")
    p.add_argument("--no-end", action="store_true",
                   help="leave out the line that ends the data (not for vsmcsv)")
    p.add_argument("--description", default="Synthetic FORC sample",
                   help="sample description written into the header")
    p.add_argument("--layout", default="plain",
                   help="white space of the file: plain (as the instruments write it), variants "
                        "(every layout rule of the kind), random (rules and places chosen by "
                        "--layout-seed), or rules by name, comma-separated: "
                        + "; ".join("%s: %s" % (k, ",".join(r)) for k, r in forc_layout.RULES.items()))
    p.add_argument("--layout-seed", type=int, default=1,
                   help="seed of the layout's choices (the numbers keep --seed)")
    p.add_argument("-o", "--output", required=True, help="file to write")
    a = p.parse_args(_join_negative_values(argv, p))
    if a.flagged is not None and (a.kind != "lakeshore" or a.flagged < 0):
        p.error("--flagged needs --kind lakeshore and a count of at least 0")
    if a.lakeshore_export and a.kind not in ("micromag", "hyst"):
        p.error("--lakeshore-export is for --kind micromag or hyst")
    if a.off_grid_last is not None and (not 0 < a.off_grid_last <= 2 or a.hysteron is not None
                                        or a.kind not in ("micromag", "vsmforc", "series15", "vsmcsv")):
        p.error("--off-grid-last needs 0 < F <= 2, the ensemble and --kind micromag, vsmforc, series15 or vsmcsv")
    if a.points < 3:
        p.error("--points must be at least 3")
    try:
        forc_layout.rules_of(a.kind, a.layout, random.Random(0))
    except ValueError as e:
        p.error("--layout: %s" % e)
    if a.nhyst < 1:
        p.error("--nhyst must be at least 1")
    if not (0 < a.hc_centre < 0.85 and 0 < a.interaction < 0.85):
        p.error("--hc-centre and --interaction lie above 0 and below 0.85")
    if (a.mix is not None or a.model_seed is not None) and a.hysteron is not None:
        p.error("--mix and --model-seed are for the ensemble, not --hysteron")
    if a.mix is not None and a.kind == "remforc":
        p.error("--mix is not for --kind remforc (its remanence is taken from one ensemble)")
    if a.field_jitter is not None and not 0 <= a.field_jitter <= 0.25:
        p.error("--field-jitter must lie in 0..0.25 (fields must rise by more than 5% of a step)")
    for name in ("noise", "drift"):
        v = getattr(a, name)
        if v is not None and not math.isfinite(v):
            p.error("--%s must be a finite number" % name)
    if a.noise is not None and a.noise < 0:
        p.error("--noise must not be negative")
    if a.slopecorr is not None and not math.isfinite(a.slopecorr):
        p.error("--slopecorr must be a finite number")
    return a


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    g = Measurement(args)
    lines, info = WRITERS[args.kind](g)
    data = forc_layout.render(args.kind, lines, args.layout, args.layout_seed, args.crlf)
    with open(args.output, "wb") as f:
        f.write(data)
    report = {"kind": args.kind, "file": args.output, "nforc": info.pop("nforc"),
              "npoints": g.npoints, "ndata_header": info.pop("ndata_header"),
              "hncr": float(g.step), "hmax": float(g.hmax), "units": args.units,
              "hunit": g.hunit, "munit": g.munit}
    if not g.hyst_kind:
        report["hrmin"] = float(g.hrmin)
        report["drift_total"] = g.drift
    report.update(info)
    if args.hysteron is not None and not g.hyst_kind:
        report["cell"] = g.cell
    print(json.dumps(report))


if __name__ == "__main__":
    main()
