/*
 * Feeds a binary file through a filter buffer that removes the CR of each CR LF pair. Reads on a
 * TextInFile reach underflow, which refills and compacts one block at a time. Opening resets the
 * filter, so a held CR or a count never carries over to another file.
 */
#include "core/text_stream.h"

#include <cstring>

CrLfFilterBuf::CrLfFilterBuf(std::streambuf* source) : Source(source) {
    setg(Buffer + 1, Buffer + 1, Buffer + 1);
}

void CrLfFilterBuf::SetSource(std::streambuf* source) {
    Source = source;
    HeldCR = false;
    Delivered = 0;
    setg(Buffer + 1, Buffer + 1, Buffer + 1);
}

CrLfFilterBuf::int_type CrLfFilterBuf::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!Source) return traits_type::eof();
    bool havePrev = egptr() > eback();
    // The last character must be saved before the refill overwrites it; it allows one putback
    // across blocks.
    if (havePrev) Buffer[0] = egptr()[-1];
    char* data = Buffer + 1;
    for (;;) {
        std::size_t n = 0;
        if (HeldCR) {
            data[n++] = '\r';
            HeldCR = false;
        }
        std::streamsize got = Source->sgetn(data + n, static_cast<std::streamsize>(BlockSize - n));
        bool atEnd = got <= 0;
        if (got > 0) n += static_cast<std::size_t>(got);
        if (n == 0) return traits_type::eof();
        // Compact in place, dropping CR before LF. Up to the first CR the
        // block stays as it is (most blocks have none).
        const void* cr = std::memchr(data, '\r', n);
        // With a, CR, LF, b in the block, w starts at 1, the CR is skipped and w ends at 3.
        std::size_t w = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - data) : n;
        for (std::size_t r = w; r < n; ++r) {
            char c = data[r];
            if (c == '\r') {
                if (r + 1 < n) {
                    if (data[r + 1] == '\n') continue;
                } else if (!atEnd) {
                    HeldCR = true;  // decide with the next block
                    continue;
                }
            }
            data[w++] = c;
        }
        if (w == 0) continue;  // the block was a lone held CR; read on
        setg(havePrev ? Buffer : data, data, data + w);
        Delivered += w;
        return traits_type::to_int_type(*gptr());
    }
}

// The base starts without a buffer because Filter is not yet constructed; rdbuf then attaches it
// and clears the error state.
TextInFile::TextInFile() : std::istream(nullptr), Filter(&File) {
    rdbuf(&Filter);
}

TextInFile::TextInFile(const std::string& name) : TextInFile() { open(name); }

void TextInFile::open(const std::string& name) {
    if (File.is_open() || !File.open(name, std::ios::in | std::ios::binary)) {
        setstate(std::ios::failbit);
        return;
    }
    Filter.SetSource(&File);
    // Drops an end-of-file state left by an earlier file, so the stream can be reused after close.
    clear();
}

void TextInFile::close() {
    if (!File.close()) setstate(std::ios::failbit);
}
