#pragma once
// A fresh folder under the temporary directory (MakeTempDir: removed when
// the test passes, kept for inspection when it fails), with paths in it and
// a listing of what it holds.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

struct ScratchDir {
    std::string path = MakeTempDir();
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    // Names in the folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};
