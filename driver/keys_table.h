#pragma once
// Every key of the live view with what it does, as key M lists them and
// as the manual's key table says (a test holds the two together).
#include <string>
#include <vector>

struct KeyMeaning {
    const char* Key;
    const char* Plain;  // without Shift
    const char* Shift;  // with Shift; "" when Shift changes nothing or the key has no Shift form
};

const std::vector<KeyMeaning>& KeyMeanings();

// The table as key M prints it: one key a line.
std::string KeyListing();
