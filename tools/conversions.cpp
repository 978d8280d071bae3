// Text to number: the integer and real syntax of characteristics files and
// of the bench's edit box, with the position of the first bad character.
#include "mctools.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace tormola {

namespace {

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

int HexDigitValue(char C)
{
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    return -1;
}

// 1-based position of the character at 0-based index I.
int PositionOf(std::size_t I)
{
    return static_cast<int>(I + 1);
}

// Where a number begins: past the leading blanks and the optional sign, and
// whether that sign is a minus.
struct TSignedStart {
    std::size_t Next;
    bool Negative;
};

TSignedStart ScanSign(const std::string& Text)
{
    std::size_t I = 0;
    while (I < Text.size() && Text[I] == ' ') ++I;
    if (I < Text.size() && (Text[I] == '-' || Text[I] == '+')) return {I + 1, Text[I] == '-'};
    return {I, false};
}

// For a number already known to fit the real syntax (no sign): the power
// of ten just above its leading significant digit, that is the number of
// digits before the point once it is written without exponent; 0 or less
// for a value below 1, and a very negative value for a zero mantissa.
std::int64_t DecimalExponentOf(const char* First, const char* Last)
{
    constexpr std::int64_t ExponentCap = 1000000;
    std::int64_t Shift = 0;
    bool SeenPoint = false;
    bool SeenSignificant = false;
    const char* P = First;
    for (; P < Last && *P != 'E' && *P != 'e'; ++P) {
        if (*P == '.') {
            SeenPoint = true;
        } else if (SeenSignificant || *P != '0') {
            SeenSignificant = true;
            if (!SeenPoint) ++Shift;
        } else if (SeenPoint) {
            --Shift;  // a zero between the point and the first significant digit
        }
    }
    if (!SeenSignificant) return -ExponentCap;
    std::int64_t Exponent = 0;
    bool ExponentNegative = false;
    if (P < Last) {
        ++P;
        if (P < Last && (*P == '-' || *P == '+')) {
            ExponentNegative = *P == '-';
            ++P;
        }
        for (; P < Last; ++P) Exponent = std::min(Exponent * 10 + (*P - '0'), ExponentCap);
    }
    return Shift + (ExponentNegative ? -Exponent : Exponent);
}

}  // namespace

int ParseInt32(const std::string& Text, std::int32_t& Value)
{
    Value = 0;
    const std::size_t Size = Text.size();
    const auto [Start, Negative] = ScanSign(Text);
    std::size_t I = Start;
    int Base = 10;
    if (I < Size && (Text[I] == '$' || Text[I] == 'x' || Text[I] == 'X')) {
        Base = 16;
        ++I;
    } else if (I + 1 < Size && Text[I] == '0' && (Text[I + 1] == 'x' || Text[I + 1] == 'X')) {
        Base = 16;
        I += 2;
    }
    if (I >= Size) return PositionOf(I);  // nothing after the sign or prefix (or empty)

    // Magnitude limit: 2^31 - 1, or 2^31 for a negative number.
    const std::int64_t Limit = Negative ? 2147483648LL : 2147483647LL;
    std::int64_t Magnitude = 0;
    for (; I < Size; ++I) {
        const int Digit = Base == 16 ? HexDigitValue(Text[I])
                                     : (IsDigit(Text[I]) ? Text[I] - '0' : -1);
        if (Digit < 0) return PositionOf(I);
        Magnitude = Magnitude * Base + Digit;
        if (Magnitude > Limit) return PositionOf(I);
    }
    Value = static_cast<std::int32_t>(Negative ? -Magnitude : Magnitude);
    return 0;
}

int ParseReal(const std::string& Text, double& Value)
{
    Value = 0.0;
    const std::size_t Size = Text.size();
    const auto [Start, Negative] = ScanSign(Text);
    std::size_t I = Start;
    const std::size_t NumberStart = I;
    std::size_t MantissaDigits = 0;
    while (I < Size && IsDigit(Text[I])) {
        ++I;
        ++MantissaDigits;
    }
    if (I < Size && Text[I] == '.') {
        ++I;
        while (I < Size && IsDigit(Text[I])) {
            ++I;
            ++MantissaDigits;
        }
    }
    if (MantissaDigits == 0) return PositionOf(I);
    if (I < Size && (Text[I] == 'E' || Text[I] == 'e')) {
        ++I;
        if (I < Size && (Text[I] == '-' || Text[I] == '+')) ++I;
        if (I >= Size || !IsDigit(Text[I])) return PositionOf(I);
        while (I < Size && IsDigit(Text[I])) ++I;
    }
    if (I < Size) return PositionOf(I);

    // The accepted text is a plain decimal number; from_chars reads it
    // without regard to the locale's decimal separator.
    const char* First = Text.data() + NumberStart;
    const char* Last = Text.data() + Size;
    double Magnitude = 0.0;
    const auto Result = std::from_chars(First, Last, Magnitude, std::chars_format::general);
    if (Result.ec == std::errc::result_out_of_range) {
        // Too small to represent reads as zero; too large to represent is a
        // number that does not fit, reported at its last character.
        if (DecimalExponentOf(First, Last) > 0) return PositionOf(Size - 1);
        Magnitude = 0.0;
    } else if (Result.ec != std::errc() || Result.ptr != Last) {
        return PositionOf(static_cast<std::size_t>(Result.ptr - Text.data()));
    }
    Value = Negative ? -Magnitude : Magnitude;
    return 0;
}

std::int32_t StrToIntQuiet(const std::string& Text)
{
    std::int32_t Value = 0;
    if (ParseInt32(Text, Value) != 0) return 0;
    return Value;
}

std::uint8_t StrToByteQuiet(const std::string& Text)
{
    return static_cast<std::uint8_t>(StrToIntQuiet(Text) & 0xFF);
}

double StrToRealQuiet(const std::string& Text)
{
    double Value = 0.0;
    if (ParseReal(Text, Value) != 0) return 0.0;
    return Value;
}

std::int32_t StrToIntChecked(const std::string& Text, std::int32_t& Error)
{
    std::int32_t Value = 0;
    const int Position = ParseInt32(Text, Value);
    if (Position != 0) {
        Error = Position;
        return 0;
    }
    return Value;
}

double StrToRealChecked(const std::string& Text, std::int32_t& Error)
{
    double Value = 0.0;
    const int Position = ParseReal(Text, Value);
    if (Position != 0) {
        Error = Position;
        return 0.0;
    }
    return Value;
}

}  // namespace tormola
