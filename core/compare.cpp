// Run-time self-check: a value computed one way against what it must be.
#include <cmath>
#include <iostream>

#include "core/fatal.h"
#include "core/script.h"

void Script::CompareResult(float a, float b, float tolerance, const std::string& label) {
    float m = std::fabs(a) > std::fabs(b) ? std::fabs(a) : std::fabs(b);
    if (m == 0) return;
    float rel = std::fabs(a - b) / m;
    if (!(rel <= std::fabs(tolerance))) {  // a NaN is never in tolerance
        std::cout << "Diff too big at " << label << ", " << a << " != " << b
                  << ", relative error = " << rel << ", press key" << std::endl;
        WaitKey();
        return;
    }
    if (tolerance < 0)
        std::cout << "Difference tolerable at " << label << ", " << a << " ~ " << b
                  << ", relative error = " << rel << std::endl;
}
