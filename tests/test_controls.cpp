// The driver's controls: preconditions, effects, results, and what reaches
// the coupled vehicles.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "mover.h"
#include "vehicle_fixtures.h"

using namespace tormola;

namespace {

using vehicle_test::ControlledVehicle;
using vehicle_test::CoupleInLine;

using TVehicleAction = std::function<void(TMoverParameters&)>;
using TVehicleControl = std::function<bool(TMoverParameters&)>;
using TVehicleCheck = std::function<void(const TMoverParameters&)>;

// A powered vehicle with its front cab occupied, ready for the main switch.
TMoverParameters Locomotive(double X = 0)
{
    // The cases below count on the ranges this fixture brings: a main controller that tops out at
    // 5, a secondary controller at 2 and a brake handle whose last position is 5. Changing them
    // there shifts the expected numbers here.
    TMoverParameters V = ControlledVehicle(X, 1);
    V.EngineType = ElectricSeriesMotor;
    V.BrakeSystem = 1;
    // Type 2 keeps the brake handle from going below 0. The rows that need the position -1 set
    // BrakeType to 3 themselves.
    V.BrakeType = 2;
    // A sander is fitted but Sand stays at 0, so rows that expect sand to flow must set Sand
    // themselves, as "sand on" does with 5.
    V.SandCap = 100;
    V.SCDelay = 1;
    // Ten is well past the SCDelay of 1, so SwitchMains(true) is not held back by the rest time.
    // The row that sets the timer to 1, equal to SCDelay, expects a refusal.
    V.MainsTimer = 10;
    // The anti-slip brake stops adding pressure at a fifth of MaxBP. With 0.5 that limit is 0.1,
    // which is why the rows for it start at 0.099 and at 0.1.
    V.MaxBP = 0.5;
    // With 1 the driver can work the anti-slip brake by hand. Rows change it to 2, where
    // AntiSlipBrake refuses, or to 0 to take the brake away from the anti-slip button.
    V.ASB = 1;
    // With 2 ToggleAutoRelay may switch the relay; with 1 it refuses and leaves the flag as it
    // was.
    V.AutoRelay = 2;
    return V;
}

// One row of a table run by RunCases: prepare a vehicle, work one control, compare what it
// returned, then look at the state it left.
struct ControlCase {
    const char* what;
    // May be nullptr, in which case the control meets the vehicle exactly as Locomotive() built
    // it.
    TVehicleAction setUp;
    TVehicleControl control;
    bool result;
    // Must hold a callable, because RunCases calls it without testing it and an empty
    // std::function throws. Rows with nothing more to check pass an empty lambda.
    TVehicleCheck check;
};

// Every row gets a newly built vehicle, so rows can be added, removed or reordered without one
// leaving state for the next.
void RunCases(const std::vector<ControlCase>& Cases)
{
    for (const ControlCase& c : Cases) {
        // Puts the row's name into the failure messages; without it a failure would point only at
        // the shared lines below.
        SCOPED_TRACE(c.what);
        TMoverParameters V = Locomotive();
        if (c.setUp) c.setUp(V);
        // EXPECT rather than ASSERT lets the state check and the remaining rows run even when the
        // return value is wrong.
        EXPECT_EQ(c.control(V), c.result);
        c.check(V);
    }
}

// The preconditions differ between controls. With ActiveCab 0 MainCtrlUp refuses, yet
// DirectionBackward still moves the reverser to -1. A step count of 0 differs as well:
// MainCtrlUp(0) returns false, while ScndCtrlUp(0) returns true and moves nothing.
TEST(Controls, ControllersAndReverser)
{
    RunCases({
        {"no occupied cab", [](auto& V) { V.ActiveCab = 0; },
         [](auto& V) { return V.MainCtrlUp(1); }, false,
         [](const auto& V) { EXPECT_EQ(V.MainCtrlPos, 0); }},
        {"no controller positions", [](auto& V) { V.MCPN = 0; },
         [](auto& V) { return V.MainCtrlUp(1); }, false,
         [](const auto& V) { EXPECT_EQ(V.MainCtrlPos, 0); }},
        {"one step up", nullptr, [](auto& V) { return V.MainCtrlUp(1); }, true,
         [](const auto& V) { EXPECT_EQ(V.MainCtrlPos, 1); }},
        {"no step count below the top", nullptr, [](auto& V) { return V.MainCtrlUp(0); }, false,
         [](const auto& V) { EXPECT_EQ(V.MainCtrlPos, 0); }},
        {"at the top, secondary not coupled", [](auto& V) { V.MainCtrlPos = 5; },
         [](auto& V) { return V.MainCtrlUp(1); }, false,
         [](const auto& V) { EXPECT_EQ(V.ScndCtrlPos, 0); }},
        {"at the top, coupled secondary takes one step",
         [](auto& V) {
             // With the main controller at its end and CoupledCtrl set, the step goes to the
             // secondary controller instead. The count is not followed there: MainCtrlUp(3) takes
             // it from 0 to 1, although its top is 2.
             V.MainCtrlPos = 5;
             V.CoupledCtrl = 1;
         },
         [](auto& V) { return V.MainCtrlUp(3); }, true,
         [](const auto& V) {
             EXPECT_EQ(V.MainCtrlPos, 5);
             EXPECT_EQ(V.ScndCtrlPos, 1);
         }},
        {"at the top, coupled secondary at its top",
         [](auto& V) {
             // Both controllers are at their ends, so nothing is left to move and the call must
             // report false.
             V.MainCtrlPos = 5;
             V.ScndCtrlPos = 2;
             V.CoupledCtrl = 1;
         },
         [](auto& V) { return V.MainCtrlUp(1); }, false, [](const auto&) {}},
        {"down runs the coupled secondary down first",
         [](auto& V) {
             // The way down mirrors the way up: the secondary controller has to be back at 0
             // before the main one moves. Again the count of 2 gives a single step, 2 to 1, and
             // the main controller stays at 5.
             V.MainCtrlPos = 5;
             V.ScndCtrlPos = 2;
             V.CoupledCtrl = 1;
         },
         [](auto& V) { return V.MainCtrlDown(2); }, true,
         [](const auto& V) {
             EXPECT_EQ(V.MainCtrlPos, 5);
             EXPECT_EQ(V.ScndCtrlPos, 1);
         }},
        {"down at 0", nullptr, [](auto& V) { return V.MainCtrlDown(1); }, false,
         [](const auto& V) { EXPECT_EQ(V.MainCtrlPos, 0); }},
        {"down to 0 drops the engaged resistor row",
         [](auto& V) {
             // MainCtrlActualPos is the row the relay has engaged, kept apart from the handle's
             // MainCtrlPos. Both start at 1 so the check can show that bringing the handle to 0
             // clears the engaged row in the same call.
             V.MainCtrlPos = 1;
             V.MainCtrlActualPos = 1;
         },
         [](auto& V) { return V.MainCtrlDown(1); }, true,
         [](const auto& V) { EXPECT_EQ(V.MainCtrlActualPos, 0); }},
        {"secondary refused while coupled", [](auto& V) { V.CoupledCtrl = 1; },
         [](auto& V) { return V.ScndCtrlUp(1); }, false,
         [](const auto& V) { EXPECT_EQ(V.ScndCtrlPos, 0); }},
        {"secondary straight to its top", nullptr, [](auto& V) { return V.ScndCtrlUp(2); }, true,
         [](const auto& V) { EXPECT_EQ(V.ScndCtrlPos, 2); }},
        {"secondary with no step count still acts", nullptr,
         [](auto& V) { return V.ScndCtrlUp(0); }, true,
         [](const auto& V) { EXPECT_EQ(V.ScndCtrlPos, 0); }},
        {"secondary straight to 0", [](auto& V) { V.ScndCtrlPos = 2; },
         [](auto& V) { return V.ScndCtrlDown(5); }, true,
         [](const auto& V) { EXPECT_EQ(V.ScndCtrlPos, 0); }},
        {"secondary down at 0", nullptr, [](auto& V) { return V.ScndCtrlDown(1); }, false,
         [](const auto&) {}},
        {"reverser with the controller off zero", [](auto& V) { V.MainCtrlPos = 1; },
         [](auto& V) { return V.DirectionForward(); }, false,
         [](const auto& V) { EXPECT_EQ(V.Reverser, 0); }},
        {"reverser without a cab", [](auto& V) { V.ActiveCab = 0; },
         [](auto& V) { return V.DirectionBackward(); }, true,
         [](const auto& V) { EXPECT_EQ(V.Reverser, -1); }},
        {"reverser at its end", [](auto& V) { V.Reverser = 1; },
         [](auto& V) { return V.DirectionForward(); }, false,
         [](const auto& V) { EXPECT_EQ(V.Reverser, 1); }},
        {"reverser without controller positions", [](auto& V) { V.MCPN = 0; },
         [](auto& V) { return V.DirectionForward(); }, false, [](const auto&) {}},
    });
}

TEST(Controls, ReverserTakesTwoStepsFromBackwardToForward)
{
    // The reverser has three positions, -1, 0 and 1, and each call moves it by one. From -1 the
    // first call only reaches neutral, the second reaches forward, and the third is refused at the
    // end.
    TMoverParameters V = Locomotive();
    V.Reverser = -1;
    EXPECT_TRUE(V.DirectionForward());
    EXPECT_EQ(V.Reverser, 0);
    EXPECT_TRUE(V.DirectionForward());
    EXPECT_EQ(V.Reverser, 1);
    EXPECT_FALSE(V.DirectionForward());
}

// Closing the switch has many preconditions and opening it has none of them. The refusal rows each
// break one condition on a vehicle that could otherwise close its switch, so a failure points to
// the condition that was lost.
TEST(Controls, MainSwitch)
{
    RunCases({
        {"on", nullptr, [](auto& V) { return V.SwitchMains(true); }, true,
         [](const auto& V) {
             // Closing restarts MainsTimer, from which the next rest time is counted, and sets no
             // sound flag. Opening, further down, is the direction that sets s_relay.
             EXPECT_TRUE(V.Mains);
             EXPECT_EQ(V.MainsTimer, 0);
             EXPECT_EQ(V.SoundFlags, 0);
         }},
        {"on while on keeps the timer", [](auto& V) { V.Mains = true; },
         [](auto& V) { return V.SwitchMains(true); }, false,
         [](const auto& V) { EXPECT_EQ(V.MainsTimer, 10); }},
        {"on before the rest time is over", [](auto& V) { V.MainsTimer = 1; },
         [](auto& V) { return V.SwitchMains(true); }, false,
         [](const auto& V) { EXPECT_FALSE(V.Mains); }},
        {"on when derailed", [](auto& V) { V.DamageFlag = dtrain_out; },
         [](auto& V) { return V.SwitchMains(true); }, false,
         [](const auto& V) { EXPECT_FALSE(V.Mains); }},
        {"on with the secondary controller off zero", [](auto& V) { V.ScndCtrlPos = 1; },
         [](auto& V) { return V.SwitchMains(true); }, false,
         [](const auto& V) { EXPECT_FALSE(V.Mains); }},
        {"on with the main controller off zero", [](auto& V) { V.MainCtrlPos = 1; },
         [](auto& V) { return V.SwitchMains(true); }, false,
         [](const auto& V) { EXPECT_FALSE(V.Mains); }},
        {"on without controller positions", [](auto& V) { V.MCPN = 0; },
         [](auto& V) { return V.SwitchMains(true); }, false,
         [](const auto& V) { EXPECT_FALSE(V.Mains); }},
        {"off at any time",
         [](auto& V) {
             // Everything here that would forbid closing is set at once: no rest time elapsed, the
             // controller at 3 and the vehicle derailed. Opening must still work, since a driver
             // has to be able to cut the power in any state.
             V.Mains = true;
             V.MainsTimer = 0;
             V.MainCtrlPos = 3;
             V.DamageFlag = dtrain_out;
         },
         [](auto& V) { return V.SwitchMains(false); }, true,
         [](const auto& V) {
             EXPECT_FALSE(V.Mains);
             EXPECT_EQ(V.SoundFlags, s_relay);
         }},
        {"off while off", nullptr, [](auto& V) { return V.SwitchMains(false); }, false,
         [](const auto& V) { EXPECT_EQ(V.SoundFlags, 0); }},
    });
}

TEST(Controls, TrainBrakeHandle)
{
    RunCases({
        {"up applies the brake and drops the releaser", [](auto& V) { V.BrakeStatus = b_release; },
         [](auto& V) { return V.BrakeLevelUp(); }, true,
         [](const auto& V) {
             // The status is compared as a whole, so b_release must be gone and not merely joined
             // by b_on.
             EXPECT_EQ(V.BrakeCtrlPos, 1);
             EXPECT_EQ(V.BrakeStatus, b_on);
         }},
        {"up at the last position", [](auto& V) { V.BrakeCtrlPos = 5; },
         [](auto& V) { return V.BrakeLevelUp(); }, false,
         [](const auto& V) { EXPECT_EQ(V.BrakeCtrlPos, 5); }},
        {"up with a blocked brake leaves the status", [](auto& V) { V.BrakeStatus = b_dmg; },
         [](auto& V) { return V.BrakeLevelUp(); }, true,
         [](const auto& V) { EXPECT_EQ(V.BrakeStatus, b_dmg); }},
        {"electro-pneumatic position",
         [](auto& V) {
             // The handle starts at 0, so the step lands on position 1, the table entry changed
             // here. On a position of Mode 2 the status becomes exactly b_on, dropping b_dmg too,
             // whereas the row before shows b_dmg surviving a step to an ordinary position.
             V.BrakeStatus = b_dmg | b_release;
             V.BrakePosTable[1].Mode = 2;
         },
         [](auto& V) { return V.BrakeLevelUp(); }, true,
         [](const auto& V) { EXPECT_EQ(V.BrakeStatus, b_on); }},
        {"down releases",
         [](auto& V) {
             // One step from 2 to 1 already clears b_on, although the handle has not reached 0: it
             // is the downward movement that releases, not the position arrived at.
             V.BrakeCtrlPos = 2;
             V.BrakeStatus = b_on;
         },
         [](auto& V) { return V.BrakeLevelDown(); }, true,
         [](const auto& V) {
             EXPECT_EQ(V.BrakeCtrlPos, 1);
             EXPECT_EQ(V.BrakeStatus, 0);
         }},
        {"down at 0 with an Oerlikon valve",
         [](auto& V) {
             // With BrakeType 3 the handle has one more position below 0. Moving into it also
             // cancels the emergency brake, so the flag is set beforehand to make that visible.
             V.BrakeType = 3;
             V.EmergencyBrakeFlag = true;
         },
         [](auto& V) { return V.BrakeLevelDown(); }, true,
         [](const auto& V) {
             EXPECT_EQ(V.BrakeCtrlPos, -1);
             EXPECT_FALSE(V.EmergencyBrakeFlag);
         }},
        {"down at -1 with an Oerlikon valve",
         [](auto& V) {
             // Here -1 is the lower end, so a second step down is refused.
             V.BrakeType = 3;
             V.BrakeCtrlPos = -1;
         },
         [](auto& V) { return V.BrakeLevelDown(); }, false,
         [](const auto& V) { EXPECT_EQ(V.BrakeCtrlPos, -1); }},
        {"down at 0 with another valve", [](auto& V) { V.EmergencyBrakeFlag = true; },
         [](auto& V) { return V.BrakeLevelDown(); }, false,
         [](const auto& V) {
             // A refused step has no side effects: the emergency brake stays applied because the
             // handle did not move.
             EXPECT_EQ(V.BrakeCtrlPos, 0);
             EXPECT_TRUE(V.EmergencyBrakeFlag);
         }},
        {"no handle positions",
         [](auto& V) {
             // The valve type alone would allow -1, but a handle without positions (BCPN 0) cannot
             // move at all, so that test must win.
             V.BCPN = 0;
             V.BrakeType = 3;
         },
         [](auto& V) { return V.BrakeLevelDown(); }, false,
         [](const auto& V) { EXPECT_EQ(V.BrakeCtrlPos, 0); }},
        {"releaser", nullptr, [](auto& V) { return V.ReleaseBrakes(); }, true,
         [](const auto& V) { EXPECT_EQ(V.BrakeStatus, b_release); }},
        {"releaser already operated", [](auto& V) { V.BrakeStatus = b_on | b_release; },
         [](auto& V) { return V.ReleaseBrakes(); }, false,
         [](const auto& V) { EXPECT_EQ(V.BrakeStatus, b_on | b_release); }},
        {"releaser with a blocked brake", [](auto& V) { V.BrakeStatus = b_dmg; },
         [](auto& V) { return V.ReleaseBrakes(); }, false,
         [](const auto& V) { EXPECT_EQ(V.BrakeStatus, b_dmg); }},
        {"emergency brake without a brake system", [](auto& V) { V.BrakeSystem = 0; },
         [](auto& V) { return V.EmergencyBrakeSwitch(true); }, false,
         [](const auto& V) { EXPECT_FALSE(V.EmergencyBrakeFlag); }},
        {"emergency brake when applied", [](auto& V) { V.EmergencyBrakeFlag = true; },
         [](auto& V) { return V.EmergencyBrakeSwitch(true); }, false, [](const auto&) {}},
        {"emergency brake off", [](auto& V) { V.EmergencyBrakeFlag = true; },
         [](auto& V) { return V.EmergencyBrakeSwitch(false); }, true,
         [](const auto& V) { EXPECT_FALSE(V.EmergencyBrakeFlag); }},
    });
}

// The table row for a releaser already operated sets b_release by hand. Here the first call sets
// it, which shows that the status ReleaseBrakes leaves behind is what blocks its own repetition.
TEST(Controls, ReleaseBrakesTwiceInARow)
{
    TMoverParameters V = Locomotive();
    EXPECT_TRUE(V.ReleaseBrakes());
    EXPECT_FALSE(V.ReleaseBrakes());
    EXPECT_EQ(V.BrakeStatus, b_release);
}

// LocalBrakeUp follows its count and stops at 10, so 3 steps from 9 give 10, while LocalBrakeDown
// takes one step whatever it is given, 4 to 3. AntiSlipBrake compares the pressure before adding:
// 0.099 is under 0.1 and becomes 0.139, past the limit, while 0.1 stays as it is. Both calls
// return true, so the result does not say that pressure was added.
TEST(Controls, LocalBrakeSandAndAntiSlip)
{
    RunCases({
        {"local brake 3 up at 9", [](auto& V) { V.LocalBrakePos = 9; },
         [](auto& V) { return V.LocalBrakeUp(3); }, true,
         [](const auto& V) { EXPECT_EQ(V.LocalBrakePos, 10); }},
        {"local brake up at 10", [](auto& V) { V.LocalBrakePos = 10; },
         [](auto& V) { return V.LocalBrakeUp(1); }, false, [](const auto&) {}},
        {"local brake no steps", [](auto& V) { V.LocalBrakePos = 4; },
         [](auto& V) { return V.LocalBrakeUp(0); }, true,
         [](const auto& V) { EXPECT_EQ(V.LocalBrakePos, 4); }},
        {"local brake down one whatever the count", [](auto& V) { V.LocalBrakePos = 4; },
         [](auto& V) { return V.LocalBrakeDown(3); }, true,
         [](const auto& V) { EXPECT_EQ(V.LocalBrakePos, 3); }},
        {"local brake down at 0", nullptr, [](auto& V) { return V.LocalBrakeDown(1); }, false,
         [](const auto& V) { EXPECT_EQ(V.LocalBrakePos, 0); }},
        {"sand on", [](auto& V) { V.Sand = 5; }, [](auto& V) { return V.SandOn(); }, true,
         [](const auto& V) { EXPECT_TRUE(V.SandFlag); }},
        {"sand off", [](auto& V) { V.SandFlag = true; }, [](auto& V) { return V.SandOn(); }, true,
         [](const auto& V) { EXPECT_FALSE(V.SandFlag); }},
        {"no sand left", nullptr, [](auto& V) { return V.SandOn(); }, true,
         [](const auto& V) { EXPECT_FALSE(V.SandFlag); }},
        {"no sander",
         [](auto& V) {
             // There is sand but no sander, so SandOn returns false. The row above is the
             // opposite, a sander without sand, and returns true with SandFlag still false. The
             // result therefore does not tell whether sand is running; SandFlag does.
             V.SandCap = 0;
             V.Sand = 5;
         },
         [](auto& V) { return V.SandOn(); }, false,
         [](const auto& V) { EXPECT_FALSE(V.SandFlag); }},
        {"anti-slip brake", [](auto& V) { V.BrakePress = 0.099; },
         [](auto& V) { return V.AntiSlipBrake(); }, true,
         [](const auto& V) { EXPECT_DOUBLE_EQ(V.BrakePress, 0.139); }},
        {"anti-slip brake already at a fifth", [](auto& V) { V.BrakePress = 0.1; },
         [](auto& V) { return V.AntiSlipBrake(); }, true,
         [](const auto& V) { EXPECT_DOUBLE_EQ(V.BrakePress, 0.1); }},
        {"automatic anti-slip has no button", [](auto& V) { V.ASB = 2; },
         [](auto& V) { return V.AntiSlipBrake(); }, false,
         [](const auto& V) { EXPECT_EQ(V.BrakePress, 0); }},
        {"anti-slip button, sander only",
         [](auto& V) {
             // AntiSlipButton works the sander and the anti-slip brake together and returns true
             // if at least one of them acts. This row and the next take away one of the two, so
             // each is seen working alone.
             V.ASB = 0;
             V.Sand = 5;
         },
         [](auto& V) { return V.AntiSlipButton(); }, true,
         [](const auto& V) {
             // The pressure must remain 0, or the button would be braking a vehicle that has no
             // anti-slip brake.
             EXPECT_TRUE(V.SandFlag);
             EXPECT_EQ(V.BrakePress, 0);
         }},
        {"anti-slip button, brake only", [](auto& V) { V.SandCap = 0; },
         [](auto& V) { return V.AntiSlipButton(); }, true,
         [](const auto& V) { EXPECT_DOUBLE_EQ(V.BrakePress, 0.04); }},
        {"anti-slip button, both", [](auto& V) { V.Sand = 5; },
         [](auto& V) { return V.AntiSlipButton(); }, true,
         [](const auto& V) {
             EXPECT_TRUE(V.SandFlag);
             EXPECT_DOUBLE_EQ(V.BrakePress, 0.04);
         }},
        {"anti-slip button, neither",
         [](auto& V) {
             // With both devices taken away the button has nothing to work and must report false.
             V.SandCap = 0;
             V.ASB = 0;
         },
         [](auto& V) { return V.AntiSlipButton(); }, false, [](const auto&) {}},
    });
}

TEST(Controls, FuseAndAutomaticRelay)
{
    // The starting state for a reset that succeeds: main switch closed, fuse tripped and no relay
    // row engaged. The refusal rows call this first and then spoil one condition; the other way
    // round, it would close the main switch again.
    auto Tripped = [](TMoverParameters& V) {
        V.Mains = true;
        V.FuseFlag = true;
    };
    RunCases({
        {"fuse reset", Tripped, [](auto& V) { return V.ResetFuse(); }, true,
         [](const auto& V) {
             // A successful reset sets both sound bits, and the comparison is exact, so neither
             // may be missing.
             EXPECT_FALSE(V.FuseFlag);
             EXPECT_EQ(V.SoundFlags, s_relay | s_alarm);
         }},
        {"fuse reset with one sound bit already set",
         [&](auto& V) {
             Tripped(V);
             // The bit is set beforehand to show that flags are merged, not added up: adding
             // s_relay a second time would give a different number from s_relay | s_alarm.
             V.SoundFlags = s_relay;
         },
         [](auto& V) { return V.ResetFuse(); }, true,
         [](const auto& V) { EXPECT_EQ(V.SoundFlags, s_relay | s_alarm); }},
        {"fuse reset with the relay engaged",
         [&](auto& V) {
             Tripped(V);
             // The relay must be back at row 0 before the fuse can be reset; one engaged row is
             // enough for a refusal.
             V.MainCtrlActualPos = 1;
         },
         [](auto& V) { return V.ResetFuse(); }, false,
         [](const auto& V) { EXPECT_TRUE(V.FuseFlag); }},
        {"fuse reset with the main switch open",
         [&](auto& V) {
             Tripped(V);
             V.Mains = false;
         },
         [](auto& V) { return V.ResetFuse(); }, false,
         [](const auto& V) { EXPECT_TRUE(V.FuseFlag); }},
        {"fuse reset on another engine",
         [&](auto& V) {
             Tripped(V);
             V.EngineType = DieselEngine;
         },
         [](auto& V) { return V.ResetFuse(); }, false,
         [](const auto& V) { EXPECT_TRUE(V.FuseFlag); }},
        {"fuse not tripped", [](auto& V) { V.Mains = true; }, [](auto& V) { return V.ResetFuse(); },
         false, [](const auto& V) { EXPECT_EQ(V.SoundFlags, 0); }},
        {"optional relay switched", nullptr, [](auto& V) { return V.ToggleAutoRelay(); }, true,
         [](const auto& V) { EXPECT_TRUE(V.AutoRelayFlag); }},
        {"relay that is always automatic",
         [](auto& V) {
             // The flag starts true so that a wrongly accepted toggle would show as false.
             V.AutoRelay = 1;
             V.AutoRelayFlag = true;
         },
         [](auto& V) { return V.ToggleAutoRelay(); }, false,
         [](const auto& V) { EXPECT_TRUE(V.AutoRelayFlag); }},
    });
}

// Positions 1..3 and 5..6 have starting resistance; 0, 4 and 7 have none.
void FitResistorList(TMoverParameters& V)
{
    // Raises the top from the fixture's 5 to 7, which makes room for two groups of resistance
    // rows, with the free position 4 between them and the free position 7 at the end.
    V.MCPN = 7;
    for (int Position : {1, 2, 3, 5, 6}) V.RList[Position].Resistance = 2.5;
}

// A step count above 1 asks for a quick move, and its meaning depends on the engine. NoEngine and
// Dumb take it as a number of steps. The series motor runs to the next position free of
// resistance: up from 1 it passes 2 and 3 and stops at 4. Down from 7 it leaves that free position
// first and stops at 4; up from 4 it stays where it is.
TEST(Controls, QuickControllerModes)
{
    struct Case {
        const char* what;
        std::uint8_t engine;
        bool up;
        std::uint8_t from;
        std::uint8_t speed;
        // False does not mean that nothing moved. From 5 with a count of 3, the dumb engine
        // reaches 7 and still returns false, because the third step failed. The position has to be
        // compared as well.
        bool result;
        std::uint8_t to;
    };
    const Case cases[] = {
        {"no engine climbs the count", NoEngine, true, 1, 3, true, 4},
        {"dumb engine stops at the top", Dumb, true, 5, 3, false, 7},
        {"no engine runs down the count", NoEngine, false, 5, 3, true, 2},
        {"runs down until a step fails", Dumb, false, 2, 3, false, 0},
        {"series motor up through resistance", ElectricSeriesMotor, true, 1, 2, true, 4},
        {"series motor up to the top", ElectricSeriesMotor, true, 5, 2, true, 7},
        {"series motor up from a resistance-free position", ElectricSeriesMotor, true, 4, 2, true,
         4},
        {"series motor leaves a free position downwards", ElectricSeriesMotor, false, 7, 2, true,
         4},
        {"series motor down to 0", ElectricSeriesMotor, false, 4, 2, true, 0},
        {"series motor down from a resistance position", ElectricSeriesMotor, false, 6, 2, true, 4},
        {"diesel has no quick mode up", DieselEngine, true, 1, 2, false, 1},
        {"steam has no quick mode down", SteamEngine, false, 6, 2, false, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMoverParameters V = Locomotive();
        FitResistorList(V);
        V.EngineType = static_cast<TEngineType>(c.engine);
        V.MainCtrlPos = c.from;
        // A non-zero engaged row, so that clearing it on arrival at 0 can be seen.
        V.MainCtrlActualPos = 3;
        // A marker value different from 0, the value a restart writes, so an untouched timer can
        // be told from a restarted one.
        V.RelayTimer = 0.5;
        EXPECT_EQ(c.up ? V.MainCtrlUp(c.speed) : V.MainCtrlDown(c.speed), c.result);
        EXPECT_EQ(V.MainCtrlPos, c.to);
        // Reached by a single row, the series motor's run from 4 to 0. It shows that the quick
        // move drops the engaged row just as a single step to 0 does.
        if (c.engine == ElectricSeriesMotor && c.to == 0) {
            EXPECT_EQ(V.MainCtrlActualPos, 0);
        }
        // Only a step that was taken restarts the relay timing.
        if (c.from == c.to && !c.result) {
            // The rows that get here are the diesel and steam ones. The series motor's stay at 4
            // also ends where it began, but it returns true, so the timer is not checked for it.
            EXPECT_EQ(V.RelayTimer, 0.5);
        }
    }
}

TEST(Controls, QuickMoveDownStepsOffOnlyAPositionOfNoResistance)
{
    // A row of negative resistance (a faulty file) is neither free of
    // resistance nor a starting position: the quick move down stays on it.
    TMoverParameters V = Locomotive();
    FitResistorList(V);
    // Position 4 normally has no resistance, and the same call from there runs down to 0. A
    // negative value fails both a test for zero and a test for more than zero, so the quick move
    // neither steps off the position nor runs on from it.
    V.RList[4].Resistance = -1.0;
    V.MainCtrlPos = 4;
    // The call reports true even though the handle stays at 4, so the position below is the check
    // that matters.
    EXPECT_TRUE(V.MainCtrlDown(2));
    EXPECT_EQ(V.MainCtrlPos, 4);
}

// A locomotive with a wagon on each side.
class CoupledControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ahead = Locomotive(20);
        Loco = Locomotive(0);
        Behind = Locomotive(-20);
        // Only Loco keeps an occupied cab, which makes it the one vehicle whose controls are
        // passed on to the others.
        Ahead.ActiveCab = 0;
        Behind.ActiveCab = 0;
        // Coupling has to come after the assignments above, since those replace whole vehicles,
        // couplers included. The value 7 includes the control connection; a later test takes it
        // away by setting 3.
        CoupleInLine(Ahead, Loco, 7);
        CoupleInLine(Loco, Behind, 7);
    }

