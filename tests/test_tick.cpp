// The tick: simulated time, the test track, the display, the bench log and
// the automatic driver's place in it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_test_util.h"
#include "file_size_limit.h"
#include "unit1.h"

using namespace tormola;

using namespace bench_test;

namespace {

const std::string Zero23 = " 0.00000000000000E+0000";

struct FieldCase {
    const char* Field;
    std::string Text;
};

// A started bench with one standing locomotive.
class OneVehicle : public BenchTest {
protected:
    void SetUp() override
    {
        BenchTest::SetUp();
        Bench.LoadFixtures({"BenchLoco.chk"});
        Bench.Form.BStartClick();
    }
};

TEST_F(OneVehicle, SimulatedTimeGrowsByTheTimerIntervalPerTick)
{
    Bench.Ticks(50);
    EXPECT_NEAR(Bench.Form.Train.SimTime, 1.0, 1e-12);
    EXPECT_EQ(Bench.Field("lczas"), "   1.000 s");
}

TEST_F(OneVehicle, TheFirstLogLinesHoldFiveValuesInTheWidth23Form)
{
    Bench.Ticks(2);
    Bench.Form.Button2Click();
    const std::string First = " 2.00000000000000E-0002 " + Zero23 + " " + Zero23 + " " + Zero23 +
                              " " + Zero23 + "  \r\n";
    ASSERT_EQ(First.size(), 123u);
    const auto Lines = LogLines();
    ASSERT_EQ(Lines.size(), 2u);
    EXPECT_EQ(Lines[0], First);
    EXPECT_EQ(Lines[1].size(), 123u);
    EXPECT_EQ(Lines[1].substr(0, 24), " 4.00000000000000E-0002 ");
}

TEST_F(OneVehicle, TheLogReachesTheFileWhileTheRunGoesOn)
{
    // A run that is killed keeps its lines up to the last fraction of a
    // second.
    Bench.Ticks(25);
    const auto Lines = LogLines();
    EXPECT_GE(Lines.size(), 20u);
    EXPECT_EQ(ReadWholeFile("log.dat").size() % 123, 0u);
}

TEST_F(OneVehicle, ATrainOfOneShowsNoOtherVehicles)
{
    Bench.Ticks(1);
    const std::string R0 = " 0.0E+0000";
    const FieldCase Cases[] = {
        // Written every tick: the locomotive, and the positions of records
        // 1 to 3, which no vehicle moves.
        {"Label4", R0 + " m"},
        {"Label5", R0 + " km/h"},
        {"Label19", " "},
        {"Label22", R0 + " m"},
        {"Label28", R0 + " m"},
        {"Label35", R0 + " m"},
        {"Label45", "0"},
        {"Label48", "0"},
        {"Label46", "0"},
        {"Label47", "0"},
        {"Label43", R0 + " km/h"},
        // Only for trains of two or three: the captions stay.
        {"Label23", "predkosc2"},
        {"Label24", "Odleglosc"},
        {"Label29", "predkosc3"},
        {"Label34", "rura-ost"},
        {"Label36", "predkosc-ost"},
        {"Label37", "Sila na haku I"},
        {"Label38", "cylindry-ost"},
        {"Label44", "lokacja-ost"},
        {"Label49", "ilosc pojazdow 1"},
        {"Label50", "Ostatni wagon:"},
    };
    for (const FieldCase& C : Cases) {
        SCOPED_TRACE(C.Field);
        EXPECT_EQ(Bench.Field(C.Field), C.Text);
    }
    // The powered locomotive is the traction group.
    EXPECT_EQ(Bench.Field("Label2").substr(0, 3), "I0=");
    EXPECT_EQ(Bench.Field("Label13"), "0");
}

TEST_F(OneVehicle, EnergyIsShownInWholeKilowattHours)
{
    // Reverser forward and the first controller step: the dumb engine draws
    // 3000 kW x 1/3.01 whether the main switch is closed or not.
    Bench.Press("A+");
    Bench.Press("N+");
    Bench.Ticks(10);
    EXPECT_GT(Bench.Form.Train.Energy, 0.0);
    EXPECT_LT(Bench.Form.Train.Energy, 1.0);
    EXPECT_EQ(Bench.Field("Label40"), "  0 kWh");
    EXPECT_EQ(Bench.Field("Label39"), "   996.7 kW");
    Bench.Ticks(190);  // 200 x 0.02 s x 996.7 kW = 1.1 kWh
    EXPECT_EQ(Bench.Field("Label40"), "  1 kWh");
}

TEST_F(OneVehicle, SandTogglesTheSandLabel)
{
    Bench.Ticks(1);
    EXPECT_EQ(Bench.Field("Label41.Visible"), "0");
    Bench.Press("Sand");
    Bench.Ticks(1);
    EXPECT_EQ(Bench.Field("Label41.Visible"), "1");
    Bench.Press("Sand");
    Bench.Ticks(1);
    EXPECT_EQ(Bench.Field("Label41.Visible"), "0");
}

TEST_F(OneVehicle, FirstTickPostsTheStartLimit)
{
    Bench.Ticks(1);
    const TCommand& Posted = Bench.Vehicle(0).PendingCommand;
    EXPECT_EQ(Posted.Command, "SetVelocity");
    EXPECT_EQ(Posted.Value1, 60.0);
    EXPECT_EQ(Posted.Value2, -1.0);
    EXPECT_EQ(Posted.Location.X, 500.0);
    EXPECT_EQ(Posted.Location.Y, 2.0);
    EXPECT_EQ(Posted.Location.Z, 0.0);
    EXPECT_EQ(Bench.Field("Label51"), "SetVelocity");
    EXPECT_EQ(Bench.Field("Label52"), "    60.0");
    EXPECT_EQ(Bench.Form.CommandLocation.X, 3600.0);
    EXPECT_EQ(Bench.Form.CommandLocation.Y, 2.0);
}

// The test track's speed commands, by where the locomotive stands.
TEST(SpeedCommands, FollowTheLocomotivesPosition)
{
    struct CommandCase {
        double X;
        std::uint8_t Order;
        const char* Command;
        double Value1, Value2, AtX, AtY;
        double Velocity = 0.0;  // m/s of the locomotive when the tick begins
    };
    const CommandCase Cases[] = {
        {0.0, 0, "SetVelocity", 60, -1, 500, 2},
        {4.9, 0, "SetVelocity", 60, -1, 500, 2},
        {5.0, 0, "", 0, 0, 0, 0},
        {-1.0, 0, "", 0, 0, 0, 0},
        {499.0, 0, "", 0, 0, 0, 0},
        {502.0, 0, "SetVelocity", -1, -1, 502, 0},
        {505.0, 0, "", 0, 0, 0, 0},
        {2985.0, 0, "", 0, 0, 0, 0},
        {3000.0, 0, "SetVelocity", -1, 0, 3600, 2},
        {3005.0, 0, "", 0, 0, 0, 0},
        {3600.0, 0, "", 0, 0, 0, 0},
        {3610.0, 0, "SetVelocity", 0, 0, 3610, 0},
        {3615.0, 0, "", 0, 0, 0, 0},
        // Standing beyond 3430 m on the train order: held with limit 0.
        {3500.0, Obey_train, "SetVelocity", 0, 0, 3500, 0},
        {3500.0, 0, "", 0, 0, 0, 0},
        {3400.0, Obey_train, "", 0, 0, 0, 0},
        {3430.0, Obey_train, "", 0, 0, 0, 0},
        {3500.0, Obey_train, "", 0, 0, 0, 0, 1.0},
        // The position is the one this tick's motion has just reached: 0.2 m
        // on from 4.9 m is beyond the first limit, 0.2 m back from 5.1 m is
        // within it.
        {4.9, 0, "", 0, 0, 0, 0, 10.0},
        {5.1, 0, "SetVelocity", 60, -1, 500, 2, -10.0},
    };
    for (const CommandCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.X << " at " << C.Velocity << " m/s");
        TBench Bench;
        Bench.StartUp();
        Bench.LoadFixtures({"BenchLoco.chk"});
        Bench.Form.BStartClick();
        Bench.Form.Train.Locations[0].X = C.X;
        Bench.Vehicle(0).Velocity = C.Velocity;
        Bench.Form.Train.Driver->PutOrder(C.Order);
        Bench.Ticks(1);
        const TCommand& Posted = Bench.Vehicle(0).PendingCommand;
        EXPECT_EQ(Posted.Command, C.Command);
        if (Posted.Command.empty()) continue;
        EXPECT_EQ(Posted.Value1, C.Value1);
        EXPECT_EQ(Posted.Value2, C.Value2);
        EXPECT_EQ(Posted.Location.X, C.AtX);
        EXPECT_EQ(Posted.Location.Y, C.AtY);
        EXPECT_EQ(Bench.Field("Label51"), "SetVelocity");
    }
}

