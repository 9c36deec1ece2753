#include "core/text_stream.h"

#include <algorithm>
#include <cstring>

#include "core/fatal.h"
#include "core/file_error.h"

CrLfFilterBuf::CrLfFilterBuf(std::streambuf* source) : Source(source) {
    setg(Buffer + 1, Buffer + 1, Buffer + 1);
}

void CrLfFilterBuf::SetSource(std::streambuf* source, const std::string& name, bool bounded) {
    Source = source;
    HeldCR = false;
    Delivered = 0;
    FileName = name;
    Bounded = bounded;
    RunStart = 0;
    RunLength = 0;
    HeadLength = 0;
    setg(Buffer + 1, Buffer + 1, Buffer + 1);
}

void CrLfFilterBuf::KeepHead(const char* b, std::size_t n) {
    std::size_t take = std::min(n, sizeof Head - HeadLength);
    std::memcpy(Head + HeadLength, b, take);
    HeadLength += take;
}

// Called with each block before it is passed on (Delivered not yet counting
// it): two memchr calls a block, the line number only for the message.
void CrLfFilterBuf::CheckLines(const char* data, std::size_t n) {
    const char* lf = static_cast<const char*>(std::memchr(data, '\n', n));
    const std::size_t first = lf ? static_cast<std::size_t>(lf - data) : n;
    KeepHead(data, first);
    if (RunLength + first > MaxTextLine) LongLineStop(FileName, RunStart, Head, Head + HeadLength);
    if (!lf) {
        RunLength += n;
        return;
    }
    const char* last = static_cast<const char*>(memrchr(data, '\n', n));
    const std::size_t after = static_cast<std::size_t>(last - data) + 1;
    RunStart = Delivered + after;
    RunLength = n - after;
    HeadLength = 0;
    KeepHead(last + 1, RunLength);
}

CrLfFilterBuf::int_type CrLfFilterBuf::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!Source) return traits_type::eof();
    bool havePrev = egptr() > eback();
    if (havePrev) Buffer[0] = egptr()[-1];
    char* data = Buffer + 1;
    for (;;) {
        std::size_t n = 0;
        if (HeldCR) {
            data[n++] = '\r';
            HeldCR = false;
        }
        std::streamsize got = 0;
        try {
            got = Source->sgetn(data + n, static_cast<std::streamsize>(BlockSize - n));
        } catch (const std::ios_base::failure& e) {
            // The file buffer throws on a failed read (EIO, EISDIR); the
            // stream would turn that into a failed read that says nothing.
            StopOnFileError(FileFailure(FileErrorCode::Read, FileName, e.code().message()));
        }
        bool atEnd = got <= 0;
        if (got > 0) n += static_cast<std::size_t>(got);
        if (n == 0) return traits_type::eof();
        // Compact in place, dropping CR before LF. Up to the first CR the
        // block stays as it is (most blocks have none).
        const void* cr = std::memchr(data, '\r', n);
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
        if (Bounded) CheckLines(data, w);
        setg(havePrev ? Buffer : data, data, data + w);
        Delivered += w;
        return traits_type::to_int_type(*gptr());
    }
}

TextInFile::TextInFile() : std::istream(nullptr), Filter(&File) {
    rdbuf(&Filter);
    exceptions(std::ios::badbit);
}

TextInFile::TextInFile(const std::string& name, bool bounded) : TextInFile() { open(name, bounded); }

void TextInFile::open(const std::string& name, bool bounded) {
    if (File.is_open() || !File.open(name, std::ios::in | std::ios::binary)) {
        setstate(std::ios::failbit);
        return;
    }
    Filter.SetSource(&File, name, bounded);
    clear();
}

void TextInFile::close() {
    if (!File.close()) setstate(std::ios::failbit);
}

std::uint64_t LineNumberAt(const std::string& fileName, std::uint64_t start) {
    // Unbounded: the long line itself is not read again, but the lines before
    // it are read in blocks of another alignment.
    TextInFile f(fileName, false);
    std::uint64_t line = 1;
    char buf[1 << 16];
    while (start > 0 && f) {
        std::size_t want = start < sizeof buf ? static_cast<std::size_t>(start) : sizeof buf;
        f.read(buf, static_cast<std::streamsize>(want));
        std::size_t got = static_cast<std::size_t>(f.gcount());
        if (got == 0) break;
        for (std::size_t i = 0; i < got; ++i) line += buf[i] == '\n';
        start -= got;
    }
    return line;
}

void LongLineStop(const std::string& name, std::uint64_t start, const char* b, const char* e) {
    FatalStop("Line " + std::to_string(LineNumberAt(name, start)) + " of " + name + " is longer than " +
              std::to_string(MaxTextLine) + " characters: " + ShownText(b, e));
}
