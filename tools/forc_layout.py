"""Layouts of the measurement files: where the readers allow white space
other than what the instruments write, and the variants forcgen can write
there (--layout). The numbers are the same in every layout; only blanks,
tabs, empty lines and line ends change.

A writer puts markers into its list of lines where a rule may change the
text; render() turns them into lines:
  Gap(rule)    empty (or blank-only) lines may stand here; none in the plain layout
  End(rule)    an empty line that may be a line of blanks and tabs
  Words(text)  a header line whose words may be separated by any blanks and tabs
  Keyword(text) a "Key = value" line: blanks and tabs before it and around "="
  Units(h, m)  the units line after the column titles, ending in white space
  SubMode(t)   the text after the ';' of a MicroMag file's second line
  Body()       the data follow: str lines from here on are data lines
"""

import random

# Rules of each kind, each a layout the reader of that kind accepts.
RULES = {
    "micromag": ("header-gap", "submode-break", "header-words", "titles-gap", "units-tail",
                 "units-gap", "calib-blank", "forc-blank", "line-blanks", "unit-utf8",
                 "crlf", "no-final-eol"),
    "hyst": ("header-gap", "submode-break", "header-words", "titles-gap", "units-tail",
             "units-gap", "segment-blank", "line-blanks", "crlf", "no-final-eol"),
    "series15": ("keyword-gap", "keyword-blanks", "calib-blank", "forc-blank", "line-blanks",
                 "crlf", "no-final-eol"),
    "vsmforc": ("keyword-gap", "keyword-blanks", "calib-blank", "forc-blank", "line-blanks",
                "crlf", "no-final-eol"),
    "vsmcsv": ("comment-gap", "line-blanks", "crlf", "no-final-eol"),
    "irforc": ("header-gap", "segment-blank", "line-blanks", "crlf", "no-final-eol"),
    "remforc": ("header-gap", "segment-blank", "line-blanks", "crlf", "no-final-eol"),
    "lakeshore": ("header-gap", "segment-gap", "segment-blank", "no-final-empty", "line-blanks",
                  "unit-utf8", "crlf", "no-final-eol"),
}


class Gap:
    def __init__(self, rule, blanks=True):
        self.rule, self.blanks = rule, blanks  # blanks: blank-only lines allowed too


class End:
    def __init__(self, rule):
        self.rule = rule


class Words:
    def __init__(self, text):
        self.text = text


class Keyword:
    def __init__(self, text):
        self.text = text


class Units:
    def __init__(self, hunit, munit):
        self.hunit, self.munit = hunit, munit


class SubMode:
    def __init__(self, text):
        self.text = text


class Body:
    pass


def rules_of(kind, layout, rng):
    """The set of rules a --layout value switches on for a kind."""
    if layout == "plain":
        return set()
    if layout == "variants":
        return set(RULES[kind])
    if layout == "random":
        return {r for r in RULES[kind] if rng.random() < 0.5}
    asked = set(layout.split(","))
    unknown = asked - set(RULES[kind])
    if unknown:
        raise ValueError("layout rule %s is not one of %s for --kind %s"
                         % (", ".join(sorted(unknown)), ", ".join(RULES[kind]), kind))
    return asked


