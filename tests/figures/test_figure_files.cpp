// Figure files: what the SVG says as text, where the PNG puts a cell, the
// PDF's structure, the page sizes refused, and failed writes.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/density_cells.h"
#include "figures/colormap.h"
#include "figures/figure_file.h"
#include "figures/figure_units.h"
#include "figures/forc_figure.h"
#include "support/failing_writes.h"
#include "support/scratch_dir.h"

namespace {

// The UTF-8 bytes of U+2212. Labels carry this sign and not the ASCII hyphen, so a search for
// "-200" would miss them.
const std::string Minus = "\xE2\x88\x92";

// One hysteron of moment 1 switching at +-300 (cgs, Oe) or +-0.03 T (SI),
// fields in steps of 100 Oe or 0.01 T: one cell, centred at Hc 300, Hb -50.
ForcFigure HysteronFigure(int unitSystem) {
    // With k = 1e-4 the fields scale by k and densities by 1 / k², so density times cell area
    // stays the same: 2e-4 over 100 x 100 Oe and 2e4 over 0.01 x 0.01 T both give 2.
    const FigureUnits u = FigureUnitsFor(unitSystem);
    const float k = unitSystem == 1 ? 1e-4f : 1.0f;  // T per Oe of the SI version
    ForcFigure f;
    f.Title = "hysteron_run";
    f.Hc = {u.Hc, 0, 500 * k, u.FieldScale, {}};
    f.Hb = {u.Hb, -250 * k, 250 * k, u.FieldScale, {}};
    for (int t : {100, 200, 300, 400}) f.Hc.Tics.push_back(t * k);
    for (int t : {-200, -100, 100, 200}) f.Hb.Tics.push_back(t * k);
    // The cell is given by two field ranges, 200 .. 300 and -400 .. -300. Hc is half their
    // difference and Hb half their sum, so the corner (200, -300) lands at (250, -50) and (300,
    // -300) at (300, 0).
    f.Cells = FigureCellsOf({DensityCell{200 * k, 300 * k, -400 * k, -300 * k, 2e-4f / (k * k)}});
    // Equal to the cell's own density, so the cell takes the colour at the very end of the scale,
    // which the PNG test relies on.
    f.Saturation = 2e-4 / (k * k);
    f.Bar.Label = u.Density;
    // In cgs these are -2e-4 .. 2e-4, which print as small integers beside a common ×10⁻⁴ note.
    // The SVG test looks for that note.
    for (int t : {-2, -1, 1, 2}) f.Bar.Tics.push_back(t * 1e-4 / (k * k));
    return f;
}

// Two curves of the same hysteron, stored end to end, with tics in the stored unit: -200 Oe or
// -0.02 T, the latter printed as -20 mT.
CurvesFigure TwoCurves(int unitSystem) {
    const FigureUnits u = FigureUnitsFor(unitSystem);
    const float k = unitSystem == 1 ? 1e-4f : 1.0f;
    CurvesFigure c;
    c.Title = "hysteron_run";
    c.H = {u.H, 0, 0, u.FieldScale, {-200 * k, 200 * k}};
    c.M = {u.M, 0, 0, 1, {-0.5, 0.5}};
    c.Field = {300 * k, 400 * k, -400 * k, 0, 400 * k};
    c.Moment = {1, 1, -1, -1, 1};
    // Offsets into Field and Moment, closed by the total count: points 0 .. 1 are the first curve
    // and 2 .. 4 the second. A point added above must move the later offsets too.
    c.Starts = {0, 2, 5};
    return c;
}

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

struct Pixel {
    int r, g, b;
};

// Reads one pixel of a 32-bit image surface, where red sits in bits 16 .. 23 of a native-endian
// word; the top byte is ignored. The stride counts bytes, so the row is found before the cast to
// words. The point must lie inside the image, as no bounds are checked.
Pixel PixelAt(cairo_surface_t* s, double x, double y) {
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const uint8_t* row = cairo_image_surface_get_data(s) + iy * cairo_image_surface_get_stride(s);
    const uint32_t p = reinterpret_cast<const uint32_t*>(row)[ix];
    return {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)};
}

}  // namespace

