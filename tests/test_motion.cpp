// Motion step: force pass and motion pass of single vehicles and small
// consists, static friction, slip, rigid groups, derailment, loading and the
// guards against degenerate parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

#include "mctools.h"
#include "mover.h"
#include "vehicle_fixtures.h"

using namespace tormola;

using vehicle_test::AsDumbEngine;
using vehicle_test::DrawsSince;
using vehicle_test::LinkInLine;

namespace {

constexpr double dt = 0.02;

TTrackGeometry BenchGeometry()
{
    return TTrackGeometry{0.0, 10000.0, 0.0, 0.0};
}
TTrackCondition BenchCondition()
{
    return TTrackCondition{1.435, 0.15, 3, 25, 0, 120.0};
}
TSupply BenchSupply()
{
    return TSupply{3000.0};
}

// A plain four-axle wagon of 40 t standing on the bench track.
TMoverParameters NewWagon(double VelocityKmh = 0.0, double X = 0.0)
{
    TMoverParameters V;
    TLocation Loc;
    Loc.X = X;
    V.InitVehicle(Loc, TLocation{}, VelocityKmh, "wagon", "wagon", 0, "", 1);
    V.Mass = 40000.0;
    V.NAxles = 4;
    V.TrackWidth = 1.435;
    V.Dim = TDimensions{3.0, 20.0, 4.0};
    V.Cx = 0.3;
    V.AIM = 1.0;
    return V;
}

// A wagon with a Dumb engine at full power on all four axles, ready to drive
// forward.
TMoverParameters NewDumbEngine(double Ftmax)
{
    TMoverParameters V = AsDumbEngine(NewWagon(), Ftmax);
    V.NPoweredAxles = 4;
    return V;
}

// One bench tick over a consist: all forces first, then all motions.
std::vector<double> Tick(const std::vector<TMoverParameters*>& Train,
                         const TTrackGeometry& Geometry = BenchGeometry(),
                         const TTrackCondition& Condition = BenchCondition())
{
    for (TMoverParameters* V : Train) V->StepForces(dt);
    std::vector<double> Moved;
    for (TMoverParameters* V : Train) {
        TLocation Rot;
        Moved.push_back(V->StepMotion(Geometry, Condition, dt, BenchSupply(), V->Loc, Rot));
    }
    return Moved;
}

// Joins Front's coupler 2 to Rear's coupler 1 with the given type and flags.
void Join(TMoverParameters& Front, TMoverParameters& Rear, std::uint8_t CType, std::uint8_t Flags)
{
    Front.Couplers[2].CType = CType;
    Rear.Couplers[1].CType = CType;
    LinkInLine(Front, Rear, Flags);
}

}  // namespace

TEST(Adhesion, TwiceTheFrictionAtStandstillMoreWithSand)
{
    struct Case {
        double speedKmh;
        bool sand;
        double adhesion;
    };
    const Case cases[] = {
        {0.0, false, 0.30},
        {0.0, true, 0.54},
        {100.0, false, 0.2},
        {100.0, true, 0.36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speedKmh << (c.sand ? " sand" : ""));
        TMoverParameters V = NewWagon();
        V.SpeedKmh = c.speedKmh;
        V.SandFlag = c.sand;
        EXPECT_NEAR(V.Adhesion(0.15), c.adhesion, 1e-12);
    }
}

TEST(MotionResistance, RollingAndAirResistance)
{
    // The 40 t wagon weighs 392.4 kN, so each 0.1 of the rolling term
    // (v^2 c1 / 10 + c0, in per mille of the weight) is 39.24 N; its air
    // term at 10 m/s is 100 * 0.3 * 3 m * 4 m = 360 N.
    struct Case {
        const char* name;
        double velocity;
        std::uint8_t bearing;
        std::uint8_t powered;
        std::uint8_t damage;
        double newtons;
    };
    const Case cases[] = {
        {"standing: 2.5 per mille", 0.0, 0, 0, 0, 981.0},
        {"moving, plain bearings: 0.5 + 2", 10.0, 0, 0, 0, 981.0 + 360.0},
        {"moving, roller bearings: 0.15 + 2", 10.0, 1, 0, 0, 843.66 + 360.0},
        {"powered axles: 0.225 + 2", 10.0, 1, 4, 0, 873.09 + 360.0},
        {"worn wheels: 0.9 + 4", 10.0, 0, 0, dtrain_wheelwear, 1922.76 + 360.0},
        {"worn wheels, standing: 6.5", 0.0, 0, 0, dtrain_wheelwear, 2550.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMoverParameters V = NewWagon();
        V.Velocity = c.velocity;
        V.BearingType = c.bearing;
        V.NPoweredAxles = c.powered;
        V.DamageFlag = c.damage;
        const double Resistance = V.MotionResistance();
        EXPECT_NEAR(Resistance, c.newtons, 1e-9);
        EXPECT_EQ(V.FrictionForce, Resistance);
    }
}

TEST(MotionResistance, NeverNegativeAndTheSameInBothDirections)
{
    for (const std::uint8_t Bearing : {0, 1})
        for (const std::uint8_t Damage : {std::uint8_t{0}, dtrain_wheelwear})
            for (double Speed = 0.0; Speed <= 60.0; Speed += 2.5) {
                SCOPED_TRACE(testing::Message() << "bearing " << int(Bearing) << ", damage "
                                                << int(Damage) << ", " << Speed << " m/s");
                TMoverParameters V = NewWagon();
                V.BearingType = Bearing;
                V.DamageFlag = Damage;
                V.Velocity = Speed;
                const double Forward = V.MotionResistance();
                V.Velocity = -Speed;
                const double Backward = V.MotionResistance();
                EXPECT_GT(Forward, 0.0);
                EXPECT_EQ(Forward, Backward);
            }
}

TEST(StaticFriction, BrakesHoldAVehicleThatTheEngineCannotMove)
{
    // About 9.9 kN of traction against a 15 kN hand brake: held; with the
    // hand brake off, only the running resistance is left and it starts.
    struct Case {
        std::uint8_t localBrakePos;
        bool moves;
    };
    const Case cases[] = {{10, false}, {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.localBrakePos));
        TMoverParameters V = NewDumbEngine(10000.0);
        V.LocalBrake = 1;
        V.MBF = 30.0;
        V.NBpA = 1;
        V.LocalBrakePos = c.localBrakePos;
        for (int k = 0; k < 50; ++k) Tick({&V});
        EXPECT_FALSE(V.SlipFlag);
        if (c.moves) {
            EXPECT_GT(V.Velocity, 0.0);
        } else {
            EXPECT_EQ(V.Velocity, 0.0);
            EXPECT_EQ(V.Acceleration, 0.0);
            EXPECT_EQ(V.Odometer, 0.0);
        }
    }
}

