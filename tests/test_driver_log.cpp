// Setting up a driver for its vehicle and the driver's own log file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ai_driver.h"
#include "bench_test_util.h"
#include "file_size_limit.h"
#include "mover.h"
#include "mtable.h"
#include "vehicle_fixtures.h"

using namespace tormola;

namespace {

namespace fs = std::filesystem;

using bench_test::ReadWholeFile;
using vehicle_test::DriverLocomotive;
using vehicle_test::ExpressTrain;
using vehicle_test::LinkInLine;
using vehicle_test::TestVehicle;

constexpr double dt = 0.02;

// The column titles the log must begin with, exactly.
const char* const ExpectedHeader =
    " Time [s]                Velocity [m/s]         Acceleration [m/ss]     TractionForce [kN]"
    "       FrictionForce [kN]      BrakeForce [kN]         BrakePress [MPa]        PipePress [MPa]"
    "      MotorCurrent [A]    MCP SCP BCP LBP DmgFlag Command CVal1 CVal2";

// Runs each test in a fresh, empty working directory, with the driver log
// switched off again afterwards.
class DriverLog : public testing::Test {
protected:
    void SetUp() override
    {
        Vehicle.MCPN = 6;
        Vehicle.PWR = 1000.0;
    }

    void Ticks(TController& Driver, int Count)
    {
        for (int i = 0; i < Count; ++i) Driver.DriveStep(dt);
    }

    // The lines of a file split at CR LF (the last, empty piece dropped).
    static std::vector<std::string> Lines(const std::string& Text)
    {
        std::vector<std::string> Result;
        std::size_t Start = 0;
        for (std::size_t End; (End = Text.find("\r\n", Start)) != std::string::npos;
             Start = End + 2)
            Result.push_back(Text.substr(Start, End - Start));
        EXPECT_EQ(Start, Text.size()) << "text after the last line end";
        return Result;
    }

    // First of the members: the working directory is changed before the
    // rest is set up and put back after the rest is gone.
    bench_test::TScratchDir Scratch;
    TMoverParameters Vehicle = DriverLocomotive();
    TTrainParameters Train = ExpressTrain();
};

struct SinkRecord {
    std::vector<std::string> Messages;
    TMessageSink Sink()
    {
        return [this](const std::string& Text) { Messages.push_back(Text); };
    }
};

TEST_F(DriverLog, SetUpStartsCalmWaitingAndStanding)
{
    Vehicle.IniCDelay = 0.7;  // not yet known to the style
    // A driver that has driven before: Init must leave nothing of that run.
    TController Driver;
    Driver.DirectionOrder = 0;
    Driver.Temper = 3;
    Driver.AccDesired = -0.9;
    Driver.VelDesired = 80.0;
    Driver.ReactionTimer = 2.5;
    Driver.ProximityDist = 40.0;
    Driver.VelActual = 60.0;
    Driver.VelNext = 0.0;
    Driver.OrderIndex = 3;
    Driver.OrderTable.fill(Release_engine);
    Driver.DirectionWanted = -1;
    Driver.TroubleCount = 4;
    Driver.LogInterval = 0.2;
    Driver.Init(TLocation{5.0, 2.0, 0.0}, TLocation{}, true, &Vehicle, &Train, 1);
    EXPECT_EQ(Driver.Loc.X, 5.0);
    EXPECT_EQ(Driver.Temper, 1);
    EXPECT_EQ(Driver.ReactionTime, 0.4);
    EXPECT_EQ(Driver.AccPreferred, 0.5);
    EXPECT_EQ(Driver.AccDesired, 0.5);
    EXPECT_EQ(Driver.VelDesired, 0.0);
    EXPECT_EQ(Driver.ReactionTimer, 0.0);
    EXPECT_EQ(Driver.ProximityDist, 1.0);
    EXPECT_EQ(Driver.VelActual, 0.0);
    EXPECT_EQ(Driver.VelNext, 120.0);
    EXPECT_EQ(Driver.Name, "lokomotywa");
    EXPECT_EQ(Driver.Vehicle, &Vehicle);
    EXPECT_EQ(Driver.TrainParams, &Train);
    EXPECT_EQ(Driver.OrderIndex, 0);
    for (std::uint8_t Code : Driver.OrderTable) EXPECT_EQ(Code, Wait_for_orders);
    EXPECT_EQ(Driver.DirectionWanted, 1);
    EXPECT_EQ(Driver.TroubleCount, 0);
    EXPECT_EQ(Driver.LogInterval, 1.0);
}

TEST_F(DriverLog, CabActivationReachesTheControlCoupledTrain)
{
    struct Case {
        std::int32_t Cab;
        bool AutoDriveOn;
        std::int32_t NeighbourCabAfter;
    };
    const Case Cases[] = {
        {1, true, 1},
        {-1, true, -1},
        {0, false, 5},  // nothing sent: the neighbour keeps its cab
        {2, false, 5},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Cab);
        TMoverParameters Loco = DriverLocomotive(c.Cab);
        TMoverParameters Neighbour = TestVehicle(-20, 5, "wagon");
        Neighbour.PWR = 1000.0;
        LinkInLine(Loco, Neighbour, 7);

        TController Driver;
        Driver.Init(TLocation{}, TLocation{}, true, &Loco, &Train, 1);
        EXPECT_EQ(Driver.AutoDriveOn, c.AutoDriveOn);
        EXPECT_EQ(Neighbour.ActiveCab, c.NeighbourCabAfter);
        EXPECT_EQ(Neighbour.PendingCommand.Command, "");
    }
}

