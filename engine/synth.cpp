// Hysteron synthesis: the moments of a FORC grid as the sum of rectangular
// hysterons and reversible ramps listed in the script.
#include <iostream>
#include <string>

#include "core/fatal.h"
#include "core/script.h"
#include "core/shown_text.h"
#include "engine/agm.h"
#include "engine/analysis.h"

namespace {

// Number of points the synthesis may touch; none without a grid.
uint32_t GridPoints(const AGM& a) {
    if (!a.iStart || !a.HData || !a.MData) return 0;
    // The entry after the last FORC's start is the end of the whole grid: FORC f holds the points
    // iStart[f] to iStart[f + 1] - 1.
    uint32_t n = a.iStart[a.NForc];
    // The loops below write MData up to this count, so a count beyond the arrays' capacity must
    // stop here, before the first write.
    if (n > a.FORCNet_Info->NV_)
        FatalStop("Synthesize: the grid claims " + std::to_string(n) + " points, its arrays hold " +
                  std::to_string(a.FORCNet_Info->NV_));
    return n;
}

// A reversible ramp: the same curve on every FORC.
void AddHardSW(AGM& a, uint32_t nPoints, float H1, float H2, float ms) {
    std::cout << "HardSW: fields HR=" << H1 << ", H=" << H2 << ", ms=" << ms << std::endl;
    // With H1 = H2 this divides by zero, but the step branch below then takes over and k goes
    // unused. Example: H1 = -100, H2 = 100, ms = 1 give k = 0.01, so h = 50 adds 150 * 0.01 - 1 =
    // 0.5.
    const float k = 2 * ms / (H2 - H1);
    const bool verbose = TheScript->Verbose;
    for (uint32_t i = a.iStart ? a.iStart[0] : 0; i < nPoints; ++i) {
        float h = a.HData[i];
        float add;
        if (h < H1) add = -ms;
        else if (h > H2) add = ms;
        else if (H1 == H2) add = 0;  // a ramp of no width is a step; its middle is 0
        else add = (h - H1) * k - ms;
        if (verbose) std::cout << "M starts " << a.MData[i];
        a.MData[i] += add;
        if (verbose)
            std::cout << " This H,M[" << i << "]=" << h << ", " << a.MData[i] << ", added " << add
                      << std::endl;
    }
    std::cout << "\nDone with HardSW" << std::endl;
}

// A rectangular hysteron: down at Hlo, up at Hhi.
void AddHysteron(AGM& a, uint32_t nPoints, float Hlo, float Hhi, float ms) {
    std::cout << "Hysteron: fields HR=" << Hlo << ", H=" << Hhi << ", ms=" << ms << std::endl;
    // No points can also mean no iStart array, which the loop would dereference.
    if (nPoints > 0) {
        for (uint16_t f = 0; f < a.NForc; ++f) {
            uint32_t first = a.iStart[f], end = a.iStart[f + 1];
            // A FORC without points has no reversal field of its own: HData[first] would belong to
            // the next curve or lie past the end.
            if (first >= end) continue;
            // Coming down from positive saturation, the element is still up at
            // the reversal field unless that lies below its down-switching field.
            float s = a.HData[first] < Hlo ? -ms : ms;
            for (uint32_t i = first; i < end; ++i) {
                a.MData[i] += s;
                // The state for the next point is set from that point's field, so the reversal
                // point keeps its starting state. Once up, the element stays up for the rest of
                // the curve. With Hlo = -50, Hhi = 50, ms = 1, the fields -80, 0, 50, 60 add -1,
                // -1, -1, 1: a field equal to Hhi does not switch yet.
                if (i + 1 < end && a.HData[i + 1] > Hhi) s = ms;
            }
        }
    }
    std::cout << "Done with hysteron" << std::endl;
}

}  // namespace

void AGM::Synth(std::istream& is) {
    Script& s = *TheScript;
    std::cout << "Starting Synth()" << std::endl;
    std::string rest;
    std::getline(is, rest);

    const uint32_t nPoints = GridPoints(*this);
    // Each script line adds to MData, so the sum must start from zero. Without a grid the block is
    // still read and checked, but changes no moments.
    for (uint32_t i = iStart ? iStart[0] : 0; i < nPoints; ++i) MData[i] = 0;

    is >> std::ws;
    for (;;) {
        int c = is.peek();
        if (c == std::char_traits<char>::eof()) {
            std::cout << '`';
            FatalStop("Unrecognized 1st char:(end of script, no line with '!' ends Synthesize)");
        }
        std::cout << '`' << ShownChar(c);
        // The '!' has only been peeked at, so it stays in the stream for the caller.
        if (c == '!') {
            std::cout << "Found ! to end Synth()" << std::endl;
            std::cout << "Done synthesizing FORC curves" << std::endl;
            FORCNet_Info->DataStale = 1;
            TheAnalysis->Stale = true;
            return;
        }
        if (c == '/') {
            s.SkipComment(is);
        } else if (c == 'H') {
            std::string token;
            is >> token;
            // A word too short for these positions yields '\0', which matches no branch and ends
            // in the fatal stop.
            char second = token.size() > 1 ? token[1] : '\0';
            char seventh = token.size() > 6 ? token[6] : '\0';
            float a = 0, b = 0, ms = 0;
            if (second == 'a') {
                is >> a >> b >> ms;
                s.CheckRead(token, is);
                AddHardSW(*this, nPoints, a, b, ms);
            } else if (second == 'y' && seventh == '0') {
                s.CheckScript(token, "Hyster0");
                is >> a >> b >> ms;
                if (is.fail()) FatalStop("Bad file after " + ShownText(token));
                float Hc = a + Hc0, Hb = b + Hb0;
                // A negative half-width would put the down-switching field above the up-switching
                // one; at zero both fall on Hb.
                if (Hc < 0) Hc = 0;
                AddHysteron(*this, nPoints, Hb - Hc, Hb + Hc, ms);
            } else if (second == 'y' && seventh == 'C') {
                s.CheckScript(token, "HysterCB");
                std::cout << "Read Hc, Hb of hysteron" << std::endl;
                is >> a >> b >> ms;
                s.CheckRead(token, is);
                // Half-width first, then centre: 30 and 10 switch down at -20 and up at 40.
                AddHysteron(*this, nPoints, b - a, b + a, ms);
            } else if (second == 'y' && seventh == 'o') {
                s.CheckScript(token, "Hysteron");
                is >> a >> b >> ms;
                s.CheckRead(token, is);
                AddHysteron(*this, nPoints, a, b, ms);
            } else {
                FatalStop("Unrecognized 'H' word:" + ShownText(token));
            }
        } else if (c != '#') {
            FatalStop("Unrecognized 1st char:" + ShownChar(c));
        }
        // Drops what follows the numbers, or a whole '#' line, of which nothing has been extracted
        // yet.
        std::getline(is, rest);
        s.CheckRead(rest, is);
        is >> std::ws;
    }
}
