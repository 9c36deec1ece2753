// Bar graphs (MrH) and combs (MrH2) of a sampled function, as indexed triangles.
#include <iostream>
#include <vector>

#include "core/fatal.h"
#include "core/script.h"
#include "display/bar_vertices.h"
#include "display/gl_buffers.h"
#include "display/model.h"
#include "engine/agm.h"

// Builds up to n rectangles in scratch arrays, records the true counts in info and loads the three
// buffers. The estimates go to TempNet_Info, so info holds only what was really made. info must
// not be null.
void Display::MakeVertices(const float* x, const float* y, uint32_t n, int kind, uint32_t xBuf,
                           uint32_t yBuf, uint32_t idxBuf, NetInfo* info) {
    AGM& a = *TheAGM;
    bool verbose = TheScript->Verbose;
    if (!a.TempNet_Info) a.TempNet_Info = new NetInfo;
    NetInfo& t = *a.TempNet_Info;
    if (!t.Index) t.Index = new IndexInfo;
    if (!info->Index) info->Index = new IndexInfo;
    if (kind != CK_Bar && kind != CK_Comb) FatalStop("MakeVertices just bar & comb");
    // Upper bounds of four vertices and six indices per sample: n = 100 reserves 400 and 600.
    t.NVNeed = 4 * n;
    t.Index->NINeed = 6 * n;
    if (kind == CK_Comb) {
        if (n == 0) FatalStop("Too few data (<3) for comb case to get 2nd derivative");
        if (verbose) std::cout << "Making comb with ~NV_est=" << t.NVNeed << " vertices" << std::endl;
    } else if (verbose) {
        std::cout << "Making Bar with NRect=" << n << ", est. # vertices NV_est=" << t.NVNeed << std::endl;
    }
    // Own scratch arrays: the plaquette arrays must keep the density data
    // (the refresh may rebuild these curves without recomputing the plaquettes).
    static std::vector<float> vx, vy;
    static std::vector<uint32_t> vi;
    // The arrays only grow and are kept between calls. vx and vy are resized together, so testing
    // one is enough.
    if (vx.size() < t.NVNeed) {
        vx.resize(t.NVNeed);
        vy.resize(t.NVNeed);
    }
    if (vi.size() < t.Index->NINeed) vi.resize(t.Index->NINeed);
    uint32_t nv = n ? BuildBarVertices(x, y, n, kind, vx.data(), vy.data(), vi.data()) : 0;
    // Two triangles per four vertices: nv = 400 gives 100 rectangles and 600 indices.
    uint32_t ni = nv / 4 * 6;
    if (verbose) {
        std::cout << "Made bar graph with " << nv << " vertices, indices=" << ni << std::endl;
        std::cout << "# vertices iV=" << nv << ", NV_est=" << t.NVNeed << std::endl;
        std::cout << "In MakeVertices, IPtr begins ";
        for (uint32_t i = 0; i < 10 && i < ni; ++i) std::cout << vi[i] << " ";
        std::cout << std::endl;
    }
    // Stored before the early return below, so an empty result sets the counts to 0 and a curve
    // whose Count points at NI does not keep the old number.
    info->NV = nv;
    // Four bytes per float, for one coordinate: x and y lie in separate buffers of equal length
    // and share this info.
    info->NBytes = static_cast<int32_t>(4 * nv);
    info->Resized = 1;
    info->Index->NI = ni;
    info->Index->NBytes = 4 * ni;
    info->Index->Resized = 1;
    if (ni == 0) return;  // nothing to upload; a zero-size buffer is not made
    LoadIndexBuffer(idxBuf, *info->Index, vi.data());
    LoadBuffer(xBuf, *info, vx.data());
    LoadBuffer(yBuf, *info, vy.data());
    t.Resized = 0;
}
