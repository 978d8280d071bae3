// The bench's event watch: what changes in one tick's physics becomes an
// event with its vehicle and cause, and nothing else does.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "unit1.h"

using namespace tormola;

namespace {

// Two vehicles coupled with brake pipe, as a tick would find them; each case
// changes them before the tick (Setup) and in it (Change).
class EventWatchTest : public ::testing::Test {
protected:
    // The framework runs this before each test, and the case loops call it again so that no case
    // sees the vehicle state left by the one before. It replaces both vehicles and the values set
    // below; other train data a case writes, such as PassForces, keeps its value until the test
    // ends.
    void SetUp() override
    {
        for (int I = 0; I < 2; ++I) {
            Bench.Train.Vehicles[I] = std::make_unique<TMoverParameters>();
            TMoverParameters& V = *Bench.Train.Vehicles[I];
            V.TypeName = I == 0 ? "Loco" : "Wagon";
            V.CategoryFlag = 1;
            V.TrackWidth = 1.435;
            V.Dim.Height = 4;
            V.Mass = 80000;
            // The gauge equals TrackWidth, and the vehicles' category 1 shares a bit with the
            // track's 3 (1 & 3 = 1), so a derailment finds no cause in the track unless a case's
            // Setup puts one there.
            V.TrackCondition = TTrackCondition{1.435, 0.15, 3, 25, 0, 120};
        }
        Bench.Train.VehicleCount = 2;
        // A coupling has two ends, coupler 2 of the vehicle ahead and coupler 1 of the one behind,
        // and both must carry the same flags.
        Bench.Train.Vehicles[0]->Couplers[2].CouplerFlag = 3;
        Bench.Train.Vehicles[1]->Couplers[1].CouplerFlag = 3;
        Bench.Train.TickCount = 169;
    }

    // Stands in for one physics step: Change writes the results straight into the vehicles between
    // the two looks of the watch. Before must run first, since After can only report differences
    // from what it recorded.
    std::vector<TBenchEvent> Tick(const std::function<void(TForm1&)>& Change)
    {
        // A new watch for each call, so nothing remembered from an earlier case can hide or add an
        // event.
        TEventWatch Watch;
        Watch.Before(Bench.Train);
        Change(Bench);
        return Watch.After(Bench.Train);
    }

