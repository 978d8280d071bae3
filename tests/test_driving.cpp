// The automatic driver's tick: reaction timing, preparing and releasing the
// engine, changing direction, the approach to announced limits and the
// choice of controls, fuse and wheel-slip handling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai_driver.h"
#include "mover.h"
#include "mtable.h"
#include "vehicle_fixtures.h"

using namespace tormola;

namespace {

using vehicle_test::DriverLocomotive;
using vehicle_test::ExpressTrain;

constexpr double dt = 0.02;

// A single electric locomotive with its cab 1 occupied, standing at the
// origin, and its driver set up as the bench does, driving.
struct DrivingBench {
    TMoverParameters Vehicle = DriverLocomotive();
    TTrainParameters Train = ExpressTrain();
    TController Driver;

    DrivingBench()
    {
        TMoverParameters& V = Vehicle;
        V.EngineType = ElectricSeriesMotor;
        V.PWR = 1000.0;
        V.MCPN = 6;
        V.SCPN = 2;
        V.BCPN = 6;
        V.Vmax = 120.0 / 3.6;
        V.Dim.Length = 20.0;
        V.SCDelay = 1.0;
        V.MaxBP = 0.5;
        V.Imin = 50;
        V.Imax = 500;
        V.SandCap = 100;
        V.Sand = 100.0;
        V.ASB = 1;
        // Starting resistance on positions 1 to 3; 4 to 6 run without.
        V.RList[1].Resistance = 2.0;
        V.RList[2].Resistance = 1.0;
        V.RList[3].Resistance = 0.5;
        for (std::uint8_t Row = 0; Row <= 6; ++Row) V.RList[Row].Position = Row;
        Driver.Init(V.Loc, V.Rot, true, &V, &Train, 1);
        EXPECT_TRUE(Driver.AutoDriveOn);
    }

    // One reaction, whatever the reaction timer says.
    void React()
    {
        Driver.ReactionTimer = Driver.ReactionTime + 1.0;
        EXPECT_TRUE(Driver.DriveStep(dt));
    }

    void SetSpeedKmh(double Kmh)
    {
        Vehicle.Velocity = Kmh / 3.6;
        Vehicle.SpeedKmh = Kmh;
    }

    // Puts the limit VelNext at Dist metres from the vehicle's end, ahead.
    void Announce(double VelNext, double Dist)
    {
        Driver.VelNext = VelNext;
        Driver.PointLocation = TLocation{Dist + Vehicle.Dim.Length / 2 + 0.5, 0.0, 0.0};
    }
};

TEST(DriveStep, DoesNothingWhileAutomaticDrivingIsOff)
{
    DrivingBench B;
    B.Driver.AutoDriveOn = false;
    B.Vehicle.PostCommand("Obey_train", 0, 0, TLocation{});
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(B.Driver.DriveStep(dt));
    EXPECT_EQ(B.Driver.ReactionTimer, 0.0);
    EXPECT_EQ(B.Vehicle.PendingCommand.Command, "Obey_train");
    EXPECT_EQ(B.Driver.CurrentOrder(), Wait_for_orders);
}

TEST(DriveStep, WaitsOutTheReactionTimeThenLooksForOrdersEveryTick)
{
    DrivingBench B;
    TController& D = B.Driver;
    int Ticks = 0;
    while (D.ReactionTimer <= D.ReactionTime) {
        const double Before = D.ReactionTimer;
        ASSERT_TRUE(D.DriveStep(dt));
        EXPECT_DOUBLE_EQ(D.ReactionTimer, Before + dt);
        ASSERT_LT(++Ticks, 100);
    }
    // The first tick past the reaction time reacts.
    EXPECT_EQ(D.ReactionTime, 0.4);
    EXPECT_LE(D.ReactionTimer, D.ReactionTime + dt + 1e-12);

    // Waiting reactions neither add the time step nor restart the timer.
    const double Reacting = D.ReactionTimer;
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(D.DriveStep(dt));
        EXPECT_EQ(D.ReactionTimer, Reacting);
    }
    B.Vehicle.PostCommand("Shunt", 0, 0, TLocation{});
    D.DriveStep(dt);
    EXPECT_EQ(D.CurrentOrder(), Shunt);
    EXPECT_EQ(B.Vehicle.PendingCommand.Command, "");
}

TEST(DriveStep, RunsThePendingCommandAndTakesWhatTheVehicleLeaves)
{
    struct Case {
        const char* Command;
        double Value1;
        double Value2;
        const char* CommandAfter;
        std::uint8_t OrderAfter;
    };
    const Case Cases[] = {
        {"Emergency_brake", 0, 0, "", Wait_for_orders},     // finished by the vehicle
        {"SetDamage", 8, 0, "SetDamage", Wait_for_orders},  // refused by both
        {"Obey_train", 0, 0, "", Obey_train},
        {"SetVelocity", 60, -1, "", Wait_for_orders},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Command);
        DrivingBench B;
        B.Vehicle.PostCommand(c.Command, c.Value1, c.Value2, TLocation{});
        B.React();
        EXPECT_EQ(B.Vehicle.PendingCommand.Command, c.CommandAfter);
        EXPECT_EQ(B.Driver.CurrentOrder(), c.OrderAfter);
        EXPECT_EQ(B.Vehicle.EmergencyBrakeFlag, std::string(c.Command) == "Emergency_brake");
    }
}

TEST(DriveStep, RestartOrdersGoesBackToTheSecondEntry)
{
    struct Case {
        std::uint8_t Index;
        std::uint8_t IndexAfter;
    };
    const Case Cases[] = {{0, 1}, {1, 2}, {2, 1}, {16, 1}};
    for (const Case& c : Cases) {
        SCOPED_TRACE(int(c.Index));
        DrivingBench B;
        B.Driver.OrderIndex = c.Index;
        B.Driver.PutOrder(Restart_orders);
        B.React();
        EXPECT_EQ(B.Driver.OrderIndex, c.IndexAfter);
    }
}

