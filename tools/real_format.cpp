// Real to text: the display form of a given width and the fixed exponent
// form of the logs. Digits come from std::to_chars, which rounds the exact
// binary value correctly (halves to even), so the texts are those of the C
// library's "%.*E" and "%.*f" without their cost: the logs write several of
// these every tick. The exponent form of the magnitudes a model produces
// (about 1e-8 to 1e15) is worked out in integers, exactly and faster still.
// Everything is built in the caller's buffer.
#include "mctools.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tormola {

namespace {

__extension__ using UInt128 = unsigned __int128;

// The powers of ten whose product with a 53-bit mantissa fits in 128 bits.
constexpr int MaxScale = 22;
constexpr std::array<UInt128, MaxScale + 1> PowersOfTen = [] {
    std::array<UInt128, MaxScale + 1> Powers{};
    UInt128 Power = 1;
    for (UInt128& P : Powers) {
        P = Power;
        Power *= 10;
    }
    return Powers;
}();

// The Digits significant digits of a positive normal Magnitude, rounded
// exactly (halves to even), and its decimal exponent; false where the
// scaled value would not fit in 128 bits, which leaves it to std::to_chars.
//
// Magnitude = M * 2^-Shift with a 53-bit M. With Scale = Digits - 1 - E for
// the decimal exponent E, M * 10^Scale / 2^Shift lies in
// [10^(Digits-1), 10^Digits); its integer part is the digits and the bits
// shifted out decide the rounding.
bool ExactDigits(double Magnitude, int Digits, std::uint64_t& Significand, int& Exponent)
{
    const std::uint64_t Bits = std::bit_cast<std::uint64_t>(Magnitude);
    const int Biased = static_cast<int>(Bits >> 52);
    if (Biased == 0) return false;  // subnormal
    const std::uint64_t M = (Bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int Shift = 1075 - Biased;
    // floor(log10(2^(Biased - 1023))): E is this or one more.
    int E = ((Biased - 1023) * 78913) >> 18;
    int Scale = Digits - 1 - E;
    if (Scale < 0 || Scale > MaxScale || Shift < 1 || Shift > 127) return false;
    const UInt128 Limit = PowersOfTen[static_cast<std::size_t>(Digits)];
    UInt128 Scaled = M * PowersOfTen[static_cast<std::size_t>(Scale)];
    if ((Scaled >> Shift) >= Limit) {
        if (Scale == 0) return false;
        ++E;
        --Scale;
        Scaled = M * PowersOfTen[static_cast<std::size_t>(Scale)];
    }
    auto Q = static_cast<std::uint64_t>(Scaled >> Shift);
    const UInt128 Rest = Scaled & ((UInt128{1} << Shift) - 1);
    const UInt128 Half = UInt128{1} << (Shift - 1);
    if (Rest > Half || (Rest == Half && (Q & 1) != 0)) ++Q;
    if (Q == Limit) {
        Q = static_cast<std::uint64_t>(Limit / 10);
        ++E;
    }
    Significand = Q;
    Exponent = E;
    return true;
}

// "00" to "99": two digits at a time halve the divisions of the digit loop.
constexpr std::array<char, 200> DigitPairs = [] {
    std::array<char, 200> Pairs{};
    for (std::size_t I = 0; I < 100; ++I) {
        Pairs[2 * I] = static_cast<char>('0' + I / 10);
        Pairs[2 * I + 1] = static_cast<char>('0' + I % 10);
    }
    return Pairs;
}();

// Writes the lowest Count decimal digits of Value (leading zeros included),
// ending at End.
void WriteDigits(char* End, std::uint32_t Value, int Count)
{
    for (; Count >= 2; Count -= 2) {
        const std::size_t Pair = 2 * static_cast<std::size_t>(Value % 100);
        Value /= 100;
        End -= 2;
        End[0] = DigitPairs[Pair];
        End[1] = DigitPairs[Pair + 1];
    }
    if (Count == 1) End[-1] = static_cast<char>('0' + Value % 10);
}

// The same for a 64-bit Value: eight digits at a time in 32-bit arithmetic,
// which is cheaper. What is left for the last call is below 10^9.
void WriteDigits(char* End, std::uint64_t Value, int Count)
{
    constexpr std::uint64_t Eight = 100'000'000;
    while (Count > 8) {
        WriteDigits(End, static_cast<std::uint32_t>(Value % Eight), 8);
        End -= 8;
        Value /= Eight;
        Count -= 8;
    }
    WriteDigits(End, static_cast<std::uint32_t>(Value), Count);
}

// "d.ddd" of the Digits digits of Significand (Digits >= 2).
char* WriteMantissa(char* Out, std::uint64_t Significand, int Digits)
{
    char* const End = Out + Digits + 1;  // one '.' more than digits
    WriteDigits(End, Significand, Digits - 1);
    Out[1] = '.';
    Out[0] = static_cast<char>(
        '0' + Significand /
                  static_cast<std::uint64_t>(PowersOfTen[static_cast<std::size_t>(Digits - 1)]));
    return End;
}

// "E+dddd" of a decimal exponent.
char* WriteExponent(char* Out, int Exponent)
{
    *Out++ = 'E';
    *Out++ = Exponent < 0 ? '-' : '+';
    WriteDigits(Out + 4, static_cast<std::uint32_t>(Exponent < 0 ? -Exponent : Exponent), 4);
    return Out + 4;
}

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

    // A zero, also a negative one, gets a blank sign.
    const double Magnitude = std::fabs(Value);
    std::uint64_t Significand = 0;
    int Exponent = 0;
    if (Magnitude == 0.0 || ExactDigits(Magnitude, Digits, Significand, Exponent)) {
        *Out++ = Value < 0 ? '-' : ' ';
        // The logs' width is written with its digit count known, which
        // unrolls the digit loops.
        Out = Digits == Exp23Digits ? WriteMantissa(Out, Significand, Exp23Digits)
                                    : WriteMantissa(Out, Significand, Digits);
        return WriteExponent(Out, Exponent);
    }

    // "d.ddde+XX" of the magnitude: the mantissa is kept, the exponent is
    // rebuilt with exactly four digits.
    char Digit[40];
    const char* const End = std::to_chars(Digit, Digit + sizeof Digit, Magnitude,
                                          std::chars_format::scientific, Digits - 1)
                                .ptr;
    const std::size_t Mantissa = static_cast<std::size_t>(Digits) + 1;  // d, '.', Digits - 1 digits
    *Out++ = Value < 0 ? '-' : ' ';
    std::memcpy(Out, Digit, Mantissa);
    Out += Mantissa;
    const char* const ExponentText = Digit + Mantissa;  // at 'e'
    *Out++ = 'E';
    *Out++ = ExponentText[1];
    const char* const ExponentDigits = ExponentText + 2;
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

std::string CsvNumber(double Value)
{
    char Buffer[32];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
    return {Buffer, Result.ptr};
}

std::string RealToStr(double Value, std::uint8_t Width)
{
    char Text[RealTextMax];
    return std::string(Text, WriteRealStr(Text, Value, Width));
}

}  // namespace tormola
