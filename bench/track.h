// The bench's track and supply as settings: what the motion step is given
// every tick besides the curve radius of the test track. The defaults are
// the bench's fixed values, so a run that changes nothing is unchanged.
#pragma once

#include <span>
#include <string>

#include "mover.h"

namespace tormola {

struct TTrackSettings {
    double Voltage = 3000.0;        // V, of the traction supply at no load
    double Resistance = 0.15;       // ohm, of the supply: substation and line up to the train
    double GradientPermille = 0.0;  // rise per 1000 m in the running direction
    double Gauge = 1.435;           // m
    double Friction = 0.15;         // wheel-rail friction coefficient (dry rail)
    double SpeedLimitKmh = 120.0;   // km/h, the track's own limit

    // The records the motion step takes. The geometry's radius is the test
    // track's and is set by the tick.
    TTrackGeometry Geometry() const;
    TTrackCondition Condition() const;
    TSupply Supply() const;
};

// One setting of the track: its name as the console's `track` directive and
// the window's dialog show it, its unit and range, and its place.
struct TTrackSettingSpec {
    const char* Name;  // "voltage"
    const char* Unit;  // "V"
    double Lowest;
    double Highest;
    double TTrackSettings::*Field;
    const char* Meaning;
};

std::span<const TTrackSettingSpec> TrackSettingSpecs();
const TTrackSettingSpec* FindTrackSetting(const std::string& Name);

}  // namespace tormola
