// Surfaces by format, SVG text, checked writing.
#include "figures/figure_file.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "core/file_error.h"
#include "core/named_values.h"
#include "core/out_file.h"
#include "figures/curves_figure.h"
#include "figures/font_check.h"
#include "figures/forc_figure.h"
#include "figures/page.h"
#include "figures/page_image.h"
#include "figures/pca_scores_figure.h"
#include "figures/series_figure.h"
#include "figures/png_writer.h"
#include "figures/scores_figure.h"

namespace {

using DrawFn = std::function<std::string(Canvas&)>;

// Writes each kind of figure as a PNG, PDF or SVG file. The public writers wrap their drawing
// routine in a callback and pass it to WriteFigure, which opens the file, checks page and font,
// lets the writer of the chosen format draw, and commits only after success. PNG is drawn into an
// image and then encoded, PDF streams into the file through this callback while cairo works, and
// SVG is gathered in memory because it is edited before writing. Failures travel as FileError
// inside and leave as text, with an empty string when there is nothing to report.
cairo_status_t ToFile(void* closure, const unsigned char* data, unsigned int length) {
    OutFile* f = static_cast<OutFile*>(closure);
    return f->Write(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// Appends by length, since cairo hands over chunks of bytes without a terminating zero.
cairo_status_t ToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// A failed cairo step: the file's own error when writing failed.
FileError CairoError(const std::string& path, cairo_status_t status, const OutFile* file) {
    // Cairo knows only that ToFile returned a write error, so the file's own reason is preferred.
    // The PNG and SVG writers pass null, because their drawing does not touch the file.
    if (file && !file->Ok()) return file->Failure();
    return FileFailure(FileErrorCode::Draw, path, cairo_status_to_string(status));
}

// The drawing's own complaint (a page too small for the plot): the file is
// not written.
FileError Drawn(const std::string& path, const std::string& complaint) {
    if (complaint.empty()) return {};
    return FileFailure(FileErrorCode::Write, path, complaint);
}

// Works in one pass over the input, so the ampersands of inserted entities are not escaped again.
// Bytes of multi-byte UTF-8 characters match none of the cases and pass through unchanged.
std::string XmlEscaped(const std::string& s) {
    std::string out;
    for (char ch : s) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += ch;
        }
    }
    return out;
}

// Three decimals of a point: 12.34567 becomes 12.346.
std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

std::string SvgTexts(const std::vector<PlacedText>& texts) {
    std::string out = "<g font-family=\"DejaVu Sans\" fill=\"rgb(0%,0%,0%)\">\n";
    for (const PlacedText& t : texts) {
        // SVG knows only three anchors, so the fraction is rounded to the nearest: 0 gives start,
        // 0.5 middle and 1 end.
        const char* anchor = t.Anchor <= 0.25 ? "start" : t.Anchor >= 0.75 ? "end" : "middle";
        out += "<text x=\"" + Num(t.X) + "\" y=\"" + Num(t.Y) + "\" font-size=\"" + Num(t.SizePt) +
               "\" text-anchor=\"" + anchor + "\"";
        if (t.Bold) out += " font-weight=\"bold\"";
        // Rotates about the text's own position, so the anchor point stays in place and the text
        // reads from bottom to top.
        if (t.Vertical) out += " transform=\"rotate(-90 " + Num(t.X) + " " + Num(t.Y) + ")\"";
        out += ">" + XmlEscaped(t.Text) + "</text>\n";
    }
    return out + "</g>\n";
}

// Each format's writer draws the page into file and returns its failure, if
// any; WriteFigure commits the file.
FileError WritePng(OutFile& file, const PageGeometry& g, const DrawFn& draw) {
    const std::string& path = file.Path();
    cairo_surface_t* s = NewPageImage(g.WidthPx, g.HeightPx);
    cairo_t* cr = cairo_create(s);
    // An image surface is measured in pixels. The scale lets the same drawing routines work in
    // points here as on the PDF and SVG pages.
    cairo_scale(cr, g.PxPerPt, g.PxPerPt);
    Canvas c = CanvasOn(cr, g);
    FileError err = Drawn(path, draw(c));
    // Cairo keeps the first error of a context, so one check after the drawing covers all its
    // steps. It must be read before the context is destroyed.
    const cairo_status_t st = cairo_status(cr);
    cairo_destroy(cr);
    if (!err.Failed() && st != CAIRO_STATUS_SUCCESS) err = CairoError(path, st, nullptr);
    // Pixels per point times points per inch gives the resolution passed to the encoder. When
    // encoding fails while the file is still in order, the fault is not the disk's and gets its
    // own message.
    if (!err.Failed() && !WriteRgbPng(s, g.PxPerPt * PtPerInch, file))
        err = file.Ok() ? FileFailure(FileErrorCode::Write, path, "PNG encoding failed") : file.Failure();
    cairo_surface_destroy(s);
    return err;
}

FileError WritePdf(OutFile& file, const PageGeometry& g, const std::string& title, const DrawFn& draw) {
    const std::string& path = file.Path();
    cairo_surface_t* s = cairo_pdf_surface_create_for_stream(ToFile, &file, g.WidthPt, g.HeightPt);
    cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_CREATOR, "Talvex");
    cairo_t* cr = cairo_create(s);
    Canvas c = CanvasOn(cr, g);
    FileError err = Drawn(path, draw(c));
    cairo_destroy(cr);
    // Finishing sends the rest of the document through ToFile, so the status is read only
    // afterwards, when it includes those last writes. File must stay open until here.
    cairo_surface_finish(s);
    const cairo_status_t st = cairo_surface_status(s);
    // The surface is released whether or not drawing failed, which is why errors are gathered in
    // err instead of returned early.
    cairo_surface_destroy(s);
    if (!err.Failed() && st != CAIRO_STATUS_SUCCESS) err = CairoError(path, st, &file);
    return err;
}

