// The world's sine and cosine, from + - * / only, so that every platform and
// library version computes the same bits (a library's own may pick another code
// path on another processor, and the browser build has its own library).
#include "game/vec.h"

#include <cmath>
#include <cstdint>
#include <cstring>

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

namespace {

// --- Float results -------------------------------------------------------------
// A float needs far fewer bits than Sine and Cosine give: below kFastLimit the
// argument is reduced by pi/32 against a table, with short polynomials, to
// within about 2^-48 of the true value. Where that leaves the rounding to a
// float in doubt (about one argument in sixty thousand), the accurate path
// decides, so the result is always the float nearest the value Sine and Cosine
// give (compared for all 2^32 floats when this was written).

// sin(k pi/32), k = 0..63; cos(k pi/32) is entry k + 16. 0 and 1 are exact.
const double kSinTable[64] = {
    0x0p+0, 0x1.917a6bc29b42cp-4, 0x1.8f8b83c69a60bp-3, 0x1.294062ed59f06p-2,
    0x1.87de2a6aea963p-2, 0x1.e2b5d3806f63bp-2, 0x1.1c73b39ae68c8p-1, 0x1.44cf325091dd6p-1,
    0x1.6a09e667f3bcdp-1, 0x1.8bc806b151741p-1, 0x1.a9b66290ea1a3p-1, 0x1.c38b2f180bdb1p-1,
    0x1.d906bcf328d46p-1, 0x1.e9f4156c62ddap-1, 0x1.f6297cff75cbp-1, 0x1.fd88da3d12526p-1,
    0x1p+0, 0x1.fd88da3d12526p-1, 0x1.f6297cff75cbp-1, 0x1.e9f4156c62ddap-1,
    0x1.d906bcf328d46p-1, 0x1.c38b2f180bdb1p-1, 0x1.a9b66290ea1a3p-1, 0x1.8bc806b151741p-1,
    0x1.6a09e667f3bcdp-1, 0x1.44cf325091dd6p-1, 0x1.1c73b39ae68c8p-1, 0x1.e2b5d3806f63bp-2,
    0x1.87de2a6aea963p-2, 0x1.294062ed59f06p-2, 0x1.8f8b83c69a60bp-3, 0x1.917a6bc29b42cp-4,
    0x0p+0, -0x1.917a6bc29b42cp-4, -0x1.8f8b83c69a60bp-3, -0x1.294062ed59f06p-2,
    -0x1.87de2a6aea963p-2, -0x1.e2b5d3806f63bp-2, -0x1.1c73b39ae68c8p-1, -0x1.44cf325091dd6p-1,
    -0x1.6a09e667f3bcdp-1, -0x1.8bc806b151741p-1, -0x1.a9b66290ea1a3p-1, -0x1.c38b2f180bdb1p-1,
    -0x1.d906bcf328d46p-1, -0x1.e9f4156c62ddap-1, -0x1.f6297cff75cbp-1, -0x1.fd88da3d12526p-1,
    -0x1p+0, -0x1.fd88da3d12526p-1, -0x1.f6297cff75cbp-1, -0x1.e9f4156c62ddap-1,
    -0x1.d906bcf328d46p-1, -0x1.c38b2f180bdb1p-1, -0x1.a9b66290ea1a3p-1, -0x1.8bc806b151741p-1,
    -0x1.6a09e667f3bcdp-1, -0x1.44cf325091dd6p-1, -0x1.1c73b39ae68c8p-1, -0x1.e2b5d3806f63bp-2,
    -0x1.87de2a6aea963p-2, -0x1.294062ed59f06p-2, -0x1.8f8b83c69a60bp-3, -0x1.917a6bc29b42cp-4,
};

const double kThirtyTwoOverPi = 0x1.45f306dc9c883p+3;
// pi/32 in the same three parts as pi/2 above (a power of two apart).
const double kPio32Part1 = 0x1.921fb544p-4;
const double kPio32Part2 = 0x1.0b4611a6p-38;
const double kPio32Part3 = 0x1.3198a2e037p-73;
// Below it n stays under 2^20: n times parts 1 and 2 are exact. Above it (and for
// zeros, which keep their sign, and denormal floats) the accurate path runs.
const double kFastLimit = 65536.0;
const double kFastLowest = 0x1p-100;

// Taylor terms for |r| <= pi/64 (and a little): the next ones are below 2^-50.
const double kFastS1 = -1.0 / 6.0;
const double kFastS2 = 1.0 / 120.0;
const double kFastS3 = -1.0 / 5040.0;
const double kFastC1 = -0.5;
const double kFastC2 = 1.0 / 24.0;
const double kFastC3 = -1.0 / 720.0;

// A double within 2^-40 of the true value, in units of its last place: at most
// 2^13. Twice that is kept clear of the point half way between two floats.
const std::uint64_t kDoubt = 1u << 14;
const std::uint64_t kDroppedBits = (1u << 29) - 1;  // a double's bits below a float's
const std::uint64_t kHalfFloatStep = 1u << 28;

// sin(ax + quarter turns pi/2) for ax in [kFastLowest, kFastLimit), quarter
// turns 0 (sine) or 1 (cosine); false when its nearest float is in doubt.
inline bool FastSine(double ax, int quarterTurns, float& out) {
    const int n = static_cast<int>(ax * kThirtyTwoOverPi + 0.5);
    const double fn = n;
    const double r = ((ax - fn * kPio32Part1) - fn * kPio32Part2) - fn * kPio32Part3;
    const double z = r * r;
    const double sinR = r + r * (z * (kFastS1 + z * (kFastS2 + z * kFastS3)));
    const double cosR = 1.0 + z * (kFastC1 + z * (kFastC2 + z * kFastC3));
    // sin(a + r) = sin a cos r + cos a sin r, a = (n + 16 quarter turns) pi/32.
    const int k = n + 16 * quarterTurns;
    const double y = kSinTable[k & 63] * cosR + kSinTable[(k + 16) & 63] * sinR;
    std::uint64_t bits;
    std::memcpy(&bits, &y, sizeof bits);
    if (((bits - (kHalfFloatStep - kDoubt)) & kDroppedBits) <= 2 * kDoubt) return false;
    out = static_cast<float>(y);
    return true;
}

}  // namespace

float FCos(float v) {
    const double x = static_cast<double>(v);
    const double ax = x < 0.0 ? -x : x;
    float result;
    if (ax >= kFastLowest && ax < kFastLimit && FastSine(ax, 1, result)) return result;
    return static_cast<float>(Cosine(x));
}

float FSin(float v) {
    const double x = static_cast<double>(v);
    const double ax = x < 0.0 ? -x : x;
    float result;
    if (ax >= kFastLowest && ax < kFastLimit && FastSine(ax, 0, result)) return x < 0.0 ? -result : result;
    return static_cast<float>(Sine(x));
}

// A square root is exact to the last bit under IEEE 754 on every platform.
float FSqrt(float v) { return static_cast<float>(std::sqrt(static_cast<double>(v))); }
