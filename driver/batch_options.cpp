/*
 * Turns the words of a batch command line into a BatchOptions and refuses bad values before any
 * file is opened. ParseBatchOptions walks the words from left to right, offers each option to the
 * set analyses first, then matches it against the flags and the options that take a value. The
 * small readers above it check syntax and range. Conditions that depend on several options
 * together, such as the page size, are tested after the last word, because options may come in any
 * order. Errors travel back as text, with "" for success.
 */
#include "driver/batch_options.h"

#include <cerrno>
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <thread>

#include "driver/batch_sets_options.h"
#include "core/number_text.h"
#include "driver/result_files.h"
#include "engine/field_window.h"
#include "engine/smoothing.h"
#include "figures/forc_figure.h"
#include "figures/page.h"

namespace {

// The whole text must be one finite number: trailing characters, as in "5mT", are refused. The
// last test is needed because 1e39 is finite as a double but not as a float; v has already been
// overwritten by then, so a caller must not use it after false.
bool ReadFloat(const std::string& text, float& v) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(d)) return false;
    v = static_cast<float>(d);
    return std::isfinite(v);
}

// Both bounds are inclusive and are tested on the long, before the cast to int could lose digits.
// v is changed only on success, so a refused value leaves the earlier setting in place.
bool ReadInt(const std::string& text, int lo, int hi, int& v) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long l = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || l < lo || l > hi) return false;
    v = static_cast<int>(l);
    return true;
}

// The list is read into a fresh FigureChoice and the three flags are then copied together, so a
// second --format replaces the first instead of adding to it. On an error the flags stay as they
// were.
std::string ReadFormats(const std::string& list, BatchOptions& o) {
    FigureChoice c;
    const std::string e = ReadFigureFormats(list, c);
    if (!e.empty()) return "--format: " + e;
    o.Png = c.Png;
    o.Pdf = c.Pdf;
    o.Svg = c.Svg;
    return "";
}

// Splits at the first x: "1200x1000" gives 1200 and 1000. In "100x200x3" the second part is
// "200x3", which ReadInt refuses for its trailing text. The width may already be stored when the
// height fails, which does no harm as parsing ends with the error.
std::string ReadSize(const std::string& text, BatchOptions& o) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos || !ReadInt(text.substr(0, x), 100, 20000, o.WidthPx) ||
        !ReadInt(text.substr(x + 1), 100, 20000, o.HeightPx))
        return "--size: give WIDTHxHEIGHT in pixels, each 100 to 20000, not '" + text + "'";
    return "";
}

// "0.05,0.1,0.5": fractions of the peak, each above 0 and at most 1.
bool ReadFractions(const std::string& text, std::vector<double>& out) {
    // Collected apart from out, which is replaced only when the whole list is good. The bare
    // --contours relies on this to keep its default levels when the next word is not a list.
    std::vector<double> f;
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = text.find(',', at);
        float v = 0;
        // An empty piece fails in ReadFloat, so "0.1,,0.5", a trailing comma and an empty text are
        // all refused. Order and repeated values are kept as given.
        if (!ReadFloat(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at), v) || !(v > 0) ||
            v > 1)
            return false;
        f.push_back(v);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    out = f;
    return true;
}

// The figure options as the user gave them, for a message about their sizes together.
std::string SizeOptionsText(const BatchOptions& o) {
    // Must choose by the same test as BatchFigureSize, so that the message names the options that
    // really set the page: with a width given, --size has no effect.
    if (o.WidthMM > 0) return "--width " + ShortNumber(o.WidthMM) + " with --dpi " + std::to_string(o.Dpi);
    return "--size " + std::to_string(o.WidthPx) + "x" + std::to_string(o.HeightPx);
}

