// The number texts of the logs and the display, built on std::to_chars,
// checked byte for byte against the C library's formatting (the way these
// texts were first made, kept here as the reference) over a large sample of
// doubles: random bit patterns, exact ties, 15- to 17-digit decimals and
// their neighbours, powers of ten, zeros, subnormals, the extremes, and the
// simulated time of an eight-hour run.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "mctools.h"

using namespace tormola;

namespace {

// ---------------------------------------------------------------------------
// The reference: "%.*E" and "%.*f" of the C library.

namespace Reference {

std::string PadLeft(const std::string& Text, std::size_t Width)
{
    if (Text.size() >= Width) return Text;
    return std::string(Width - Text.size(), ' ') + Text;
}

std::string NonFiniteText(double Value, std::size_t Width)
{
    const char* Text = std::isnan(Value) ? "Nan" : (Value > 0 ? "+Inf" : "-Inf");
    return PadLeft(Text, Width);
}

std::string FixedText(double Value, int Decimals, std::size_t Width)
{
    char Buffer[400];
    std::snprintf(Buffer, sizeof Buffer, "%.*f", Decimals, Value);
    return PadLeft(Buffer, Width);
}

std::string RealToExp(double Value, int Digits)
{
    Digits = std::clamp(Digits, 2, 18);
    const std::size_t Width = static_cast<std::size_t>(Digits) + 8;
    if (!std::isfinite(Value)) return NonFiniteText(Value, Width);
    char Buffer[64];
    std::snprintf(Buffer, sizeof Buffer, "%.*E", Digits - 1, std::fabs(Value));
    const char* const E = std::strchr(Buffer, 'E');
    const int Exponent = std::atoi(E + 1);
    const char Sign = Value < 0 ? '-' : ' ';
    char Text[64];
    std::snprintf(Text, sizeof Text, "%c%.*sE%c%04d", Sign, static_cast<int>(E - Buffer), Buffer,
                  Exponent < 0 ? '-' : '+', std::abs(Exponent));
    return Text;
}

std::string RealToStr(double Value, std::uint8_t Width)
{
    const int W = std::max<int>(Width, 8);
    const std::size_t FieldWidth = static_cast<std::size_t>(W);
    if (!std::isfinite(Value)) return NonFiniteText(Value, FieldWidth);
    const double Magnitude = std::fabs(Value);
    if (Magnitude <= 0.0001) return PadLeft(RealToExp(Value, W - 8), FieldWidth);
    if (Magnitude >= 100) return FixedText(Value, 1, FieldWidth);
    const double Decimals = std::nearbyint(std::log10(1 / Magnitude) - 1 + W / 2.0);
    return FixedText(Value, std::max(0, static_cast<int>(Decimals)), FieldWidth);
}

std::string IntRightAligned(std::int32_t Value, int Width)
{
    char Buffer[16];
    std::snprintf(Buffer, sizeof Buffer, "%*d", Width, static_cast<int>(Value));
    return Buffer;
}

}  // namespace Reference

std::string Span(const char* From, const char* To)
{
    return std::string(From, static_cast<std::size_t>(To - From));
}

std::string Describe(double Value)
{
    char Text[64];
    std::snprintf(Text, sizeof Text, "%.17g (bits %016llx)", Value,
                  static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(Value)));
    return Text;
}

// Adds Value, its negation and both neighbours of each.
void AddWithNeighbours(std::vector<double>& Sample, double Value)
{
    for (const double V : {Value, -Value}) {
        Sample.push_back(V);
        Sample.push_back(std::nextafter(V, std::numeric_limits<double>::infinity()));
        Sample.push_back(std::nextafter(V, -std::numeric_limits<double>::infinity()));
    }
}

