#pragma once
// Rows of a table formatted on every core: the rows split into one run per
// thread (engine/work_threads.h), each run formatted into a text of its own,
// and the texts joined in order behind what the buffer holds. The text is the
// same whatever the number of threads; a small table stays on the calling
// thread, where a thread would cost more than its share of the rows.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/work_threads.h"

// The fewest rows worth a thread of their own.
constexpr std::size_t RowsPerThread = 8192;

// Appends rows [0, n) to out; format(from, to, text) appends rows [from, to)
// to text.
template <typename Format>
void AppendTableRows(std::string& out, std::size_t n, Format&& format) {
    const std::size_t parts = PartsFor(n, RowsPerThread);
    if (parts == 1) {
        format(std::size_t{0}, n, out);
        return;
    }
    std::vector<std::string> texts(parts);
    RunParts(static_cast<unsigned>(parts), [&](unsigned p) { format(n * p / parts, n * (p + 1) / parts, texts[p]); });
    std::size_t size = out.size();
    for (const std::string& t : texts) size += t.size();
    out.reserve(size);
    for (std::string& t : texts) {
        out += t;
        std::string().swap(t);  // each text freed once it is joined
    }
}
