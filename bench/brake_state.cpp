// What the train's brakes are doing as a whole: the cylinder that releases
// last, and whether every brake is off (the driver's cue to set off).
#include <cmath>

#include "unit1.h"

double TForm1::HighestCylinderPressure() const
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

bool TForm1::BrakesReleased() const
{
    return HighestCylinderPressure() < ReleasedCylinderPressure;
}
