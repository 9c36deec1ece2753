// In-process reading of data files: what ends up in the AGM object.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "datafiles/data_file.h"
#include "datafiles/data_read.h"
#include "datafiles/reader_support.h"
#include "core/script.h"
#include "datafiles/reader_test_util.h"
#include "display/model.h"
#include "engine/agm.h"
#include "support/test_support.h"

namespace {

// Reads `path` with a fresh AGM object and no display; returns the output.
std::string ReadInProcess(const std::string& path) {
    // The object and the settings are made fresh before the file name is set, so that the reset
    // cannot undo the name. The results are left in the global TheAGM. A second call starts from
    // another fresh object, so a caller that compares two reads has to copy the first arrays.
    FreshAGM();
    ResetScriptSettings();
    Disp = nullptr;
    TheScript->AGMFileName = path;
    return CaptureOut([] {
        ReadDataFile(*TheAGM);
    });
}

std::string WriteTemp(const std::string& name, const std::string& text) {
    std::string path = MakeTempDir() + "/" + name;
    WriteFile(path, text);
    return path;
}


// The six points that every three-FORC fixture holds.
const std::vector<uint32_t> Starts = {0, 1, 3, 6};
// Cut at Starts, which has one entry more than there are FORCs, this is 100 for FORC 0, then 0 and
// 100 for FORC 1, then -100, 0 and 100 for FORC 2.
const std::vector<float> Fields = {100, 0, 100, -100, 0, 100};
// These are the moments as they stand in the file. The drift and the slope are only recorded by
// the read: FORC 1 of micromag_forc.frc ends at 1e-4 in the text and here too, although its drift
// is 1e-5.
const std::vector<float> Moments = {-5e-4f, -6e-4f, 1e-4f, -7e-4f, -2e-4f, 2e-4f};

void ExpectPoints(const std::vector<uint32_t>& starts, const std::vector<float>& h,
                  const std::vector<float>& m) {
    const AGM& a = *TheAGM;
    // This has to stop the function, not just report, since the loop below would otherwise index
    // iStart past its last entry. The check of iPoint guards HData and MData in the same way. The
    // calling test itself goes on after such a stop.
    ASSERT_EQ(a.NForc + 1u, starts.size());
    for (std::size_t f = 0; f < starts.size(); ++f) EXPECT_EQ(a.iStart[f], starts[f]) << "FORC " << f;
    ASSERT_EQ(a.iPoint, h.size());
    EXPECT_EQ(a.FORCNet_Info->NV, h.size());
    // Four bytes for each value, so the six points of a three-FORC fixture give 24.
    EXPECT_EQ(a.FORCNet_Info->NBytes, static_cast<int32_t>(4 * h.size()));
    for (std::size_t i = 0; i < h.size(); ++i) {
        EXPECT_FLOAT_EQ(a.HData[i], h[i]) << "point " << i;
        EXPECT_FLOAT_EQ(a.MData[i], m[i]) << "point " << i;
    }
}

}  // namespace

