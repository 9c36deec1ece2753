// Drawing one Thing and its curves with the two GL programs.
#include <GL/glew.h>

#include <iostream>

#include "core/script.h"
#include "display/gl_buffers.h"
#include "display/model.h"
#include "engine/agm.h"

namespace {

// Points at the three floats of a colour in the current scheme CS, so switching the scheme changes
// what the next frame loads without rebuilding a curve. PosColor and NegColor of a Curv don't pass
// through here.
const float* Col(const Display& d, int idx) { return d.Colors[idx][d.CS]; }

// Makes RectProg current first, because glUniform calls act on the program in use. The curve's
// matrix and Rectify then stay in force for the axes and cursor mark drawn after it; PosColor and
// z are left to the caller.
void UseRect(Display& d, const Curv& c) {
    glUseProgram(static_cast<GLuint>(d.RectProg.Prog));
    glUniform1i(d.RectProg.Rectify, c.dAxis.Rng->Vbl->Rectify);
    glUniformMatrix4fv(d.RectProg.MVP, 1, GL_FALSE, c.MVP);
}

// A buffer texture of the density plot on its unit (0 = none).
void BindCellTexture(int unit, uint32_t texture) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_BUFFER, texture);
    // The active unit is global GL state; going back to unit 0 keeps later texture calls from
    // landing on a density unit.
    glActiveTexture(GL_TEXTURE0);
}

void PrintColor(const float* c) { std::cout << "(" << c[0] << ", " << c[1] << ", " << c[2] << ")"; }

}  // namespace

// Needs RectProg current with the matrix of a curve of this plot. It leaves AxisCol in PosColor
// and the axis buffers on attributes 0 and 1, so callers load their own colour and buffers
// afterwards.
void Display::DrawAxis(Axis& axis) {
    if (TheScript->Verbose) std::cout << " Draw axis " << axis.Rng->Name;
    BindFloatBufferAtt(axis.XBuf, 0);
    BindFloatBufferAtt(axis.YBuf, 1);
    glUniform3fv(RectProg.PosColor, 1, Col(*this, AxisCol));
    CheckGL("DrawAxis, glUnif...3fv");
    glDrawArrays(GL_LINES, 0, axis.NVert);
    CheckGL("glDrawArrays for Axis");
}

// Draws the dependent axis for each curve, but the cursor mark only while CursorOn: two separate
// lines, hence four vertices.
void Display::DrawDec(Curv& curv) {
    DrawAxis(curv.dAxis);
    if (!CursorOn) return;
    glUniform3fv(RectProg.PosColor, 1, Col(*this, CursorCol));
    BindFloatBufferAtt(curv.CursXBuf, 0);
    BindFloatBufferAtt(curv.CursYBuf, 1);
    CheckGL("glDrawArrays in DrawDec");
    glDrawArrays(GL_LINES, 0, 4);
}

