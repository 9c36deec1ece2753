// The GL objects of the plots: the programs a Plot line's curves draw with,
// and the buffers of every prepared Thing, made when they are first needed.
// Prep makes none of them, so a Plot line is read without a GL context.
#include <iostream>

#include "display/gl_buffers.h"
#include "display/model.h"
#include "engine/agm.h"

void Display::Plot(Thing& thing, std::istream& is) {
    CheckGL("top Prep");
    Prep(thing, is);
    for (const Curv& c : thing.Curvs)
        if (c.Which == CK_Density) MakePreisProg();
}

void Display::MakeBox(Thing& thing, float hw, float hh, uint32_t xBuf, uint32_t yBuf) {
    const float cx = thing.CenterX, cy = thing.CenterY;
    const float x[4] = {cx - hw, cx + hw, cx + hw, cx - hw};
    const float y[4] = {cy - hh, cy - hh, cy + hh, cy + hh};
    for (int i = 0; i < 4; ++i) {
        thing.BoxX[i] = x[i];
        thing.BoxY[i] = y[i];
    }
    LoadBuffer0(xBuf, 16, thing.BoxX);
    LoadBuffer0(yBuf, 16, thing.BoxY);
}

namespace {

// A buffer of one curve or Thing alone: loaded whenever its contents change.
void Own(uint32_t& buf) {
    if (!buf) buf = GenBuffer();
}

// A buffer shared by every curve of a net. Made after the net was uploaded
// (a Plot line after the first frame), it gets the whole net at the next upload.
uint32_t Shared(uint32_t& buf, NetInfo* net) {
    if (buf) return buf;
    buf = GenBuffer();
    if (net) {
        net->BufStale = 1;
        net->Resized = 1;
    }
    return buf;
}

}  // namespace

void Display::MakeGLObjects() {
    AGM& a = *TheAGM;
    // The major loop (Plot option Major) is drawn with every FORC curve.
    if (a.AFlags & AF_HNETM) {
        Shared(HNet_HQBuf, a.HNet_Info);
        Shared(HNet_MBuf, a.HNet_Info);
    }
    for (Window& w : Windows)
        for (Thing& t : w.Things) {
            if (!t.iAxis.Rng) continue;  // no Plot line prepared it
            if (!t.BoxXBuf) {
                const float p = w.PixY;  // one pixel, from the vertical size for both directions
                Own(t.BoxXBuf);
                Own(t.BoxYBuf);
                MakeBox(t, t.HalfWid - p, t.HalfHt - p, t.BoxXBuf, t.BoxYBuf);
                Own(t.MarqXBuf);
                Own(t.MarqYBuf);
                MakeBox(t, t.HalfWid - 3 * p, t.HalfHt - 3 * p, t.MarqXBuf, t.MarqYBuf);
            }
            Own(t.iAxis.XBuf);
            Own(t.iAxis.YBuf);
            for (Curv& c : t.Curvs) {
                Own(c.dAxis.XBuf);
                Own(c.dAxis.YBuf);
                Own(c.CursXBuf);
                Own(c.CursYBuf);
                if (c.XBuf) continue;  // its shared buffers are picked
                switch (c.Which) {
                    case CK_FORCs:
                        c.XBuf = Shared(FORCNet_HBuf, a.FORCNet_Info);
                        c.YBuf = Shared(FORCNet_MBuf, a.FORCNet_Info);
                        break;
                    case CK_Density:
                        c.XBuf = Shared(PreisNet_HIBuf, a.PreisNet_Info);
                        c.YBuf = Shared(PreisNet_DensBuf, a.PreisNet_Info);
                        // Over the H-M plane (Plot option Dens) the second
                        // coordinate is the moment, in the Preisach plane HR.
                        c.ZBuf = t.Type == HM_Type ? Shared(PreisNet_MBuf, a.PreisNet_Info)
                                                   : Shared(PreisNet_HRBuf, a.PreisNet_Info);
                        break;
                    case CK_Line:
                        c.XBuf = Shared(HNet_HQBuf, a.HNet_Info);
                        c.YBuf = Shared(HNet_MrBuf, a.HNet_Info);
                        break;
                    case CK_Bar:
                        c.XBuf = Shared(MrHNet_XBuf, a.HNet_Info);
                        c.YBuf = Shared(MrHNet_YBuf, a.HNet_Info);
                        c.IdxBuf = Shared(MrHNet_IdxBuf, a.HNet_Info);
                        break;
                    case CK_Comb:
                        c.XBuf = Shared(MrH2Net_XBuf, a.HNet_Info);
                        c.YBuf = Shared(MrH2Net_YBuf, a.HNet_Info);
                        c.IdxBuf = Shared(MrH2Net_IdxBuf, a.HNet_Info);
                        break;
                    default:
                        break;
                }
            }
        }
}