// A FORC diagram as a batch draws one: a title, labelled axes with tics and
// a colour bar, so that a page too small for its labels shows before any file.
ForcFigure SampleFigure() {
    ForcFigure f;
    f.Title = "sample_forc";
    f.Hc = {"Hc (mT)", 0, 100, 1, {0, 20, 40, 60, 80, 100}};
    f.Hb = {"Hb (mT)", -50, 50, 1, {-50, -25, 0, 25, 50}};
    f.Bar = {"\u03c1 (Am\u00b2/T\u00b2)", 0, 0, 1e6, {-1e-6, 0, 1e-6}};
    FigureCell cell;
    // The corners run round the rectangle, from (0, -50) through (100, -50) and (100, 50) to (0,
    // 50), so this one cell fills both axes.
    const float hc[4] = {0, 100, 100, 0}, hb[4] = {-50, -50, 50, 50};
    std::copy(hc, hc + 4, cell.Hc);
    std::copy(hb, hb + 4, cell.Hb);
    cell.Value = 1e-6f;
    f.Cells.push_back(cell);
    f.AspectLimit = 2;
    return f;
}

// Sizes each in range that cannot make a figure together: too many pixels,
// or a page too small for the plot beside its labels.
std::string CheckFigureSize(const BatchOptions& o) {
    // Uses the same size function that the run's figures use, so a page that passes here is the
    // page they get. Only the placement is computed; nothing is drawn.
    const FigureSize size = BatchFigureSize(o);
    const ForcPlacement p = PlaceForcFigure(SampleFigure(), size);
    if (p.Error.empty()) return "";
    return SizeOptionsText(o) + ": " + p.Error;
}

}  // namespace

FigureSize BatchFigureSize(const BatchOptions& o) {
    FigureSize size;
    if (o.WidthMM > 0) {
        // A print width: the height in the proportion of the default page.
        size.Dpi = o.Dpi;
        // The height must be scaled before the width is overwritten, since the ratio needs the
        // default width: a print width of half the default gives half the default height.
        size.HeightMm = o.WidthMM * size.HeightMm / size.WidthMm;
        size.WidthMm = o.WidthMM;
        return size;
    }
    // Here --dpi plays no part: the resolution is the default of FigureSize, and the pixel counts
    // set the page.
    return FigureSizeFromPixels(o.WidthPx, o.HeightPx, size.Dpi);
}