void Display::DrawCurv(Curv& curv) {
    ::Thing& T = *curv.Thing;
    AGM& a = *TheAGM;
    // DrawThing sets AxesPending once per Thing and the first curve to get here clears it, so
    // curves sharing an independent axis draw it once. Call it after UseRect, since the axis is
    // placed by that curve's matrix.
    auto axesIfPending = [&] {
        if (AxesPending) DrawAxis(T.iAxis);
        AxesPending = false;
    };
    switch (curv.Which) {
        case CK_FORCs: {  // one line strip per FORC over the shared buffers
            UseRect(*this, curv);
            DrawDec(curv);
            axesIfPending();
            BindFloatBufferAtt(curv.XBuf, 0);
            BindFloatBufferAtt(curv.YBuf, 1);
            const float* own = Col(*this, curv.ColorIdx);
            glUniform3fv(RectProg.PosColor, 1, own);
            // iStart holds NForc + 1 entries, the last being the end of the last FORC: starts 0,
            // 5, 9 give strips of 5 and 4 vertices. Nothing is drawn when that end lies beyond the
            // NV points.
            if (a.iStart && a.NForc > 0 && a.iStart[a.NForc] <= a.FORCNet_Info->NV) {
                for (uint32_t f = 0; f < a.NForc; ++f) {
                    bool lit = f == iCursFORC && CursorOn;
                    if (lit) glUniform3fv(RectProg.PosColor, 1, Col(*this, SelectCol));
                    glDrawArrays(GL_LINE_STRIP, static_cast<GLint>(a.iStart[f]),
                                 static_cast<GLsizei>(a.iStart[f + 1] - a.iStart[f]));
                    CheckGL("after DrawArrays");
                    // The uniform keeps its value between draws, so the curve's own colour must
                    // return before the next FORC.
                    if (lit) glUniform3fv(RectProg.PosColor, 1, own);
                }
            }
            if ((a.AFlags & AF_HNETM) && a.HNet_M) {
                glUniform3fv(RectProg.PosColor, 1, Col(*this, MajorCol));
                BindFloatBufferAtt(HNet_HQBuf, 0);
                BindFloatBufferAtt(HNet_MBuf, 1);
                glDrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(a.HNet_Info->NV));
            }
            glDisableVertexAttribArray(0);
            break;
        }
        case CK_Density: {  // triangle strips of cells, coloured by the shader
            glUseProgram(static_cast<GLuint>(PreisProg.Prog));
            glUniformMatrix4fv(PreisProg.MVP, 1, GL_FALSE, curv.MVP);
            CheckGL("glBindVert in DrawCurv Preis p");
            // The buffer in ZBuf decides whether the cells stand over M or HR. The texture, the
            // readiness test and the outline buffer must all follow this one choice.
            const bool overM = curv.ZBuf == PreisNet_MBuf;
            BindCellTexture(DensityUnitH, Cells.H.Texture);
            BindCellTexture(DensityUnitY, overM ? Cells.M.Texture : Cells.HR.Texture);
            BindCellTexture(DensityUnitDens, Cells.Dens.Texture);
            glUniform3fv(PreisProg.PosColor, 1, curv.PosColor);
            if (TheScript->Verbose) {
                std::cout << "Draw Preis type, loading SatDens=" << a.SatDens << ", PosCo=";
                PrintColor(curv.PosColor);
                std::cout << "\n   and ZeroColor=";
                PrintColor(Col(*this, ClearCol));
                std::cout << std::endl;
            }
            CheckGL("glUniform Pos");
            glUniform3fv(PreisProg.ZeroColor, 1, Col(*this, ClearCol));
            glUniform3fv(PreisProg.NegColor, 1, curv.NegColor);
            glUniform1f(PreisProg.SatDens, a.SatDens);
            const CellColumns& cells = Cells.Layout;
            const bool ready = Cells.H.Texture && Cells.Dens.Texture && (overM ? Cells.M.Texture : Cells.HR.Texture);
            // One draw covers all strips through their joining columns: strips of 3 and 2 cells
            // make 4 + 3 + 2 = 9 columns, 18 vertices. An empty layout, or a texture name still 0,
            // skips it.
            if (ready && cells.Vertices() > 0)
                glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(cells.Vertices()));
            CheckGL("glDrawArrays for the cells");
            const uint32_t edgeY = overM ? Cells.EdgeMBuf : Cells.EdgeHRBuf;
            if (ShowPlaqEdges && Cells.EdgeHBuf && edgeY) {
                UseRect(*this, curv);
                glUniform3fv(RectProg.PosColor, 1, Col(*this, CursorCol));
                BindFloatBufferAtt(Cells.EdgeHBuf, 0);
                BindFloatBufferAtt(edgeY, 1);
                CheckGL("glBindVert in DrawThing pb");
                const GLsizei count = static_cast<GLsizei>(*curv.Count);
                // Vertices 0, 1, 2 trace a cell's left and HRg edges, and 3, 4, 5 its HRf and
                // right edges. Two open strips thus outline the cell without the diagonal its
                // triangles share.
                for (GLsizei i = 0; i < count; i += 6) {
                    glDrawArrays(GL_LINE_STRIP, i, 3);
                    glDrawArrays(GL_LINE_STRIP, i + 3, 3);
                }
                CheckGL("after DrawArrays for bdries");
                glDisableVertexAttribArray(0);
            }
            // Needed even after the outlines, which are optional: without them the density program
            // would still be current here.
            UseRect(*this, curv);
            if (AxesPending) {
                DrawAxis(T.iAxis);
                if (T.XtraThing && T.XtraThing->iAxis.Rng) DrawAxis(T.XtraThing->iAxis);
            }
            AxesPending = false;
            DrawDec(curv);
            // The extra Thing's axes and cursor mark are drawn with this curve's matrix, as no
            // UseRect call comes between.
            if (T.XtraThing && !T.XtraThing->Curvs.empty()) DrawDec(T.XtraThing->Curvs.front());
            break;
        }
        case CK_Line: {
            UseRect(*this, curv);
            DrawDec(curv);
            axesIfPending();
            CheckGL("glBindVert in DrawCurv:Line");
            BindFloatBufferAtt(curv.YBuf, 1);
            BindFloatBufferAtt(curv.XBuf, 0);
            glUniform3fv(RectProg.PosColor, 1, Col(*this, curv.ColorIdx));
            CheckGL("glUnif..3fv for Line in DrawCurv");
            glDrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(*curv.Count));
            break;
        }
        case CK_Bar:
        case CK_Comb: {
            UseRect(*this, curv);
            // Stays set through the axes and cursor mark below, and is put back to 0 at the end
            // because FORC and line curves never set z.
            glUniform1f(RectProg.z, curv.Which == CK_Bar ? -0.1f : -0.2f);
            CheckGL("glUnif..4fv for MrH in Draw Bar");
            CheckGL("glBindVert in Draw Bar");
            BindFloatBufferAtt(curv.XBuf, 0);
            BindFloatBufferAtt(curv.YBuf, 1);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, curv.IdxBuf);
            glUniform3fv(RectProg.PosColor, 1, curv.PosColor);
            glUniform3fv(RectProg.NegColor, 1, curv.NegColor);
            // Count is a number of indices here, six per bar, so ten bars give 60. The null
            // pointer means offset 0 in the bound index buffer.
            if (*curv.Count) glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(*curv.Count), GL_UNSIGNED_INT, nullptr);
            DrawDec(curv);
            axesIfPending();
            glUniform1f(RectProg.z, 0.0f);
            break;
        }
        default:
            break;
    }
}

