// End-to-end runs of tormola-console: a short script in a fresh working
// directory, then its exit status, what it printed, and the log it left.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console_test_util.h"
#include "file_size_limit.h"
#include "mctools.h"

using namespace tormola;

namespace fs = std::filesystem;

namespace {

using namespace console_test;

// TORMOLA_SOURCE_DIR must expand to a string literal. This constant has to stay above TinyLoco and
// TinyWagon: namespace-scope objects of one source file are initialised from top to bottom, and
// both are built from it through Fixture.
const std::string SourceDir = TORMOLA_SOURCE_DIR;

std::string Example(const std::string& Name)
{
    return SourceDir + "/examples/vehicles/" + Name;
}
// Joins text and looks at no file, so it also serves for paths that are meant to lead nowhere,
// such as NoSuchVehicle.chk.
std::string Fixture(const std::string& Name)
{
    return SourceDir + "/tests/e2e/" + Name;
}

const std::string TinyLoco = Fixture("TinyLoco.chk");
const std::string TinyWagon = Fixture("TinyWagon.chk");

// googletest makes a new fixture object for each TEST_F, but the cases looped over inside one test
// share that object and its Dir. A file left by one case is still there for the next, which is why
// tests that ask whether a file exists remove it before the run.
class ConsoleE2E : public ConsoleTest {
protected:
    // A local variable called Log hides this method; EveryTickWritesOneLogLine has one and
    // therefore calls this->Log().
    std::string Log() const { return File("log.dat"); }
};

// The text the display gives a real, as the bench writes it.
std::string R(double Value)
{
    // Expected texts are made by the formatter instead of being typed out, so the tests do not
    // depend on its padding or number of digits.
    return RealToStr(Value, 0);
}

// ---------------------------------------------------------------------------
// Start-up, exit status, lines

TEST_F(ConsoleE2E, StartUpShowsTheFormAndCreatesAnEmptyLog)
{
    // The variable Run is already in scope inside its own initialiser and hides the method of that
    // name, so this-> is required here and wherever a result is called Run.
    const TRun Run = this->Run(
        "show Label1 Label49 BStart.Enabled Button14.Enabled Button15.Enabled CheckBox1.Enabled "
        "CheckBox1.Checked Button1.Enabled Edit1.Enabled Edit1.Text Timer1.Enabled lczas\n");
    EXPECT_EQ(Run.Status, 0) << Run.Err;
    ExpectFields(Run, {
                          {"Label1", "TypeName"},
                          {"Label49", "ilosc pojazdow"},
                          {"BStart.Enabled", "0"},
                          {"Button14.Enabled", "0"},
                          {"Button15.Enabled", "0"},
                          {"CheckBox1.Enabled", "0"},
                          {"CheckBox1.Checked", "0"},
                          {"Button1.Enabled", "1"},
                          {"Edit1.Enabled", "1"},
                          {"Edit1.Text", "3"},
                          {"Timer1.Enabled", "0"},
                          {"lczas", "Czas"},
                      });
    // ASSERT and not EXPECT: this form of fs::file_size throws when the file is missing, so the
    // test has to stop here first.
    ASSERT_TRUE(fs::exists(Dir / "log.dat"));
    EXPECT_EQ(fs::file_size(Dir / "log.dat"), 0u);
    EXPECT_EQ(Run.Err, "");
}

TEST_F(ConsoleE2E, ShowWithoutFieldsListsEveryFieldInOrder)
{
    const TRun Run = this->Run("show\n");
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    std::vector<std::string> Names;
    // Collects just the names, in the order they were printed. The vector comparison that follows
    // then catches a missing, extra, repeated or misplaced field at once.
    for (const auto& Shown : Run.Shown) Names.push_back(Shown.first);
    const std::vector<std::string>& Expected = bench_test::ConsoleFieldOrder();
    EXPECT_EQ(Names, Expected);
    EXPECT_EQ(Run.Field("Label5"), "predkosc");
    EXPECT_EQ(Run.Field("Label50"), "Ostatni wagon:");
}

TEST_F(ConsoleE2E, ScriptErrorsStopTheRunWithStatusTwo)
{
    struct ErrorCase {
        const char* Name;
        const char* Script;
        int Line;  // the line named in the error
    };
    const ErrorCase Cases[] = {
        {"unknown directive", "bogus\nshow Label1\n", 1},
        {"directive in upper case", "SHOW Label1\n", 1},
        {"unknown caption", "# header\n\npress N++\nshow Label1\n", 3},
        {"caption missing", "press\n", 1},
        {"Start is no control button", "press Start\n", 1},
        {"unknown field", "show Label1 Label99\n", 1},
        {"field names are case-sensitive", "show label1\n", 1},
        {"malformed count", "tick 1.5\n", 1},
        {"negative count", "tick -1\n", 1},
        {"count with a sign", "tick +3\n", 1},
        {"two counts", "tick 1 2\n", 1},
        {"a line after close", "close\nshow Label1\n", 2},
        {"a comment after close is fine, a directive is not", "close\n# done\n\nstart\n", 4},
        {"failures without on or off", "failures maybe\n", 1},
        {"driverlog without a state", "driverlog\n", 1},
        {"start with an argument", "start now\n", 1},
        {"post to a vehicle that is not there", "post 1 SetDamage 8 1\n", 1},
        {"post with a negative vehicle", "post -1 SetDamage 8 1\n", 1},
        {"post without a command name", "post 0\n", 1},
        {"post with a half location", "post 0 Load=coal 10 1 5 0\n", 1},
        {"post with a malformed value", "post 0 SetDamage eight 1\n", 1},
        {"post with a non-finite value", "post 0 SetDamage inf 1\n", 1},
    };
    for (const ErrorCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const TRun Run = this->Run(C.Script);
        EXPECT_EQ(Run.Status, 2);
        // rfind with position 0 can match at the start of the text and nowhere else, so this is a
        // "starts with" test. The wording after the line number is left open.
        EXPECT_EQ(Run.Err.rfind("tormola-console: line " + std::to_string(C.Line) + ": ", 0), 0u)
            << Run.Err;
        // One line exactly: the first error ends the run, and no second message may follow it.
        EXPECT_EQ(LinesOf(Run.Err).size(), 1u) << Run.Err;
        // Nothing of the bad line, nor after it, has run.
        EXPECT_EQ(Run.Out, "");
    }
}

// Status 0 is all that is asked here; what the run writes to standard error appears just as the
// failure text. Vehicle 0 can be posted to without any load, whereas
// ScriptErrorsStopTheRunWithStatusTwo expects a post to vehicle 1 to be refused in the same state.
TEST_F(ConsoleE2E, CompleteRunsEndWithStatusZero)
{
    struct GoodCase {
        const char* Name;
        const char* Script;
    };
    const GoodCase Cases[] = {
        {"empty script", ""},
        {"comments and blank lines only", "# a comment\n\n   \t\n   # indented comment\n"},
        {"close as the last line", "close\n"},
        {"lines ending in CR LF", "show Label1\r\n\r\nclose\r\n"},
        {"last line without a line end", "show Label1"},
        {"switches", "failures off\nfailures on\ndriverlog on\ndriverlog off\n"},
        {"post to the blank locomotive",
         "post 0 SetVelocity 60 -1 500 2 0\npost 0 Emergency_brake\n"},
        {"tick 0", "tick 0\n"},
    };
    for (const GoodCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const TRun Run = this->Run(C.Script);
        EXPECT_EQ(Run.Status, 0) << Run.Err;
    }
}

TEST_F(ConsoleE2E, ScriptThatCannotBeReadGivesStatusOneAndNoLog)
{
    // A directory is a separate case from a missing name because on POSIX systems it can be opened
    // for reading and fails only when it is read.
    fs::create_directory(Dir / "adirectory");
    for (const char* Script : {"missing.txt", "adirectory"}) {
        SCOPED_TRACE(Script);
        const TRun Run = RunConsole(Script);
        EXPECT_EQ(Run.Status, 1);
        EXPECT_NE(Run.Err.find(Script), std::string::npos) << Run.Err;
        // Start-up creates log.dat even for a script that loads nothing, so its absence shows that
        // the run ended before start-up.
        EXPECT_FALSE(fs::exists(Dir / "log.dat"));
    }
}

TEST_F(ConsoleE2E, StandardInputRunsWithoutAPrompt)
{
    const TRun Run = RunFromStdin("edit1 5\nshow Edit1.Text\nbogus\nshow Label1\n");
    EXPECT_EQ(Run.Status, 2);
    EXPECT_EQ(Run.Out, "Edit1.Text\t5\n");
    EXPECT_EQ(Run.Err, Note(3, "unknown directive \"bogus\""));
}

TEST_F(ConsoleE2E, Edit1TakesTheRestOfTheLineVerbatim)
{
    struct EditCase {
        const char* Line;
        const char* Text;
    };
    // One blank or tab ends the directive and everything after it is the text. "edit1  7" has two
    // blanks, so the second is kept and gives " 7"; a # does not begin a comment here and trailing
    // blanks stay. Blanks in front of the directive are dropped.
    const EditCase Cases[] = {
        {"edit1 7", "7"},
        {"edit1", ""},
        {"edit1 ", ""},
        {"edit1  7", " 7"},
        {"edit1 7  # x ", "7  # x "},
        {"edit1\t12", "12"},
        {"  edit1 abc", "abc"},
    };
    for (const EditCase& C : Cases) {
        SCOPED_TRACE(C.Line);
        const TRun Run = this->Run(std::string(C.Line) + "\nshow Edit1.Text\n");
        EXPECT_EQ(Run.Status, 0) << Run.Err;
        EXPECT_EQ(Run.Out, std::string("Edit1.Text\t") + C.Text + "\n");
    }
}

TEST_F(ConsoleE2E, ControlsThatAreDisabledDoNothingAndAreNoted)
{
    struct DisabledCase {
        const char* Name;
        std::string Script;  // the last line is the disabled action
        int Line;
        const char* Note;
        // A field that the action would have changed had it been carried out; its old text proves
        // that the control did nothing.
        const char* Field;  // shown after the action
        const char* Text;
    };
    const std::string Loaded = "load " + TinyLoco + "\n";
    const std::string Started = Loaded + "start\n";
    const DisabledCase Cases[] = {
        {"start before a load", "start\n", 1, "Start is disabled", "BStart.Enabled", "0"},
        {"AI before start", "press AI\n", 1, "AI is disabled", "Label46", "rozkaz"},
        {"V=30 before start", "press V=30\n", 1, "V=30 is disabled", "Label43", "VelDesired"},
        {"autorelay while disabled", "autorelay\n", 1, "Autorelay is disabled", "CheckBox1.Checked",
         "0"},
        {"tick before start", "tick 5\n", 1, "Timer1 is disabled", "lczas", "Czas"},
        {"start twice", Started + "start\n", 3, "Start is disabled", "BStart.Enabled", "0"},
        {"load after start", Started + "load " + TinyWagon + "\n", 3, "Load is disabled", "Label49",
         "ilosc pojazdow 1"},
        {"edit1 after start", Started + "edit1 7\n", 3, "Edit1 is disabled", "Edit1.Text", "3"},
        {"load after a failed load", "load nothere/X.chk\nload " + TinyLoco + "\n", 2,
         "Load is disabled", "Label1", "-8 0"},
    };
    for (const DisabledCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The show stands after the disabled action, so it also proves that a note does not end
        // the script.
        const TRun Run = this->Run(C.Script + "show " + C.Field + "\n");
        EXPECT_EQ(Run.Status, 0);
        // A failed Load is noted too, as the line before the disabled one.
        const std::string Failed =
            C.Line > 1 && C.Script.rfind("load nothere", 0) == 0
                ? Note(
                      1,
                      "load nothere/X.chk failed: \"nothere/X.chk\" cannot be opened: there is no such file.")
                : "";
        EXPECT_EQ(Run.Err, Failed + Note(C.Line, C.Note));
        EXPECT_EQ(Run.Field(C.Field), C.Text);
    }
}

// ---------------------------------------------------------------------------
// Loading

TEST_F(ConsoleE2E, LoadBuildsTheTrainAndShowsItsTypes)
{
    struct LoadCase {
        const char* Name;
        std::string Script;
        const char* Label1;
        const char* Label49;
        // Start and Load are checked apart because a failure treats them differently. Any failed
        // load turns Load off, but Start stays on if the train already has a vehicle, as in the
        // case with "1" and "0".
        const char* StartEnabled;
        const char* LoadEnabled;
    };
    // In the last case "edit1 x" makes the load of TinyWagon fail before a file is chosen. The
    // bare load after "edit1 3" therefore repeats TinyLoco and gives "TinyLoco TinyLoco"; had the
    // refused file been remembered, the second name would be TinyWagon. The path with blanks
    // stands unquoted, as load takes it from the script line.
    const LoadCase Cases[] = {
        {"locomotive and coach of the examples",
         "load " + Example("ElectricLoco.chk") + "\nload " + Example("Coach.chk") + "\n",
         "ElectricLoco Coach", "ilosc pojazdow 2", "1", "1"},
        {"a cancelled dialog loads the previous file again",
         "load " + TinyLoco + "\nload " + TinyWagon + "\nload\n", "TinyLoco TinyWagon TinyWagon",
         "ilosc pojazdow 3", "1", "1"},
        {"a file that is not there", "load " + Fixture("NoSuchVehicle.chk") + "\n", "-8 0",
         "ilosc pojazdow", "0", "0"},
        {"a cancelled dialog before any choice", "load\n", "-8 0", "ilosc pojazdow", "0", "0"},
        {"a broken file names its error and line", "load " + Fixture("Broken.chk") + "\n", "1 2",
         "ilosc pojazdow", "0", "0"},
        {"a failed wagon leaves the train ready to start",
         "load " + TinyLoco + "\nload " + Fixture("Broken.chk") + "\n", "1 2", "ilosc pojazdow 1",
         "1", "0"},
        {"a path with blanks", "load " + Fixture("dir with blanks/Blank Loco.chk") + "\n",
         "Blank Loco", "ilosc pojazdow 1", "1", "1"},
        {"a refused load opens no dialog, so cancelling later keeps the earlier file",
         "load " + TinyLoco + "\nedit1 x\nload " + TinyWagon + "\nedit1 3\nload\n",
         "TinyLoco TinyLoco", "ilosc pojazdow 2", "1", "1"},
    };
    for (const LoadCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const TRun Run = this->Run(C.Script +
                                   "show Label1 Label49 BStart.Enabled Button1.Enabled\n");
        EXPECT_EQ(Run.Status, 0) << Run.Err;
        EXPECT_EQ(Run.Field("Label1"), C.Label1);
        EXPECT_EQ(Run.Field("Label49"), C.Label49);
        EXPECT_EQ(Run.Field("BStart.Enabled"), C.StartEnabled);
        EXPECT_EQ(Run.Field("Button1.Enabled"), C.LoadEnabled);
    }
}

TEST_F(ConsoleE2E, Edit1GivesTheCouplingTypeByItsLowEightBits)
{
    // TinyLoco has screw couplers, ChainWagon chain couplers: a mechanical
    // coupling (bit 1) between them is refused, any other type is made.
    struct CouplingCase {
        // 259 is 256 + 3, so its low eight bits are 3 and it is refused just as 3 is. 256 leaves 0
        // and 6 is 4 + 2; neither contains the bit of value 1, so both couplings are made. "3x"
        // and the empty text are not numbers, and the wagon is not added.
        const char* Edit1;
        const char* Label1;
        const char* Label49;
        bool ConversionError;
    };
    const CouplingCase Cases[] = {
        {"3", "0 4", "ilosc pojazdow 1", false},
        {"259", "0 4", "ilosc pojazdow 1", false},
        {"256", "TinyLoco ChainWagon", "ilosc pojazdow 2", false},
        {"6", "TinyLoco ChainWagon", "ilosc pojazdow 2", false},
        {"3x", "TinyLoco", "ilosc pojazdow 1", true},
        {"", "TinyLoco", "ilosc pojazdow 1", true},
    };
    for (const CouplingCase& C : Cases) {
        SCOPED_TRACE(std::string("edit1 ") + C.Edit1);
        const TRun Run = this->Run("load " + TinyLoco + "\nedit1 " + C.Edit1 + "\nload " +
                                   Fixture("ChainWagon.chk") + "\nshow Label1 Label49\n");
        EXPECT_EQ(Run.Status, 0) << Run.Err;
        EXPECT_EQ(Run.Field("Label1"), C.Label1);
        EXPECT_EQ(Run.Field("Label49"), C.Label49);
        // A conversion error is a message; the run goes on.
        EXPECT_EQ(Run.Err.rfind("message: ", 0) == 0, C.ConversionError) << Run.Err;
    }
}

TEST_F(ConsoleE2E, CheckReportsEveryFile)
{
    {
        SCOPED_TRACE("the example vehicles");
        const std::string Loco = Example("ElectricLoco.chk");
        const std::string Coach = Example("Coach.chk");
        // The single quotes keep each path one argument even if the source folder has blanks in
        // its name.
        const TRun Run = RunConsole("--check '" + Loco + "' '" + Coach + "'");
        EXPECT_EQ(Run.Status, 0) << Run.Err;
        EXPECT_EQ(Run.Out, Loco + ": ok\n" + Coach + ": ok\n");
        EXPECT_FALSE(fs::exists(Dir / "log.dat"));
    }
    {
        SCOPED_TRACE("a broken file among good ones");
        const std::string Broken = Fixture("Broken.chk");
        const TRun Run = RunConsole("--check '" + TinyLoco + "' '" + Broken + "'");
        // One bad file makes the status 1 although the other is good, and the good one still gets
        // its own line.
        EXPECT_EQ(Run.Status, 1);
        const std::vector<std::string> Lines = LinesOf(Run.Out);
        // Must stop the test on a wrong count, since the lines are indexed right below.
        ASSERT_EQ(Lines.size(), 2u) << Run.Out;
        EXPECT_EQ(Lines[0], TinyLoco + ": ok");
        EXPECT_EQ(Lines[1].rfind(Broken + ": error 1 at line 2: ", 0), 0u) << Lines[1];
        EXPECT_NE(Lines[1].find("M="), std::string::npos) << Lines[1];
    }
    {
        SCOPED_TRACE("a file that is not there");
        const std::string Missing = Fixture("NoSuchVehicle.chk");
        const TRun Run = RunConsole("--check '" + Missing + "'");
        EXPECT_EQ(Run.Status, 1);
        EXPECT_EQ(Run.Out.rfind(Missing + ": error -8 at line 0: ", 0), 0u) << Run.Out;
    }
}

TEST_F(ConsoleE2E, CommandLineUsage)
{
    const std::string Usage =
        "usage: tormola-console [SCRIPT]\n"
        "       tormola-console --check [--strict] [--json] [--voltage V] FILE.chk ...\n";
    struct UsageCase {
        const char* Args;
        int Status;
        // Help that was asked for goes to standard output with status 0; the same text after a
        // wrong command line goes to standard error with status 2. The other stream has to stay
        // empty in either case.
        bool OnStdout;  // the usage text: on standard output, or as an error
    };
    const UsageCase Cases[] = {
        {"--help", 0, true},
        {"-h", 0, true},
        {"--check", 2, false},
        {"one.txt two.txt", 2, false},
    };
    for (const UsageCase& C : Cases) {
        SCOPED_TRACE(C.Args);
        const TRun Run = RunConsole(C.Args);
        EXPECT_EQ(Run.Status, C.Status);
        // The usage lines, then every exit status.
        const std::string& Text = C.OnStdout ? Run.Out : Run.Err;
        EXPECT_EQ(Text.rfind(Usage, 0), 0u) << Text;
        // Each pattern begins with a line end and two blanks, so a digit elsewhere in the text
        // cannot pass for an entry of the status list.
        for (const char* Status : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  3 ", "\n  4 ", "\n  128+N "})
            EXPECT_NE(Text.find(Status), std::string::npos) << Status;
        EXPECT_EQ(C.OnStdout ? Run.Err : Run.Out, "");
        // Nothing of the bench has started.
        EXPECT_FALSE(fs::exists(Dir / "log.dat"));
    }
}

// ---------------------------------------------------------------------------
// Traces and the force report

TEST_F(ConsoleE2E, ForcesErrorsNameTheLineAndEndTheRun)
{
    struct ForcesCase {
        const char* Line;
        const char* Error;
        bool Ran;  // the lines before ran: a malformed line stops the script before start-up
    };
    const ForcesCase Cases[] = {
        {"forces a.csv b.csv", "forces takes at most one FILE", false},
        {"forces no-such-dir/f.csv", "cannot write \"no-such-dir/f.csv\"", true},
    };
    for (const ForcesCase& C : Cases) {
        SCOPED_TRACE(C.Line);
        // The two cases share Dir and differ in whether a log may exist afterwards. Without this
        // removal the answer would depend on their order.
        fs::remove(Dir / "log.dat");
        const TRun Run = this->Run("load " + TinyLoco + "\nstart\ntick 2\n" + C.Line +
                                   "\nshow lczas\n");
        EXPECT_EQ(Run.Status, 2);
        EXPECT_EQ(Run.Err, Note(4, C.Error));
        EXPECT_EQ(Run.Out, "");
        EXPECT_FALSE(fs::exists(Dir / "a.csv"));
        EXPECT_EQ(fs::exists(Dir / "log.dat"), C.Ran);
    }
}

TEST_F(ConsoleE2E, ASecondTraceIntoTheSameFileReplacesTheFirst)
{
    // t.csv is traced for ticks 1 and 2, then again from tick 3 on with other quantities, while
    // u.csv runs through all five ticks. That gives t.csv a heading and 3 rows, 4 lines in all,
    // and u.csv a heading and 5 rows, 6 lines.
    const TRun Run = this->Run("load " + TinyLoco +
                               "\nstart\ntrace t.csv 0.Velocity\ntrace u.csv SimTime\ntick 2\n"
                               "trace t.csv SimTime 0.X\ntick 3\n");
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    EXPECT_EQ(Run.Err, "");
    // The first trace's rows are gone; the new one starts with the next tick.
    const std::vector<std::string> Rows = LinesOf(File("t.csv"));
    ASSERT_EQ(Rows.size(), 4u);
    EXPECT_EQ(Rows[0], "time [s],SimTime [s],0.X [m]");
    // Two ticks of 0.02 s passed before the second trace began, so its first row is that of tick
    // 3, at 0.06 s.
    EXPECT_EQ(Rows[1].rfind("0.06,0.06,", 0), 0u) << Rows[1];
    // Another file's trace runs on untouched.
    EXPECT_EQ(LinesOf(File("u.csv")).size(), 6u);
}

using test_util::TFileSizeLimit;

TEST_F(ConsoleE2E, ATraceThatCannotBeWrittenIsReportedOnceAndTheRunGoesOn)
{
    // The script is written before the limit is set, so that the limit bears on the console's
    // output and not on the test's own input.
    WriteFile(Dir / "script.txt",
              "load " + TinyLoco + "\nstart\ntrace t.csv 0.Velocity 0.X\ntick 1000\nshow lczas\n");
    // Declared outside the block so that the result outlives Limit, whose lifetime ends with the
    // block, before the files are examined.
    TRun Run;
    {
        const TFileSizeLimit Limit(4096);
        if (!Limit.Set) GTEST_SKIP() << "the file size limit cannot be lowered here";
        Run = RunConsole("script.txt");
    }
    // The run completed, but not all it wrote reached its files.
    EXPECT_EQ(Run.Status, 4) << Run.Err;
    const std::vector<std::string> Errors = LinesOf(Run.Err);
    // Counts whole lines equal to this one, so other messages, for example about the log, are
    // allowed beside it. A count of 1 shows that the ticks after the first failed write do not
    // repeat the report.
    EXPECT_EQ(std::count(Errors.begin(), Errors.end(),
                         "message: input/output error writing trace file \"t.csv\""),
              1)
        << Run.Err;
    // All 1000 ticks ran, though neither the trace nor the log holds them.
    EXPECT_EQ(Run.Field("lczas"), R(20.0) + " s");
    // The trace keeps its complete rows and no torn one.
    const std::string Trace = File("t.csv");
    EXPECT_LE(Trace.size(), 4096u);
    // The lower bound shows that the trace was written almost up to the limit of 4096 bytes and
    // not given up early: less than one row's worth of room, under 96 bytes, is left over.
    EXPECT_GT(Trace.size(), 4000u);
    EXPECT_EQ(Trace.back(), '\n');
}

// ---------------------------------------------------------------------------
// The tick, the display and the log

TEST_F(ConsoleE2E, FiftyTicksMakeOneSecond)
{
    const TRun Run = this->Run("load " + TinyLoco +
                               "\nstart\ntick 50\nshow lczas Timer1.Enabled\n");
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    double SimTime = 0.0;
    // Adds step by step because 0.02 has no exact binary form and fifty additions need not give
    // exactly 1. The two checks below require the sum and 1.0 to read the same once formatted.
    for (int I = 0; I < 50; ++I) SimTime += 0.02;
    EXPECT_EQ(Run.Field("lczas"), R(SimTime) + " s");
    EXPECT_EQ(Run.Field("lczas"), R(1.0) + " s");
    EXPECT_EQ(Run.Field("Timer1.Enabled"), "1");
}

TEST_F(ConsoleE2E, EveryTickWritesOneLogLine)
{
    const TRun Run = this->Run("load " + TinyLoco + "\nstart\ntick 3\nclose\n");
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    const std::string Log = this->Log();
    // A line is five values of 24 characters, one more blank, CR and LF: 5 * 24 + 3 = 123. The
    // test stops on a wrong size because the substr calls below would throw or cut across lines.
    ASSERT_EQ(Log.size(), 3u * 123u);
    // Matches one column with its trailing blank: sign or blank, digit, point, 14 digits, E, sign,
    // 4 digits and a blank, which is 1 + 1 + 1 + 14 + 1 + 1 + 4 + 1 = 24 characters.
    const std::regex Value("[ -][0-9]\\.[0-9]{14}E[+-][0-9]{4} ");
    double SimTime = 0.0;
    for (int N = 0; N < 3; ++N) {
        SCOPED_TRACE(N + 1);
        SimTime += 0.02;
        const std::string Line = Log.substr(static_cast<std::size_t>(N) * 123, 123);
        // The first column is the time. SimTime is summed tick by tick, as rounding could make a
        // product such as 3 * 0.02 differ in the last digits that are written.
        EXPECT_EQ(Line.substr(0, 24), RealToExp23(SimTime) + " ");
        for (int V = 0; V < 5; ++V)
            EXPECT_TRUE(std::regex_match(Line.substr(static_cast<std::size_t>(V) * 24, 24), Value))
                << Line;
        // A single vehicle has no neighbour on its rear coupler.
        EXPECT_EQ(Line.substr(96, 24), " 0.00000000000000E+0000 ");
        EXPECT_EQ(Line.substr(120), " \r\n");
    }
    // TinyLoco has neither brakes nor an engine and stands still: every value
    // but the time is zero.
    const std::string Zero = " 0.00000000000000E+0000 ";
    EXPECT_EQ(Log.substr(0, 123), " 2.00000000000000E-0002 " + Zero + Zero + Zero + Zero + " \r\n");
}

TEST_F(ConsoleE2E, TheLogIsCompleteHoweverTheRunEnds)
{
    struct EndCase {
        const char* Name;
        const char* Tail;  // after load, start and tick 4
        bool FromStdin;
        int Status;
    };
    const EndCase Cases[] = {
        {"close pressed by the script", "close\n", false, 0},
        {"end of the script", "", false, 0},
        {"end of standard input", "", true, 0},
        {"a script error", "bogus\ntick 4\n", false, 2},
    };
    for (const EndCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string Script = "load " + TinyLoco + "\nstart\ntick 4\n" + C.Tail;
        const TRun Run = C.FromStdin ? RunFromStdin(Script) : this->Run(Script);
        EXPECT_EQ(Run.Status, C.Status) << Run.Err;
        EXPECT_EQ(Log().size(), 4u * 123u);
    }
}

// The log file is made at start-up but its lines come from ticks. With Close pressed before Start
// no tick runs, so the file must exist and hold nothing.
TEST_F(ConsoleE2E, CloseBeforeStartLeavesTheLogEmpty)
{
    const TRun Run = this->Run("load " + TinyLoco + "\nclose\n");
    EXPECT_EQ(Run.Status, 0) << Run.Err;
    ASSERT_TRUE(fs::exists(Dir / "log.dat"));
    EXPECT_EQ(fs::file_size(Dir / "log.dat"), 0u);
}

TEST_F(ConsoleE2E, StartFixesTheTrainAndHandsOverToTheDriverButtons)
{
    // The reverse of the state that StartUpShowsTheFormAndCreatesAnEmptyLog finds: Load and Edit1
    // are now off, while Button14, Button15 and the timer are on. BStart reads 0 in both, here
    // because it has already been used.
    ExpectRunShows("load " + TinyLoco +
                       "\nstart\nshow Button1.Enabled Edit1.Enabled "
                       "BStart.Enabled Button14.Enabled Button15.Enabled Timer1.Enabled\n",
                   {
                       {"Button1.Enabled", "0"},
                       {"Edit1.Enabled", "0"},
                       {"BStart.Enabled", "0"},
                       {"Button14.Enabled", "1"},
                       {"Button15.Enabled", "1"},
                       {"Timer1.Enabled", "1"},
                   });
}

TEST_F(ConsoleE2E, ButtonsOfTheElectricLocomotive)
{
    const std::string Loco = "load " + Example("ElectricLoco.chk") + "\nstart\n";
    {
        SCOPED_TRACE("Mains only ever closes the main switch");
        // The main switch may close once it has been open for 2.5 s.
        const TRun Run = this->Run(Loco +
                                   "tick 130\nshow Label48\npress Mains\ntick 10\n"
                                   "show Label48\npress Mains\ntick 10\nshow Label48\n");
        ASSERT_EQ(Run.Status, 0) << Run.Err;
        EXPECT_EQ(Run.History("Label48"), (std::vector<std::string>{"0", "1", "1"}));
    }
    {
        SCOPED_TRACE("Sand toggles sanding on each press");
        const TRun Run = this->Run(Loco +
                                   "tick\nshow Label41.Visible\npress Sand\ntick\n"
                                   "show Label41.Visible\npress Sand\ntick\n"
                                   "show Label41.Visible\n");
        ASSERT_EQ(Run.Status, 0) << Run.Err;
        EXPECT_EQ(Run.History("Label41.Visible"), (std::vector<std::string>{"0", "1", "0"}));
    }
    {
        SCOPED_TRACE("the energy used stays below 1 kWh at first");
        const TRun Run = this->Run(Loco + "tick 50\nshow Label40\n");
        ASSERT_EQ(Run.Status, 0) << Run.Err;
        // The two leading blanks belong to the field and are compared too.
        EXPECT_EQ(Run.Field("Label40"), "  0 kWh");
    }
}

TEST_F(ConsoleE2E, TheDriverButtonsAfterStart)
{
    // The edit1 line has to come first: the coupling type is taken when a vehicle is loaded, and
    // Start turns Edit1 off.
    const std::string Train = "edit1 7\nload " + Example("ElectricLoco.chk") + "\nload " +
                              Example("Coach.chk") + "\nstart\n";
    {
        SCOPED_TRACE("V=30 puts a limit of 30 km/h in force");
        // Pressed once the train has left the 60 km/h post behind and before
        // the limit is lifted at 500 m.
        const TRun Run = this->Run(Train +
                                   "press AI\ntick 2000\nshow Label4 Label43\npress V=30\n"
                                   "tick 250\nshow Label4 Label43\n");
        ASSERT_EQ(Run.Status, 0) << Run.Err;
        EXPECT_EQ(Run.Err, "");
        EXPECT_EQ(Run.History("Label43"),
                  (std::vector<std::string>{R(60.0) + " km/h", R(30.0) + " km/h"}));
        const std::vector<std::string> X = Run.History("Label4");
        ASSERT_EQ(X.size(), 2u);
        // The positions guard the test's own timing: the press came after the train had moved more
        // than 5 m, and the last show before it reached 499 m. stod reads the leading number and
        // ignores what follows it.
        EXPECT_GT(std::stod(X[0]), 5.0);
        EXPECT_LT(std::stod(X[1]), 499.0);
    }
    {
        SCOPED_TRACE("AI loads the order list and prepares the engine");
        const TRun Run = this->Run(Train +
                                   "press AI\ntick\nshow Label46 Label47\ntick 500\n"
                                   "show Label48\n");
        ASSERT_EQ(Run.Status, 0) << Run.Err;
        EXPECT_EQ(Run.Err, "");
        EXPECT_EQ(Run.History("Label46").front(), "1");
        EXPECT_EQ(Run.History("Label47").front(), "0");
        // Mains is never pressed in this script, so the 1 comes from the driver that AI switched
        // on. 500 ticks are 10 s, well over the 2.5 s the main switch needs.
        EXPECT_EQ(Run.Field("Label48"), "1");
    }
}

TEST_F(ConsoleE2E, PostedCommandsReachTheVehicle)
{
    // No button applies the emergency brake: only a posted command does.
    const std::string Train = "load " + Example("ElectricLoco.chk") + "\nstart\ntick\n";
    // A control run with the same 251 ticks and no post. Comparing the two runs leaves the post as
    // the one difference and avoids a fixed value for Label12.
    const TRun Without = this->Run(Train + "tick 250\nshow Label12\n");
    const TRun With = this->Run(Train + "post 0 Emergency_brake\ntick 250\nshow Label12\n");
    ASSERT_EQ(Without.Status, 0) << Without.Err;
    ASSERT_EQ(With.Status, 0) << With.Err;
    EXPECT_GT(std::stod(With.Field("Label12")), std::stod(Without.Field("Label12")) + 0.1)
        << With.Field("Label12") << " against " << Without.Field("Label12");
}

TEST_F(ConsoleE2E, PostedLoadingFillsTheWagonAtItsPlace)
{
    // The freight wagon stands behind the locomotive at X = -15.25 m and
    // takes coal at up to 0.5 t a second: 1 t every 2 s.
    struct LoadingCase {
        const char* Name;
        const char* Post;
        // 1000 ticks are 20 s: 0.5 t a second gives 10 and 0.25 gives 5. The 50 asked for are not
        // reached in that time, so the rate decides the result.
        int Load;  // after 20 s
    };
    const LoadingCase Cases[] = {
        {"at the wagon's own place", "post 1 Load=coal 50 0.5 -15.25 0 0", 10},
        {"asked slower than the wagon loads", "post 1 Load=coal 50 0.25 -15.25 0 0", 5},
        {"far from the wagon", "post 1 Load=coal 50 0.5 100 0 0", 0},
        {"no place given: 0 0 0 is within reach of the wagon", "post 1 Load=coal 50 0.5", 10},
        {"a load the wagon does not take", "post 1 Load=milk 50 0.5 -15.25 0 0", 0},
        {"into the locomotive, which takes no load", "post 0 Load=coal 50 0.5 0 0 0", 0},
    };
    for (const LoadingCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const TRun Run = this->Run(
            "load " + Example("ElectricLoco.chk") + "\nload " + Example("FreightWagon.chk") +
            "\nstart\ntrace load.csv 1.Load 0.Load\n" + C.Post + "\ntick 1000\n");
        EXPECT_EQ(Run.Status, 0) << Run.Err;
        // ASSERT would leave the whole test at the first bad case; EXPECT followed by continue
        // gives up this case and still runs the others.
        if (Run.Status != 0) continue;
        const std::vector<std::string> Rows = LinesOf(File("load.csv"));
        // One heading and a row for each of the 1000 ticks.
        EXPECT_EQ(Rows.size(), 1001u);
        if (Rows.size() != 1001u) continue;
        std::istringstream Last(Rows.back());
        std::string Time, WagonLoad, LocoLoad;
        std::getline(Last, Time, ',');
        std::getline(Last, WagonLoad, ',');
        std::getline(Last, LocoLoad, ',');
        // The columns follow the order of the trace line: time, 1.Load, 0.Load. Adding both loads
        // lets one expected number serve for the wagon and the locomotive.
        EXPECT_EQ(std::stoi(WagonLoad) + std::stoi(LocoLoad), C.Load) << Rows.back();
    }
}

TEST_F(ConsoleE2E, DriverLogIsWrittenOnlyWhenSwitchedOn)
{
    const std::string Train = "load " + Example("ElectricLoco.chk") +
                              "\nstart\npress AI\ntick 100\n";
    struct LogCase {
        const char* Switch;
        bool Written;
    };
    // The last switch given before the train starts decides, so on followed by off leaves no file.
    // All cases then run the same train with AI pressed, so that the switch alone makes the
    // difference.
    const LogCase Cases[] = {
        {"", false},
        {"driverlog on\n", true},
        {"driverlog on\ndriverlog off\n", false},
    };
    for (const LogCase& C : Cases) {
        SCOPED_TRACE(C.Switch);
        // The second case leaves lokomotywa.dat behind; without this removal the third would find
        // it and fail.
        fs::remove(Dir / "lokomotywa.dat");
        const TRun Run = this->Run(C.Switch + Train);
        EXPECT_EQ(Run.Status, 0) << Run.Err;
        if (Run.Status != 0) continue;
        EXPECT_EQ(fs::exists(Dir / "lokomotywa.dat"), C.Written);
    }
}

}  // namespace
