// Electric traction: the series-motor circuit, its protections, the relay,
// the overload relay, the Dumb engine and the ammeters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <cstdint>

#include "mctools.h"
#include "mover.h"
#include "vehicle_fixtures.h"

using namespace tormola;

using vehicle_test::AsDumbEngine;
using vehicle_test::DrawsSince;
using vehicle_test::SeriesMotorVehicle;
using vehicle_test::TestVehicle;

TEST(SeriesMotorCurrent, StandstillCurrentIsTheRootOfTheCircuitEquation)
{
    // At n = 0 the back-EMF vanishes and R*I^2 + (s*R - U)*I - U*s factors
    // into (R*I - U)*(I + s): the root taken is U/R, whatever the saturation.
    struct Case {
        const char* name;
        int row;
        double U;
        double emfSat;
        bool resistors;
    };
    const Case cases[] = {
        {"resistor row, forward", 1, 3000.0, 200.0, true},
        {"resistor row, reverse", 1, -3000.0, 200.0, true},
        {"low voltage", 2, 100.0, 50.0, true},
        {"no resistance, parallel", 3, 1500.0, 200.0, false},
        {"no saturation current", 1, 2000.0, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMoverParameters V = SeriesMotorVehicle();
        V.MainCtrlActualPos = static_cast<std::uint8_t>(c.row);
        V.MotorParamTable[0].EmfSatCurrent = c.emfSat;
        const TResistorStep& Row = V.RList[c.row];
        const double R = Row.SeriesMotors * V.WindingRes + Row.Resistance + V.CircuitRes;
        // Residual of the quadratic, solved here on its own.
        const double s = SignOf(c.U) * c.emfSat;
        const double Expected = c.U / R;
        EXPECT_NEAR(R * Expected * Expected + (s * R - c.U) * Expected - c.U * s, 0.0, 1e-6);

        const double I = V.CalcMotorCurrent(0.0, c.U);
        EXPECT_NEAR(I, Expected, 1e-9 * std::fabs(Expected));
        EXPECT_EQ(V.MotorCurrent, I);
        EXPECT_EQ(V.ResistorsFlag, c.resistors);
    }
}

TEST(SeriesMotorCurrent, RunningMotorSatisfiesTheVoltageBalance)
{
    // U = I*R + E*I/(I + s) with E = ns*EmfFactor*n: the back-EMF lowers the
    // current below U/R, and the current keeps the sign of U. The motor turns
    // the way its voltage drives it.
    TMoverParameters V = SeriesMotorVehicle();
    const TResistorStep& Row = V.RList[1];
    const TMotorParams& M = V.MotorParamTable[0];
    const double R = Row.SeriesMotors * V.WindingRes + Row.Resistance + V.CircuitRes;
    for (const double U : {3000.0, -3000.0}) {
        SCOPED_TRACE(U);
        const double n = SignOf(U) * 10.0;
        const double I = V.CalcMotorCurrent(n, U);
        const double s = SignOf(U) * M.EmfSatCurrent;
        const double E = Row.SeriesMotors * M.EmfFactor * n;
        EXPECT_NEAR(I * R + E * I / (I + s), U, 1e-6 * std::fabs(U));
        EXPECT_EQ(SignOf(I), SignOf(U));
        EXPECT_LT(std::fabs(I), std::fabs(U) / R);
    }
}

TEST(SeriesMotorCurrent, OpenCircuitsCarryNoCurrent)
{
    struct Case {
        const char* name;
        void (*set)(TMoverParameters&);
    };
    const Case cases[] = {
        {"row without branches", [](TMoverParameters& V) { V.MainCtrlActualPos = 0; }},
        {"fuse tripped", [](TMoverParameters& V) { V.FuseFlag = true; }},
        {"starting delay", [](TMoverParameters& V) { V.StartDelayFlag = true; }},
        {"main switch open", [](TMoverParameters& V) { V.Mains = false; }},
        {"braking without electric brake", [](TMoverParameters& V) { V.BrakesApplied = true; }},
        {"row beyond the list", [](TMoverParameters& V) { V.MainCtrlActualPos = 200; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMoverParameters V = SeriesMotorVehicle();
        c.set(V);
        EXPECT_EQ(V.CalcMotorCurrent(5.0, 3000.0), 0.0);
        EXPECT_EQ(V.MotorPower, 0.0);
    }
}

TEST(SeriesMotorCurrent, DynamicBrakeCurrentOpposesTheMotion)
{
    TMoverParameters V = SeriesMotorVehicle();
    V.BrakesApplied = true;
    V.DynamicBrakeType = 2;
    // The field's EMF of 20 V per rev/s at 10 rev/s drives 200 V through the
    // circuit of row 1: four motors of 0.1 ohm, the 10 ohm resistor and the
    // 0.3 ohm of the circuit.
    EXPECT_DOUBLE_EQ(V.CalcMotorCurrent(10.0, 3000.0), -200.0 / 10.7);
    EXPECT_DOUBLE_EQ(V.CalcMotorCurrent(-10.0, 3000.0), 200.0 / 10.7);
}

TEST(SeriesMotorCurrent, CurrentAndLineVoltageAreThoseOfTheSameTick)
{
    // The motors see the line under the current they draw themselves: U0 at
    // no load less the supply's share. The current found must satisfy the
    // circuit's equation at that very voltage, on either drop, at standstill
    // and running, forward and reverse.
    struct Case {
        const char* name;
        bool wholeCurrent;
        int row;
        double n;
        double U0;
    };
    const Case cases[] = {
        {"whole current, series, standing", true, 1, 0.0, 3000.0},
        {"whole current, parallel, running", true, 3, 20.0, 3000.0},
        {"whole current, reverse", true, 2, -10.0, -3000.0},
        {"one branch's drop, parallel, running", false, 3, 20.0, 3000.0},
        {"one branch's drop, 1.5 kV", false, 2, 5.0, 1500.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMoverParameters V = SeriesMotorVehicle();
        V.Mends.WholeCurrentDrop = c.wholeCurrent;
        V.Supply = TSupply{std::fabs(c.U0), 0.15};
        V.MainCtrlActualPos = static_cast<std::uint8_t>(c.row);
        const TResistorStep& Row = V.RList[c.row];
        const TMotorParams& M = V.MotorParamTable[0];
        const double R = Row.SeriesMotors * V.WindingRes + Row.Resistance + V.CircuitRes;
        const double E = Row.SeriesMotors * M.EmfFactor * c.n;

        const double I = V.CalcMotorCurrent(c.n, c.U0);
        const double Drawn = Row.Branches * std::fabs(I);
        const double Line = c.wholeCurrent ? std::fabs(c.U0) - 0.15 * Drawn
                                           : (1.0 - std::fabs(I) / 3000.0) * std::fabs(c.U0);
        const double U = SignOf(c.U0) * Line;
        EXPECT_GT(I * c.U0, 0.0);
        EXPECT_NEAR(V.MotorVoltage, U, 1e-9 * std::fabs(c.U0));
        EXPECT_NEAR(U, I * R + E * I / (I + SignOf(U) * M.EmfSatCurrent), 1e-9 * std::fabs(c.U0));
        EXPECT_DOUBLE_EQ(V.LineCurrent, Drawn);
        EXPECT_NEAR(V.LineVoltageAt(I, Drawn), Line, 1e-9 * Line);
    }
}

TEST(SeriesMotorCurrent, AsFirstWrittenTheCurrentSeesTheGivenVoltage)
{
    // Without the same-tick solve the voltage passed in is taken as the
    // motors' own, and the motor voltage is left as it stood.
    TMoverParameters V = SeriesMotorVehicle();
    V.Mends.SameTickCurrent = false;
    V.Supply = TSupply{3000.0, 0.15};
    V.MotorVoltage = 1234.0;
    const double R = 4 * V.WindingRes + 10.0 + V.CircuitRes;
    EXPECT_NEAR(V.CalcMotorCurrent(0.0, 3000.0), 3000.0 / R, 1e-9);
    EXPECT_EQ(V.MotorVoltage, 1234.0);
}

TEST(SeriesMotorCurrent, NoAlternationFromTickToTickOnAStiffCircuit)
{
    // A circuit whose resistance is below the line's drop per branch ampere:
    // as first written each tick's current used the voltage the previous
    // tick left, and the current swung from tick to tick with a growing
    // amplitude; in the same tick it settles at once.
    for (const bool SameTick : {true, false}) {
        SCOPED_TRACE(SameTick ? "same tick" : "as first written");
        TMoverParameters V = SeriesMotorVehicle();
        V.Mends.SameTickCurrent = SameTick;
        V.Mends.WholeCurrentDrop = false;  // 1 V per branch ampere at 3 kV
        V.MainCtrlActualPos = 3;
        V.RList[3].Resistance = 0.2;  // 0.7 ohm a branch
        V.Supply = TSupply{3000.0, 0.0};
        V.LineVoltage = 3000.0;
        double Swing = 0.0;
        double Previous = 0.0;
        for (int Tick = 0; Tick < 20; ++Tick) {
            const double U = SameTick ? V.Supply.Voltage : V.LineVoltage;
            const double I = V.CalcMotorCurrent(40.0, U);
            V.LineVoltage = V.LineVoltageAt(I, V.LineCurrent);
            if (Tick > 10) Swing = std::max(Swing, std::fabs(I - Previous));
            Previous = I;
        }
        if (SameTick)
            EXPECT_LT(Swing, 1e-9);
        else
            EXPECT_GT(Swing, 1000.0);
    }
}

TEST(SeriesMotorPower, PowerIsBranchVoltageTimesBranchCurrentTimesBranches)
{
    // Each branch holds ns motors in series across the full motor voltage, so
    // the power drawn is U * I * nb; counting the series motors again would
    // overstate it ns times.
    struct Case {
        int row;
        double U;
    };
    const Case cases[] = {{1, 3000.0}, {3, 3000.0}, {3, -2500.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        TMoverParameters V = SeriesMotorVehicle();
        V.EnginePowerSource.MaxVoltage = 2800.0;
        V.MainCtrlActualPos = static_cast<std::uint8_t>(c.row);
        V.MotorVoltage = c.U;
        V.Reverser = SignOf(c.U);
        V.CalcTractionForce(0.02);
        const TResistorStep& Row = V.RList[c.row];
        EXPECT_GT(Row.SeriesMotors, 1);
        if (Row.SeriesMotors <= 1) continue;
        EXPECT_NE(V.MotorCurrent, 0.0);
        if (V.MotorCurrent == 0.0) continue;
        EXPECT_DOUBLE_EQ(V.MotorPower, std::fabs(c.U) * std::fabs(V.MotorCurrent) * Row.Branches);
        EXPECT_DOUBLE_EQ(V.TotalCurrent, Row.Branches * V.MotorCurrent);
    }
}

TEST(SeriesMotorPower, AsFirstWrittenTheSeriesMotorsCountTwice)
{
    // MotorPowerOfBranches off: U * I * nb * ns, the power overstated ns
    // times; the current is the same.
    TMoverParameters Mended = SeriesMotorVehicle();
    TMoverParameters AsWritten = SeriesMotorVehicle();
    AsWritten.Mends.MotorPowerOfBranches = false;
    for (TMoverParameters* V : {&Mended, &AsWritten}) {
        V->EnginePowerSource.MaxVoltage = 2800.0;
        V->MainCtrlActualPos = 3;
        V->MotorVoltage = 3000.0;
        V->Reverser = 1;
        V->CalcTractionForce(0.02);
    }
    ASSERT_GT(Mended.MotorPower, 0.0);
    EXPECT_EQ(AsWritten.MotorCurrent, Mended.MotorCurrent);
    EXPECT_DOUBLE_EQ(AsWritten.MotorPower, Mended.MotorPower * Mended.RList[3].SeriesMotors);
}

TEST(SeriesMotorTraction, ForceFollowsMomentGearAndWheels)
{
    TMoverParameters V = SeriesMotorVehicle();
    V.Transmission = 4.0;
    V.WheelDiameter = 1.25;
    V.MotorVoltage = 3000.0;
    const double F = V.CalcTractionForce(0.02);
    const double Moment = V.CalcMotorMoment(V.MotorCurrent);
    EXPECT_GT(Moment, 0.0);
    EXPECT_DOUBLE_EQ(V.MotorMoment, Moment);
    // Four motors, a gear of 4 and wheels of 1.25 m: 4 * 4 * 2 / 1.25 = 25.6 N per N m.
    EXPECT_DOUBLE_EQ(F, 25.6 * Moment);
    EXPECT_EQ(F, V.TractionForce);
}

TEST(SeriesMotorTraction, MomentSaturatesAndKeepsTheSignOfTheCurrent)
{
    // MomentFactor 500, saturation current 300: at 300 A half the linear
    // moment. The dynamic brake of a standing engine gives a current of -0,
    // and its moment (and so the tractive force shown) stays -0 as well.
    struct Case {
        const char* name;
        double I;
        double moment;
        bool negative;
    };
    const Case cases[] = {
        {"at the saturation current", 300.0, 500.0 * 300.0 / 2.0, false},
        {"reversed", -300.0, -500.0 * 300.0 / 2.0, true},
        {"far above saturation", 30000.0, 500.0 * 30000.0 * (1.0 - 1.0 / 101.0), false},
        {"no current", 0.0, 0.0, false},
        {"no current, braking side", -0.0, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMoverParameters V = SeriesMotorVehicle();
        const double Moment = V.CalcMotorMoment(c.I);
        EXPECT_NEAR(Moment, c.moment, 1e-9 * std::fabs(c.moment));
        EXPECT_EQ(std::signbit(Moment), c.negative);
    }
}

TEST(SeriesMotorTraction, MomentIsOddInTheCurrentAndGrowsWithIt)
{
    const TMoverParameters V = SeriesMotorVehicle();
    double Previous = 0.0;
    for (double I = 25.0; I <= 5000.0; I *= 1.5) {
        SCOPED_TRACE(I);
        const double Moment = V.CalcMotorMoment(I);
        EXPECT_GT(Moment, Previous);
        EXPECT_EQ(V.CalcMotorMoment(-I), -Moment);
        Previous = Moment;
    }
}

TEST(SeriesMotorTraction, EmptyMotorTableGivesNoForceAndNoNaN)
{
    // A motor vehicle whose field table has no rows at rest: no current, no
    // moment, no force.
    TMoverParameters V = SeriesMotorVehicle();
    V.MotorParamTable[0] = TMotorParams{};
    V.MainCtrlActualPos = 0;
    V.WheelDiameter = 0.0;
    V.MotorVoltage = 3000.0;
    EXPECT_EQ(V.CalcMotorMoment(0.0), 0.0);
    EXPECT_EQ(V.CalcTractionForce(0.02), 0.0);
    EXPECT_FALSE(std::isnan(V.MotorMoment));
    EXPECT_FALSE(std::isnan(V.AxleForce));
}

TEST(SeriesMotorTraction, OvercurrentTripsTheFuseOnceAndCutsTheCurrent)
{
    TMoverParameters V = SeriesMotorVehicle();
    V.MotorVoltage = 3000.0;
    const TResistorStep& Row = V.RList[1];
    const double R = Row.SeriesMotors * V.WindingRes + Row.Resistance + V.CircuitRes;
    // Between Imax and 2*Imax: the fuse trips, motor damage is not at stake.
    V.Imax = static_cast<std::int32_t>(0.75 * 3000.0 / R);

    V.CalcTractionForce(0.02);
    EXPECT_TRUE(V.FuseFlag);
    EXPECT_EQ(V.AlarmFlag, 1);
    EXPECT_TRUE(HasFlags(V.SoundFlags, s_relay | s_alarm));
    EXPECT_EQ(V.DamageFlag, 0);

    V.AlarmFlag = 0;
    V.SoundFlags = 0;
    const double F = V.CalcTractionForce(0.02);
    EXPECT_EQ(V.MotorCurrent, 0.0);
    EXPECT_EQ(F, 0.0);
    EXPECT_EQ(V.AlarmFlag, 0);  // a second trip does nothing
    EXPECT_EQ(V.SoundFlags, 0);
}

TEST(SeriesMotorTraction, SupplyOutOfRangeOpensTheMainSwitch)
{
    struct Case {
        double U;
        bool mainsBefore;
        bool mainsAfter;
        int alarm;
    };
    const Case cases[] = {
        {3000.0, true, true, 0},   // nominal
        {1400.0, true, false, 1},  // below half the rated supply
        {6100.0, true, false, 1},  // above twice the rated supply
        {0.0, false, false, 0},    // already open: no alarm
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.U);
        TMoverParameters V = SeriesMotorVehicle();
        V.Mains = c.mainsBefore;
        V.MotorVoltage = c.U;
        V.CalcTractionForce(0.02);
        EXPECT_EQ(V.Mains, c.mainsAfter);
        EXPECT_EQ(V.AlarmFlag, c.alarm);
    }
}

TEST(SeriesMotorProtection, DrawsHappenInOrderAndStopAtTheFirstDamage)
{
    // The random source starts from seed 0, whose first draw is tiny: the
    // first test that draws fires. Counting the draws shows which tests ran.
    // Row 1 at 3000 V: 4 motors in series, 280 A at standstill.
    struct Case {
        const char* name;
        double n;
        double volt;
        std::int32_t Imax;
        std::uint8_t damageBefore;
        int draws;
        bool mains;
        bool damaged;
        int alarm;
    };
    const Case cases[] = {
        {"within all limits", 0.0, 3000.0, 100000, 0, 0, true, false, 0},
        {"overvoltage per motor", 0.0, 300.0, 100000, 0, 1, true, true, 1},
        {"overcurrent hides the voltage test", 0.0, 300.0, 10, 0, 1, true, true, 1},
        {"overspeed opens, damage by speed missed", 60.0, 3000.0, 100000, 0, 2, false, false, 1},
        {"damaged motors open the switch", 0.0, 3000.0, 100000, dtrain_engine, 1, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMoverParameters V = SeriesMotorVehicle();
        V.nmax = 50.0;
        V.Volt = c.volt;
        V.Imax = c.Imax;
        V.ImaxLo = 100;
        V.DamageFlag = c.damageBefore;
        V.Random->Reset(0);
        EXPECT_GT(V.CalcMotorCurrent(c.n, 3000.0), 0.0);
        EXPECT_EQ(DrawsSince(*V.Random, 0), c.draws);
        EXPECT_EQ(V.Mains, c.mains);
        EXPECT_EQ(HasFlags(V.DamageFlag, dtrain_engine), c.damaged);
        EXPECT_EQ(V.AlarmFlag, c.alarm);
    }
}

TEST(DumbEngine, ForceFollowsTheControllersAndTheCab)
{
    struct Case {
        const char* name;
        int reverser;
        int cab;
        bool mains;
        double pwr;
        double expected;  // as a share of Ftmax*(MCPN+SCPN)/(MCPN+SCPN+0.01)
    };
    const Case cases[] = {
        {"forward", 1, 1, true, 500.0, 1.0},    {"backward", -1, 1, true, 500.0, -1.0},
        {"rear cab", 1, -1, true, 500.0, -1.0}, {"main switch open", 1, 1, false, 500.0, 0.0},
        {"no cab", 1, 0, true, 500.0, 0.0},     {"power too small to count", 1, 1, true, 0.1, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMoverParameters V = TestVehicle();
        V.EngineType = Dumb;
        V.PWR = c.pwr;
        V.Ftmax = 80000.0;
        V.MCPN = 6;
        V.SCPN = 2;
        V.MainCtrlPos = 6;
        V.ScndCtrlPos = 2;
        V.Mains = c.mains;
        V.Reverser = c.reverser;
        V.ActiveCab = c.cab;
        const double Full = 80000.0 * 8.0 / 8.01;
        EXPECT_NEAR(V.CalcTractionForce(0.02), c.expected * Full, 1e-9);
        EXPECT_NEAR(V.MotorPower, 1000.0 * c.pwr * 8.0 / 8.01, 1e-9);
    }
}

TEST(DumbEngine, PowerLimitsTheForceAtSpeed)
{
    TMoverParameters V = AsDumbEngine(TestVehicle(), 80000.0);
    V.Velocity = 20.0;
    V.SpeedKmh = 72.0;
    EXPECT_NEAR(V.CalcTractionForce(0.02), (1.0 / 1.01) * 500000.0 / 20.0, 1e-9);
}

TEST(DumbEngine, NeutralReverserKeepsTheLastForce)
{
    TMoverParameters V = AsDumbEngine(TestVehicle(), 80000.0);
    const double Before = V.CalcTractionForce(0.02);
    ASSERT_GT(Before, 0.0);
    V.Reverser = 0;
    V.MainCtrlPos = 0;
    EXPECT_EQ(V.CalcTractionForce(0.02), Before);
}

TEST(AutoRelay, HandSteppingMovesOneRowPerDelayWhateverTheCurrent)
{
    // Without the automatic relay a current far above Imin does not hold the
    // relay; with it, current-guarded rows are passed only below Imin.
    struct Case {
        const char* name;
        bool autoRelay;
        double current;
        int finalRow;
    };
    const Case cases[] = {
        {"hand stepping, high current", false, 5000.0, 3},
        {"automatic, high current", true, 5000.0, 1},
        {"automatic, low current", true, 10.0, 3},
    };
    const double dt = 0.02;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMoverParameters V = SeriesMotorVehicle();
        V.SCDelay = 0.5;
        V.AutoRelayFlag = c.autoRelay;
        V.MainCtrlPos = 3;
        V.MotorCurrent = c.current;
        V.MotorVoltage = 3000.0;  // a live circuit: the current is the circuit's own
        int LastStepTick = 0;
        for (int tick = 1; tick <= 200; ++tick) {
            V.RelayTimer += dt;
            const int Before = V.MainCtrlActualPos;
            const bool Stepped = V.AutoRelayStep();
            EXPECT_EQ(Stepped, V.MainCtrlActualPos != Before);
            if (Stepped) {
                EXPECT_EQ(V.MainCtrlActualPos, Before + 1);
                EXPECT_GT((tick - LastStepTick) * dt, V.SCDelay - 1e-9);
                EXPECT_EQ(V.RelayTimer, 0.0);
                LastStepTick = tick;
            }
        }
        EXPECT_EQ(V.MainCtrlActualPos, c.finalRow);
    }
}

TEST(AutoRelay, WaitsWhileTheCurrentIsMissingForAnotherCauseOrTheWheelsSlip)
{
    // A low current lets the automatic relay step up only when the resistance
    // is what keeps it low; as first written any low current did.
    struct Case {
        const char* name;
        void (*cause)(TMoverParameters&);
        bool holds;  // with the relay waiting for current
    };
    const Case cases[] = {
        {"a live circuit", [](TMoverParameters&) {}, false},
        {"wheel slip", [](TMoverParameters& V) { V.SlipFlag = true; }, true},
        {"the fuse tripped", [](TMoverParameters& V) { V.FuseFlag = true; }, true},
        {"a brake's traction interlock", [](TMoverParameters& V) { V.BrakesApplied = true; }, true},
        {"a dynamic brake carries its own current",
         [](TMoverParameters& V) {
             V.BrakesApplied = true;
             V.DynamicBrakeType = 1;
         },
         false},
        {"no voltage at the motors", [](TMoverParameters& V) { V.MotorVoltage = 0.0; }, true},
    };
    for (const bool Waits : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (Waits ? ", waiting" : ", as first written"));
            TMoverParameters V = SeriesMotorVehicle();
            V.Mends.RelayWaitsForCurrent = Waits;
            V.AutoRelayFlag = true;
            V.MainCtrlPos = 3;
            V.MotorCurrent = 10.0;
            V.MotorVoltage = 3000.0;
            V.RelayTimer = 1.0;
            c.cause(V);
            V.AutoRelayStep();
            EXPECT_EQ(V.MainCtrlActualPos, Waits && c.holds ? 1 : 2);
        }
    }
    // Going down is never held back.
    TMoverParameters V = SeriesMotorVehicle();
    V.AutoRelayFlag = true;
    V.MainCtrlActualPos = 2;
    V.MainCtrlPos = 1;
    V.SlipFlag = true;
    V.RelayTimer = 1.0;
    EXPECT_TRUE(V.AutoRelayStep());
    EXPECT_EQ(V.MainCtrlActualPos, 1);
}

TEST(AutoRelay, RelayGoesDownWithTheControllerRegardlessOfTheCurrent)
{
    TMoverParameters V = SeriesMotorVehicle();
    V.SCDelay = 0.5;
    V.AutoRelayFlag = true;
    V.MainCtrlActualPos = 3;
    V.MainCtrlPos = 1;
    V.MotorCurrent = 5000.0;
    V.RelayTimer = 0.6;
    EXPECT_TRUE(V.AutoRelayStep());
    EXPECT_EQ(V.MainCtrlActualPos, 2);
}

TEST(AutoRelay, StartingDelaySequence)
{
    TMoverParameters V = SeriesMotorVehicle();
    V.SCDelay = 0.5;
    V.IniCDelay = 1.0;
    V.MainCtrlActualPos = 0;
    V.MainCtrlPos = 0;

    // Controller at 0: the relay opens the motor circuit once the delay is over.
    V.RelayTimer = 0.6;
    EXPECT_FALSE(V.AutoRelayStep());
    EXPECT_TRUE(V.StartDelayFlag);

    // Position 1 engages row 1 at once, which is no step.
    V.MainCtrlPos = 1;
    V.RelayTimer = 0.1;
    EXPECT_FALSE(V.AutoRelayStep());
    EXPECT_EQ(V.MainCtrlActualPos, 1);
    EXPECT_TRUE(V.StartDelayFlag);
    EXPECT_EQ(V.RelayTimer, 0.1);

    // After IniCDelay the delay ends, again not counted as a step.
    V.RelayTimer = 1.1;
    V.SoundFlags = 0;
    V.MotorCurrent = 5000.0;  // keeps the automatic relay from stepping on
    V.AutoRelayFlag = true;
    EXPECT_FALSE(V.AutoRelayStep());
    EXPECT_FALSE(V.StartDelayFlag);
    EXPECT_TRUE(HasFlags(V.SoundFlags, s_relay | s_alarm));
    EXPECT_EQ(V.MainCtrlActualPos, 1);
}

TEST(AutoRelay, ControllerMovedOnDuringTheDelayDropsTheRelay)
{
    TMoverParameters V = SeriesMotorVehicle();
    V.SCDelay = 0.5;
    V.StartDelayFlag = true;
    V.MainCtrlActualPos = 1;
    V.MainCtrlPos = 2;
    V.RelayTimer = 0.2;
    EXPECT_TRUE(V.AutoRelayStep());
    EXPECT_EQ(V.MainCtrlActualPos, 0);
    EXPECT_EQ(V.RelayTimer, 0.0);
}

TEST(AutoRelay, FieldShuntingFollowsTheSecondaryController)
{
    TMoverParameters V = SeriesMotorVehicle();
    V.SCPN = 2;
    V.MotorParamTable[1] = V.MotorParamTable[0];
    V.MotorParamTable[2] = V.MotorParamTable[0];
    V.SCDelay = 0.5;
    V.MainCtrlPos = 3;
    V.MainCtrlActualPos = 3;  // last row, no resistance
    V.ScndCtrlPos = 2;
    V.RelayTimer = 0.6;
    EXPECT_TRUE(V.AutoRelayStep());
    EXPECT_EQ(V.ScndCtrlActualPos, 1);
    EXPECT_EQ(V.MainCtrlActualPos, 3);
    EXPECT_FALSE(V.AutoRelayStep());  // within SCDelay of the step
    V.RelayTimer = 0.6;
    EXPECT_TRUE(V.AutoRelayStep());
    EXPECT_EQ(V.ScndCtrlActualPos, 2);
}

TEST(AutoRelay, NeverLeavesTheResistorList)
{
    // A controller position above the last row's: the relay stays on the
    // last row instead of climbing into rows that do not exist.
    TMoverParameters V = SeriesMotorVehicle();
    V.SCDelay = 0.1;
    V.CoupledCtrl = 1;
    V.MainCtrlPos = 5;
    V.MainCtrlActualPos = 3;
    for (int tick = 0; tick < 10; ++tick) {
        V.RelayTimer = 0.2;
        EXPECT_FALSE(V.AutoRelayStep());
    }
    EXPECT_EQ(V.MainCtrlActualPos, 3);
}

TEST(AutoRelay, NothingHappensWithTheMainSwitchOpen)
{
    TMoverParameters V = SeriesMotorVehicle();
    V.Mains = false;
    V.MainCtrlPos = 3;
    V.RelayTimer = 10.0;
    EXPECT_FALSE(V.AutoRelayStep());
    EXPECT_EQ(V.MainCtrlActualPos, 1);
}

TEST(Ammeter, ReadingsOfPoweredAndUnpoweredVehicles)
{
    TMoverParameters Engine = SeriesMotorVehicle();
    Engine.MainCtrlActualPos = 3;  // two branches
    Engine.MotorCurrent = -812.7;
    TMoverParameters Wagon = TestVehicle();

    struct Case {
        const char* name;
        std::uint8_t flag;
        int ammeter;
        int engineRow;
        std::int32_t engineReading;
        std::int32_t wagonReading;
    };
    const Case cases[] = {
        {"first ammeter", ctrain_coupler | ctrain_controll, 1, 3, 812, 812},
        {"second ammeter, two branches", ctrain_coupler | ctrain_controll, 2, 3, 812, 812},
        {"second ammeter, one branch", ctrain_coupler | ctrain_controll, 2, 1, 0, 0},
        {"no control coupling", ctrain_coupler | ctrain_pneumatic, 1, 3, 812, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine.MainCtrlActualPos = static_cast<std::uint8_t>(c.engineRow);
        Wagon.Couplers[1].NeighbourVehicle = &Engine;
        Wagon.Couplers[1].CouplerFlag = c.flag;
        EXPECT_EQ(Engine.AmmeterReading(static_cast<std::uint8_t>(c.ammeter)), c.engineReading);
        EXPECT_EQ(Wagon.AmmeterReading(static_cast<std::uint8_t>(c.ammeter)), c.wagonReading);
    }
}

TEST(Ventilators, SpeedFollowsTheirKind)
{
    struct Case {
        const char* name;
        std::uint8_t rvent;
        std::int32_t Imax;
        double before;
        double after;
    };
    // Row 1 at 3000 V and standstill carries 3000/11.7 A per branch.
    const double I = 3000.0 / 11.7;
    const Case cases[] = {
        {"always on", 1, 100000, 10.0, 10.0 + (40.0 - 10.0) * 0.8 * 0.02},
        {"automatic, loaded", 2, 1000, 10.0, 10.0 + (40.0 * I / 1000.0 - 10.0) * 0.8 * 0.02},
        {"automatic, without a rated current", 2, 0, 10.0, 10.0},
        {"none", 0, 100000, 10.0, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMoverParameters V = SeriesMotorVehicle();
        V.WindingRes = 0.35;  // R of row 1 = 4*0.35 + 10 + 0.3 = 11.7
        V.RVent = c.rvent;
        V.RVentnmax = 40.0;
        V.RVentCutOff = 1.0;
        V.Imax = c.Imax;
        V.VentilatorRevs = c.before;
        V.MotorVoltage = 3000.0;
        V.CalcTractionForce(0.02);
        EXPECT_NEAR(V.VentilatorRevs, c.after, 1e-9);
    }
}

TEST(Ventilators, AutomaticVentilatorsRunDownWithoutLoad)
{
    TMoverParameters V = SeriesMotorVehicle();
    V.RVent = 2;
    V.RVentnmax = 40.0;
    V.VentilatorRevs = 0.2;
    V.MotorVoltage = 3000.0;
    V.StartDelayFlag = true;  // no current
    V.CalcTractionForce(0.02);
    EXPECT_NEAR(V.VentilatorRevs, 0.2 * (1 - 0.016), 1e-12);
    for (int k = 0; k < 100; ++k) V.CalcTractionForce(0.02);
    EXPECT_EQ(V.VentilatorRevs, 0.0);
}
