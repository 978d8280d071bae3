// The console's directives for a modeller: named output (show and echo of
// quantities, quantities, help), trace every N with exact times, the track
// settings, and the notes of a failed Load, of physical events and of a
// driver log asked for too late; and a typed error at the keyboard.
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "console_test_util.h"

using namespace tormola;

namespace {

using namespace console_test;

// The path constants below are built from this one, so it must stay above them: within one source
// file, globals are initialised in the order they stand.
const std::string SourceDir = TORMOLA_SOURCE_DIR;
const std::string Loco = SourceDir + "/examples/vehicles/ElectricLoco.chk";
const std::string Coach = SourceDir + "/examples/vehicles/Coach.chk";
const std::string TinyLoco = SourceDir + "/tests/e2e/TinyLoco.chk";
const std::string DumbLoco = SourceDir + "/tests/blackbox/DumbLoco.chk";
// Ends with a slash, so a script appends a bare file name such as WeakWagon.chk straight to it.
const std::string Events = SourceDir + "/tests/fixtures/events/";

class ConsoleDirectives : public ConsoleTest {};

TEST_F(ConsoleDirectives, ShowAndEchoNameQuantitiesWithTheirUnits)
{
    // The call needs this-> because the new variable Run already hides the method of that name in
    // its own initialiser. One tick plus 49 makes 50 ticks of 0.02 s, hence the SimTime of 1 s
    // expected below.
    const TRun Run = this->Run(
        "load " + DumbLoco +
        "\nstart\ntick\npress Mains\npress A+\npress N+\ntick 49\n"
        "show 0.X 0.SpeedKmh SimTime 0.Mains driver.VelDesired 3.Velocity Label5\n"
        "echo t={SimTime:1}  v={0.SpeedKmh:2}  {Label5}  {0.Mains} {unclosed\n");
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    // Only vehicle 0 is loaded, so 3.Velocity is a well-formed name with nothing behind it; it
    // prints as none and leaves the exit status at 0, unlike the misspelt names of the next test.
    ExpectFields(Run, {{"0.X", "0.233297 m"},
                       {"0.SpeedKmh", "1.627 km/h"},
                       {"SimTime", "1 s"},
                       {"0.Mains", "1"},
                       {"driver.VelDesired", "0 km/h"},
                       {"3.Velocity", "none (no such vehicle)"},
                       {"Label5", "   1.627 km/h"}});
    // The digits after the colon fix the decimals: 1 gives 1.0 and 2 turns 1.627 into 1.63. Label5
    // loses the leading blanks that show keeps, the double spaces of the script survive, and a
    // brace that is never closed is printed as it stands.
    EXPECT_NE(Run.Out.find("\nt=1.0 s  v=1.63 km/h  1.627 km/h  1 {unclosed\n"), std::string::npos)
        << Run.Out;
}

TEST_F(ConsoleDirectives, NamesThatAreNeitherFieldNorQuantityAreScriptErrors)
{
    struct Case {
        const char* Line;
        const char* Error;
    };
    // Covers show, echo and the argument checks of quantities and help. A near miss gets a
    // suggestion, while Label99 is reported without one.
    const Case Cases[] = {
        {"show Label99", "unknown field \"Label99\""},
        {"show 0.Velocty", "unknown quantity \"0.Velocty\"; did you mean 0.Velocity?"},
        {"echo v={0.Speed}", "unknown quantity \"0.Speed\"; did you mean 0.SpeedKmh?"},
        {"echo v={0.SpeedKmh:x}", "malformed decimals \"x\" in {0.SpeedKmh:x}: give 0 to 9"},
        {"quantities a b", "quantities takes at most one PATTERN"},
        {"help me", "help takes no arguments"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Line);
        const TRun Run = this->Run(std::string(C.Line) + "\n");
        EXPECT_EQ(Run.Status, 2);
        // Compared as a whole, so a second message for the same mistake would fail the test too.
        EXPECT_EQ(Run.Err, Note(1, C.Error));
        EXPECT_EQ(Run.Out, "");
    }
}

TEST_F(ConsoleDirectives, QuantitiesListsNamesUnitsAndMeanings)
{
    const TRun All = this->Run("quantities\n");
    ASSERT_EQ(All.Status, 0) << All.Err;
    const std::vector<std::string> Lines = LinesOf(All.Out);
    // A loose lower bound, so that adding a quantity does not break the test.
    EXPECT_GT(Lines.size(), 80u);
    // Every quantity has a unit and a meaning.
    for (const std::string& Line : Lines)
        EXPECT_TRUE(std::regex_match(Line, std::regex("[^\t]+\t[^\t]+\t[^\t]+"))) << Line;
    // The list writes N where a script writes the number of a vehicle, as in 0.SpeedKmh.
    EXPECT_NE(All.Out.find("N.SpeedKmh\tkm/h\tspeed, always positive\n"), std::string::npos);
    EXPECT_NE(All.Out.find("driver.VelDesired\tkm/h\t"), std::string::npos);

    struct Case {
        const char* Pattern;
        std::vector<std::string> Names;
    };
    // Patterns ignore case and may match in the middle of a name: couplers*force finds
    // N.Couplers[1].Force, and Voltage needs no stars around it. A star spans any run of
    // characters, a question mark stands for one.
    const Case Cases[] = {
        {"couplers*force", {"N.Couplers[1].Force", "N.Couplers[2].Force"}},
        {"Voltage", {"N.MotorVoltage", "N.LineVoltage"}},
        {"driver.Vel*", {"driver.VelDesired", "driver.VelActual", "driver.VelNext"}},
        {"Sim?ime", {"SimTime"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Pattern);
        const TRun Run = this->Run(std::string("quantities ") + C.Pattern + "\n");
        std::vector<std::string> Names;
        for (const std::string& Line : LinesOf(Run.Out))
            Names.push_back(Line.substr(0, Line.find('\t')));
        // Comparing vectors checks the order as well, so the names here must stand in the order in
        // which the console lists them.
        EXPECT_EQ(Names, C.Names);
    }
    // A pattern without a match earns a note but is no script error, so the status stays 0.
    const TRun None = this->Run("quantities Nothing*\n");
    EXPECT_EQ(None.Status, 0);
    EXPECT_EQ(None.Err, Note(1, "no quantity matches \"Nothing*\""));
}

// Every directive of the README's table, the console's reference.
TEST_F(ConsoleDirectives, HelpListsEveryDirective)
{
    const TRun Run = this->Run("help\n");
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    std::size_t Listed = 0;
    bool InTable = false;
    // Captures just the directive's name from the first cell: a row starting with "| `show NAME`"
    // yields show. The heading and the dashed row below it have no backtick there and are passed
    // over.
    const std::regex Row("^\\| `([a-z0-9]+)[ `].*");
    for (const std::string& Line : LinesOf(bench_test::ReadWholeFile(SourceDir + "/README.md"))) {
        // Rows count only from this heading to the next empty line, which keeps other tables of
        // the README out.
        if (Line.rfind("| directive |", 0) == 0) InTable = true;
        if (Line.empty()) InTable = false;
        std::smatch Match;
        if (!InTable || !std::regex_match(Line, Match, Row)) continue;
        ++Listed;
        // The line break, two blanks and trailing blank pin the name to the start of a help entry;
        // a mention inside some description is not enough.
        EXPECT_NE(Run.Out.find("\n  " + Match[1].str() + " "), std::string::npos)
            << Match[1] << " is missing from help";
    }
    // Without this bound the test would pass with nothing checked if the table's heading were
    // reworded and no row were found.
    EXPECT_GE(Listed, 16u);
}

TEST_F(ConsoleDirectives, TraceEveryTenthTickWithExactTimes)
{
    // Both traces open after tick 3 and see ticks 4 to 203. The every 10 trace goes by the total
    // tick count, not by ticks since the directive, so its first row is tick 10 and not 13.
    const TRun Run = this->Run("load " + TinyLoco +
                               "\nstart\ntick 3\ntrace t.csv every 10 SimTime\n"
                               "trace all.csv SimTime\ntick 200\n");
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    const std::vector<std::string> Rows = LinesOf(File("t.csv"));
    ASSERT_EQ(Rows.size(), 21u);  // the header, then ticks 10, 20, ... 200
    EXPECT_EQ(Rows[1].substr(0, Rows[1].find(',')), "0.2");
    EXPECT_EQ(Rows[20].substr(0, Rows[20].find(',')), "4");
    // Every time is the tick count times 0.02 in its shortest exact form,
    // where SimTime carries the rounding of its sums.
    const std::vector<std::string> All = LinesOf(File("all.csv"));
    ASSERT_EQ(All.size(), 201u);
    // Row 1 is tick 4, so row 166 is tick 169, and 169 times 0.02 is 3.38.
    EXPECT_EQ(All[166].substr(0, All[166].find(',')), "3.38");  // tick 169
    bool Rounded = false;
    for (std::size_t Row = 1; Row < All.size(); ++Row) {
        const std::string Time = All[Row].substr(0, All[Row].find(','));
        // Multiples of 0.02 never need more than two decimals, so a longer tail would betray a
        // time taken from a running sum.
        EXPECT_TRUE(std::regex_match(Time, std::regex("[0-9]+(\\.[0-9]?[0-9])?"))) << Time;
        // Skips the time and its comma, which leaves the SimTime column as text.
        Rounded = Rounded || All[Row].substr(Time.size() + 1) != Time;
    }
    EXPECT_TRUE(Rounded) << "the sums of SimTime should differ from the exact times somewhere";
}

TEST_F(ConsoleDirectives, AFailedLoadSaysWhy)
{
    WriteFile(Dir / "Mass.chk",
              "Param. Category=train Mass=80000 Vmax=100\r\nDimensions: L=10 H=4 W=3\r\n");
    // This wagon's fault shows only behind another vehicle: its Chain coupler meets the Screw
    // coupler of the locomotive loaded before it.
    WriteFile(Dir / "Chain.chk",
              "Param. Category=train M=8000 Vmax=100\r\nDimensions: L=10 H=4 W=3\r\n"
              "BuffCoupl. CType=Chain kC=1 DmaxC=1 FmaxC=1 kB=1 DmaxB=1 FmaxB=1\r\n");
    struct Case {
        std::string Script;
        int Line;
        std::string Note;
        const char* Label1;
    };
    const Case Cases[] = {
        {"load Mass.chk\n", 1, "load Mass.chk failed: \"M=\" (mass in kg) is missing.", "1 1"},
        {"load Missing.chk\n", 1,
         "load Missing.chk failed: \"Missing.chk\" cannot be opened: there is no such file.",
         "-8 0"},
        {"load " + Loco + "\nload Chain.chk\n", 2,
         "load Chain.chk failed: it cannot be coupled mechanically to vehicle 0: the coupler types are Screw "
         "and Chain; a mechanical coupling (bit 1 of edit1) needs the same CType= at both ends",
         "0 3"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Note);
        // The added show also proves that the script runs on after a failed load.
        const TRun Run = this->Run(C.Script + "show Label1\n");
        EXPECT_EQ(Run.Status, 0);
        EXPECT_EQ(Run.Err, Note(C.Line, C.Note));
        // The display and the exit status are the bench's as before.
        EXPECT_EQ(Run.Field("Label1"), C.Label1);
    }
}

TEST_F(ConsoleDirectives, PhysicalEventsAreNotedWithTimeVehicleAndCause)
{
    struct Case {
        const char* Name;
        std::string Script;
        std::string Event;  // the note of the first event
    };
    const Case Cases[] = {
        {"a wrong gauge derails at once", "track gauge 1.0\nload " + DumbLoco + "\nstart\ntick 5\n",
         "line 4: t=0.02 s: vehicle 0 (DumbLoco): derailed: wrong gauge: wheel sets of 1.435 m on a track of 1 m\n"},
        {"a coupling breaks under overload",
         "load " + DumbLoco + "\nload " + Events +
             "WeakWagon.chk\nstart\ntick\npress Mains\npress A+\npress N+\n"
             "tick 500\n",
         "line 8: t=5.44 s: vehicle 1 (WeakWagon): coupling broken: to vehicle 0, at a force of"},
        {"the fuse trips",
         "load " + Events +
             "FuseLoco.chk\nstart\ntick\npress Mains\npress A+\npress N+\ntick 100\n",
         "line 7: t=0.06 s: vehicle 0 (FuseLoco): fuse tripped: motor current 273 A above the overcurrent "
         "limit of 100 A"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const TRun Run = this->Run(C.Script);
        EXPECT_EQ(Run.Status, 0);
        // A search rather than an equality, since further events may follow the first; the
        // coupling's note is cut off before the measured force.
        EXPECT_NE(Run.Err.find("tormola-console: " + C.Event), std::string::npos) << Run.Err;
    }
}

TEST_F(ConsoleDirectives, DriverLogOnAfterStartIsRefused)
{
    const TRun Run = this->Run("load " + TinyLoco +
                               "\nstart\ndriverlog on\npress AI\ntick 100\ndriverlog off\n");
    EXPECT_EQ(Run.Status, 0);
    // The exact match also shows that the later driverlog off passes without a note.
    EXPECT_EQ(Run.Err,
              Note(3,
                   "driverlog on must come before start: the driver's log is created at Start; it "
                   "stays off"));
    EXPECT_FALSE(std::filesystem::exists(Dir / "lokomotywa.dat"));
}

TEST_F(ConsoleDirectives, TrackSettingsBeforeStart)
{
    struct Case {
        const char* Line;
        int Status;
        std::string Err;
    };
    // Good settings are silent. An unknown name, a missing value, a number with a unit attached
    // and a value out of range each stop the script with status 2.
    const Case Cases[] = {
        {"track voltage 1500", 0, ""},
        {"track gradient -2.5", 0, ""},
        {"track friction 0.08", 0, ""},
        {"track speedlimit 80", 0, ""},
        {"track gauge 1.067", 0, ""},
        {"track width 1", 2,
         Note(
             1,
             "unknown track setting \"width\": voltage, resistance, gradient, gauge, friction or speedlimit")},
        {"track voltage", 2,
         Note(
             1,
             "track takes SETTING VALUE: voltage, resistance, gradient, gauge, friction or speedlimit")},
        {"track voltage 3kV", 2, Note(1, "malformed number \"3kV\"")},
        {"track friction 2", 2, Note(1, "track friction 2 is outside 0 to 1")},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Line);
        const TRun Run = this->Run(std::string(C.Line) + "\n");
        EXPECT_EQ(Run.Status, C.Status);
        EXPECT_EQ(Run.Err, C.Err);
    }
    // The voltage accepted above is refused once the simulation has started, but only with a note:
    // the script goes on and the line keeps its 3000 V.
    const TRun Late = this->Run("load " + TinyLoco +
                                "\nstart\ntrack voltage 1500\ntick\nshow 0.LineVoltage\n");
    EXPECT_EQ(Late.Status, 0);
    EXPECT_EQ(Late.Err,
              Note(3, "track settings must come before start; track voltage is unchanged"));
    EXPECT_EQ(Late.Field("0.LineVoltage"), "3000 V");
}

// At the keyboard (standard input a terminal) a mistyped line is reported
// and the next one runs; a script stops at its first error.
TEST_F(ConsoleDirectives, ATypedErrorIsReportedAndTheConsoleGoesOn)
{
    int Master = -1;
    // Gives the child a new terminal as its standard input, output and error.
    const pid_t Child = forkpty(&Master, nullptr, nullptr, nullptr);
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        // Output and errors go to files, leaving only standard input on the terminal. The names
        // are relative, so the test must run in the directory that File reads from.
        const int Out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int Err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(Out, STDOUT_FILENO);
        dup2(Err, STDERR_FILENO);
        execl(TORMOLA_CONSOLE, TORMOLA_CONSOLE, static_cast<char*>(nullptr));
        // Reached only if execl fails. Leaving by _exit keeps the forked copy from running on
        // through the remaining tests.
        _exit(127);
    }
    // The final close is needed: the terminal never reports an end of input here, so without it
    // waitpid would block.
    const std::string Typed = "shwo Label1\necho still here\nclose\n";
    ASSERT_EQ(write(Master, Typed.data(), Typed.size()), static_cast<ssize_t>(Typed.size()));
    int Status = 0;
    waitpid(Child, &Status, 0);
    // The terminal must stay open until the child has ended, because closing this side earlier
    // would hang up on it.
    close(Master);
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 0);
    EXPECT_EQ(File("err.txt"), Note(1, "unknown directive \"shwo\""));
    EXPECT_NE(File("out.txt").find("still here\n"), std::string::npos) << File("out.txt");
}

}  // namespace