TEST_F(DriverLog, OffCreatesNothingAndCloseDoesNothing)
{
    TController Driver;
    Driver.Init(TLocation{}, TLocation{}, false, &Vehicle, &Train, 1);
    Vehicle.Velocity = 1.0;
    Ticks(Driver, 300);
    Driver.CloseLog();
    EXPECT_TRUE(fs::is_empty(Scratch.Dir()));
}

TEST_F(DriverLog, FileIsNamedAfterTheVehicleAndBeginsWithTheHeader)
{
    ASSERT_EQ(std::strlen(ExpectedHeader), 253u);
    {
        TController Driver;
        Driver.LogEnabled = true;
        Driver.Init(TLocation{}, TLocation{}, false, &Vehicle, &Train, 1);
        Driver.CloseLog();
    }
    EXPECT_EQ(ReadWholeFile("lokomotywa.dat"), std::string(ExpectedHeader) + "\r\n");

    // A second run overwrites the file of the first.
    TController Driver;
    Driver.LogEnabled = true;
    Driver.Init(TLocation{}, TLocation{}, false, &Vehicle, &Train, 1);
    Ticks(Driver, 60);
    Driver.CloseLog();
    const std::vector<std::string> L = Lines(ReadWholeFile("lokomotywa.dat"));
    ASSERT_EQ(L.size(), 2u);
    EXPECT_EQ(L[0], ExpectedHeader);
}

TEST_F(DriverLog, LinesComeALittleMoreThanOnePeriodApart)
{
    struct Case {
        const char* What;
        double Velocity;  // m/s
        int Ticks;
        std::size_t Lines;
        double Period;  // s between the times of two lines
    };
    // Standing: 50 time steps fill the 1.0 s period, the 51st tick writes.
    // Moving: the first line still comes after 1.0 s, then 11 steps fill 0.2 s.
    const Case Cases[] = {
        {"standing", 0.0, 254, 4, 1.0}, {"standing", 0.0, 255, 5, 1.0},
        {"creeping", 0.1, 255, 5, 1.0}, {"moving", 1.0, 110, 5, 0.22},
        {"moving", 1.0, 111, 6, 0.22},  {"moving back", -1.0, 111, 6, 0.22},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(testing::Message() << c.What << ", " << c.Ticks << " ticks");
        Vehicle.Velocity = c.Velocity;
        TController Driver;
        Driver.LogEnabled = true;
        Driver.Init(TLocation{}, TLocation{}, true, &Vehicle, &Train, 1);
        Ticks(Driver, c.Ticks);
        Driver.CloseLog();

        std::vector<std::string> L = Lines(ReadWholeFile("lokomotywa.dat"));
        EXPECT_EQ(L.size(), c.Lines + 1);
        if (L.size() != c.Lines + 1) continue;
        // The time written runs one time step behind for each line written.
        double Previous = 0.0;
        for (std::size_t i = 1; i < L.size(); ++i) {
            const double Time = std::strtod(L[i].substr(0, 23).c_str(), nullptr);
            EXPECT_NEAR(Time - Previous, i == 1 ? 1.0 : c.Period, 1e-9) << "line " << i;
            Previous = Time;
        }
    }
}

