"""A small reader of the data-file layouts, written from their grammar and
kept apart from the program, so that the generator can be checked without a
build: it reads words, numbers and lines the way a C++ text stream does, and
stops (ReadError) wherever the program would stop with a fatal error."""

import math
import re
import struct

HUNITS = ("Oe", "T")
MUNITS = ("emu", "Am\xb2")
_NUM = re.compile(r"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?")
_UINT = re.compile(r"\+?\d+")
_WS = " \t\n\v\f\r"


class ReadError(Exception):
    pass


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def check(word, keyword):
    if not word.startswith(keyword):
        raise ReadError("CheckScript: begins %s, should be %s" % (word, keyword))


class Stream:
    """Text stream over the bytes of a file; CR before LF is dropped."""

    def __init__(self, data):
        self.s = data.replace(b"\r\n", b"\n").decode("latin-1")
        self.i = 0

    def eof(self):
        return self.i >= len(self.s)

    def peek(self):
        return self.s[self.i] if self.i < len(self.s) else ""

    def get(self):
        if self.eof():
            raise ReadError("end of file")
        self.i += 1
        return self.s[self.i - 1]

    def getline(self):
        if self.eof():
            raise ReadError("end of file reading a line")
        j = self.s.find("\n", self.i)
        if j < 0:
            j = len(self.s)
        line, self.i = self.s[self.i:j], j + 1
        return line

    def upto(self, ch):
        j = self.s.find(ch, self.i)
        if j < 0:
            raise ReadError("no %r" % ch)
        text, self.i = self.s[self.i:j], j + 1
        return text

    def skipws(self):
        while self.i < len(self.s) and self.s[self.i] in _WS:
            self.i += 1

    def word(self):
        self.skipws()
        j = self.i
        while j < len(self.s) and self.s[j] not in _WS:
            j += 1
        if j == self.i:
            raise ReadError("end of file reading a word")
        w, self.i = self.s[self.i:j], j
        return w

    def _match(self, rx, what):
        self.skipws()
        m = rx.match(self.s, self.i)
        if not m:
            raise ReadError("no %s at %r" % (what, self.s[self.i:self.i + 20]))
        self.i = m.end()
        return m.group(0)

    def num(self):
        return float(self._match(_NUM, "number"))

    def uint(self):
        return int(self._match(_UINT, "integer"))

    def nonws(self):
        self.skipws()
        return self.get()

    def csvfield(self):
        """Field up to a comma or newline; True when it ended its line."""
        j = self.i
        while j < len(self.s) and self.s[j] not in ",\n":
            j += 1
        field = self.s[self.i:j]
        at_nl = j < len(self.s) and self.s[j] == "\n"
        self.i = j + 1
        return field, at_nl


class Result:
    def __init__(self):
        self.mode = None
        self.units = 0
        self.nforc_header = 0
        self.ndata = 0
        self.nsegs = 0
        self.hncr = 0.0
        self.slope = None
        self.forcs = []      # list of (fields, moments) of kept points
        self.calib = []      # (H, M) of each calibration line
        self.dropped = 0
        self.capacity = 0
        self.hcol = self.mcol = -1


# -- headers ---------------------------------------------------------------

def _block_lines(st, name, on_line):
    check(st.getline(), name)
    while True:
        if st.eof():
            raise ReadError("end of file inside " + name)
        c = st.peek()
        if c != "\n":
            on_line(c)
        st.getline()
        if c == "\n":
            return


def _skip_block(st):
    while not st.eof() and st.getline() != "":
        pass


