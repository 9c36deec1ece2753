// The Labels setting on screen: the plots' rectangles make room for the
// numbers and names, and the laid-out labels (label_layout.cpp) are painted
// with cairo into one picture per window, which a textured quad lays over
// the plots. The picture is made anew with every drawn frame.
#include <GL/glew.h>
#include <cairo.h>

#include <cmath>
#include <iostream>

#include "core/fatal.h"
#include "display/gl_buffers.h"
#include "display/label_layout.h"
#include "display/model.h"
#include "display/shaders.h"
#include "engine/agm.h"

namespace {

bool HasDensity(const Thing& t) {
    for (const Curv& c : t.Curvs)
        if (c.Which == CK_Density) return true;
    return false;
}

void Paint(cairo_t* cr, const WindowLabels& labels, const float* axis) {
    Canvas c;
    c.Cr = cr;
    c.Width = labels.Width;
    c.Height = labels.Height;
    for (const LabelBar& b : labels.Bars) {
        for (int y = static_cast<int>(b.Y0); y < static_cast<int>(b.Y1); ++y) {
            float rgb[3];
            BarColor(b, 1 - 2 * (y + 0.5 - b.Y0) / (b.Y1 - b.Y0), rgb);
            cairo_set_source_rgb(cr, rgb[0], rgb[1], rgb[2]);
            cairo_rectangle(cr, b.X0, y, b.X1 - b.X0, 1);
            cairo_fill(cr);
        }
        cairo_set_source_rgb(cr, axis[0], axis[1], axis[2]);
        cairo_set_line_width(cr, 1);
        cairo_rectangle(cr, b.X0 + 0.5, b.Y0 + 0.5, b.X1 - b.X0 - 1, b.Y1 - b.Y0 - 1);
        cairo_stroke(cr);
    }
    cairo_set_source_rgb(cr, axis[0], axis[1], axis[2]);
    cairo_set_line_width(cr, 1);
    for (const LabelLine& l : labels.Lines) {
        // Lines along whole pixels: half a pixel in, so they are sharp.
        const bool vertical = l.X0 == l.X1;
        const double dx = vertical ? 0.5 : 0, dy = vertical ? 0 : 0.5;
        cairo_move_to(cr, static_cast<int>(l.X0) + dx, static_cast<int>(l.Y0) + dy);
        cairo_line_to(cr, static_cast<int>(l.X1) + dx, static_cast<int>(l.Y1) + dy);
    }
    cairo_stroke(cr);
    for (const LabelText& t : labels.Texts) {
        const float* col = t.Color ? t.Color : axis;
        cairo_set_source_rgb(cr, col[0], col[1], col[2]);
        DrawText(c, t.Text, t.X, t.Y, t.Ax, t.Ay, t.SizePx, t.Vertical);
    }
}

}  // namespace

void Display::LayOutPanels() {
    if (LabelsLaidOut) return;
    for (Window& w : Windows)
        for (Thing& t : w.Things) {
            if (t.PanelHW <= 0) continue;  // never placed
            float cx, cy, hw, hh;
            PlotInPanel(t, Labels, HasDensity(t), w.Wid, w.Ht, cx, cy, hw, hh);
            if (cx == t.CenterX && cy == t.CenterY && hw == t.HalfWid && hh == t.HalfHt) continue;
            t.CenterX = cx;
            t.CenterY = cy;
            t.HalfWid = hw;
            t.HalfHt = hh;
            // The curves are cut at the plot's frame, so none runs into the
            // numbers and names around it.
            const bool panel = cx == t.PanelCX && cy == t.PanelCY && hw == t.PanelHW && hh == t.PanelHH;
            if (panel) {
                t.ScisX = t.PanelScis[0];
                t.ScisY = t.PanelScis[1];
                t.ScisWX = t.PanelScis[2];
                t.ScisWY = t.PanelScis[3];
            } else {
                // One pixel more on each side: the frame itself stays in.
                t.ScisX = static_cast<int32_t>(std::floor((cx - hw + 1) / 2 * w.Wid)) - 1;
                t.ScisY = static_cast<int32_t>(std::floor((cy - hh + 1) / 2 * w.Ht)) - 1;
                t.ScisWX = static_cast<int32_t>(std::ceil(hw * w.Wid)) + 2;
                t.ScisWY = static_cast<int32_t>(std::ceil(hh * w.Ht)) + 2;
            }
            SizeStale = true;
            if (t.BoxXBuf) {  // the frame and the marquee follow the plot
                const float p = w.PixY;
                MakeBox(t, t.HalfWid - p, t.HalfHt - p, t.BoxXBuf, t.BoxYBuf);
                MakeBox(t, t.HalfWid - 3 * p, t.HalfHt - 3 * p, t.MarqXBuf, t.MarqYBuf);
            }
        }
    LabelsLaidOut = true;
}

void Display::DrawLabels(Window& w) {
    if (!Labels || w.Wid == 0 || w.Ht == 0) return;
    if (!LabelProg) {
        LabelProg = static_cast<int32_t>(LoadShadersC(LabelVertexShader, LabelFragmentShader));
        CheckGL("label program");
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w.Wid, w.Ht);
    cairo_t* cr = cairo_create(surface);
    Canvas measure;
    measure.Cr = cr;
    const WindowLabels labels = LayOutLabels(measure, *this, w, *TheAGM);
    Paint(cr, labels, Colors[AxisCol][CS]);
    cairo_surface_flush(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        std::cout << "Labels not drawn: " << cairo_status_to_string(cairo_status(cr)) << std::endl;

    if (!w.LabelTexture) glGenTextures(1, &w.LabelTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, w.LabelTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, cairo_image_surface_get_stride(surface) / 4);
    // Cairo's ARGB32 is one 32-bit word per pixel: B, G, R, A in memory here.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w.Wid, w.Ht, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 cairo_image_surface_get_data(surface));
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    CheckGL("label picture");

    // Vertex arrays belong to one context; the quad needs one bound in this window's.
    if (!w.LabelVAO) glGenVertexArrays(1, &w.LabelVAO);
    GLint before = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &before);
    glBindVertexArray(w.LabelVAO);
    glUseProgram(static_cast<GLuint>(LabelProg));
    glUniform1i(glGetUniformLocation(static_cast<GLuint>(LabelProg), "Picture"), 0);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // cairo's colours are premultiplied
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisable(GL_BLEND);
    glEnable(GL_SCISSOR_TEST);
    glBindVertexArray(static_cast<GLuint>(before));
    CheckGL("labels drawn");
}