TEST(StaticFriction, RollOutStopsAtZeroWithoutReversing)
{
    TMoverParameters V = NewWagon(1.08);  // 0.3 m/s
    double Last = V.Velocity;
    int StoppedAt = -1;
    for (int k = 0; k < 3000; ++k) {
        Tick({&V});
        EXPECT_GE(V.Velocity, 0.0);
        EXPECT_LE(V.Velocity, Last);
        Last = V.Velocity;
        if (V.Velocity == 0.0 && StoppedAt < 0) StoppedAt = k;
    }
    EXPECT_GT(StoppedAt, 0);
    EXPECT_EQ(V.Velocity, 0.0);
    EXPECT_EQ(V.Acceleration, 0.0);
}

TEST(Slip, TractionAboveAdhesionSpinsTheWheels)
{
    TMoverParameters V = NewDumbEngine(80000.0);
    V.Mass = 10000.0;
    V.StepForces(dt);
    ASSERT_TRUE(V.SlipFlag);
    // The force used becomes the sliding value at half the adhesion.
    EXPECT_NEAR(V.DriveForce, 0.30 * 10000.0 * 9.81 / 2.0, 1e-9);
    TLocation Rot;
    V.StepMotion(BenchGeometry(), BenchCondition(), dt, BenchSupply(), V.Loc, Rot);
    for (int k = 0; k < 20; ++k) Tick({&V});
    EXPECT_TRUE(V.SlipFlag);
    const double Rolling = V.Velocity / (std::numbers::pi * V.WheelDiameter);
    EXPECT_GT(V.WheelRevs, Rolling + 0.1);
}

TEST(Slip, WheelsCatchTheRailAgainNearRollingSpeed)
{
    TMoverParameters V = NewWagon();
    V.Velocity = 3.0;
    V.SlipFlag = true;
    V.WheelRevs = 3.0 / std::numbers::pi + 0.05;
    EXPECT_DOUBLE_EQ(V.WheelRevolutions(), 3.0 / std::numbers::pi);
    EXPECT_FALSE(V.SlipFlag);
    V.SlipFlag = true;
    V.WheelRevs = 3.0 / std::numbers::pi + 0.5;
    EXPECT_EQ(V.WheelRevolutions(), 3.0 / std::numbers::pi + 0.5);
    EXPECT_TRUE(V.SlipFlag);
}

