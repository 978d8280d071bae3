// The words of the directives that make a test protocol of a script:
// `tick until CONDITION [max N] [or note]`, `press CAPTION N` and
// `result NAME QUANTITY [minus EARLIER]`, and the table of named results a
// run writes into "results.csv". Shared by the check of a script before it
// runs and by the runner.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quantities.h"

namespace tormola {

class TForm1;

// Ticks a `tick until` runs at most when its line gives no `max`: ten
// minutes of simulated time, longer than any start or stop of the example
// trains, short enough that a condition that never holds ends in a second.
inline constexpr std::uint64_t DefaultUntilMaxTicks = 30000;

enum class TComparison { Less, LessEqual, Equal, NotEqual, GreaterEqual, Greater };

// `tick until NAME OP NUMBER [max N] [or note]`, the blanks around OP
// optional ("0.SpeedKmh>=80" reads as "0.SpeedKmh >= 80").
struct TTickUntil {
    std::string Name;  // a quantity of the registry or a display field
    TComparison Comparison = TComparison::GreaterEqual;
    double Threshold = 0.0;
    std::string ThresholdText;  // as written
    std::uint64_t MaxTicks = DefaultUntilMaxTicks;
    bool NoteAtMax = false;  // `or note`: reaching max is a note, not an error
    // Name resolved once, so that each tick only reads it; empty for a
    // display field.
    std::optional<TQuantity> Quantity;

    // "0.SpeedKmh >= 80".
    std::string ConditionText() const;
    // Whether Value satisfies the comparison; a value that is no number
    // (a field without one) satisfies none.
    bool Holds(double Value) const;
};

// The words after `tick` (Args[0] is "until"): the script error of a
// malformed line or an unknown name (with the nearest names).
TResult ParseTickUntil(const std::vector<std::string>& Args, TTickUntil& Until);

// The value a condition compares, now: a quantity's value, or the number a
// display field begins with (NaN when it shows none). Fails when the
// quantity names a vehicle that is not in the train or the driver before
// Start.
TResult ConditionValue(const TForm1& Bench, const std::string& Name, double& Value);
// The same for the name of a parsed condition, read without resolving it.
TResult ConditionValue(const TForm1& Bench, const TTickUntil& Condition, double& Value);

// The most presses one `press` line makes: more than any handle has
// positions, few enough that a line never holds the bench for long.
inline constexpr std::uint64_t MostPresses = 1000;

// `press CAPTION [N]`: the count of presses (1 without N); the script error
// of a malformed count or one outside 1 to MostPresses.
TResult ParsePressCount(const std::vector<std::string>& Args, std::uint64_t& Count);

// `result NAME QUANTITY [minus EARLIER]`. NAME begins with a letter and holds
// letters, digits, "_", "-" and "." only, so that it stands in a CSV header
// as it is.
struct TResultWords {
    std::string Name;
    std::string Quantity;
    std::string Minus;  // an earlier result's name, or empty
};
TResult ParseResultWords(const std::vector<std::string>& Args, TResultWords& Words);

// `result NAME QUANTITY minus EARLIER`: Value - Earlier as the difference of
// the two numbers the results file writes, rounded to the decimals of the
// longer of their shortest forms, so that two tick times give the time
// between them as the trace shows it (114.34 - 80.94 is 33.4, not
// 33.400000000000006).
double DifferenceAsWritten(double Value, double Earlier);

// The figures a run reports with `result`, in the order their names first
// came; a name given again takes the later value.
class TRunResults {
public:
    void Set(const std::string& Name, double Value);
    std::optional<double> Find(const std::string& Name) const;
    bool Empty() const { return Figures.empty(); }

    // The results file of a folder: one header line of the names, one row a
    // run. A file that holds the same header gets this run's row appended; a
    // new file is written with the header first; a file with other columns
    // is left as it is (a failure saying why), so no table is lost or mixed;
    // a failure too when the file cannot be read or written.
    TResult Write(const std::string& FileName) const;

private:
    std::vector<std::pair<std::string, double>> Figures;
};

// The name of the results file in the working folder.
inline constexpr const char* ResultsFileName = "results.csv";

}  // namespace tormola
