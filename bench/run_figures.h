// The figures that tell one run of a train from another: top speed, the
// times from standstill to 60 and 100 km/h, the stopping distance and time
// of the last stop with the speed it was braked from, the peak coupler
// forces, the energy drawn and the number of events. Gathered tick by tick
// from the bench (or from samples of a recording), so every front end shows
// the same figures for the same run and compares two runs alike.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tormola {

class TForm1;

// What the figures need of one tick.
struct TRunSample {
    double Time = 0.0;             // s, ticks x the timer interval
    double SpeedKmh = 0.0;         // the locomotive's speed, magnitude
    double Position = 0.0;         // m, the locomotive's position record
    int BrakeCtrlPos = 0;          // the locomotive's train-brake handle
    double Energy = 0.0;           // kWh the motors have drawn so far
    double PeakTension = 0.0;      // N, the largest of every coupling so far
    double PeakCompression = 0.0;  // N, magnitude
    std::size_t Events = 0;        // physical events so far
};

// The bench as it is after a tick.
TRunSample SampleRun(const TForm1& Bench);

enum class TRunFigure {
    TopSpeed,
    ZeroTo60,
    ZeroTo100,
    BrakedFrom,
    StoppingDistance,
    StoppingTime,
    PeakTension,
    PeakCompression,
    Energy,
    Events,
};

struct TRunFigureDef {
    TRunFigure Figure;
    const char* Name;  // "stopping distance"
    const char* Key;   // "stopping_distance": a column or dictionary key
    const char* Unit;  // "m"
};

// Every figure, in the order a table shows them.
const std::vector<TRunFigureDef>& RunFigureDefs();

// A train stands below this speed: the end of a stop, the start of a run
// from standstill.
inline constexpr double StandstillKmh = 0.01;

class TRunFigures {
public:
    // One tick's sample, in time order.
    void Add(const TRunSample& Sample);
    void AfterTick(const TForm1& Bench) { Add(SampleRun(Bench)); }

    // A figure of the run so far; empty when the run has none (no stop, 100
    // km/h never reached, no tick yet).
    //
    // A stop begins on the tick the train-brake handle leaves the running
    // and release positions (0 and below) while the train moves, and ends on
    // the first tick after it that the train stands; a release before it
    // abandons the stop. The figures are those of the last completed stop:
    // the distance the locomotive ran, the time it took, the speed on the
    // tick the brake was applied. The times to 60 and 100 km/h count from
    // the last tick the train stood (the start of the run when it never did)
    // to the first tick it reached the speed.
    std::optional<double> Value(TRunFigure Figure) const;
    std::size_t Samples() const { return Count; }

private:
    std::size_t Count = 0;
    TRunSample Last;
    double TopSpeed = 0.0;
    double StoodAt = 0.0;  // s, the last tick the train stood
    std::optional<double> ZeroTo60;
    std::optional<double> ZeroTo100;
    // The stop under way: where, when and how fast the brake was applied.
    std::optional<TRunSample> Braking;
    std::optional<double> BrakedFrom;
    std::optional<double> StoppingDistance;
    std::optional<double> StoppingTime;
};

// One figure of two runs side by side; Difference is B - A, when both have it.
struct TFigureComparison {
    const TRunFigureDef* Def = nullptr;
    std::optional<double> A;
    std::optional<double> B;
    std::optional<double> Difference;
};

// Every figure of two runs, in the order of RunFigureDefs.
std::vector<TFigureComparison> CompareRuns(const TRunFigures& A, const TRunFigures& B);

// A figure as a table shows it: forces in kN, one decimal for speeds,
// distances and forces, two for times and energy, events whole; "-" when
// empty.
std::string FigureText(const TRunFigureDef& Def, std::optional<double> Value);
// The unit of FigureText ("kN" for the forces).
const char* FigureTextUnit(const TRunFigureDef& Def);

// The comparison as an aligned text table: figure, unit, A, B, difference.
std::string ComparisonTable(const std::vector<TFigureComparison>& Rows, const std::string& NameA,
                            const std::string& NameB);

}  // namespace tormola
