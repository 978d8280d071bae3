// The key engine of characteristics files. A section's keys are a table of
// {key, member, conversion, meaning, scale}; ReadKeys walks such a table over
// one line. Only the rules that are not a plain conversion are code, in the
// section readers.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "mover.h"

namespace tormola {

namespace chk {

// How the value of a key is converted.
enum class Conv : std::uint8_t {
    RequiredReal,  // absent, empty or malformed: the read fails at the bad position, 0 stored
    RequiredInt,   // the same for an integer
    OptionalReal,  // errors ignored; absent gives 0
    OptionalInt,
    OptionalByte,  // the low 8 bits of the integer
    Text,          // stored unchanged, empty when absent
    Keyword,       // one word of a list
};

struct KeywordChoice {
    const char* Text;
    std::uint8_t Value;
};

// The words of a keyword key and what any other text (an absent key too)
// does: store Otherwise, or keep the field, and perhaps raise an error.
struct KeywordSet {
    std::span<const KeywordChoice> Choices;
    std::uint8_t Otherwise = 0;
    bool KeepOtherwise = false;
    std::int32_t OtherwiseError = 0;  // 0: another text is no error
};

std::optional<std::uint8_t> KeywordLookup(const KeywordSet& Words, const std::string& Text);
// "train, auto or ship"
std::string KeywordList(const KeywordSet& Words);

// A unit conversion applied to a number as it is stored: value x Multiply / Divide
// (a division stays a division, so km/h to m/s is exactly value / 3.6).
struct Scale {
    double Multiply = 1.0;
    double Divide = 1.0;
};

template <class Rec>
using FieldRef =
    std::variant<double Rec::*, std::int32_t Rec::*, std::uint8_t Rec::*, std::string Rec::*>;

template <class Rec>
struct KeySpec {
    const char* Key;      // key text with its "=", without a prefix
    FieldRef<Rec> Field;  // where the value goes
    Conv Kind;
    const char* Meaning;  // what the value is, for messages to the modeller
    Scale Factor = {};
    const KeywordSet* Words = nullptr;  // Conv::Keyword only
};

// A table entry whose conversion fits its member: reals into reals, numbers
// into numeric members, texts into texts, keywords into bytes.
template <class Rec>
constexpr bool Fits(const KeySpec<Rec>& K)
{
    return std::visit(
        [&](auto Member) {
            using T = std::remove_cvref_t<decltype(std::declval<Rec&>().*Member)>;
            switch (K.Kind) {
            case Conv::RequiredReal:
            case Conv::OptionalReal:
                return std::is_same_v<T, double>;
            case Conv::RequiredInt:
            case Conv::OptionalInt:
            case Conv::OptionalByte:
                return !std::is_same_v<T, std::string> && K.Factor.Multiply == 1.0 &&
                       K.Factor.Divide == 1.0;
            case Conv::Text:
                return std::is_same_v<T, std::string>;
            case Conv::Keyword:
                return std::is_same_v<T, std::uint8_t> && K.Words != nullptr;
            }
            return false;
        },
        K.Field);
}

template <class Rec, std::size_t N>
constexpr bool AllFit(const KeySpec<Rec> (&Keys)[N])
{
    for (const auto& K : Keys)
        if (!Fits(K)) return false;
    return true;
}

// How one read of a characteristics file stands: the line it has reached,
// the code of its failure (0 while it has none) and the description of that
// failure for the modeller. The read keeps it to itself while it goes on;
// the code and the line become the diagnostic's EndCode and LinesRead only
// when it ends.
//
// The code is not always the description's: a later misnumbered row of the
// motor table sets the code again without describing itself anew.
struct ReadOutcome {
    TLoadDiagnostic& Diagnostic;
    std::int32_t Line = 0;
    std::int32_t Code = 0;
    std::size_t LineStart = std::string::npos;  // offset of the line being read

