// Divergence of the model: after every motion pass the train looks at every
// running value, and the first one that is no longer a finite number ends
// the run, with when, where, what and the likely cause.
#include <cmath>
#include <string>

#include "coupler_stability.h"
#include "quantities.h"
#include "train.h"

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

}  // namespace

std::string VehicleLabel(const TTrain& Train, int i)
{
    return "vehicle " + std::to_string(i) + " (" + Train.Vehicles[i]->TypeName + ")";
}

std::optional<TDivergence> FindDivergence(const TTrain& Train)
{
    // Only when not every running value is finite is each looked at.
    if (RunningValuesFinite(Train)) return std::nullopt;
    const auto Defs = QuantityDefs(TQuantityScope::Vehicle);

    std::optional<TDivergence> Found;
    for (int i = 0; i < Train.VehicleCount && !Found; ++i) {
        for (const TQuantityDef& Def : Defs) {
            const double Value = Def.Get(Train, i);
            if (std::isfinite(Value)) continue;
            Found = TDivergence{Train.SimTime, i, std::to_string(i) + "." + Def.Name, Value, {}};
            break;
        }
    }
    for (const TQuantityDef& Def : QuantityDefs(TQuantityScope::Bench)) {
        const double Value = Def.Get(Train, 0);
        if (!Found && !std::isfinite(Value))
            Found = TDivergence{Train.SimTime, 0, Def.Name, Value, {}};
    }
    // Finite values whose sum overflowed: nothing diverged.
    if (Found) Found->Cause = LikelyCause(Train, Found->Vehicle);
    return Found;
}