TEST(TestTrack, TheRadiusFollowsTheLocomotivesDistance)
{
    struct RadiusCase {
        double X;
        double Radius;
    };
    const RadiusCase Cases[] = {
        {0.0, 0.0},       {200.0, 0.0},     {200.5, 1000.0}, {1000.0, 1000.0},
        {1200.0, -500.0}, {1500.0, -500.0}, {1600.0, 0.0},   {2100.0, 1500.0},
        {2300.0, 3000.0}, {2500.0, 0.0},    {9000.0, 0.0},
    };
    for (const RadiusCase& C : Cases) {
        SCOPED_TRACE(C.X);
        TBench Bench;
        Bench.StartUp();
        Bench.LoadFixtures({"BenchLoco.chk"});
        Bench.Form.BStartClick();
        Bench.Form.Train.Locations[0].X = C.X;
        Bench.Ticks(1);
        EXPECT_EQ(Bench.Form.Train.BenchGeometry.Radius, C.Radius);
        // The locomotive ran this tick on that radius.
        EXPECT_EQ(Bench.Vehicle(0).TrackGeometry.Radius, C.Radius);
    }
}

// The radius is set before the train moves, from where the previous tick
// left the locomotive.
TEST_F(OneVehicle, TheRadiusFollowsThePositionOfTheTickBefore)
{
    Bench.Form.Train.Locations[0].X = 199.9;
    Bench.Vehicle(0).Velocity = 10.0;
    Bench.Ticks(1);
    ASSERT_GT(Bench.Form.Train.Locations[0].X, 200.0);
    EXPECT_EQ(Bench.Form.Train.BenchGeometry.Radius, 0.0);
    Bench.Ticks(1);
    EXPECT_EQ(Bench.Form.Train.BenchGeometry.Radius, 1000.0);
}

