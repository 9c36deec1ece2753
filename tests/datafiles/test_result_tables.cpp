// The regular-grid and profile tables, and how every table writer fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/out_file.h"
#include "datafiles/csv_format.h"
#include "datafiles/density_writer.h"
#include "datafiles/grid_writer.h"
#include "engine/agm.h"
#include "datafiles/profiles_writer.h"
#include "support/failing_writes.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"

namespace {

// Checks how numbers and units are spelled in CSV text, then the grid and profile tables, and last
// what four writers do when a write fails. Each table is written into a ScratchDir and read back,
// and a writer answers with an empty string on success or with the error text. Lines cuts a file
// into rows for comparison; a newline at the end adds no empty row, so only the tests that compare
// the raw text also pin the last newline.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream is(text);
    for (std::string line; std::getline(is, line);) lines.push_back(line);
    return lines;
}

// A 2 x 2 grid at step 10 with one undefined node.
RegularGrid SmallGrid() {
    RegularGrid g;
    g.Hc0 = 5;
    g.Hb0 = -10;
    g.Step = 10;
    g.NHc = 2;
    g.NHb = 2;
    // Hc runs fastest: the values belong to (Hc, Hb) = (5,-10), (15,-10), (5,0) and (15,0), so the
    // undefined node is Hc 15 at Hb -10.
    g.Dens = {0.1f, NAN, -2.5e-7f, 3};
    return g;
}

}  // namespace

TEST(CsvNumbers, ShortestRoundTripAndEmptyForNonFinite) {
    struct Case {
        double v;
        bool asFloat;
        std::string text;
    };
    const Case cases[] = {
        {0.1, true, "0.1"},         // the float 0.1, not 0.100000001490116
        {0.1, false, "0.1"},
        {-2.5e-7, true, "-2.5e-07"},
        {1e30, true, "1e+30"},
        {972.1887, true, "972.1887"},
        {NAN, true, ""},
        {INFINITY, false, ""},
    };
    for (const Case& c : cases) {
        std::string out;
        // The argument's type selects the precision, so the cast matters: as a float, 0.1 needs
        // one digit to read back, while its value widened to double would need many more.
        if (c.asFloat) AppendNumber(out, static_cast<float>(c.v));
        else AppendNumber(out, c.v);
        EXPECT_EQ(out, c.text) << c.v;
        // std::stof throws on an empty string, so the non-finite cases stop at the text
        // comparison.
        if (!out.empty() && c.asFloat) {
            EXPECT_EQ(std::stof(out), static_cast<float>(c.v));
        }
    }
}

TEST(CsvUnits, AsciiSpellingPerUnitSystem) {
    EXPECT_EQ(DensityColumn(CsvUnitsFor(0)), "Dens=-d2M/dHdHR (emu/Oe^2)");
    EXPECT_EQ(DensityColumn(CsvUnitsFor(1)), "Dens=-d2M/dHdHR (Am2/T^2)");
}

TEST(GridCsv, OneRowPerNodeHcFastestUndefinedEmpty) {
    ScratchDir dir;
    const std::string path = dir / "run_grid.csv";
    ASSERT_EQ(WriteGridCsv(path, SmallGrid(), CsvUnitsFor(1)), "");
    // Coordinates are origin plus index times Step, here 5 + 1 * 10 = 15. The undefined node keeps
    // its row and its comma, so each row still has three columns.
    EXPECT_EQ(Lines(ReadFile(path)), (std::vector<std::string>{
                                         "Hc (T),Hb (T),Dens=-d2M/dHdHR (Am2/T^2)",
                                         "5,-10,0.1",
                                         "15,-10,",
                                         "5,0,-2.5e-07",
                                         "15,0,3",
                                     }));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"run_grid.csv"});
}

TEST(GridCsv, EmptyGridHasItsHeaderOnly) {
    ScratchDir dir;
    ASSERT_EQ(WriteGridCsv(dir / "g.csv", RegularGrid{}, CsvUnitsFor(0)), "");
    // Compares the raw text, which shows that the header ends with a newline even when no row
    // follows.
    EXPECT_EQ(ReadFile(dir / "g.csv"), "Hc (Oe),Hb (Oe),Dens=-d2M/dHdHR (emu/Oe^2)\n");
}