def _read_script(st, r):
    while True:
        if st.eof():
            raise ReadError("Bad input file in ReadSCRIPT")
        c = st.peek()
        if c == "H":
            w = st.word()
            c2 = w[1:2]
            if c2 == "C":
                check(w, "HCal"); st.num()
            elif c2 == "N":
                check(w, "HNcr"); r.hncr = st.num()
            elif c2 == "S":
                check(w, "HSat"); st.num()
            elif c2 == "b":
                if w[2:3] == "1":
                    st.num()
            elif c2 == "c":
                pass
            elif c2 == "y":
                check(w, "Hysteresis")
                if r.mode != 0:
                    raise ReadError("word %sonly allowed here in PMC_Hyst mode!" % w)
                check(st.word(), "loop?")
                w2 = st.word()
                check("Y" + w2[1:], "Yes")
            else:
                raise ReadError("Unrecognized character in " + w)
        elif c == "N":
            w = st.word()
            if w[1:2] == "F":
                if r.mode == 0:
                    raise ReadError("word %s not allowed in PMC_Hyst mode" % w)
                check(w, "NForc"); r.nforc_header = st.uint()
            elif w[1:2] == "u":
                check(w, "Number")
                w2, w3 = st.word(), st.word()
                check(w2, "of")
                if w3[:1] == "d":
                    check(w3, "data"); r.ndata = st.uint()
                elif w3[:1] == "s":
                    check(w3, "segments"); r.nsegs = st.uint()
                else:
                    raise ReadError("Unrec. line:" + w + w2 + w3)
            else:
                raise ReadError("Unrecognized character in " + w)
        elif c == "I":
            w, w2, w3 = st.word(), st.word(), st.word()
            if w2[:1] == "M":
                check(w2, "Msi(H)?"); check(w3, "No")
            elif w2[:1] == "h":
                check(w, "Includes"); check(w2, "hysteresis"); check(w3, "loop?")
                check(st.word(), "No")
            elif w2[:1] == "m":
                check(w2, "magnetization?"); check(w3, "No")
            else:
                raise ReadError("Unrec. char after 'Includes'")
        st.getline()
        if c == "\n":
            break
    if r.nforc_header == 0:
        r.nforc_header = 50
    if r.mode == 0:
        check(st.getline(), "Segment   Averaging")
        check(st.getline(), " Number      Time")
        check(st.word(), "(s)")
        st.getline()
        for seg in range(1, r.nsegs + 1):
            n = st.uint()
            for _ in range(6):
                if st.nonws() in _WS:
                    raise ReadError("blank separator")
                st.num()
            st.getline()
            if n != seg:
                raise ReadError("Segment number wrong")
    w = st.word()
    if w[:1] == "A":
        check(w, "Adjusted"); st.getline(); w = st.word()
    check(w, "Field")
    st.getline()
    check(st.word(), "(" + HUNITS[r.units] + ")")
    mu = st.word()
    if not (r.units == 1 and mu.startswith("(Am2)")):  # plain "Am2" passes too
        check(mu, "(" + MUNITS[r.units] + ")")


def _micromag_header(st, r):
    check(st.upto(";"), "Direct moment vs. field")
    st.skipws()
    sub = st.getline()
    if sub[:1] == "F":
        check(sub, "First-order"); r.mode = 1
    elif sub[:1] == "H":
        check(sub, "Hysteresis loop"); r.mode = 0
    else:
        raise ReadError("Bad SubMode in file" + sub)
    st.getline()

    def instrument(c):
        if c == "U":
            for k in ("Units", "of", "measure"):
                check(st.word(), k)
            w = st.word()
            if w[:1] == "H":
                check(w, "Hybrid"); check(st.word(), "SI"); r.units = 1
            elif w[:1] == "c":
                check(w, "cgs"); r.units = 0
            else:
                raise ReadError("Unrecognized unit system")

    def processing(c):
        if c == "S":
            check(st.word(), "Slope"); check(st.word(), "correction")
            st.skipws()
            if st.peek() == "N":
                check(st.word(), "No")
            else:
                r.slope = st.num()

    def viewport(c):
        if c in "LRBT":
            check(st.word(), {"L": "Left", "R": "Right", "B": "Bottom", "T": "Top"}[c])
            st.num()
        elif c == "S":
            check(st.word(), "Show")
        else:
            raise ReadError("Unrec. char in VIEWPORT block")

    while True:
        c = st.peek()
        if c in ("C", "M"):
            _skip_block(st)
        elif c == "I":
            _block_lines(st, "INSTRUMENT", instrument)
        elif c == "P":
            _block_lines(st, "PROCESSING", processing)
        elif c == "V":
            _block_lines(st, "VIEWPORT", viewport)
        elif c == "S":
            line = st.getline()
            if line[1:2] in ("A", "E"):
                _skip_block(st)
            elif line[1:2] == "C":
                check(line, "SCRIPT")
                _read_script(st, r)
                return
            else:
                raise ReadError("Unrecognized block header " + line)
        elif c == "\n":
            st.getline()
        else:
            raise ReadError("in AGM file line, Unrecognized 1st character %r" % c)


