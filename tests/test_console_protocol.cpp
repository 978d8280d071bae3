// Test protocols in a script: `tick until` stops on the first tick its
// condition holds (against the trace of the same run), reports a max
// reached as a script error or, with `or note`, as a note; `press CAPTION N`;
// `result` rows in results.csv; malformed lines refused before start-up.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "console_test_util.h"

using namespace tormola;

namespace {

using namespace console_test;

const std::string SourceDir = TORMOLA_SOURCE_DIR;
const std::string DumbLoco = SourceDir + "/tests/blackbox/DumbLoco.chk";

// The locomotive set off on its first tick with the controller on.
const std::string SetOff = "load " + DumbLoco + "\nstart\ntick\npress Mains\npress A+\npress N+\n";

struct TTraceRow {
    double Time, Speed, X, Acceleration;
};

std::vector<TTraceRow> ReadTrace(const std::string& Text)
{
    std::vector<TTraceRow> Rows;
    std::istringstream In(Text);
    std::string Line;
    std::getline(In, Line);  // the header
    while (std::getline(In, Line)) {
        TTraceRow R{};
        char Comma = 0;
        std::istringstream Cells(Line);
        Cells >> R.Time >> Comma >> R.Speed >> Comma >> R.X >> Comma >> R.Acceleration;
        Rows.push_back(R);
    }
    return Rows;
}

// A time as show prints it: six significant digits and the unit.
std::string ShownTime(double Time)
{
    std::ostringstream Text;
    Text << Time << " s";
    return Text.str();
}

class ConsoleProtocol : public ConsoleTest {};

TEST_F(ConsoleProtocol, TickUntilStopsOnTheFirstTickItsConditionHolds)
{
    // The trace from the first tick on: its first row is the state the
    // tick until lines below begin in (a press moves nothing).
    const TRun Reference = Run("load " + DumbLoco +
                               "\nstart\ntrace ref.csv 0.SpeedKmh 0.X 0.Acceleration\n" +
                               SetOff.substr(SetOff.find("tick\n")) + "tick 1500\n");
    ASSERT_EQ(Reference.Status, 0) << Reference.Err;
    const std::vector<TTraceRow> Trace = ReadTrace(File("ref.csv"));
    ASSERT_EQ(Trace.size(), 1501u);

    struct Case {
        const char* Condition;
        bool (*Holds)(const TTraceRow&);
    };
    const Case Cases[] = {
        {"0.SpeedKmh >= 20", [](const TTraceRow& R) { return R.Speed >= 20; }},
        {"0.SpeedKmh>20", [](const TTraceRow& R) { return R.Speed > 20; }},
        {"0.X > 100", [](const TTraceRow& R) { return R.X > 100; }},
        {"0.X >=100", [](const TTraceRow& R) { return R.X >= 100; }},
        {"0.Acceleration < 0.3", [](const TTraceRow& R) { return R.Acceleration < 0.3; }},
        {"0.Acceleration <= 0.3", [](const TTraceRow& R) { return R.Acceleration <= 0.3; }},
        {"0.SpeedKmh != 0", [](const TTraceRow& R) { return R.Speed != 0; }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Condition);
        const auto First = std::find_if(Trace.begin(), Trace.end(), C.Holds);
        ASSERT_NE(First, Trace.end()) << "the reference run never meets the condition";
        const TRun R = Run(SetOff + "tick until " + C.Condition + " max 1500\nshow Time\n");
        ASSERT_EQ(R.Status, 0) << R.Err;
        EXPECT_EQ(R.Field("Time"), ShownTime(First->Time));
    }
}

TEST_F(ConsoleProtocol, ConditionsOnDisplayFieldsAndConditionsThatHoldAlready)
{
    // The field shows the new position from the next tick on; a condition
    // that holds already runs no tick at all.
    const TRun R = Run(
        SetOff +
        "show Time\ntick until Label13 == 1\nshow Time\n"
        "tick until Label13 == 1\nshow Time\ntick until Label19 == 0 max 3 or note\n");
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(R.History("Time"), (std::vector<std::string>{"0.02 s", "0.04 s", "0.04 s"}));
    // "Poslizg!" or a blank: no number, so no comparison holds.
    EXPECT_NE(R.Err.find("line 12: tick until Label19 == 0: max 3 ticks reached; Label19 is"),
              std::string::npos)
        << R.Err;
}

TEST_F(ConsoleProtocol, MaxReachedIsAScriptErrorUnlessTheLineSaysOrNote)
{
    const TRun Stopped = Run(SetOff + "tick until 0.SpeedKmh >= 500 max 100\nshow Time\n");
    EXPECT_EQ(Stopped.Status, 2);
    EXPECT_NE(Stopped.Err.find("tormola-console: line 7: tick until 0.SpeedKmh >= 500: max 100 "
                               "ticks reached; 0.SpeedKmh is "),
              std::string::npos)
        << Stopped.Err;
    EXPECT_EQ(Stopped.Field("Time"), "<not shown>");

    const TRun Noted = Run(SetOff + "tick until 0.SpeedKmh >= 500 max 100 or note\nshow Time\n");
    ASSERT_EQ(Noted.Status, 0) << Noted.Err;
    EXPECT_NE(Noted.Err.find("max 100 ticks reached; 0.SpeedKmh is "), std::string::npos);
    EXPECT_NE(Noted.Err.find("; the run goes on\n"), std::string::npos);
    EXPECT_EQ(Noted.Field("Time"), "2.02 s");
}

TEST_F(ConsoleProtocol, MalformedProtocolLinesAreRefusedBeforeStartUp)
{
    struct Case {
        const char* Line;
        const char* Error;
    };
    const Case Cases[] = {
        {"tick until 0.Speed >= 3", "unknown quantity \"0.Speed\"; did you mean 0.SpeedKmh?"},
        {"tick until Label99 > 1", "unknown field \"Label99\""},
        {"tick until 0.SpeedKmh 3",
         "tick until takes NAME OP NUMBER [max N] [or note], OP one of < <= == != >= >"},
        {"tick until 0.SpeedKmh >= fast", "malformed number \"fast\" in tick until"},
        {"tick until 0.SpeedKmh >= 3 max 0",
         "malformed max \"0\": tick until takes max and a count of ticks from 1"},
        {"tick until 0.SpeedKmh >= 3 or else", "tick until ends with \"or note\" or nothing"},
        {"press N+ x", "malformed press count \"x\""},
        {"press N+ 2 3", "press takes one caption and a count of presses"},
        {"press N+ 0", "press count 0 outside 1 to 1000"},
        {"press N+ 1001", "press count 1001 outside 1 to 1000"},
        {"result v 0.Velocty", "unknown quantity \"0.Velocty\"; did you mean 0.Velocity?"},
        {"result 1st 0.X",
         "malformed result name \"1st\": a letter, then letters, digits, _ - "
         "and . only"},
        {"result d 0.X minus start", "no result \"start\" before this line"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Line);
        std::filesystem::remove(Dir / "log.dat");
        const TRun R = Run("load " + DumbLoco + "\nstart\n" + C.Line + "\n");
        EXPECT_EQ(R.Status, 2);
        EXPECT_EQ(R.Err, "tormola-console: line 3: " + std::string(C.Error) + "\n");
        EXPECT_FALSE(std::filesystem::exists(Dir / "log.dat"));
    }
}

TEST_F(ConsoleProtocol, PressCountsAndResultRowsOfSeveralRuns)
{
    const TRun Pressed = Run("load " + SourceDir +
                             "/examples/vehicles/ElectricLoco.chk\nstart\ntick 130\npress Mains\n"
                             "press A+\npress N+ 3\npress N- 1\ntick\nshow Label13\n");
    ASSERT_EQ(Pressed.Status, 0) << Pressed.Err;
    EXPECT_EQ(Pressed.Field("Label13"), "2");

    const std::string Script = SetOff +
                               "tick 50\nresult t0 Time\nresult x0 0.X\ntick 25\n"
                               "result dt Time minus t0\nresult dx 0.X minus x0\n";
    const TRun First = Run(Script);
    ASSERT_EQ(First.Status, 0) << First.Err;
    const TRun Second = Run(Script);
    ASSERT_EQ(Second.Status, 0) << Second.Err;
    const std::vector<std::string> Lines = LinesOf(File("results.csv"));
    ASSERT_EQ(Lines.size(), 3u) << File("results.csv");
    EXPECT_EQ(Lines[0], "t0,x0,dt,dx");
    EXPECT_EQ(Lines[1], Lines[2]);
    // A difference of two tick times is the time between them as a trace
    // writes it.
    EXPECT_EQ(Lines[1].substr(0, 5), "1.02,");
    EXPECT_NE(Lines[1].find(",0.5,"), std::string::npos) << Lines[1];

    // Other columns: the table is left as it is, and the run says so.
    const std::string Before = File("results.csv");
    const TRun Other = Run(SetOff + "result speed 0.SpeedKmh\n");
    EXPECT_EQ(Other.Status, 4);
    EXPECT_NE(Other.Err.find("message: \"results.csv\" holds the columns t0,x0,dt,dx; this run's "
                             "are speed: its row is not written"),
              std::string::npos)
        << Other.Err;
    EXPECT_EQ(File("results.csv"), Before);
}

}  // namespace