TEST(ProfilesCsv, ColumnsOfTheirOwnLengths) {
    // The Hc columns have two entries and the Hb columns three. The table is as long as the longer
    // set, and the shorter one is filled up with empty fields: the last row is ",,,10,0.1".
    DensityProfiles p;
    p.Hc = {5, 15};
    // One third comes out with 16 digits because Coercivity is written as a double; the density
    // columns keep the short float form.
    p.Coercivity = {0.25, 1.0 / 3};
    p.AlongHc = {-2.5e-7f, 3};
    p.Hb = {-10, 0, 10};
    p.AlongHb = {NAN, 3, 0.1f};
    ScratchDir dir;
    ASSERT_EQ(WriteProfilesCsv(dir / "p.csv", p, CsvUnitsFor(0)), "");
    EXPECT_EQ(Lines(ReadFile(dir / "p.csv")),
              (std::vector<std::string>{
                  "Hc (Oe),CD=int Dens dHb (emu/Oe),Dens at peak Hb=-d2M/dHdHR (emu/Oe^2),Hb (Oe),"
                  "Dens at peak Hc=-d2M/dHdHR (emu/Oe^2)",
                  "5,0.25,-2.5e-07,-10,",
                  "15,0.3333333333333333,3,0,3",
                  ",,,10,0.1",
              }));
}

// Every table writer, on every kind of failed write: an error naming the
// file and the reason, the previous file byte for byte, no temporary.
TEST(ResultTables, FailedWritesKeepThePreviousFile) {
    using Writer = std::function<std::string(const std::string&)>;
    RegularGrid big = SmallGrid();
    big.NHc = 2000;  // 4000 rows: past the size limit below
    // The values have to match NHc * NHb = 2000 * 2. Even the shortest row, "5,0,1.2345678" with
    // its newline, takes 14 bytes, so the table passes 50000 bytes.
    big.Dens.assign(4000, 1.2345678f);
    DensityProfiles prof;
    prof.Hc.assign(3000, 1.2345678);
    prof.Coercivity.assign(3000, 0.123456789);
    // 1000 plaquettes of the density file.
    FreshAGM();
    AGM& a = *TheAGM;
    a.PreisNet_Info = new NetInfo;
    // Six vertices for each of the 1000 plaquettes; the three vertex arrays have this length, and
    // Cells.Exact has one value per plaquette.
    a.PreisNet_Info->NV = 6000;
    a.PreisNet_HI = new float[6000];
    a.PreisNet_HR = new float[6000];
    a.PreisNet_Dens = new float[6000];
    for (int v = 0; v < 6000; ++v) {
        a.PreisNet_HI[v] = 1.2345678f * v;
        a.PreisNet_HR[v] = -1.2345678f * v;
        a.PreisNet_Dens[v] = 1.2345678e-7f;
    }
    a.Cells.Exact.assign(1000, 1.2345678e-7f);
    struct W {
        const char* name;
        Writer write;
    };
    // All four are brought to one shape, path in and error text out, so the loop can make the same
    // checks on each. The lambdas hold big, prof and a by reference, which therefore have to
    // outlive the loop.
    const W writers[] = {
        {"grid", [&](const std::string& p) { return WriteGridCsv(p, big, CsvUnitsFor(0)); }},
        {"profiles", [&](const std::string& p) { return WriteProfilesCsv(p, prof, CsvUnitsFor(0)); }},
        {"text", [](const std::string& p) { return WriteWholeFile(p, std::string(50000, 'x')); }},
        {"density",
         [&](const std::string& p) {
             uint32_t rows = 0;
             return WriteDensityCsv(a, p, rows);
         }},
    };
    for (const W& w : writers) {
        SCOPED_TRACE(w.name);
        // A new directory for each writer, so that no file left by one can satisfy the checks on
        // the next.
        ScratchDir dir;
        const std::string target = dir / "out.csv";
        const std::string previous = "the previous good file\n";
        WriteFile(target, previous);

        // Each output is far longer than 4096 bytes, so the failure comes from the size of the
        // data and not from opening the file.
        const std::string full = WriteUnderSizeLimit([&] { return w.write(target); }, 4096);
        EXPECT_NE(full.find("Couldn't write " + target + ": File too large"), std::string::npos) << full;
        EXPECT_EQ(ReadFile(target), previous);
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.csv"});

        const std::string missing = w.write(dir / "no/such/folder/out.csv");
        EXPECT_NE(missing.find("no/such/folder/out.csv: No such file or directory"), std::string::npos) << missing;

        // A folder in the target's place must be reported and left standing; the listing below
        // also shows that none of the three failures left another file behind.
        std::filesystem::create_directory(dir / "folder");
        const std::string onFolder = w.write(dir / "folder");
        EXPECT_NE(onFolder.find("Couldn't write " + (dir / "folder") + ": Is a directory"), std::string::npos)
            << onFolder;
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"folder", "out.csv"}));
        EXPECT_EQ(ReadFile(target), previous);
    }
}