TEST(ReadDataValues, FixturesOfEveryKind) {
    struct Case {
        const char* fixture;
        int agMode;
        int hasCalib;
        int unitSystem;
        float slope;
        std::vector<float> drift;
    };
    // A drift is the FORC's calibration moment less the first one: in micromag_forc.frc FORC 1 has
    // 1.01e-3 against 1e-3, which gives 1e-5.
    const std::vector<Case> cases = {
        {"micromag_forc.frc", 1, 1, 0, 1.5e-4f, {0, 1e-5f, 3e-5f}},
        {"vsm_forc.txt", 3, 1, 0, 0, {0, 0, 0}},
        {"vsm_data.dat", 2, 0, 0, 1.5e-4f, {0, 0, 0}},
        {"series15_cgs.frc", 1, 1, 0, 0, {0, 1e-6f, 3e-6f}},
        {"series15_hybrid_crlf.frc", 1, 1, 1, 0.0125f, {0, 1e-6f, 3e-6f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        ReadInProcess(SourcePath("tests/data/") + c.fixture);
        const AGM& a = *TheAGM;
        EXPECT_EQ(a.AGMode, c.agMode);
        EXPECT_EQ(a.HasCalibLine, c.hasCalib);
        EXPECT_EQ(a.UnitSystem, c.unitSystem);
        EXPECT_FLOAT_EQ(a.SlopeCorrection, c.slope);
        EXPECT_FLOAT_EQ(a.HNcr, 100);
        // The 5 comes from the read. SettingsTheReaderChanges sets 7 beforehand and still finds 5.
        EXPECT_FLOAT_EQ(TheScript->Min_dH, 5);
        EXPECT_EQ(a.FORCNet_Info->DataStale, 1);
        EXPECT_EQ(a.FORCNet_Info->Resized, 1);
        ExpectPoints(Starts, Fields, Moments);
        // A drift is a small difference of moments near 1e-3, where neighbouring floats lie about
        // 1.2e-10 apart. The comparison is therefore absolute, within 1e-9, as one to the last
        // float digits would fail on rounding alone.
        for (std::size_t f = 0; f < c.drift.size(); ++f)
            EXPECT_NEAR(a.DriftM[f], c.drift[f], 1e-9) << "FORC " << f;
        // Every FORC ends at 100: the first one is the long one.
        EXPECT_EQ(a.LongFORC, 0);
        EXPECT_FLOAT_EQ(a.LongFORC_H, 100);
        // The points of the long FORC, less its index, plus the number of FORCs, plus 2: 1 - 0 + 3
        // + 2 = 6.
        EXPECT_EQ(a.HNet_Info->NVNeed, 1u - 0 + 3 + 2);
        if (c.agMode == 2) {
            EXPECT_EQ(a.HCol, 3);
            EXPECT_EQ(a.MCol, 4);
        }
    }
}

TEST(ReadDataValues, HysteresisLoopKeepsFallingSegments) {
    EmptyStdin noKeys;
    ReadInProcess(SourcePath("tests/data/micromag_hyst.hys"));
    const AGM& a = *TheAGM;
    EXPECT_EQ(a.AGMode, 0);
    EXPECT_EQ(a.UnitSystem, 1);
    EXPECT_EQ(a.NSegs, 2);
    // Each segment becomes a FORC with its points in file order, so the first one falls from 1 to
    // -1 and is neither turned round nor dropped. The turning field -1 appears twice, as the end
    // of one segment and the start of the next.
    ExpectPoints({0, 5, 10}, {1, 0.5f, 0, -0.5f, -1, -1, -0.5f, 0, 0.5f, 1},
                 {2e-6f, 1.5e-6f, 5e-7f, -1.5e-6f, -2e-6f, -2e-6f, -1.5e-6f, -5e-7f, 1.5e-6f, 2e-6f});
    // Both segments contain the field 1, but the falling one only starts there and ends at -1, so
    // the rising one is the long FORC.
    EXPECT_EQ(a.LongFORC, 1);
}

TEST(ReadDataValues, LongForcIsTheFirstToReachTheHighestField) {
    std::string mm = Fixture("micromag_forc.frc");
    // FORC 1 goes on to 200; FORC 2 to 200 as well, which does not replace it.
    mm = Edit(mm, "+1.000000E+02,+1.000000E-04\n", "+1.000000E+02,+1.000000E-04\n+2.000000E+02,+3.0E-04\n");
    mm = Edit(mm, "+1.000000E+02,+2.000000E-04\n", "+1.000000E+02,+2.000000E-04\n+2.000000E+02,+4.0E-04\n");
    // The announced number counts the calibration readings too: six points and three calibrations
    // are 9, and the two added points make 11.
    mm = Edit(mm, "Number of data      9", "Number of data      11");
    ReadInProcess(WriteTemp("long.frc", mm));
    const AGM& a = *TheAGM;
    EXPECT_EQ(a.LongFORC, 1);
    EXPECT_FLOAT_EQ(a.LongFORC_H, 200);
    // The FORCs now hold 1, 3 and 4 points, so they start at 0, 1 and 4, and the last entry is the
    // total of 8.
    EXPECT_EQ(a.iStart[3], 8u);
    // The same sum as for the plain fixtures, with a long FORC of 3 points and index 1: 3 - 1 + 3
    // + 2 = 7.
    EXPECT_EQ(a.HNet_Info->NVNeed, 3u - 1 + 3 + 2);
}

// One line of a bundled example edited: a line that lacks a field stops the
// run naming that line (it never takes the next line's numbers), and blanks
// before a number keep its sign and value.
TEST(ReadDataValues, MalformedDataLines) {
    struct Case {
        const char* example;
        std::string from;
        std::string to;
        std::string message;  // empty: the file reads as the unedited one
    };
    // Lines over the limit stop there, shown cut short.
    const std::string sevens(70000, '7');
    // The line is shown up to 77 characters, here 27 of numbers and 50 sevens, and the dots bring
    // it to 80.
    const std::string shown = "+973.7168E+00,+2.493116E-03" + std::string(50, '7') + "...";
    // The refused fields are ones a plain strtod would let through: it takes inf and 0x10, and
    // stops quietly at the second point of -1.5.2. The value 1e39 fits a double but lies above the
    // largest float, about 3.4e38.
    const std::vector<Case> cases = {
        {"sample_micromag.agm", "\n+973.7168E+00,+2.493116E-03\n", "\n+973.7168E+00,\n",
         "Bad data line 72 of data.agm, no moment: +973.7168E+00,"},
        {"sample_vsm.frc", "\n+973.7433E+00,+2.493453E-03,+300.0150E+00\n", "\n+973.7433E+00,+2.493453E-03\n",
         "Bad data line 37 of data.frc, no comma after the moment: +973.7433E+00,+2.493453E-03"},
        {"sample_vsm.frc", "\n+973.7433E+00,+2.493453E-03,+300.0150E+00\n", "\n+973.7433E+00,\n",
         "Bad data line 37 of data.frc, no moment: +973.7433E+00,"},
        {"sample_vsm.dat", "\n,1458000124.050,+300.0567E+00,+973.7358E+00,+2.493166E-03,+150.0000E-09,1,0.1,40,2\n",
         "\n,1458000124.050,+300.0567E+00\n",
         "Bad data line 26 of data.dat, fewer than 4 columns: ,1458000124.050,+300.0567E+00"},
        {"sample_micromag.agm", "\n+973.7168E+00,+2.493116E-03\n", "\n1e39,+2.493116E-03\n",
         "Bad data line 72 of data.agm, field 1e39 is not a finite number: 1e39,+2.493116E-03"},
        {"sample_micromag.agm", "\n+973.7168E+00,+2.493116E-03\n", "\ninf,+2.493116E-03\n",
         "Bad data line 72 of data.agm, field inf is not a finite number: inf,+2.493116E-03"},
        {"sample_micromag.agm", "\n+973.7168E+00,+2.493116E-03\n", "\n0x10,+2.493116E-03\n",
         "Bad data line 72 of data.agm, field 0x10 is not a finite number: 0x10,+2.493116E-03"},
        {"sample_micromag.agm", "\n+973.7168E+00,+2.493116E-03\n", "\n-1.5.2,+2.493116E-03\n",
         "Bad data line 72 of data.agm, field -1.5.2 is not a finite number: -1.5.2,+2.493116E-03"},
        {"sample_micromag.agm", "\n+973.7168E+00,+2.493116E-03\n", "\n+973.7168E+00,+2.493116E-03" + sevens + "\n",
         "Line 72 of data.agm is longer than 65536 characters: " + shown},
        {"sample_micromag.agm", "MicroMag 2900", "+973.7168E+00,+2.493116E-03" + sevens + "\nMicroMag 2900",
         "Line 1 of data.agm is longer than 65536 characters: " + shown},
        // What a sparse file reads as: NULs, shown as '?'.
        {"sample_micromag.agm", "MicroMag 2900", std::string(70000, '\0') + "\nMicroMag 2900",
         "Line 1 of data.agm is longer than 65536 characters: " + std::string(77, '?') + "..."},
        {"sample_micromag.agm", "\n-25.67878E+00,", "\n  -25.67878E+00,", ""},
        {"sample_micromag.agm", "\n-25.67878E+00,", "\n\t -25.67878E+00 , ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::string example = ReadFile(SourcePath(std::string("examples/") + c.example));
        std::string edited = Edit(example, c.from, c.to);
        // The edited copy keeps the ending of its example, and the expected messages name the file
        // with it, as data.agm or data.dat.
        std::string ext = std::string(c.example).substr(std::string(c.example).rfind('.'));
        if (!c.message.empty()) {
            // A line that stops the reader ends the run with status 1, so these cases go through
            // the overload that returns a status and the output. Only the files that read to the
            // end are read in this process.
            RunResult r = ReadDataFile(edited, "data" + ext);
            EXPECT_EQ(r.status, 1) << r.out;
            ExpectInOrder(r.out, {FatalText(c.message) + "\n"});
            continue;
        }
        ReadInProcess(WriteTemp(std::string("plain") + ext, example));
        // Copies, since the next read replaces the object these arrays belong to.
        const std::vector<float> h(TheAGM->HData, TheAGM->HData + TheAGM->iPoint);
        const std::vector<float> m(TheAGM->MData, TheAGM->MData + TheAGM->iPoint);
        ReadInProcess(WriteTemp(std::string("edited") + ext, edited));
        // Comparing whole vectors also compares their lengths, so a lost or doubled point shows.
        // The values must be equal exactly, because only blanks differ.
        EXPECT_EQ(std::vector<float>(TheAGM->HData, TheAGM->HData + TheAGM->iPoint), h);
        EXPECT_EQ(std::vector<float>(TheAGM->MData, TheAGM->MData + TheAGM->iPoint), m);
    }
}

TEST(ReadDataValues, EmptyCalibrationLineGivesNoDrift) {
    // FORC 1 of a MicroMag file without its calibration moment.
    std::string mm = Edit(Fixture("micromag_forc.frc"), "+5.000000E+03,+1.010000E-03\n", "\n");
    ReadInProcess(WriteTemp("nocal.frc", mm));
    // A calibration moment is not a data point, so losing one leaves all six.
    EXPECT_EQ(TheAGM->iPoint, 6u);
    EXPECT_FLOAT_EQ(TheAGM->MCal0, 1e-3f);
    // A FORC without a calibration gets zero, not a value between its neighbours, which would be
    // 1.5e-5 here.
    EXPECT_NEAR(TheAGM->DriftM[1], 0, 1e-12);
    EXPECT_NEAR(TheAGM->DriftM[2], 3e-5, 1e-9);
    // Without the calibration of FORC 0 the first FORC that has one is the
    // reference.
    std::string s15 = Edit(Fixture("series15_cgs.frc"), "+5.000000E+03,+539.5569E-06\n", "\n");
    ReadInProcess(WriteTemp("nocal0.frc", s15));
    EXPECT_EQ(TheAGM->iPoint, 6u);
    EXPECT_FLOAT_EQ(TheAGM->MCal0, 540.5569e-6f);
    EXPECT_NEAR(TheAGM->DriftM[0], 0, 1e-12);
    EXPECT_NEAR(TheAGM->DriftM[1], 0, 1e-12);
    // Measured from FORC 1 now: the 3e-6 it had against FORC 0 less the 1e-6 of FORC 1.
    EXPECT_NEAR(TheAGM->DriftM[2], 2e-6, 1e-9);
}

TEST(ReadDataValues, SettingsTheReaderChanges) {
    // A csv file raises XtraPts and MemoryFudge to what it needs, never lowers them.
    struct Case {
        int16_t xtra;
        float fudge;
        int16_t xtraAfter;
        float fudgeAfter;
    };
    // The first case lies below both needs and is raised to 2 and 1.7; the second lies above both
    // and stays. Min_dH follows another rule: it is replaced even though 7 is the larger value.
    for (const Case& c : std::vector<Case>{{0, 1.0f, 2, 1.7f}, {5, 2.5f, 5, 2.5f}}) {
        FreshAGM();
        ResetScriptSettings();
        Disp = nullptr;
        TheScript->XtraPts = c.xtra;
        TheScript->MemoryFudge = c.fudge;
        TheScript->Min_dH = 7;  // overridden by the file's HNcr
        TheScript->AGMFileName = SourcePath("tests/data/vsm_data.dat");
        CaptureOut([] { ReadDataFile(*TheAGM); });
        EXPECT_EQ(TheScript->XtraPts, c.xtraAfter);
        EXPECT_FLOAT_EQ(TheScript->MemoryFudge, c.fudgeAfter);
        EXPECT_FLOAT_EQ(TheScript->Min_dH, 5);
    }
    // A keyword header without a Units line leaves the unit system alone.
    std::string vf = Edit(Fixture("vsm_forc.txt"), "Units of measure: cgs\n", "");
    FreshAGM();
    ResetScriptSettings();
    Disp = nullptr;
    // Set after FreshAGM, which would lose it, and different from the 0 that the fixture gives
    // with its Units line, so a reader that wrote a default would be noticed.
    TheAGM->UnitSystem = 1;
    TheScript->AGMFileName = WriteTemp("nounits.txt", vf);
    CaptureOut([] { ReadDataFile(*TheAGM); });
    EXPECT_EQ(TheAGM->UnitSystem, 1);
}

TEST(ReadDataValues, DisplayIsMarkedStaleAndCursorOnAForcThatExists) {
    FreshAGM();
    ResetScriptSettings();
    FreshHeadlessDisplay();
    // Cleared first, so that the true found afterwards can only come from the read.
    Disp->Stale = false;
    // 20 FORCs announced, 2 in the file: the cursor goes on the middle of
    // the two, not on FORC 10.
    TheScript->AGMFileName = SourcePath("tests/data/vsm_forc_estimate.txt");
    CaptureOut([] { ReadDataFile(*TheAGM); });
    EXPECT_TRUE(Disp->Stale);
    EXPECT_EQ(TheAGM->NForc, 2);
    EXPECT_EQ(Disp->iCursFORC, 1);
    // Halfway between the start of FORC 1 and the start that would follow it: (1 + 3) / 2 = 2, the
    // second of its two points.
    EXPECT_EQ(Disp->iCursPt, (1u + 3u) / 2);
    // Disp is global, so it is cleared here to keep later tests in this process from running with
    // this display.
    Disp = nullptr;
}

TEST(ReadDataValues, DataWithoutHeaderStops) {
    FreshAGM();
    ResetScriptSettings();
    TheScript->AGMFileName = "never.frc";
    DataRead r{DataFileRecord{}};
    // ReadData is given a record that no ReadHeaders call has filled, and has to stop with the
    // name from the settings. The pattern is a regular expression, hence the escaped question
    // mark.
    EXPECT_FATAL(ReadData(r), "never.frc not open! No call to ReadHeaders\\?");
}

TEST(CsvText, HasPrefix) {
    struct Case {
        std::string s, prefix;
        bool has;
        std::string rest;
    };
    const std::vector<Case> cases = {
        {"Moment (emu)", "Moment", true, " (emu)"},
        {"Moment", "Moment", true, ""},
        {"Mom", "Moment", false, "unchanged"},
        {"moment (emu)", "Moment", false, "unchanged"},
        {"abc", "", true, "abc"},
        {"", "", true, ""},
    };
    for (const Case& c : cases) {
        // Set anew for each case, because a failed match must leave rest as it was, while a full
        // match must make it empty.
        std::string rest = "unchanged";
        EXPECT_EQ(HasPrefix(c.s, c.prefix, rest), c.has) << c.s << " / " << c.prefix;
        EXPECT_EQ(rest, c.rest) << c.s << " / " << c.prefix;
    }
}

TEST(CsvText, ReadCsvFieldEndsAtCommaLineEndAndFileEnd) {
    TextInFile f(WriteTemp("fields.csv", "a,,b\nlast"));
    struct Step {
        std::string field;
        bool lineEnd;
        bool good;
    };
    // The steps share one stream, so their order matters. The return value tells that the field
    // ended its line. After the last field the stream is no longer good although the field is
    // valid, so a caller that tests good() before using the field would lose it; one more read
    // gives an empty field.
    const std::vector<Step> steps = {
        {"a", false, true}, {"", false, true}, {"b", true, true}, {"last", true, false}, {"", true, false},
    };
    // Starts with text in it, and later holds the field before, so the empty second field shows
    // that each call overwrites the string instead of adding to it.
    std::string field = "old";
    for (const Step& s : steps) {
        EXPECT_EQ(ReadCsvField(f, field), s.lineEnd) << s.field;
        EXPECT_EQ(field, s.field);
        EXPECT_EQ(f.good(), s.good) << s.field;
    }
}
