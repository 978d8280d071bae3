#include "envelope.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "chk_lint.h"

namespace tormola {

namespace {

// One bound of the table: a value of the vehicle with the file's key, in the
// file's unit (Scale turns the stored value back into it), and the range
// inside which it can describe a real vehicle. Unset is a value the vehicle
// keeps when its file does not give it (0 for "not given"), which is
// accepted as such.
struct TBound {
    const char* Key;
    const char* What;
    double (*Value)(const TMoverParameters& V);
    double Scale;
    double Lowest;
    double Highest;
    bool ZeroMeansUnset;
};

template <int C>
const TCoupler& Coupler(const TMoverParameters& V)
{
    return V.Couplers[C];
}

const TBound Bounds[] = {
    {"M=", "the mass in kg", [](const TMoverParameters& V) { return V.Mass; }, 1.0, 10.0, 5e6,
     false},
    {"L=", "the length over buffers in m", [](const TMoverParameters& V) { return V.Dim.Length; },
     1.0, 0.5, 100.0, false},
    {"Vmax=", "the maximum speed in km/h", [](const TMoverParameters& V) { return V.Vmax; }, 3.6,
     0.0, 1000.0, false},
    {"D=", "the wheel diameter in m", [](const TMoverParameters& V) { return V.WheelDiameter; },
     1.0, 0.3, 3.0, true},
    {"Ftmax=", "the maximum tractive force in N", [](const TMoverParameters& V) { return V.Ftmax; },
     1.0, 0.0, 5e6, false},
    {"DmaxC=", "the coupling's stretch limit in m",
     [](const TMoverParameters& V) { return Coupler<1>(V).DmaxC; }, 1.0, 0.0, 10.0, false},
    {"DmaxB=", "the buffers' travel limit in m",
     [](const TMoverParameters& V) { return Coupler<1>(V).DmaxB; }, 1.0, 0.0, 10.0, false},
    {"DmaxC=", "the coupling's stretch limit in m",
     [](const TMoverParameters& V) { return Coupler<2>(V).DmaxC; }, 1.0, 0.0, 10.0, false},
    {"DmaxB=", "the buffers' travel limit in m",
     [](const TMoverParameters& V) { return Coupler<2>(V).DmaxB; }, 1.0, 0.0, 10.0, false},
    {"FmaxC=", "the coupling strength in kN",
     [](const TMoverParameters& V) { return Coupler<1>(V).FmaxC; }, 0.001, -1e300, 1e6, false},
    {"FmaxB=", "the buffers' force rating in kN",
     [](const TMoverParameters& V) { return Coupler<1>(V).FmaxB; }, 0.001, -1e300, 1e6, false},
    {"FmaxC=", "the coupling strength in kN",
     [](const TMoverParameters& V) { return Coupler<2>(V).FmaxC; }, 0.001, -1e300, 1e6, false},
    {"FmaxB=", "the buffers' force rating in kN",
     [](const TMoverParameters& V) { return Coupler<2>(V).FmaxB; }, 0.001, -1e300, 1e6, false},
};

// The motor table's columns and their ranges; every row of the table is
// looked at (the rows a file does not give stay 0).
struct TMotorBound {
    const char* What;
    double TMotorParams::*Field;
    double Highest;
};
const TMotorBound MotorBounds[] = {
    {"moment factor", &TMotorParams::MomentFactor, 1000.0},
    {"moment saturation current", &TMotorParams::MomentSatCurrent, 100000.0},
    {"emf factor", &TMotorParams::EmfFactor, 10000.0},
    {"emf saturation current", &TMotorParams::EmfSatCurrent, 100000.0},
};

std::string Number(double Value)
{
    char Buffer[32];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
    return std::string(Buffer, Result.ptr);
}

bool Inside(double Value, double Lowest, double Highest)
{
    return Value >= Lowest && Value <= Highest;  // false for NaN
}

std::string Range(double Lowest, double Highest)
{
    if (Lowest <= -1e300) return "at most " + Number(Highest);
    return "from " + Number(Lowest) + " to " + Number(Highest);
}

}  // namespace

std::vector<std::string> EnvelopeFindings(const TMoverParameters& V)
{
    std::vector<std::string> Findings;
    for (const TBound& B : Bounds) {
        const double Stored = B.Value(V);
        if (B.ZeroMeansUnset && Stored == 0.0) continue;
        const double Value = Stored * B.Scale;
        if (Inside(Value, B.Lowest, B.Highest)) continue;
        // Both couplers of one "BuffCoupl." line: one sentence.
        const std::string Sentence = "\"" + std::string(B.Key) + "\" " + Number(Value) + " (" +
                                     B.What + ") is outside the physical range, " +
                                     Range(B.Lowest, B.Highest) + ".";
        if (std::find(Findings.begin(), Findings.end(), Sentence) == Findings.end())
            Findings.push_back(Sentence);
    }
    for (int Row = 0; Row <= 8; ++Row) {
        for (const TMotorBound& M : MotorBounds) {
            const double Value = V.MotorParamTable[Row].*M.Field;
            if (Inside(Value, 0.0, M.Highest)) continue;
            Findings.push_back("the motor table's row " + std::to_string(Row) + " gives a " +
                               M.What + " of " + Number(Value) + ", outside the physical range, " +
                               Range(0.0, M.Highest) + ".");
        }
    }
    return Findings;
}

std::vector<std::string> LoadRefusals(const TMoverParameters& V)
{
    std::vector<std::string> Refusals = ParameterCheckFindings(V);
    for (std::string& Finding : EnvelopeFindings(V)) Refusals.push_back(std::move(Finding));
    return Refusals;
}

bool AcceptReadVehicle(TMoverParameters& V)
{
    // The check runs first and always: it sets the starting state.
    const bool Checked = V.CheckVehicleParameters(true);
    return EnvelopeFindings(V).empty() && Checked;
}

}  // namespace tormola
