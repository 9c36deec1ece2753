// The brief console: a filter between std::cout and the terminal that
// passes whole lines, leaving out the internal traces. A line that is
// flushed before its end (a prompt waiting for a key) is passed at once,
// so no question is held back.
#include "driver/startup_console.h"

#include <iostream>
#include <streambuf>

#include "core/script.h"

namespace {

// Beginnings of the lines that trace the program's work rather than tell
// the user something: script echo codes, the window and GL set-up, the tic
// placement, the cursor search, the reader's progress and header echo, the
// per-FORC drift and reversible-curve traces. The header's FORC count and
// the file's units (MicroMag "ReadINSTRUMENT ... Units:cgs") stay.
const char* const kTraces[] = {
    "Read iMonitor", "%", "Video Mode", "Wid=", "API is", "Context version",
    "GLFW parses", "Context renderer", "Shading language", "Created window", "Last tic for axis",
    "FindClose moving", "  move right", "  move left", "Reading AGM file", "Increase NData",
    "Done reading", "Starting CalcPlaquettes", "Increment selected point", "Decrease selected point",
    "DOWN key from", "UP key from", "Read ;", "Filename", "Date data", "Read Hb", "Read Hc", "Read HNcr",
    "Read SmoothingF", "Read NData", "No slope correction", "On FORC #", "Using FORC #",
    "Skipping FORC #", "First iH past", "Growing HNet", "Read 'Adjusted'", "Toggle something in Thing", "File ends with",
    "I.", "P.", "S.V.", "ReadPROCESSING", "Entering ReadSCRIPT", "N%",
};

// "P;P;L;" at the start of a line: the echo of the script commands.
std::size_t EchoCodes(const std::string& line) {
    std::size_t at = 0;
    while (at + 1 < line.size() && line[at + 1] == ';' && line[at] != ' ') at += 2;
    return at;
}

// The reader's progress letters (A, B, C, ... one per FORC, on from '~'
// to '!') run into the line that follows them: they are taken off it.
std::string WithoutProgress(const std::string& line) {
    if (line.compare(0, 4, "ABCD") != 0) return line;
    std::size_t n = 1;
    while (n < line.size() && (line[n] == line[n - 1] + 1 || (line[n - 1] == '~' && line[n] == '!'))) ++n;
    return line.substr(n);
}

// The note of a colour made for the light scheme has no line end of its
// own; it is cut out of the line it runs into.
std::string WithoutSchemeNote(std::string line) {
    const std::string note = "Subtracted 1 from CS=0 to get CS1:(";
    for (std::size_t at; (at = line.find(note)) != std::string::npos;) {
        const std::size_t end = line.find(')', at);
        line.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
    return line;
}

class BriefBuf : public std::streambuf {
public:
    explicit BriefBuf(std::streambuf* out) : Out(out) {}
    std::streambuf* Out;

protected:
    int overflow(int c) override {
        if (c == traits_type::eof()) return 0;
        Line += static_cast<char>(c);
        if (c == '\n') EndLine();
        return c;
    }
    int sync() override {
        // A part of a line is decided when it is flushed: a trace keeps
        // waiting for its end, anything else goes out now.
        if (!Passing && !TheScript->Verbose) Line = WithoutSchemeNote(Line);
        if (!Line.empty() && !Passing && !Dropped()) Passing = true;
        if (Passing) Emit();
        return Out->pubsync();
    }

private:
    std::string Line;
    bool Passing = false;  // this line was judged worth showing before its end

    bool Dropped() const { return !TheScript->Verbose && IsInternalTrace(Line); }
    void Emit() {
        Out->sputn(Line.data(), static_cast<std::streamsize>(Line.size()));
        Line.clear();
    }
    void EndLine() {
        if (!Passing && !TheScript->Verbose) Line = WithoutProgress(WithoutSchemeNote(Line));
        if (Passing || !Dropped()) Emit();
        Line.clear();
        Passing = false;
    }
};

std::streambuf* original = nullptr;
BriefBuf* brief = nullptr;

}  // namespace

bool IsInternalTrace(const std::string& line) {
    const std::string rest = line.substr(EchoCodes(line));
    if (rest == "\n" && EchoCodes(line) == 0) return true;  // an empty line
    for (const char* t : kTraces)
        if (rest.compare(0, std::char_traits<char>::length(t), t) == 0) return true;
    return false;
}

void SetConsoleBrief(bool on) {
    std::cout.flush();
    if (on && !brief) {
        original = std::cout.rdbuf();
        brief = new BriefBuf(original);  // lives to the end of the run, as std::cout does
        std::cout.rdbuf(brief);
    } else if (!on && brief) {
        std::cout.rdbuf(original);
        delete brief;
        brief = nullptr;
    }
}
