// Warnings about a series-motor circuit that loads but cannot work as meant:
// current limits out of order, resistor rows that leave motors out, and a
// supply voltage above what the vehicle's protection lets through.
#include <cmath>
#include <string>

#include "chk_warnings.h"

namespace tormola {

using namespace chk_lint;

namespace {

bool SeriesMotorRead(const TLintInput& Input)
{
    return Input.Loaded && Input.Vehicle.EngineType == ElectricSeriesMotor;
}

// The editor line of a key on the lines of Marker; the marker's own line, or
// 1, when the key is absent.
std::int32_t LineOfKey(const TLintInput& Input, const char* Marker, const char* Key)
{
    const auto Places = KeyPlaces(Input.File, Marker, Key);
    if (!Places.empty()) return Input.File.EditorLineAt(Places.back().Word.Offset);
    const auto Lines = KeyPlaces(Input.File, Marker, "");
    return Lines.empty() ? 1 : Lines.back().Line->EditorLine;
}

// The editor line where row Row of the resistor list begins: the table's
// numbers follow the "RList:" line five to a row, in free format.
std::int32_t LineOfResistorRow(const TLintInput& Input, int Row)
{
    const auto& Lines = Input.File.Lines();
    std::size_t I = 0;
    while (I < Lines.size() &&
           (IsComment(Lines[I]) || Lines[I].Text.find("RList:") == std::string::npos))
        ++I;
    int Number = 0;
    for (++I; I < Lines.size(); ++I) {
        if (IsComment(Lines[I])) continue;
        for (const TWord& Word : WordsOf(Lines[I])) {
            if (Number == 5 * Row) return Input.File.EditorLineAt(Word.Offset);
            ++Number;
        }
    }
    return LineOfKey(Input, "RList:", "Size=");
}

}  // namespace

void CurrentLimitsOutOfOrder(const TLintInput& Input, TFindings& Findings)
{
    if (!SeriesMotorRead(Input)) return;
    const TMoverParameters& V = Input.Vehicle;
    struct TPair {
        const char* Max;
        const char* Min;
        std::int32_t MaxValue;
        std::int32_t MinValue;
    };
    const TPair Pairs[] = {{"ImaxLo=", "IminLo=", V.ImaxLo, V.IminLo},
                           {"ImaxHi=", "IminHi=", V.ImaxHi, V.IminHi}};
    for (const TPair& P : Pairs) {
        // An optional pair left out reads as 0 and 0.
        if (P.MaxValue == 0 && P.MinValue == 0) continue;
        if (P.MaxValue >= P.MinValue) continue;
        Findings.push_back({"", LineOfKey(Input, "Circuit:", P.Max), P.Max,
                            Quoted(P.Max) + " (overcurrent limit, " + std::to_string(P.MaxValue) +
                                " A) is below " + Quoted(P.Min) + " (relay current, " +
                                std::to_string(P.MinValue) +
                                " A): the overload relay trips before the automatic relay may step",
                            std::string("give ") + P.Max + " a current above " + P.Min});
    }
}

void RowsThatLeaveMotorsOut(const TLintInput& Input, TFindings& Findings)
{
    const TMoverParameters& V = Input.Vehicle;
    // Only individually driven axles have one motor each; row 1 is the
    // parameter check's own error.
    if (!SeriesMotorRead(Input) || V.AxleArrangement.find('o') == std::string::npos) return;
    for (int Row = 2; Row <= V.RListSize && V.RList.InRange(Row); ++Row) {
        const TResistorStep& R = V.RList[Row];
        const int Motors = R.Branches * R.SeriesMotors;
        if (R.Branches == 0 || Motors == V.NPoweredAxles) continue;
        Findings.push_back(
            {"", LineOfResistorRow(Input, Row), "RList:",
             "resistor row " + std::to_string(Row) + " connects " + std::to_string(Motors) +
                 " motors (" + std::to_string(R.Branches) +
                 (R.Branches == 1 ? " branch of " : " branches of ") +
                 std::to_string(R.SeriesMotors) + " in series), but the axle arrangement " +
                 V.AxleArrangement + " has " + std::to_string(V.NPoweredAxles) + " motors",
             "make branches times motors in series " + std::to_string(V.NPoweredAxles) +
                 " on every row that takes current"});
    }
}

void SupplyAboveMaxVoltage(const TLintInput& Input, TFindings& Findings)
{
    if (!SeriesMotorRead(Input)) return;
    const double MaxVoltage = Input.Vehicle.EnginePowerSource.MaxVoltage;
    if (!(MaxVoltage > 0.0) || !(MaxVoltage < Input.TrackVoltage)) return;
    const auto Whole = [](double Value) { return std::to_string(std::lround(Value)); };
    Findings.push_back({"", LineOfKey(Input, "Power:", "MaxVoltage="), "MaxVoltage=",
                        "\"MaxVoltage=" + Whole(MaxVoltage) + "\" is below the track's " +
                            Whole(Input.TrackVoltage) +
                            " V: the motors run above their voltage (the protection opens the main "
                            "switch above twice it)",
                        "run it on its own line with the console's \"track voltage " +
                            Whole(MaxVoltage) + "\" (check with --voltage " + Whole(MaxVoltage) +
                            "), or give MaxVoltage= the line's voltage"});
}

}  // namespace tormola
