/*
 * Turns the words of `tick until`, `press` and `result` into checked values, reads and compares
 * the value a condition waits for, and keeps and writes the figures of a run. The parsers need no
 * bench; they check names against the lists of fields and quantities. ParseTickUntil stores the
 * resolved quantity in the condition, ConditionValue then reads it or a field's text from the
 * bench, and Holds compares the number with the threshold. TRunResults holds the figures until
 * Write puts them in the table. DifferenceAsWritten and Write both go through CsvNumber, so a
 * difference agrees with the numbers in the file.
 */
#include "protocol.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "mctools.h"
#include "quantities.h"
#include "script_runner.h"
#include "trace.h"
#include "unit1.h"

namespace tormola {

namespace {

// One table serves both ways: ParseTickUntil goes from symbol to comparison, SymbolOf back again.
struct TComparisonSymbol {
    const char* Symbol;
    TComparison Comparison;
};

// Two-character symbols first, so that "<=" is not read as "<".
constexpr TComparisonSymbol Comparisons[] = {
    {"<=", TComparison::LessEqual}, {">=", TComparison::GreaterEqual}, {"==", TComparison::Equal},
    {"!=", TComparison::NotEqual},  {"<", TComparison::Less},          {">", TComparison::Greater},
};

const char* SymbolOf(TComparison Comparison)
{
    for (const TComparisonSymbol& Entry : Comparisons)
        if (Entry.Comparison == Comparison) return Entry.Symbol;
    return "?";
}

// Digits only: from_chars takes no blank and no sign for an unsigned number, and fails when 64
// bits are too few. "12x" returns false but has already set Value to 12, so Value counts only
// after true.
bool IsCount(const std::string& Text, std::uint64_t& Value)
{
    if (Text.empty()) return false;
    const char* End = Text.data() + Text.size();
    const auto [Ptr, Ec] = std::from_chars(Text.data(), End, Value);
    return Ec == std::errc() && Ptr == End;
}

bool IsFiniteNumber(const std::string& Text, double& Value)
{
    // strtod would skip leading blanks, so they are refused first.
    if (Text.empty() || Text.front() == ' ' || Text.front() == '\t') return false;
    char* End = nullptr;
    Value = std::strtod(Text.c_str(), &End);
    return End == Text.c_str() + Text.size() && std::isfinite(Value);
}

constexpr const char* UntilUsage =
    "tick until takes NAME OP NUMBER [max N] [or note], OP one of < <= == != >= >";

}  // namespace

std::string TTickUntil::ConditionText() const
{
    // Uses the threshold as written, so "80.0" is not shown as "80".
    return Name + " " + SymbolOf(Comparison) + " " + ThresholdText;
}

bool TTickUntil::Holds(double Value) const
{
    // Needed for != above all: NaN != 80 is true in C++, so a field without a number would meet
    // the condition at once.
    if (std::isnan(Value)) return false;
    switch (Comparison) {
    case TComparison::Less:
        return Value < Threshold;
    case TComparison::LessEqual:
        return Value <= Threshold;
    case TComparison::Equal:
        // Exact equality of doubles: a field showing "80.000" equals 80, a quantity of 79.9999
        // does not.
        return Value == Threshold;
    case TComparison::NotEqual:
        return Value != Threshold;
    case TComparison::GreaterEqual:
        return Value >= Threshold;
    case TComparison::Greater:
        break;
    }
    return Value > Threshold;
}

// Until is filled step by step, so after a failure it may hold half a condition and must not be
// used.
TResult ParseTickUntil(const std::vector<std::string>& Args, TTickUntil& Until)
{
    const auto Malformed = [](std::string Text) {
        return Failure(TFailure::Syntax, std::move(Text));
    };
    // The condition is every word before "max" or "or", read as one text.
    std::size_t End = 1;
    while (End < Args.size() && Args[End] != "max" && Args[End] != "or") ++End;
    // The words are joined without blanks, so "0.SpeedKmh >= 80" and "0.SpeedKmh>=80" become the
    // same text.
    std::string Condition;
    for (std::size_t I = 1; I < End; ++I) Condition += Args[I];
    std::size_t At = std::string::npos;
    const TComparisonSymbol* Found = nullptr;
    for (const TComparisonSymbol& Entry : Comparisons) {
        const std::size_t Where = Condition.find(Entry.Symbol);
        // The leftmost symbol wins, and at the same place the one earlier in the table. In
        // "0.SpeedKmh>=80" both ">=" and ">" are found at 10; the second is not further left, so
        // ">=" stays and the threshold is "80".
        if (Where != std::string::npos && (Found == nullptr || Where < At)) {
            At = Where;
            Found = &Entry;
        }
    }
    if (Found == nullptr) return Malformed(UntilUsage);
    Until.Name = Condition.substr(0, At);
    Until.Comparison = Found->Comparison;
    Until.ThresholdText = Condition.substr(At + std::string(Found->Symbol).size());
    // Refuses a condition with one side missing, such as ">=80".
    if (Until.Name.empty() || Until.ThresholdText.empty()) return Malformed(UntilUsage);
    if (!IsFiniteNumber(Until.ThresholdText, Until.Threshold))
        return Malformed("malformed number \"" + Until.ThresholdText + "\" in tick until");
    if (TResult NameProblem = NameError(Until.Name); !NameProblem) return NameProblem;
    const auto& Fields = TForm1::FieldNames();
    // ConditionValue prefers Quantity to Name, so one left from an earlier parse would be read in
    // place of a field.
    Until.Quantity.reset();
    if (std::find(Fields.begin(), Fields.end(), Until.Name) == Fields.end()) {
        TQuantity Quantity;
        if (TResult Unknown = ResolveQuantity(Until.Name, Quantity); !Unknown) return Unknown;
        Until.Quantity = std::move(Quantity);
    }
    // The rest: "max N", then "or note", each at most once, in that order.
    Until.MaxTicks = DefaultUntilMaxTicks;
    Until.NoteAtMax = false;
    // End stands at the first "max" or "or". "or note max 5" therefore takes "or note" and leaves
    // "max 5" over, which the last test refuses.
    std::size_t I = End;
    if (I < Args.size() && Args[I] == "max") {
        // The test for a missing word comes first, so Args[I + 1] is read only when it exists.
        if (I + 1 >= Args.size() || !IsCount(Args[I + 1], Until.MaxTicks) || Until.MaxTicks == 0)
            return Malformed("malformed max \"" +
                             (I + 1 < Args.size() ? Args[I + 1] : std::string()) +
                             "\": tick until takes max and a count of ticks from 1");
        I += 2;
    }
    if (I < Args.size() && Args[I] == "or") {
        if (I + 1 >= Args.size() || Args[I + 1] != "note")
            return Malformed("tick until ends with \"or note\" or nothing");
        Until.NoteAtMax = true;
        I += 2;
    }
    if (I != Args.size()) return Malformed(UntilUsage);
    return Succeeded();
}

namespace {

// Turns an empty value into a failure that gives the reason; Value is then left as it was.
TResult QuantityValue(const TForm1& Bench, const TQuantity& Quantity, double& Value)
{
    const std::optional<double> Now = Quantity.Value(Bench.Train);
    if (!Now)
        return Failure(TFailure::WrongState,
                       Quantity.Scope == TQuantityScope::Driver
                           ? Quantity.Name + " has no value: the driver exists from Start on"
                           : Quantity.Name + " has no value: no such vehicle in the train",
                       Quantity.Name);
    Value = *Now;
    return Succeeded();
}

}  // namespace

TResult ConditionValue(const TForm1& Bench, const TTickUntil& Condition, double& Value)
{
    // A condition without a stored quantity names a display field, which the overload by name
    // reads.
    if (Condition.Quantity) return QuantityValue(Bench, *Condition.Quantity, Value);
    return ConditionValue(Bench, Condition.Name, Value);
}

TResult ConditionValue(const TForm1& Bench, const std::string& Name, double& Value)
{
    if (Bench.HasField(Name)) {
        // The number a field's text begins with ("  80.000 km/h", "1").
        const std::string Text = Bench.FieldText(Name);
        const char* Begin = Text.c_str();
        char* End = nullptr;
        // strtod skips the padding in front and stops at the unit. A text without a number leaves
        // End at Begin and gives NaN with success, which Holds then answers with false.
        Value = std::strtod(Begin, &End);
        if (End == Begin) Value = std::numeric_limits<double>::quiet_NaN();
        return Succeeded();
    }
    TQuantity Quantity;
    if (TResult Unknown = ResolveQuantity(Name, Quantity); !Unknown) return Unknown;
    return QuantityValue(Bench, Quantity, Value);
}

TResult ParsePressCount(const std::vector<std::string>& Args, std::uint64_t& Count)
{
    // Set before the checks, so a line without N passes the range test. An out-of-range count thus
    // always comes from Args[1], which the message may use.
    Count = 1;
    if (Args.size() == 2 && !IsCount(Args[1], Count))
        return Failure(TFailure::Syntax, "malformed press count \"" + Args[1] + "\"");
    if (Args.empty() || Args.size() > 2)
        return Failure(TFailure::Syntax, "press takes one caption and a count of presses");
    // Presses run between two ticks and no signal stops them.
    if (Count < 1 || Count > MostPresses)
        return Failure(TFailure::OutOfRange,
                       "press count " + Args[1] + " outside 1 to " + std::to_string(MostPresses));
    return Succeeded();
}

TResult ParseResultWords(const std::vector<std::string>& Args, TResultWords& Words)
{
    if (Args.size() != 2 && !(Args.size() == 4 && Args[2] == "minus"))
        return Failure(TFailure::Syntax, "result takes NAME QUANTITY [minus EARLIER]");
    // Plain ASCII ranges, independent of the locale. Commas, quotes and blanks are left out
    // because they would need quoting in the CSV header.
    const auto IsNameChar = [](char C) {
        return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') ||
               C == '_' || C == '-' || C == '.';
    };
    // Words 0 and 3 are NAME and EARLIER and follow the same rule; word 3 is there only with
    // "minus". Whether EARLIER was ever reported is not checked here.
    for (std::size_t I : {std::size_t{0}, std::size_t{3}}) {
        if (I >= Args.size()) continue;
        const std::string& Name = Args[I];
        const bool Letter = !Name.empty() && ((Name[0] >= 'A' && Name[0] <= 'Z') ||
                                              (Name[0] >= 'a' && Name[0] <= 'z'));
        bool Plain = Letter;
        for (const char C : Name) Plain = Plain && IsNameChar(C);
        if (!Plain)
            return Failure(TFailure::Syntax,
                           "malformed result name \"" + Name +
                               "\": a letter, then letters, digits, _ - and . only",
                           Name);
    }
    // Resolved only to refuse an unknown name early; Words keeps the text.
    TQuantity Quantity;
    if (TResult Unknown = ResolveQuantity(Args[1], Quantity); !Unknown) return Unknown;
    Words.Name = Args[0];
    Words.Quantity = Args[1];
    Words.Minus = Args.size() == 4 ? Args[3] : std::string();
    return Succeeded();
}

double DifferenceAsWritten(double Value, double Earlier)
{
    // Returned unrounded when an operand is not finite or is written with an exponent. Otherwise
    // 0.3 - 0.1, in doubles 0.19999999999999998, is rounded to one decimal and gives 0.2.
    const double Difference = Value - Earlier;
    int Decimals = 0;
    for (const double Operand : {Value, Earlier}) {
        const std::string Text = CsvNumber(Operand);
        // An exponent form gives no count of decimals to round to.
        if (Text.find_first_of("eE") != std::string::npos || !std::isfinite(Operand))
            return Difference;
        const std::size_t Point = Text.find('.');
        if (Point != std::string::npos)
            Decimals = std::max(Decimals, static_cast<int>(Text.size() - Point - 1));
    }
    // The largest double has 309 digits before the point; with sign, point and closing zero that
    // leaves room for 88 decimals.
    char Rounded[400];
    std::snprintf(Rounded, sizeof Rounded, "%.*f", Decimals, Difference);
    return std::strtod(Rounded, nullptr);
}

void TRunResults::Set(const std::string& Name, double Value)
{
    // A known name keeps its place and only its figure changes. The order matters, since Write
    // compares the header as one text.
    for (auto& [Known, Figure] : Figures) {
        if (Known != Name) continue;
        Figure = Value;
        return;
    }
    Figures.emplace_back(Name, Value);
}

std::optional<double> TRunResults::Find(const std::string& Name) const
{
    for (const auto& [Known, Figure] : Figures)
        if (Known == Name) return Figure;
    return std::nullopt;
}

TResult TRunResults::Write(const std::string& FileName) const
{
    std::string Header;
    std::string Row;
    // Header and row grow in the same loop, so their columns match: v = 80 and s = 12.5 give "v,s"
    // and "80,12.5".
    for (const auto& [Name, Figure] : Figures) {
        Header += (Header.empty() ? "" : ",") + Name;
        if (!Row.empty()) Row += ',';
        Row += CsvNumber(Figure);
    }
    // The header the file holds already, if any: its first line.
    TTextReader Existing;
    std::string Held;
    bool HasHeader = false;
    // A missing or empty file leaves HasHeader false and is written as a new table.
    if (Existing.Open(FileName) == FileOk && Existing.Peek() >= 0) {
        // A file with anything in it is a table of its own.
        for (int C = Existing.ReadChar(); C >= 0 && C != '\r' && C != '\n'; C = Existing.ReadChar())
            Held += static_cast<char>(C);
        HasHeader = true;
    }
    // The names must agree in order too: a file with "a,b" does not take a row of "b,a".
    if (HasHeader && Held != Header)
        return Failure(TFailure::CheckFailed,
                       "\"" + FileName + "\" holds the columns " + Held + "; this run's are " +
                           Header + ": its row is not written (move the file away for a new table)",
                       FileName);
    TTextWriter File;
    const int Opened = HasHeader ? File.Append(FileName) : File.Create(FileName);
    if (Opened != FileOk)
        return Failure(TFailure::CannotOpen, "cannot write \"" + FileName + "\"", FileName);
    if (!HasHeader) File.WriteText(Header + "\n");
    const int Written = File.WriteText(Row + "\n");
    // Close stands first in the test so that it is called even when writing the row failed.
    if (File.Close() != FileOk || Written != FileOk)
        return Failure(TFailure::InputOutput, "input/output error writing \"" + FileName + "\"",
                       FileName);
    return Succeeded();
}

}  // namespace tormola
