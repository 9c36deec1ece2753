/*
 * Writes an Image as an 8-bit RGB PNG through an OutFile, and reads PNG files back into an Image.
 * When writing, libpng hands its encoded bytes to ToFile; a failed write goes through png_error
 * and Stop back to the setjmp in Encode, which returns false. WritePNG then frees the libpng
 * structs and picks the error text. Reading uses a plain FILE and libpng's default handlers.
 */
#include "display/image.h"

#include <png.h>

#include <cstdio>

#include "core/file_error.h"
#include "core/out_file.h"

namespace {

void ToFile(png_structp png, png_bytep data, png_size_t n) {
    if (!static_cast<OutFile*>(png_get_io_ptr(png))->Write(data, n)) png_error(png, "write failed");
}

void NoFlush(png_structp) {}

// libpng would print its warnings and errors to stderr; the one that
// matters, a failed write, is the file's own error.
void Quiet(png_structp, png_const_charp) {}

// libpng does not allow an error handler to return, so this must jump.
void Stop(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Kept apart from WritePNG: nothing with a destructor may live between
// setjmp and a longjmp out of libpng.
bool Encode(png_structp png, png_infop info, const Image& image, OutFile* file) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, file, ToFile, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width), static_cast<png_uint_32>(image.Height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.Height; ++y) png_write_row(png, const_cast<png_bytep>(image.At(0, y)));
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::string WritePNG(const std::string& path, const Image& image) {
    OutFile file(path);
    if (!file.Ok()) return file.Error();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Stop, Quiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool encoded = png && info && Encode(png, info, image, &file);
    png_destroy_write_struct(&png, &info);
    // Asked before encoded: a failed write also makes encoded false, and the file's own error
    // gives the reason.
    if (!file.Ok()) return file.Error();
    if (!encoded) return FileFailure(FileErrorCode::Write, path, "PNG encoding failed").Text;
    return file.Commit();
}

bool ReadPNG(const std::string& path, Image& image) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The setjmp is reached only when both structs exist; a later libpng error lands here again
    // with a nonzero value, and the cleanup runs.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    // These conversions bring rows to three bytes a pixel, the size the buffer below assumes: at
    // width 10, row 2 starts at byte 60.
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_palette_to_rgb(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    image.Width = static_cast<int>(png_get_image_width(png, info));
    image.Height = static_cast<int>(png_get_image_height(png, info));
    image.RGB.assign(static_cast<size_t>(image.Width) * image.Height * 3, 0);
    for (int y = 0; y < image.Height; ++y) png_read_row(png, &image.RGB[3 * static_cast<size_t>(y) * image.Width], nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}