TEST(SetReverser, MovesOneStepTowardsTheDirection)
{
    struct Case {
        std::int32_t Direction;
        std::int32_t Reverser;
        std::uint8_t MainCtrlPos;
        std::int32_t Result;
        std::int32_t ReverserAfter;
    };
    const Case Cases[] = {
        {1, 0, 0, 1, 1},   {1, -1, 0, 1, 0},   {1, 1, 0, 0, 1}, {-1, 0, 0, -1, -1},
        {-1, 1, 0, -1, 0}, {-1, -1, 0, 0, -1}, {1, 0, 2, 0, 0},  // controller off zero
        {0, 1, 0, 0, 1},   {5, 0, 0, 5, 0},                      // not a direction
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(testing::Message() << c.Direction << " from " << c.Reverser);
        DrivingBench B;
        B.Vehicle.Reverser = c.Reverser;
        B.Vehicle.MainCtrlPos = c.MainCtrlPos;
        EXPECT_EQ(SetReverser(c.Direction, B.Vehicle), c.Result);
        EXPECT_EQ(B.Vehicle.Reverser, c.ReverserAfter);
    }
}

TEST(SetDriverStyle, BriskOnlyWhenObeyingTheTrainAndWaitingForTheMotors)
{
    struct Case {
        std::uint8_t Temper;
        std::uint8_t Order;
        std::uint8_t MainCtrlPos;
        bool HasVehicle;
        double ReactionTime;
        double AccPreferred;
    };
    const Case Cases[] = {
        {1, Obey_train, 3, true, 0.2, 0.9}, {1, Obey_train, 2, true, 0.9, 0.9},
        {0, Obey_train, 3, true, 0.4, 0.5}, {1, Shunt, 3, true, 0.4, 0.5},
        {1, Shunt, 0, true, 1.1, 0.5},      {1, Obey_train, 0, false, 0.2, 0.9},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(testing::Message() << "temper " << int(c.Temper) << " order " << int(c.Order)
                                        << " position " << int(c.MainCtrlPos));
        DrivingBench B;
        B.Vehicle.IniCDelay = 0.7;
        B.Vehicle.MainCtrlPos = c.MainCtrlPos;
        B.Driver.Temper = c.Temper;
        B.Driver.PutOrder(c.Order);
        if (!c.HasVehicle) B.Driver.Vehicle = nullptr;
        B.Driver.SetDriverStyle();
        EXPECT_DOUBLE_EQ(B.Driver.ReactionTime, c.ReactionTime);
        EXPECT_EQ(B.Driver.AccPreferred, c.AccPreferred);
    }
}

TEST(PrepareEngine, FreeStandingVehicleEngagesTheReverserThenTheMainSwitch)
{
    DrivingBench B;
    TController& D = B.Driver;
    TMoverParameters& V = B.Vehicle;
    V.IniCDelay = 0.7;
    D.PutOrder(Prepare_engine);
    D.AdvanceOrder();
    D.PutOrder(Obey_train);
    D.RewindOrders();

    B.React();
    EXPECT_EQ(V.Reverser, 1);
    EXPECT_FALSE(V.Mains);  // the main switch has not rested long enough
    EXPECT_EQ(D.OrderIndex, 0);
    EXPECT_EQ(D.ReactionTime, 2.0);
    EXPECT_EQ(D.ReactionTimer, 0.0);

    V.MainsTimer = V.SCDelay;
    B.React();
    EXPECT_FALSE(V.Mains);
    EXPECT_EQ(D.OrderIndex, 0);

    V.MainsTimer = V.SCDelay + dt;
    B.React();
    EXPECT_TRUE(V.Mains);
    EXPECT_EQ(V.Reverser, 1);
    EXPECT_EQ(D.DirectionWanted, 1);
    EXPECT_EQ(D.OrderIndex, 1);
    EXPECT_EQ(D.CurrentOrder(), Obey_train);
    // The style is set while still preparing, with the motors' starting delay.
    EXPECT_DOUBLE_EQ(D.ReactionTime, 0.4 + 0.7);
    EXPECT_EQ(D.AccPreferred, 0.5);
}

TEST(PrepareEngine, WantsToDriveAwayFromTheCoupledTrain)
{
    struct Case {
        std::uint8_t Coupler1Flag;
        std::uint8_t Coupler2Flag;
        std::int32_t DirectionBefore;
        std::int32_t DirectionAfter;
    };
    const Case Cases[] = {
        {0, 0, -1, 1},  // free coupler 1 wins
        {3, 0, 1, -1}, {0, 3, -1, 1}, {3, 3, -1, -1}, {3, 3, 1, 1},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(testing::Message()
                     << "couplers " << int(c.Coupler1Flag) << " " << int(c.Coupler2Flag));
        DrivingBench B;
        B.Vehicle.Couplers[1].CouplerFlag = c.Coupler1Flag;
        B.Vehicle.Couplers[2].CouplerFlag = c.Coupler2Flag;
        B.Driver.DirectionWanted = c.DirectionBefore;
        EXPECT_FALSE(B.Driver.PrepareEngine());  // the main switch stays open at first
        EXPECT_EQ(B.Driver.DirectionWanted, c.DirectionAfter);
        EXPECT_EQ(B.Vehicle.Reverser, c.DirectionBefore);
    }
}

TEST(ReleaseEngine, BrakesThenControllersThenReverserThenMainSwitch)
{
    DrivingBench B;
    TController& D = B.Driver;
    TMoverParameters& V = B.Vehicle;
    V.Mains = true;
    V.Reverser = 1;
    V.MainCtrlPos = 1;
    V.BrakeCtrlPos = 1;
    V.LocalBrakePos = 9;
    D.PutOrder(Release_engine);
    D.AdvanceOrder();
    D.PutOrder(Prepare_engine);
    D.RewindOrders();

    struct Step {
        std::int32_t BrakeCtrlPos;
        std::uint8_t LocalBrakePos;
        std::uint8_t MainCtrlPos;
        std::int32_t Reverser;
        bool Mains;
        std::uint8_t OrderIndex;
    };
    const Step Steps[] = {
        {0, 9, 1, 1, true, 0},    // train brake released
        {0, 10, 1, 1, true, 0},   // local brake applied
        {0, 10, 0, 1, true, 0},   // main controller to 0
        {0, 10, 0, 0, true, 0},   // reverser to neutral
        {0, 10, 0, 0, false, 1},  // main switch off, standing: done
    };
    int Reaction = 0;
    for (const Step& s : Steps) {
        SCOPED_TRACE(++Reaction);
        B.React();
        EXPECT_EQ(V.BrakeCtrlPos, s.BrakeCtrlPos);
        EXPECT_EQ(V.LocalBrakePos, s.LocalBrakePos);
        EXPECT_EQ(V.MainCtrlPos, s.MainCtrlPos);
        EXPECT_EQ(V.Reverser, s.Reverser);
        EXPECT_EQ(V.Mains, s.Mains);
        EXPECT_EQ(D.OrderIndex, s.OrderIndex);
        EXPECT_EQ(D.ReactionTime, 2.0);
    }
}

