// What the bench says about the controls: a control that did nothing says
// why, the start interlock says when it holds the relay and what ends it,
// the automatic driver says what it does about a protection trip, and an
// opened main switch says what opened it.
#include "console_test_util.h"

using namespace tormola;

namespace {

using namespace console_test;

const std::string SourceDir = TORMOLA_SOURCE_DIR;
const std::string Loco = SourceDir + "/examples/vehicles/ElectricLoco.chk";
const std::string Coach = SourceDir + "/examples/vehicles/Coach.chk";

class ControlNotes : public ConsoleTest {};

TEST_F(ControlNotes, AControlThatDoesNothingSaysWhy)
{
    // After "load, start": lines 3 on.
    struct Case {
        const char* Presses;
        int Line;
        const char* Why;
    };
    const Case Cases[] = {
        {"press Mains\n", 3,
         "Mains does nothing: the main switch rests 1.1 s (SCDelay=) after its last switching; "
         "1.1 s to go"},
        {"tick 60\npress Mains\npress Mains\n", 5,
         "Mains does nothing: the main switch is closed already; the button only closes it; it "
         "opens by a protection, by releasing the engine (the automatic driver), or by the "
         "command MainSwitch with 0 (console: post 0 MainSwitch 0 1)"},
        {"press F\n", 3, "F does nothing: the fuse has not tripped"},
        {"press N-\n", 3, "N- does nothing: the main controller is at 0"},
        // A repeated press that does nothing at once is noted once.
        {"press N- 3\n", 3, "N- does nothing: the main controller is at 0"},
        {"press N+\npress A+\n", 4,
         "A+ does nothing: the reverser moves only with the main controller at 0"},
        {"press S+\n", 3,
         "S+ does nothing: the field shunting moves with the main controller (CoupledCtrl): use "
         "N+ at the top position"},
        {"press BA-\n", 3, "BA- does nothing: the local brake is at 0"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Presses);
        const TRun Run = this->Run("load " + Loco + "\nstart\n" + C.Presses);
        EXPECT_EQ(Run.Status, 0);
        EXPECT_EQ(Run.Err, Note(C.Line, C.Why));
    }
    // A control that acted says nothing, nor do the repeats of a press that
    // reach the control's end.
    const TRun Quiet = this->Run("load " + Loco +
                                 "\nstart\ntick 60\npress Mains\npress A+\n"
                                 "press N+\npress N-\npress BA+\npress N+ 3\npress N- 9\n");
    EXPECT_EQ(Quiet.Err, "");
}

// Moving the controller on during the starting delay drops the relay to row
// 0 and holds it there: the bench says so, and says when it lets go.
TEST_F(ControlNotes, TheStartInterlockSaysWhenItHoldsAndWhatEndsIt)
{
    const TRun Run = this->Run("load " + Loco +
                               "\nstart\ntick 60\npress Mains\npress A+\ntick 60\npress N+\n"
                               "tick 10\npress N+\ntick 20\nshow Label20\npress N-\ntick 10\n"
                               "show Label20\n");
    EXPECT_EQ(Run.Status, 0);
    EXPECT_EQ(Run.History("Label20"), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(Run.Err,
              Note(10,
                   "t=2.62 s: vehicle 0 (ElectricLoco): start interlock: the controller went "
                   "to 2 in the starting delay: the relay holds row 0 until the controller "
                   "is back on 1 (N-), then waits out the delay of 1 s (IniCDelay=)") +
                  Note(13,
                       "t=3.02 s: vehicle 0 (ElectricLoco): start interlock released: the "
                       "controller is back on 1; the starting delay runs"));
}

// The automatic driver on a supply low and weak enough to trip the voltage
// protection (as first written the supply's resistance has no say): it never stands silently with the handle up and the switch
// open. As first written it does.
TEST_F(ControlNotes, TheDriverRecoversFromAProtectionTripAndSaysSo)
{
    for (const bool AsWritten : {false, true}) {
        SCOPED_TRACE(AsWritten ? "as first written" : "mended");
        // As first written, with the locomotive as it was tuned then.
        const std::string Locomotive =
            AsWritten ? SourceDir + "/tests/fixtures/as_written/ElectricLoco.chk" : Loco;
        const TRun Run = this->Run(std::string(AsWritten ? "model as-written\n" : "") +
                                   "track voltage 1700\ntrack resistance 0.5\nload " + Locomotive +
                                   "\nload " + Coach + "\nload " + Coach +
                                   "\nstart\npress AI\ntick 6000\nshow Label13\nshow 0.Mains\n");
        EXPECT_EQ(Run.Status, 0);
        ASSERT_NE(Run.Err.find("main switch opened: voltage protection"), std::string::npos)
            << Run.Err;
        const bool Said = Run.Err.find(
                              "driver: the main switch is open; bringing the handle "
                              "back to 0, then closing the main switch again") != std::string::npos;
        EXPECT_EQ(Said, !AsWritten) << Run.Err;
        const bool Stands = Run.Field("0.Mains") == "0";
        if (AsWritten) {
            EXPECT_TRUE(Stands);
            EXPECT_NE(Run.Field("Label13"), "0");
        } else if (Stands) {
            // Standing is only ever with the handle at 0, and said.
            EXPECT_EQ(Run.Field("Label13"), "0");
            EXPECT_NE(Run.Err.find("standing with the handle at 0"), std::string::npos);
        } else {
            EXPECT_NE(Run.Err.find("driver: main switch closed again"), std::string::npos);
        }
    }
}

// The note of an opened main switch names what opened it: a command posted to
// the locomotive (whatever the voltage at the motors shows, which is 0 with
// the reverser in neutral), or the voltage protection, which acts in the
// force pass before a command waiting in the same tick.
TEST_F(ControlNotes, AnOpenedMainSwitchSaysWhatOpenedIt)
{
    // After "[track ...,] edit1 7, load, load, start, tick 60, press Mains".
    struct Case {
        const char* Name;
        const char* Supply;
        const char* Lines;
        int Line;  // of the tick that opens the switch
        const char* Cause;
    };
    const Case Cases[] = {
        {"a posted command, the reverser in neutral", "", "post 0 MainSwitch 0 1\ntick\n", 8,
         "by the posted command MainSwitch 0; with it the main switch opened on vehicle 1"},
        {"a posted command, the reverser forward", "", "press A+\npost 0 MainSwitch 0 1\ntick\n", 9,
         "by the posted command MainSwitch 0; with it the main switch opened on vehicle 1"},
        {"a low supply with a command waiting", "track voltage 1000\n",
         "press A+\npost 0 MainSwitch 0 1\ntick\n", 10,
         "voltage protection: 1000 V at the motors, outside 1500 to 6000 V (half to twice the "
         "supply's MaxVoltage); with it the main switch opened on vehicle 1"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const TRun Run = this->Run(std::string(C.Supply) + "edit1 7\nload " + Loco + "\nload " +
                                   Coach + "\nstart\ntick 60\npress Mains\n" + C.Lines +
                                   "show 0.Mains 1.Mains\n");
        EXPECT_EQ(Run.Status, 0);
        EXPECT_EQ(Run.Err, Note(C.Line, "t=1.22 s: vehicle 0 (ElectricLoco): main switch opened: " +
                                            std::string(C.Cause)));
        EXPECT_EQ(Run.Field("0.Mains"), "0");
        EXPECT_EQ(Run.Field("1.Mains"), "0");
    }
}

}  // namespace
