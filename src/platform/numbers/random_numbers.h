// Random numbers: one generator for the whole program, so that a seed gives the same game.
// Headless runs seed it with a fixed number (headless::Enable); the start-up seeds it from the
// clock (services/random_seed.h).
#pragma once
#include <cstdint>

void SeedRnd(int32_t seed);
// The seed last given to SeedRnd.
int32_t RndSeed();
// A whole number evenly from the closed range between a and b (either order).
int32_t Rand(int32_t a, int32_t b = 1);
// A real from a (included) to b (excluded); Rnd() is 0 to 1.
double Rnd(double a = 0.0, double b = 1.0);
// A float from 0 (included) to 1 (excluded), in steps of 2^-24.
float RndFloat();
