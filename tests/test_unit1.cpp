// The bench object: start-up, the display model, Start, Close and the
// control buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "bench_test_util.h"
#include "unit1.h"

using namespace tormola;

using namespace bench_test;

namespace {

// Pairs a display field, named the way Bench.Field takes it, with the text it must show; switches
// come back as the texts "0" and "1", not as booleans.
struct FieldCase {
    const char* Field;
    const char* Text;
};

TEST(StartUp, ShowsTheFormAsDesignedAndCreatesAnEmptyLog)
{
    TBench Bench;
    Bench.StartUp();
    // The start-up texts are the console's black-box golden list; here the
    // state behind them.
    EXPECT_EQ(Bench.Form.Widget("Edit1").Hint, "CouplerFlag");

    ASSERT_TRUE(std::filesystem::exists("log.dat"));
    EXPECT_EQ(std::filesystem::file_size("log.dat"), 0u);
    EXPECT_TRUE(Bench.Messages.empty());

    const TForm1& Form = Bench.Form;
    EXPECT_EQ(Form.Train.VehicleCount, 0);
    // Slot 0 holds a vehicle although VehicleCount is 0, so the control buttons have something to
    // act on before any load. The check is an ASSERT because the next lines reach through the
    // pointer.
    ASSERT_NE(Form.Train.Vehicles[0], nullptr);
    EXPECT_EQ(Form.Train.Vehicles[0]->Mass, 0.0);
    EXPECT_TRUE(Form.Train.Vehicles[0]->TypeName.empty());
    for (int I = 1; I < MaxVehicles; ++I) EXPECT_EQ(Form.Train.Vehicles[I], nullptr) << I;
    EXPECT_EQ(Form.Train.Driver, nullptr);
}

TEST(StartUp, ALogThatCannotBeCreatedIsReportedOnceAndTheBenchRunsOn)
{
    TBench Bench;
    // A directory under the log's name makes creating the file fail. It has to be in place before
    // StartUp, which is the call that tries to create the log.
    std::filesystem::create_directory("log.dat");
    Bench.StartUp();
    ASSERT_EQ(Bench.Messages.size(), 1u);
    EXPECT_EQ(Bench.Messages[0], "I/O error: cannot create log.dat");
    ASSERT_NE(Bench.Form.Train.Vehicles[0], nullptr);

    Bench.LoadFixtures({"BenchLoco.chk"});
    EXPECT_EQ(Bench.Field("Label1"), "BenchLoco");
    Bench.Form.BStartClick();
    Bench.Ticks(3);
    // Three ticks of 0.02 s give 0.06 s. The comparison allows for the rounding of a sum built up
    // tick by tick.
    EXPECT_DOUBLE_EQ(Bench.Form.Train.SimTime, 3 * 0.02);
    Bench.Form.Button2Click();
    // Load, Start, three ticks and Close have all gone by without a usable log, and the count is
    // still 1: the failure is not reported again on each tick or at Close.
    EXPECT_EQ(Bench.Messages.size(), 1u);
}

TEST(DisplayModel, FieldsAreListedInTheConsoleOrder)
{
    const std::vector<std::string>& Expected = ConsoleFieldOrder();
    // Comparing whole vectors checks the order as well as the names, so a field added, dropped or
    // moved on one side only fails here.
    EXPECT_EQ(TForm1::FieldNames(), Expected);

    TForm1 Form;
    for (const std::string& Name : TForm1::FieldNames()) EXPECT_TRUE(Form.HasField(Name)) << Name;
    // Some of these are close to real fields. Edit1 and Timer1 are widgets whose fields are called
    // Edit1.Text and Timer1.Enabled, Label41 is read as Label41.Visible, and label1 shows that
    // case matters.
    for (const char* Unknown : {"Label7", "Label26", "Label41", "Edit1", "label1", "Timer1"}) {
        SCOPED_TRACE(Unknown);
        EXPECT_FALSE(Form.HasField(Unknown));
        // An unknown name gives an empty text rather than an error, so HasField is the call that
        // can tell a wrong name from a field that is merely empty.
        EXPECT_EQ(Form.FieldText(Unknown), "");
    }
}

TEST(DisplayModel, EveryWidgetNameIsKnownAndUnknownNamesAreNoWidgets)
{
    // The window's controls: Button1 to Button16, the four named buttons,
    // the containers, box, edit, timer and dialog, Label1 to Label52 but for
    // the four the form never had, and the time label.
    std::vector<std::string> Expected = {"BStart",    "BSInc",       "BSDec", "BMains",
                                         "GroupBox1", "CheckBox1",   "Edit1", "Panel1",
                                         "Timer1",    "OpenDialog1", "lczas"};
    for (int I = 1; I <= 16; ++I) Expected.push_back("Button" + std::to_string(I));
    // Leaving out four of the 52 numbers gives 48 labels; with the 11 names above and the 16
    // buttons the list comes to 75 widgets.
    for (int I = 1; I <= 52; ++I)
        if (I != 7 && I != 8 && I != 26 && I != 27) Expected.push_back("Label" + std::to_string(I));
    std::vector<std::string> Names = TForm1::WidgetNames();
    // The order of WidgetNames is not part of the check, so both lists are sorted. They stay
    // vectors rather than sets so that a name listed twice still shows up as a difference.
    std::sort(Names.begin(), Names.end());
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(Names, Expected);

    TForm1 Form;
    for (const std::string& Name : Expected) EXPECT_TRUE(Form.HasWidget(Name)) << Name;
    EXPECT_EQ(Form.Widget(TWidgetId::Label37).Caption, "Sila na haku I");
    EXPECT_EQ(Form.Widget("GroupBox1").Caption, "Inne");
    EXPECT_FALSE(Form.HasWidget("Button99"));
    EXPECT_FALSE(Form.ControlEnabled("Button99"));
    EXPECT_TRUE(Form.ControlEnabled("Button2"));
}

TEST(DisplayModel, EveryButtonOfTheTableNamesAControlWithItsCaption)
{
    TForm1 Form;
    std::set<std::string> Captions;
    for (const TButtonSpec& Button : TForm1::Buttons()) {
        SCOPED_TRACE(Button.Caption);
        EXPECT_TRUE(Form.HasWidget(Button.ControlName));
        EXPECT_EQ(Form.Widget(Button.ControlName).Caption, Button.Caption);
        // The second member of insert's result is false when the caption was already in the set.
        // Captions have to be unique because Press picks a button by its caption alone.
        EXPECT_TRUE(Captions.insert(Button.Caption).second) << "caption twice";
    }
}

TEST(DisplayModel, Edit1TakesTypingOnlyWhileEnabled)
{
    TBench Bench;
    Bench.StartUp();
    Bench.Form.SetEdit1Text("7");
    EXPECT_EQ(Bench.Field("Edit1.Text"), "7");
    Bench.LoadFixtures({"BenchLoco.chk"});
    Bench.Form.BStartClick();
    Bench.Form.SetEdit1Text("5");
    // The text is no longer the "7" typed before the load. Finding "3" and not "5" shows that
    // typing after Start was refused and left the text as it stood.
    EXPECT_EQ(Bench.Field("Edit1.Text"), "3");
}

TEST(Start, FixesTheTrainAndCreatesTheDriver)
{
    TBench Bench;
    Bench.StartUp();
    Bench.LoadFixtures({"BenchLoco.chk", "Coach.chk"});
    TForm1& Form = Bench.Form;
    Form.BStartClick();

    // Start swaps what the user may do: loading, the coupling text and Start itself are locked,
    // while the timer and two further buttons come on.
    const FieldCase Cases[] = {
        {"Button1.Enabled", "0"},  {"Edit1.Enabled", "0"},    {"BStart.Enabled", "0"},
        {"Button14.Enabled", "1"}, {"Button15.Enabled", "1"}, {"Timer1.Enabled", "1"},
    };
    for (const FieldCase& C : Cases) {
        SCOPED_TRACE(C.Field);
        EXPECT_EQ(Bench.Field(C.Field), C.Text);
    }
    ASSERT_NE(Form.Train.Driver, nullptr);
    ASSERT_NE(Form.Train.TrainParams, nullptr);
    EXPECT_EQ(Form.Train.TrainParams->TrainName, "Testowy Express");
    EXPECT_EQ(Form.Train.TrainParams->TrainMaxSpeed, 100.0);
    // These two checks compare addresses, not contents: the driver works on the train's own
    // vehicle and timetable, so both have to stay alive for as long as the driver uses them.
    EXPECT_EQ(Form.Train.Driver->Vehicle, Form.Train.Vehicles[0].get());
    EXPECT_EQ(Form.Train.Driver->TrainParams, Form.Train.TrainParams.get());
    // Start creates the driver but does not hand the train over; automatic driving stays off until
    // it is asked for.
    EXPECT_FALSE(Form.Train.Driver->AutoDriveOn);
    EXPECT_EQ(Form.Train.Driver->Temper, 1);
    EXPECT_EQ(Form.Train.Driver->Name, "lokomotywa");

    // The train is fixed: Load and a second Start do nothing.
    const TController* Driver = Form.Train.Driver.get();
    Bench.Load(Fixture("Coach.chk"));
    Form.BStartClick();
    EXPECT_EQ(Form.Train.VehicleCount, 2);
    EXPECT_EQ(Form.Train.Vehicles[2], nullptr);
    // The same address as before the second Start: the driver was kept, not replaced by a new one
    // that would have lost its state.
    EXPECT_EQ(Form.Train.Driver.get(), Driver);
}

TEST(Start, IsRefusedBeforeAnyVehicleIsLoaded)
{
    TBench Bench;
    Bench.StartUp();
    Bench.Form.BStartClick();
    EXPECT_EQ(Bench.Field("Timer1.Enabled"), "0");
    EXPECT_EQ(Bench.Form.Train.Driver, nullptr);
    // Nothing to tick, nothing to drive.
    Bench.Ticks(1);
    // There is no driver at this point, so the handlers behind these two buttons must cope with a
    // null Driver.
    Bench.Press("AI");
    Bench.Press("V=30");
    EXPECT_EQ(Bench.Form.Train.SimTime, 0.0);
}

TEST(Start, TheDriversLogErrorsReachTheBenchsMessages)
{
    TBench Bench;
    Bench.StartUp();
    Bench.LoadFixtures({"BenchLoco.chk"});
    // The driver's log is named after the locomotive; a directory of that
    // name cannot be created as a file.
    std::filesystem::create_directory("lokomotywa.dat");
    // Switched on before Start because Start creates the driver; the message is then expected at
    // once, without a tick.
    Bench.Form.SetDriverLog(true);
    Bench.Form.BStartClick();
    ASSERT_EQ(Bench.Messages.size(), 1u);
    // Only the file name is looked for, which leaves the rest of the message free to change.
    EXPECT_NE(Bench.Messages[0].find("lokomotywa.dat"), std::string::npos) << Bench.Messages[0];
    Bench.Form.Button2Click();
}

TEST(Close, AfterARunClosesTheLogAndDestroysDriverAndVehicles)
{
    TBench Bench;
    Bench.StartUp();
    Bench.LoadFixtures({"BenchLoco.chk", "Coach.chk"});
    // A failed third Load leaves its vehicle in its slot until Close.
    Bench.Load(Fixture("Missing.chk"));
    ASSERT_NE(Bench.Form.Train.Vehicles[2], nullptr);
    Bench.Form.BStartClick();
    Bench.Ticks(3);
    Bench.Form.Button2Click();

    const TForm1& Form = Bench.Form;
    EXPECT_TRUE(Form.Closed);
    EXPECT_EQ(Bench.Field("Timer1.Enabled"), "0");
    EXPECT_EQ(Form.Train.Driver, nullptr);
    for (int I = 0; I < MaxVehicles; ++I) EXPECT_EQ(Form.Train.Vehicles[I], nullptr) << I;
    EXPECT_FALSE(Form.LogFile.IsOpen());
    // One line for each of the three ticks. The lines are counted after Close, when the file is
    // closed and its contents are complete.
    EXPECT_EQ(LogLines().size(), 3u);
    EXPECT_TRUE(Bench.Messages.empty());

    // A closed window delivers no more events.
    for (const TButtonSpec& Button : TForm1::Buttons()) (Bench.Form.*Button.Handler)();
    // The vehicles and the driver are gone by now, so a handler that still went on to the
    // locomotive would find a null pointer in slot 0.
    Bench.Form.CheckBox1Click();
    Bench.Form.Timer1Timer();
    Bench.Form.Button1Click();
    // Still the 0.06 s of the three ticks before Close, so the late timer event did not step the
    // train.
    EXPECT_DOUBLE_EQ(Bench.Form.Train.SimTime, 3 * 0.02);
}

TEST(Close, RightAfterStartUpLeavesTheLogUntouched)
{
    TBench Bench;
    Bench.StartUp();
    // Close must also work without Start, when there is no driver and the blank vehicle in slot 0
    // is the only one to destroy.
    Bench.Form.Button2Click();
    EXPECT_TRUE(Bench.Form.Closed);
    EXPECT_EQ(Bench.Form.Train.Vehicles[0], nullptr);
    ASSERT_TRUE(std::filesystem::exists("log.dat"));
    EXPECT_EQ(std::filesystem::file_size("log.dat"), 0u);
    EXPECT_TRUE(Bench.Messages.empty());
}

// Each button makes one call on the locomotive; the state after each press
// of the sequence shows which call it was.
TEST(ControlButtons, EachButtonActsOnTheLocomotive)
{
    TBench Bench;
    Bench.StartUp();
    Bench.LoadFixtures({"BenchLoco.chk"});
    // The state expected after one press. The rows build on each other, each starting from what
    // the row before left behind, so they cannot be reordered or removed singly.
    struct PressCase {
        const char* Caption;
        int MainCtrlPos;
        int Reverser;
        int LocalBrakePos;
        bool SandFlag;
    };
    const PressCase Cases[] = {
        {"A+", 0, 1, 0, false},  {"N+", 1, 1, 0, false},   {"N+", 2, 1, 0, false},
        {"A-", 2, 1, 0, false},  // the reverser moves only with the controller at 0
        {"N-", 1, 1, 0, false},  {"N-", 0, 1, 0, false},   {"A-", 0, 0, 0, false},
        {"BA+", 0, 0, 1, false}, {"BA+", 0, 0, 2, false},  {"BA-", 0, 0, 1, false},
        {"Sand", 0, 0, 1, true}, {"Sand", 0, 0, 1, false},
    };
    // The test neither presses Start nor ticks, so the changes read through this reference come
    // from the presses themselves.
    const TMoverParameters& Loco = Bench.Vehicle(0);
    for (const PressCase& C : Cases) {
        SCOPED_TRACE(C.Caption);
        Bench.Press(C.Caption);
        EXPECT_EQ(Loco.MainCtrlPos, C.MainCtrlPos);
        EXPECT_EQ(Loco.Reverser, C.Reverser);
        EXPECT_EQ(Loco.LocalBrakePos, C.LocalBrakePos);
        EXPECT_EQ(Loco.SandFlag, C.SandFlag);
    }
}

TEST(ControlButtons, ActOnTheBlankLocomotiveBeforeAnyLoad)
{
    TBench Bench;
    Bench.StartUp();
    // The vehicle is read after this loop, so the table must not hold a handler that destroys it,
    // as Button2Click does.
    for (const TButtonSpec& Button : TForm1::Buttons()) (Bench.Form.*Button.Handler)();
    // The blank vehicle has no controller and no main switch to move.
    EXPECT_EQ(Bench.Vehicle(0).MainCtrlPos, 0);
    EXPECT_EQ(Bench.Vehicle(0).Reverser, 0);
    EXPECT_FALSE(Bench.Vehicle(0).Mains);
}

TEST(ControlButtons, MainsOnlyClosesTheMainSwitch)
{
    TBench Bench;
    Bench.StartUp();
    Bench.LoadFixtures({"BenchLoco.chk"});
    Bench.Form.BStartClick();
    Bench.Ticks(1);  // the switch may close once its delay has run
    Bench.Press("Mains");
    ASSERT_TRUE(Bench.Vehicle(0).Mains);
    Bench.Ticks(2);
    // No tick runs between this reading and the one after the second press, so the exact
    // comparison is sound: a press that opened the switch or restarted its delay would show.
    const double Timer = Bench.Vehicle(0).MainsTimer;
    Bench.Press("Mains");
    EXPECT_TRUE(Bench.Vehicle(0).Mains);
    EXPECT_EQ(Bench.Vehicle(0).MainsTimer, Timer);
    Bench.Ticks(1);
    EXPECT_EQ(Bench.Field("Label48"), "1");
}

TEST(ControlButtons, AutorelayFollowsTheLocomotivesRelay)
{
    struct RelayCase {
        const char* File;
        const char* EnabledAfterLoad;
        const char* CheckedAfterLoad;
        const char* CheckedAfterClick;
        bool RelayAfterLoad;
        bool RelayAfterClick;
    };
    const RelayCase Cases[] = {
        // "Optional": the user switches the relay with the box.
        {"BenchLoco.chk", "1", "0", "1", false, true},
        // "Yes": always automatic, shown checked, not switchable.
        {"RelayLoco.chk", "0", "1", "1", true, true},
        // No relay at all: the box stays as designed.
        {"Coach.chk", "0", "0", "0", false, false},
    };
    for (const RelayCase& C : Cases) {
        SCOPED_TRACE(C.File);
        // A new bench for each file, because loading and clicking both change the box and the
        // relay.
        TBench Bench;
        Bench.StartUp();
        Bench.LoadFixtures({C.File});
        EXPECT_EQ(Bench.Field("CheckBox1.Enabled"), C.EnabledAfterLoad);
        EXPECT_EQ(Bench.Field("CheckBox1.Checked"), C.CheckedAfterLoad);
        EXPECT_EQ(Bench.Vehicle(0).AutoRelayFlag, C.RelayAfterLoad);
        // The handler is called directly even where the box is disabled, so the last two rows
        // check that the handler itself leaves box and relay alone, not just that the window would
        // block the click.
        Bench.Form.CheckBox1Click();
        EXPECT_EQ(Bench.Field("CheckBox1.Checked"), C.CheckedAfterClick);
        EXPECT_EQ(Bench.Vehicle(0).AutoRelayFlag, C.RelayAfterClick);
    }
}

TEST(ControlButtons, AutorelayClickedTwiceSwitchesBack)
{
    TBench Bench;
    Bench.StartUp();
    Bench.LoadFixtures({"BenchLoco.chk"});
    Bench.Form.CheckBox1Click();
    Bench.Form.CheckBox1Click();
    EXPECT_EQ(Bench.Field("CheckBox1.Checked"), "0");
    EXPECT_FALSE(Bench.Vehicle(0).AutoRelayFlag);
}

}  // namespace

