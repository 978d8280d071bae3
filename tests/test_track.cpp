// The track and supply as settings: the defaults are the bench's fixed
// records, and each setting reaches the model where the records go.
#include <gtest/gtest.h>

#include <cmath>

#include "bench_test_util.h"
#include "track.h"

using namespace tormola;

namespace {

using bench_test::TBench;

const std::string SourceDir = TORMOLA_SOURCE_DIR;
const std::string DumbLoco = SourceDir + "/tests/blackbox/DumbLoco.chk";
const std::string ElectricLoco = SourceDir + "/examples/vehicles/ElectricLoco.chk";
const std::string CapeLoco = SourceDir + "/tests/fixtures/events/CapeLoco.chk";

void Set(TBench& Bench, const char* Name, double Value)
{
    const TTrackSettingSpec* Setting = FindTrackSetting(Name);
    ASSERT_NE(Setting, nullptr) << Name;
    EXPECT_TRUE(Bench.Form.SetTrackSetting(*Setting, Value));
}

TEST(TrackSettings, TheDefaultsAreTheBenchsFixedRecords)
{
    const TTrackSettings Defaults;
    const TTrackGeometry G = Defaults.Geometry();
    EXPECT_EQ(G.Radius, 0.0);
    EXPECT_EQ(G.Length, 10000.0);
    EXPECT_EQ(G.HeightDiff, 0.0);
    EXPECT_FALSE(std::signbit(G.HeightDiff));
    EXPECT_EQ(G.Cant, 0.0);
    const TTrackCondition C = Defaults.Condition();
    EXPECT_EQ(C.Gauge, 1.435);
    EXPECT_EQ(C.Friction, 0.15);
    EXPECT_EQ(C.Categories, 3);
    EXPECT_EQ(C.Quality, 25);
    EXPECT_EQ(C.Damage, 0);
    EXPECT_EQ(C.SpeedLimit, 120.0);
    EXPECT_EQ(Defaults.Supply().Voltage, 3000.0);
}

// The drive force of a locomotive starting on a level track and on a rise of
// 10 per mille differs by its weight's share along the slope, m g 0.01.
TEST(TrackSettings, AGradientChangesTheDriveForceByTheSlopeForce)
{
    double Drive[2] = {0, 0};
    for (int Rising = 0; Rising <= 1; ++Rising) {
        TBench Bench;
        Bench.StartUp();
        if (Rising) Set(Bench, "gradient", 10);
        Bench.Load(DumbLoco);
        Bench.Form.BStartClick();
        Bench.Ticks(1);
        Bench.Press("Mains");
        Bench.Press("A+");
        Bench.Press("N+");
        Bench.Ticks(1);
        Drive[Rising] = Bench.Vehicle(0).DriveForce;
        EXPECT_GT(Bench.Vehicle(0).TractionForce, 0.0);
    }
    EXPECT_NEAR(Drive[1] - Drive[0], -100000 * 9.81 * 0.01, 1e-6);
}

TEST(TrackSettings, EachSettingReachesTheModel)
{
    struct Case {
        const char* Setting;
        double Value;
        double (*Seen)(const TMoverParameters& V);
        double Expected;
    };
    const Case Cases[] = {
        // Standing, the locomotive draws no current: it sees the whole supply.
        {"voltage", 1500, [](const TMoverParameters& V) { return V.LineVoltage; }, 1500},
        {"voltage", 3000, [](const TMoverParameters& V) { return V.LineVoltage; }, 3000},
        {"friction", 0.08, [](const TMoverParameters& V) { return V.TrackCondition.Friction; },
         0.08},
        {"speedlimit", 80, [](const TMoverParameters& V) { return V.TrackCondition.SpeedLimit; },
         80},
        {"gauge", 1.067, [](const TMoverParameters& V) { return V.TrackCondition.Gauge; }, 1.067},
        {"gradient", -5, [](const TMoverParameters& V) { return V.TrackGeometry.HeightDiff; }, 50},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Setting) + " " + std::to_string(C.Value));
        TBench Bench;
        Bench.StartUp();
        Set(Bench, C.Setting, C.Value);
        Bench.Load(ElectricLoco);
        Bench.Form.BStartClick();
        Bench.Ticks(1);
        EXPECT_DOUBLE_EQ(C.Seen(Bench.Vehicle(0)), C.Expected);
        // Once Start has fixed the run the setting is refused and kept.
        EXPECT_FALSE(Bench.Form.SetTrackSetting(*FindTrackSetting(C.Setting), 1.0));
        EXPECT_EQ(Bench.Form.Track.*FindTrackSetting(C.Setting)->Field, C.Value);
    }
}

// A Cape-gauge locomotive derails on the bench's standard gauge, and runs on
// its own.
TEST(TrackSettings, ACapeGaugeVehicleRunsOnCapeGauge)
{
    for (const double Gauge : {1.435, 1.067}) {
        SCOPED_TRACE(Gauge);
        TBench Bench;
        Bench.StartUp();
        Set(Bench, "gauge", Gauge);
        Bench.Load(CapeLoco);
        Bench.Form.BStartClick();
        Bench.Ticks(100);
        EXPECT_EQ(HasFlags(Bench.Vehicle(0).DamageFlag, dtrain_out), Gauge == 1.435);
        EXPECT_EQ(Bench.Form.Events.empty(), Gauge != 1.435);
    }
}

}  // namespace
