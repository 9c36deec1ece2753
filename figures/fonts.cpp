// DejaVu Sans from its files: FreeType faces wrapped as cairo font faces.
#include "figures/fonts.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <mutex>
#include <string>

namespace {

// Where fonts-dejavu-core installs them; TALVEX_FONT_DIR names another
// folder holding the two files (a system that installs them elsewhere).
std::string FontDir() {
    const char* dir = std::getenv("TALVEX_FONT_DIR");
    return dir && *dir ? std::string(dir) + "/" : "/usr/share/fonts/truetype/dejavu/";
}

struct FigureFonts {
    FT_Library Library = nullptr;
    cairo_font_face_t* Regular = nullptr;
    cairo_font_face_t* Bold = nullptr;
};

const cairo_user_data_key_t FaceKey{};

void DoneFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

cairo_font_face_t* FaceFromFile(FT_Library library, const char* file) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, file, 0, &face) != 0) return nullptr;
    // Load flags 0: cairo takes hinting and antialiasing from the page's
    // font options, as it does for the face fontconfig finds.
    cairo_font_face_t* f = cairo_ft_font_face_create_for_ft_face(face, 0);
    if (cairo_font_face_status(f) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_set_user_data(f, &FaceKey, face, DoneFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(f);
        FT_Done_Face(face);
        return nullptr;
    }
    return f;
}

// Made on first use and kept to the end of the process.
const FigureFonts& Fonts() {
    static FigureFonts fonts;
    static std::once_flag once;
    std::call_once(once, [] {
        if (FT_Init_FreeType(&fonts.Library) != 0) return;
        const std::string dir = FontDir();
        fonts.Regular = FaceFromFile(fonts.Library, (dir + "DejaVuSans.ttf").c_str());
        fonts.Bold = FaceFromFile(fonts.Library, (dir + "DejaVuSans-Bold.ttf").c_str());
    });
    return fonts;
}

}  // namespace

cairo_font_face_t* FigureFontFace(bool bold) {
    const FigureFonts& f = Fonts();
    return bold ? f.Bold : f.Regular;
}
