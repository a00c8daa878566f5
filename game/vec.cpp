// The world's sine and cosine, from + - * / only, so that every platform and
// library version computes the same bits (a library's own may pick another code
// path on another processor, and the browser build has its own library).
#include "game/vec.h"

#include <cmath>

namespace {

// pi/2 in three parts of 33 bits and a tail: k times a part is exact for k < 2^20.
const double kPio2Part1 = 0x1.921fb544p+0;
const double kPio2Part2 = 0x1.0b4611a6p-34;
const double kPio2Part3 = 0x1.3198a2ep-69;
const double kPio2Tail = 0x1.b839a252049c1p-104;
const double kTwoOverPi = 0x1.45f306dc9c883p-1;
const double kPiOver4 = 0x1.921fb54442d18p-1;
// Up to here the reduction is exact to about 2^-100; beyond, it is only repeatable.
const double kExactReductionLimit = 0x1p19 * 0x1.921fb54442d18p+0;
const double kTwoPi = 0x1.921fb54442d18p+2;

// Minimax polynomials for sin and cos on [-pi/4, pi/4], error below 2^-58.
const double kS1 = -1.66666666666666324348e-01;
const double kS2 = 8.33333333332248946124e-03;
const double kS3 = -1.98412698298579493134e-04;
const double kS4 = 2.75573137070700676789e-06;
const double kS5 = -2.50507602534068634195e-08;
const double kS6 = 1.58969099521155010221e-10;
const double kC1 = 4.16666666666666019037e-02;
const double kC2 = -1.38888888888741095749e-03;
const double kC3 = 2.48015872894767294178e-05;
const double kC4 = -2.75573143513906633035e-07;
const double kC5 = 2.08757232129817482790e-09;
const double kC6 = -1.13596475577881948265e-11;

// sin(x + y) for |x| <= pi/4, y a small tail of x.
double KernelSin(double x, double y) {
    const double z = x * x;
    const double v = z * x;
    const double r = kS2 + z * (kS3 + z * (kS4 + z * (kS5 + z * kS6)));
    return x - ((z * (0.5 * y - v * r) - y) - v * kS1);
}

// cos(x + y) for |x| <= pi/4; the sum 1 - z/2 keeps the bits it rounds away.
double KernelCos(double x, double y) {
    const double z = x * x;
    const double r = z * (kC1 + z * (kC2 + z * (kC3 + z * (kC4 + z * (kC5 + z * kC6)))));
    const double hz = 0.5 * z;
    const double w = 1.0 - hz;
    return w + (((1.0 - w) - hz) + (z * r - x * y));
}

// a + b as a rounded sum and its exact error.
void TwoSum(double a, double b, double& sum, double& error) {
    sum = a + b;
    const double bPart = sum - a;
    error = (a - (sum - bPart)) + (b - bPart);
}

// ax >= 0 reduced to r + y in [-pi/4, pi/4] (about) and its quadrant.
int Reduce(double ax, double& r, double& y) {
    if (ax <= kPiOver4) {
        r = ax;
        y = 0.0;
        return 0;
    }
    if (ax >= kExactReductionLimit) {
        // Far beyond what the game uses: whole turns off first, repeatably.
        const double turns = ax / kTwoPi;
        const double whole = turns < 0x1p52 ? static_cast<double>(static_cast<long long>(turns)) : turns;
        ax = ax - whole * kTwoPi;
        if (!(ax >= 0.0 && ax < kTwoPi)) ax = 0.0;
    }
    const int n = static_cast<int>(ax * kTwoOverPi + 0.5);
    const double fn = n;
    const double t = ax - fn * kPio2Part1;  // exact: the two are close
    double hi, lo;
    TwoSum(t, -(fn * kPio2Part2), hi, lo);
    lo = (lo - fn * kPio2Part3) - fn * kPio2Tail;
    r = hi + lo;
    y = (hi - r) + lo;
    return n & 3;
}

}  // namespace

double Sine(double v) {
    if (!(v - v == 0.0)) return v - v;  // infinite or NaN: NaN
    const double ax = v < 0.0 ? -v : v;
    double r, y;
    double s;
    switch (Reduce(ax, r, y)) {
    case 0: s = KernelSin(r, y); break;
    case 1: s = KernelCos(r, y); break;
    case 2: s = -KernelSin(r, y); break;
    default: s = -KernelCos(r, y); break;
    }
    return v < 0.0 ? -s : s;
}

double Cosine(double v) {
    if (!(v - v == 0.0)) return v - v;
    const double ax = v < 0.0 ? -v : v;
    double r, y;
    switch (Reduce(ax, r, y)) {
    case 0: return KernelCos(r, y);
    case 1: return -KernelSin(r, y);
    case 2: return -KernelCos(r, y);
    default: return KernelSin(r, y);
    }
}

float FCos(float v) { return static_cast<float>(Cosine(static_cast<double>(v))); }
float FSin(float v) { return static_cast<float>(Sine(static_cast<double>(v))); }
// A square root is exact to the last bit under IEEE 754 on every platform.
float FSqrt(float v) { return static_cast<float>(std::sqrt(static_cast<double>(v))); }