void Display::DrawThing(::Thing& thing) {
    CheckGL("start DrawThing");
    if (thing.Flags & TF_HIDDEN) return;
    // A Thing that no Plot line prepared has no axes to draw.
    if (!thing.iAxis.Rng || thing.ScisWX == 0) return;
    glScissor(thing.ScisX, thing.ScisY, thing.ScisWX, thing.ScisWY);
    AxesPending = true;
    for (Curv& c : thing.Curvs)
        if (c.Show) DrawCurv(c);
    glUseProgram(static_cast<GLuint>(RectProg.Prog));
    glUniform1f(RectProg.z, -0.3f);
    // The frame's corners are not curve data, so the last curve's matrix and Rectify must be
    // replaced before drawing them.
    glUniformMatrix4fv(RectProg.MVP, 1, GL_FALSE, Identity);
    glUniform1i(RectProg.Rectify, 0);
    // The selected Thing gets the marquee as well as the box, both in SelectCol, since the colour
    // carries over to the box below.
    if (&thing == SelThing) {
        glUniform3fv(RectProg.PosColor, 1, Col(*this, SelectCol));
        BindFloatBufferAtt(thing.MarqXBuf, 0);
        BindFloatBufferAtt(thing.MarqYBuf, 1);
        glDrawArrays(GL_LINE_LOOP, 0, 4);
    } else {
        glUniform3fv(RectProg.PosColor, 1, Col(*this, BoxCol));
    }
    BindFloatBufferAtt(thing.BoxXBuf, 0);
    BindFloatBufferAtt(thing.BoxYBuf, 1);
    glDrawArrays(GL_LINE_LOOP, 0, 4);
    glUniform1f(RectProg.z, 0.0f);
    CheckGL("end DrawThing");
}