TEST_F(OneVehicle, RunningBackBelow200MetresKeepsTheLastRadius)
{
    Bench.Form.Train.Locations[0].X = 1200.0;
    Bench.Ticks(1);
    Bench.Form.Train.Locations[0].X = 100.0;
    Bench.Ticks(1);
    EXPECT_EQ(Bench.Form.Train.BenchGeometry.Radius, -500.0);
}

TEST(TractionGroup, ShowsTheLocomotiveOrElseTheHighestPoweredWagon)
{
    struct GroupCase {
        std::vector<std::string> Train;
        const char* Label2Start;
    };
    const GroupCase Cases[] = {
        {{"Coach.chk", "Coach.chk", "PoweredWagon.chk", "Coach.chk", "Coach.chk",
          "PoweredWagon.chk"},
         "I5="},
        {{"Coach.chk", "PoweredWagon.chk", "Coach.chk"}, "I1="},
        {{"BenchLoco.chk", "PoweredWagon.chk"}, "I0="},
        // No powered vehicle: the fields keep their captions.
        {{"Coach.chk", "Coach.chk"}, "Current"},
    };
    for (const GroupCase& C : Cases) {
        SCOPED_TRACE(C.Label2Start);
        TBench Bench;
        Bench.StartUp();
        Bench.LoadFixtures(C.Train);
        EXPECT_EQ(Bench.Form.Train.VehicleCount, static_cast<int>(C.Train.size()));
        if (Bench.Form.Train.VehicleCount != static_cast<int>(C.Train.size())) continue;
        Bench.Form.BStartClick();
        Bench.Ticks(1);
        const std::string Start = C.Label2Start;
        EXPECT_EQ(Bench.Field("Label2").substr(0, Start.size()), Start);
        EXPECT_EQ(Bench.Field("Label2").size() > Start.size(), Start != "Current");
    }
}

