// Divergence of the model: after every motion pass the bench looks at every
// running value of the train, and the first one that is no longer a finite
// number stops the run, with one message saying when, where, what and the
// likely cause. Loading warns beforehand of couplings that the time step
// cannot follow.
#include <cmath>
#include <cstdio>
#include <string>

#include "coupler_stability.h"
#include "quantities.h"
#include "unit1.h"

namespace {

std::string VehicleLabel(const TForm1& Bench, int i)
{
    return "vehicle " + std::to_string(i) + " (" + Bench.Vehicles[i]->TypeName + ")";
}

std::string Seconds(double Time)
{
    char Text[32];
    std::snprintf(Text, sizeof Text, "%.2f s", Time);
    return Text;
}

// The likely cause: a mass whose weight overflows, a coupling outside the
// stable range of the step, or, failing both, the vehicle's own file.
std::string LikelyCause(const TForm1& Bench, int Vehicle)
{
    for (int i = 0; i < Bench.VehicleCount; ++i) {
        const TMoverParameters& V = *Bench.Vehicles[i];
        if (!std::isfinite(V.Mass * g * 1000))
            return "the mass of " + VehicleLabel(Bench, i) + " (\"M=\" " + std::to_string(V.Mass) +
                   " kg) is too large for the model's arithmetic.";
    }
    for (int i = 1; i < Bench.VehicleCount; ++i) {
        const TMoverParameters& Front = *Bench.Vehicles[i - 1];
        const TMoverParameters& Rear = *Bench.Vehicles[i];
        const auto Findings = CouplingStabilityFindings(
            {Front, VehicleLabel(Bench, i - 1)}, {Rear, VehicleLabel(Bench, i)},
            Front.Couplers[2].CouplerFlag != 0, Bench.TimerIntervalMs / 1000.0);
        if (!Findings.empty()) return Findings.front();
    }
    return "a value of " + VehicleLabel(Bench, Vehicle) +
           "'s characteristics file drives the model "
           "beyond what the " +
           std::to_string(Bench.TimerIntervalMs) + " ms step can follow.";
}

}  // namespace

bool TForm1::Diverged()
{
    // Only when not every running value is finite is each looked at.
    if (RunningValuesFinite(*this)) return false;
    const auto Defs = QuantityDefs(TQuantityScope::Vehicle);

    std::optional<TDivergence> Found;
    for (int i = 0; i < VehicleCount && !Found; ++i) {
        for (const TQuantityDef& Def : Defs) {
            const double Value = Def.Get(*this, i);
            if (std::isfinite(Value)) continue;
            Found = TDivergence{SimTime, i, std::to_string(i) + "." + Def.Name, Value, {}};
            break;
        }
    }
    for (const TQuantityDef& Def : QuantityDefs(TQuantityScope::Bench)) {
        const double Value = Def.Get(*this, 0);
        if (!Found && !std::isfinite(Value)) Found = TDivergence{SimTime, 0, Def.Name, Value, {}};
    }
    // Finite values whose sum overflowed: nothing diverged.
    if (!Found) return false;

    Found->Cause = LikelyCause(*this, Found->Vehicle);
    Divergence = Found;
    WritableWidget(TWidgetId::Timer1).Enabled = false;
    if (LogFile.IsOpen() && LogFile.Close() != FileOk) ReportLogError("close");
    LogUsable = false;
    if (Driver) Driver->CloseLog();
    const char* What = std::isnan(Found->Value) ? "NaN" : (Found->Value > 0 ? "+Inf" : "-Inf");
    Message("the model diverged at " + Seconds(Found->Time) + ": " + Found->Quantity + " of " +
            VehicleLabel(*this, Found->Vehicle) + " is " + What + ". Likely cause: " +
            Found->Cause + " The run is stopped; the logs end with the tick of " +
            Seconds(Found->Time - TimerIntervalMs / 1000.0) + ".");
    return true;
}

void TForm1::WarnUnstableCoupling(int n)
{
    const TMoverParameters& Front = *Vehicles[n - 1];
    const TMoverParameters& Rear = *Vehicles[n];
    for (const std::string& Finding : CouplingStabilityFindings(
             {Front, VehicleLabel(*this, n - 1)}, {Rear, VehicleLabel(*this, n)}, CouplerFlag != 0,
             TimerIntervalMs / 1000.0))
        Message("warning: " + Finding);
}
