// The tests' fresh headless Display, apart from the rest of the support so
// that a test binary without the display (and GL) can use that rest.
#include "display/model.h"
#include "engine/analysis.h"
#include "support/test_support.h"

void FreshHeadlessDisplay() {
    TheAnalysis->Reset();  // a new display starts from fresh variables and flags
    Disp = new Display();
    Disp->MakeVariables();
}
