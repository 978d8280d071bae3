/*
 * Reduces a run to a handful of figures and sets two runs side by side as text. SampleRun copies
 * what is needed from the bench, Add folds the samples into the running state, and Value reads a
 * figure out of it. CompareRuns walks Defs to pair the figures of two runs, and ComparisonTable
 * prints the pairs through FigureText. The samples must come in time order, since stops and times
 * depend on the previous sample and the totals are taken from the last one.
 */
#include "run_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "forces.h"
#include "unit1.h"

namespace tormola {

namespace {

// The order here is the order of the rows in CompareRuns, whose results keep pointers into this
// table. The unit "s" also selects two decimals in FigureText, so a new time figure gets them from
// its unit.
const std::vector<TRunFigureDef> Defs = {
    {TRunFigure::TopSpeed, "top speed", "top_speed", "km/h"},
    {TRunFigure::ZeroTo60, "0-60 km/h", "time_to_60", "s"},
    {TRunFigure::ZeroTo100, "0-100 km/h", "time_to_100", "s"},
    {TRunFigure::BrakedFrom, "braked from", "braked_from", "km/h"},
    {TRunFigure::StoppingDistance, "stopping distance", "stopping_distance", "m"},
    {TRunFigure::StoppingTime, "stopping time", "stopping_time", "s"},
    {TRunFigure::PeakTension, "peak tension", "peak_tension", "N"},
    {TRunFigure::PeakCompression, "peak compression", "peak_compression", "N"},
    {TRunFigure::Energy, "energy drawn", "energy", "kWh"},
    {TRunFigure::Events, "events", "events", "-"},
};

// Strictly below the limit: exactly 0.01 km/h still counts as moving.
bool Standing(const TRunSample& S)
{
    return S.SpeedKmh < StandstillKmh;
}

bool Braked(const TRunSample& S)
{
    return S.BrakeCtrlPos > 0;
}

// The time from one tick to a later one, to the millisecond the timer
// interval is given in: as exact as the times of a trace (37.42 s, not
// 37.419999999999995).
double TimeBetween(double From, double To)
{
    return std::round((To - From) * 1000.0) / 1000.0;
}

// Forces are held in N and shown in kN. FigureText and FigureTextUnit both ask here, so the number
// and its unit change together.
bool IsForce(const TRunFigureDef& Def)
{
    return Def.Figure == TRunFigure::PeakTension || Def.Figure == TRunFigure::PeakCompression;
}

}  // namespace

TRunSample SampleRun(const TForm1& Bench)
{
    TRunSample S;
    S.Time = Bench.Train.TickTime();
    // With no vehicles the speed, position and handle keep their zero defaults.
    if (Bench.Train.VehicleCount > 0) {
        const TMoverParameters& Loco = *Bench.Train.Vehicles[0];
        S.SpeedKmh = std::fabs(Loco.SpeedKmh);
        S.Position = Bench.Train.Locations[0].X;
        S.BrakeCtrlPos = Loco.BrakeCtrlPos;
    }
    S.Energy = Bench.Train.Energy;
    // The maxima start from 0, so a train without couplings reports 0 for both peaks.
    for (const TCouplingExtremes& E : Bench.Train.InTrainForces.Couplings()) {
        S.PeakTension = std::max(S.PeakTension, E.PeakTension);
        S.PeakCompression = std::max(S.PeakCompression, E.PeakCompression);
    }
    S.Events = Bench.Events.size();
    return S;
}

const std::vector<TRunFigureDef>& RunFigureDefs()
{
    return Defs;
}

// Last and Count describe the previous sample until the two final lines, and the start of a stop
// relies on that. With the handle at 0 at 10.0 s and at 1 at 10.1 s, the stop counts from 10.0 s.
// A handle left applied through a standstill starts no new stop when the train moves again.
void TRunFigures::Add(const TRunSample& S)
{
    // The stop under way ends at standstill, or is abandoned by a release.
    if (Braking && Standing(S)) {
        // Standstill is tested before release, so a handle let go on the very tick the train
        // stands still completes the stop. Braked from 80 km/h at 100 m and 10 s, standing at 420
        // m and 40 s, it gives 80, 320 and 30; fabs does the same for a train running backward.
        BrakedFrom = Braking->SpeedKmh;
        StoppingDistance = std::fabs(S.Position - Braking->Position);
        StoppingTime = TimeBetween(Braking->Time, S.Time);
        Braking.reset();
    } else if (Braking && !Braked(S)) {
        Braking.reset();
    }
    // A brake applied on this tick, or on the first tick seen, while moving;
    // the stop is measured from the sample before it when there is one, the
    // last instant the brake was off.
    if (!Braking && Braked(S) && !Standing(S) && (Count == 0 || !Braked(Last)))
        Braking = Count == 0 ? S : Last;

    // Updated before the times are taken, so a stop short of 60 km/h restarts the count.
    if (Standing(S)) StoodAt = S.Time;
    TopSpeed = std::max(TopSpeed, S.SpeedKmh);
    // Set once and then kept. Last standing at 5.0 s and first at 60 or more at 42.42 s gives
    // 37.42; a later, quicker start does not replace it.
    if (!ZeroTo60 && S.SpeedKmh >= 60.0) ZeroTo60 = TimeBetween(StoodAt, S.Time);
    if (!ZeroTo100 && S.SpeedKmh >= 100.0) ZeroTo100 = TimeBetween(StoodAt, S.Time);
    Last = S;
    ++Count;
}

std::optional<double> TRunFigures::Value(TRunFigure Figure) const
{
    // Without this an unused object would report its initial top speed of 0 as a real figure.
    if (Count == 0) return std::nullopt;
    switch (Figure) {
    case TRunFigure::TopSpeed:
        return TopSpeed;
    case TRunFigure::ZeroTo60:
        return ZeroTo60;
    case TRunFigure::ZeroTo100:
        return ZeroTo100;
    case TRunFigure::BrakedFrom:
        return BrakedFrom;
    case TRunFigure::StoppingDistance:
        return StoppingDistance;
    case TRunFigure::StoppingTime:
        return StoppingTime;
    // The peaks, the energy and the events are running totals already in each sample, so the last
    // one holds the figure for the whole run.
    case TRunFigure::PeakTension:
        return Last.PeakTension;
    case TRunFigure::PeakCompression:
        return Last.PeakCompression;
    case TRunFigure::Energy:
        return Last.Energy;
    case TRunFigure::Events:
        break;
    }
    return static_cast<double>(Last.Events);
}

std::vector<TFigureComparison> CompareRuns(const TRunFigures& A, const TRunFigures& B)
{
    std::vector<TFigureComparison> Rows;
    for (const TRunFigureDef& Def : Defs) {
        TFigureComparison Row;
        Row.Def = &Def;
        Row.A = A.Value(Def.Figure);
        Row.B = B.Value(Def.Figure);
        // Stays empty when either run lacks the figure, rather than counting the gap as 0. Times
        // of 37.42 and 35.10 give -2.32: B was quicker.
        if (Row.A && Row.B) Row.Difference = *Row.B - *Row.A;
        Rows.push_back(Row);
    }
    return Rows;
}

const char* FigureTextUnit(const TRunFigureDef& Def)
{
    return IsForce(Def) ? "kN" : Def.Unit;
}

std::string FigureText(const TRunFigureDef& Def, std::optional<double> Value)
{
    if (!Value) return "-";
    double Shown = *Value;
    int Decimals = 1;
    if (IsForce(Def)) Shown /= 1000.0;
    if (Def.Figure == TRunFigure::Events) Decimals = 0;
    // Compared as a string_view, because comparing the bare pointers would not compare the text.
    if (std::string_view(Def.Unit) == "s" || Def.Figure == TRunFigure::Energy) Decimals = 2;
    char Text[64];
    // A force of 123456 N comes out as 123.5, while a difference of -0.04 km/h comes out as "-0.0"
    // and loses its sign below.
    std::snprintf(Text, sizeof Text, "%.*f", Decimals, Shown);
    // "-0.0" of a difference that rounds to nothing reads as no difference.
    if (std::string_view(Text).find_first_not_of("-0.") == std::string_view::npos && Text[0] == '-')
        return Text + 1;
    return Text;
}

std::string ComparisonTable(const std::vector<TFigureComparison>& Rows, const std::string& NameA,
                            const std::string& NameB)
{
    // The headings are a row like the others, so long run names widen their columns. A new column
    // needs a cell both here and in the loop, because Widths is sized from this row.
    std::vector<std::vector<std::string>> Cells = {{"figure", "unit", NameA, NameB, "difference"}};
    for (const TFigureComparison& Row : Rows)
        Cells.push_back({Row.Def->Name, FigureTextUnit(*Row.Def), FigureText(*Row.Def, Row.A),
                         FigureText(*Row.Def, Row.B), FigureText(*Row.Def, Row.Difference)});
    std::vector<std::size_t> Widths(Cells[0].size(), 0);
    for (const auto& Line : Cells)
        for (std::size_t I = 0; I < Line.size(); ++I)
            Widths[I] = std::max(Widths[I], Line[I].size());
    std::string Table;
    for (const auto& Line : Cells) {
        std::string Text;
        for (std::size_t I = 0; I < Line.size(); ++I) {
            // Names to the left, figures to the right.
            const std::string Pad(Widths[I] - Line[I].size(), ' ');
            Text += I == 0 ? "" : "  ";
            // With a column 10 wide, "-2.3" gets six spaces in front.
            Text += I < 2 ? Line[I] + Pad : Pad + Line[I];
        }
        Table += Text.substr(0, Text.find_last_not_of(' ') + 1) + "\n";
    }
    return Table;
}

}  // namespace tormola
