// The build rounds every product before it is added. This file is compiled
// for a target with fused multiply-add instructions where the machine has
// them, so that the compiler could fuse here if the build allowed it.
#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FloatingPoint, ProductsAreRoundedBeforeTheyAreAdded)
{
    // (1 + 2^-30)(1 - 2^-30) = 1 - 2^-60 rounds to 1; a fused multiply-add
    // keeps the -2^-60. The build forbids the fusing, so that the logs are
    // the same on every machine.
    volatile double a = 1.0 + std::ldexp(1.0, -30);
    volatile double b = 1.0 - std::ldexp(1.0, -30);
    volatile double c = -1.0;
    const double x = a, y = b, z = c;
    EXPECT_EQ(std::fma(x, y, z), -std::ldexp(1.0, -60));
    EXPECT_EQ(x * y + z, 0.0);
}

}  // namespace