TEST(ReleaseEngine, DoneOnlyWhenShutDownAndStanding)
{
    struct Case {
        std::int32_t Reverser;
        bool Mains;
        double SpeedKmh;
        bool Done;
        std::int32_t ReverserAfter;
    };
    const Case Cases[] = {
        {0, true, 0.0, true, 0},   {0, false, 0.0, true, 0},   {0, false, 5.0, false, 0},
        {1, false, 0.0, false, 0}, {-1, false, 0.0, false, 0},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(testing::Message()
                     << "reverser " << c.Reverser << " mains " << c.Mains << " at " << c.SpeedKmh);
        DrivingBench B;
        B.Vehicle.Reverser = c.Reverser;
        B.Vehicle.Mains = c.Mains;
        B.Vehicle.LocalBrakePos = 10;
        B.SetSpeedKmh(c.SpeedKmh);
        EXPECT_EQ(B.Driver.ReleaseEngine(), c.Done);
        EXPECT_FALSE(B.Vehicle.Mains);
        EXPECT_EQ(B.Vehicle.Reverser, c.ReverserAfter);
    }
}

TEST(ChangeDirection, ReverserMovesOneStepPerReactionThenTheOrderAdvances)
{
    struct After {
        std::int32_t Reverser;
        std::uint8_t OrderIndex;
        double VelActual;
    };
    struct Case {
        double Value;
        std::int32_t Reverser;         // before
        std::int32_t DirectionWanted;  // before
        After Reactions[3];
    };
    const Case Cases[] = {
        {-1, 1, 1, {{0, 0, 0.0}, {-1, 0, 0.0}, {-1, 1, 0.0}}},
        // No direction given: reverse once, without swinging back.
        {0, 1, 1, {{0, 0, 0.0}, {-1, 0, 0.0}, {-1, 1, 0.0}}},
        {0, -1, -1, {{0, 0, 0.0}, {1, 0, 0.0}, {1, 1, 0.0}}},
        // Already that way: done at once, the limit kept.
        {1, 1, 1, {{1, 1, 40.0}, {1, 1, 40.0}, {1, 1, 40.0}}},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.Value << " from " << c.Reverser);
        DrivingBench B;
        B.Vehicle.Reverser = c.Reverser;
        B.Driver.DirectionWanted = c.DirectionWanted;
        B.Driver.VelActual = 40.0;
        B.Driver.OrderTable[1] = Obey_train;
        B.Vehicle.PostCommand("Change_direction", c.Value, 0, TLocation{});
        int Reaction = 0;
        for (const After& a : c.Reactions) {
            SCOPED_TRACE(++Reaction);
            B.React();
            EXPECT_EQ(B.Vehicle.Reverser, a.Reverser);
            EXPECT_EQ(B.Driver.OrderIndex, a.OrderIndex);
            EXPECT_EQ(B.Driver.VelActual, a.VelActual);
        }
        EXPECT_EQ(B.Driver.OrderTable[0], Change_direction);
        EXPECT_EQ(B.Driver.DirectionWanted, B.Vehicle.Reverser);
    }
}

TEST(Shunt, LimitIsAtMostThirtyAlsoWithoutALimit)
{
    struct Case {
        double VelActual;
        double VelActualAfter;
    };
    const Case Cases[] = {{-1.0, 30.0}, {50.0, 30.0}, {20.0, 20.0}, {0.0, 0.0}};
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.VelActual);
        DrivingBench B;
        B.Vehicle.Reverser = 1;
        B.Driver.PutOrder(Shunt);
        B.Driver.SetVelocity(c.VelActual, -1.0);
        B.React();
        EXPECT_EQ(B.Driver.VelActual, c.VelActualAfter);
        EXPECT_EQ(B.Driver.VelDesired, c.VelActualAfter);
    }
}

TEST(Approach, DesiredSpeedAndAccelerationTowardsTheNextLimit)
{
    constexpr double Kept = 0.123;  // AccDesired before the reaction
    struct Case {
        const char* What;
        double VelNext;
        double SpeedKmh;
        double Dist;  // m from the vehicle's end to the point
        std::uint8_t Category;
        double AccDesired;
        double VelDesired;
    };
    const Case Cases[] = {
        {"stop ahead, fast", 0, 72, 500, 1, -72.0 * 72.0 / (25.92 * 500), 100},
        {"stop ahead, above the margin", 0, 25, 500, 1, -25.0 * 25.0 / (25.92 * 500), 100},
        {"stop far ahead, slow: creep", 0, 10, 500, 1, 0.45, 20},
        {"stop near, slow", 0, 10, 80, 1, -10.0 * 10.0 / (25.92 * 80), 100},
        {"stop within 30 m", 0, 10, 30, 1, Kept, 0},
        {"stop within 30 m, road vehicle", 0, 10, 25, 2, 0.45, 20},
        {"standing far from the stop", 0, 0, 100, 1, 0.45, 100},
        {"standing at the stop", 0, 0, 55, 1, Kept, 0},
        {"lower limit ahead, slow: come close", 60, 70, 500, 1, 0.45, 80},
        {"lower limit ahead", 60, 70, 300, 1, (3600.0 - 4900.0) / (25.92 * 300), 100},
        {"no limit announced", -1, 72, 500, 1, 0.9, 100},
        {"higher limit ahead", 40, 30, 500, 1, 0.9, 100},
        {"point passed", 0, 72, -5, 1, 0.9, 100},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.What);
        DrivingBench B;
        B.Vehicle.CategoryFlag = c.Category;
        B.Vehicle.Reverser = 1;
        B.Vehicle.Mains = true;
        B.SetSpeedKmh(c.SpeedKmh);
        B.Driver.PutOrder(Obey_train);
        B.Driver.VelActual = 100.0;
        B.Driver.AccDesired = Kept;
        B.Announce(c.VelNext, c.Dist);
        B.React();
        EXPECT_NEAR(B.Driver.ProximityDist, c.Dist, 1e-9);
        EXPECT_NEAR(B.Driver.AccDesired, c.AccDesired, 1e-12);
        EXPECT_EQ(B.Driver.VelDesired, c.VelDesired);
        EXPECT_EQ(B.Driver.ReactionTimer, 0.0);
    }
}

