// The plaquette cells as joined strips of shared columns: the layout found
// from the six-vertex arrays and the column arrays made from them, headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "display/cell_columns.h"

namespace {

// Cells as the plaquette walk writes them: per strip the reversal fields
// (HRf, HRg) and the fields of its columns; each cell gets its corners, the
// corner moments mf = 10 H + HRf, mg = 10 H + HRg and the density 100 k.
struct Strip {
    float HRf, HRg;
    std::vector<float> fields;  // one more than the strip has cells
};

struct Cells {
    std::vector<float> HI, HR, M, Dens;
    explicit Cells(const std::vector<Strip>& strips) {
        for (const Strip& s : strips)
            for (size_t j = 0; j + 1 < s.fields.size(); ++j) {
                const float H1 = s.fields[j], H2 = s.fields[j + 1];
                const float h[6] = {H1, H1, H2, H1, H2, H2};
                const float r[6] = {s.HRf, s.HRg, s.HRg, s.HRf, s.HRf, s.HRg};
                const float d = 100.0f * static_cast<float>(Dens.size() / 6);
                for (int v = 0; v < 6; ++v) {
                    HI.push_back(h[v]);
                    HR.push_back(r[v]);
                    M.push_back(10 * h[v] + r[v]);
                    Dens.push_back(d);
                }
            }
    }
    uint32_t N() const { return static_cast<uint32_t>(HI.size() / 6); }
};

std::vector<float> Column(const CellColumns& c, ColumnValue what, const std::vector<float>& src) {
    std::vector<float> out(PerColumn(what) * c.Columns, -1.0f);
    FillColumns(c, what, src.data(), 0, static_cast<uint32_t>(out.size()), out.data());
    return out;
}

struct LayoutCase {
    const char* name;
    std::vector<Strip> strips;
    std::vector<uint32_t> firstCell, firstCol;
    uint32_t columns;
    std::vector<float> field, corner, dens;  // corner: HR of g, f per column
};

TEST(CellColumns, StripsJoinedByColumnsThatCoverNothing) {
    const std::vector<LayoutCase> cases = {
        {"no cells", {}, {}, {}, 0, {}, {}, {}},
        {"one cell", {{5, 4, {1, 2}}}, {0}, {0}, 2, {1, 2}, {4, 5, 4, 5}, {0, 0}},
        {"one strip of three cells", {{5, 4, {1, 2, 3, 4}}}, {0}, {0}, 4, {1, 2, 3, 4},
         {4, 5, 4, 5, 4, 5, 4, 5}, {0, 0, 100, 200}},
        // After a strip: its last f corner twice, then the next strip's first g corner twice.
        {"two strips",
         {{5, 4, {1, 2, 3}}, {4, 3, {0, 2}}},
         {0, 2},
         {0, 5},
         7,
         {1, 2, 3, 3, 0, 0, 2},
         {4, 5, 4, 5, 4, 5, 5, 5, 3, 3, 3, 4, 3, 4},
         {0, 0, 100, 100, 100, 200, 200}},
    };
    for (const LayoutCase& t : cases) {
        SCOPED_TRACE(t.name);
        const Cells cells(t.strips);
        const CellColumns c = FindCellColumns(cells.HI.data(), cells.HR.data(), cells.N());
        EXPECT_EQ(c.FirstCell, t.firstCell);
        EXPECT_EQ(c.FirstCol, t.firstCol);
        EXPECT_EQ(c.Columns, t.columns);
        EXPECT_EQ(c.Vertices(), 2 * t.columns);
        EXPECT_EQ(Column(c, ColumnValue::Field, cells.HI), t.field);
        EXPECT_EQ(Column(c, ColumnValue::Corner, cells.HR), t.corner);
        EXPECT_EQ(Column(c, ColumnValue::Density, cells.Dens), t.dens);
    }
}

// Every triangle of the joined strip is one of a cell's two, with its
// density at the provoking (last) vertex, or has two equal corners.
TEST(CellColumns, TheStripDrawsEachCellsTwoTriangles) {
    const Cells cells({{9, 8, {0, 1, 3}}, {8, 6, {-2, 0.5f}}, {6, 5, {1, 2, 4, 7}}});
    const CellColumns c = FindCellColumns(cells.HI.data(), cells.HR.data(), cells.N());
    const std::vector<float> H = Column(c, ColumnValue::Field, cells.HI);
    const std::vector<float> Y = Column(c, ColumnValue::Corner, cells.M);
    const std::vector<float> D = Column(c, ColumnValue::Density, cells.Dens);
    struct P {
        float h, y;
        bool operator==(const P& o) const { return h == o.h && y == o.y; }
    };
    auto vertex = [&](uint32_t i) { return P{H[i / 2], Y[i]}; };
    std::vector<int> seen(6 * cells.N(), 0);
    for (uint32_t t = 0; t + 2 < c.Vertices(); ++t) {
        const P a = vertex(t), b = vertex(t + 1), e = vertex(t + 2);
        if (a == b || b == e || a == e) continue;
        bool found = false;
        for (uint32_t k = 0; k < cells.N() && !found; ++k)
            for (uint32_t tri = 0; tri < 2 && !found; ++tri) {
                const uint32_t v = 6 * k + 3 * tri;
                const P cell[3] = {{cells.HI[v], cells.M[v]}, {cells.HI[v + 1], cells.M[v + 1]},
                                   {cells.HI[v + 2], cells.M[v + 2]}};
                auto in = [&](const P& p) { return p == cell[0] || p == cell[1] || p == cell[2]; };
                if (in(a) && in(b) && in(e)) {
                    found = true;
                    ++seen[v];
                    EXPECT_EQ(D[(t + 2) / 2], cells.Dens[v]) << "triangle " << t;
                }
            }
        EXPECT_TRUE(found) << "triangle " << t << " is no cell's";
    }
    for (uint32_t k = 0; k < cells.N(); ++k) {
        EXPECT_EQ(seen[6 * k], 1) << "cell " << k;
        EXPECT_EQ(seen[6 * k + 3], 1) << "cell " << k;
    }
}

// The arrays go to GL in pieces: any split gives the same values.
TEST(CellColumns, PiecesMakeTheWholeArray) {
    const Cells cells({{9, 8, {0, 1, 3, 4, 5}}, {8, 6, {-2, 0.5f}}, {6, 5, {1, 2, 4, 7}}});
    const CellColumns c = FindCellColumns(cells.HI.data(), cells.HR.data(), cells.N());
    for (ColumnValue what : {ColumnValue::Field, ColumnValue::Corner, ColumnValue::Density}) {
        const std::vector<float>& src = what == ColumnValue::Field ? cells.HI
                                        : what == ColumnValue::Corner ? cells.HR
                                                                      : cells.Dens;
        const std::vector<float> whole = Column(c, what, src);
        for (uint32_t piece = 1; piece <= whole.size(); ++piece) {
            std::vector<float> out(whole.size(), -1.0f);
            for (uint32_t from = 0; from < out.size(); from += piece) {
                const uint32_t to = std::min<uint32_t>(from + piece, static_cast<uint32_t>(out.size()));
                FillColumns(c, what, src.data(), from, to, out.data() + from);
            }
            EXPECT_EQ(out, whole) << "pieces of " << piece;
        }
    }
}

}  // namespace