// The motion pass clears the couplers' Force; the display and the log show
// the force this tick's force pass computed.
TEST_F(BenchTest, CouplerForcesShownAndLoggedAreThoseOfTheForcePass)
{
    Bench.LoadFixtures({"BenchLoco.chk", "Coach.chk"});
    TForm1& Form = Bench.Form;
    Form.BStartClick();
    Bench.Press("A+");
    Bench.Ticks(1);
    Bench.Press("Mains");
    Bench.Press("N+");
    ASSERT_TRUE(Bench.Vehicle(0).Mains);
    Bench.Ticks(20);

    const double Hook = Form.Train.PassForces[1][1];
    ASSERT_NE(Hook, 0.0);
    EXPECT_EQ(Form.Train.PassForces[0][2], -Hook);
    EXPECT_EQ(Bench.Vehicle(1).Couplers[1].Force, 0.0);
    EXPECT_EQ(Bench.Field("Label37"), RealToStr(Hook / 1000, 0) + " kN");
    EXPECT_NE(Bench.Field("Label37"), RealToStr(0.0, 0) + " kN");

    Form.Button2Click();
    const auto Lines = LogLines();
    ASSERT_EQ(Lines.size(), 21u);
    EXPECT_EQ(Lines.back().substr(4 * std::size_t{24}, 23),
              RealToExp23(Form.Train.PassForces[0][2]));
    EXPECT_NE(Lines.back().substr(4 * std::size_t{24}, 23), Zero23);
}

TEST_F(BenchTest, TheTrainFieldsShowTheSecondAndTheLastVehicle)
{
    Bench.LoadFixtures({"BenchLoco.chk", "Coach.chk", "Coach.chk"});
    Bench.Form.BStartClick();
    Bench.Ticks(1);
    const std::string R0 = " 0.0E+0000";
    EXPECT_EQ(Bench.Field("Label22"), "  -20.00 m");
    EXPECT_EQ(Bench.Field("Label28"), "   -44.0 m");
    EXPECT_EQ(Bench.Field("Label44"), "   -44.0 m");
    EXPECT_EQ(Bench.Field("Label35"), R0 + " m");
    EXPECT_EQ(Bench.Field("Label24"), R0 + " m");  // buffer to buffer
    EXPECT_EQ(Bench.Field("Label23"), R0 + " km/h");
    EXPECT_EQ(Bench.Field("Label29"), R0 + " km/h");
    EXPECT_EQ(Bench.Field("Label36"), R0 + " km/h");
    EXPECT_EQ(Bench.Field("Label37"), R0 + " kN");
}

// Positions are the bench's records, which the motion pass has moved on;
// the gap is measured between the vehicles' own positions, which trail the
// records by this tick's step.
TEST_F(BenchTest, PositionsAreTheRecordsAndTheGapIsTheVehiclesOwn)
{
    // Uncoupled, so that each vehicle keeps its own speed.
    Bench.LoadFixtures({"BenchLoco.chk", "Coach.chk"}, "0");
    Bench.Form.BStartClick();
    Bench.Vehicle(0).Velocity = 10.0;
    Bench.Vehicle(1).Velocity = 5.0;
    Bench.Ticks(1);
    const FieldCase Cases[] = {
        {"Label4", "  0.2000 m"},
        {"Label22", "  -19.90 m"},
        {"Label44", "  -19.90 m"},
        {"Label24", " 0.0E+0000 m"},
    };
    for (const FieldCase& C : Cases) {
        SCOPED_TRACE(C.Field);
        EXPECT_EQ(Bench.Field(C.Field), C.Text);
    }
}

// Each column of the log holds its own quantity; the main valve's change is
// logged as it is, and shown as a rate.
TEST_F(BenchTest, TheLogColumnsFollowTheLocomotiveWhileItBrakes)
{
    Bench.LoadFixtures({"BrakedLoco.chk", "Coach.chk"});
    TForm1& Form = Bench.Form;
    Form.BStartClick();
    Bench.Press("A+");
    Bench.Ticks(1);
    Bench.Press("Mains");
    Bench.Press("N+");
    Bench.Ticks(500);
    Bench.Press("N-");
    for (int I = 0; I < 5; ++I) Bench.Press("B+");
    // The train starts released: its cylinders press their blocks some
    // seconds after the handle moves.
    Bench.Ticks(250);

    std::vector<std::string> Expected;
    for (int I = 0; I < 5; ++I) {
        Bench.Ticks(1);
        const TMoverParameters& Loco = Bench.Vehicle(0);
        ASSERT_NE(Loco.BlockForce, 0.0);
        ASSERT_NE(Loco.dpMainValve, 0.0);
        ASSERT_LT(Loco.Acceleration, 0.0);
        ASSERT_NE(Form.Train.PassForces[0][2], 0.0);
        std::string Line;
        for (const double Value : {Form.Train.SimTime, Loco.BlockForce, Loco.dpMainValve,
                                   Loco.Acceleration, Form.Train.PassForces[0][2]})
            Line += RealToExp23(Value) + " ";
        Expected.push_back(Line + " \r\n");
        EXPECT_EQ(Bench.Field("Label32"), RealToStr(Loco.dpMainValve / 0.02, 0) + " MPa/s");
        EXPECT_EQ(Bench.Field("Label33"), RealToStr(Loco.dpPipe / 0.02, 0) + " MPa/s");
    }
    Form.Button2Click();
    const auto Lines = LogLines();
    ASSERT_EQ(Lines.size(), 756u);
    for (int I = 0; I < 5; ++I) EXPECT_EQ(Lines[751 + I], Expected[I]) << I;
}

