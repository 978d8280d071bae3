// Pneumatic brakes and compressor: pipe ratio, cylinders, releaser, pipe
// exchange with neighbours, compressor and the brake block force.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "mctools.h"
#include "mover.h"
#include "vehicle_fixtures.h"

using namespace tormola;

using vehicle_test::BrakedWagon;

namespace {

// Runs the cylinder model for a number of 20 ms ticks.
void RunCylinder(TMoverParameters& V, int Ticks)
{
    // At 0.02 s a tick, 1000 ticks make 20 s. A full application gains 0.0008 MPa a tick and so
    // needs about 500 of them, which means the long runs check the settled pressure and not the
    // ramp.
    for (int k = 0; k < Ticks; ++k) V.UpdateBrakeCylinder(0.02);
}

}  // namespace

// The expected ratio is the fall of the pipe below 0.5 MPa divided by DeltaPP, held between 0 and
// 1: 0.425 MPa gives 0.075 / 0.15 = 0.5. A pipe above 0.5 MPa must not turn the ratio negative,
// and one below 0.35 MPa must not push it past 1.
TEST(PipeBrakeRatio, FromFullPipeToFullApplication)
{
    struct Case {
        const char* name;
        double deltaPP;
        double pipe;
        double ratio;
    };
    // The last row leaves no range to divide by. The ratio must then be 0, even though the pipe is
    // down at 0.1 MPa.
    const Case cases[] = {
        {"full pipe", 0.15, 0.5, 0.0},        {"above the released pressure", 0.15, 0.6, 0.0},
        {"half way", 0.15, 0.425, 0.5},       {"at LoPP", 0.15, 0.35, 1.0},
        {"below LoPP", 0.15, 0.1, 1.0},       {"empty pipe", 0.15, 0.0, 1.0},
        {"no pressure range", 0.0, 0.1, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMoverParameters V = BrakedWagon();
        V.DeltaPP = c.deltaPP;
        V.PipePress = c.pipe;
        EXPECT_NEAR(V.PipeBrakeRatio(), c.ratio, 1e-12);
    }
}

// The auxiliary reservoir decides only whether the cylinder may fill. Emptying has to work at any
// reservoir pressure, or a vehicle with an exhausted reservoir would stay braked.
TEST(BrakeCylinder, ApplicationNeedsTheAuxiliaryReservoirReleaseDoesNot)
{
    struct Case {
        const char* name;
        double aux;   // auxiliary reservoir pressure, MPa
        double pipe;  // brake pipe pressure, MPa
        double startPress;
        double endPress;
    };
    const Case cases[] = {
        {"charged reservoir applies fully", 0.45, 0.35, 0.0, 0.4},
        {"empty reservoir does not apply", 0.0, 0.35, 0.0, 0.0},
        {"reservoir below half of MaxBP does not apply", 0.19, 0.35, 0.0, 0.0},
        // The reservoir is measured as AuxVolume/(10*BrakeCylVolume + 0.1):
        // with a cylinder volume of 0.01 that is half its pressure, so it must
        // hold more than MaxBP before it can apply.
        {"reservoir above half of MaxBP but below the measure", 0.39, 0.35, 0.0, 0.0},
        {"reservoir just above the measure", 0.41, 0.35, 0.0, 0.4},
        {"half application", 0.45, 0.425, 0.0, 0.2},
        {"release with a charged reservoir", 0.45, 0.5, 0.4, 0.0},
        {"release with an empty reservoir", 0.0, 0.5, 0.4, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMoverParameters V = BrakedWagon();
        // AuxVolume holds an amount of air, so the pressure is scaled by ten cylinder volumes.
        // With 0.01, 0.41 MPa becomes 0.041, and 0.041 / 0.2 = 0.205 just passes half of MaxBP
        // (0.2), while 0.39 MPa gives 0.195 and fails.
        V.AuxVolume = 10.0 * c.aux * V.BrakeCylVolume;
        V.PipePress = c.pipe;
        V.BrakePress = c.startPress;
        RunCylinder(V, 1000);
        EXPECT_NEAR(V.BrakePress, c.endPress, 1e-12);
        // Applying takes no air from the auxiliary reservoir.
        EXPECT_EQ(V.AuxVolume, 10.0 * c.aux * V.BrakeCylVolume);
    }
}

// The target is the full 0.4 MPa, so one tick adds 0.4 * 0.02 / 10 = 0.0008 MPa. The cylinder
// starts empty, hence the step in dpBrake and the new pressure are the same number.
TEST(BrakeCylinder, ApplicationRisesAtATenthOfTheTargetPerSecond)
{
    TMoverParameters V = BrakedWagon();
    V.PipePress = 0.35;
    V.UpdateBrakeCylinder(0.02);
    EXPECT_NEAR(V.dpBrake, 0.4 * 0.02 / 10.0, 1e-15);
    EXPECT_NEAR(V.BrakePress, 0.4 * 0.02 / 10.0, 1e-15);
    EXPECT_FALSE(V.BrakesApplied);
    // The flag is due above 0.08 MPa, which takes some 100 ticks. After 401 ticks the cylinder
    // holds about 0.32 MPa, well clear of the threshold but still short of the target.
    RunCylinder(V, 400);  // past 0.2 * MaxBP
    EXPECT_TRUE(V.BrakesApplied);
    // A full pipe brings the target back to 0. The flag drops only once the pressure has passed
    // below 0.04 MPa, not at the 0.08 MPa that set it.
    V.PipePress = 0.5;
    RunCylinder(V, 1000);  // below 0.1 * MaxBP
    EXPECT_FALSE(V.BrakesApplied);
}

// With MaxBP at 0.4 MPa the flag is set above 0.08 and cleared below 0.04. The gap keeps it from
// flickering when the pressure hovers near one threshold, so at 0.06 the earlier value has to
// survive in both directions.
TEST(BrakeCylinder, AppliedFlagHasHysteresisExceptWithASwitchedElectricBrake)
{
    struct Case {
        std::uint8_t dynamicBrake;
        double press;
        bool appliedBefore;
        bool appliedAfter;
    };
    const Case cases[] = {
        {0, 0.1, false, true},    // above 0.2 * MaxBP: applied
        {0, 0.06, true, true},    // between the thresholds: unchanged
        {0, 0.06, false, false},  // between the thresholds: unchanged
        {0, 0.03, true, false},   // below 0.1 * MaxBP: released
        {1, 0.1, false, false},   // switched electric brake: never changed
        {1, 0.03, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.dynamicBrake) << " " << c.press);
        TMoverParameters V = BrakedWagon();
        V.DynamicBrakeType = c.dynamicBrake;
        V.BrakesApplied = c.appliedBefore;
        V.BrakePress = 0.0;
        // The pressure picks the direction: 0.1 and 0.06 are reached by raising from 0, 0.03 by
        // lowering from 0.3. The first argument, 1.0, is larger than the distance to go, yet the
        // pressure must stop exactly at the second argument and the call return false.
        if (c.press > 0.05) {
            EXPECT_FALSE(V.RaiseBrakeCylinder(1.0, c.press));
        } else {
            V.BrakePress = 0.3;
            EXPECT_FALSE(V.LowerBrakeCylinder(1.0, c.press));
        }
        EXPECT_EQ(V.BrakePress, c.press);
        EXPECT_EQ(V.BrakesApplied, c.appliedAfter);
    }
}

// Local brake position 10 asks for 0.4 MPa. The start at 0.2 MPa lies between the two outcomes, so
// the cylinder has to move whichever one wins: up for the local brake, down to 0 for the releaser.
TEST(BrakeCylinder, ReleaserEmptiesTheCylinderAgainstTheLocalBrake)
{
    for (const bool Releaser : {false, true}) {
        SCOPED_TRACE(Releaser);
        TMoverParameters V = BrakedWagon();
        V.LocalBrakePos = 10;
        V.BrakePress = 0.2;
        V.BrakeStatus = Releaser ? b_release : 0;
        RunCylinder(V, 1000);
        EXPECT_NEAR(V.BrakePress, Releaser ? 0.0 : 0.4, 1e-12);
    }
}

TEST(BrakeCylinder, NoDynamicsWithoutCylinderOrWhenBlocked)
{
    for (const bool Blocked : {false, true}) {
        SCOPED_TRACE(Blocked);
        TMoverParameters V = BrakedWagon();
        // Two separate reasons to stand still: a damaged brake, or a vehicle whose highest
        // cylinder pressure is 0.
        if (Blocked)
            V.BrakeStatus = b_dmg;
        else
            V.MaxBP = 0.0;
        // The pipe asks for a full application while the cylinder holds 0.1 MPa, so any dynamics
        // left running would show as a changed pressure.
        V.PipePress = 0.35;
        V.BrakePress = 0.1;
        // Both flows start at a value no step would give. Finding 0 afterwards proves that the
        // call clears them instead of leaving the last step's flow behind.
        V.dpBrake = 5.0;
        V.dpLocalValve = 5.0;
        RunCylinder(V, 100);
        EXPECT_EQ(V.BrakePress, 0.1);
        EXPECT_EQ(V.dpBrake, 0.0);
        EXPECT_EQ(V.dpLocalValve, 0.0);
    }
}

TEST(BrakeCylinder, HydraulicLocalBrakeSetsThePressureDirectly)
{
    TMoverParameters V = BrakedWagon();
    V.LocalBrake = 3;
    // Position 5 is half of the full 10, so it asks for 0.5 * 0.4 = 0.2 MPa. It must be there
    // after a single tick, in which a ramped full application would have gained only 0.0008 MPa.
    V.LocalBrakePos = 5;
    V.BrakePosTable[0].Mode = 0;  // no pneumatic row to pull it back
    V.UpdateBrakeCylinder(0.02);
    EXPECT_DOUBLE_EQ(V.BrakePress, 0.2);
}

TEST(BrakeCylinder, ElectroPneumaticDelayIsChosenByStatusAndDelayFlag)
{
    // delay = BDelay[1 + (BrakeStatus and 1) + 2 * BrakeDelayFlag]
    struct Case {
        std::uint8_t status;
        std::uint8_t delayFlag;
        // For example, b_on with delay flag 1 gives 1 + 1 + 2 = 4. The b_release bit must not
        // shift the index, which is why it appears both alone and together with b_on.
        int delayIndex;
    };
    const Case cases[] = {
        {0, 0, 1},    {b_on, 0, 2},      {0, 1, 3},
        {b_on, 1, 4}, {b_release, 0, 1}, {b_on | b_release, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.status) << " " << int(c.delayFlag));
        TMoverParameters V = BrakedWagon();
        // Four different delays make the divisors 2, 4, 8 and 16, so a wrong index cannot give the
        // right step. Index 1 yields 0.3 * 2 * 0.02 / 2 = 0.006 MPa, index 4 only 0.00075 MPa.
        V.BDelay[1] = 1.0;
        V.BDelay[2] = 3.0;
        V.BDelay[3] = 7.0;
        V.BDelay[4] = 15.0;
        V.BrakePosTable[2] = TBrakePosition{-1.0, 0.3, 2.0, 2};
        V.BrakeCtrlPos = 2;
        V.BrakeStatus = c.status;
        V.BrakeDelayFlag = c.delayFlag;
        // The reservoir pressure is kept above the 0.3 MPa target, because a lower one would cap
        // the target and change the expected step.
        V.Compressor = 0.8;
        V.MainReservoirAir = 10.0;
        V.UpdateBrakeCylinder(0.02);
        const double Expected = 0.3 * 2.0 * 0.02 / (1.0 + V.BDelay[c.delayIndex]);
        EXPECT_DOUBLE_EQ(V.dpBrake, Expected);
        EXPECT_DOUBLE_EQ(V.BrakePress, Expected);
        // This kind of application is fed from the main reservoir, which loses ten cylinder
        // volumes times the pressure gained. An application through the pipe leaves the auxiliary
        // reservoir untouched.
        EXPECT_DOUBLE_EQ(V.MainReservoirAir, 10.0 - 10.0 * Expected * V.BrakeCylVolume);
    }
}

