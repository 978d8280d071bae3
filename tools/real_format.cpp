// Real to text: the display form of a given width and the fixed exponent
// form of the logs. Digits come from std::to_chars, which rounds the exact
// binary value correctly (halves to even), so the texts are those of the C
// library's "%.*E" and "%.*f" without their cost: the logs write several of
// these every tick. Everything is built in the caller's buffer.
#include "mctools.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Moves the Length characters at Out right so that they end at Out + Width,
// filling the front with blanks; the end of the (possibly wider) text.
char* AlignRight(char* Out, std::size_t Length, std::size_t Width)
{
    if (Length >= Width) return Out + Length;
    std::memmove(Out + (Width - Length), Out, Length);
    std::memset(Out, ' ', Width - Length);
    return Out + Width;
}

// Text of a value that is not a finite number, right-aligned in Width.
char* WriteNonFinite(char* Out, double Value, std::size_t Width)
{
    const char* Text = std::isnan(Value) ? "Nan" : (Value > 0 ? "+Inf" : "-Inf");
    const std::size_t Length = std::strlen(Text);
    std::copy_n(Text, Length, Out);
    return AlignRight(Out, Length, Width);
}

char* WriteFixed(char* Out, double Value, int Decimals, std::size_t Width)
{
    const auto Result = std::to_chars(Out, Out + RealTextMax, Value, std::chars_format::fixed,
                                      Decimals);
    return AlignRight(Out, static_cast<std::size_t>(Result.ptr - Out), Width);
}

}  // namespace

char* WriteRealExp(char* Out, double Value, int Digits)
{
    Digits = std::clamp(Digits, 2, 18);
    const std::size_t Width = static_cast<std::size_t>(Digits) + 8;
    if (!std::isfinite(Value)) return WriteNonFinite(Out, Value, Width);

    // "d.ddde+XX" of the magnitude: the mantissa is kept, the exponent is
    // rebuilt with exactly four digits. A zero, also a negative one, gets a
    // blank sign.
    char Digit[40];
    const char* const End = std::to_chars(Digit, Digit + sizeof Digit, std::fabs(Value),
                                          std::chars_format::scientific, Digits - 1)
                                .ptr;
    const std::size_t Mantissa = static_cast<std::size_t>(Digits) + 1;  // d, '.', Digits - 1 digits
    *Out++ = Value < 0 ? '-' : ' ';
    std::memcpy(Out, Digit, Mantissa);
    Out += Mantissa;
    const char* Exponent = Digit + Mantissa;  // at 'e'
    *Out++ = 'E';
    *Out++ = Exponent[1];
    const char* const ExponentDigits = Exponent + 2;
    const std::size_t Count = static_cast<std::size_t>(End - ExponentDigits);  // 2 or 3
    for (std::size_t I = Count; I < 4; ++I) *Out++ = '0';
    std::memcpy(Out, ExponentDigits, Count);
    return Out + Count;
}

char* WriteRealStr(char* Out, double Value, std::uint8_t Width)
{
    const int W = std::max<int>(Width, 8);
    const std::size_t FieldWidth = static_cast<std::size_t>(W);
    if (!std::isfinite(Value)) return WriteNonFinite(Out, Value, FieldWidth);
    const double Magnitude = std::fabs(Value);
    if (Magnitude <= 0.0001) {
        char* const End = WriteRealExp(Out, Value, W - 8);
        return AlignRight(Out, static_cast<std::size_t>(End - Out), FieldWidth);
    }
    if (Magnitude >= 100) return WriteFixed(Out, Value, 1, FieldWidth);
    // About W/2 significant places; std::nearbyint rounds halves to even.
    const double Decimals = std::nearbyint(std::log10(1 / Magnitude) - 1 + W / 2.0);
    return WriteFixed(Out, Value, std::max(0, static_cast<int>(Decimals)), FieldWidth);
}

std::string RealToExp(double Value, int Digits)
{
    char Text[RealTextMax];
    return std::string(Text, WriteRealExp(Text, Value, Digits));
}

std::string RealToExp23(double Value)
{
    char Text[RealTextMax];
    return std::string(Text, WriteRealExp23(Text, Value));
}

std::string RealToStr(double Value, std::uint8_t Width)
{
    char Text[RealTextMax];
    return std::string(Text, WriteRealStr(Text, Value, Width));
}
