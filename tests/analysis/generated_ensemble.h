#pragma once
// The density of tools/forcgen.py's Preisach ensemble, for tests that compare
// a map of a generated file with the truth it was made from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "datafiles/data_file.h"
#include "core/script.h"
#include "engine/agm.h"
#include "engine/netinfo.h"
#include "support/test_support.h"

// forcgen's Preisach ensemble: coercivities lognormal around 0.3 Hmax
// (sigma 0.35 of the log), interaction fields normal (sd 0.06 Hmax, or
// forcgen's --interaction-width times Hmax), both
// limited to |Hu +- Hc| < 0.85 Hmax, of total moment 0.75 of the scale.
// Its density -d2M/dHdHR is 2 x 0.75 scale x the pdf in (H, HR). With
// 200000 hysterons their own scatter stays well below the flatness of the
// peak at one field step (14 Oe) from its top.
struct GeneratedEnsemble {
    static constexpr double Hmax = 1000, Scale = 2.5e-3, Pi = 3.14159265358979323846;
    static double Pdf(double hc, double hu, double width = 0.06) {  // in (Hc, Hu), before the limits
        if (hc <= 0) return 0;
        const double s = 0.35, l = std::log(hc / (0.3 * Hmax)), su = width * Hmax;
        return std::exp(-0.5 * l * l / (s * s)) / (hc * s * std::sqrt(2 * Pi)) *
               std::exp(-0.5 * hu * hu / (su * su)) / (su * std::sqrt(2 * Pi));
    }
    static bool Inside(double hc, double hu) { return hu + hc < 0.85 * Hmax && hu - hc > -0.85 * Hmax; }
    // The pdf's mass inside the limits, by the midpoint rule on a 1 Oe grid.
    static double Mass(double width = 0.06) {
        double m = 0;
        for (double hc = 0.5; hc < 0.85 * Hmax; hc += 1)
            for (double hu = -0.85 * Hmax + 0.5; hu < 0.85 * Hmax; hu += 1)
                if (Inside(hc, hu)) m += Pdf(hc, hu, width);
        return m;
    }
    // (H, HR) = (Hu + Hc, Hu - Hc): the Jacobian of (Hc, Hu) is 1/2.
    static double Density(double H, double HR, double mass, double width = 0.06) {
        const double hc = (H - HR) / 2, hu = (H + HR) / 2;
        if (!Inside(hc, hu)) return 0;
        return 2 * 0.75 * Scale * 0.5 * Pdf(hc, hu, width) / mass;
    }
};

// Writes a file with tools/forcgen.py (its options after --kind micromag) and
// reads it into a fresh AGM object.
inline void LoadGenerated(const std::string& dir, const std::string& options) {
    const std::string file = dir + "/ensemble.frc";
    const std::string cmd = "python3 -B " + SourcePath("tools/forcgen.py") + " --kind micromag " + options +
                            " -o " + file + " > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    ResetScriptSettings();
    FreshAGM();
    TheScript->AGMFileName = file;
    CaptureOut([] {
        ReadDataFile(*TheAGM);
    });
    TheAGM->PreisNet_Info = new NetInfo;
}