TEST(Approach, ShuntingAndChangingDirectionComeCloserThanTrains)
{
    // Shunting approaches within 1 m (slow below 5 km/h farther than 3 m per
    // 10 km/h); other orders, here a change of direction that is already
    // done, within 0 m (slow below 1 km/h farther than 2 m per 10 km/h). The
    // order that counts is the one in force when the reaction began.
    constexpr double Kept = 0.123;
    struct Case {
        const char* What;
        std::uint8_t Order;
        double SpeedKmh;
        double Dist;
        double AccDesired;
        double VelDesired;
    };
    const Case Cases[] = {
        {"shunting far: creep", Shunt, 4, 100, 0.25, 5},
        {"shunting near", Shunt, 4, 4, -16.0 / (25.92 * 4), 30},
        {"shunting at the point", Shunt, 4, 1, Kept, 0},
        {"shunting, standing far", Shunt, 0, 4, 0.25, 30},
        {"shunting, standing at the point", Shunt, 0, 3.5, Kept, 0},
        {"changing direction far: creep", Change_direction, 0.5, 5, 0.25, 1},
        {"changing direction near", Change_direction, 0.5, 1, -0.25 / 25.92, 100},
        {"changing direction, standing far", Change_direction, 0, 2.5, 0.25, 100},
        {"changing direction, standing at the point", Change_direction, 0, 2.3, Kept, 0},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.What);
        DrivingBench B;
        B.Vehicle.CategoryFlag = 1;
        B.Vehicle.Reverser = 1;
        B.SetSpeedKmh(c.SpeedKmh);
        B.Driver.PutOrder(c.Order);
        B.Driver.AdvanceOrder();
        B.Driver.PutOrder(Obey_train);  // what follows the change of direction
        B.Driver.RewindOrders();
        B.Driver.DirectionOrder = 1;
        B.Driver.VelActual = 100.0;
        B.Driver.AccDesired = Kept;
        B.Announce(0.0, c.Dist);
        B.React();
        EXPECT_EQ(B.Driver.OrderIndex, c.Order == Change_direction ? 1 : 0);
        EXPECT_NEAR(B.Driver.AccDesired, c.AccDesired, 1e-12);
        EXPECT_EQ(B.Driver.VelDesired, c.VelDesired);
    }
}

TEST(Approach, DesiredSpeedObeysVehicleTrackAndTrain)
{
    struct Case {
        double VelActual;
        double VmaxKmh;
        double TrackLimit;
        double TrainMax;
        double VelDesired;
    };
    const Case Cases[] = {
        {60, 120, 100, 100, 60}, {-1, 120, 200, 150, 120}, {-1, 120, 80, 100, 80},
        {-1, 120, -1, 100, 100}, {90, 120, 100, 70, 70},   {50, 40, 100, 100, 40},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(testing::Message() << c.VelActual << " " << c.VmaxKmh << " " << c.TrackLimit
                                        << " " << c.TrainMax);
        DrivingBench B;
        B.Vehicle.Reverser = 1;
        B.Vehicle.Vmax = c.VmaxKmh / 3.6;
        B.Vehicle.TrackCondition.SpeedLimit = c.TrackLimit;
        B.Train.TrainMaxSpeed = c.TrainMax;
        B.Driver.PutOrder(Obey_train);
        B.Driver.SetVelocity(c.VelActual, -1.0);
        B.React();
        EXPECT_NEAR(B.Driver.VelDesired, c.VelDesired, 1e-9);
    }
}