    TForm1 Bench;
};

using TChange = std::function<void(TForm1&)>;

// The reference holds only until the next SetUp, which destroys the vehicle and makes another.
TMoverParameters& Loco(TForm1& B)
{
    return *B.Train.Vehicles[0];
}
TMoverParameters& Wagon(TForm1& B)
{
    return *B.Train.Vehicles[1];
}
// Sets the derailed bit and keeps the other damage bits. No reason is stored with it, so the watch
// has to find the cause in the rest of the vehicle's state.
void Derail(TMoverParameters& V)
{
    V.DamageFlag |= dtrain_out;
}

// Each case prepares the state before the tick, makes one change and expects exactly one event.
// Derail is the same call in all the derailment cases; only Setup differs, and with nothing
// prepared the cause falls back to a command.
TEST_F(EventWatchTest, EachChangeIsOneEventWithItsCause)
{
    struct Case {
        const char* Name;
        TChange Setup;
        TChange Change;
        TBenchEventKind Kind;
        int Vehicle;
        // Matched as a part of the event's cause, so the full text may say more.
        const char* Cause;
    };
    const TChange Nothing = [](TForm1&) {};
    const Case Cases[] = {
        {"wrong gauge", [](TForm1& B) { Loco(B).TrackCondition.Gauge = 1.067; },
         [](TForm1& B) { Derail(Loco(B)); }, TBenchEventKind::Derailed, 0,
         "wrong gauge: wheel sets of 1.435 m on a track of 1.067 m"},
        {"overturning in a curve", [](TForm1& B) { Wagon(B).LateralAcc = 4.0; },
         [](TForm1& B) { Derail(Wagon(B)); }, TBenchEventKind::Derailed, 1,
         "overturned in a curve"},
        {"track category", [](TForm1& B) { Wagon(B).CategoryFlag = 4; },
         [](TForm1& B) { Derail(Wagon(B)); }, TBenchEventKind::Derailed, 1,
         "track category: the track carries categories 3, the vehicle is of category 4"},
        {"a damaged track", [](TForm1& B) { Loco(B).TrackCondition.Damage = dtrain_out; },
         [](TForm1& B) { Derail(Loco(B)); }, TBenchEventKind::Derailed, 0, "the track is damaged"},
        {"a posted SetDamage", Nothing, [](TForm1& B) { Derail(Loco(B)); },
         TBenchEventKind::Derailed, 0, "damage set by a command"},
        {"a coupling that breaks", Nothing,
         [](TForm1& B) {
             // Both ends go from 3 to 0, yet one event is expected, on the rear vehicle. The force
             // and strength are in newtons and the text in kilonewtons: 900000 gives 900 kN. The
             // emergency brake brings no event of its own.
             Loco(B).Couplers[2].CouplerFlag = 0;
             Wagon(B).Couplers[1].CouplerFlag = 0;
             Wagon(B).Couplers[1].FmaxC = 850000;
             B.Train.PassForces[1][1] = 900000;
             Wagon(B).EmergencyBrakeFlag = true;
         },
         TBenchEventKind::CouplingBroken, 1,
         "to vehicle 0, at a force of 900 kN against a strength of 850 kN; the brake pipe parted"},
        {"an automatic coupler coupling on impact",
         [](TForm1& B) {
             // Starts uncoupled at both ends; the change then sets the wagon's end alone, and that
             // must be enough for the event.
             Loco(B).Couplers[2].CouplerFlag = 0;
             Wagon(B).Couplers[1].CouplerFlag = 0;
         },
         [](TForm1& B) { Wagon(B).Couplers[1].CouplerFlag = ctrain_coupler; },
         TBenchEventKind::CoupledByImpact, 1, "to vehicle 0"},
        {"the fuse", [](TForm1& B) { Loco(B).Imax = 800; },
         [](TForm1& B) {
             Loco(B).FuseFlag = true;
             // The sign only gives the direction: -912.4 is reported as its rounded size, 912 A,
             // against the limit of 800 A.
             Loco(B).MotorCurrent = -912.4;
         },
         TBenchEventKind::FuseTripped, 0,
         "motor current 912 A above the overcurrent limit of 800 A"},
        {"the main switch opened by the voltage protection",
         [](TForm1& B) {
             // The switch has to be closed before the tick, because the event is the change from
             // closed to open. The permitted range is half to twice MaxVoltage, here 750 to 3000
             // V, so 3100 V lies above it.
             Loco(B).Mains = true;
             Loco(B).EngineType = ElectricSeriesMotor;
             Loco(B).EnginePowerSource.MaxVoltage = 1500;
         },
         [](TForm1& B) {
             Loco(B).Mains = false;
             Loco(B).MotorVoltage = 3100;
         },
         TBenchEventKind::MainsOpened, 0,
         "voltage protection: 3100 V at the motors, outside 750 to 3000 V"},
        {"slip starting on the locomotive", Nothing, [](TForm1& B) { Loco(B).SlipFlag = true; },
         TBenchEventKind::SlipStarted, 0, "wheels spinning"},
        {"slip ending on the locomotive", [](TForm1& B) { Loco(B).SlipFlag = true; },
         [](TForm1& B) { Loco(B).SlipFlag = false; }, TBenchEventKind::SlipEnded, 0,
         "the wheels caught the rail"},
        {"sand running out",
         [](TForm1& B) {
             // Sanding stops in the same tick as the last sand goes. With sand left, the same
             // switching off is no event, as the next test checks.
             Loco(B).SandFlag = true;
             Loco(B).Sand = 0.001;
         },
         [](TForm1& B) {
             Loco(B).SandFlag = false;
             Loco(B).Sand = 0;
         },
         TBenchEventKind::SandOut, 0, "the sand box is empty"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        SetUp();
        C.Setup(Bench);
        const std::vector<TBenchEvent> Events = Tick(C.Change);
        // Stops the whole test on a wrong count, since Events[0] below needs an element.
        ASSERT_EQ(Events.size(), 1u);
        const TBenchEvent& E = Events[0];
        EXPECT_EQ(E.Kind, C.Kind);
        EXPECT_EQ(E.Vehicle, C.Vehicle);
        EXPECT_EQ(E.Tick, 169);
        EXPECT_NE(E.Cause.find(C.Cause), std::string::npos) << E.Cause;
        // rfind from position 0 tests for a prefix. Tick 169 at 0.02 s a tick gives 3.38 s.
        EXPECT_EQ(E.Text().rfind("t=3.38 s: vehicle " + std::to_string(C.Vehicle) + " (", 0), 0u)
            << E.Text();
    }
}

TEST_F(EventWatchTest, WhatIsNoEvent)
{
    struct Case {
        const char* Name;
        TChange Setup;
        TChange Change;
        std::size_t Derailments;  // the only events the tick may bring
    };
    const Case Cases[] = {
        {"a tick that changes nothing", [](TForm1&) {}, [](TForm1&) {}, 0},
        {"a vehicle that stays derailed", [](TForm1& B) { Derail(Loco(B)); },
         [](TForm1& B) { Derail(Loco(B)); }, 0},
        {"the main switch of a derailing vehicle: the derailment says it",
         [](TForm1& B) { Loco(B).Mains = true; },
         [](TForm1& B) {
             // Two changes in one tick, but only the derailment may be reported.
             Loco(B).Mains = false;
             Derail(Loco(B));
         },
         1},
        {"a slipping wagon", [](TForm1&) {}, [](TForm1& B) { Wagon(B).SlipFlag = true; }, 0},
        {"sanding switched off with sand left",
         [](TForm1& B) {
             Loco(B).SandFlag = true;
             Loco(B).Sand = 10;
         },
         [](TForm1& B) { Loco(B).SandFlag = false; }, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        SetUp();
        C.Setup(Bench);
        const std::vector<TBenchEvent> Events = Tick(C.Change);
        EXPECT_EQ(Events.size(), C.Derailments);
        for (const TBenchEvent& E : Events)
            EXPECT_EQ(E.Kind, TBenchEventKind::Derailed) << E.Text();
    }
}

// One cause, one event: the switches a trip of the locomotive opens along
// the control line are listed in the trip's event.
TEST_F(EventWatchTest, ATripThatOpensTheSwitchesAlongTheTrainIsOneEvent)
{
    struct Case {
        const char* Name;
        TChange Change;
        // In the order the watch returns them, as they are compared index by index.
        std::vector<std::pair<TBenchEventKind, std::string>> Events;  // kind, end of the cause
    };
    // The cases capture this lambda by reference, so they may run only while this test function
    // does.
    const auto OpenAll = [](TForm1& B) {
        for (int I = 0; I < B.Train.VehicleCount; ++I) B.Train.Vehicles[I]->Mains = false;
    };
    const Case Cases[] = {
        {"the fuse",
         [&](TForm1& B) {
             // A fuse event names its own vehicle among the opened switches; a main switch event,
             // as in the next case, lists only the others.
             Loco(B).FuseFlag = true;
             OpenAll(B);
         },
         {{TBenchEventKind::FuseTripped, "; with it the main switch opened on vehicles 0, 1, 2"}}},
        {"the locomotive's voltage protection",
         [&](TForm1& B) {
             Loco(B).EngineType = ElectricSeriesMotor;
             Loco(B).EnginePowerSource.MaxVoltage = 1500;
             Loco(B).MotorVoltage = 3100;
             OpenAll(B);
         },
         {{TBenchEventKind::MainsOpened,
           "V (half to twice the supply's MaxVoltage); with it the "
           "main switch opened on vehicles 1, 2"}}},
        {"one wagon opened by a command, nothing ahead",
         [](TForm1& B) { B.Train.Vehicles[2]->Mains = false; },
         {{TBenchEventKind::MainsOpened, "opened by a command"}}},
        {"a protection of its own on a wagon stays its own event",
         [&](TForm1& B) {
             Loco(B).FuseFlag = true;
             OpenAll(B);
             // 100 V is below the lower limit of 750 V, so vehicle 1 has a cause of its own: it
             // drops out of the fuse's list, leaving 0 and 2, and gets a second event.
             Wagon(B).EngineType = ElectricSeriesMotor;
             Wagon(B).EnginePowerSource.MaxVoltage = 1500;
             Wagon(B).MotorVoltage = 100;
         },
         {{TBenchEventKind::FuseTripped, "; with it the main switch opened on vehicles 0, 2"},
          {TBenchEventKind::MainsOpened, "V (half to twice the supply's MaxVoltage)"}}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        SetUp();
        // SetUp builds only two vehicles, so the third is copied from the fresh wagon after it and
        // before the case changes anything.
        Bench.Train.Vehicles[2] = std::make_unique<TMoverParameters>(*Bench.Train.Vehicles[1]);
        Bench.Train.VehicleCount = 3;
        for (int I = 0; I < 3; ++I) Bench.Train.Vehicles[I]->Mains = true;
        const std::vector<TBenchEvent> Events = Tick(C.Change);
        ASSERT_EQ(Events.size(), C.Events.size());
        for (std::size_t I = 0; I < Events.size(); ++I) {
            EXPECT_EQ(Events[I].Kind, C.Events[I].first);
            const std::string& Cause = Events[I].Cause;
            const std::string& End = C.Events[I].second;
            // The length check must come first: with a cause shorter than the expected end, the
            // unsigned subtraction would wrap and compare would throw.
            EXPECT_TRUE(Cause.size() >= End.size() &&
                        Cause.compare(Cause.size() - End.size(), End.size(), End) == 0)
                << Cause;
        }
    }
}

}  // namespace