TEST(BrakeCylinder, ElectroPneumaticTargetIsLimitedByTheMainReservoir)
{
    TMoverParameters V = BrakedWagon();
    // The row asks for 0.3 MPa, but the cylinder cannot get above the 0.1 MPa in Compressor. The
    // large factor of 50 speeds up the filling so that 500 ticks are enough to settle.
    V.BrakePosTable[2] = TBrakePosition{-1.0, 0.3, 50.0, 2};
    V.BrakeCtrlPos = 2;
    V.Compressor = 0.1;
    V.MainReservoirAir = 10.0;
    RunCylinder(V, 500);
    EXPECT_NEAR(V.BrakePress, 0.1, 1e-9);
}

TEST(BrakePipe, NeighbourPipeFeedsTheDifferenceTimesDtAsFirstWritten)
{
    // As first written the vehicle's own step takes (neighbour - own) x dt
    // over a pneumatic joint; with the fast pipe it takes nothing, since the
    // train's pipe pass exchanges the air after every vehicle's step.
    TMoverParameters Front = BrakedWagon();
    TMoverParameters Rear = BrakedWagon();
    Front.PipePress = 0.5;
    Rear.PipePress = 0.3;
    Rear.AuxVolume = 10.0 * 0.45 * Rear.BrakeCylVolume;  // above the pipe: no charging
    struct Case {
        bool fastPipe;
        std::uint8_t flag;
        double gained;
    };
    const Case cases[] = {{false, ctrain_coupler | ctrain_pneumatic, 0.2 * 0.02},
                          {false, ctrain_coupler, 0.0},
                          {true, ctrain_coupler | ctrain_pneumatic, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fast pipe " << c.fastPipe << ", flag " << int(c.flag));
        // Each case steps its own copy of Rear, so no pressure carries over from the case before.
        // The link is made on this side only, since Front is read but not stepped.
        TMoverParameters V = Rear;
        V.Mends.FastBrakePipe = c.fastPipe;
        V.Couplers[1].NeighbourVehicle = &Front;
        V.Couplers[1].CouplerFlag = c.flag;
        V.UpdateBrakePipe(0.02);
        // The joint adds (0.5 - 0.3) * 0.02 = 0.004 MPa, so the pipe ends at 0.304. Couplers
        // joined without the pneumatic flag pass nothing.
        EXPECT_DOUBLE_EQ(V.dpPipe, c.gained);
        EXPECT_DOUBLE_EQ(V.PipePress, 0.3 + c.gained);
    }
}

TEST(BrakePipe, AuxiliaryReservoirChargesFromThePipe)
{
    TMoverParameters V = BrakedWagon();
    V.AuxVolume = 0.0;
    V.PipePress = 0.5;
    V.UpdateBrakePipe(0.02);
    // The empty reservoir takes the pressure difference times dt, 0.01 MPa, out of the pipe. In
    // AuxVolume this becomes 10 * 0.01 * BrakeCylVolume, the same scaling as elsewhere.
    const double Charge = 0.5 * 0.02;
    EXPECT_DOUBLE_EQ(V.AuxVolume, 10.0 * Charge * V.BrakeCylVolume);
    EXPECT_DOUBLE_EQ(V.PipePress, 0.5 - Charge);
}

TEST(BrakePipe, DriversValveAndEmergencyVent)
{
    TMoverParameters V = BrakedWagon();
    V.BCPN = 2;
    V.BrakePosTable[1] = TBrakePosition{0.35, -1.0, 1.0, 1};
    V.BrakeCtrlPos = 1;
    V.Compressor = 0.8;
    V.MainReservoirAir = 5.0;
    V.BDelay[2] = 4.0;
    V.BrakeStatus = b_on;
    V.UpdateBrakePipe(0.02);
    // The status b_on selects BDelay[2], so the divisor is 1 + 4 = 5 and the step is -0.15 * 0.02
    // / 5 = -0.0006 MPa.
    EXPECT_DOUBLE_EQ(V.dpMainValve, (0.35 - 0.5) * 0.02 / 5.0);
    EXPECT_EQ(V.MainReservoirAir, 5.0);  // venting takes no air from the reservoir

    TMoverParameters E = BrakedWagon();
    E.EmergencyBrakeFlag = true;
    E.UpdateBrakePipe(0.02);
    EXPECT_DOUBLE_EQ(E.dpMainValve, -10.0 * 0.5 * 0.02);
    // With dt = 0.2 the vent's rate comes to 10 * 0.2 = 2 times the pressure in the pipe. The pipe
    // must end at exactly 0 and not swing below it.
    for (int k = 0; k < 200; ++k) E.UpdateBrakePipe(0.2);
    EXPECT_EQ(E.PipePress, 0.0);
}

TEST(BrakePipe, DriversValveActsFirstThenTheEmergencyVent)
{
    // Handle on a position driving the pipe towards 0.35 MPa with delay 4 s;
    // the vent then works on the pressure the valve has left. The auxiliary
    // reservoir is as full as the pipe, so it takes nothing.
    struct Case {
        const char* name;
        std::uint8_t bcpn;
        bool emergency;
        double dpMainValve;
        double pipe;
    };
    // Valve is -0.0006, leaving 0.4994 MPa for the vent, which takes 0.09988 and ends at 0.39952.
    // In the reverse order the pipe would end at 0.3998, so the expected pressure pins the order.
    const double Valve = (0.35 - 0.5) * 1.0 * 0.02 / (1.0 + 4.0);
    // When both act, dpMainValve holds the vent's share alone, not the sum. Only PipePress shows
    // the two together.
    const Case cases[] = {
        {"valve", 2, false, Valve, 0.5 + Valve},
        {"no handle positions, no valve", 0, false, 0.0, 0.5},
        {"valve, then the vent", 2, true, -10.0 * (0.5 + Valve) * 0.02,
         (0.5 + Valve) - 10.0 * (0.5 + Valve) * 0.02},
        {"vent alone", 0, true, -10.0 * 0.5 * 0.02, 0.5 - 10.0 * 0.5 * 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMoverParameters V = BrakedWagon();
        V.AuxVolume = 10.0 * 0.5 * V.BrakeCylVolume;
        V.BCPN = c.bcpn;
        V.BrakePosTable[1] = TBrakePosition{0.35, -1.0, 1.0, 1};
        V.BrakeCtrlPos = 1;
        V.BrakeStatus = b_on;
        V.BDelay[2] = 4.0;
        V.Compressor = 0.8;
        V.MainReservoirAir = 5.0;
        V.EmergencyBrakeFlag = c.emergency;
        V.UpdateBrakePipe(0.02);
        EXPECT_DOUBLE_EQ(V.dpMainValve, c.dpMainValve);
        EXPECT_DOUBLE_EQ(V.PipePress, c.pipe);
        // The pipe has fallen below the reservoir in three of the cases, and still no air may flow
        // back out of it in this step.
        EXPECT_EQ(V.AuxVolume, 10.0 * 0.5 * V.BrakeCylVolume);
    }
}

TEST(Compressor, StartsBelowMinCPStopsAboveMaxCPAndDelivers)
{
    struct Case {
        const char* name;
        bool running;
        bool mains;
        double mainsTimer;
        double pressure;
        double maxCP;
        bool runningAfter;
        // The factor is (2 * MaxCP - pressure) / MaxCP, so delivery weakens as the reservoir
        // fills: 1.6 / 0.8 = 2 when empty and 0.9 / 0.8 = 1.125 at 0.7 MPa.
        double delivered;  // per CompressorSpeed*dt
    };
    // Between MinCP (0.6) and MaxCP (0.8) a running compressor carries on. The one second delay
    // matters only for starting, so a running one ignores a timer at 0. With MaxCP at 0 there is
    // nothing to divide by, and delivery must be 0.
    const Case cases[] = {
        {"starts when empty", false, true, 2.0, 0.0, 0.8, true, 2.0},
        {"waits for the main switch delay", false, true, 0.5, 0.0, 0.8, false, 0.0},
        {"needs the main switch", false, false, 2.0, 0.0, 0.8, false, 0.0},
        {"keeps running between the limits", true, true, 0.0, 0.7, 0.8, true, (1.6 - 0.7) / 0.8},
        {"stops above MaxCP", true, true, 0.0, 0.81, 0.8, false, 0.0},
        {"stops with the main switch", true, false, 0.0, 0.5, 0.8, false, 0.0},
        {"no switch-off pressure delivers nothing", true, true, 2.0, 0.0, 0.0, true, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMoverParameters V = BrakedWagon();
        V.Vv = 0.5;
        V.MinCP = 0.6;
        V.MaxCP = c.maxCP;
        V.SCDelay = 1.0;
        V.CompressorSpeed = 0.3;
        V.CompressorRunning = c.running;
        V.Mains = c.mains;
        V.MainsTimer = c.mainsTimer;
        V.Compressor = c.pressure;
        V.MainReservoirAir = 1.0;
        V.UpdateCompressor(0.02);
        EXPECT_EQ(V.CompressorRunning, c.runningAfter);
        EXPECT_NEAR(V.MainReservoirAir, 1.0 + c.delivered * 0.3 * 0.02, 1e-12);
        // Starting sets the timer back to 0, so the delay counts afresh. Rows that were already
        // running are left out, as nothing started there.
        if (!c.running && c.runningAfter) {
            EXPECT_EQ(V.MainsTimer, 0.0);
        }
    }
}

TEST(BlockForce, FrictionOfTenKilonewtonsPerBlockAtStandstill)
{
    // 0.5 MPa * 80 kN/MPa on 1 cylinder over 4 blocks: 10 kN per block.
    TMoverParameters V = BrakedWagon();
    V.NBpA = 1;
    V.BCN = 1;
    V.NAxles = 4;
    V.MaxBP = 0.5;
    V.BrakePress = 0.5;
    V.BrakeCylForceFactor = 80.0;
    TTrackCondition Track;
    Track.Friction = 0.15;
    const double F = V.CalcBrakeForce(Track);
    // BlockForce is the friction force of one block in newtons. Divided by the 10 kN pressing on
    // it, it gives the friction coefficient.
    const double mu = V.BlockForce / (10.0 * 1000.0);
    // 10 kN a block at rest: 101.6 * 60 / (108 * 100).
    EXPECT_NEAR(mu, 0.564444444444, 1e-12);
    EXPECT_DOUBLE_EQ(F, 4 * V.BlockForce);
    EXPECT_FALSE(V.SlipFlag);  // at rest nothing slides
}

TEST(BlockForce, OerlikonValveBrakesHarderAboveFiftyKmh)
{
    // The Oerlikon cylinder term above 50 km/h equals a plain valve at 1.5
    // times the pressure; at or below 50 km/h both are the same.
    struct Case {
        double speedKmh;
        double factor;
    };
    // The row at exactly 50 km/h fixes the boundary: the stronger braking begins only above it.
    const Case cases[] = {{40.0, 1.0}, {50.0, 1.0}, {60.0, 1.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speedKmh);
        TTrackCondition Track;
        Track.Friction = 0.15;
        TMoverParameters Oerlikon = BrakedWagon();
        Oerlikon.BrakeType = 3;
        Oerlikon.SpeedKmh = c.speedKmh;
        Oerlikon.BrakePress = 0.2;
        TMoverParameters Plain = BrakedWagon();
        Plain.SpeedKmh = c.speedKmh;
        // Friction depends on both the speed and the pressing force. Raising the plain valve's
        // pressure to 0.3 MPa matches the force on the blocks, so the friction is the same on both
        // sides and the results can be compared directly.
        Plain.BrakePress = 0.2 * c.factor;
        const double Expected = Plain.CalcBrakeForce(Track);
        EXPECT_NEAR(Oerlikon.CalcBrakeForce(Track), Expected, 1e-9 * Expected);
    }
}

TEST(BlockForce, LocalBrakeParts)
{
    struct Case {
        const char* name;
        std::uint8_t localBrake;
        double compressor;
        double blockForce;  // N: 20 kN a block at rest rubs with 0.5338, 10 kN with 0.5644
    };
    // The local brake alone acts on one block set: the result is per axle.
    const Case cases[] = {
        {"manual: 20 kN a block", 1, 0.0, 20000.0 * 103.2 * 60 / (116 * 100)},
        {"pneumatic, reservoir below MaxBP: 10 kN", 2, 0.3, 10000.0 * 101.6 * 60 / (108 * 100)},
        {"pneumatic, reservoir charged", 2, 0.5, 0.0},
        {"none", 0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMoverParameters V = BrakedWagon();
        V.LocalBrake = c.localBrake;
        // Position 5 of 10 presses with half of MBF, 20 kN. Doubling the force from 10 to 20 kN
        // turns 101.6 / 108 into 103.2 / 116, so the friction falls from 0.5644 to 0.5338.
        V.MBF = 40.0;
        V.LocalBrakePos = 5;
        V.Compressor = c.compressor;
        V.BrakePress = 0.0;
        TTrackCondition Track;
        Track.Friction = 0.15;
        const double F = V.CalcBrakeForce(Track);
        EXPECT_NEAR(V.BlockForce, c.blockForce, 1e-9);
        // The total is NBpA times the block force with no factor for the axles, unlike cylinder
        // braking, where four single-block axles give four times the force.
        EXPECT_NEAR(F, V.NBpA * V.BlockForce, 1e-9);
    }
}

TEST(BlockForce, FrictionStaysBetweenZeroAndOneAndFallsWithSpeed)
{
    for (const double MBF : {1.0, 10.0, 40.0, 200.0}) {
        double Previous = 1.0;
        for (double SpeedKmh = 0.0; SpeedKmh <= 160.0; SpeedKmh += 10.0) {
            SCOPED_TRACE(testing::Message() << MBF << " kN, " << SpeedKmh << " km/h");
            TMoverParameters V = BrakedWagon();
            V.LocalBrake = 1;  // the manual brake presses MBF on one block set
            V.MBF = MBF;
            // At position 10 the full MBF presses, so dividing BlockForce by MBF in newtons below
            // gives the friction itself.
            V.LocalBrakePos = 10;
            V.BrakePress = 0.0;
            V.SpeedKmh = SpeedKmh;
            TTrackCondition Track;
            Track.Friction = 0.15;
            V.CalcBrakeForce(Track);
            const double mu = V.BlockForce / (MBF * 1000.0);
            EXPECT_GT(mu, 0.0);
            EXPECT_LT(mu, 1.0);
            // Previous starts as a mere upper bound, so the comparison begins at the second speed.
            if (SpeedKmh > 0.0) {
                EXPECT_LT(mu, Previous);
            }
            Previous = mu;
        }
    }
}

TEST(BlockForce, HardBrakingOfAMovingVehicleLocksTheWheels)
{
    struct Case {
        double press;
        double velocity;
        bool slip;
    };
    // Locking takes both movement and force: the same 0.4 MPa does nothing at rest, and 0.05 MPa
    // is too weak to overcome the grip at 10 m/s.
    const Case cases[] = {{0.4, 10.0, true}, {0.4, 0.0, false}, {0.05, 10.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.press << " " << c.velocity);
        TMoverParameters V = BrakedWagon();
        // The low mass keeps the grip of the wheels small, so that 0.4 MPa is enough to exceed it.
        V.Mass = 4000.0;
        V.BrakePress = c.press;
        V.Velocity = c.velocity;
        V.SpeedKmh = c.velocity * 3.6;
        TTrackCondition Track;
        Track.Friction = 0.15;
        V.CalcBrakeForce(Track);
        EXPECT_EQ(V.SlipFlag, c.slip);
    }
}

TEST(BlockForce, VehicleWithoutBlocksOrAxlesHasNoBlockForce)
{
    struct Case {
        const char* name;
        std::uint8_t nbpa;
        std::uint8_t axles;
        std::uint8_t powered;
    };
    const Case cases[] = {
        {"no blocks", 0, 4, 0},
        {"no axles", 2, 0, 0},
        {"powered axles only", 2, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMoverParameters V = BrakedWagon();
        V.NBpA = c.nbpa;
        V.NAxles = c.axles;
        V.NPoweredAxles = c.powered;
        V.BrakePress = 0.4;
        V.Velocity = 10.0;
        V.SpeedKmh = 36.0;
        TTrackCondition Track;
        Track.Friction = 0.15;
        const double F = V.CalcBrakeForce(Track);
        // Sharing the cylinder force among zero blocks would divide by zero, and an infinite or
        // undefined force would then spread into the vehicle's motion.
        EXPECT_TRUE(std::isfinite(F));
        EXPECT_TRUE(std::isfinite(V.BlockForce));
        // The row with powered axles only is held to a finite force; the exact 0 is required just
        // where there are no blocks or no axles of either kind.
        if (c.powered == 0) {
            EXPECT_EQ(F, 0.0);
        }
    }
}
