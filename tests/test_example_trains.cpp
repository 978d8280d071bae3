// The example locomotives with their trains, probed on the bench: each must
// stay inside the bands its characteristics file states (15 percent around
// the figures of its class), start without tripping its overload relay, and
// never put more work into the rail than its motors drew.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "train_probe.h"

using namespace tormola;

using train_probe::Probe;
using train_probe::TProbeFigures;

namespace {

struct TBand {
    double Low;
    double High;
};
constexpr TBand Unchecked{-1.0, -1.0};

struct TExampleTrain {
    const char* Locomotive;
    const char* Wagon;
    int Wagons;
    double BrakingKmh;
    TBand PeakTractionKN;
    TBand To60s;
    TBand To100s;
    TBand StopM;
};

std::vector<std::string> TrainOf(const TExampleTrain& T)
{
    std::vector<std::string> Files{T.Locomotive};
    Files.insert(Files.end(), static_cast<std::size_t>(T.Wagons), T.Wagon);
    return Files;
}

void ExpectWithin(const char* What, double Value, TBand Band)
{
    if (Band.Low < 0) return;
    EXPECT_GE(Value, Band.Low) << What;
    EXPECT_LE(Value, Band.High) << What;
}

}  // namespace

TEST(ExampleTrains, PerformWithinTheBandsTheirFilesState)
{
    // The bands as the files' comments state them.
    const TExampleTrain Trains[] = {
        {"ElectricLoco.chk", "Coach.chk", 5, 100.0, {179, 241}, {30, 40}, {60, 80}, {510, 690}},
        {"FreightLoco.chk",
         "OpenWagonLoaded.chk",
         10,
         100.0,
         {264, 356},
         {102, 138},
         {306, 414},
         {765, 1035}},
        {"ShuntingLoco.chk", "OpenWagon.chk", 5, 60.0, {110, 150}, {60, 80}, Unchecked, {340, 460}},
    };
    for (const TExampleTrain& T : Trains) {
        SCOPED_TRACE(T.Locomotive);
        const TProbeFigures F = Probe(TrainOf(T), T.BrakingKmh);
        std::printf(
            "%s with %d x %s: peak %.0f kN, 0-60 km/h %.1f s, 0-100 km/h %.1f s, "
            "stop from %.0f km/h %.0f m, slipping %d ticks\n",
            T.Locomotive, T.Wagons, T.Wagon, F.PeakTractionKN, F.To60s, F.To100s, T.BrakingKmh,
            F.StopM, F.SlipTicks);
        ExpectWithin("peak tractive effort [kN]", F.PeakTractionKN, T.PeakTractionKN);
        ExpectWithin("0-60 km/h [s]", F.To60s, T.To60s);
        ExpectWithin("0-100 km/h [s]", F.To100s, T.To100s);
        ExpectWithin("stopping distance [m]", F.StopM, T.StopM);
        EXPECT_FALSE(F.FuseTripped);
        EXPECT_GT(F.DrawnMJ, 0.0);
        EXPECT_LT(F.RailWorkMJ, F.DrawnMJ);
    }
}