def _keyword_header(st, r):
    """The VSM FORC header (with the older MicroMag series' ':' lines too)."""
    hb = {"Hb1": 0.0, "Hb2": 0.0, "Hc1": 0.0, "Hc2": 0.0}
    smoothing = 0

    def value():
        check(st.word(), "=")
        return st.num()

    while True:
        w = st.word()
        c = w[0]
        if c == "H" and w[1:2] == "N":
            check(w, "HNcr"); r.hncr = value()
        elif c == "H" and w[1:2] in ("b", "c"):
            if w[2:3] not in ("1", "2"):
                raise ReadError("Bad char after H%s: %s" % (w[1], w))
            hb[w[:3]] = value()
        elif c == "N" and w[1:2] == "C":
            check(w, "NCrv"); check(st.word(), "="); r.nforc_header = st.uint()
        elif c == "N" and w[1:2] == "D":
            check(w, "NData"); check(st.word(), "="); r.ndata = st.uint()
            if r.ndata == 99999:
                if hb["Hc2"] == 0:
                    raise ReadError("NData=99999 and can't estimate from Hb,Hc!")
                r.ndata = 0
            st.getline()
            st.getline()
            break
        elif c == "S" and w[3:4] == "o":
            check(w, "Smoothing"); check(st.word(), "="); smoothing = int(st.num())
        elif c == "S" and w[3:4] == "p":
            check(w, "Slope"); check(st.word(), "corr."); check(st.word(), "=")
            st.get()
            if st.peek() != "N":
                r.slope = st.num()
        elif c == "U":
            st.word()
            check(st.word(), "measure")
            if r.mode == 3:
                u = st.word()
                if u != "cgs":
                    raise ReadError("Unrecognized units " + u)
        elif c == "F":
            if w[2:3] == "e":
                check(w, "Field")
            elif w[2:3] == "r":
                check(w, "First-order")
            else:
                raise ReadError("Unrecognized command in data file:" + w)
        elif c in "ACEMOP":
            check(w, {"A": "Averaging", "C": "Configuration", "E": "Elapsed", "M": "Moment",
                      "O": "Orientation", "P": "Pause"}[c])
        elif c == "S":
            need = {"t": "Software", "u": "Saturation", "w": "SlewRate"}.get(w[3:4])
            if need:
                check(w, need)
        elif c in "THN" or c in "123456789\"":
            pass
        elif c == "0" and r.mode == 15:
            pass  # the older series writes dates with a leading zero
        else:
            raise ReadError("Unrecognized line " + w)
        st.getline()
    if r.ndata == 0 and hb["Hc2"] > 0:
        if hb["Hc1"] != 0:
            raise ReadError("Hc1!=0!")
        nb = f32(f32(hb["Hb2"] - hb["Hb1"]) / f32(r.hncr) + smoothing)
        nc = f32(f32(hb["Hc2"]) / f32(r.hncr) + 2 * smoothing)
        r.ndata = int(math.ceil(2.0 * nc * (nc / 2.0 + nb)))