class Renderer:
    def __init__(self, kind, rules, rng, every):
        self.kind, self.rules, self.rng = kind, rules, rng
        # every: each site of a rule that is on is varied (else about half of them)
        self.every = every

    def on(self, rule):
        return rule in self.rules and (self.every or self.rng.random() < 0.5)

    def white(self, least=1, most=3):
        """A run of blanks and tabs."""
        return "".join(self.rng.choice(" \t") for _ in range(self.rng.randint(least, most)))

    def gap(self, m):
        if not self.on(m.rule):
            return []
        n = self.rng.randint(1, 3)
        return [self.white() if m.blanks and self.rng.random() < 0.5 else "" for _ in range(n)]

    def end(self, m):
        return [self.white() if self.on(m.rule) else ""]

    def words(self, text):
        if not self.on("header-words"):
            return text
        parts = text.split()
        return "".join(p + self.white() for p in parts[:-1]) + parts[-1] + self.white(0, 2)

    def keyword(self, text):
        if not self.on("keyword-blanks"):
            return text
        key, sep, value = text.partition(" = ")
        if not sep or key.startswith("Slope"):
            # the reader takes one character after the "=" of the slope line
            return self.white(0, 2) + text
        return self.white(0, 2) + key + self.white() + "=" + self.white() + value + self.white(0, 2)

    def units(self, m):
        munit = m.munit
        if "unit-utf8" in self.rules:
            munit = utf8(munit)
        if "units-tail" not in self.rules:
            return "   (%s)           (%s)   " % (m.hunit, munit)
        return self.white(0, 4) + "(%s)" % m.hunit + self.white(1, 6) + "(%s)" % munit + self.white(1, 4)

    def data(self, line):
        """A data line with blanks where its reader allows them."""
        if not self.on("line-blanks") or "," not in line:
            return line
        fields = line.split(",")
        w = self.white
        if self.kind in ("micromag", "series15", "hyst", "lakeshore", "irforc", "remforc"):
            # blanks around every number and comma
            return ",".join(w(0, 2) + f + w(0, 2) for f in fields)
        if self.kind == "vsmforc":
            # the comma follows the field directly; blanks after the commas
            return fields[0] + "".join("," + w(0, 2) + f for f in fields[1:]) + w(0, 2)
        if self.kind == "vsmcsv" and line.startswith(","):
            # blanks before the field and the moment, after the moment
            fields[3] = w(0, 2) + fields[3]
            fields[4] = w(0, 2) + fields[4] + w(0, 2)
            return ",".join(fields)
        return line


def utf8(text):
    """text with its Latin-1 letters spelt in UTF-8 (as a file saved again
    by an editor): each one becomes the two characters of its UTF-8 bytes."""
    return text.encode("utf-8").decode("latin-1")


def render(kind, items, layout="plain", seed=1, crlf=False):
    """The file's bytes: items rendered in the layout, joined by line ends."""
    rng = random.Random(seed)
    rules = rules_of(kind, layout, rng)
    r = Renderer(kind, rules, rng, every=layout != "random")
    out = []
    body = False
    ends = [i for i, x in enumerate(items) if isinstance(x, End)]
    last_end = ends[-1] if ends else -1
    for i, x in enumerate(items):
        if isinstance(x, str):
            out.append(r.data(x) if body else x)
        elif isinstance(x, Body):
            body = True
        elif isinstance(x, Gap):
            out.extend(r.gap(x))
        elif isinstance(x, End):
            if i == last_end and "no-final-empty" in rules:
                continue
            out.extend(r.end(x))
        elif isinstance(x, Words):
            out.append(r.words(x.text))
        elif isinstance(x, Keyword):
            out.append(r.keyword(x.text))
        elif isinstance(x, Units):
            out.append(r.units(x))
        elif isinstance(x, SubMode):
            if "submode-break" in rules:
                out[-1] += ";"
                out.append(r.white(0, 3) + x.text)
            else:
                out[-1] += "; " + x.text
        else:
            raise TypeError("unknown layout item %r" % (x,))
    if kind == "lakeshore" and "unit-utf8" in rules:
        out = [utf8(l) if l.startswith(("##DATA TABLE", "Step,")) else l for l in out]
    mixed = "crlf" in rules and layout == "random"
    if mixed:
        # CR LF and LF mixed, line by line
        text = "".join(l + ("\r\n" if rng.random() < 0.5 else "\n") for l in out)
    else:
        nl = "\r\n" if crlf or "crlf" in rules else "\n"
        text = nl.join(out) + nl
    if "no-final-eol" in rules:
        # the last line without its line end
        text = text[:-2] if text.endswith("\r\n") else text[:-1]
    return text.encode("latin-1")
