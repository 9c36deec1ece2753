// Lexical operations shared by every reader of script text and data files.
#include <iostream>
#include <string>

#include "core/fatal.h"
#include "core/script.h"

void Script::CheckScript(const std::string& word, const std::string& keyword) {
    if (word.compare(0, keyword.size(), keyword) == 0 && word.size() >= keyword.size()) return;
    FatalStop("CheckScript: begins " + word + ", should be " + keyword);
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
    if (is.fail()) FatalStop("Read error after " + text);
}

void Script::BadScriptValue(const std::string& name, std::istream& is) {
    std::string rest;
    std::getline(is, rest);
    FatalStop("Bad " + name + " in script file before " + rest);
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
        default: FatalStop("Bad token " + word);
    }
}

// Skips a slash-star comment; the star of the closing pair must come after the
// opening pair, so "/**/" is a whole comment and "/*/" is not closed.
static void SkipCommentBody(std::istream& is) {
    int prev = 0;
    for (;;) {
        int c = is.get();
        if (c == std::char_traits<char>::eof()) return;
        if (prev == '*' && c == '/') return;
        prev = c;
    }
}

void Script::SkipComment(std::istream& is) {
    is.get();  // the '/'
    int second = is.get();
    if (second != '*') FatalStop("read / but not *");
    SkipCommentBody(is);
}