def _csv_header(st, r):
    check(st.getline(), "; VSM Data")
    check(st.getline(), "; Copyright")
    column_row = False
    while True:
        line = st.getline()
        if line == "":
            break
        need = {"I": "INFO", "F": "FILEOPENTIME", "D": "DATATYPE", "B": "BYAPP",
                "S": "STARTUPAXIS", "T": "TITLE,", "[": "[Data]"}.get(line[0])
        if need:
            check(line, need)
        if line[0] == "[":
            column_row = True
            break
    if column_row:
        k = 0
        while True:
            field, at_nl = st.csvfield()
            if field.startswith("Magnetic"):
                rest = field[len("Magnetic"):]
                if not rest.startswith(" Field "):
                    raise ReadError("'Magnetic' line bad:" + field)
                unit = rest[len(" Field "):]
                if unit == "(Oe)":
                    r.units = 0
                elif unit == "(T)":
                    r.units = 1
                else:
                    raise ReadError("Unrecognized field units")
                r.hcol = k
            elif field.startswith("Moment"):
                if field[len("Moment"):] == " (emu)" and r.units != 0:
                    raise ReadError("Moment units wrong")
                r.mcol = k
            k += 1
            if at_nl:
                break
        if r.hcol < 0:
            raise ReadError("Found no H column")
        if r.mcol < 0:
            raise ReadError("Found no M column")
    while True:
        field, _ = st.csvfield()
        if not st.eof():
            st.getline()
        if field == "":
            if st.eof():
                return
            continue
        if field[0] != '"':
            raise ReadError("non-comment before FORCs:" + field)
        body = field[1:]
        lead = re.compile(r"\s*([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)")
        if body.startswith("NFORC"):
            m = lead.match(body[5:].replace(":", " ", 1) if body[5:6] == ":" else body[5:])
            r.nforc_header = int(float(m.group(1))) if m else 0
        elif body.startswith("NDATA"):
            m = lead.match(body[5:])
            r.ndata = int(m.group(1)) if m and re.fullmatch(r"[+-]?\d+", m.group(1)) else 0
        elif body.startswith("HNCR"):
            m = lead.match(body[4:])
            r.hncr = float(m.group(1)) if m else 0.0
        elif body.startswith("SLOPECORR "):
            m = lead.match(body[10:])
            r.slope = float(m.group(1)) if m else 0.0
        elif body.startswith("BEGINFORC"):
            return
        if st.eof():
            return


# -- bodies ----------------------------------------------------------------

def _point_mm(st):
    c = st.peek()
    if c == "\n":
        st.getline()
        return None
    if c in (" ", "\t"):
        st.skipws()
        st.get()  # the reader drops this character: the sign, normally
    h = st.num()
    sep = st.nonws()
    m = st.num()
    rest = st.getline()
    if sep != ",":
        raise ReadError("Missing comma in AGM file before" + rest)
    return h, m


def _point_vsm(st):
    if st.peek() == "\n":
        st.getline()
        return None
    h = st.num()
    if st.get() != ",":
        raise ReadError("no comma after H")
    m = st.num()
    st.get()
    st.num()
    st.getline()
    return h, m


def _point_csv(st, r):
    field, _ = st.csvfield()
    if field == '"ENDFORC"':
        st.getline()
        return None
    for _ in range(1, r.hcol):
        st.csvfield()
    h = st.num()
    if st.get() != ",":
        raise ReadError("no comma after H")
    for _ in range(r.hcol + 1, r.mcol):
        st.csvfield()
    m = st.num()
    st.getline()
    return h, m


def _read_curve(st, r, point, filtered=True):
    min_dh = f32(0.05 * f32(r.hncr))
    hs, ms = [], []
    last = -1.0e30
    while True:
        p = point()
        if p is None:
            break
        h = f32(p[0])
        if not filtered or h > f32(last + min_dh):
            hs.append(h)
            ms.append(f32(p[1]))
            last = h
        else:
            r.dropped += 1
    r.forcs.append((hs, ms))
    total = sum(len(f) for f, _ in r.forcs)
    # The FORC reader stops as soon as the arrays are full, so a FORC file
    # needs room for one more point; loops (no calibration points to spare)
    # only need to fit.
    if total > r.capacity or (filtered and total == r.capacity):
        raise ReadError("Too many points")


