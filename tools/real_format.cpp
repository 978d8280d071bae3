// Real to text: the display form of a given width and the fixed exponent
// form of the logs.
#include "mctools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::string PadLeft(const std::string& Text, std::size_t Width)
{
    if (Text.size() >= Width)
        return Text;
    return std::string(Width - Text.size(), ' ') + Text;
}

// Text of a value that is not a finite number, right-aligned in Width.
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

}  // namespace

std::string RealToExp(double Value, int Digits)
{
    Digits = std::clamp(Digits, 2, 18);
    const std::size_t Width = static_cast<std::size_t>(Digits) + 8;
    if (!std::isfinite(Value))
        return NonFiniteText(Value, Width);

    // The C library gives "d.dddE+xx"; the mantissa is kept and the exponent
    // rebuilt with exactly four digits, all in one buffer (the logs write a
    // few of these every tick).
    char Buffer[64];
    std::snprintf(Buffer, sizeof Buffer, "%.*E", Digits - 1, std::fabs(Value));
    const char* const E = std::strchr(Buffer, 'E');
    const int Exponent = std::atoi(E + 1);
    // A zero, also a negative one, gets a blank sign.
    const char Sign = Value < 0 ? '-' : ' ';
    char Text[64];
    std::snprintf(Text, sizeof Text, "%c%.*sE%c%04d", Sign, static_cast<int>(E - Buffer), Buffer,
                  Exponent < 0 ? '-' : '+', std::abs(Exponent));
    return Text;
}

std::string RealToExp23(double Value)
{
    return RealToExp(Value, 15);
}

std::string RealToStr(double Value, std::uint8_t Width)
{
    const int W = std::max<int>(Width, 8);
    const std::size_t FieldWidth = static_cast<std::size_t>(W);
    if (!std::isfinite(Value))
        return NonFiniteText(Value, FieldWidth);
    const double Magnitude = std::fabs(Value);
    if (Magnitude <= 0.0001)
        return PadLeft(RealToExp(Value, W - 8), FieldWidth);
    if (Magnitude >= 100)
        return FixedText(Value, 1, FieldWidth);
    // About W/2 significant places; std::nearbyint rounds halves to even.
    const double Decimals = std::nearbyint(std::log10(1 / Magnitude) - 1 + W / 2.0);
    return FixedText(Value, std::max(0, static_cast<int>(Decimals)), FieldWidth);
}
