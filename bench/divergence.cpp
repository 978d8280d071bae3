// Divergence of the model: after every motion pass the bench looks at every
// running value of the train, and the first one that is no longer a finite
// number, or the first vehicle beyond the model's envelope (a speed, wheel
// speed, coupler force or step no real train reaches), stops the run, with
// one message saying when, where, what and the likely cause. Loading warns
// beforehand of couplings that the time step cannot follow.
#include <algorithm>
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

std::string Figure(double Value)
{
    char Text[32];
    std::snprintf(Text, sizeof Text, "%.6g", Value);
    return Text;
}

// The envelope (docs/bench.md): a vehicle may run up to 1.5 times the
// train's highest Vmax= plus 100 km/h; its wheels up to 20 000 revolutions a
// second (the model's wheel slip spins a free wheel up to a few thousand); a
// coupler may carry up to 100 times its strength FmaxC= or its buffers'
// rating FmaxB=, whichever is larger; and in one tick a vehicle moves at
// most as far as the speed bound takes it.
constexpr double SpeedBoundFactor = 1.5;
constexpr double SpeedBoundMarginKmh = 100.0;
constexpr double WheelRevsBound = 20000.0;  // 1/s
constexpr double CouplerForceFactor = 100.0;

}  // namespace

std::optional<TDivergence> TForm1::BeyondEnvelope() const
{
    double FastestVmax = 0.0;  // m/s
    for (int i = 0; i < VehicleCount; ++i) FastestVmax = std::max(FastestVmax, Vehicles[i]->Vmax);
    const double SpeedBoundKmh = SpeedBoundFactor * FastestVmax * 3.6 + SpeedBoundMarginKmh;
    const double SpeedBound = SpeedBoundKmh / 3.6;  // m/s
    const double dt = TimerIntervalMs / 1000.0;
    for (int i = 0; i < VehicleCount; ++i) {
        const TMoverParameters& V = *Vehicles[i];
        const std::string Slot = std::to_string(i) + ".";
        if (std::fabs(V.Velocity) > SpeedBound)
            return TDivergence{SimTime, i, Slot + "SpeedKmh", std::fabs(V.Velocity) * 3.6,
                               SpeedBoundKmh, {}};
        if (std::fabs(V.WheelRevs) > WheelRevsBound)
            return TDivergence{SimTime, i, Slot + "WheelRevs", V.WheelRevs, WheelRevsBound, {}};
        for (int c = 1; c <= 2; ++c) {
            const TCoupler& C = V.Couplers[c];
            const double ForceBound = CouplerForceFactor * std::max(C.FmaxC, C.FmaxB);
            if (ForceBound > 0 && std::fabs(PassForces[i][c]) > ForceBound)
                return TDivergence{SimTime,
                                   i,
                                   Slot + "Couplers[" + std::to_string(c) + "].Force",
                                   PassForces[i][c],
                                   ForceBound,
                                   {}};
        }
        if (std::fabs(StepMoved[i]) > SpeedBound * dt)
            return TDivergence{SimTime, i, Slot + "step", StepMoved[i], SpeedBound * dt, {}};
    }
    return std::nullopt;
}

bool TForm1::Diverged()
{
    // Only when not every running value is finite is each looked at.
    if (RunningValuesFinite(*this)) {
        std::optional<TDivergence> Beyond = BeyondEnvelope();
        if (!Beyond) return false;
        StopDiverged(std::move(*Beyond));
        return true;
    }
    const auto Defs = QuantityDefs(TQuantityScope::Vehicle);

    std::optional<TDivergence> Found;
    for (int i = 0; i < VehicleCount && !Found; ++i) {
        for (const TQuantityDef& Def : Defs) {
            const double Value = Def.Get(*this, i);
            if (std::isfinite(Value)) continue;
            Found = TDivergence{SimTime, i, std::to_string(i) + "." + Def.Name, Value, 0.0, {}};
            break;
        }
    }
    for (const TQuantityDef& Def : QuantityDefs(TQuantityScope::Bench)) {
        const double Value = Def.Get(*this, 0);
        if (!Found && !std::isfinite(Value)) Found = TDivergence{SimTime, 0, Def.Name, Value, 0.0, {}};
    }
    // Finite values whose sum overflowed: nothing diverged, unless a vehicle
    // is beyond the envelope.
    if (!Found) Found = BeyondEnvelope();
    if (!Found) return false;
    StopDiverged(std::move(*Found));
    return true;
}

void TForm1::StopDiverged(TDivergence Found)
{
    Found.Cause = LikelyCause(*this, Found.Vehicle);
    Divergence = Found;
    WritableWidget(TWidgetId::Timer1).Enabled = false;
    if (LogFile.IsOpen() && LogFile.Close() != FileOk) ReportLogError("close");
    LogUsable = false;
    if (Driver) Driver->CloseLog();
    const std::string What =
        std::isnan(Found.Value)    ? "NaN"
        : std::isinf(Found.Value)  ? (Found.Value > 0 ? "+Inf" : "-Inf")
                                   : Figure(Found.Value) + ", beyond the model's envelope of " +
                                       Figure(Found.Bound) + " (docs/bench.md)";
    Message("the model diverged at " + Seconds(Found.Time) + ": " + Found.Quantity + " of " +
            VehicleLabel(*this, Found.Vehicle) + " is " + What + ". Likely cause: " + Found.Cause +
            " The run is stopped; the logs end with the tick of " +
            Seconds(Found.Time - TimerIntervalMs / 1000.0) + ".");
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
