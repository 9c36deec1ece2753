/*
 * Turns a double into short text: 1234567 gives 1.23457e+06.
 */
#include "core/number_text.h"

#include <cstdio>

std::string ShortNumber(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}