TEST(ControlButtons, TheControlCoupledTrainFollowsTheLocomotive)
{
    // The example locomotive and two coaches with brake pipe and control
    // line; the main switch may close once its re-closing delay has run, and
    // only with the main controller at 0.
    struct PressesCase {
        const char* Name;
        std::vector<const char*> Captions;
        bool Mains;
    };
    // The two sequences press the same five buttons. Only the place of Mains differs: after N+ the
    // controller stands at 1 and the switch is refused, before N+ it stands at 0 and the switch
    // closes.
    const PressesCase Sequences[] = {
        {"main switch refused with the controller off 0",
         {"A+", "N+", "B+", "Mains", "Sand"},
         false},
        {"main switch first", {"A+", "Mains", "N+", "B+", "Sand"}, true},
    };
    for (const PressesCase& P : Sequences) {
        SCOPED_TRACE(P.Name);
        TBench Bench;
        Bench.StartUp();
        const std::string Examples = std::string(TORMOLA_SOURCE_DIR) + "/examples/vehicles/";
        Bench.Load(Examples + "ElectricLoco.chk", "7");
        Bench.Load(Examples + "Coach.chk", "7");
        Bench.Load(Examples + "Coach.chk", "7");
        ASSERT_EQ(Bench.Form.Train.VehicleCount, 3);
        Bench.Form.BStartClick();
        // 200 ticks are 4 s, long enough for the re-closing delay. The refusal in the first
        // sequence is therefore due to the controller, as the second closes the switch after the
        // same wait.
        Bench.Ticks(200);
        for (const char* Caption : P.Captions) Bench.Press(Caption);

        struct VehicleCase {
            int Index;
            int MainCtrlPos;  // a coach has no controller to take the position
            bool SandFlag;    // sanding is the locomotive's own
        };
        const VehicleCase Cases[] = {{0, 1, true}, {1, 0, false}, {2, 0, false}};
        for (const VehicleCase& C : Cases) {
            SCOPED_TRACE(C.Index);
            const TMoverParameters& V = Bench.Vehicle(C.Index);
            // Reverser, brake handle and main switch are expected alike on all three vehicles with
            // no tick since the presses, so the commands must travel down the train within the
            // press itself.
            EXPECT_EQ(V.Reverser, 1);
            EXPECT_EQ(V.MainCtrlPos, C.MainCtrlPos);
            EXPECT_EQ(V.BrakeCtrlPos, 1);
            EXPECT_EQ(V.Mains, P.Mains);
            EXPECT_EQ(V.SandFlag, C.SandFlag);
            // An empty command on a coach means that nothing passed down the control line is left
            // waiting to be carried out on a later tick.
            if (C.Index > 0) {
                EXPECT_TRUE(V.PendingCommand.Command.empty());
            }
        }
        // The display shows the locomotive's state from the next tick on.
        Bench.Ticks(1);
        EXPECT_EQ(Bench.Field("Label45"), "1");
        EXPECT_EQ(Bench.Field("Label48"), P.Mains ? "1" : "0");
        EXPECT_EQ(Bench.Field("Label14"), "1");
        EXPECT_EQ(Bench.Field("Label41.Visible"), "1");
    }
}