// Doubles where a formatter goes wrong if it goes wrong anywhere.
std::vector<double> HardSample()
{
    std::vector<double> Sample;
    Sample.reserve(200000);
    std::mt19937_64 Random(20261230);

    // Random bit patterns: every exponent, every mantissa, NaNs and
    // infinities among them.
    for (int I = 0; I < 200000; ++I) Sample.push_back(std::bit_cast<double>(Random()));

    // Exact ties: integers of Digits + 1 digits ending in 5 (exact below
    // 2^53) are half way between two texts of Digits digits; scaled by
    // powers of two they stay exact, with the tie further down.
    for (int Digits = 2; Digits <= 15; ++Digits) {
        const double Low = std::pow(10.0, Digits);
        for (int I = 0; I < 2000; ++I) {
            const double Tie =
                std::floor(Low * (1 + 8.99 * std::uniform_real_distribution<>(0, 1)(Random)) / 10) *
                    10 +
                5;
            AddWithNeighbours(Sample, Tie);
            AddWithNeighbours(Sample, std::ldexp(Tie, -static_cast<int>(Random() % 60)));
        }
    }
    // Half way between two decimals of Digits digits, at every scale: the
    // doubles nearest to such a midpoint, on either side of it, are where
    // rounding from a shorter text would go wrong.
    for (int Digits = 2; Digits <= 17; ++Digits) {
        for (int I = 0; I < 6000; ++I) {
            std::string Text(1, static_cast<char>('1' + Random() % 9));
            for (int D = 1; D < Digits; ++D) Text += static_cast<char>('0' + Random() % 10);
            Text += "5e" + std::to_string(static_cast<int>(Random() % 600) - 300);
            const double Near = std::strtod(Text.c_str(), nullptr);
            AddWithNeighbours(Sample, Near);
            AddWithNeighbours(Sample, std::nextafter(Near, 0.0));
            AddWithNeighbours(Sample, std::nextafter(Near, 2 * Near));
        }
    }
    // Halves and quarters: ties of the fixed forms with few decimals.
    for (int I = -4000; I <= 4000; ++I) {
        AddWithNeighbours(Sample, I / 4.0);
        AddWithNeighbours(Sample, I / 64.0);
        AddWithNeighbours(Sample, 100 + I / 8.0);
    }

    // Decimals of 15, 16 and 17 significant digits at every scale, and the
    // doubles next to them.
    for (int Digits = 15; Digits <= 17; ++Digits) {
        for (int I = 0; I < 20000; ++I) {
            char Text[64];
            const unsigned long long Mantissa =
                static_cast<unsigned long long>(std::pow(10.0, Digits - 1)) +
                Random() % static_cast<unsigned long long>(9 * std::pow(10.0, Digits - 1));
            const int Exponent = static_cast<int>(Random() % 600) - 300;
            std::snprintf(Text, sizeof Text, "%llue%d", Mantissa, Exponent);
            AddWithNeighbours(Sample, std::strtod(Text, nullptr));
        }
    }

    // The magnitudes a model produces, from 1e-10 to 1e17, spread evenly over
    // the exponents: the range whose digits are worked out in integers, and
    // its edges.
    for (int I = 0; I < 30000; ++I)
        AddWithNeighbours(Sample,
                          std::pow(10.0, std::uniform_real_distribution<>(-10, 17)(Random)));

    // Powers of ten, where the exponent changes, and the values that round
    // up to them.
    for (int Exponent = -323; Exponent <= 308; ++Exponent) {
        char Text[32];
        std::snprintf(Text, sizeof Text, "1e%d", Exponent);
        AddWithNeighbours(Sample, std::strtod(Text, nullptr));
        std::snprintf(Text, sizeof Text, "9.999999999999995e%d", Exponent);
        AddWithNeighbours(Sample, std::strtod(Text, nullptr));
        std::snprintf(Text, sizeof Text, "9.9999999999999949e%d", Exponent);
        AddWithNeighbours(Sample, std::strtod(Text, nullptr));
    }

    // Zeros, subnormals, the extremes and the values that are not numbers.
    using Limits = std::numeric_limits<double>;
    for (const double V : {0.0, Limits::denorm_min(), Limits::min(), Limits::max(),
                           Limits::epsilon(), 0.0001, 100.0, 1.0, 0.5, 0.02, 99.95, 99.99999999})
        AddWithNeighbours(Sample, V);
    for (int I = 0; I < 5000; ++I)
        AddWithNeighbours(Sample, std::bit_cast<double>(Random() & ((std::uint64_t{1} << 52) - 1)));
    for (const double V :
         {Limits::infinity(), -Limits::infinity(), Limits::quiet_NaN(), -Limits::quiet_NaN()})
        Sample.push_back(V);
    return Sample;
}

const std::vector<double>& Sample()
{
    static const std::vector<double> Values = HardSample();
    return Values;
}

// ---------------------------------------------------------------------------

