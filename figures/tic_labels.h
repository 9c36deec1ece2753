#pragma once
// The numbers printed at the tics: one number of decimals for the whole
// axis (the fewest that tell every tic apart), and a common power of ten
// when the numbers would be very long or very small.
#include <string>
#include <vector>

struct TicLabels {
    std::vector<std::string> Text;  // one per value, with a true minus sign (U+2212)
    int Exponent = 0;               // the printed numbers are value / 10^Exponent
};

// values: the numbers as shown (data value x axis scale); non-finite ones
// get an empty text.
TicLabels FormatTicLabels(const std::vector<double>& values);

// "×10⁻³" for -3; "" for 0.
std::string PowerOfTenNote(int exponent);