    TMoverParameters Ahead, Loco, Behind;
};

TEST_F(CoupledControlsTest, ControlsPassTheirCommandsTowardsTheOccupiedCabsSide)
{
    // Only Loco is prepared; Behind still has both controllers at 0. That it ends at 5 and 1 shows
    // that the positions themselves are passed on, because repeating one step up would leave it at
    // 1 and 0.
    Loco.CoupledCtrl = 1;
    Loco.MainCtrlPos = 5;
    EXPECT_TRUE(Loco.MainCtrlUp(1));  // the coupled secondary controller moves
    EXPECT_EQ(Behind.MainCtrlPos, 5);
    EXPECT_EQ(Behind.ScndCtrlPos, 1);
    EXPECT_EQ(Ahead.MainCtrlPos, 0);
    EXPECT_EQ(Ahead.ScndCtrlPos, 0);

    // The reverser needs the main controller at 0, and closing the main switch needs both
    // controllers there. Writing the fields directly brings Loco back without passing any command
    // along.
    Loco.MainCtrlPos = 0;
    Loco.ScndCtrlPos = 0;
    EXPECT_TRUE(Loco.DirectionForward());
    EXPECT_TRUE(Loco.SwitchMains(true));
    EXPECT_TRUE(Loco.BrakeLevelUp());
    EXPECT_TRUE(Loco.ToggleAutoRelay());
    EXPECT_EQ(Behind.Reverser, 1);
    EXPECT_TRUE(Behind.Mains);
    EXPECT_EQ(Behind.BrakeCtrlPos, 1);
    EXPECT_TRUE(Behind.AutoRelayFlag);
    EXPECT_EQ(Behind.BrakeStatus, 0);  // the handle's status is the driver's vehicle's own
    EXPECT_EQ(Ahead.Reverser, 0);
    EXPECT_FALSE(Ahead.Mains);
    EXPECT_EQ(Ahead.BrakeCtrlPos, 0);
    // The passed commands were carried out during the calls themselves, as the checks above show
    // without any update in between, so nothing may be left waiting in Behind.
    EXPECT_TRUE(Behind.PendingCommand.Command.empty());
}

