#pragma once
// Rows of a table formatted on every core: the rows split into one run per
// thread (engine/work_threads.h), each run formatted into a text of its own;
// the texts in order are the table, the same whatever the number of
// threads. A small table stays on the calling thread, where a thread would
// cost more than its share of the rows. The texts are written one after
// the other, each straight from where it was formatted: joining them would
// copy the whole table into fresh memory, which the threads then wait on.
#include <cstddef>
#include <string>
#include <vector>

#include "core/out_file.h"
#include "engine/work_threads.h"

// The fewest rows worth a thread of their own.
constexpr std::size_t RowsPerThread = 8192;

// Rows [0, n) into texts, one per part; format(from, to, text) appends rows
// [from, to) to text. The texts are emptied first and keep their memory, so
// that texts used again for the next rows of a long table take no new memory.
template <typename Format>
void FormatTableRows(std::vector<std::string>& texts, std::size_t n, Format&& format) {
    const unsigned parts = PartsFor(n, RowsPerThread);
    texts.resize(parts);
    for (std::string& t : texts) t.clear();
    RunParts(parts, [&](unsigned p) { format(n * p / parts, n * (p + 1) / parts, texts[p]); });
}

// The texts in order through file; false once a write failed.
inline bool WriteTexts(OutFile& file, const std::vector<std::string>& texts) {
    for (const std::string& t : texts)
        if (!file.Write(t)) return false;
    return true;
}

// A table of a header and n rows to path, as above; "" or the error text.
template <typename Format>
std::string WriteTable(const std::string& path, const std::string& header, std::size_t n, Format&& format) {
    std::vector<std::string> texts;
    FormatTableRows(texts, n, format);
    OutFile file(path);
    file.Write(header);
    WriteTexts(file, texts);
    return file.Commit();
}
