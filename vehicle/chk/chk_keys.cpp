// The conversions of the key engine and the sentences that describe a key
// that failed.
#include "chk_keys.h"

#include <limits>

namespace tormola {

namespace chk {

namespace {

// Why a required value was refused: the key absent, its value empty, or a
// character that does not fit the number at the given position.
std::string RefusedValue(const KeyLine& L, const std::string& Key, const char* Meaning,
                         const char* NumberKind, int Position)
{
    const std::string Named = Quoted(Key) + " (" + Meaning + ")";
    const std::string Word = WordOf(L, Key);
    if (Word.empty()) return Named + " is missing.";
    const std::string Value = ValueAfterEquals(Word);
    if (Value.empty()) return Named + " has no value.";
    return Named + " is not " + NumberKind + ": " + Quoted(Value) + ", character " +
           std::to_string(Position) + " does not fit.";
}

}  // namespace

std::optional<std::uint8_t> KeywordLookup(const KeywordSet& Words, const std::string& Text)
{
    for (const auto& Choice : Words.Choices)
        if (Text == Choice.Text) return Choice.Value;
    return std::nullopt;
}

std::string KeywordList(const KeywordSet& Words)
{
    std::string List;
    for (std::size_t i = 0; i < Words.Choices.size(); ++i) {
        if (i > 0) List += i + 1 == Words.Choices.size() ? " or " : ", ";
        List += Words.Choices[i].Text;
    }
    return List;
}

void Fail(ReadOutcome& Outcome, std::int32_t Code, const std::string& Key, std::string Message)
{
    Outcome.Code = Code;
    TLoadDiagnostic& D = Outcome.Diagnostic;
    D.Key = Key;
    D.Line = Outcome.Line;
    D.Message = std::move(Message);
    D.Code = Code;
    D.Column = std::string::npos;
    D.Offset = Outcome.LineStart;
}

void Fail(const KeyLine& L, std::int32_t Code, const std::string& Key, std::string Message)
{
    // Where the key stands, as KeyWordOf finds it; npos when it is absent.
    constexpr std::size_t LastKeyStart = 254;
    std::size_t Column = L.Text.find(Key);
    if (Column > LastKeyStart) Column = std::string::npos;
    const TLoadDiagnostic& D = L.Outcome.Diagnostic;
    // A key that stands earlier in the same line failed already: it is the
    // one reported. Among absent keys the later failure is.
    if (D.Code != 0 && D.Line == L.Outcome.Line && D.Column != std::string::npos &&
        (Column == std::string::npos || D.Column < Column)) {
        L.Outcome.Code = D.Code;
        return;
    }
    Fail(L.Outcome, Code, Key, std::move(Message));
    L.Outcome.Diagnostic.Column = Column;
    if (Column != std::string::npos && L.Outcome.LineStart != std::string::npos)
        L.Outcome.Diagnostic.Offset = L.Outcome.LineStart + Column;
}

std::optional<std::int64_t> WholeNumberOf(const std::string& Text)
{
    std::int32_t Value = 0;
    if (ParseInt32(Text, Value) == 0) return Value;
    // Decimal digits beyond 32 bits are a whole number too, just a large one.
    std::size_t I = Text.find_first_not_of(' ');
    if (I == std::string::npos) return std::nullopt;
    const bool Negative = Text[I] == '-';
    if (Text[I] == '-' || Text[I] == '+') ++I;
    if (I == Text.size() || Text.find_first_not_of("0123456789", I) != std::string::npos)
        return std::nullopt;
    return Negative ? std::numeric_limits<std::int64_t>::min()
                    : std::numeric_limits<std::int64_t>::max();
}

void FailOutOfRange(const KeyLine& L, const std::string& Key, const char* Meaning,
                    const std::string& Value, std::int64_t Lowest, std::int64_t Highest)
{
    Fail(L, peValueOutOfRange, Key,
         Quoted(Key) + " (" + Meaning + ") is " + Value + ", outside " + std::to_string(Lowest) +
             " to " + std::to_string(Highest) + ".");
}

void FailNegative(const KeyLine& L, const std::string& Key, const char* Meaning)
{
    Fail(L, peNegativeValue, Key,
         Quoted(Key) + " (" + Meaning + ") is " + ValueOf(L, Key) + "; it cannot be negative.");
}

double RequiredReal(const KeyLine& L, const std::string& Key, const char* Meaning)
{
    double Value = 0.0;
    if (const int Position = ParseReal(ValueOf(L, Key), Value); Position != 0) {
        Fail(L, Position, Key, RefusedValue(L, Key, Meaning, "a number", Position));
        return 0.0;
    }
    return Value;
}

std::int32_t RequiredInt(const KeyLine& L, const std::string& Key, const char* Meaning)
{
    std::int32_t Value = 0;
    if (const int Position = ParseInt32(ValueOf(L, Key), Value); Position != 0) {
        Fail(L, Position, Key, RefusedValue(L, Key, Meaning, "a whole number", Position));
        return 0;
    }
    return Value;
}

std::optional<std::uint8_t> KeywordOf(const KeyLine& L, const std::string& Key,
                                      const KeywordSet& Words)
{
    const std::string Value = ValueOf(L, Key);
    if (const auto Found = KeywordLookup(Words, Value)) return Found;
    if (Words.OtherwiseError != 0) {
        const std::string Given = WordOf(L, Key).empty() ? " is missing" : " is " + Quoted(Value);
        Fail(L, Words.OtherwiseError, Key,
             Quoted(Key) + Given + "; it must be " + KeywordList(Words) + ".");
    }
    if (Words.KeepOtherwise) return std::nullopt;
    return Words.Otherwise;
}

}  // namespace chk

}  // namespace tormola
