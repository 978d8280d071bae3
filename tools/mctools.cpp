// Globals of the module, integer texts, real and flag helpers, and the
// key=value helpers with which characteristics lines are taken apart.
#include "mctools.h"

#include <cstdio>

std::int32_t ParseError = 0;
std::int32_t LineNo = 0;
bool RandomFailuresOff = false;

std::string ByteToStr2(std::int32_t Value)
{
    char Buffer[8];
    std::snprintf(Buffer, sizeof Buffer, "%2d", static_cast<int>(Value & 0xFF));
    return Buffer;
}

std::string IntToStr3(std::int32_t Value)
{
    char Buffer[16];
    std::snprintf(Buffer, sizeof Buffer, "%3d", static_cast<int>(Value));
    return Buffer;
}

double MaxReal(double A, double B)
{
    return A > B ? A : B;
}

double MinReal(double A, double B)
{
    return A >= B ? B : A;
}

int SignOf(double X)
{
    if (X > 0)
        return 1;
    if (X < 0)
        return -1;
    return 0;
}

bool HasFlags(std::int32_t Flags, std::int32_t Mask)
{
    return (Flags & Mask) == Mask;
}

bool ChangeFlag(std::uint8_t& Flags, std::int32_t Change)
{
    // Widened so that the negation of the most negative Change is defined.
    const std::int64_t Bits = Change;
    if (Bits > 0) {
        if ((Flags & Bits) != 0)
            return false;
        Flags = static_cast<std::uint8_t>(Flags + Bits);
        return true;
    }
    if (Bits < 0) {
        const std::int64_t Clear = -Bits;
        if ((Flags & Clear) != Clear)
            return false;
        Flags = static_cast<std::uint8_t>(Flags - Clear);
        return true;
    }
    return false;
}

std::string KeyWordOf(const std::string& Line, const std::string& Key)
{
    // A key counts only where it begins within the first 255 characters,
    // the longest line of a characteristics file.
    constexpr std::size_t LastKeyStart = 254;
    if (Key.empty())
        return {};
    const std::string Padded = Line + ' ';
    const std::size_t Start = Padded.find(Key);
    if (Start == std::string::npos || Start > LastKeyStart)
        return {};
    const std::size_t End = Padded.find(' ', Start);
    return Padded.substr(Start, End - Start);
}

std::string ValueAfterEquals(const std::string& Word)
{
    const std::size_t Equals = Word.find('=');
    if (Equals == std::string::npos)
        return Word;
    return Word.substr(Equals + 1);
}

std::string StripSpaces(const std::string& Text, int Mode)
{
    if (Mode != -1 && Mode != 0 && Mode != 1)
        return Text;
    std::size_t First = 0;
    std::size_t Last = Text.size();
    if (Mode <= 0) {
        while (First < Last && Text[First] == ' ')
            ++First;
    }
    if (Mode >= 0) {
        while (Last > First && Text[Last - 1] == ' ')
            --Last;
    }
    return Text.substr(First, Last - First);
}
