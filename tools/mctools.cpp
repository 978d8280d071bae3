// Integer texts, real and flag helpers, and the
// key=value helpers with which characteristics lines are taken apart.
#include "mctools.h"

#include <charconv>
#include <cstring>

namespace tormola {

namespace {

// Value in decimal, right-aligned in at least Width characters.
std::string IntRightAligned(std::int32_t Value, std::size_t Width)
{
    char Buffer[16];
    const std::size_t Length = static_cast<std::size_t>(
        std::to_chars(Buffer, Buffer + sizeof Buffer, Value).ptr - Buffer);
    if (Length >= Width) return std::string(Buffer, Length);
    std::string Text(Width - Length, ' ');
    Text.append(Buffer, Length);
    return Text;
}

}  // namespace

std::string ByteToStr2(std::int32_t Value)
{
    return IntRightAligned(Value & 0xFF, 2);
}

std::string IntToStr3(std::int32_t Value)
{
    return IntRightAligned(Value, 3);
}

bool ChangeFlag(std::uint8_t& Flags, std::int32_t Change)
{
    // Widened so that the negation of the most negative Change is defined.
    const std::int64_t Bits = Change;
    if (Bits > 0) {
        if ((Flags & Bits) != 0) return false;
        Flags = static_cast<std::uint8_t>(Flags + Bits);
        return true;
    }
    if (Bits < 0) {
        const std::int64_t Clear = -Bits;
        if ((Flags & Clear) != Clear) return false;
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
    if (Key.empty()) return {};
    const std::string Padded = Line + ' ';
    const std::size_t Start = Padded.find(Key);
    if (Start == std::string::npos || Start > LastKeyStart) return {};
    const std::size_t End = Padded.find(' ', Start);
    return Padded.substr(Start, End - Start);
}

std::string ValueAfterEquals(const std::string& Word)
{
    const std::size_t Equals = Word.find('=');
    if (Equals == std::string::npos) return Word;
    return Word.substr(Equals + 1);
}

std::string Quoted(const std::string& Text)
{
    return "\"" + Text + "\"";
}

std::string StripSpaces(const std::string& Text, int Mode)
{
    if (Mode != -1 && Mode != 0 && Mode != 1) return Text;
    std::size_t First = 0;
    std::size_t Last = Text.size();
    if (Mode <= 0) {
        while (First < Last && Text[First] == ' ') ++First;
    }
    if (Mode >= 0) {
        while (Last > First && Text[Last - 1] == ' ') --Last;
    }
    return Text.substr(First, Last - First);
}

}  // namespace tormola
