// Long trains of the example coaches behind the electric locomotive: a ready
// train starts charged and released, a full service reaches the last vehicle
// within seconds and releases within a minute, a stiff pipe stays within its
// pressures, and the model as first written keeps its slow pipe.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bench_test_util.h"

using namespace tormola;

namespace {

constexpr int TicksPerSecond = 50;

std::string Example(const std::string& Name)
{
    return std::string(TORMOLA_SOURCE_DIR) + "/examples/vehicles/" + Name;
}

// The locomotive and Count - 1 coaches, coupled with brake pipe and control
// line, with the mends given, started.
void StartTrain(bench_test::TBench& Bench, int Count, const TModelMends& Mends = {})
{
    Bench.StartUp();
    Bench.Form.Mends = Mends;
    Bench.Load(Example("ElectricLoco.chk"), "7");
    for (int i = 1; i < Count; ++i) Bench.Load(Example("Coach.chk"), "7");
    ASSERT_EQ(Bench.Form.Train.VehicleCount, Count);
    Bench.Form.BStartClick();
}

void PressTimes(bench_test::TBench& Bench, const char* Caption, int Times)
{
    for (int k = 0; k < Times; ++k) Bench.Press(Caption);
}

}  // namespace

TEST(TrainBrakes, AReadyTrainStartsChargedAndReleased)
{
    for (const int Count : {2, 11, 31}) {
        SCOPED_TRACE(testing::Message() << Count << " vehicles");
        bench_test::TBench Bench;
        StartTrain(Bench, Count);
        TForm1& Form = Bench.Form;
        // Standing for a minute, no cylinder ever fills.
        double Highest = 0.0;
        for (int k = 0; k < 60 * TicksPerSecond; ++k) {
            Form.Timer1Timer();
            Highest = std::max(Highest, Form.Train.HighestCylinderPressure());
            if (k + 1 == TicksPerSecond) {
                EXPECT_LT(Highest, 0.005) << "one second after Start";
            }
        }
        EXPECT_LT(Highest, 0.005);
        EXPECT_TRUE(Form.Train.BrakesReleased());
        EXPECT_DOUBLE_EQ(Bench.Vehicle(Count - 1).PipePress, 0.5);
    }
}

TEST(TrainBrakes, TheLongestTrainSetsOffUnderTheAutomaticDriverWithinAMinute)
{
    bench_test::TBench Bench;
    StartTrain(Bench, 31);
    Bench.Press("AI");
    int Ticks = 0;
    while (Bench.Vehicle(30).Velocity <= 0.01 && Ticks < 60 * TicksPerSecond) {
        Bench.Form.Timer1Timer();
        ++Ticks;
    }
    EXPECT_GT(Bench.Vehicle(30).Velocity, 0.01);
}

TEST(TrainBrakes, AFullServiceReachesTheLastOfThirtyOneVehiclesAndReleases)
{
    bench_test::TBench Bench;
    StartTrain(Bench, 31);
    TForm1& Form = Bench.Form;
    const TMoverParameters& First = Bench.Vehicle(0);
    const TMoverParameters& Last = Bench.Vehicle(30);
    Bench.Ticks(TicksPerSecond);
    ASSERT_TRUE(Form.Train.BrakesReleased());
    const double LastPipe = Last.PipePress;

    // Full service, two minutes: the tick the last pipe is 0.01 MPa down,
    // and each cylinder's pressure every tick.
    PressTimes(Bench, "B+", 5);
    ASSERT_EQ(First.BrakeCtrlPos, 5);
    int Fallen = -1;
    std::vector<double> FirstCylinder, LastCylinder;
    for (int k = 1; k <= 120 * TicksPerSecond; ++k) {
        Form.Timer1Timer();
        if (Fallen < 0 && Last.PipePress <= LastPipe - 0.01) Fallen = k;
        FirstCylinder.push_back(First.BrakePress);
        LastCylinder.push_back(Last.BrakePress);
    }
    ASSERT_GT(Fallen, 0);
    EXPECT_LE(Fallen, 5 * TicksPerSecond);
    const auto Reached = [](const std::vector<double>& Cylinder) {
        const double Final = Cylinder.back();
        return std::find_if(Cylinder.begin(), Cylinder.end(),
                            [Final](double P) { return P >= 0.95 * Final; }) -
               Cylinder.begin();
    };
    EXPECT_GT(LastCylinder.back(), 0.9 * First.MaxBP);
    EXPECT_LE(Reached(LastCylinder) - Reached(FirstCylinder), 20 * TicksPerSecond);

    // Release with the handle in filling: every cylinder of the train below
    // 0.02 MPa within a minute, and the train's brakes shown released.
    PressTimes(Bench, "B-", 6);
    ASSERT_EQ(First.BrakeCtrlPos, -1);
    int Released = 0;
    while (Form.Train.HighestCylinderPressure() >= 0.02 && Released < 60 * TicksPerSecond) {
        Form.Timer1Timer();
        ++Released;
    }
    EXPECT_LT(Form.Train.HighestCylinderPressure(), 0.02);
    Bench.Ticks(30 * TicksPerSecond);
    EXPECT_TRUE(Form.Train.BrakesReleased());
}