TEST(FigureFiles, SvgHoldsLabelsNumbersAndBarLabelAsText) {
    struct Case {
        int unitSystem;
        std::vector<std::string> texts;
    };
    // The ">" and "</text>" around a string pin it to a whole element, so ">100</text>" can't
    // match 1100. The ×10 literal is split because a hex escape would otherwise swallow the digits
    // that follow it.
    const Case cases[] = {
        {0, {">Hc (Oe)</text>", ">Hb (Oe)</text>", ">100</text>", ">400</text>", ">" + Minus + "200</text>",
             "(emu/Oe\xC2\xB2)</text>", ">hysteron_run</text>", ">\xC3\x97" "10\xE2\x81\xBB\xE2\x81\xB4</text>"}},
        // Fields stored in T, printed in mT.
        {1, {">Bc (mT)</text>", ">Bu (mT)</text>", ">10</text>", ">40</text>", ">" + Minus + "20</text>",
             "(Am\xC2\xB2/T\xC2\xB2)</text>", ">hysteron_run</text>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unitSystem);
        ScratchDir dir;
        ASSERT_EQ(WriteForcFigure(dir / "f.svg", HysteronFigure(c.unitSystem), FigureSize{}, FigureFormat::Svg), "");
        const std::string svg = ReadFile(dir / "f.svg");
        for (const std::string& t : c.texts) EXPECT_TRUE(Has(svg, t)) << t;
        // The y label and the bar label read upwards.
        EXPECT_TRUE(Has(svg, "transform=\"rotate(-90 "));
        // Text only as text: no glyph outlines drawn besides.
        EXPECT_FALSE(Has(svg, "glyph"));
        EXPECT_TRUE(Has(svg, "<image image-rendering=\"optimizeSpeed\""));  // the density, kept sharp

        ASSERT_EQ(WriteCurvesFigure(dir / "c.svg", TwoCurves(c.unitSystem), FigureSize{}, FigureFormat::Svg), "");
        const std::string curves = ReadFile(dir / "c.svg");
        const FigureUnits u = FigureUnitsFor(c.unitSystem);
        EXPECT_TRUE(Has(curves, ">" + u.H + "</text>"));
        EXPECT_TRUE(Has(curves, ">" + u.M + "</text>"));
        EXPECT_TRUE(Has(curves, ">" + Minus + (c.unitSystem == 1 ? "20" : "200") + "</text>"));
        EXPECT_TRUE(Has(curves, ">0.5</text>"));
    }
}

TEST(FigureFiles, PngPutsTheCellWhereTheAxesSay) {
    ScratchDir dir;
    const ForcFigure fig = HysteronFigure(0);
    const FigureSize size;  // 8 x 6 in at 150 dpi
    ASSERT_EQ(WriteForcFigure(dir / "f.png", fig, size, FigureFormat::Png), "");
    // Must get the same figure and size as the write above: the probes below use this placement as
    // pixel coordinates in that file.
    const ForcPlacement at = PlaceForcFigure(fig, size);
    ASSERT_EQ(at.Error, "");
    EXPECT_EQ(at.HcMin, 0);
    EXPECT_EQ(at.HbMax, 250);

    cairo_surface_t* png = cairo_image_surface_create_from_png((dir / "f.png").c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 1200);
    EXPECT_EQ(cairo_image_surface_get_height(png), 900);
    auto x = [&](double hc) { return at.X0 + (hc - at.HcMin) / (at.HcMax - at.HcMin) * (at.X1 - at.X0); };
    // Pixel rows count downwards, so HbMax is at Y0 and HbMin at Y1.
    auto y = [&](double hb) { return at.Y1 - (hb - at.HbMin) / (at.HbMax - at.HbMin) * (at.Y1 - at.Y0); };
    const Rgb full = DensityColor(1, 1);
    struct Probe {
        double hc, hb;
        bool inCell;
    };
    // The cell is the diamond with corners (250, -50), (300, 0), (350, -50), (300, -100).
    const Probe probes[] = {
        {300, -50, true}, {260, -50, true}, {340, -50, true}, {300, -8, true}, {300, -92, true},
        {240, -50, false}, {360, -50, false}, {300, 8, false}, {300, -108, false}, {270, -20, false},
    };
    // Inside the diamond, |Hc - 300| + |Hb + 50| is below 50. The inner probes reach 42 at most
    // and the outer ones start at 58, clear of blended edge pixels. (270, -20) gives 60 yet lies
    // within the bounding box, so a cell drawn as a rectangle would fail there.
    for (const Probe& p : probes) {
        const Pixel px = PixelAt(png, x(p.hc), y(p.hb));
        if (p.inCell) {
            // One step of tolerance covers the rounding of a colour to 8 bits.
            EXPECT_NEAR(px.r, full.R * 255, 1) << p.hc << ", " << p.hb;
            EXPECT_NEAR(px.g, full.G * 255, 1) << p.hc << ", " << p.hb;
            EXPECT_NEAR(px.b, full.B * 255, 1) << p.hc << ", " << p.hb;
        } else {
            // No channel exceeds 255, so the sum reaches 765 for pure white alone.
            EXPECT_EQ(px.r + px.g + px.b, 3 * 255) << p.hc << ", " << p.hb;
        }
    }
    cairo_surface_destroy(png);

    // The file says its resolution, so a layout program places it at size:
    // 150 dpi = 5906 pixels per metre.
    const std::string bytes = ReadFile(dir / "f.png");
    const std::size_t phys = bytes.find("pHYs");
    ASSERT_NE(phys, std::string::npos);
    // A PNG chunk's data follows its four-letter type, and pHYs opens with the horizontal pixels
    // per unit, big-endian. 150 / 0.0254 = 5905.5, stored as 5906.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + phys + 4);
    EXPECT_EQ(b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3], 5906);
}

TEST(FigureFiles, PdfIsAWholeDocumentWithItsFontsEmbedded) {
    ScratchDir dir;
    FigureSize print;
    print.WidthMm = 85;  // one column
    print.HeightMm = 70;
    print.Dpi = 300;
    ASSERT_EQ(WriteForcFigure(dir / "f.pdf", HysteronFigure(1), print, FigureFormat::Pdf), "");
    ASSERT_EQ(WriteCurvesFigure(dir / "c.pdf", TwoCurves(1), print, FigureFormat::Pdf), "");
    for (const char* name : {"f.pdf", "c.pdf"}) {
        const std::string pdf = ReadFile(dir / name);
        // Stops here on a short file, since size() - 12 below is unsigned and would wrap.
        ASSERT_GT(pdf.size(), 100u) << name;
        EXPECT_EQ(pdf.substr(0, 5), "%PDF-") << name;
        EXPECT_TRUE(Has(pdf.substr(pdf.size() - 12), "%%EOF")) << name;
        EXPECT_TRUE(Has(pdf, "startxref")) << name;
        EXPECT_TRUE(Has(pdf, "/Type /Page")) << name;
        EXPECT_TRUE(Has(pdf, "DejaVuSans")) << name;
        // 85 x 70 mm in points.
        EXPECT_TRUE(Has(pdf, "/MediaBox [ 0 0 240.944882 198.425197 ]")) << name;
    }
}

TEST(FigureFiles, EmptyFiguresStillDraw) {
    ScratchDir dir;
    for (FigureFormat f : {FigureFormat::Png, FigureFormat::Pdf, FigureFormat::Svg}) {
        EXPECT_EQ(WriteForcFigure(dir / (std::string("f") + FigureExtension(f)), ForcFigure{}, FigureSize{}, f), "");
        EXPECT_EQ(WriteCurvesFigure(dir / (std::string("c") + FigureExtension(f)), CurvesFigure{}, FigureSize{}, f), "");
    }
    // Three formats times two figures. A leftover temporary would raise the count, and two formats
    // sharing an extension would lower it.
    EXPECT_EQ(dir.Names().size(), 6u);
}

TEST(FigureFiles, SizesRefused) {
    struct Case {
        double widthMm, heightMm, dpi;
        std::string error;  // after "Couldn't write PATH: "
    };
    // Pixels are mm / 25.4 * dpi, rounded: 1 mm at 150 dpi is 5.9, hence 6. The 11811-pixel square
    // passes the limit per side but holds 139 megapixels. The last size, about 71 x 57 pixels,
    // passes both limits and fails only in the layout.
    const Case cases[] = {
        {100, 80, 0, "Figure resolution 0 dpi is outside 10 .. 4800"},
        {100, NAN, 150, "Figure size 100 x nan mm is not a size"},
        {1, 80, 150, "Figure size 6 x 472 pixels is outside 16 .. 20000"},
        {20000, 80, 150, "Figure size 118110 x 472 pixels is outside 16 .. 20000"},
        {2000, 2000, 150, "Figure size 11811 x 11811 pixels is more than 100 megapixels"},
        {25, 20, 72, "no room for the plot beside its labels"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        const FigureSize size{c.widthMm, c.heightMm, c.dpi};
        EXPECT_EQ(WriteForcFigure(dir / "f.png", HysteronFigure(0), size, FigureFormat::Png),
                  "Couldn't write " + (dir / "f.png") + ": " + c.error);
        // A refusal must come without leaving even an empty file behind.
        EXPECT_TRUE(dir.Names().empty());
    }
    FigureFormat f;
    // Upper case is accepted, and the format comes back through the second argument.
    EXPECT_TRUE(FigureFormatFromName("PDF", f));
    EXPECT_EQ(f, FigureFormat::Pdf);
    EXPECT_FALSE(FigureFormatFromName("jpg", f));
}

TEST(FigureFiles, FailedWritesKeepThePreviousFile) {
    const ForcFigure fig = HysteronFigure(0);
    for (FigureFormat format : {FigureFormat::Png, FigureFormat::Pdf, FigureFormat::Svg}) {
        SCOPED_TRACE(FigureExtension(format));
        ScratchDir dir;
        const std::string target = dir / (std::string("run_forc") + FigureExtension(format));
        const std::string previous = "the previous good figure";
        // Written before the size limit applies, so only the figure's own write can hit it.
        WriteFile(target, previous);

        // The figure must need more than the limit in each format, or the write would succeed and
        // the case would test nothing. The error is expected to name the target, not a temporary.
        const std::string full = WriteUnderSizeLimit([&] { return WriteForcFigure(target, fig, FigureSize{}, format); }, 4096);
        EXPECT_EQ(full, "Couldn't write " + target + ": File too large");
        EXPECT_EQ(ReadFile(target), previous);
        EXPECT_EQ(dir.Names().size(), 1u);  // no temporary left

        // The directory "gone" is never made, so this write fails on opening rather than partway
        // through.
        const std::string missing = dir / "gone/run_forc.png";
        EXPECT_EQ(WriteForcFigure(missing, fig, FigureSize{}, format),
                  "Couldn't write " + missing + ": No such file or directory");
        EXPECT_EQ(ReadFile(target), previous);
    }
}