// Values are written into o as they are met, so a repeated option takes its last value, and after
// an error o holds whatever came before it.
std::string ParseBatchOptions(const std::vector<std::string>& args, BatchOptions& o) {
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" and an empty word count as file names. After "--" so does everything else,
        // which lets a file name begin with a dash.
        if (onlyFiles || a.empty() || a[0] != '-' || a == "-") {
            o.Files.push_back(a);
            continue;
        }
        if (a == "--") {
            onlyFiles = true;
            continue;
        }
        std::string setError;
        // True means the word belonged to a set analysis, even when its value was bad, so setError
        // has to be looked at before going on.
        if (ParseSetOption(args, i, o, setError)) {
            if (!setError.empty()) return setError;
            continue;
        }
        // Options without a value.
        if (a == "--drop-first") { o.DropFirst = true; continue; }
        if (a == "--keep-first") { o.DropFirst = false; continue; }
        if (a == "--quiet") { o.Quiet = true; continue; }
        if (a == "--verbose") { o.Verbose = true; continue; }
        if (a == "--contours") {
            // A list may follow as the next word; a file name is no list of fractions.
            o.Contours = true;
            o.ContourFractions = DefaultContourFractions();
            // In "--contours 0.1,0.5 a.dat" the list is taken and skipped; in "--contours a.dat"
            // the defaults stay and a.dat is read as a file on the next turn. The form
            // "--contours=LIST" does not match here and is handled below, where a bad list is an
            // error.
            if (i + 1 < args.size() && ReadFractions(args[i + 1], o.ContourFractions)) ++i;
            continue;
        }
        if (a == "--full-range") { o.FullRange = true; continue; }
        if (a == "--equal-axes") { o.EqualAxes = true; continue; }
        if (a == "--half-density") { o.HalfDensity = true; continue; }
        if (a == "--significance") { o.Significance = true; continue; }
        if (a == "--remanence") { o.Remanence = 1; continue; }
        if (a == "--in-field") { o.Remanence = 0; continue; }
        if (a == "--normalise" || a == "--normalize") { o.Normalise = true; continue; }
        if (a == "--cells") { o.Cells = true; continue; }
        // Options with a value, as "--opt VALUE" or "--opt=VALUE".
        std::string name = a, value;
        const std::size_t eq = a.find('=');
        // Only the first equals sign splits, so a value may contain others. With "--out=" the
        // value is empty and the next word is left alone.
        if (eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            // The next word is taken whatever it looks like, so "--slope -0.5" works although the
            // value begins with a dash.
            value = args[++i];
        } else {
            return a + ": a value must follow";
        }
        if (name == "--out") {
            if (value.empty()) return "--out: give a folder";
            o.OutDir = value;
        } else if (name == "--smoothing") {
            if (value == "auto" || value == "Auto" || value == "auto-map" || value == "auto-vary") {
                // The automatic modes are stored by name and never reach ParseSmoothing; "Auto" is
                // folded to "auto" so that later code meets one spelling.
                o.Smoothing = value == "Auto" ? "auto" : value;
                continue;
            }
            // Filled only to test the text: what is kept is the text itself, in o.Smoothing.
            SmoothingSettings set;
            const std::string bad = ParseSmoothing(value, set);
            if (!bad.empty()) return "--smoothing: " + bad;
            o.Smoothing = value;
        } else if (name == "--drop-right") {
            if (!ReadInt(value, 0, 65535, o.DropRight)) return "--drop-right: give 0 to 65535 points, not '" + value + "'";
        } else if (name == "--drift") {
            if (!ReadFloat(value, o.Drift) || o.Drift < 0 || o.Drift > 2)
                return "--drift: give a weight from 0 (off) to 2, not '" + value + "'";
        } else if (name == "--slope") {
            // Moments are floats: a larger slope times a field would make them inf.
            if (!ReadFloat(value, o.Slope) || std::fabs(o.Slope) > 1e6)
                return "--slope: give a number from -1e6 to 1e6, not '" + value + "'";
        } else if (name == "--interaction") {
            if (!ReadFloat(value, o.Interaction)) return "--interaction: give a number, not '" + value + "'";
        } else if (name == "--format") {
            std::string e = ReadFormats(value, o);
            if (!e.empty()) return e;
        } else if (name == "--size") {
            std::string e = ReadSize(value, o);
            if (!e.empty()) return e;
        } else if (name == "--width") {
            if (!ReadFloat(value, o.WidthMM) || o.WidthMM < 10 || o.WidthMM > 2000)
                return "--width: give 10 to 2000 millimetres, not '" + value + "'";
        } else if (name == "--dpi") {
            if (!ReadInt(value, 30, 2400, o.Dpi)) return "--dpi: give 30 to 2400 dots per inch, not '" + value + "'";
        } else if (name == "--contours") {
            o.Contours = true;
            if (!ReadFractions(value, o.ContourFractions))
                return "--contours: give fractions of the peak above 0 and at most 1, joined by commas, not '" + value + "'";
        } else if (name == "--range") {
            // The window read here is discarded. This parse makes malformed text fail at once, and
            // the text is what the run keeps.
            FieldWindow w;
            const std::string e = ParseFieldWindow(value, 0, w);
            if (!e.empty()) return "--range: " + e;
            o.Range = value;
        } else if (name == "--end-point") {
            if (!EndPointModeFromName(value, o.EndPoints))
                return "--end-point: give extrapolate, drop or keep, not '" + value + "'";
        } else if (name == "--colours" || name == "--colors") {
            if (!ColourScaleFromName(value, o.Colours))
                return "--colours: give diverging, pmagpy or forcinel, not '" + value + "'";
        } else if (name == "--saturate") {
            // Zero is refused because in BatchOptions it means that no saturation was asked for.
            if (!ReadFloat(value, o.Saturate) || !(o.Saturate > 0) || o.Saturate > 100)
                return "--saturate: give a percentile above 0 and at most 100, not '" + value + "'";
        } else if (name == "--jobs") {
            if (!ReadInt(value, 1, 1024, o.Jobs)) return "--jobs: give 1 to 1024 processes, not '" + value + "'";
        } else {
            return "unknown batch option '" + a + "' (talvex --help lists them)";
        }
    }
    if (o.Files.empty()) return "no measurement file given";
    const std::string setError = CheckSetOptions(o);
    if (!setError.empty()) return setError;
    // Run once both --width and --dpi, or --size, are final: values that each pass their own range
    // can still make an impossible page together.
    const std::string sizeError = CheckFigureSize(o);
    if (!sizeError.empty()) return sizeError;
    // The option accepts nothing below 1, so 0 means --jobs was not given. hardware_concurrency
    // may return 0 when the number of cores is unknown; one job is then used.
    if (o.Jobs == 0) {
        const unsigned n = std::thread::hardware_concurrency();
        o.Jobs = n == 0 ? 1 : static_cast<int>(n);
    }
    return "";
}