    bool Failed() const { return Code != 0; }
};

// One line being read and the read it belongs to.
struct KeyLine {
    const std::string& Text;
    ReadOutcome& Outcome;
};

// The word of the line for Key ("M=80000"), empty when Key does not occur.
inline std::string WordOf(const KeyLine& L, const std::string& Key)
{
    return KeyWordOf(L.Text, Key);
}
inline std::string ValueOf(const KeyLine& L, const std::string& Key)
{
    return ValueAfterEquals(KeyWordOf(L.Text, Key));
}

// Makes Code the read's failure and describes it (key or marker concerned,
// the current line, a sentence for the modeller).
void Fail(const KeyLine& L, std::int32_t Code, const std::string& Key, std::string Message);
void Fail(ReadOutcome& Outcome, std::int32_t Code, const std::string& Key, std::string Message);

// The whole number a text is, also one beyond 32 bits (as the largest
// value of its sign); none for an empty or malformed text.
std::optional<std::int64_t> WholeNumberOf(const std::string& Text);
// A whole number that does not fit its field, and a value that cannot be
// negative: the key's failure with its own code.
void FailOutOfRange(const KeyLine& L, const std::string& Key, const char* Meaning,
                    const std::string& Value, std::int64_t Lowest, std::int64_t Highest);
void FailNegative(const KeyLine& L, const std::string& Key, const char* Meaning);

// The range of a whole-number member: a byte holds 0 to 255.
template <class Rec>
std::pair<std::int64_t, std::int64_t> FieldRange(const FieldRef<Rec>& Field)
{
    return std::visit(
        [](auto Member) -> std::pair<std::int64_t, std::int64_t> {
            using T = std::remove_cvref_t<decltype(std::declval<Rec&>().*Member)>;
            if constexpr (std::is_integral_v<T>)
                return {std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
            else
                return {std::numeric_limits<std::int64_t>::min(),
                        std::numeric_limits<std::int64_t>::max()};
        },
        Field);
}

// The checked conversions of required keys: on failure the read's code is
// the bad position and the failure is described; on success the read's
// code stays.
double RequiredReal(const KeyLine& L, const std::string& Key, const char* Meaning);
std::int32_t RequiredInt(const KeyLine& L, const std::string& Key, const char* Meaning);
// A keyword key: the value of its word, or the set's answer for another text
// (std::nullopt: keep the field), raising the set's error when it has one.
std::optional<std::uint8_t> KeywordOf(const KeyLine& L, const std::string& Key,
                                      const KeywordSet& Words);

template <class Rec, class Number>
void StoreNumber(Rec& R, const FieldRef<Rec>& Field, Number Value)
{
    std::visit(
        [&](auto Member) {
            using T = std::remove_cvref_t<decltype(R.*Member)>;
            if constexpr (!std::is_same_v<T, std::string>) R.*Member = static_cast<T>(Value);
        },
        Field);
}

// Reads one key of the table into R; Prefix goes in front of the key text.
template <class Rec>
void ReadKey(const KeyLine& L, Rec& R, const KeySpec<Rec>& K, const std::string& Prefix = {})
{
    const std::string Key = Prefix + K.Key;
    switch (K.Kind) {
    case Conv::RequiredReal:
        StoreNumber(R, K.Field,
                    RequiredReal(L, Key, K.Meaning) * K.Factor.Multiply / K.Factor.Divide);
        break;
    case Conv::RequiredInt: {
        const std::int32_t Value = RequiredInt(L, Key, K.Meaning);
        const auto [Lowest, Highest] = FieldRange(K.Field);
        if (Value < Lowest || Value > Highest)
            FailOutOfRange(L, Key, K.Meaning, ValueOf(L, Key), Lowest, Highest);
        StoreNumber(R, K.Field, Value);
        break;
    }
    case Conv::OptionalReal:
        StoreNumber(R, K.Field,
                    StrToRealQuiet(ValueOf(L, Key)) * K.Factor.Multiply / K.Factor.Divide);
        break;
    case Conv::OptionalInt:
        StoreNumber(R, K.Field, StrToIntQuiet(ValueOf(L, Key)));
        break;
    case Conv::OptionalByte: {
        // A malformed value quietly gives 0; a number beyond the byte is an
        // error rather than its low 8 bits.
        const std::string Value = ValueOf(L, Key);
        if (const auto Number = WholeNumberOf(Value); Number && (*Number < 0 || *Number > 255))
            FailOutOfRange(L, Key, K.Meaning, Value, 0, 255);
        StoreNumber(R, K.Field, StrToByteQuiet(Value));
        break;
    }
    case Conv::Text:
        R.*std::get<std::string Rec::*>(K.Field) = ValueOf(L, Key);
        break;
    case Conv::Keyword:
        if (const auto Value = KeywordOf(L, Key, *K.Words)) StoreNumber(R, K.Field, *Value);
        break;
    }
}

template <class Rec>
void ReadKeys(const KeyLine& L, Rec& R, std::span<const KeySpec<Rec>> Keys,
              const std::string& Prefix = {})
{
    for (const auto& K : Keys) ReadKey(L, R, K, Prefix);
}

}  // namespace chk

}  // namespace tormola
