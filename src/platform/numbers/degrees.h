// Maths as the game writes it: angles in degrees, and the square root under the game's name.
#pragma once

double Sin(double degrees);
double Cos(double degrees);
double Tan(double degrees);
// The angle of (x, y), in degrees from -180 to 180.
double ATan2(double y, double x);
// The square root (not the square).
double Sqr(double x);