TEST_F(CoupledControlsTest, RefusedControlsPassNothingOn)
{
    // A diesel has no quick mode, so the count of 2 is refused, and a count of 0 is refused below
    // the top. That gives two different refusals to test in a row.
    Loco.EngineType = DieselEngine;
    // A refusal must not restart the relay timing, so the timer gets a value that a restart would
    // overwrite with 0.
    Loco.RelayTimer = 2;
    EXPECT_FALSE(Loco.MainCtrlUp(2));
    EXPECT_FALSE(Loco.MainCtrlUp(0));
    EXPECT_EQ(Loco.RelayTimer, 2);
    EXPECT_TRUE(Behind.PendingCommand.Command.empty());
    // A wagon with a command of its own waiting would have lost it to a pass-on.
    Behind.PostCommand("SetVelocity", 40, 0, TLocation{});
    // The controller is already at 0, so this step down is refused as well, this time with a
    // command waiting next door.
    EXPECT_FALSE(Loco.MainCtrlDown(1));
    EXPECT_EQ(Behind.PendingCommand.Command, "SetVelocity");
}

TEST_F(CoupledControlsTest, ATakenControllerStepRestartsTheRelayTiming)
{
    // Non-zero beforehand, otherwise the reset to 0 could not be seen.
    Loco.RelayTimer = 2;
    EXPECT_TRUE(Loco.ScndCtrlUp(1));
    EXPECT_EQ(Loco.RelayTimer, 0);
    EXPECT_EQ(Behind.ScndCtrlPos, 1);
}

