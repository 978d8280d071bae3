// Divergence of the model: after every motion pass the train looks at every
// running value, and the first one that is no longer a finite number, or
// the first vehicle beyond the model's envelope (a speed, wheel speed,
// coupler force or step no real train reaches), ends the run, with when,
// where, what and the likely cause.
#include <algorithm>
#include <cmath>
#include <string>

#include "coupler_stability.h"
#include "quantities.h"
#include "train.h"

namespace tormola {

namespace {

// The likely cause: a mass whose weight overflows, a coupling outside the
// stable range of the step, or, failing both, the vehicle's own file.
std::string LikelyCause(const TTrain& Train, int Vehicle)
{
    for (int i = 0; i < Train.VehicleCount; ++i) {
        const TMoverParameters& V = *Train.Vehicles[i];
        if (!std::isfinite(V.Mass * g * 1000))
            return "the mass of " + VehicleLabel(Train, i) + " (\"M=\" " + std::to_string(V.Mass) +
                   " kg) is too large for the model's arithmetic.";
    }
    for (int i = 1; i < Train.VehicleCount; ++i) {
        const TMoverParameters& Front = *Train.Vehicles[i - 1];
        const TMoverParameters& Rear = *Train.Vehicles[i];
        const auto Findings = CouplingStabilityFindings(
            {Front, VehicleLabel(Train, i - 1)}, {Rear, VehicleLabel(Train, i)},
            Front.Couplers[2].CouplerFlag != 0, Train.StepSeconds());
        if (!Findings.empty()) return Findings.front();
    }
    return "a value of " + VehicleLabel(Train, Vehicle) +
           "'s characteristics file drives the model "
           "beyond what the " +
           std::to_string(Train.TimerIntervalMs) + " ms step can follow.";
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

// "2.SpeedKmh": the name of a vehicle's quantity in a message (made only
// for the one that is reported).
std::string Named(int Vehicle, const char* Quantity)
{
    return std::to_string(Vehicle) + "." + Quantity;
}

std::optional<TDivergence> BeyondEnvelope(const TTrain& Train)
{
    double FastestVmax = 0.0;  // m/s
    for (int i = 0; i < Train.VehicleCount; ++i)
        FastestVmax = std::max(FastestVmax, Train.Vehicles[i]->Vmax);
    const double SpeedBoundKmh = SpeedBoundFactor * FastestVmax * 3.6 + SpeedBoundMarginKmh;
    const double SpeedBound = SpeedBoundKmh / 3.6;  // m/s
    const double StepBound = SpeedBound * Train.StepSeconds();
    const double Time = Train.SimTime;
    for (int i = 0; i < Train.VehicleCount; ++i) {
        const TMoverParameters& V = *Train.Vehicles[i];
        if (std::fabs(V.Velocity) > SpeedBound)
            return TDivergence{Time,          i, Named(i, "SpeedKmh"), std::fabs(V.Velocity) * 3.6,
                               SpeedBoundKmh, {}};
        if (std::fabs(V.WheelRevs) > WheelRevsBound)
            return TDivergence{Time, i, Named(i, "WheelRevs"), V.WheelRevs, WheelRevsBound, {}};
        for (int c = 1; c <= 2; ++c) {
            const TCoupler& C = V.Couplers[c];
            const double ForceBound = CouplerForceFactor * std::max(C.FmaxC, C.FmaxB);
            const double Force = Train.PassForces[i][c];
            if (ForceBound > 0 && std::fabs(Force) > ForceBound)
                return TDivergence{
                    Time,  i,          Named(i, c == 1 ? "Couplers[1].Force" : "Couplers[2].Force"),
                    Force, ForceBound, {}};
        }
        if (std::fabs(Train.StepMoved[i]) > StepBound)
            return TDivergence{Time, i, Named(i, "step"), Train.StepMoved[i], StepBound, {}};
    }
    return std::nullopt;
}

}  // namespace

std::string VehicleLabel(const TTrain& Train, int i)
{
    return "vehicle " + std::to_string(i) + " (" + Train.Vehicles[i]->TypeName + ")";
}

std::optional<TDivergence> FindDivergence(const TTrain& Train)
{
    // Only when not every running value is finite is each looked at.
    if (RunningValuesFinite(Train)) {
        std::optional<TDivergence> Beyond = BeyondEnvelope(Train);
        if (Beyond) Beyond->Cause = LikelyCause(Train, Beyond->Vehicle);
        return Beyond;
    }
    const auto Defs = QuantityDefs(TQuantityScope::Vehicle);

    std::optional<TDivergence> Found;
    for (int i = 0; i < Train.VehicleCount && !Found; ++i) {
        for (const TQuantityDef& Def : Defs) {
            const double Value = Def.Get(Train, i);
            if (std::isfinite(Value)) continue;
            Found = TDivergence{Train.SimTime, i,   std::to_string(i) + "." + Def.Name,
                                Value,         0.0, {}};
            break;
        }
    }
    for (const TQuantityDef& Def : QuantityDefs(TQuantityScope::Bench)) {
        const double Value = Def.Get(Train, 0);
        if (!Found && !std::isfinite(Value))
            Found = TDivergence{Train.SimTime, 0, Def.Name, Value, 0.0, {}};
    }
    // Finite values whose sum overflowed: nothing diverged, unless a vehicle
    // is beyond the envelope.
    if (!Found) Found = BeyondEnvelope(Train);
    if (Found) Found->Cause = LikelyCause(Train, Found->Vehicle);
    return Found;
}

}  // namespace tormola