// The defaults and ranges in this text are typed by hand, for example 1200x1000, 300 dpi and the
// contour fractions. Nothing ties them to BatchOptions or DefaultContourFractions, so a change
// there needs the same change here.
const char* BatchUsage() {
    return "Batch runs (no window, no X server; every file read, corrected and analysed):\n"
           "  talvex --batch [options] FILE...\n"
           "  --out DIR          folder of the outputs (default: the current directory)\n"
           "  --smoothing SF     smoothing factor (0: the exact density), a variable-smoothing\n"
           "                     text (\"S Vary Sc0 Sb0 Lc Lb\"), auto: chosen from the data for\n"
           "                     the signal region (the default), auto-map: for the whole map,\n"
           "                     or auto-vary: variable smoothing where it scores better\n"
           "  --drop-first       replace the first point's moment of every FORC by the line\n"
           "                     through the next two (the default)\n"
           "  --keep-first       keep it\n"
           "  --drop-right N     ignore N points at the high-field end of every FORC\n"
           "  --drift F          drift-correction weight, 0 (off) to 2\n"
           "  --slope S          slope of the linear background removed from the moment\n"
           "  --interaction N    mean-field interaction coefficient\n"
           "  --format LIST      figure formats, of png,pdf,svg (default png)\n"
           "  --size WxH         PNG size in pixels (default 1200x1000)\n"
           "  --width MM         print width in millimetres, with --dpi (default 300)\n"
           "  --range HC1:HC2,HB1:HB2  field window of the diagram, grid and profiles, in the\n"
           "                     file's units or with one (0:100mT,-50:50mT); default: the\n"
           "                     window the measurement was made on\n"
           "  --full-range       the whole extent of the points instead of the window\n"
           "  --equal-axes       one field unit as long on both axes\n"
           "  --end-point MODE   last points off the field grid: extrapolate (default), drop, keep\n"
           "  --half-density     the density as -1/2 d2M/dHdHR in every output\n"
           "  --remanence, --in-field\n"
           "                     which FORCs a remanence file of multiple segments gives\n"
           "                     (its remanence FORCs unless --in-field)\n"
           "  --contours [LIST]  contour lines at fractions of the peak\n"
           "                     (default 0.05,0.1,0.2,0.3,0.5,0.7,0.9)\n"
           "  --significance     dashed line where the smoothed density is twice its standard error\n"
           "  --colours NAME     colour scale: diverging (default), pmagpy, forcinel\n"
           "  --saturate P       colours saturate at the P-th percentile of |density|\n"
           "  --normalise        the diagram's density over its peak (peak = 1)\n"
           "  --cells            also the density of every cell, ID_dens.csv (as writeDensity)\n"
           "  --jobs N           files in parallel processes (default: the number of cores)\n"
           "  --quiet            no line per file\n"
           "  --verbose          the detailed console lines on the terminal instead of ID.log\n"
           "Outputs per file ID (its run identifier): ID_grid.csv, ID_profiles.csv, ID_forc.png,\n"
           "ID_curves.png (and .pdf/.svg), ID.log; with --smoothing auto (auto-map, auto-vary) also\n"
           "ID_sf_scores.csv and ID_sf_scores.png; with --cells also ID_dens.csv; summary.csv for\n"
           "the whole run.\n";
}
