// Maths in degrees, over the C library's maths in radians.
#include "platform/numbers/degrees.h"

#include <cmath>

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

}  // namespace

double Sin(double degrees) { return std::sin(degrees * kDegToRad); }
double Cos(double degrees) { return std::cos(degrees * kDegToRad); }
double Tan(double degrees) { return std::tan(degrees * kDegToRad); }
double ATan2(double y, double x) { return std::atan2(y, x) / kDegToRad; }
double Sqr(double x) { return std::sqrt(x); }
