// The tests' fresh headless Display, apart from the rest of the support so
// that a test binary without the display (and GL) can use that rest.
#include <sstream>

#include "display/model.h"
#include "engine/analysis.h"
#include "support/test_support.h"

void FreshHeadlessDisplay() {
    TheAnalysis->Reset();  // a new display starts from fresh variables and flags
    Disp = new Display();
    Disp->MakeVariables();
}

Window& HeadlessLaidOutWindow(const std::string& windowBlock) {
    std::istringstream block(windowBlock);
    Window& w = Disp->Windows.emplace_back();
    CaptureOut([&] {
        const WindowBlock b = Disp->ReadWindowBlock(block, w);
        const WindowFit fit = FitWindow(b, 1000, 1000);
        w.Wid = fit.Wid;
        w.Ht = fit.Ht;
        w.PixY = 2.0f / w.Ht;
        for (Thing& t : w.Things) Disp->SizeThing(t, w, b.NextX, b.NextY);
    });
    return w;
}