TEST(TrainBrakes, AStiffPipeStaysWithinItsPressuresOverAnHourOfBraking)
{
    // Ten times the pipe's conductance on 31 vehicles: an hour of full
    // service and release, a minute each, and a minute of the emergency
    // vent before the last release.
    bench_test::TBench Bench;
    StartTrain(Bench, 31);
    TForm1& Form = Bench.Form;
    Form.Train.BrakePipe.Diffusivity = 10.0 * TBrakePipe::SignalDiffusivity;
    TMoverParameters& Loco = Bench.Vehicle(0);
    double Lowest = 1.0;
    double Highest = 0.0;
    for (int Minute = 0; Minute < 60; ++Minute) {
        if (Minute % 2 == 0)
            PressTimes(Bench, "B+", 6);
        else
            PressTimes(Bench, "B-", 6);
        Loco.EmergencyBrakeFlag = Minute == 58;
        for (int k = 0; k < 60 * TicksPerSecond; ++k) {
            Form.Timer1Timer();
            for (int i = 0; i < Form.Train.VehicleCount; ++i) {
                Lowest = std::min(Lowest, Bench.Vehicle(i).PipePress);
                Highest = std::max(Highest, Bench.Vehicle(i).PipePress);
                ASSERT_LE(Bench.Vehicle(i).PipePress, Loco.Compressor) << "vehicle " << i;
            }
        }
    }
    ASSERT_FALSE(Form.Train.Divergence);
    EXPECT_GE(Lowest, 0.0);
    EXPECT_LT(Lowest, 0.01);  // the vent emptied the pipe
    EXPECT_LE(Highest, 0.5 + 1e-12);
}

TEST(TrainBrakes, AsFirstWrittenTheTrainStartsBrakedAndThePipeIsSlow)
{
    // Both mends off: the auxiliary reservoirs take air from the pipe at
    // Start, which sags and applies the brakes, and a full service is not
    // felt at the back of 31 vehicles within five seconds.
    TModelMends AsWritten;
    AsWritten.ChargedAtStart = false;
    AsWritten.FastBrakePipe = false;
    bench_test::TBench Bench;
    StartTrain(Bench, 31, AsWritten);
    Bench.Ticks(60 * TicksPerSecond);
    EXPECT_GT(Bench.Form.Train.HighestCylinderPressure(), 0.02);
    EXPECT_FALSE(Bench.Form.Train.BrakesReleased());
    const double LastPipe = Bench.Vehicle(30).PipePress;
    PressTimes(Bench, "B+", 5);
    Bench.Ticks(5 * TicksPerSecond);
    EXPECT_GT(Bench.Vehicle(30).PipePress, LastPipe - 0.01);
}

TEST(TrainBrakes, AsFirstWrittenTheLogIsTheOneOfTheModelBeforeTheMends)
{
    // The locomotive and three coaches braked and released at once: the
    // valve's change of the locomotive's pipe, logged every tick, follows
    // the auxiliary reservoirs charging and the neighbours' exchange. The
    // fixture is the log the model wrote before the air brakes were mended.
    bench_test::TBench Bench;
    StartTrain(Bench, 4, TModelMends::AsWritten());
    PressTimes(Bench, "B+", 2);
    Bench.Ticks(40);
    PressTimes(Bench, "B-", 2);
    Bench.Ticks(20);
    Bench.Form.Button2Click();
    EXPECT_EQ(bench_test::ReadWholeFile("log.dat"),
              bench_test::ReadWholeFile(bench_test::Fixture("AsWrittenBrakes.log")));
}
