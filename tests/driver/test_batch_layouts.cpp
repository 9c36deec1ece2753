// A batch run does not see a file's white space: every kind written in every
// layout its grammar allows gives the same tables and summary as the plain
// file the instrument writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// The summary without its "seconds" column, which no two runs share (no
// field of these rows is quoted).
std::string WithoutSeconds(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    std::size_t col = std::string::npos;
    std::string out;
    // A last line without a newline ends at csv.size(); b then becomes size + 1 and the loop
    // stops.
    for (std::size_t b = 0; b < csv.size();) {
        std::size_t e = csv.find('\n', b);
        if (e == std::string::npos) e = csv.size();
        std::vector<std::string> fields;
        // A comma found past the line's end belongs to a later line, so c is clipped to e and the
        // last field closes there. For "a,b" with e = 3, c is 1 and then 3, giving "a" and "b"; an
        // empty last field is kept too.
        for (std::size_t f = b;;) {
            std::size_t c = csv.find(',', f);
            if (c == std::string::npos || c > e) c = e;
            fields.push_back(csv.substr(f, c - f));
            if (c == e) break;
            f = c + 1;
        }
        // The header row sets col, and the same index then drops that field from the rows below
        // it. If no field matches, col stays npos and nothing is dropped.
        if (col == std::string::npos)
            for (std::size_t i = 0; i < fields.size(); ++i)
                if (fields[i] == "seconds") col = i;
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (i != col) out += fields[i] + ",";
        out += "\n";
        b = e + 1;
    }
    return out;
}

}  // namespace

TEST(BatchLayouts, EveryLayoutGivesThePlainFilesResults) {
    if (!RequireTool("python3")) return;
    const std::vector<std::string> kinds = {"micromag", "micromag --units hybrid --adjusted", "series15",
                                            "vsmforc",  "vsmcsv --units hybrid",              "lakeshore --units hybrid"};
    const std::string dir = MakeTempDir();
    std::vector<std::string> names;
    std::string cmd = "mkdir -p '" + dir + "/plain' '" + dir + "/variants' '" + dir + "/random' && (";
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        // Named by index, since a kind may carry options with spaces: k1.txt is the hybrid,
        // adjusted micromag file.
        const std::string name = "k" + std::to_string(k) + ".txt";
        names.push_back(name);
        // Seed 7 and the noise are the same for the three layouts, so only the layout differs
        // between files of one name. The generators run in the background until the closing wait.
        for (const char* layout : {"plain", "variants", "random"})
            cmd += "python3 -B '" + SourcePath("tools/forcgen.py") + "' --kind " + kinds[k] +
                   " --points 2000 --noise 0.01 --seed 7 --layout " + layout + " --layout-seed " +
                   std::to_string(k + 3) + " -o '" + dir + "/" + layout + "/" + name + "' > /dev/null & ";
    }
    cmd += "wait)";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // Each layout runs in its own directory on the same relative names, so the directory does not
    // enter the arguments.
    for (const char* layout : {"plain", "variants", "random"}) {
        std::vector<std::string> args = {"--batch", "--quiet", "--cells", "--out", "out", "--smoothing", "3"};
        args.insert(args.end(), names.begin(), names.end());
        const RunResult r = RunTalvex(args, dir + "/" + layout);
        ASSERT_EQ(r.status, 0) << layout << "\n" << r.out;
    }
    for (const char* layout : {"variants", "random"}) {
        SCOPED_TRACE(layout);
        const std::string summary = WithoutSeconds(ReadFile(dir + "/plain/out/summary.csv"));
        EXPECT_EQ(summary, WithoutSeconds(ReadFile(dir + "/" + layout + "/out/summary.csv")));
        for (const std::string& name : names) {
            const std::string stem = name.substr(0, name.size() - 4);
            for (const char* out : {"_grid.csv", "_dens.csv", "_profiles.csv"}) {
                SCOPED_TRACE(stem + out);
                const std::string plain = ReadFile(dir + "/plain/out/" + stem + out);
                // Two empty strings would compare equal, so the plain table must hold something
                // first.
                EXPECT_FALSE(plain.empty());
                // Compared as a bool so that a mismatch does not print two whole tables.
                EXPECT_TRUE(plain == ReadFile(dir + "/" + layout + "/out/" + stem + out));
            }
        }
    }
}
