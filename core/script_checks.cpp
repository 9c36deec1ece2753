// Lexical operations shared by every reader of script text and data files.
#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>

#include "core/fatal.h"
#include "core/script.h"
#include "core/shown_text.h"
#include "core/text_stream.h"

void Script::CheckScript(const std::string& word, const std::string& keyword) {
    if (word.compare(0, keyword.size(), keyword) == 0 && word.size() >= keyword.size()) return;
    FatalStop("CheckScript: begins " + ShownText(word) + ", should be " + keyword);
}

void Script::CheckCount(int32_t count, const std::string& name) {
    if (count > 65535) {
        std::cout << name << " is too big:" << count << ", max=" << 65535 << std::endl;
        ExitProgram(1);
    }
    if (count < 0) {
        std::cout << name << " is negative:" << count << std::endl;
        ExitProgram(1);
    }
}

void Script::CheckRead(const std::string& text, std::istream& is) {
    if (is.fail()) FatalStop("Read error after " + ShownText(text));
}

void Script::BadScriptValue(const std::string& name, std::istream& is) {
    std::string rest;
    std::getline(is, rest);
    FatalStop("Bad " + name + " in script file before " + ShownText(rest));
}

void Script::ReadBool(bool& flag, std::istream& is) {
    std::string word;
    is >> word;
    char second = word.size() > 1 ? word[1] : '\0';
    switch (second) {
        case 'a': CheckScript(word, "false"); flag = false; return;
        case 'f': CheckScript(word, "off"); flag = false; return;
        case 'n': CheckScript(word, "on"); flag = true; return;
        case 'r': CheckScript(word, "true"); flag = true; return;
        default: FatalStop("Bad token " + ShownText(word));
    }
}

// Where a comment opens: characters into the script file or the loop body.
static std::uint64_t CommentStart(std::istream& is) {
    if (const TextInFile* f = dynamic_cast<const TextInFile*>(&is)) return f->Consumed();
    const std::streamoff at = is.tellg();
    return at >= 0 ? static_cast<std::uint64_t>(at) : 0;
}

// The place for the message of a comment that is never closed: the line of
// the script file, or of the text of a loop body (found only for the message).
static std::string CommentPlace(const std::istream& is, std::uint64_t at) {
    if (const TextInFile* f = dynamic_cast<const TextInFile*>(&is))
        return "line " + std::to_string(LineNumberAt(f->Name(), at)) + " of " + f->Name();
    if (const std::istringstream* text = dynamic_cast<const std::istringstream*>(&is)) {
        const std::string body = text->str();
        const std::size_t end = std::min<std::size_t>(at, body.size());
        return "line " + std::to_string(1 + std::count(body.begin(), body.begin() + end, '\n')) +
               " of the loop body";
    }
    return "the script";
}

// Skips a slash-star comment; the star of the closing pair must come after the
// opening pair, so "/**/" is a whole comment and "/*/" is not closed. A
// comment that is never closed would swallow the rest of the script.
static void SkipCommentBody(std::istream& is, std::uint64_t opened) {
    int prev = 0;
    for (;;) {
        int c = is.get();
        if (c == std::char_traits<char>::eof())
            FatalStop("The comment opened at " + CommentPlace(is, opened) + " is never closed");
        if (prev == '*' && c == '/') return;
        prev = c;
    }
}

void Script::SkipComment(std::istream& is) {
    const std::uint64_t opened = CommentStart(is);
    is.get();  // the '/'
    int second = is.get();
    if (second != '*') FatalStop("read / but not *");
    SkipCommentBody(is, opened);
}

bool Script::SkipCommentAt(std::istream& is) {
    const int c = is.peek();
    if (c == '/') SkipComment(is);
    return c == '#' || c == '/';
}