FileError WriteSvg(OutFile& file, const PageGeometry& g, const DrawFn& draw) {
    const std::string& path = file.Path();
    std::string svg;
    std::vector<PlacedText> texts;
    cairo_surface_t* s = cairo_svg_surface_create_for_stream(ToString, &svg, g.WidthPt, g.HeightPt);
    cairo_t* cr = cairo_create(s);
    Canvas c = CanvasOn(cr, g);
    // Gives the drawing a list for its texts, which SvgTexts later turns into text elements. The
    // list must outlive the draw call.
    c.Collect = &texts;
    FileError err = Drawn(path, draw(c));
    cairo_destroy(cr);
    // The closing tag searched for below reaches svg only once the surface is finished.
    cairo_surface_finish(s);
    const cairo_status_t st = cairo_surface_status(s);
    cairo_surface_destroy(s);
    if (!err.Failed() && st != CAIRO_STATUS_SUCCESS) err = CairoError(path, st, nullptr);
    if (err.Failed()) return err;
    // Searches from the end for the root's closing tag, so the texts are inserted inside the root
    // element and after everything cairo drew, which puts them on top.
    const std::size_t end = svg.rfind("</svg>");
    if (end == std::string::npos) return FileFailure(FileErrorCode::Draw, path, "the SVG surface wrote no closing tag");
    svg.insert(end, SvgTexts(texts));
    // cairo does not pass the density image's nearest-pixel filter on to
    // SVG; without it viewers blur the cells' edges when they enlarge it.
    const std::string image = "<image ";
    const std::string sharp = "<image image-rendering=\"optimizeSpeed\" style=\"image-rendering:pixelated\" ";
    // The search resumes behind the replacement, which itself begins with the searched text and
    // would otherwise be found again without end. Titles and labels cannot match, because
    // XmlEscaped has already replaced their angle brackets.
    for (std::size_t at = svg.find(image); at != std::string::npos; at = svg.find(image, at + sharp.size()))
        svg.replace(at, image.size(), sharp);
    file.Write(svg);
    return file.Failure();
}

std::string WriteFigure(const std::string& path, const FigureSize& size, FigureFormat format,
                        const std::string& title, const DrawFn& draw, const KeepFigure& keep = {}) {
    // Opened first: a figure that cannot be drawn is a file not written as
    // much as one the disk refused, and counts as such.
    OutFile file(path);
    if (!file.Ok()) return file.Error();
    const PageGeometry g = GeometryOf(size, format);
    // Page and font are checked before any surface is created, so these failures reach the caller
    // with their own message rather than a cairo status.
    if (!g.Error.empty()) return FileFailure(FileErrorCode::Write, path, g.Error).Text;
    if (!FigureFontProblem().empty()) return FileFailure(FileErrorCode::Draw, path, FigureFontProblem()).Text;
    FileError err;
    switch (format) {
        case FigureFormat::Png: err = WritePng(file, g, draw); break;
        case FigureFormat::Pdf: err = WritePdf(file, g, title, draw); break;
        case FigureFormat::Svg: err = WriteSvg(file, g, draw); break;
    }
    if (err.Failed()) return err.Text;
    // Asked only after the page has been drawn and written without error. An empty keep means
    // commit. A refusal abandons the file and returns the same empty string as success, so a
    // caller that needs to tell them apart must remember its own answer.
    if (keep && !keep()) {
        file.Abandon();
        return "";
    }
    return file.Commit();
}

}  // namespace

bool FigureFormatFromName(const std::string& name, FigureFormat& format) {
    static const NamedValue<FigureFormat> names[] = {
        {"png", FigureFormat::Png}, {"pdf", FigureFormat::Pdf}, {"svg", FigureFormat::Svg}};
    return ValueOfName(names, name, format);
}

const char* FigureExtension(FigureFormat format) {
    switch (format) {
        case FigureFormat::Png: return ".png";
        case FigureFormat::Pdf: return ".pdf";
        case FigureFormat::Svg: return ".svg";
    }
    // Reached only for a value outside the enumeration.
    return "";
}

std::string WriteForcFigure(const std::string& path, const ForcFigure& fig, const FigureSize& size,
                            FigureFormat format) {
    // The lambda holds fig by reference, which suffices because WriteFigure calls it before
    // returning and does not store it.
    return WriteFigure(path, size, format, fig.Title, [&](Canvas& c) { return DrawForcFigure(c, fig); });
}

std::string WriteCurvesFigure(const std::string& path, const CurvesFigure& fig, const FigureSize& size,
                              FigureFormat format, const KeepFigure& keep) {
    // Of the public writers, this one alone passes keep on, so only a curves figure can be dropped
    // after it has been drawn.
    return WriteFigure(path, size, format, fig.Title, [&](Canvas& c) { return DrawCurvesFigure(c, fig); }, keep);
}

std::string WriteScoresFigure(const std::string& path, const ScoresFigure& fig, const FigureSize& size,
                              FigureFormat format) {
    return WriteFigure(path, size, format, fig.Title, [&](Canvas& c) { return DrawScoresFigure(c, fig); });
}

std::string WritePcaScoresFigure(const std::string& path, const PcaScoresFigure& fig, const FigureSize& size,
                                 FigureFormat format) {
    return WriteFigure(path, size, format, fig.Title, [&](Canvas& c) { return DrawPcaScoresFigure(c, fig); });
}

std::string WriteSeriesFigure(const std::string& path, const SeriesFigure& fig, const FigureSize& size,
                              FigureFormat format) {
    return WriteFigure(path, size, format, fig.Title, [&](Canvas& c) { return DrawSeriesFigure(c, fig); });
}
