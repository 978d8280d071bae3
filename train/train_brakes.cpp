// The train's air brakes as a whole: the pipe pass along the train, the
// cylinder that releases last, and whether every brake is off (the driver's
// cue to set off).
#include <cmath>
#include <span>

#include "train.h"

namespace tormola {

// Each vehicle carries the bench's mends. As first written each vehicle's
// step takes its neighbours' air itself, and there is nothing to exchange
// here.
void TTrain::PipePass(double dt)
{
    if (VehicleCount < 1 || !Vehicles[0]->Mends.FastBrakePipe) return;
    BrakePipe.Exchange(std::span(Vehicles).first(static_cast<std::size_t>(VehicleCount)), dt);
}

void TTrain::ChargeBrakes()
{
    for (int i = 0; i < VehicleCount; ++i)
        Vehicles[static_cast<std::size_t>(i)]->ChargeAuxReservoir();
}

double TTrain::HighestCylinderPressure() const
{
    double Highest = 0.0;
    for (int i = 0; i < VehicleCount; ++i) {
        // Close has destroyed the vehicles: nothing is braked.
        const auto& Vehicle = Vehicles[static_cast<std::size_t>(i)];
        if (!Vehicle) continue;
        const double Pressure = Vehicle->BrakePress;
        // A value that is no number is the answer: a maximum would hide it.
        if (!std::isfinite(Pressure)) return Pressure;
        if (Pressure > Highest) Highest = Pressure;
    }
    return Highest;
}

bool TTrain::BrakesReleased() const
{
    return HighestCylinderPressure() < ReleasedCylinderPressure;
}

}  // namespace tormola
