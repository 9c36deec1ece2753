#pragma once
// Numbers in messages, titles and captions: six significant digits, the
// shortest of fixed and exponent form (printf's %g).
#include <string>

std::string ShortNumber(double v);