TEST(RealFormat, Exp23MatchesTheReference)
{
    int Failures = 0;
    for (const double Value : Sample()) {
        const std::string Expected = Reference::RealToExp(Value, 15);
        char Text[RealTextMax];
        char* const End = WriteRealExp23(Text, Value);
        ASSERT_EQ(End - Text, static_cast<std::ptrdiff_t>(Exp23Width)) << Describe(Value);
        if (Span(Text, End) != Expected || RealToExp23(Value) != Expected) {
            ADD_FAILURE() << Describe(Value) << ": " << Span(Text, End) << " instead of "
                          << Expected;
            if (++Failures > 10) return;
        }
    }
}

TEST(RealFormat, Exp23OfTheSimulatedTimeOfAnEightHourRun)
{
    double SimTime = 0.0;
    char Text[RealTextMax];
    for (int Tick = 0; Tick < 8 * 3600 * 50; ++Tick) {
        SimTime += 0.02;
        char* const End = WriteRealExp23(Text, SimTime);
        if (Span(Text, End) != Reference::RealToExp(SimTime, 15)) {
            ADD_FAILURE() << "tick " << Tick << ": " << Describe(SimTime);
            return;
        }
    }
}

TEST(RealFormat, ExpOfEveryDigitCountMatchesTheReference)
{
    int Failures = 0;
    const std::vector<double>& Values = Sample();
    for (int Digits = 0; Digits <= 20; ++Digits) {
        for (std::size_t I = Digits; I < Values.size(); I += 17) {
            const std::string Expected = Reference::RealToExp(Values[I], Digits);
            if (RealToExp(Values[I], Digits) != Expected) {
                ADD_FAILURE() << Describe(Values[I]) << " with " << Digits
                              << " digits: " << RealToExp(Values[I], Digits) << " instead of "
                              << Expected;
                if (++Failures > 10) return;
            }
        }
    }
}

TEST(RealFormat, DisplayFormOfEveryWidthMatchesTheReference)
{
    int Failures = 0;
    const std::vector<double>& Values = Sample();
    const std::uint8_t Widths[] = {0, 7, 8, 9, 10, 12, 16, 23, 26, 40, 255};
    for (const std::uint8_t Width : Widths) {
        // The display's own width on every value, the others on a share.
        const std::size_t Step = Width == 0 ? 2 : 13;
        for (std::size_t I = Width % Step; I < Values.size(); I += Step) {
            const std::string Expected = Reference::RealToStr(Values[I], Width);
            char Text[RealTextMax];
            const std::string Written = Span(Text, WriteRealStr(Text, Values[I], Width));
            if (Written != Expected || RealToStr(Values[I], Width) != Expected) {
                ADD_FAILURE() << Describe(Values[I]) << " in width " << int(Width) << ": \""
                              << Written << "\" instead of \"" << Expected << "\"";
                if (++Failures > 10) return;
            }
        }
    }
}

TEST(RealFormat, IntegerFieldsMatchTheReference)
{
    std::vector<std::int32_t> Values = {0,
                                        1,
                                        -1,
                                        9,
                                        10,
                                        -9,
                                        -10,
                                        99,
                                        100,
                                        -99,
                                        -100,
                                        255,
                                        256,
                                        999,
                                        1000,
                                        -12,
                                        std::numeric_limits<std::int32_t>::max(),
                                        std::numeric_limits<std::int32_t>::min()};
    for (std::int32_t V = -2000; V <= 2000; ++V) Values.push_back(V);
    for (const std::int32_t V : Values) {
        SCOPED_TRACE(V);
        EXPECT_EQ(IntToStr3(V), Reference::IntRightAligned(V, 3));
        EXPECT_EQ(ByteToStr2(V), Reference::IntRightAligned(V & 0xFF, 2));
    }
}

// A kept column changes its text exactly when its value's bits change.
TEST(RealFormat, KeptColumnFollowsItsValue)
{
    char Line[Exp23Width + 1] = {};
    TExp23Column Column;
    const double Values[] = {0.02, 0.02, -0.0, 0.0, 1e-300, 1e-300, -2.5, 0.02};
    for (const double Value : Values) {
        Column.Write(Line, Value);
        EXPECT_EQ(std::string(Line, Exp23Width), Reference::RealToExp(Value, 15))
            << Describe(Value);
    }
}

}  // namespace
