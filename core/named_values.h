#pragma once
// Option values chosen by name: a table of names, matched in any case. A
// value may have several names (an alias after its first name).
#include <cstddef>
#include <string>

#include "core/shown_text.h"

template <typename Value>
struct NamedValue {
    const char* Name;
    Value V;
};

// Sets v to the value named name; false (v unchanged) when no row has it.
template <typename Value, std::size_t N>
bool ValueOfName(const NamedValue<Value> (&table)[N], const std::string& name, Value& v) {
    const std::string n = LowerCase(name);
    for (const NamedValue<Value>& row : table)
        if (n == row.Name) {
            v = row.V;
            return true;
        }
    return false;
}
