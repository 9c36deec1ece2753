// Model modes: the string model's parameters that the digit keys step.
#include <iostream>

#include "core/fatal.h"
#include "core/script.h"
#include "engine/agm.h"
#include "engine/analysis.h"
#include "engine/string_model.h"

// The reversible modes scale their field by the chain's largest up-switching
// field, which belongs to the model being computed.
static float ModelHUpMax() {
    // Only mode types 7 and 8 come here, so the other types work without a string model.
    if (!TheScript->StringModel) FatalStop("A reversible mode needs a StringModel");
    return TheScript->StringModel->HUpMax;
}

// Changes q in place, slot by slot in ascending order, for the modes whose Context matches. The
// order matters because a type that assigns discards what lower slots added: from q = 2, adding
// 0.5 and then assigning 1 gives 1, while the other way round gives 1.5.
void AGM::ApplyModes(int32_t context, float x, float& q) {
    for (uint16_t slot = 1; slot <= NModes && slot <= 10; slot++) {
        const Mode* m = Modes[slot];
        if (!m || m->Context != context) continue;
        const float v = m->Value;
        switch (m->Type) {
            case 0:  // Aspect
            case 1:  // Bias
            case 4:  // EndWeight
            case 6:  // IntFudge
                q = v;
                break;
            case 2:  // ConstCoer
            case 5:  // MeanField
                q = q + v;
                break;
            case 3:  // QuadCoer
                q = q + x * v * x;
                break;
            case 7: {  // RevLinear
                const float h = ModelHUpMax();
                q = q + x * v / h;
                break;
            }
            case 8: {  // RevCubic
                const float h = ModelHUpMax();
                // At x = h the bracket is 2/3, so the term adds v, as RevLinear does there; its
                // slope falls from 1.5 v / h at x = 0 to zero at x = h.
                q = q + (1 - x * x / (3 * h * h)) * (1.5f * v * x) / h;
                break;
            }
            default:
                break;
        }
    }
}

void AGM::ModeKey(int i, bool up) {
    // The range tests come first, so Modes is not indexed with a key number outside its slots.
    if (i < 1 || i > 10 || i > NModes || !Modes[i]) {
        std::cout << "Wrong key, there is no mode " << i << std::endl;
        return;
    }
    ModeStep(*Modes[i], up);
}

void AGM::ModeStep(Mode& mode, bool up) {
    const float factor = TheAnalysis->KeyFactor;
    std::cout << (up ? "In" : "De");
    if (up) mode.Value = mode.Value + factor * mode.Inc;
    else mode.Value = mode.Value - factor * mode.Inc;
    std::cout << "creasing value of mode[" << mode.Index << "] = " << mode.Name << ", to "
              << mode.Value << std::endl
              << std::endl;
    // The step only stores the new value; these marks flag the results computed with the old one.
    if (TheScript->StringModel) TheScript->StringModel->ModelStale = 1;
    TheAnalysis->Stale = true;
}

void AGM::ListModes() {
    for (uint16_t slot = 1; slot <= NModes && slot <= 10; slot++) {
        const Mode* m = Modes[slot];
        if (!m) continue;
        std::cout << "Mode " << slot << ": " << m->Name << ", Context=" << m->Context
                  << ", Value=" << m->Value << ", Inc=" << m->Inc << std::endl;
    }
}
