#pragma once
// Small FORC data sets built in the tests, and a stdin stand-in for the
// console key waits, shared by the engine tests.
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "core/script.h"
#include "display/model.h"
#include "engine/agm.h"
#include "support/test_support.h"

struct Pt {
    float H, M;
};
using Curve = std::vector<Pt>;

// Feeds standard input from a string for the lifetime of the object, so a
// key wait neither blocks nor reads the terminal; Rest() tells what the code
// under test left unread (one character per key wait).
class StdinFrom {
public:
    explicit StdinFrom(const std::string& text = "") {
        saved_ = dup(STDIN_FILENO);
        int fds[2];
        if (pipe(fds) != 0) return;
        ssize_t w = write(fds[1], text.data(), text.size());
        (void)w;
        close(fds[1]);
        dup2(fds[0], STDIN_FILENO);
        close(fds[0]);
    }
    ~StdinFrom() {
        dup2(saved_, STDIN_FILENO);
        close(saved_);
    }
    std::string Rest() {
        int flags = fcntl(STDIN_FILENO, F_GETFL);
        fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK);
        std::string s;
        char buf[256];
        ssize_t n;
        while ((n = read(STDIN_FILENO, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
        fcntl(STDIN_FILENO, F_SETFL, flags);
        return s;
    }

private:
    int saved_ = -1;
};

// Fresh program-wide objects holding the given FORCs (curve 0 has the highest
// reversal field) as raw and as corrected points, with the plaquette
// descriptors made and the display marked for redraw.
inline void LoadFORCs(const std::vector<Curve>& forcs) {
    ResetScriptSettings();
    FreshAGM();
    FreshHeadlessDisplay();
    AGM& g = *TheAGM;
    g.NForc = static_cast<uint16_t>(forcs.size());
    g.iStart = new uint32_t[forcs.size() + 1];
    uint32_t n = 0;
    for (size_t f = 0; f < forcs.size(); ++f) {
        g.iStart[f] = n;
        n += static_cast<uint32_t>(forcs[f].size());
    }
    g.iStart[forcs.size()] = n;
    g.FORCNet_Info->NVNeed = n > 0 ? n : 1;
    g.ReallocFORCNet();
    g.FORCNet_Info->NV = n;
    uint32_t j = 0;
    for (const Curve& c : forcs)
        for (const Pt& p : c) {
            g.HData[j] = g.HCor[j] = p.H;
            g.MData[j] = g.MCor[j] = p.M;
            ++j;
        }
    g.TempNet_Info = new NetInfo;
    g.PreisNet_Info = new NetInfo;
    g.HNet_Info->NVNeed = static_cast<uint32_t>(forcs.size()) + 2;
    Disp->Stale = true;
}

// The triangular grid of a synthesis: curve k reverses at HTo - k h and has
// points at HR, HR + h, ... up to HTo; m gives the moment at (H, HR).
inline std::vector<Curve> RegularGrid(float HTo, float h, int nForc,
                                      const std::function<float(float, float)>& m) {
    std::vector<Curve> forcs;
    for (int k = 0; k < nForc; ++k) {
        const float HR = HTo - k * h;
        Curve c;
        for (int i = 0; i <= k; ++i) {
            const float H = HR + i * h;
            c.push_back({H, m(H, HR)});
        }
        forcs.push_back(c);
    }
    return forcs;
}
