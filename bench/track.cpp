#include "track.h"

namespace tormola {

namespace {

// The track piece the motion step sees is 10 km long; the gradient is its
// height difference over that length.
constexpr double TrackLength = 10000.0;  // m
constexpr std::uint8_t TrainAndRoadCategories = 3;
constexpr std::uint8_t TrackQuality = 25;

const TTrackSettingSpec SettingRows[] = {
    {"voltage", "V", 0.0, 100000.0, &TTrackSettings::Voltage, "voltage of the traction supply"},
    {"resistance", "ohm", 0.0, 10.0, &TTrackSettings::Resistance,
     "resistance of the supply up to the train: its voltage falls by this times the current "
     "drawn"},
    {"gradient", "per mille", -100.0, 100.0, &TTrackSettings::GradientPermille,
     "rise of the track in the running direction; negative runs downhill"},
    {"gauge", "m", 0.1, 10.0, &TTrackSettings::Gauge, "distance between the rails"},
    {"friction", "-", 0.0, 1.0, &TTrackSettings::Friction,
     "wheel-rail friction coefficient: 0.15 dry, lower on a wet or greasy rail"},
    {"speedlimit", "km/h", 0.0, 1000.0, &TTrackSettings::SpeedLimitKmh, "the track's speed limit"},
};

}  // namespace

TTrackGeometry TTrackSettings::Geometry() const
{
    // The model's slope force pushes forward for a positive height
    // difference, so a rising track has a negative one.
    return TTrackGeometry{0.0, TrackLength, 0.0 - GradientPermille * TrackLength / 1000.0, 0.0};
}

TTrackCondition TTrackSettings::Condition() const
{
    return TTrackCondition{Gauge, Friction, TrainAndRoadCategories, TrackQuality, 0, SpeedLimitKmh};
}

TSupply TTrackSettings::Supply() const
{
    return TSupply{Voltage, Resistance};
}

std::span<const TTrackSettingSpec> TrackSettingSpecs()
{
    return SettingRows;
}

const TTrackSettingSpec* FindTrackSetting(const std::string& Name)
{
    for (const TTrackSettingSpec& Row : SettingRows)
        if (Name == Row.Name) return &Row;
    return nullptr;
}

}  // namespace tormola
