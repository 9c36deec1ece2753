// Placing a Thing in its window: layout units to normalized device coordinates
// and to the pixel scissor box. No GL here.
#include <cmath>
#include <iostream>

#include "core/fatal.h"
#include "core/script.h"
#include "display/model.h"

void Display::SizeThing(Thing& thing, Window& window, float NextX, float NextY) {
    // Until now the Thing holds its layout position and size.
    const float x = thing.CenterX, y = thing.CenterY;
    const float w = thing.HalfWid, h = thing.HalfHt;
    thing.WinIt = &window;
    // Floor for the corner, ceiling for the size: neighbouring boxes overlap by
    // at most one pixel and never leave a gap. y counts up from the bottom, as glScissor does.
    const float scisX = std::floor(window.Wid * x / NextX);
    if (!(scisX >= 0)) FatalStop("ScisX<0");
    const float scisWX = std::ceil(window.Wid * w / NextX);
    if (!(scisWX > 0)) FatalStop("ScisWX<=0");
    const float scisY = std::floor(window.Ht * y / NextY);
    if (!(scisY >= 0)) FatalStop("ScisY<0");
    const float scisWY = std::ceil(window.Ht * h / NextY);
    if (!(scisWY > 0)) FatalStop("ScisWY<=0");
    thing.ScisX = static_cast<int32_t>(scisX);
    thing.ScisWX = static_cast<int32_t>(scisWX);
    thing.ScisY = static_cast<int32_t>(scisY);
    thing.ScisWY = static_cast<int32_t>(scisWY);

    thing.HalfWid = w / NextX;
    thing.HalfHt = h / NextY;
    thing.CenterX = 2 * x / NextX - 1 + thing.HalfWid;
    thing.CenterY = 2 * y / NextY - 1 + thing.HalfHt;
    thing.PanelCX = thing.CenterX;
    thing.PanelCY = thing.CenterY;
    thing.PanelHW = thing.HalfWid;
    thing.PanelHH = thing.HalfHt;
    thing.PanelScis[0] = thing.ScisX;
    thing.PanelScis[1] = thing.ScisY;
    thing.PanelScis[2] = thing.ScisWX;
    thing.PanelScis[3] = thing.ScisWY;
    LabelsLaidOut = false;
    if (TheScript->Verbose)
        std::cout << "SizeThing for " << thing.Name << " rescaled to halfwid=" << thing.HalfWid << ", "
                  << thing.HalfHt << " &  center=" << thing.CenterX << ", " << thing.CenterY
                  << "\n  , Scis=" << thing.ScisX << ", " << thing.ScisY << " , ScisW = " << thing.ScisWX
                  << ", " << thing.ScisWY << std::endl;
}
