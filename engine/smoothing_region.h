#pragma once
// The signal region of the automatic smoothing factor: the scored cells
// near one whose density stands out from its noise. Most of a FORC map is
// an empty far field whose cells favour wide windows; the factor that suits
// the map's features is the one that scores best where they are.
#include <cstdint>
#include <vector>

// Smoothing factor of the reference map that picks the seeds, and how far a
// seed's density must stand out: |value| > SignalSignificance x its error.
constexpr int SignalReferenceFactor = 3;
constexpr double SignalSignificance = 3;

// Marks (1) every cell of centre (H[i], R[i]) with a seed within reach in
// both H and R (|dH| <= reach and |dR| <= reach): the seeds grown by one
// window. h is the field step; the cells are looked up on a raster of about
// that step (coarser when the fields would need more than MaxRasterCells).
std::vector<uint8_t> GrowRegion(const std::vector<double>& H, const std::vector<double>& R,
                                const std::vector<uint8_t>& seed, double reach, double h);

// Raster cells the growing may take.
constexpr double MaxRasterCells = 1 << 22;
