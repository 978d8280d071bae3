// Conversions, real texts, flag and key helpers, and the random source.
#include "mctools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

using namespace tormola;

namespace {

// One row drives the checks of ParseInt32, StrToIntChecked and StrToIntQuiet, so the three must
// agree on which texts are valid and what they yield.
struct IntCase {
    const char* Text;
    // A text that fails must yield 0, even when its leading part is a good number, as "12" is in
    // "12a".
    std::int32_t Value;
    // Positions count from 1. When the text ends too early, the position is one past its end: ""
    // gives 1 and "-$" gives 3.
    int ErrorPosition;  // 0: the text is a valid integer
};

// Leading spaces are skipped, but a tab or a trailing space is an error. The sign goes before a
// hexadecimal prefix, so "$-1" fails at 2. An overflow is reported at the digit that breaks the
// range: "99999999999" has eleven digits but fails at 10, since ten nines already exceed
// 2147483647. The lower limit reaches one further, so "-$80000000" is valid while "$80000000" is
// not.
const IntCase IntCases[] = {
    {"12a", 0, 3},
    {" 42", 42, 0},
    {"$1F", 31, 0},
    {"", 0, 1},
    {"   ", 0, 4},
    {"+7", 7, 0},
    {"-", 0, 2},
    {"+", 0, 2},
    {"--1", 0, 2},
    {"42 ", 0, 3},
    {"4 2", 0, 2},
    {"\t5", 0, 1},
    {"1.5", 0, 2},
    {"0", 0, 0},
    {"000000000000000012", 12, 0},
    {"$", 0, 2},
    {"-$", 0, 3},
    {"0x", 0, 3},
    {"0x 1", 0, 3},
    {"$-1", 0, 2},
    {"$g", 0, 2},
    {"x7fffffff", 2147483647, 0},
    {"X10", 16, 0},
    {"0X1a", 26, 0},
    {"-0x1F", -31, 0},
    {"$80000000", 0, 9},
    {"-$80000000", std::numeric_limits<std::int32_t>::min(), 0},
    {"-$80000001", 0, 10},
    {"$FFFFFFFF", 0, 9},
    {"2147483647", 2147483647, 0},
    {"2147483648", 0, 10},
    {"-2147483648", std::numeric_limits<std::int32_t>::min(), 0},
    {"-2147483649", 0, 11},
    {"99999999999", 0, 10},
};

TEST(IntegerConversion, ValuesAndErrorPositions)
{
    for (const auto& c : IntCases) {
        SCOPED_TRACE(std::string("text \"") + c.Text + "\"");
        // No row expects -1, so a ParseInt32 that failed without writing its result would be
        // caught here.
        std::int32_t Parsed = -1;
        EXPECT_EQ(ParseInt32(c.Text, Parsed), c.ErrorPosition);
        EXPECT_EQ(Parsed, c.Value);

        // No position is negative, so a -99 still present after the call proves that the code was
        // left untouched.
        std::int32_t Error = -99;
        EXPECT_EQ(StrToIntChecked(c.Text, Error), c.Value);
        // A successful conversion leaves the previous code in place.
        EXPECT_EQ(Error, c.ErrorPosition == 0 ? -99 : c.ErrorPosition);

        EXPECT_EQ(StrToIntQuiet(c.Text), c.Value);
    }
}

// The text is read as a full integer first and then reduced modulo 256: 300 = 256 + 44 gives 44,
// and -1 gives 255. A text that fails as an integer gives 0, so "7x" does not yield 7.
TEST(IntegerConversion, ByteTakesLowBitsOfInteger)
{
    struct ByteCase {
        const char* Text;
        std::uint8_t Value;
    };
    const ByteCase Cases[] = {
        {"300", 44}, {"255", 255}, {"256", 0}, {"-1", 255}, {"$1FF", 255}, {"", 0}, {"7x", 0},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(StrToByteQuiet(c.Text), c.Value);
    }
}

struct RealCase {
    const char* Text;
    double Value;
    int ErrorPosition;
};

// Hexadecimal, "inf" and "nan" are refused, and the decimal sign is a point. A missing digit after
// the exponent mark is reported where it should stand: "1e" gives 3. Overflow is reported at the
// last character, so "-1000e306" (that is -1e309) gives 9, while underflow is no error and reads
// as 0. The last row lies just below the largest double and must still pass.
const RealCase RealCases[] = {
    {"", 0.0, 1},
    {"2.5e-2", 0.025, 0},
    {"1,5", 0.0, 2},
    {" 3.25", 3.25, 0},
    {"3.25 ", 0.0, 5},
    {".5", 0.5, 0},
    {"5.", 5.0, 0},
    {"-.5", -0.5, 0},
    {"+1E3", 1000.0, 0},
    {"12", 12.0, 0},
    {"7E+02", 700.0, 0},
    {".", 0.0, 2},
    {"-", 0.0, 2},
    {"   ", 0.0, 4},
    {"e5", 0.0, 1},
    {".e5", 0.0, 2},
    {"1e", 0.0, 3},
    {"1e+", 0.0, 4},
    {"1E-x", 0.0, 4},
    {"1.2.3", 0.0, 4},
    {"1d5", 0.0, 2},
    {"0x10", 0.0, 2},
    {"$10", 0.0, 1},
    {"inf", 0.0, 1},
    {"nan", 0.0, 1},
    {"1e400", 0.0, 5},
    {"-1000e306", 0.0, 9},
    {"1e-400", 0.0, 0},
    {"0.000001e-330", 0.0, 0},
    {"1797693134862315e293", 1.797693134862315e308, 0},
};

TEST(RealConversion, ValuesAndErrorPositions)
{
    for (const auto& c : RealCases) {
        SCOPED_TRACE(std::string("text \"") + c.Text + "\"");
        // As with the integers, a start value that no row expects shows whether a failed parse
        // really writes 0.
        double Parsed = -1.0;
        EXPECT_EQ(ParseReal(c.Text, Parsed), c.ErrorPosition);
        // EXPECT_DOUBLE_EQ allows a few units in the last place; exact reading is demanded
        // separately in ExactDecimalReading.
        EXPECT_DOUBLE_EQ(Parsed, c.Value);

        std::int32_t Error = -99;
        EXPECT_DOUBLE_EQ(StrToRealChecked(c.Text, Error), c.Value);
        EXPECT_EQ(Error, c.ErrorPosition == 0 ? -99 : c.ErrorPosition);

        EXPECT_DOUBLE_EQ(StrToRealQuiet(c.Text), c.Value);
    }
}

TEST(RealConversion, ExactDecimalReading)
{
    // The nearest double, as the C library reads it, whatever the locale.
    EXPECT_EQ(StrToRealQuiet("0.1"), 0.1);
    EXPECT_EQ(StrToRealQuiet("-2.5e-2"), -0.025);
    // The text has more digits than a double can hold, so piling up rounding errors digit by digit
    // could miss the nearest value.
    EXPECT_EQ(StrToRealQuiet("3.14159265358979323846"), 3.14159265358979323846);
}

TEST(NumberText, SmallIntegers)
{
    struct Case {
        std::int32_t Value;
        // The value is cut to its low eight bits before it is padded to two places: 1234 = 4 * 256
        // + 210 gives "210", and -12 gives "244".
        const char* Byte2;
        // Three is the least width, not a limit, and a longer number is written whole.
        const char* Int3;
    };
    const Case Cases[] = {
        {1, " 1", "  1"},
        {0, " 0", "  0"},
        {10, "10", " 10"},
        {255, "255", "255"},
        {256, " 0", "256"},
        {-1, "255", " -1"},
        {-12, "244", "-12"},
        {1234, "210", "1234"},
        {std::numeric_limits<std::int32_t>::min(), " 0", "-2147483648"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(ByteToStr2(c.Value), c.Byte2);
        EXPECT_EQ(IntToStr3(c.Value), c.Int3);
    }
}

TEST(NumberText, RealToStrForms)
{
    struct Case {
        double Value;
        // A minimum: a longer text is not cut, as 123456789.0 in width 8 shows. Widths below 8
        // give the same text as 8 in these rows.
        std::uint8_t Width;
        const char* Text;
    };
    // Zero and magnitudes up to 0.0001 take the exponent form, and 0.00011 is already in fixed
    // form. The fixed rows fit a decimal count of width / 2 - 1 - log10 of the magnitude, rounded
    // and at least 1. For 12.5 in width 8 that is 4 - 1 - 1.10 = 1.90, so two decimals; for 99.9
    // it is 1.0004, so one. Negative zero loses its sign.
    const Case Cases[] = {
        {0.0, 8, " 0.0E+0000"},
        {0.0, 0, " 0.0E+0000"},
        {-0.0, 8, " 0.0E+0000"},
        {0.000015, 8, " 1.5E-0005"},
        {-0.00002, 8, "-2.0E-0005"},
        {0.0001, 8, " 1.0E-0004"},
        {0.0, 12, " 0.000E+0000"},
        {0.000012345, 14, " 1.23450E-0005"},
        {0.0, 40, "               0.00000000000000000E+0000"},
        {0.00011, 8, "0.0001100"},
        {123.456, 8, "   123.5"},
        {0.5, 8, "   0.500"},
        {12.5, 8, "   12.50"},
        {-12.5, 8, "  -12.50"},
        {1234.5, 8, "  1234.5"},
        {1.0, 8, "   1.000"},
        {-1.0, 8, "  -1.000"},
        {99.9, 8, "    99.9"},
        {100.0, 8, "   100.0"},
        {123456789.0, 8, "123456789.0"},
        {1.0, 5, "   1.000"},
        {1.0, 12, "     1.00000"},
        // Half-way decimal counts go to the even count: 3.5 -> 4, 4.5 -> 4.
        {1.0, 9, "   1.0000"},
        {1.0, 11, "     1.0000"},
        {std::nan(""), 8, "     Nan"},
        {std::numeric_limits<double>::infinity(), 8, "    +Inf"},
        {-std::numeric_limits<double>::infinity(), 8, "    -Inf"},
    };
    for (const auto& c : Cases) {
        // Without the cast the stream would print the 8-bit width as a character.
        SCOPED_TRACE(::testing::Message() << c.Value << " width " << int(c.Width));
        EXPECT_EQ(RealToStr(c.Value, c.Width), c.Text);
    }
}

TEST(NumberText, ExponentFormOfWidth23)
{
    struct Case {
        double Value;
        const char* Text;
    };
    // Fifteen significant digits are kept. Rounding may carry into the exponent: 9.999999999999999
    // has sixteen digits and becomes 1.0 with exponent 1. The value -1e-310 is subnormal and
    // stored with fewer bits, which is why its last digits are not clean.
    const Case Cases[] = {
        {0.02, " 2.00000000000000E-0002"},
        {0.0, " 0.00000000000000E+0000"},
        {-0.0, " 0.00000000000000E+0000"},
        {1.5, " 1.50000000000000E+0000"},
        {-0.25, "-2.50000000000000E-0001"},
        {0.1, " 1.00000000000000E-0001"},
        {1.0 / 3.0, " 3.33333333333333E-0001"},
        {-2.0 / 3.0, "-6.66666666666667E-0001"},
        {9.999999999999999, " 1.00000000000000E+0001"},
        {123456.789, " 1.23456789000000E+0005"},
        {1e300, " 1.00000000000000E+0300"},
        {-1e-310, "-9.99999999999997E-0311"},
        {std::nan(""), "                    Nan"},
        {std::numeric_limits<double>::infinity(), "                   +Inf"},
        {-std::numeric_limits<double>::infinity(), "                   -Inf"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(::testing::Message() << c.Value);
        EXPECT_EQ(RealToExp23(c.Value), c.Text);
        // Ties the two functions together: the width of 23 is the fifteen-digit case of RealToExp.
        EXPECT_EQ(RealToExp(c.Value, 15), c.Text);
    }
}

TEST(NumberText, ExponentDigitsAreClamped)
{
    // At least two digits are written, so that one always follows the point; asking for 1 or 2
    // gives the same text.
    EXPECT_EQ(RealToExp(1.5, 1), " 1.5E+0000");
    EXPECT_EQ(RealToExp(1.5, 2), " 1.5E+0000");
    EXPECT_EQ(RealToExp(1.5, 30), " 1.50000000000000000E+0000");
}

TEST(RealsAndFlags, MinMaxSign)
{
    EXPECT_EQ(MaxReal(1.0, 2.0), 2.0);
    EXPECT_EQ(MaxReal(2.0, 1.0), 2.0);
    EXPECT_EQ(MinReal(1.0, 2.0), 1.0);
    EXPECT_EQ(MinReal(2.0, 1.0), 1.0);
    EXPECT_EQ(SignOf(0.5), 1);
    // There is no dead band around zero, so even a tiny magnitude has a sign.
    EXPECT_EQ(SignOf(-1e-300), -1);
    EXPECT_EQ(SignOf(0.0), 0);
    EXPECT_EQ(SignOf(-0.0), 0);
}

TEST(RealsAndFlags, HasFlags)
{
    struct Case {
        std::int32_t Flags, Mask;
        bool Result;
    };
    // Each bit of the mask must be set: 6 with mask 3 shares only bit 2 and fails. An empty mask
    // asks for nothing and holds for any flags.
    const Case Cases[] = {
        {6, 2, true}, {6, 3, false}, {6, 6, true},           {0, 0, true},
        {6, 0, true}, {0, 1, false}, {-1, 0x40000000, true},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(::testing::Message() << c.Flags << " mask " << c.Mask);
        EXPECT_EQ(HasFlags(c.Flags, c.Mask), c.Result);
    }
}

TEST(RealsAndFlags, ChangeFlag)
{
    struct Case {
        std::uint8_t Before;
        // A positive number sets its bits, a negative one clears the bits of its magnitude, and 0
        // does nothing.
        std::int32_t Change;
        std::uint8_t After;
        bool Changed;
    };
    // The change is made whole or not at all. Setting needs all the bits clear: 3 goes into 8 and
    // gives 11, but not into 1. Clearing needs all of them set: -3 turns 7 into 4 but leaves 6
    // alone, because bit 1 is missing there. The smallest integer, whose magnitude does not fit 32
    // bits, must change nothing.
    const Case Cases[] = {
        {0, 4, 4, true},        {4, 4, 4, false},
        {4, -4, 0, true},       {0, -4, 0, false},
        {1, 3, 1, false},       {8, 3, 11, true},
        {6, -6, 0, true},       {6, -3, 6, false},
        {7, -3, 4, true},       {5, 0, 5, false},
        {255, 128, 255, false}, {127, 128, 255, true},
        {255, -255, 0, true},   {255, std::numeric_limits<std::int32_t>::min(), 255, false},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(::testing::Message() << int(c.Before) << " change " << c.Change);
        // ChangeFlag alters its argument, so it works on a copy of the row's value.
        std::uint8_t Flags = c.Before;
        EXPECT_EQ(ChangeFlag(Flags, c.Change), c.Changed);
        EXPECT_EQ(Flags, c.After);
    }
}

TEST(LineHelpers, KeyWordOf)
{
    struct Case {
        std::string Line;
        std::string Key;
        std::string Word;
    };
    // The word runs from the key to the next space; a tab does not end it. The key is found as
    // plain text, even inside a longer word, so "Light=" matches within "AlterLight=". With 253
    // dots and a space before it, the key begins at character 255 and is found; one more dot puts
    // it at 256.
    const Case Cases[] = {
        {"Light: AlterLight=Accu Light=Generator", "Light=", "Light=Accu"},
        {"Param. Category=train M=80000 Vmax=120", "M=", "M=80000"},
        {"Param. Category=train M=80000 Vmax=120", "Vmax=", "Vmax=120"},
        {"Param. M= Vmax=120", "M=", "M="},
        {"Param. Vmax=120", "M=", ""},
        {"", "M=", ""},
        {"Param. M=1", "", ""},
        {"Param. M=1\tVmax=2 x", "M=", "M=1\tVmax=2"},
        {"Param.M=5", "M=", "M=5"},
        // The key must begin within the first 255 characters.
        {std::string(253, '.') + " M=5", "M=", "M=5"},
        {std::string(254, '.') + " M=5", "M=", ""},
        // Only the first occurrence counts, even when it lies past the limit.
        {std::string(300, '.') + " M=5 M=6", "M=", ""},
    };
    for (const auto& c : Cases) {
        // Shortened because some lines are padded with hundreds of dots.
        SCOPED_TRACE("line \"" + c.Line.substr(0, 60) + "\" key \"" + c.Key + "\"");
        EXPECT_EQ(KeyWordOf(c.Line, c.Key), c.Word);
    }
}

TEST(LineHelpers, ValueAfterEquals)
{
    struct Case {
        const char* Word;
        const char* Value;
    };
    // The cut is made at the first equals sign, so later ones stay in the value. A word without
    // one comes back whole.
    const Case Cases[] = {
        {"M=80000", "80000"},       {"M=", ""},       {"", ""},
        {"Pneumatic", "Pneumatic"}, {"a=b=c", "b=c"}, {"=x", "x"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Word);
        EXPECT_EQ(ValueAfterEquals(c.Word), c.Value);
    }
    // A missing key passes through both helpers as an empty string, so callers can chain them
    // without a check.
    EXPECT_EQ(ValueAfterEquals(KeyWordOf("Param. M=1", "Vmax=")), "");
}

TEST(LineHelpers, StripSpaces)
{
    struct Case {
        const char* Text;
        // -1 strips the front, 1 the end and 0 both; any other mode tried here leaves the text as
        // it is.
        int Mode;
        const char* Result;
    };
    const Case Cases[] = {
        {" 1", -1, "1"},
        {"  a b  ", -1, "a b  "},
        {"  a b  ", 1, "  a b"},
        {"  a b  ", 0, "a b"},
        {"  a b  ", 2, "  a b  "},
        {"  a b  ", -2, "  a b  "},
        {"\ta\t ", 0, "\ta\t"},
        {"    ", 0, ""},
        {"    ", -1, ""},
        {"    ", 1, ""},
        {"", 0, ""},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(::testing::Message() << '"' << c.Text << "\" mode " << c.Mode);
        EXPECT_EQ(StripSpaces(c.Text, c.Mode), c.Result);
    }
    // ByteToStr2 pads a single digit with a space, which must go before the number can form part
    // of a key.
    EXPECT_EQ("BDelay" + StripSpaces(ByteToStr2(1), -1) + "=", "BDelay1=");
}

class RandomSourceTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no seed or FailuresOff setting carries
    // over.
    TRandomSource Random;
};

TEST_F(RandomSourceTest, FirstDrawsFromSeedZero)
{
    // Each seed follows from the last as seed * 134775813 + 1 modulo 2^32: 0 gives 1, and 1 gives
    // 134775814. Changing the sequence would alter the outcome of every test that counts on
    // particular draws.
    const std::uint32_t Seeds[] = {1u, 134775814u, 3698175007u, 870078620u, 1172187917u};
    for (const std::uint32_t Seed : Seeds) {
        SCOPED_TRACE(Seed);
        // Exact comparison is sound here, since dividing a 32-bit integer by 2^32 loses nothing in
        // a double.
        EXPECT_EQ(Random.Draw(), Seed / 4294967296.0);
        EXPECT_EQ(Random.SeedNow(), Seed);
    }
    // Reset sets the state before a draw, so the next draw comes from the seed's successor, not
    // from the seed itself.
    Random.Reset(134775814u);
    EXPECT_EQ(Random.Draw(), 3698175007u / 4294967296.0);
}

TEST_F(RandomSourceTest, DrawsStayBelowOne)
{
    // The largest seed acts as -1 modulo 2^32, so its successor is -134775813 + 1 and the draw is
    // about 0.969.
    Random.Reset(0xFFFFFFFFu);
    const double Draw = Random.Draw();  // seed becomes 2^32 - 134775812
    EXPECT_LT(Draw, 1.0);
    EXPECT_GE(Draw, 0.0);
}

TEST_F(RandomSourceTest, ChanceDrawsOnlyAboveThreshold)
{
    struct Case {
        double Value, Threshold;
        bool FailuresOff;
        bool Always;
        bool Draws;
    };
    // A value equal to the threshold does not count as above it. FailuresOff silences Chance but
    // not ChanceEvenWithFailuresOff.
    const Case Cases[] = {
        {1.0, 1.0, false, false, false}, {0.5, 1.0, false, false, false},
        {0.5, 1.0, false, true, false},  {2.0, 1.0, false, false, true},
        {2.0, 1.0, true, false, false},  {2.0, 1.0, true, true, true},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(::testing::Message() << c.Value << " > " << c.Threshold << " off "
                                          << c.FailuresOff << " always " << c.Always);
        Random.Reset();
        Random.FailuresOff = c.FailuresOff;
        // The first draw from seed 0 is tiny, so a draw always fires here.
        const bool Fired = c.Always ? Random.ChanceEvenWithFailuresOff(c.Value, c.Threshold, 1.0)
                                    : Random.Chance(c.Value, c.Threshold, 1.0);
        EXPECT_EQ(Fired, c.Draws);
        // The seed shows whether a number was used up: 1 means exactly one draw from seed 0. A
        // needless draw would shift all later results of the same source.
        EXPECT_EQ(Random.SeedNow(), c.Draws ? 1u : 0u);
    }
}

TEST_F(RandomSourceTest, ChanceScalesWithThresholdOverValue)
{
    // The draw after seed 1 is 134775814 / 2^32 = 0.03138; each chance
    // makes exactly that one draw.
    struct Case {
        // The threshold is fixed at 1.0 in this test, so the chance under test is Probability /
        // Value.
        double Value, Probability;
        bool Always;
        bool Fired;
    };
    const Case Cases[] = {
        {2.0, 0.06, false, false},    // 0.06 / 2 = 0.03 < 0.03138
        {2.0, 0.07, false, true},     // 0.035 > 0.03138
        {1.01, 0.0318, true, true},   // 0.03149 > 0.03138
        {1.01, 0.0316, true, false},  // 0.03129 < 0.03138
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(::testing::Message() << c.Value << ", " << c.Probability);
        Random.Reset(1u);
        const bool Fired = c.Always ? Random.ChanceEvenWithFailuresOff(c.Value, 1.0, c.Probability)
                                    : Random.Chance(c.Value, 1.0, c.Probability);
        EXPECT_EQ(Fired, c.Fired);
        // The draw is used up whether or not the chance fires, so the seed is the same for all
        // rows.
        EXPECT_EQ(Random.SeedNow(), 134775814u);
    }
}

}  // namespace