TEST_F(DriverLog, LineHoldsTheVehicleStateAndThePendingCommand)
{
    struct Case {
        const char* Command;
        double Value1;
        double Value2;
        const char* Tail;  // after the reals and positions
    };
    const Case Cases[] = {
        {"SetVelocity", 60.0, -1.0, "SetVelocity  6.00000000000000E+0001 -1.00000000000000E+0000"},
        {"", 0.0, 0.0, "  0.00000000000000E+0000  0.00000000000000E+0000"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Command);
        TController Driver;
        Driver.LogEnabled = true;
        Driver.Init(TLocation{}, TLocation{}, false, &Vehicle, &Train, 1);
        Vehicle.Velocity = 0.0;
        Vehicle.Acceleration = -0.25;
        Vehicle.TractionForce = 1500.0;
        Vehicle.FrictionForce = 250.0;
        Vehicle.BrakeForce = 12000.0;
        Vehicle.BrakePress = 0.35;
        Vehicle.PipePress = 0.5;
        Vehicle.MotorCurrent = -120.0;
        Vehicle.MainCtrlPos = 3;
        Vehicle.ScndCtrlPos = 1;
        Vehicle.BrakeCtrlPos = -1;
        Vehicle.LocalBrakePos = 10;
        Vehicle.DamageFlag = 136;
        Vehicle.PendingCommand = TCommand{c.Command, c.Value1, c.Value2, TLocation{}};
        Ticks(Driver, 51);
        Driver.CloseLog();

        const std::vector<std::string> L = Lines(ReadWholeFile("lokomotywa.dat"));
        EXPECT_EQ(L.size(), 2u);
        if (L.size() != 2u) continue;
        EXPECT_EQ(L[1], std::string(" 1.00000000000000E+0000  0.00000000000000E+0000 "
                                    "-2.50000000000000E-0001  1.50000000000000E+0000 "
                                    " 2.50000000000000E-0001  1.20000000000000E+0001 "
                                    " 3.50000000000000E-0001  5.00000000000000E-0001 "
                                    "-1.20000000000000E+0002 "
                                    "3   1   -1   10    136    ") +
                            c.Tail);
    }
}

TEST_F(DriverLog, FileThatCannotBeCreatedIsReportedOnceAndTheRunGoesOn)
{
    Vehicle.Name = "no-such-directory/lokomotywa";
    SinkRecord Record;
    TController Driver;
    Driver.LogEnabled = true;
    Driver.MessageSink = Record.Sink();
    Driver.Init(TLocation{}, TLocation{}, true, &Vehicle, &Train, 1);
    Driver.PutOrder(Prepare_engine);
    Ticks(Driver, 300);
    Driver.CloseLog();
    ASSERT_EQ(Record.Messages.size(), 1u);
    EXPECT_EQ(Record.Messages[0], "I/O error: cannot create no-such-directory/lokomotywa.dat");
    EXPECT_EQ(Vehicle.Reverser, 1);  // the driver drove all the same

    // Without a sink the failure is dropped quietly.
    TController Quiet;
    Quiet.LogEnabled = true;
    Quiet.Init(TLocation{}, TLocation{}, true, &Vehicle, &Train, 1);
    Ticks(Quiet, 300);
    Quiet.CloseLog();
    EXPECT_TRUE(fs::is_empty(Scratch.Dir()));
}

TEST_F(DriverLog, FailedWriteIsReportedOnceAndTheLogStops)
{
    // The disk fills up after a few lines.
    const test_util::TFileSizeLimit FullDisk(4000);
    SinkRecord Record;
    TController Driver;
    Driver.LogEnabled = true;
    Driver.MessageSink = Record.Sink();
    Driver.Init(TLocation{}, TLocation{}, false, &Vehicle, &Train, 1);
    Vehicle.Velocity = 1.0;
    // Lines of about 330 characters come every 12 ticks, pushed to the file
    // every ten lines.
    Ticks(Driver, 2000);
    Driver.CloseLog();
    ASSERT_EQ(Record.Messages.size(), 1u);
    EXPECT_EQ(Record.Messages[0], "I/O error: cannot write lokomotywa.dat");
    // The log keeps its complete lines and no torn one.
    const std::string Log = bench_test::ReadWholeFile("lokomotywa.dat");
    EXPECT_GT(Log.size(), 0u);
    EXPECT_EQ(Log.substr(Log.size() - 2), "\r\n");
}

}  // namespace