TEST(DrivingControls, FirstControlThatActsTowardsTheWantedSpeed)
{
    struct Case {
        const char* What;
        std::uint8_t EngineType;
        double SpeedKmh;
        double Acceleration;
        std::int32_t BrakeCtrlPos;
        std::uint8_t LocalBrakePos;
        std::uint8_t MainCtrlPos;
        std::uint8_t ScndCtrlPos;
        double MotorCurrent;
        double BrakePress;
        bool StartDelay;
        // after one reaction
        std::int32_t BrakeCtrlPosAfter;
        std::uint8_t LocalBrakePosAfter;
        std::uint8_t MainCtrlPosAfter;
        std::uint8_t ScndCtrlPosAfter;
    };
    const Case Cases[] = {
        // Wanting 60 km/h from standstill: release the brakes, then power.
        {"train brake first", 3, 0, 0, 2, 3, 0, 0, 0, 0, false, 1, 3, 0, 0},
        {"then the local brake", 3, 0, 0, 0, 3, 0, 0, 0, 0, false, 0, 2, 0, 0},
        {"brakes still releasing", 3, 0, 0, 0, 0, 0, 0, 0, 0.2, false, 0, 0, 0, 0},
        {"motors still starting", 3, 0, 0, 0, 0, 0, 0, 100, 0, false, 0, 0, 0, 0},
        {"main controller up", 3, 0, 0, 0, 0, 0, 0, 0, 0, false, 0, 0, 1, 0},
        {"at the top the secondary", 3, 0, 0, 0, 0, 6, 0, 0, 0, false, 0, 0, 6, 1},
        {"dumb engine", 1, 0, 0, 0, 0, 0, 0, 0, 0, false, 0, 0, 1, 0},
        {"diesel is not driven", 4, 0, 0, 0, 0, 0, 0, 0, 0, false, 0, 0, 0, 0},
        // Accelerating well enough: leave starting positions only.
        {"off a starting position", 3, 30, 1.0, 0, 0, 2, 0, 0, 0, false, 0, 0, 3, 0},
        {"no resistance here", 3, 30, 1.0, 0, 0, 4, 0, 0, 0, false, 0, 0, 4, 0},
        {"starting delay running", 3, 30, 1.0, 0, 0, 2, 0, 0, 0, true, 0, 0, 2, 0},
        {"brakes not released", 3, 30, 1.0, 0, 0, 2, 0, 0, 0.2, false, 0, 0, 2, 0},
        // Too fast: field shunting off, power off, then brake.
        {"secondary off", 3, 70, 0, 0, 0, 4, 2, 0, 0, false, 0, 0, 4, 0},
        {"main down to no resistance", 3, 70, 0, 0, 0, 4, 0, 0, 0, false, 0, 0, 0, 0},
        {"main down by one", 3, 70, 0, 0, 0, 2, 0, 0, 0, false, 0, 0, 1, 0},
        {"train brake", 3, 70, 0, 0, 0, 0, 0, 0, 0, false, 1, 0, 0, 0},
        {"train brake at full", 3, 70, 0, 6, 0, 0, 0, 0, 0, false, 6, 0, 0, 0},
        {"dumb engine main down", 1, 70, 0, 0, 0, 3, 0, 0, 0, false, 0, 0, 1, 0},
        {"dumb engine local brake", 1, 70, 0, 6, 0, 0, 0, 0, 0, false, 6, 2, 0, 0},
        {"close enough", 3, 59, 0, 0, 0, 4, 1, 0, 0, false, 0, 0, 4, 1},
        {"close and still accelerating", 3, 59, 0.1, 0, 0, 4, 1, 0, 0, false, 0, 0, 4, 0},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.What);
        DrivingBench B;
        TMoverParameters& V = B.Vehicle;
        V.EngineType = static_cast<TEngineType>(c.EngineType);
        V.Reverser = 1;
        V.Mains = true;
        B.SetSpeedKmh(c.SpeedKmh);
        V.Acceleration = c.Acceleration;
        V.BrakeCtrlPos = c.BrakeCtrlPos;
        V.LocalBrakePos = c.LocalBrakePos;
        V.MainCtrlPos = c.MainCtrlPos;
        V.MainCtrlActualPos = c.MainCtrlPos;  // the relay has followed the handle
        V.ScndCtrlPos = c.ScndCtrlPos;
        V.MotorCurrent = c.MotorCurrent;
        V.BrakePress = c.BrakePress;
        V.StartDelayFlag = c.StartDelay;
        B.Driver.PutOrder(Obey_train);
        B.Driver.SetVelocity(60.0, -1.0);
        B.React();
        EXPECT_EQ(V.BrakeCtrlPos, c.BrakeCtrlPosAfter);
        EXPECT_EQ(V.LocalBrakePos, c.LocalBrakePosAfter);
        EXPECT_EQ(V.MainCtrlPos, c.MainCtrlPosAfter);
        EXPECT_EQ(V.ScndCtrlPos, c.ScndCtrlPosAfter);
    }
}

TEST(DrivingControls, TheHandleMovesOnOnlyWhenTheRelayHasFollowedAndTheCurrentFallen)
{
    // Watching the ammeter, the driver moves the main controller up only once
    // the relay has reached the handle and the current is below Imin (50 A);
    // as first written the handle ran ahead while the current was below Imax
    // (500 A), accelerating well or not.
    struct Case {
        const char* What;
        double SpeedKmh;
        double Acceleration;
        std::uint8_t RelayRow;
        double MotorCurrent;
        std::uint8_t Watching;  // main controller after one reaction
        std::uint8_t AsWritten;
    };
    const Case Cases[] = {
        {"wanting more, relay behind", 0, 0, 1, 0, 2, 3},
        {"wanting more, relay there", 0, 0, 2, 0, 3, 3},
        {"accelerating, current above Imin", 30, 1.0, 2, 200, 2, 3},
        {"accelerating, relay behind", 30, 1.0, 1, 0, 2, 3},
        {"accelerating, current low, relay there", 30, 1.0, 2, 20, 3, 3},
    };
    for (const bool Watching : {true, false}) {
        for (const Case& c : Cases) {
            SCOPED_TRACE(std::string(c.What) + (Watching ? "" : ", as first written"));
            DrivingBench B;
            TMoverParameters& V = B.Vehicle;
            V.Mends.DriverWatchesAmmeter = Watching;
            V.EngineType = ElectricSeriesMotor;
            V.Reverser = 1;
            V.Mains = true;
            B.SetSpeedKmh(c.SpeedKmh);
            V.Acceleration = c.Acceleration;
            V.MainCtrlPos = 2;
            V.MainCtrlActualPos = c.RelayRow;
            V.MotorCurrent = c.MotorCurrent;
            B.Driver.PutOrder(Obey_train);
            B.Driver.SetVelocity(60.0, -1.0);
            B.React();
            EXPECT_EQ(V.MainCtrlPos, Watching ? c.Watching : c.AsWritten);
        }
    }
}

TEST(DrivingControls, SlowingForAStopFromAStartingPositionReachesTheBrake)
{
    // At 78 km/h, below 85 % of the wanted 100 km/h, on starting position 1
    // with little current, and a stop 500 m ahead: the rule for less power
    // takes the handle to 0 and then brakes. As first written the rule that
    // keeps the handle off the starting positions put it back each reaction
    // and the brake was never touched. Creeping up to the stop at 5 km/h,
    // 45 m short of it, the handle stays on.
    struct Case {
        const char* What;
        bool Mended;
        double SpeedKmh;
        double Dist;
        std::uint8_t MainCtrlPosAfter;
        std::int32_t BrakeCtrlPosAfter;
    };
    const Case Cases[] = {
        {"slowing for the stop", true, 78.0, 500.0, 0, 2},
        {"slowing for the stop, as first written", false, 78.0, 500.0, 1, 0},
        {"creeping up to the stop", true, 5.0, 45.0, 1, 0},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.What);
        DrivingBench B;
        TMoverParameters& V = B.Vehicle;
        V.Mends.DriverBrakesFromStartingPosition = c.Mended;
        V.Reverser = 1;
        V.Mains = true;
        V.CategoryFlag = 1;
        V.MainCtrlPos = 1;
        V.MainCtrlActualPos = 1;
        V.MotorCurrent = 20.0;
        V.Acceleration = 0.1;
        B.SetSpeedKmh(c.SpeedKmh);
        B.Driver.PutOrder(Obey_train);
        B.Driver.SetVelocity(100.0, -1.0);
        B.Announce(0.0, c.Dist);
        for (int Reaction = 0; Reaction < 3; ++Reaction) B.React();
        EXPECT_LT(B.Driver.AccDesired, 0.0);
        EXPECT_EQ(V.MainCtrlPos, c.MainCtrlPosAfter);
        EXPECT_EQ(V.BrakeCtrlPos, c.BrakeCtrlPosAfter);
    }
}

