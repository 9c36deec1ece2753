#pragma once
// FORCs put in order by reversal field after a read. The analysis takes each
// FORC's first point as its reversal field and needs them falling from FORC
// to FORC; a kind whose readings can be left out (the Lake Shore status
// flags) can start a FORC above its neighbour's.
#include <cstdint>
#include <vector>

struct DataFileRecord;

// Sorts the FORCs by the field of their first point, highest first, keeping
// the order of equal ones; their points, calibration moments and the longest
// FORC move with them. Returns the FORCs that moved, by their place in the
// file (from 0); empty when they were in order.
std::vector<uint16_t> OrderForcsByReversalField(DataFileRecord& d);
