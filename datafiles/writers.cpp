// Writers of the points the AGM object holds: a MicroMag-style FORC file
// ("_syn.agm") and a plain three-column list (".Long").
#include <iostream>
#include <string>

#include "core/out_file.h"
#include "core/script.h"
#include "engine/agm.h"
#include "engine/analysis.h"

namespace {

// Writes the measured or synthesized points as text, FORC by FORC, with FORC f occupying the
// indices from iStart[f] up to but not including iStart[f + 1]. WriteSynAGM first gets its header
// limits from PlotRanges, then writes a calibration point and the curve for each FORC;
// WriteLongFile writes one row per point with the reversal field in front. Both take their loop
// count from WritableForcs, so without a start index they write a header and no points. Both fill
// an OutFile and finish with Commit, reporting a failure on the console without stopping the run.
struct Ranges {
    float Hmin = 0, Hmax = 0, Mmin = 0, Mmax = 0, Hcmax = 0;
};

// FORCs the writers can walk: none without a start index.
uint16_t WritableForcs(const AGM& a) { return a.iStart ? a.NForc : 0; }

// The plot ranges of the display; without a display, the extent of the
// points themselves, so a headless run still writes a meaningful header.
Ranges PlotRanges(const AGM& a) {
    Ranges r;
    const Analysis& an = *TheAnalysis;
    // The display's limits take precedence over the points, so the header can show a range that
    // differs from the extent of the data written below it.
    if (an.ShownByDisplay()) {
        r.Hmin = an.V(V_H).Min;
        r.Hmax = an.V(V_H).Max;
        r.Mmin = an.V(V_M).Min;
        r.Mmax = an.V(V_M).Max;
        r.Hcmax = an.V(V_Hc).Max;
        return r;
    }
    bool any = false;
    const uint16_t nf = WritableForcs(a);
    for (uint16_t f = 0; f < nf; ++f) {
        uint32_t first = a.iStart[f], end = a.iStart[f + 1];
        for (uint32_t i = first; i < end; ++i) {
            float H = a.HData[i], M = a.MData[i];
            // The first point of a FORC is its reversal field HR, and Hc is half the distance from
            // it: HR = -200 and H = 600 give 400.
            float Hc = (H - a.HData[first]) * 0.5f;
            // The first point seeds all limits. Starting from the zeros of Ranges instead would
            // keep Hmin at 0 for data whose fields are all positive. With no points at all the
            // zeros remain.
            if (!any) {
                r = Ranges{H, H, M, M, Hc};
                any = true;
                continue;
            }
            if (H < r.Hmin) r.Hmin = H;
            if (H > r.Hmax) r.Hmax = H;
            if (M < r.Mmin) r.Mmin = M;
            if (M > r.Mmax) r.Mmax = M;
            if (Hc > r.Hcmax) r.Hcmax = Hc;
        }
    }
    return r;
}

}  // namespace

void AGM::WriteSynAGM() {
    std::string name = TheScript->runID + "_syn.agm";
    OutFile file(name);
    std::ostream& out = file.Stream();
    // A file that could not even be opened is named here, once.
    const bool opened = file.Ok();
    if (opened) std::cout << "Opened output  AGM file" << std::endl;
    else std::cout << "Couldn't write output AGM file" << std::endl << file.Error() << std::endl;
    std::cout << std::endl;

    const Ranges r = PlotRanges(*this);
    const uint16_t nf = WritableForcs(*this);
    out << "MicroMag 2900/3900 Data File (Series 0016.002)\n"
        << "Direct moment vs.field; First - order reversal curves\n"
        << "\n"
        << "INSTRUMENT\n"
        << "This is a synthesized FORC file, with headers to look like a Princeton Measurements\n"
        << "data file.\n"
        << "\n"
        << "SETTINGS\n"
        << "Moment range   " << r.Mmax - r.Mmin << "\n"
        << "\n"
        << "VIEWPORT\n"
        << "Left  " << r.Hmin << "\n"
        << "Right  " << r.Hmax << "\n"
        << "Bottom  " << r.Mmin << "\n"
        << "Top   " << r.Mmax << "\n"
        << "Show X-axis? Yes\n"
        << "Show Y-axis? Yes\n"
        << "\n"
        << "SCRIPT\n"
        << "Hb1  " << r.Hmin << "\n"
        << "Hb2  " << r.Hmax << "\n"
        << "Hc1   0\n"
        << "Hc2  " << r.Hcmax << "\n"
        << "NForc  " << NForc << "\n"
        << "Number of Segments  " << 2 * NForc << "\n"
        << "Number of data  " << NForc + FORCNet_Info->NV << "\n"
        << "\n"
        << "\n"
        << "   Field  Moment \n"
        << "   (Oe)   (emu)\n";
    const double calField = 1.2 * static_cast<double>(r.Hmax);
    for (uint16_t f = 0; f < nf; ++f) {
        out << calField << ", " << r.Mmax << "  # calibration\n\n";
        for (uint32_t i = iStart[f]; i < iStart[f + 1]; ++i)
            out << HData[i] << "," << MData[i] << "\n";
        out << "\n";
    }
    const std::string error = file.Commit();
    if (opened && !error.empty()) std::cout << error << std::endl;
}

void AGM::WriteLongFile() {
    // Synthesized data has no data file to name the list after; the run id
    // stands in, rather than a hidden file called ".Long".
    const Script& s = *TheScript;
    std::string base = !s.AGMFileName.empty() ? s.AGMFileName : !s.runID.empty() ? s.runID : "NoID";
    std::string name = base + ".Long";
    OutFile file(name);
    std::ostream& out = file.Stream();
    const bool opened = file.Ok();
    if (opened) std::cout << "Opened output file " << name << std::endl;
    else std::cout << "Couldn't write output.Long file" << std::endl << file.Error() << std::endl;

    const uint16_t nf = WritableForcs(*this);
    out << "Following lines are HR, H, and M of FORC measurements\n"
        << "H is in " << HUnits[UnitSystem] << ", M is in " << MUnits[UnitSystem] << "\n"
        << NForc << "=NForc\n"
        << (iStart ? iStart[NForc] : 0) << "=NData\n";
    for (uint16_t f = 0; f < nf; ++f) {
        const uint32_t first = iStart[f], end = iStart[f + 1];
        for (uint32_t i = first; i < end; ++i)
            out << HData[first] << " " << HData[i] << " " << MData[i] << "\n";
    }
    const std::string error = file.Commit();
    if (opened && !error.empty()) std::cout << error << std::endl;
}