TEST(DrivingControls, BrakesWhenDeceleratingLessThanWanted)
{
    DrivingBench B;
    B.Vehicle.Reverser = 1;
    B.SetSpeedKmh(50.0);
    B.Driver.PutOrder(Obey_train);
    B.Driver.SetVelocity(60.0, -1.0);
    B.Announce(0.0, 500.0);  // wants about -0.19 m/s2, has 0
    B.React();
    EXPECT_LT(B.Driver.AccDesired, 0.0);
    EXPECT_EQ(B.Vehicle.BrakeCtrlPos, 1);
}

TEST(DrivingControls, LongerBrakeDelayReleasesTheBrakeSooner)
{
    // At 30 km/h with a stop 500 m ahead the driver wants -900 / 12960
    // m/s2 and decelerates at 0.1 m/s2: it releases the train brake only
    // when that is below 3 / (B / 10 + 1) times the wanted deceleration,
    // B being the first delay of the pair the brake uses.
    struct Case {
        double BDelay1;
        double BDelay3;
        std::uint8_t BrakeDelayFlag;
        std::int32_t BrakeCtrlPosAfter;
    };
    const Case Cases[] = {
        {0.0, 20.0, 0, 2},  // -0.1 is not below -0.208
        {20.0, 0.0, 0, 1},  // -0.1 is below -0.069: release one position
        {0.0, 20.0, 1, 1},  // the second pair
        {20.0, 0.0, 1, 2},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(testing::Message() << "delays " << c.BDelay1 << " " << c.BDelay3 << " pair "
                                        << int(c.BrakeDelayFlag));
        DrivingBench B;
        TMoverParameters& V = B.Vehicle;
        V.Reverser = 1;
        V.Mains = true;
        V.CategoryFlag = 1;
        V.BDelay[1] = c.BDelay1;
        V.BDelay[2] = 50.0;  // second delays of the pairs are not used here
        V.BDelay[3] = c.BDelay3;
        V.BDelay[4] = 50.0;
        V.BrakeDelayFlag = c.BrakeDelayFlag;
        V.BrakeCtrlPos = 2;
        B.SetSpeedKmh(30.0);
        V.Acceleration = -0.1;
        B.Driver.PutOrder(Obey_train);
        B.Driver.SetVelocity(60.0, -1.0);
        B.Announce(0.0, 500.0);
        B.React();
        EXPECT_NEAR(B.Driver.AccDesired, -900.0 / 12960.0, 1e-12);
        EXPECT_EQ(V.BrakeCtrlPos, c.BrakeCtrlPosAfter);
    }
}

TEST(DrivingBrakePipe, FillingPositionIsTakenByChanceOnlyWhenThePipeRunsShort)
{
    // A standing train that wants to go: the handle goes to the filling
    // position -1 for one reaction with the chance 0.01 / shortfall, and the
    // random source is drawn only for a shortfall above 0.01 MPa at the
    // running position 0 while accelerating.
    struct Case {
        const char* What;
        std::uint8_t BrakeSystem;
        std::uint8_t BrakeType;
        double PipePress;  // MPa; HiPP is 0.5
        std::int32_t BrakeCtrlPos;
        bool Braking;  // wanting to slow down (AccDesired < 0)
        std::uint32_t Seed;
        std::int32_t BrakeCtrlPosAfter;
        int Draws;
    };
    const Case Cases[] = {
        {"pipe full", 1, 3, 0.5, 0, false, 0, 0, 0},
        {"short by less than the threshold", 1, 3, 0.495, 0, false, 0, 0, 0},
        {"short, the draw hits", 1, 3, 0.3, 0, false, 0, -1, 1},   // 2.3e-10 < 0.05
        {"short, the draw misses", 1, 3, 0.0, 0, false, 1, 0, 1},  // 0.031 >= 0.02
        {"back from filling, then filling again", 1, 3, 0.3, -1, false, 0, -1, 1},
        {"back from filling, pipe full", 1, 3, 0.5, -1, false, 0, 0, 0},
        {"handle applied: no draw before it is released", 1, 3, 0.3, 1, false, 0, 0, 0},
        {"braking wanted", 1, 3, 0.3, 0, true, 0, 0, 0},
        {"other valve", 1, 2, 0.3, 0, false, 0, 0, 0},
        {"other brake system", 2, 3, 0.3, 0, false, 0, 0, 0},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.What);
        DrivingBench B;
        TMoverParameters& V = B.Vehicle;
        V.Reverser = 1;
        V.Mains = true;
        V.BrakeSystem = c.BrakeSystem;
        V.BrakeType = c.BrakeType;
        V.HiPP = 0.5;
        V.PipePress = c.PipePress;
        V.BrakeCtrlPos = c.BrakeCtrlPos;
        B.Driver.PutOrder(Obey_train);
        B.Driver.SetVelocity(60.0, -1.0);
        if (c.Braking) {
            // Standing at a stop: the last wanted deceleration is kept.
            B.Driver.AccDesired = -0.1;
            B.Announce(0.0, 10.0);
        }
        V.Random->Reset(c.Seed);
        std::uint32_t Expected = c.Seed;
        for (int i = 0; i < c.Draws; ++i) Expected = Expected * 134775813u + 1u;
        B.React();
        EXPECT_EQ(V.BrakeCtrlPos, c.BrakeCtrlPosAfter);
        EXPECT_EQ(V.Random->SeedNow(), Expected);
    }
}

