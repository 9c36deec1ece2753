#pragma once
// Descriptor of one set of parallel arrays and the GL buffer loaded from it.
#include <cstdint>

// Index array of the display's bar-graph and comb builder.
struct IndexInfo {
    IndexInfo() = default;
    IndexInfo(const IndexInfo&) = delete;
    IndexInfo& operator=(const IndexInfo&) = delete;
    ~IndexInfo() { delete[] Idx; }

    uint32_t NI = 0;         // indices in use
    uint32_t NI_ = 0;        // capacity of Idx
    uint32_t NINeed = 0;     // indices needed
    uint32_t NBytes = 0;     // NI x 4
    uint32_t* Idx = nullptr; // the index array
    uint8_t Resized = 0;     // the index buffer must be re-created
};

struct NetInfo {
    NetInfo() = default;
    NetInfo(const NetInfo&) = delete;
    NetInfo& operator=(const NetInfo&) = delete;
    ~NetInfo() { delete Index; }

    uint32_t NV_ = 0;        // allocated capacity, entries
    uint32_t NV = 0;         // entries in use
    uint32_t NVNeed = 0;     // entries needed before a re-allocation
    int32_t NBytes = -1;     // NV x 4, bytes handed to the GL buffer
    uint8_t Resized = 1;     // GL buffer must be re-created, not overwritten
    uint8_t DataStale = 1;   // contents must be recomputed
    uint8_t BufStale = 1;    // GL buffer must be reloaded
    IndexInfo* Index = nullptr;  // optional index descriptor
};