TEST_F(CoupledControlsTest, BrakeHandleDownIsCopiedToTheDirectNeighboursOnly)
{
    // A fourth vehicle beyond Behind, joined with the same 7. Its unchanged handle therefore shows
    // that the copy goes no further than one vehicle, not that a connection is missing.
    TMoverParameters Last = Locomotive(-40);
    CoupleInLine(Behind, Last, 7);
    // Loco goes from 4 to 3 while the others start at 5. A neighbour that merely took a step of
    // its own would end at 4, so 3 proves that Loco's new position is copied. Unlike the passed
    // commands, this copy reaches both sides.
    Loco.BrakeCtrlPos = 4;
    Ahead.BrakeCtrlPos = 5;
    // Loco's step down clears its own status. Ahead starts with b_on to show that only the handle
    // position is copied and its status is left alone.
    Ahead.BrakeStatus = b_on;
    Behind.BrakeCtrlPos = 5;
    Last.BrakeCtrlPos = 5;
    EXPECT_TRUE(Loco.BrakeLevelDown());
    EXPECT_EQ(Ahead.BrakeCtrlPos, 3);
    EXPECT_EQ(Behind.BrakeCtrlPos, 3);
    EXPECT_EQ(Last.BrakeCtrlPos, 5);
    EXPECT_EQ(Ahead.BrakeStatus, b_on);

    // Without the control connection the neighbour keeps its handle.
    Behind.Couplers[1].CouplerFlag = 3;
    // Each vehicle keeps its own record of the coupling, so the flag is changed at both ends to
    // keep them in agreement. Going from 7 to 3 removes the bit of value 4. On the next step Loco
    // and Ahead move to 2 while Behind stays at 3.
    Loco.Couplers[2].CouplerFlag = 3;
    EXPECT_TRUE(Loco.BrakeLevelDown());
    EXPECT_EQ(Ahead.BrakeCtrlPos, 2);
    EXPECT_EQ(Behind.BrakeCtrlPos, 3);
}

TEST_F(CoupledControlsTest, WithoutAnOccupiedCabControlsReachNoOtherVehicle)
{
    // The couplings from SetUp still carry the control connection, so the empty cab is the only
    // reason nothing is passed on. Loco's own reverser and brake handle must still respond.
    Loco.ActiveCab = 0;
    EXPECT_TRUE(Loco.DirectionForward());
    EXPECT_TRUE(Loco.BrakeLevelUp());
    EXPECT_EQ(Loco.Reverser, 1);
    EXPECT_EQ(Behind.Reverser, 0);
    EXPECT_EQ(Ahead.Reverser, 0);
    EXPECT_EQ(Behind.BrakeCtrlPos, 0);
}

}  // namespace