TEST(Trouble, CalmAfterTheFifthAndRestyledAtOnceAfterTheNinth)
{
    // A slip at 60 km/h (no other control moves) takes the main controller
    // from 3 to 2, where the style would add the motors' starting delay.
    struct Case {
        std::int32_t CountBefore;
        std::uint8_t TemperBefore;
        std::uint8_t TemperAfter;
        double ReactionTime;
        double AccPreferred;
    };
    const Case Cases[] = {
        {3, 1, 1, 0.2, 0.9},
        {4, 1, 0, 0.2, 0.9},  // calmer from now on, the style of this reaction kept
        {7, 1, 0, 0.2, 0.9},
        {8, 1, 0, 0.4 + 0.7, 0.5},  // restyled at once, on position 2
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.CountBefore);
        DrivingBench B;
        TMoverParameters& V = B.Vehicle;
        V.Reverser = 1;
        V.Mains = true;
        V.IniCDelay = 0.7;
        V.MainCtrlPos = 3;
        V.SlipFlag = true;
        B.SetSpeedKmh(60.0);
        B.Driver.Temper = c.TemperBefore;
        B.Driver.TroubleCount = c.CountBefore;
        B.Driver.PutOrder(Obey_train);
        B.Driver.SetVelocity(60.0, -1.0);
        B.React();
        EXPECT_EQ(V.MainCtrlPos, 2);
        EXPECT_EQ(B.Driver.TroubleCount, c.CountBefore + 1);
        EXPECT_EQ(B.Driver.Temper, c.TemperAfter);
        EXPECT_DOUBLE_EQ(B.Driver.ReactionTime, c.ReactionTime);
        EXPECT_EQ(B.Driver.AccPreferred, c.AccPreferred);
    }
}

TEST(Standing, ReverserInNeutralOnlyHoldsTheTrainAndReactsAgainNextTick)
{
    // With the reverser at 0 the driver neither works out speeds nor
    // touches fuse, controllers or slip; it only holds the train, and its
    // reaction timer is not restarted.
    DrivingBench B;
    TMoverParameters& V = B.Vehicle;
    V.Mains = true;
    V.FuseFlag = true;
    V.SlipFlag = true;
    V.ScndCtrlPos = 1;
    V.MainCtrlPos = 2;
    B.Driver.PutOrder(Obey_train);
    B.Driver.SetVelocity(60.0, -1.0);
    B.Driver.AccDesired = 0.0;
    B.React();
    const double Timer = B.Driver.ReactionTimer;
    EXPECT_GT(Timer, B.Driver.ReactionTime);
    EXPECT_EQ(B.Driver.VelDesired, 0.0);
    EXPECT_EQ(B.Driver.AccDesired, 0.0);
    EXPECT_TRUE(V.FuseFlag);
    EXPECT_EQ(V.ScndCtrlPos, 1);
    EXPECT_EQ(V.MainCtrlPos, 2);
    EXPECT_FALSE(V.SandFlag);
    EXPECT_EQ(B.Driver.TroubleCount, 0);
    EXPECT_EQ(V.LocalBrakePos, 1);

    EXPECT_TRUE(B.Driver.DriveStep(dt));
    EXPECT_EQ(B.Driver.ReactionTimer, Timer);
    EXPECT_EQ(V.LocalBrakePos, 2);
}

TEST(Standing, HeldOnTheLocalBrakeWithTheTrainBrakeReleased)
{
    struct Case {
        std::int32_t Reverser;
        std::int32_t BrakeCtrlPos;
        std::uint8_t LocalBrakePos;
        std::int32_t BrakeCtrlPosAfter;
        std::uint8_t LocalBrakePosAfter;
    };
    const Case Cases[] = {
        {1, 2, 0, 1, 0}, {1, 0, 4, 0, 5}, {1, 0, 10, 0, 10}, {0, 2, 0, 1, 0}, {0, 0, 0, 0, 1},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(testing::Message() << "reverser " << c.Reverser << " brake " << c.BrakeCtrlPos
                                        << " local " << int(c.LocalBrakePos));
        DrivingBench B;
        B.Vehicle.Reverser = c.Reverser;
        B.Vehicle.BrakeCtrlPos = c.BrakeCtrlPos;
        B.Vehicle.LocalBrakePos = c.LocalBrakePos;
        B.Driver.PutOrder(Obey_train);
        B.Driver.SetVelocity(0.0, -1.0);
        B.React();
        EXPECT_EQ(B.Vehicle.BrakeCtrlPos, c.BrakeCtrlPosAfter);
        EXPECT_EQ(B.Vehicle.LocalBrakePos, c.LocalBrakePosAfter);
    }
}

TEST(Fuse, ControllersRunDownOneCallPerReactionThenTheFuseIsReset)
{
    DrivingBench B;
    TMoverParameters& V = B.Vehicle;
    for (int i = 1; i <= 3; ++i) V.RList[i].Resistance = 0.0;
    V.Reverser = 1;
    V.Mains = true;
    V.FuseFlag = true;
    V.ScndCtrlPos = 2;
    V.MainCtrlPos = 3;
    B.Driver.PutOrder(Obey_train);

    struct Step {
        std::uint8_t Scnd;
        std::uint8_t Main;
        bool Fuse;
    };
    const Step Steps[] = {{1, 3, true}, {0, 3, true}, {0, 2, true},
                          {0, 1, true}, {0, 0, true}, {0, 0, false}};
    int Reaction = 0;
    for (const Step& s : Steps) {
        SCOPED_TRACE(++Reaction);
        B.React();
        EXPECT_EQ(V.ScndCtrlPos, s.Scnd);
        EXPECT_EQ(V.MainCtrlPos, s.Main);
        EXPECT_EQ(V.FuseFlag, s.Fuse);
    }
    EXPECT_EQ(B.Driver.TroubleCount, 1);
}