TEST(Slip, WheelSpinIsNotDrivenThroughZero)
{
    struct Case {
        const char* name;
        double velocity;
        double F;
        double revs;
        double expected;
    };
    // e = F * WheelDiameter / (2 * AIM) = F / 2 with the test wagon.
    const Case cases[] = {
        {"standing wheel held against the motion", 1.0, -10.0, 0.0, 0.0},
        {"standing wheel driven with the motion", 1.0, 10.0, 0.0, 10.0 / 2 * dt},
        {"turning wheel slowed", 1.0, -10.0, 1.0, 1.0 - 10.0 / 2 * dt},
        {"turning wheel stopped rather than reversed", 1.0, -1000.0, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMoverParameters V = NewWagon();
        V.Velocity = c.velocity;
        EXPECT_NEAR(V.WheelSpinStep(c.F, dt, c.revs), c.expected, 1e-12);
    }
}

TEST(RigidGroup, SumsWalkOutwardsAlongTheChain)
{
    TMoverParameters Front = NewWagon();
    TMoverParameters Middle = NewWagon();
    TMoverParameters Rear = NewWagon();
    Front.Mass = 1.0;
    Middle.Mass = 10.0;
    Rear.Mass = 100.0;
    Front.NetForce = 1000.0;
    Middle.NetForce = 20000.0;
    Rear.NetForce = 300000.0;

    struct Case {
        const char* name;
        std::uint8_t frontJoint;
        const TMoverParameters* vehicle;
        std::uint8_t side;
        double mass;
        double force;
    };
    const Case cases[] = {
        {"middle, both ways", ctBare, &Middle, 0, 111.0, 321000.0},
        {"middle, towards the front", ctBare, &Middle, 1, 11.0, 21000.0},
        {"middle, towards the rear", ctBare, &Middle, 2, 110.0, 320000.0},
        {"front end, both ways", ctBare, &Front, 0, 111.0, 321000.0},
        {"front end, towards its front", ctBare, &Front, 1, 1.0, 1000.0},
        {"rear end, both ways", ctBare, &Rear, 0, 111.0, 321000.0},
        {"screw coupling is no rigid joint", ctScrew, &Middle, 0, 110.0, 320000.0},
        {"articulated joint", ctArticulated, &Rear, 0, 111.0, 321000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Join(Front, Middle, c.frontJoint, ctrain_coupler);
        Join(Middle, Rear, ctArticulated, ctrain_coupler);
        EXPECT_DOUBLE_EQ(c.vehicle->GroupMass(c.side), c.mass);
        EXPECT_DOUBLE_EQ(c.vehicle->GroupForce(c.side), c.force);
    }
}

TEST(RigidGroup, RingOfRigidJointsCountsEveryVehicleOnce)
{
    TMoverParameters A = NewWagon();
    TMoverParameters B = NewWagon();
    A.Mass = 1.0;
    B.Mass = 10.0;
    Join(A, B, ctBare, ctrain_coupler);
    Join(B, A, ctBare, ctrain_coupler);
    EXPECT_DOUBLE_EQ(A.GroupMass(0), 11.0);
    EXPECT_DOUBLE_EQ(B.GroupMass(2), 11.0);
}

TEST(RigidGroup, BareCouplerSharesTheMotionOfTheFirstVehicle)
{
    TMoverParameters Engine = NewDumbEngine(20000.0);
    Engine.Loc.X = 20.0;
    TMoverParameters Wagon = NewWagon();
    Join(Engine, Wagon, ctBare, ctrain_coupler | ctrain_pneumatic);

    for (int k = 0; k < 100; ++k) {
        Engine.StepForces(dt);
        Wagon.StepForces(dt);
        EXPECT_EQ(Engine.Couplers[2].Force, 0.0);
        EXPECT_EQ(Wagon.Couplers[1].Force, 0.0);
        const double GroupAcc = (Engine.NetForce + Wagon.NetForce) / (Engine.Mass + Wagon.Mass);
        const double A0 = Engine.Acceleration;
        TLocation Rot;
        const double MovedEngine = Engine.StepMotion(BenchGeometry(), BenchCondition(), dt,
                                                     BenchSupply(), Engine.Loc, Rot);
        EXPECT_DOUBLE_EQ(Engine.Acceleration, (A0 + GroupAcc) / 2.0);
        const double MovedWagon = Wagon.StepMotion(BenchGeometry(), BenchCondition(), dt,
                                                   BenchSupply(), Wagon.Loc, Rot);
        EXPECT_EQ(MovedWagon, MovedEngine);
        EXPECT_EQ(Wagon.Velocity, Engine.Velocity);
        EXPECT_EQ(Wagon.Acceleration, Engine.Acceleration);
        EXPECT_EQ(Wagon.StepDistance, 0.0);
    }
    EXPECT_GT(Engine.Velocity, 0.0);
    EXPECT_EQ(Wagon.Odometer, Engine.Odometer);
}

TEST(Couplers, ForceOnlyThroughCouplersWithANeighbour)
{
    // Buffers touching without a coupling still push; a coupler without a
    // neighbour carries nothing, whatever it held before.
    TMoverParameters Front = NewWagon(0.0, 19.99);
    TMoverParameters Rear = NewWagon();
    Join(Front, Rear, ctScrew, 0);
    for (TMoverParameters* V : {&Front, &Rear})
        for (std::uint8_t n = 1; n <= 2; ++n) V->Couplers[n].kB = 1e6;
    Front.Couplers[1].Force = 5.0;  // stale, no neighbour

    Front.StepForces(dt);
    EXPECT_EQ(Front.Couplers[1].Force, 0.0);
    EXPECT_NEAR(Front.Couplers[2].Force, 10000.0, 1e-6);
    EXPECT_NEAR(Front.DriveForce, 10000.0, 1e-6);
}

TEST(Derailment, TestsFireInOrderWithTheirDraws)
{
    // The random source restarts at seed 0, whose first draw is tiny, so a
    // test that draws fires.
    struct Case {
        const char* name;
        double velocityKmh;
        std::uint8_t category;
        double radius;
        double cant;
        double gauge;
        std::uint8_t categories;
        std::uint8_t damage;
        bool derailed;
        int draws;
    };
    const Case cases[] = {
        {"straight, all fine", 36.0, 1, 0.0, 0.0, 1.435, 3, 0, false, 0},
        {"radius 0.005 is straight", 72.0, 1, 0.005, 0.0, 1.435, 3, 0, false, 0},
        {"tight curve at speed overturns", 72.0, 1, 10.0, 0.0, 1.435, 3, 0, true, 1},
        {"overturned, the gauge is still tested", 72.0, 1, 10.0, 0.0, 1.0, 3, 0, true, 2},
        {"negative lateral acceleration never overturns", 72.0, 1, -10.0, 0.0, 1.435, 3, 0, false,
         0},
        {"cant below the tipping ratio", 0.0, 1, 0.0, 0.287, 1.435, 3, 0, false, 0},
        {"track damage 4 triples the tipping value", 0.0, 1, 0.0, 0.287, 1.435, 3, 4, true, 1},
        {"track damage 128 derails at once", 36.0, 1, 0.0, 0.0, 1.435, 3, 128, true, 0},
        {"gauge far off", 36.0, 1, 0.0, 0.0, 1.0, 3, 0, true, 1},
        {"gauge within a tenth of the track width", 36.0, 1, 0.0, 0.0, 1.4, 3, 0, false, 0},
        {"gauge not tested for a road vehicle", 36.0, 2, 0.0, 0.0, 1.0, 3, 0, false, 0},
        {"track without the vehicle's category", 36.0, 1, 0.0, 0.0, 1.435, 2, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMoverParameters V = NewWagon(c.velocityKmh);
        V.CategoryFlag = c.category;
        V.MCPN = 1;
        V.Mains = true;
        const TTrackGeometry Geometry{c.radius, 10000.0, 0.0, c.cant};
        const TTrackCondition Condition{c.gauge, 0.15, c.categories, 25, c.damage, 120.0};
        V.Random->Reset(0);
        TLocation Rot;
        V.StepMotion(Geometry, Condition, dt, BenchSupply(), V.Loc, Rot);
        EXPECT_EQ(DrawsSince(*V.Random, 0), c.draws);
        EXPECT_EQ(HasFlags(V.DamageFlag, dtrain_out), c.derailed);
        EXPECT_EQ(V.AlarmFlag, c.derailed ? 1 : 0);
        EXPECT_EQ(V.Mains, !c.derailed);
    }
}

// The thresholds and the cant term are kept from step to step; a change of
// the vehicle's size or of the track's cant counts from the next step on.
TEST(Derailment, ThresholdsFollowTheVehicleAndTheTrack)
{
    TMoverParameters V = NewWagon();
    V.CategoryFlag = 1;
    const TTrackGeometry Canted{0.0, 10000.0, 0.0, 0.287};  // 0.2 g sideways
    TLocation Rot;
    V.Random->Reset(0);
    V.StepMotion(BenchGeometry(), BenchCondition(), dt, BenchSupply(), V.Loc, Rot);
    V.StepMotion(Canted, BenchCondition(), dt, BenchSupply(), V.Loc, Rot);
    EXPECT_NEAR(V.LateralAcc, 9.81 * 0.2, 1e-12);
    EXPECT_FALSE(HasFlags(V.DamageFlag, dtrain_out));  // below 1.435 / 4 m
    EXPECT_EQ(DrawsSince(*V.Random, 0), 0);

    V.Dim.Height = 8.0;  // tips over above 1.435 / 8 m
    V.StepMotion(Canted, BenchCondition(), dt, BenchSupply(), V.Loc, Rot);
    EXPECT_EQ(DrawsSince(*V.Random, 0), 1);
    EXPECT_TRUE(HasFlags(V.DamageFlag, dtrain_out));
}

TEST(MotionStep, SlopeForceFollowsTheMassAndTheTrack)
{
    TMoverParameters V = NewWagon();
    const TTrackGeometry Slope{0.0, 1000.0, 2.0, 0.0};
    TLocation Rot;
    V.StepMotion(Slope, BenchCondition(), dt, BenchSupply(), V.Loc, Rot);
    V.StepForces(dt);
    EXPECT_DOUBLE_EQ(V.DriveForce, 40000.0 * 9.81 * 2.0 / 1000.0);
    V.Mass = 60000.0;
    V.StepForces(dt);
    EXPECT_DOUBLE_EQ(V.DriveForce, 60000.0 * 9.81 * 2.0 / 1000.0);
    const TTrackGeometry Steeper{0.0, 1000.0, 5.0, 0.0};
    V.StepMotion(Steeper, BenchCondition(), dt, BenchSupply(), V.Loc, Rot);
    V.StepForces(dt);
    EXPECT_DOUBLE_EQ(V.DriveForce, 60000.0 * 9.81 * 5.0 / 1000.0);
}

TEST(Derailment, WrongTrackDerailsOnceThenTheVehicleBrakesItself)
{
    TMoverParameters V = NewWagon(36.0);
    V.MCPN = 1;
    V.Mains = true;
    TTrackCondition Road = BenchCondition();
    Road.Categories = 2;
    TTrackGeometry Geometry = BenchGeometry();
    Geometry.HeightDiff = 1.0;

    Tick({&V}, Geometry, Road);
    EXPECT_TRUE(HasFlags(V.DamageFlag, dtrain_out));
    EXPECT_EQ(V.AlarmFlag, 1);
    EXPECT_FALSE(V.Mains);

    // Derailed: no second alarm, the track records stay as they were, and
    // each motion step draws one random deceleration.
    V.AlarmFlag = 0;
    V.Mains = true;
    TTrackGeometry Other = Geometry;
    Other.HeightDiff = 5.0;
    V.StepForces(dt);
    const double V0 = V.Velocity;
    V.Random->Reset(0);
    TLocation Rot;
    V.StepMotion(Other, BenchCondition(), dt, BenchSupply(), V.Loc, Rot);
    EXPECT_EQ(DrawsSince(*V.Random, 0), 1);
    EXPECT_EQ(V.AlarmFlag, 0);
    EXPECT_TRUE(V.Mains);
    EXPECT_EQ(V.TrackGeometry.HeightDiff, 1.0);
    EXPECT_EQ(V.TrackCondition.Categories, 2);
    EXPECT_LE(V.Acceleration, 0.0);
    EXPECT_GT(V0, 0.0);

    for (int k = 0; k < 5000 && V.Velocity != 0.0; ++k) Tick({&V}, Other, BenchCondition());
    EXPECT_EQ(V.Velocity, 0.0);
}

TEST(Derailment, DerailedVehicleDrawsItsDecelerationBeforeTheTrackTests)
{
    // A derailed vehicle keeps its old straight track, yet the lateral
    // acceleration comes from the track passed in (a 20 m curve at 10 m/s).
    // The first draw is the deceleration, the second the overturning test.
    TMoverParameters V = NewWagon(36.0);
    V.DamageFlag = dtrain_out;
    V.Random->Reset(0);
    const double FirstDraw = V.Random->Draw();
    V.Random->Reset(0);
    const TTrackGeometry Curve{20.0, 10000.0, 0.0, 0.0};
    TLocation Rot;
    V.StepMotion(Curve, BenchCondition(), dt, BenchSupply(), V.Loc, Rot);
    EXPECT_EQ(DrawsSince(*V.Random, 0), 2);
    EXPECT_DOUBLE_EQ(V.LateralAcc, 10.0 * 10.0 / 20.0);
    EXPECT_DOUBLE_EQ(V.Acceleration, -9.81 * FirstDraw);
    EXPECT_EQ(V.TrackGeometry.Radius, 0.0);
    EXPECT_EQ(V.AlarmFlag, 0);  // no second alarm for the same derailment
}

TEST(StepForces, SlopeResistanceAndDirectionMakeTheNetForce)
{
    // 40 t wagon: standing resistance 2.5*9.81*40 = 981 N; at 10 m/s rolling
    // (0.5 + 2)*9.81*40 = 981 N plus air 100*0.3*3*4 = 360 N. The slope term
    // Mass*9.81*HeightDiff/Length counts forward for a positive HeightDiff,
    // the resistance always against the motion.
    struct Case {
        const char* name;
        double velocity;
        double heightDiff;
        double drive;
        double opposing;
        double net;
    };
    const Case cases[] = {
        {"standing on a slope", 0.0, -2.0, -784.8, 981.0, -784.8},
        {"rolling forward on the level", 10.0, 0.0, 0.0, 1341.0, -1341.0},
        {"rolling backward", -10.0, 2.0, 784.8, 1341.0, 784.8 + 1341.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMoverParameters V = NewWagon();
        V.Velocity = c.velocity;
        V.TrackGeometry = TTrackGeometry{0.0, 1000.0, c.heightDiff, 0.0};
        V.StepForces(dt);
        EXPECT_DOUBLE_EQ(V.SpeedKmh, std::fabs(c.velocity) * 3.6);
        EXPECT_NEAR(V.DriveForce, c.drive, 1e-9);
        EXPECT_NEAR(V.OpposingForce, c.opposing, 1e-9);
        EXPECT_NEAR(V.NetForce, c.net, 1e-9);
        EXPECT_FALSE(V.SlipFlag);
    }
}

TEST(Slip, SpinningWheelsAreBrakedByTheSlidingForce)
{
    // While slipping, the wheel set is driven by the force per axle less
    // s*Adhesion*Mass*9.81/2 (s: the side of the vehicle's speed the wheels'
    // surface speed is on), the same sliding force the rail takes.
    struct Case {
        const char* name;
        double revsOverRolling;
        int s;
    };
    const Case cases[] = {{"wheels faster than the train", 0.5, 1}, {"wheels slower", -0.5, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMoverParameters V = NewDumbEngine(80000.0);
        V.Mass = 10000.0;
        V.Velocity = 5.0;
        V.SlipFlag = true;
        const double Revs0 = 5.0 / std::numbers::pi + c.revsOverRolling;
        V.WheelRevs = Revs0;
        V.StepForces(dt);
        EXPECT_TRUE(V.SlipFlag);
        if (!V.SlipFlag) continue;
        const double Adh = V.Adhesion(0.15);
        const double F = V.TractionForce / 4 - c.s * Adh * 10000.0 * 9.81 / 2.0;
        EXPECT_NEAR(V.WheelRevs, Revs0 + F * 1.0 / (2.0 * 1.0) * dt, 1e-9);
        EXPECT_NEAR(V.DriveForce, Adh * 10000.0 * 9.81 / 2.0, 1e-9);
    }
}

TEST(Slip, AsFirstWrittenTheSlidingForceLacksItsGravity)
{
    // SlipRailForceWithGravity off: the wheel is turned back by
    // Adhesion*Mass/2, some ten times too weakly.
    TMoverParameters V = NewDumbEngine(80000.0);
    V.Mends.SlipRailForceWithGravity = false;
    V.Mass = 10000.0;
    V.Velocity = 5.0;
    V.SlipFlag = true;
    const double Revs0 = 5.0 / std::numbers::pi + 0.5;
    V.WheelRevs = Revs0;
    V.StepForces(dt);
    ASSERT_TRUE(V.SlipFlag);
    const double F = V.TractionForce / 4 - V.Adhesion(0.15) * 10000.0 / 2.0;
    EXPECT_NEAR(V.WheelRevs, Revs0 + F * 1.0 / (2.0 * 1.0) * dt, 1e-9);
}

TEST(Slip, WheelsCatchTheRailWhenTheirSurfaceSpeedCrossesTheTrains)
{
    // An unpowered, unbraked wheel set slipping at 5 m/s: the rail's sliding
    // force turns it back towards rolling speed, and in one 20 ms step it
    // passes through it, never landing within 0.1 rev/s. The next step finds
    // it on the other side of the vehicle's speed: the slip is over.
    struct Case {
        const char* name;
        double revsOverRolling;
    };
    const Case cases[] = {{"spinning", 1.0}, {"sliding", -1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMoverParameters V = NewWagon();
        V.AIM = 50.0;
        V.Velocity = 5.0;
        V.SlipFlag = true;
        const double Rolling = 5.0 / std::numbers::pi;
        V.WheelRevs = Rolling + c.revsOverRolling;
        V.StepForces(dt);
        ASSERT_TRUE(V.SlipFlag);
        EXPECT_GT(std::fabs(V.WheelRevs - Rolling), 0.1);
        EXPECT_LT((V.WheelRevs - Rolling) * c.revsOverRolling, 0.0) << "the wheel did not cross";
        V.StepForces(dt);
        EXPECT_FALSE(V.SlipFlag);
        EXPECT_DOUBLE_EQ(V.WheelRevs, Rolling);
    }
}

TEST(Slip, AsFirstWrittenAWheelThatCrossesTheRollingSpeedKeepsSlipping)
{
    // SlipCatchesOnCrossing off: only landing within 0.1 rev/s of the
    // rolling speed ends the slip, and the wheel swings across it.
    TMoverParameters V = NewWagon();
    V.Mends.SlipCatchesOnCrossing = false;
    V.AIM = 50.0;
    V.Velocity = 5.0;
    V.SlipFlag = true;
    const double Rolling = 5.0 / std::numbers::pi;
    V.WheelRevs = Rolling + 1.0;
    for (int Step = 0; Step < 2; ++Step) V.StepForces(dt);
    EXPECT_TRUE(V.SlipFlag);
    EXPECT_GT(std::fabs(V.WheelRevs - Rolling), 0.1);
}

TEST(Slip, ALightLocomotiveStartedTooHardSlipsWithinBoundsAndCatchesTheRail)
{
    // 80 t on four axles, 1.25 m wheels, with a plain engine of 300 kN and
    // 5 MW on its second notch: above the adhesion of 235 kN at standstill
    // (and of some 170 kN at 70 km/h) for the whole start. While the wheels
    // slip, their surface speed must stay near the train's; once the drive
    // force falls below the adhesion limit (a lower notch, or sand), they
    // must catch the rail within one second.
    struct Case {
        const char* name;
        std::function<void(TMoverParameters&)> ease;
    };
    const Case cases[] = {
        {"lower notch", [](TMoverParameters& V) { V.MainCtrlPos = 1; }},
        {"sand",
         [](TMoverParameters& V) {
             V.Sand = 100.0;
             V.SandFlag = true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMoverParameters V = NewDumbEngine(300000.0);
        V.Mass = 80000.0;
        V.PWR = 5000.0;
        V.MCPN = 2;
        V.MainCtrlPos = 2;
        V.WheelDiameter = 1.25;
        V.AIM = 800.0;
        const auto SurfaceSpeed = [&V] { return std::numbers::pi * V.WheelRevs * V.WheelDiameter; };

        const int TicksPerSecond = 50;
        std::vector<bool> SlippedInSecond(10, false);
        for (int k = 0; k < 10 * TicksPerSecond; ++k) {
            Tick({&V});
            if (V.SlipFlag) SlippedInSecond[k / TicksPerSecond] = true;
            ASSERT_LE(SurfaceSpeed(), 2.0 * V.Velocity + 5.0) << "at " << (k + 1) * dt << " s";
        }
        EXPECT_EQ(std::count(SlippedInSecond.begin(), SlippedInSecond.end(), true), 10)
            << "the slip did not last ten seconds";
        ASSERT_TRUE(V.SlipFlag || V.TractionForce > V.Adhesion(0.15) * V.Mass * 9.81);

        c.ease(V);
        int Below = -1;
        for (int k = 0; k < 5 * TicksPerSecond; ++k) {
            Tick({&V});
            const bool DriveBelowLimit = V.TractionForce < V.Adhesion(0.15) * V.Mass * 9.81;
            if (Below < 0 && DriveBelowLimit) Below = k;
            if (Below >= 0 && k - Below >= TicksPerSecond) break;
        }
        ASSERT_GE(Below, 0) << "the drive force never fell below the adhesion limit";
        EXPECT_FALSE(V.SlipFlag);
        // Rolling, at the speed of the force pass (the motion pass came after).
        EXPECT_NEAR(SurfaceSpeed(), V.Velocity, 0.1);
    }
}

TEST(Slip, OnsetDirectionDoesNotDependOnRounding)
{
    // On the tick a slip starts the wheel turns at the rolling speed just
    // worked out from the speed, so its surface speed differs from the
    // vehicle's only by rounding: at 0.11 m/s upwards, at 0.21 m/s downwards,
    // at 0.01 m/s not at all (1.25 m wheels). Each starts the same way, driven
    // by the force per axle alone.
    for (const double Velocity : {0.01, 0.11, 0.21}) {
        SCOPED_TRACE(Velocity);
        TMoverParameters V = NewDumbEngine(80000.0);
        V.Mass = 10000.0;
        V.WheelDiameter = 1.25;
        V.Velocity = Velocity;
        V.StepForces(dt);
        ASSERT_TRUE(V.SlipFlag);
        const double Rolling = Velocity / (std::numbers::pi * 1.25);
        const double e = V.TractionForce / 4 * 1.25 / (2.0 * V.AIM);
        EXPECT_NEAR(V.WheelRevs, Rolling + e * dt, 1e-9);
    }
}

TEST(Slip, AsFirstWrittenTheOnsetDirectionFollowsTheRounding)
{
    // SlipDirectionDeadBand off: the rounding residue of 0.11 and 0.21 m/s
    // picks a side and adds or takes half the sliding force; at 0.01 m/s
    // there is none.
    struct Case {
        double Velocity;
        bool Driven;  // by the force per axle alone
    };
    for (const Case& C : {Case{0.01, true}, Case{0.11, false}, Case{0.21, false}}) {
        SCOPED_TRACE(C.Velocity);
        TMoverParameters V = NewDumbEngine(80000.0);
        V.Mends.SlipDirectionDeadBand = false;
        V.Mass = 10000.0;
        V.WheelDiameter = 1.25;
        V.Velocity = C.Velocity;
        V.StepForces(dt);
        ASSERT_TRUE(V.SlipFlag);
        const double Rolling = C.Velocity / (std::numbers::pi * 1.25);
        const double e = V.TractionForce / 4 * 1.25 / (2.0 * V.AIM);
        EXPECT_EQ(std::fabs(V.WheelRevs - (Rolling + e * dt)) < 1e-9, C.Driven);
    }
}

TEST(StepMotion, TakesTheRotationAndZeroesTheCallersRecord)
{
    TMoverParameters V = NewWagon();
    TLocation NewLoc{5.0, 6.0, 7.0};
    TLocation Rot{1.0, 2.0, 3.0};
    V.StepMotion(BenchGeometry(), BenchCondition(), dt, BenchSupply(), NewLoc, Rot);
    EXPECT_EQ(V.Rot.X, 1.0);
    EXPECT_EQ(V.Rot.Y, 2.0);
    EXPECT_EQ(V.Rot.Z, 3.0);
    EXPECT_EQ(Rot.X, 0.0);
    EXPECT_EQ(Rot.Y, 0.0);
    EXPECT_EQ(Rot.Z, 0.0);
    EXPECT_EQ(V.Loc.X, 5.0);
    EXPECT_EQ(V.Loc.Z, 7.0);
}

TEST(StepMotion, LineVoltageDropsWithTheMotorCurrent)
{
    // Through the supply's resistance by all the current drawn, or as first
    // written by the current of one branch, as if 3000 A took the whole
    // voltage.
    struct Case {
        const char* Name;
        bool WholeCurrent;
        double Resistance;
        double Expected;
    };
    const Case Cases[] = {
        {"whole current", true, 0.15, 3000.0 - 0.15 * 1200.0},
        {"whole current, a line that cannot go below 0", true, 10.0, 0.0},
        {"one branch's current", false, 0.15, 0.8 * 3000.0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TMoverParameters V = NewWagon();
        V.Mends.WholeCurrentDrop = C.WholeCurrent;
        V.MotorCurrent = -600.0;
        V.LineCurrent = 1200.0;  // two branches
        TLocation Rot;
        V.StepMotion(BenchGeometry(), BenchCondition(), dt, TSupply{3000.0, C.Resistance}, V.Loc,
                     Rot);
        EXPECT_DOUBLE_EQ(V.LineVoltage, C.Expected);
    }
}

TEST(StepMotion, StandingWagonLoadsUpAndFinishesTheCommand)
{
    TMoverParameters V = NewWagon();
    V.MaxLoad = 40;
    V.LoadAccepted = "coal";
    V.LoadSpeed = 10.0;
    V.PostCommand("Load=coal", 100.0, 10.0, V.Loc);
    V.LoadTimer = 0.0;

    int Previous = V.Load;
    int Ticks = 0;
    while (!V.PendingCommand.Command.empty() && Ticks < 2000) {
        Tick({&V});
        EXPECT_GE(V.Load, Previous);
        Previous = V.Load;
        ++Ticks;
    }
    EXPECT_TRUE(V.PendingCommand.Command.empty());
    EXPECT_EQ(V.Load, 40);
    EXPECT_EQ(V.LoadType, "coal");
    EXPECT_EQ(V.LoadStatus, 0);
    // Ten units a second: 40 units take about four seconds of 20 ms steps.
    EXPECT_GT(Ticks, 190);
    EXPECT_LT(Ticks, 260);
}

TEST(StepMotion, AsFirstWrittenNothingAdvancesTheLoadTimer)
{
    // LoadTimerAdvances off: the motion step leaves the timer at 0, and the
    // wagon never loads.
    TMoverParameters V = NewWagon();
    V.Mends.LoadTimerAdvances = false;
    V.MaxLoad = 40;
    V.LoadAccepted = "coal";
    V.LoadSpeed = 10.0;
    V.PostCommand("Load=coal", 100.0, 10.0, V.Loc);
    for (int Ticks = 0; Ticks < 500; ++Ticks) Tick({&V});
    EXPECT_EQ(V.LoadTimer, 0.0);
    EXPECT_EQ(V.Load, 0);
    EXPECT_EQ(V.PendingCommand.Command, "Load=coal");
}

TEST(StepMotion, SandRunsOutAndSandingStops)
{
    TMoverParameters V = NewWagon();
    V.NPoweredAxles = 2;
    V.SandFlag = true;
    V.Sand = 0.01;
    TLocation Rot;
    V.StepMotion(BenchGeometry(), BenchCondition(), dt, BenchSupply(), V.Loc, Rot);
    EXPECT_NEAR(V.Sand, 0.01 - 2 * 0.2 * dt, 1e-15);
    EXPECT_TRUE(V.SandFlag);
    for (int k = 0; k < 3; ++k)
        V.StepMotion(BenchGeometry(), BenchCondition(), dt, BenchSupply(), V.Loc, Rot);
    EXPECT_FALSE(V.SandFlag);
    EXPECT_EQ(V.Sand, 0.0);
}

TEST(StepMotion, RelayStepOfAnElectricEngineSounds)
{
    TMoverParameters V = NewWagon();
    V.EngineType = ElectricSeriesMotor;
    V.Mains = true;
    V.RListSize = 2;
    V.RList[1] = TResistorStep{1, 5.0, 1, 4, 0};
    V.RList[2] = TResistorStep{2, 0.0, 1, 4, 0};
    V.MainCtrlActualPos = 1;
    V.MainCtrlPos = 2;
    V.RelayTimer = 1.0;
    V.SCDelay = 0.5;
    TLocation Rot;
    V.StepMotion(BenchGeometry(), BenchCondition(), dt, BenchSupply(), V.Loc, Rot);
    EXPECT_EQ(V.MainCtrlActualPos, 2);
    EXPECT_TRUE(HasFlags(V.SoundFlags, s_relay));
}

TEST(Guards, DegenerateParametersGiveNoNaN)
{
    struct Case {
        const char* name;
        std::function<void(TMoverParameters&, TTrackGeometry&)> set;
    };
    const Case cases[] = {
        {"no mass", [](TMoverParameters& V, TTrackGeometry&) { V.Mass = 0.0; }},
        {"no axles", [](TMoverParameters& V, TTrackGeometry&) { V.NAxles = 0; }},
        {"no wheel size", [](TMoverParameters& V, TTrackGeometry&) { V.WheelDiameter = 0.0; }},
        {"no axle inertia", [](TMoverParameters& V, TTrackGeometry&) { V.AIM = 0.0; }},
        {"no track width", [](TMoverParameters& V, TTrackGeometry&) { V.TrackWidth = 0.0; }},
        {"no height", [](TMoverParameters& V, TTrackGeometry&) { V.Dim.Height = 0.0; }},
        {"track piece without length",
         [](TMoverParameters&, TTrackGeometry& G) { G.Length = 0.0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A slipping engine on a canted slope exercises every division.
        TMoverParameters V = NewDumbEngine(200000.0);
        TTrackGeometry Geometry{0.0, 1000.0, 5.0, 0.1};
        c.set(V, Geometry);
        for (int k = 0; k < 20; ++k) Tick({&V}, Geometry);
        for (const double x : {V.Velocity, V.Acceleration, V.LateralAcc, V.WheelRevs, V.DriveForce,
                               V.BrakeForce, V.NetForce, V.OpposingForce, V.Odometer}) {
            EXPECT_TRUE(std::isfinite(x)) << x;
        }
        EXPECT_FALSE(HasFlags(V.DamageFlag, dtrain_out));
    }
}
