#include "driver/loops.h"

#include <iostream>
#include <sstream>

#include "core/fatal.h"
#include "core/script.h"
#include "core/shown_text.h"
#include "driver/commands.h"
#include "engine/agm.h"

std::vector<LoopVbl>* LoopVbls = nullptr;

void MakeLoopVbls() {
    if (LoopVbls) return;
    LoopVbls = new std::vector<LoopVbl>{{"Hc0", &AGM::Hc0}, {"Hb0", &AGM::Hb0}};
}

LoopVbl& FindLoopVbl(std::vector<LoopVbl>& list, const std::string& name) {
    for (LoopVbl& v : list)
        if (v.Name == name) return v;
    FatalStop("Thing name not found:" + ShownText(name));
}

void LSetCommand(std::istream& is) {
    std::string name;
    float value = 0;
    is >> name >> value;
    LoopVbl& v = FindLoopVbl(*LoopVbls, name);
    v.Value() = value;
    std::cout << "LSet " << name << "=" << value << " @ " << static_cast<const void*>(&v.Value())
              << std::endl;
}

// Collects the loop body: every character up to a '!' followed by the word
// "endLoop". A '!' followed by another word is kept, without the white space
// between them.
static std::string CollectBody(std::istream& is) {
    std::string body;
    for (;;) {
        int c = is.get();
        if (c == std::char_traits<char>::eof())
            FatalStop("LoopWhile: the script ends before the loop is closed by \"! endLoop\"");
        if (c != '!') {
            body.push_back(static_cast<char>(c));
            continue;
        }
        std::string word;
        is >> word;
        if (is.fail())
            FatalStop("LoopWhile: the script ends before the loop is closed by \"! endLoop\"");
        if (word == "endLoop") return body;
        body += "!" + word;
    }
}

// Keys are seen only while a frame is shown, so a Forever loop whose body
// shows none can never be ended by Escape.
static bool ShowsFrames(const std::string& body) {
    std::istringstream lines(body);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string w;
        if (words >> w && ShowsFrame(w)) return true;
    }
    return false;
}

static std::string Str(float v) {
    std::ostringstream os;
    os << v;
    return os.str();
}

void DoLoop(std::vector<LoopVbl>& list, std::istream& is) {
    Script& s = *TheScript;
    std::string vblWord, than;
    float limit = 0, increment = 0;
    float* value = nullptr;
    is >> vblWord;
    if (vblWord != "Forever") {
        LoopVbl& v = FindLoopVbl(list, vblWord);
        value = &v.Value();
        std::cout << "Got loop vbl: " << v.Name << std::endl;
        is >> than >> limit >> increment;
    }
    std::string rest;
    std::getline(is, rest);
    if (is.fail())
        FatalStop("LoopWhile: bad loop line, the loop was not closed (after " + ShownText(vblWord) + ")");
    std::string body = CollectBody(is);
    const bool frames = ShowsFrames(body);
    float lastV = 0;       // the variable after the last step
    unsigned long passes = 0;

    for (;;) {
        std::istringstream pass(body);
        do {
            // "Quit" without a display ends the run here as it does at top level.
            if (!ReadCommand(s, pass)) {
                std::cout << "!;" << std::endl;
                ExitProgram(0);
            }
        } while (pass.good());
        if (s.BreakLoop) {
            s.BreakLoop = false;
            return;
        }
        if (!value) {  // Forever
            if (!frames)
                FatalStop("LoopWhile Forever: the loop shows no frame, so no key can end it");
            continue;
        }
        const float before = *value;
        *value = *value + increment;
        float v = *value;
        bool goOn;
        if (than == "<") goOn = v < limit;
        else if (than == "<=") goOn = v <= limit;
        else if (than == ">") goOn = v > limit;
        else if (than == ">=") goOn = v >= limit;
        else FatalStop("wrong value for Than=" + ShownText(than));
        std::cout << "Incremented " << vblWord << " to " << v << std::endl;
        // Without a frame only the body's LSet, always to the same value, moves
        // the variable besides the step. So a step that does not move it towards
        // the limit, or a pass that ends where the last one ended, repeats for
        // ever (only Escape could end it, and only while a frame is shown).
        const bool towards = (than[0] == '<') ? v > before : v < before;
        const bool again = passes > 0 && v == lastV;
        if (goOn && !frames && (!towards || again))
            FatalStop("LoopWhile " + vblWord + " " + than + " " + Str(limit) + ": the step " +
                      Str(increment) + " takes " + vblWord + " from " + Str(before) + " to " +
                      Str(v) + (again ? " on every pass" : "") + ", so the loop never ends");
        // Floats lie further apart the larger they are, so a step that is
        // lost in rounding next to the limit is lost on the way there: the
        // variable would stall after up to 2^24 passes, short of the limit.
        // A body that sets the variable sets it alike on every pass, which
        // the test above finds on the second.
        const float near = limit - increment;
        if (goOn && !frames && passes == 0 && near + increment == near)
            FatalStop("LoopWhile " + vblWord + " " + than + " " + Str(limit) + ": the step " + Str(increment) +
                      " is lost in rounding before " + vblWord + " reaches " + Str(limit) +
                      " (floats lie further apart there), so the loop never ends");
        lastV = v;
        ++passes;
        if (!goOn) {
            std::cout << "Exiting DoLoop" << std::endl;
            return;
        }
    }
}
