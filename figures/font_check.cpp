/*
 * Looks up each character the figures print in the font UseFont selects, on a scratch surface, and
 * keeps the first problem found as the answer for the whole process.
 */
#include "figures/font_check.h"

#include <cairo.h>

#include "figures/canvas.h"

namespace {

// Every character beyond ASCII the figures print (numbers, units, the
// density's formula), and a digit and a letter.
const char* const Needed[] = {"0", "A", "\u2212", "\u00D7", "\u207B", "\u2070", "\u00B9", "\u00B2", "\u00B3",
                              "\u2074", "\u2075", "\u2076", "\u2077", "\u2078", "\u2079", "\u03C1", "\u2202",
                              "\u00BD", "\u03BC", "\u2080"};

std::string Check() {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(s);
    Canvas c;
    c.Cr = cr;
    UseFont(c, 10);
    cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
    std::string problem;
    if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) {
        problem = std::string("the figures' font could not be loaded: ") +
                  cairo_status_to_string(cairo_scaled_font_status(font));
    }
    // A font that failed to load keeps its own message, since the loop stops at the first problem.
    for (const char* ch : Needed) {
        if (!problem.empty()) break;
        cairo_glyph_t* glyphs = nullptr;
        int n = 0;
        // With glyphs null cairo allocates the array. "−" is three bytes but must give n == 1;
        // glyphs[0] is read only once status and count hold.
        const cairo_status_t st =
            cairo_scaled_font_text_to_glyphs(font, 0, 0, ch, -1, &glyphs, &n, nullptr, nullptr, nullptr);
        // Glyph 0 is the font's box for a character it does not have.
        if (st != CAIRO_STATUS_SUCCESS || n != 1 || glyphs[0].index == 0)
            problem = std::string("the figures' font has no \"") + ch +
                      "\" (DejaVu Sans was not found: install fonts-dejavu-core, or the system is out of "
                      "open files)";
        cairo_glyph_free(glyphs);
    }
    // The scaled font is borrowed from cr, so cr must outlive the loop.
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return problem;
}

}  // namespace

const std::string& FigureFontProblem() {
    // Concurrent first callers wait for one Check; a failure also stays until the process ends.
    static const std::string problem = Check();
    return problem;
}
