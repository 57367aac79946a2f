#pragma once

#include <cstdint>

namespace qel
{
// Steps between the saturator's arguments below this take tanh at their midpoint
// instead of the difference quotient of ln (cosh).
constexpr double smallestDriveStep = 1.0e-6;

// One stretch of the saturator's fast path, as the drive kernel reads and writes it.
// arguments[0] and antiderivatives[0] hold the last position; positions 1 ... count
// are the stretch.
struct DriveSteps
{
    const double* arguments;
    double* antiderivatives;
    double tanhOfBias;
    float* outputs;
    std::int64_t* settled;
    int count;
};
}
