// The plaquettes of the FORC density as a comma-separated file, so the
// density can be taken into other tools.
#include "datafiles/density_writer.h"

#include <iostream>
#include <limits>
#include <string>

#include "core/out_file.h"
#include "core/script.h"
#include "engine/agm.h"
#include "engine/string_model.h"

namespace {

// The unit tables spell the SI moment unit with a Latin-1 superscript two;
// the file is UTF-8, which other tools expect.
std::string Utf8(const std::string& latin1) {
    std::string out;
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace

bool PlaquettesStale(const AGM& a) {
    const ::StringModel* m = TheScript->StringModel;
    return !a.PreisNet_Info || a.PreisNet_Info->DataStale || a.FORCNet_Info->DataStale || a.DriftStale ||
           (m && m->ModelStale);
}

uint32_t WriteDensityRows(const AGM& a, std::ostream& out) {
    const int us = a.UnitSystem == 1 ? 1 : 0;
    const std::string h = " (" + Utf8(a.HUnits[us]) + ")";
    const std::string dens = " (" + Utf8(a.MUnits[us]) + "/" + Utf8(a.HUnits[us]) + "^2)";
    out << "H1" << h << ",H2" << h << ",HRf" << h << ",HRg" << h << ",Hc" << h << ",Hb" << h
        << ",Dens" << dens << "\n";
    const NetInfo* info = a.PreisNet_Info;
    if (!info || !a.PreisNet_HI || !a.PreisNet_HR || !a.PreisNet_Dens) return 0;
    // Enough digits to read every float back unchanged.
    out.precision(std::numeric_limits<float>::max_digits10);
    uint32_t rows = 0;
    // Vertex k is (H1, HRf), k+1 (H1, HRg), k+4 (H2, HRf); all six carry the density.
    for (uint32_t k = 0; k + 6 <= info->NV; k += 6) {
        const double H1 = a.PreisNet_HI[k], H2 = a.PreisNet_HI[k + 4];
        const double HRf = a.PreisNet_HR[k], HRg = a.PreisNet_HR[k + 1];
        const double H = (H1 + H2) / 2, HR = (HRf + HRg) / 2;
        out << H1 << "," << H2 << "," << HRf << "," << HRg << "," << (H - HR) / 2 << ","
            << (H + HR) / 2 << "," << a.PreisNet_Dens[k] << "\n";
        ++rows;
    }
    return rows;
}

bool WriteDensityFile(const AGM& a) {
    const std::string name = TheScript->runID + "_dens.csv";
    OutFile file(name);
    if (!file.is_open()) {
        std::cout << "Couldn't write density file " << name << std::endl;
        return false;
    }
    const uint32_t rows = WriteDensityRows(a, file.Stream());
    if (!file.Commit()) {
        std::cout << "Error writing density file " << name << std::endl;
        return false;
    }
    std::cout << "Wrote " << rows << " plaquettes to " << name << std::endl;
    return true;
}