def read_file(data, xtra_pts=0):
    """Reads a whole data file (bytes); returns a Result."""
    st = Stream(data)
    r = Result()
    line1 = st.getline()
    c = line1[:1]
    if c == ";":
        check(line1, ";Quantum Design VSM FORC")
        check(st.getline(), "First-order reversal curves")
        r.mode = 3
        _keyword_header(st, r)
    elif c == "M" and line1.startswith("MicroMag 2900/3900 Data File (Series 0015)"):
        r.mode = 15
        if not line1.endswith("First-order reversal curves"):
            check(st.getline(), "First-order reversal curves")
        _series15_units(st, r)
        _keyword_header(st, r)
    elif c == "M":
        check(line1, "MicroMag 2900")
        _micromag_header(st, r)
    elif c == "[":
        check(line1, "[Header]")
        r.mode = 2
        xtra_pts = max(xtra_pts, 2)
        _csv_header(st, r)
    else:
        raise ReadError("Bad AGMode in file:" + line1)
    # point capacity of the reader: announced points plus the extra ones
    r.capacity = r.ndata + xtra_pts * r.nforc_header

    if r.mode in (1, 15):
        while True:
            if len(r.forcs) >= r.nforc_header:
                raise ReadError("More FORCs than specified in header")
            cal = _point_mm(st)
            if cal is None:
                raise ReadError("empty calibration line")
            r.calib.append(cal)
            line = st.getline()
            if line.strip(" ") != "":
                raise ReadError("No blank line after saturation segment:" + line + ".")
            _read_curve(st, r, lambda: _point_mm(st))
            if st.peek() == "M":
                check(st.getline(), "MicroMag 2900/3900 Data File ends")
                break
    elif r.mode == 0:
        for _ in range(r.nsegs):
            _read_curve(st, r, lambda: _point_mm(st), filtered=False)
        check(st.getline(), "MicroMag 2900/3900 Data File ends")
    elif r.mode == 3:
        while True:
            if len(r.forcs) >= r.nforc_header:
                raise ReadError("More FORCs than specified in header")
            cal = _point_vsm(st)
            if cal is None or cal != (0.0, 0.0):
                raise ReadError("Dummy calibration line should have 0,0")
            if st.getline() != "":
                r.warnings = getattr(r, "warnings", 0) + 1
            _read_curve(st, r, lambda: _point_vsm(st))
            c = st.peek()
            if c > "9":
                st.getline()
                break
            if st.eof():
                break
    elif r.mode == 2:
        while True:
            if len(r.forcs) >= r.nforc_header:
                raise ReadError("More FORCs than specified in header")
            _read_curve(st, r, lambda: _point_csv(st, r))
            between = True
            while between:
                if st.eof():
                    return r
                c = st.peek()
                if c == "\n":
                    raise ReadError("Blank line in input file")
                if c == '"':
                    field, _ = st.csvfield()
                    between = field != '"BEGINFORC"'
                    st.getline()
                elif c == ",":
                    st.getline()
                else:
                    raise ReadError(st.getline())
    return r


def _series15_units(st, r):
    """The ':' lines of the older series, up to the date line."""
    while True:
        c = st.peek()
        if c == "\n" or c == "" or c.isdigit():
            return
        line = st.getline()
        key, sep, val = line.partition(":")
        if not sep:
            raise ReadError("no ':' in " + line)
        if key.strip() == "Units of measure":
            v = val.strip()
            if v not in ("cgs", "SI", "Hybrid SI"):
                raise ReadError("Unrecognized units " + v)
            r.units = 0 if v == "cgs" else 1