TEST_F(OneVehicle, AIPressedTwiceWithTheMainSwitchOpen)
{
    TController& Driver = *Bench.Form.Train.Driver;
    for (const bool DrivingAfter : {true, false}) {
        SCOPED_TRACE(DrivingAfter);
        Bench.Press("AI");
        EXPECT_EQ(Driver.AutoDriveOn, DrivingAfter);
        EXPECT_EQ(Driver.OrderTable[0], Prepare_engine);
        EXPECT_EQ(Driver.OrderTable[1], Obey_train);
        EXPECT_EQ(Driver.OrderTable[2], Release_engine);
        EXPECT_EQ(Driver.OrderTable[3], Wait_for_orders);
        EXPECT_EQ(Driver.OrderIndex, 0);
        EXPECT_EQ(Driver.VelActual, 60.0);
        EXPECT_EQ(Driver.VelNext, 120.0);
    }
    Bench.Ticks(1);
    EXPECT_EQ(Bench.Field("Label46"), "1");
    EXPECT_EQ(Bench.Field("Label47"), "0");
}

TEST_F(OneVehicle, AIWithTheMainSwitchClosedOnlySwitchesTheDriver)
{
    Bench.Ticks(1);
    Bench.Press("Mains");
    ASSERT_TRUE(Bench.Vehicle(0).Mains);
    TController& Driver = *Bench.Form.Train.Driver;
    Bench.Press("AI");
    EXPECT_TRUE(Driver.AutoDriveOn);
    for (int I = 0; I <= MaxOrders; ++I) EXPECT_EQ(Driver.OrderTable[I], Wait_for_orders) << I;
    EXPECT_EQ(Driver.VelActual, 0.0);
    EXPECT_EQ(Driver.VelNext, 120.0);
}

TEST_F(OneVehicle, V30SetsTheDriversLimits)
{
    Bench.Press("V=30");
    EXPECT_EQ(Bench.Form.Train.Driver->VelActual, 30.0);
    EXPECT_EQ(Bench.Form.Train.Driver->VelNext, 120.0);
    EXPECT_FALSE(Bench.Form.Train.Driver->AutoDriveOn);
}

TEST_F(OneVehicle, TheDriverDrivesOffWhenHandedTheTrain)
{
    Bench.Press("AI");
    Bench.Ticks(1500);
    EXPECT_TRUE(Bench.Vehicle(0).Mains);
    EXPECT_GT(Bench.Form.Train.Locations[0].X, 5.0);
    EXPECT_EQ(Bench.Field("Label46"), "4");
    EXPECT_EQ(Bench.Field("Label47"), "1");
}

// A log that can no longer be written is reported once; the bench runs on.
TEST(BenchLog, AFailedWriteIsReportedOnceAndTheTickGoesOn)
{
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no device that refuses writes";
    TBench Bench;
    Bench.StartUp();
    ASSERT_TRUE(Bench.Messages.empty());
    Bench.LoadFixtures({"BenchLoco.chk"});
    Bench.Form.BStartClick();
    {
        // The disk is full in the 33rd line: the file keeps 32 whole lines.
        const test_util::TFileSizeLimit FullDisk(32 * 123 + 50);
        Bench.Ticks(50);
    }
    ASSERT_EQ(Bench.Messages.size(), 1u);
    EXPECT_EQ(Bench.Messages[0], "I/O error: cannot write log.dat");
    EXPECT_NEAR(Bench.Form.Train.SimTime, 1.0, 1e-12);
    EXPECT_EQ(Bench.Field("lczas"), "   1.000 s");
    Bench.Form.Button2Click();
    EXPECT_EQ(Bench.Messages.size(), 1u);
    EXPECT_EQ(LogLines().size(), 32u);
    EXPECT_EQ(bench_test::ReadWholeFile("log.dat").size(), 32u * 123);
}

}  // namespace
