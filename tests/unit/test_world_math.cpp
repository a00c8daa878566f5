// The world's own sine and cosine against a 113-bit reference (libquadmath).
#include <gtest/gtest.h>
#include <quadmath.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "game/vec.h"

namespace {

// Up to here the game's arguments reach (time, dot index and position terms
// summed in the shield dots' sway, the spawns' orbit), with room to spare.
const float kGameRange = 4096.0f;

std::uint32_t Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float FromBits(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// The float nearest the true value. The C library's double result (within an
// ulp of a double) settles it when both its neighbours two ulps away round to
// the same float; otherwise the 113-bit reference does.
float NearestFloat(float x, bool sine) {
    const double d = sine ? std::sin(static_cast<double>(x)) : std::cos(static_cast<double>(x));
    const double inf = std::numeric_limits<double>::infinity();
    const double below = std::nextafter(std::nextafter(d, -inf), -inf);
    const double above = std::nextafter(std::nextafter(d, inf), inf);
    if (static_cast<float>(below) == static_cast<float>(above)) return static_cast<float>(d);
    const __float128 q = x;
    return static_cast<float>(sine ? sinq(q) : cosq(q));
}

struct Miss {
    int count = 0;
    float first = 0.0f;
};

void CheckFloat(float x, Miss& sinMiss, Miss& cosMiss) {
    if (FSin(x) != NearestFloat(x, true) && sinMiss.count++ == 0) sinMiss.first = x;
    if (FCos(x) != NearestFloat(x, false) && cosMiss.count++ == 0) cosMiss.first = x;
    // Exactly odd and even, so mirrored motion stays mirrored.
    if (FSin(-x) != -FSin(x) && sinMiss.count++ == 0) sinMiss.first = -x;
    if (FCos(-x) != FCos(x) && cosMiss.count++ == 0) cosMiss.first = -x;
}

}  // namespace

// Every float of the game's range in a dense, even sample of bit patterns
// (denormals to 4096), and every float near each multiple of pi/2 in it, where
// the argument reduction cancels most: each is the float nearest the true value.
TEST(WorldMath, FloatSineAndCosineAreTheNearestFloat) {
    Miss sinMiss, cosMiss;
    const std::uint32_t top = Bits(kGameRange);
    for (std::uint32_t u = 0; u <= top; u += 97) CheckFloat(FromBits(u), sinMiss, cosMiss);

    const __float128 halfPi = acosq(0);
    for (int k = 1; k * 1.5707964f < kGameRange; ++k) {
        const std::uint32_t centre = Bits(static_cast<float>(halfPi * k));
        for (std::uint32_t u = centre - 300; u <= centre + 300; ++u) CheckFloat(FromBits(u), sinMiss, cosMiss);
    }
    EXPECT_EQ(sinMiss.count, 0) << "first at " << sinMiss.first;
    EXPECT_EQ(cosMiss.count, 0) << "first at " << cosMiss.first;
}

// The float versions round the double versions' results, also where they take
// a shorter way (up to 65536), at its edges and beyond: one world on every
// platform, whichever way a value was computed.
TEST(WorldMath, FloatSineAndCosineRoundTheDoubleOnes) {
    Miss sinMiss, cosMiss;
    auto check = [&](float x) {
        if (FSin(x) != static_cast<float>(Sine(x)) && sinMiss.count++ == 0) sinMiss.first = x;
        if (FCos(x) != static_cast<float>(Cosine(x)) && cosMiss.count++ == 0) cosMiss.first = x;
        if (std::signbit(FSin(x)) != std::signbit(static_cast<float>(Sine(x))) && sinMiss.count++ == 0) sinMiss.first = x;
    };
    for (std::uint32_t u = 0; u <= Bits(131072.0f); u += 193) {
        check(FromBits(u));
        check(-FromBits(u));
    }
    for (float edge : {0.0f, 0x1p-100f, 65536.0f}) {
        const std::uint32_t centre = Bits(edge);
        for (std::uint32_t u = centre < 300 ? 0 : centre - 300; u <= centre + 300; ++u) {
            check(FromBits(u));
            check(-FromBits(u));
        }
    }
    EXPECT_EQ(sinMiss.count, 0) << "first at " << sinMiss.first;
    EXPECT_EQ(cosMiss.count, 0) << "first at " << cosMiss.first;
}

// The double versions (the view's shake takes them with arguments up to a few
// ten thousands) are within an ulp or so of a double.
TEST(WorldMath, DoubleSineAndCosineAreWithinTwoUlps) {
    std::uint64_t state = 88172645463325252ull;
    double worstSin = 0, worstCos = 0;
    for (int i = 0; i < 400000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Half uniform over +-32768, half logarithmic from 2^-30 up.
        double x = i % 2 ? (static_cast<double>(state >> 11) * 0x1p-53 - 0.5) * 65536.0
                         : std::ldexp(1.0 + static_cast<double>(state >> 11) * 0x1p-53, static_cast<int>(state % 46) - 30);
        const __float128 q = x;
        const double refSin = static_cast<double>(sinq(q)), refCos = static_cast<double>(cosq(q));
        const double ulpSin = std::nextafter(std::fabs(refSin), 2.0) - std::fabs(refSin);
        const double ulpCos = std::nextafter(std::fabs(refCos), 2.0) - std::fabs(refCos);
        worstSin = std::max(worstSin, std::fabs(Sine(x) - refSin) / ulpSin);
        worstCos = std::max(worstCos, std::fabs(Cosine(x) - refCos) / ulpCos);
    }
    EXPECT_LE(worstSin, 2.0);
    EXPECT_LE(worstCos, 2.0);
}

// What no game feeds in still gives a repeatable value a sine can have, and
// infinities and NaN give NaN as the library's do.
TEST(WorldMath, AnyArgumentGivesASineOrNaN) {
    const double huge[] = {1e7, -3.3e9, 1e15, 4.5e15, 9.1e18, 1e30, -1.7e308, 3.4028235e38};
    for (double x : huge) {
        EXPECT_LE(std::fabs(Sine(x)), 1.0) << x;
        EXPECT_LE(std::fabs(Cosine(x)), 1.0) << x;
    }
    const double inf = std::numeric_limits<double>::infinity();
    for (double x : {inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_TRUE(std::isnan(Sine(x))) << x;
        EXPECT_TRUE(std::isnan(Cosine(x))) << x;
        EXPECT_TRUE(std::isnan(FSin(static_cast<float>(x)))) << x;
    }
    EXPECT_EQ(FSin(0.0f), 0.0f);
    EXPECT_EQ(FCos(0.0f), 1.0f);
}
