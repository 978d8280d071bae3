// Warnings about values that load but describe no real vehicle: sizes that
// are not above 0, wheel sets that do not fit the track, and values that a
// rail vehicle can have but seldom does.
#include <charconv>
#include <cmath>

#include "chk_warnings.h"
#include "envelope.h"

namespace tormola {

using namespace chk_lint;

namespace {

// A value the model divides by or measures with: it must be above 0
// (AtLeastZero: it may also be 0).
struct TPhysicalValue {
    const char* Marker;
    const char* Key;
    const char* What;
    bool AtLeastZero;
    const char* Consequence;
};

const TPhysicalValue PhysicalValues[] = {
    {"Param.", "Vmax=", "maximum speed in km/h", false, "the automatic driver will not move it"},
    {"Dimensions:", "L=", "length over buffers in m", false,
     "the vehicles are placed and coupled by their lengths"},
    {"Dimensions:", "H=", "height in m", false, "the overturning test divides by it"},
    {"Dimensions:", "W=", "width in m", false, "the air drag grows with it"},
    {"Wheels:", "D=", "wheel diameter in m", false, "the wheel and motor speeds follow from it"},
    {"Wheels:", "Tw=", "track width in m", false, "the gauge and overturning tests use it"},
    {"Engine:", "nmax=", "maximum motor speed in rev/min", false,
     "the motor protection opens the main switch above it"},
    {"Engine:", "WindingRes=", "resistance of one motor's windings in ohm", true,
     "a negative resistance drives the motor current up instead of limiting it"},
    {"Circuit:", "CircuitRes=", "resistance of the motor circuit in ohm", true,
     "a negative resistance drives the motor current up instead of limiting it"},
    {"BuffCoupl.", "kC=", "coupling stiffness in kN/m", true, "a negative spring pushes apart"},
    {"BuffCoupl.", "kB=", "buffer stiffness in kN/m", true, "a negative spring pulls together"},
    {"BuffCoupl.", "FmaxC=", "coupling strength in kN", true, "the coupling breaks at once"},
    {"BuffCoupl1.", "kC=", "coupling stiffness in kN/m", true, "a negative spring pushes apart"},
    {"BuffCoupl1.", "kB=", "buffer stiffness in kN/m", true, "a negative spring pulls together"},
    {"BuffCoupl1.", "FmaxC=", "coupling strength in kN", true, "the coupling breaks at once"},
    {"BuffCoupl2.", "kC=", "coupling stiffness in kN/m", true, "a negative spring pushes apart"},
    {"BuffCoupl2.", "kB=", "buffer stiffness in kN/m", true, "a negative spring pulls together"},
    {"BuffCoupl2.", "FmaxC=", "coupling strength in kN", true, "the coupling breaks at once"},
};

// The shortest text that reads back as Value ("1.435").
std::string ShortNumber(double Value)
{
    char Buffer[32];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
    return std::string(Buffer, Result.ptr);
}

}  // namespace

void NonPhysicalValues(const TLintInput& Input, TFindings& Findings)
{
    for (const TPhysicalValue& Rule : PhysicalValues) {
        for (const TKeyPlace& Place : KeyPlaces(Input.File, Rule.Marker, Rule.Key)) {
            double Value = 0.0;
            // A value that is no number is the reader's error, or a warning of its own.
            if (ParseReal(ValueAfterEquals(Place.Word.Text), Value) != 0) continue;
            const bool Physical = Rule.AtLeastZero ? Value >= 0 : Value > 0;
            // A value the reader refuses is its error alone.
            const bool Refused = !Input.Loaded && Input.Vehicle.LoadDiagnostic.Key == Rule.Key;
            if (Physical || Refused) continue;
            Findings.push_back({"", Input.File.EditorLineAt(Place.Word.Offset), Rule.Key,
                                Quoted(Place.Word.Text) + " (" + Rule.What + ") is " +
                                    (Value < 0 ? "negative" : "0") + "; " + Rule.Consequence,
                                std::string("give the real value, ") +
                                    (Rule.AtLeastZero ? "0 or more" : "above 0")});
        }
    }
}

// The motion step derails a train whose wheel sets differ from the track's
// gauge by more than a tenth of their own width: on a fixed gauge that is
// the first tick.
void GaugeMismatch(const TLintInput& Input, TFindings& Findings)
{
    const TMoverParameters& V = Input.Vehicle;
    if (!Input.Loaded || V.CategoryFlag != 1) return;
    // The test fires with the chance threshold / difference each tick once
    // the difference is above the threshold; without wheel sets it never does.
    const double Threshold = V.TrackWidth / 10;
    const double Difference = std::fabs(Input.TrackGauge - V.TrackWidth);
    if (!(Threshold > 0 && Difference > Threshold)) return;
    const double PerCent = std::round(100 * Threshold / Difference);
    const std::vector<TKeyPlace> Places = KeyPlaces(Input.File, "Wheels:", "Tw=");
    if (Places.empty()) return;
    Findings.push_back(
        {"", Input.File.EditorLineAt(Places.back().Word.Offset), "Tw=",
         Quoted(Places.back().Word.Text) + " differs from the bench track's gauge of " +
             ShortNumber(Input.TrackGauge) +
             " m by more than a tenth of it; the gauge test derails the vehicle "
             "soon after start (a chance of " +
             ShortNumber(PerCent) + " % every tick)",
         "run it on its own gauge with the console's \"track gauge " + ShortNumber(V.TrackWidth) +
             "\" before start, or give Tw= the track's gauge"});
}

namespace {

// A value that a real rail vehicle can have but seldom does: most likely a
// slip of unit or of a digit. Lowest 0 means no lower bound.
struct TUsualRange {
    const char* Marker;
    const char* Key;
    const char* What;
    double Lowest;
    double Highest;
    const char* Usual;
};

const TUsualRange UsualRanges[] = {
    {"Param.", "M=", "mass in kg", 5000.0, 250000.0, "5 000 to 250 000 kg a vehicle"},
    {"Param.", "Vmax=", "maximum speed in km/h", 0.0, 350.0, "at most 350 km/h"},
    {"Dimensions:", "L=", "length over buffers in m", 5.0, 40.0, "5 to 40 m"},
    {"Wheels:", "D=", "wheel diameter in m", 0.6, 1.6, "0.6 to 1.6 m"},
    {"Engine:", "Ftmax=", "maximum tractive force in N", 0.0, 600000.0, "at most 600 000 N"},
};

// Whether Load refuses the vehicle for this key already (its envelope
// sentence begins with the quoted key).
bool RefusedFor(const TMoverParameters& V, const std::string& Key)
{
    for (const std::string& Finding : EnvelopeFindings(V))
        if (Finding.rfind(Quoted(Key), 0) == 0) return true;
    return false;
}

}  // namespace

void UnusualValues(const TLintInput& Input, TFindings& Findings)
{
    if (!Input.Loaded) return;
    for (const TUsualRange& Rule : UsualRanges) {
        if (RefusedFor(Input.Vehicle, Rule.Key)) continue;
        for (const TKeyPlace& Place : KeyPlaces(Input.File, Rule.Marker, Rule.Key)) {
            double Value = 0.0;
            if (ParseReal(ValueAfterEquals(Place.Word.Text), Value) != 0) continue;
            // Not above 0 is the non-physical warning's.
            if (!(Value > 0) || (Value >= Rule.Lowest && Value <= Rule.Highest)) continue;
            Findings.push_back({"", Input.File.EditorLineAt(Place.Word.Offset), Rule.Key,
                                Quoted(Place.Word.Text) + " (" + Rule.What + ") is " +
                                    (Value < Rule.Lowest ? "below" : "above") +
                                    " what rail vehicles usually have (" + Rule.Usual + ")",
                                "check its unit and digits; give the vehicle's real value"});
        }
    }
}

}  // namespace tormola