TEST(Fuse, DriverCalmsDownAfterTheFifthReset)
{
    DrivingBench B;
    B.Vehicle.Reverser = 1;
    B.Vehicle.Mains = true;
    B.Driver.PutOrder(Obey_train);
    for (int Reset = 1; Reset <= 9; ++Reset) {
        SCOPED_TRACE(Reset);
        B.Vehicle.FuseFlag = true;
        B.React();
        EXPECT_FALSE(B.Vehicle.FuseFlag);
        EXPECT_EQ(B.Driver.TroubleCount, Reset);
        EXPECT_EQ(B.Driver.Temper, Reset < 5 ? 1 : 0);
        // The style of a reaction is chosen before its fuse reset.
        EXPECT_EQ(B.Driver.AccPreferred, Reset <= 5 ? 0.9 : 0.5);
    }
}

// A protection has opened the main switch with the handle up: the driver
// brings the handle back, closes the switch once its rest time is over and
// takes power again, saying so. As first written it took power that never
// came and stood with the handle up, silently.
TEST(TripRecovery, HandleBackThenTheMainSwitchClosesAgainAndTheDriverDrivesOn)
{
    for (const bool Mended : {true, false}) {
        SCOPED_TRACE(Mended ? "mended" : "as first written");
        DrivingBench B;
        TMoverParameters& V = B.Vehicle;
        if (!Mended) V.Mends = TModelMends::AsWritten();
        std::vector<std::string> Notes;
        B.Driver.NoteSink = [&Notes](const std::string& Text) { Notes.push_back(Text); };
        V.Reverser = 1;
        V.Mains = false;
        V.MainsTimer = 0.0;  // just opened
        V.ScndCtrlPos = 1;
        V.MainCtrlPos = 3;
        B.Driver.PutOrder(Obey_train);
        B.Driver.SetVelocity(60.0, -1.0);

        for (int Reaction = 0; Reaction < 4; ++Reaction) B.React();
        if (!Mended) {
            EXPECT_FALSE(V.Mains);
            EXPECT_GT(V.MainCtrlPos, 3);
            EXPECT_TRUE(Notes.empty());
            continue;
        }
        // One control a reaction, the switch resting meanwhile.
        EXPECT_EQ(V.ScndCtrlPos, 0);
        EXPECT_EQ(V.MainCtrlPos, 0);
        EXPECT_FALSE(V.Mains);
        V.MainsTimer = V.SCDelay + 0.1;
        B.React();
        EXPECT_TRUE(V.Mains);
        B.React();
        EXPECT_EQ(V.MainCtrlPos, 1);  // power again
        const std::vector<std::string> Said = {
            "driver: the main switch is open; bringing the handle back to 0, then closing the "
            "main switch again",
            "driver: main switch closed again", "driver: the engine is back; driving on"};
        EXPECT_EQ(Notes, Said);
    }
}

// Three trips of the main switch within a minute of driving: the driver
// stands with the handle at 0 and says why; trips further apart, and blown
// fuses, are each recovered from.
TEST(TripRecovery, ThreeTripsWithinAMinuteMakeTheDriverStand)
{
    struct Case {
        double GapSeconds;
        bool Fuse;  // the fuse blows instead of the main switch opening
        bool Stands;
    };
    for (const Case& C :
         {Case{20.0, false, true}, Case{35.0, false, false}, Case{20.0, true, false}}) {
        SCOPED_TRACE(testing::Message() << C.GapSeconds << (C.Fuse ? " fuse" : " main switch"));
        DrivingBench B;
        TMoverParameters& V = B.Vehicle;
        std::vector<std::string> Notes;
        B.Driver.NoteSink = [&Notes](const std::string& Text) { Notes.push_back(Text); };
        V.Reverser = 1;
        V.Mains = true;
        B.Driver.PutOrder(Obey_train);
        B.Driver.SetVelocity(60.0, -1.0);
        for (int Trip = 1; Trip <= 3; ++Trip) {
            // Driving time passes without a reaction.
            for (double t = 0.0; t < C.GapSeconds; t += dt) {
                B.Driver.ReactionTimer = 0.0;
                B.Driver.DriveStep(dt);
            }
            (C.Fuse ? V.FuseFlag : V.Mains) = C.Fuse;
            V.MainsTimer = V.SCDelay + 0.1;
            V.MainCtrlPos = 4;
            for (int Reaction = 0; Reaction < 5; ++Reaction) B.React();
        }
        EXPECT_EQ(V.MainCtrlPos > 0, !C.Stands);
        EXPECT_EQ(V.Mains, !C.Stands);
        ASSERT_FALSE(Notes.empty());
        EXPECT_EQ(
            Notes.back().find("3 protection trips within 40 s: standing with the handle at 0") !=
                std::string::npos,
            C.Stands)
            << Notes.back();
    }
}

TEST(DrivingSlip, PowerOffOrHandleDownOneAndTheAntiSlipButton)
{
    struct Case {
        std::uint8_t Scnd;
        std::uint8_t Main;
        std::int32_t Brake;
        std::uint8_t ScndAfter;
        std::uint8_t MainAfter;
        std::int32_t BrakeAfter;
    };
    const Case Cases[] = {
        {1, 2, 6, 0, 2, 6},
        {0, 2, 6, 0, 1, 6},
        {0, 0, 6, 0, 0, 5},  // at full train brake
        {0, 0, 3, 0, 0, 3},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(testing::Message() << int(c.Scnd) << " " << int(c.Main) << " " << c.Brake);
        DrivingBench B;
        TMoverParameters& V = B.Vehicle;
        V.Reverser = 1;
        V.Mains = true;
        B.SetSpeedKmh(60.0);  // just at the wanted speed: no other control moves
        V.SlipFlag = true;
        V.ScndCtrlPos = c.Scnd;
        V.MainCtrlPos = c.Main;
        V.BrakeCtrlPos = c.Brake;
        B.Driver.PutOrder(Obey_train);
        B.Driver.SetVelocity(60.0, -1.0);
        B.React();
        EXPECT_EQ(V.ScndCtrlPos, c.ScndAfter);
        EXPECT_EQ(V.MainCtrlPos, c.MainAfter);
        EXPECT_EQ(V.BrakeCtrlPos, c.BrakeAfter);
        EXPECT_TRUE(V.SandFlag);
        EXPECT_DOUBLE_EQ(V.BrakePress, 0.08 * V.MaxBP);
        EXPECT_EQ(B.Driver.TroubleCount, 1);
    }
}

}  // namespace
