// The console against bad files, bad scripts and a hostile file system: a
// diverging model stops with one message, logs are never written through a
// link or torn, a script is checked whole before it touches a file, signals
// and a closed standard output end the run with Close pressed, and every
// exit status says what happened.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "console_test_util.h"
#include "file_size_limit.h"

using namespace tormola;

namespace {

using namespace console_test;
namespace fs = std::filesystem;

const std::string Examples = std::string(TORMOLA_SOURCE_DIR) + "/examples/vehicles/";

std::string R(double Value)
{
    return RealToStr(Value, 0);
}

std::string Example(const std::string& Type)
{
    return bench_test::ReadWholeFile(Examples + Type + ".chk");
}

// An example vehicle with one text of its file replaced.
std::string Changed(const std::string& Type, const std::string& From, const std::string& To)
{
    std::string Text = Example(Type);
    const std::size_t At = Text.find(From);
    if (At == std::string::npos) throw std::runtime_error(From + " not in " + Type);
    return Text.replace(At, From.size(), To);
}

// The lines of a log with CR LF ends; a torn last line has none.
std::vector<std::string> CrLfLines(const std::string& Text, bool& Torn)
{
    std::vector<std::string> Lines;
    std::size_t Start = 0;
    Torn = false;
    while (Start < Text.size()) {
        const std::size_t End = Text.find("\r\n", Start);
        if (End == std::string::npos) {
            Torn = true;
            break;
        }
        Lines.push_back(Text.substr(Start, End - Start));
        Start = End + 2;
    }
    return Lines;
}

// Every line of log.dat whole (121 characters) and every value a number.
void ExpectWholeFiniteLog(const std::string& Text, std::size_t Lines)
{
    bool Torn = false;
    const std::vector<std::string> Log = CrLfLines(Text, Torn);
    EXPECT_FALSE(Torn);
    EXPECT_EQ(Log.size(), Lines);
    for (const std::string& Line : Log) {
        ASSERT_EQ(Line.size(), 121u) << Line;
        ASSERT_EQ(Line.find("Nan"), std::string::npos) << Line;
        ASSERT_EQ(Line.find("Inf"), std::string::npos) << Line;
    }
}

class ConsoleHardening : public ConsoleTest {};

// ---------------------------------------------------------------------------
// The model must not run on into NaN

// The trains seen to run into NaN within a few hundred ticks of moving off,
// all of whose files read "ok": the bench stops at the first value that is
// no longer a number, says when, where, what and why, and the logs end with
// the last finite tick.
TEST_F(ConsoleHardening, ADivergingModelStopsTheRunWithOneMessage)
{
    struct TCase {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Train;  // file name, text
        const char* Cause;                                       // a part of the likely cause
    };
    const TCase Cases[] = {
        {"a 1 t wagon between a locomotive and a coach",
         {{"ElectricLoco", Example("ElectricLoco")},
          {"Light", Changed("FreightWagon", "M=25000", "M=1000")},
          {"Coach", Example("Coach")}},
         "the coupling of vehicle 0 (ElectricLoco) and vehicle 1 (Light)"},
        {"beta=3 on the coaches",
         {{"ElectricLoco", Example("ElectricLoco")},
          {"Coach3", Changed("Coach", "beta=0.2", "beta=3")},
          {"Coach3", ""}},
         "\"beta=\""},
        {"beta=2 on the freight wagons",
         {{"ElectricLoco", Example("ElectricLoco")},
          {"Freight2", Changed("FreightWagon", "beta=0.2", "beta=2")},
          {"Freight2", ""},
          {"Freight2", ""}},
         "\"beta=\""},
        {"kC a hundred times the examples'",
         {{"ElectricLoco", Example("ElectricLoco")},
          {"Stiff", Changed("Coach", "kC=5000", "kC=500000")},
          {"Stiff", ""}},
         "\"kC=\""},
        {"FmaxC a hundred times the examples'",
         {{"ElectricLoco", Example("ElectricLoco")},
          {"Strong", Changed("Coach", "FmaxC=850", "FmaxC=85000")}},
         "\"beta=\""},
        {"FmaxB a hundred times the examples'",
         {{"ElectricLoco", Example("ElectricLoco")},
          {"Buffers", Changed("Coach", "FmaxB=1000", "FmaxB=100000")}},
         "\"beta=\""},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::string Script = "edit1 7\n";
        for (const auto& [Type, Text] : C.Train) {
            if (!Text.empty()) WriteFile(Dir / (Type + ".chk"), Text);
            Script += "load " + Type + ".chk\n";
        }
        Script +=
            "start\ntrace t.csv 0.Velocity last.Velocity\npress AI\ntick 6000\nshow lczas Timer1.Enabled\ntick\n"
            "show\nforces\n";
        const TRun Result = Run(Script);
        EXPECT_EQ(Result.Status, 3) << Result.Err;
        std::vector<std::string> Reports;
        for (const std::string& Line : LinesOf(Result.Err))
            if (Line.rfind("message: the model diverged at ", 0) == 0) Reports.push_back(Line);
        ASSERT_EQ(Reports.size(), 1u) << Result.Err;
        const std::string& Report = Reports[0];
        EXPECT_NE(Report.find(" of vehicle "), std::string::npos) << Report;
        EXPECT_NE(Report.find("Likely cause: "), std::string::npos) << Report;
        EXPECT_NE(Report.find(C.Cause), std::string::npos) << Report;
        // The timer is off: the rest of the script runs, its ticks do nothing.
        EXPECT_EQ(Result.Field("Timer1.Enabled"), "0");
        EXPECT_NE(Result.Err.find("Timer1 is disabled"), std::string::npos);
        // The logs end with the last finite tick, the one before the report's.
        const double Time = std::stod(
            Report.substr(std::string("message: the model diverged at ").size()));
        const std::size_t Ticks = static_cast<std::size_t>(std::lround(Time / 0.02)) - 1;
        ExpectWholeFiniteLog(File("log.dat"), Ticks);
        const std::vector<std::string> Rows = LinesOf(File("t.csv"));
        EXPECT_EQ(Rows.size(), Ticks + 1);
        for (const std::string& Row : Rows) EXPECT_EQ(Row.find("nan"), std::string::npos) << Row;
        // The display shows the last finite tick (its caption before the first).
        EXPECT_EQ(Result.Field("lczas"), Ticks == 0 ? std::string("Czas") : R(Time - 0.02) + " s");
        // Every field a number of its width, and the force report one whole
        // line per coupling, of that tick too.
        for (const auto& [Name, Text] : Result.Shown) {
            EXPECT_EQ(Text.find("Inf"), std::string::npos) << Name << " " << Text;
            EXPECT_EQ(Text.find("Nan"), std::string::npos) << Name << " " << Text;
            EXPECT_LT(Text.size(), 40u) << Name << " " << Text;
        }
        std::size_t ReportRows = 0;
        for (const std::string& Line : LinesOf(Result.Out)) {
            if (Line.find("[kN]") != std::string::npos || Line.find('\t') != std::string::npos)
                continue;
            ++ReportRows;
            EXPECT_EQ(Line.find("inf"), std::string::npos) << Line;
            EXPECT_EQ(Line.find("nan"), std::string::npos) << Line;
        }
        // (A run stopped at its first tick has no tick to report.)
        EXPECT_EQ(ReportRows, Ticks == 0 ? 0 : C.Train.size() - 1) << Result.Out;
        EXPECT_EQ(Result.Out.back(), '\n');
    }
}

// The edits of example files seen to run to nonsense (thousands of km/h,
// wheels at millions of revolutions a second) or to be refused for the
// wrong reason: each is refused by Load and by --check for its real cause,
// or warned of, and no run of one ends well above 1 000 km/h.
TEST_F(ConsoleHardening, NonsenseEditsAreRefusedForTheirCause)
{
    struct TCase {
        const char* Name;
        std::string Text;
        bool Locomotive;        // leads the train, else behind ElectricLoco
        const char* Check;      // a part of --check's report
        const char* LoadError;  // a part of the Load's note; empty: Load takes it
    };
    const std::string Cut = Example("Coach").substr(0, 500);
    const TCase Cases[] = {
        {"negative buffer travel", Changed("Coach", "DmaxB=0.1", "DmaxB=-0.1"), false,
         "error 0 at line 22: its file describes no real vehicle: \"DmaxB=\" -0.1", "\"DmaxB=\""},
        {"a huge motor-table value", Changed("ElectricLoco", "0 13.05 ", "0 1e10 "), true,
         "the motor table's row 0 gives a moment factor of 1e+10", "moment factor"},
        {"a negative Ftmax", Changed("ShuntingLoco", "Ftmax=130000", "Ftmax=-130000"), true,
         "\"Ftmax=\" -130000", "\"Ftmax=\""},
        {"a wheel of 9 mm", Changed("Coach", "D=0.92", "D=0.0092"), false, "\"D=\" 0.0092",
         "\"D=\""},
        {"a negative length", Changed("Coach", "L=24.5", "L=-24.5"), false, "\"L=\" -24.5",
         "\"L=\" -24.5 (the length over buffers in m)"},
        {"an endless length", Changed("Coach", "L=24.5", "L=1e300"), false, "\"L=\" 1e+300",
         "\"L=\" 1e+300"},
        {"a coupling of 1e10 kN", Changed("Coach", "FmaxC=850", "FmaxC=1e10"), false,
         "\"FmaxC=\" 1e+10 (the coupling strength in kN)", "\"FmaxC=\""},
        {"a mass beyond any vehicle", Changed("Coach", "M=42000", "M=1e308"), false,
         "\"M=\" 1e+308 (the mass in kg)", "\"M=\" 1e+308 (the mass in kg)"},
        {"a mass of next to nothing", Changed("Coach", "M=42000", "M=1e-300"), false,
         "\"M=\" 1e-300 (the mass in kg)", "\"M=\" 1e-300 (the mass in kg)"},
        {"no mass", Changed("Coach", "M=42000", "M=0"), false,
         "error -666 at line 22: \"M=\" (mass in kg) must be above 0",
         "\"M=\" (mass in kg) must be above 0"},
        {"a coach cut short", Cut, false,
         "warning (no-coupler): the file gives no coupler (no \"CType=\" of a \"BuffCoupl.\" "
         "line) and ends in the middle of line 8",
         "it has no coupler, its file gives no \"CType=\" (it ends at line 8"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        WriteFile(Dir / "X.chk", C.Text);
        const TRun Check = RunConsole("--check X.chk");
        EXPECT_NE(Check.Out.find(C.Check), std::string::npos) << Check.Out;
        EXPECT_EQ(Check.Out.find("coupler types"), std::string::npos) << Check.Out;
        const std::string Train = C.Locomotive
                                      ? "load X.chk\nload " + Examples + "Coach.chk\n"
                                      : "load " + Examples + "ElectricLoco.chk\nload X.chk\n";
        const TRun Result = Run("edit1 7\n" + Train +
                                "start\ntrace t.csv 0.SpeedKmh last.SpeedKmh 0.WheelRevs\n"
                                "press AI\npress Mains\npress A+\npress N+\npress N+\ntick 3000\n");
        EXPECT_NE(Result.Err.find(C.LoadError), std::string::npos) << Result.Err;
        EXPECT_EQ(Result.Err.find("coupler types"), std::string::npos) << Result.Err;
        if (Result.Status != 0) continue;
        const std::vector<std::string> Rows = LinesOf(File("t.csv"));
        for (std::size_t Row = 1; Row < Rows.size(); ++Row) {
            const std::string& Line = Rows[Row];
            const std::size_t First = Line.find(',');
            const std::size_t Second = Line.find(',', First + 1);
            const std::size_t Third = Line.find(',', Second + 1);
            ASSERT_LT(std::fabs(std::stod(Line.substr(First + 1))), 1000.0) << Line;
            ASSERT_LT(std::fabs(std::stod(Line.substr(Second + 1))), 1000.0) << Line;
            ASSERT_LT(std::fabs(std::stod(Line.substr(Third + 1))), 500.0) << Line;
        }
    }
}

// ---------------------------------------------------------------------------
// Scripts

// CR LF, a lone CR and LF end a line; a UTF-8 byte-order mark is no part of
// the first line. From a file and from standard input alike.
TEST_F(ConsoleHardening, ScriptLineEndsAndByteOrderMark)
{
    const std::string Loco = Examples + "ShuntingLoco.chk";
    struct TCase {
        const char* Name;
        std::string Script;
    };
    const TCase Cases[] = {
        {"LF", "load " + Loco + "\nstart\ntick 5\nshow lczas\n"},
        {"CR LF", "load " + Loco + "\r\nstart\r\ntick 5\r\nshow lczas\r\n"},
        {"CR only", "load " + Loco + "\rstart\rtick 5\rshow lczas\r"},
        {"mixed, no final line end", "load " + Loco + "\r\nstart\rtick 5\nshow lczas"},
        {"byte-order mark", "\xEF\xBB\xBFload " + Loco + "\nstart\ntick 5\nshow lczas\n"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        for (const bool FromStdin : {false, true}) {
            SCOPED_TRACE(FromStdin ? "standard input" : "file");
            const TRun Result = FromStdin ? RunFromStdin(C.Script) : Run(C.Script);
            EXPECT_EQ(Result.Status, 0) << Result.Err;
            EXPECT_EQ(Result.Err, "");
            EXPECT_EQ(Result.Field("lczas"), R(0.1) + " s");
        }
    }
}

// A script file with a malformed line anywhere fails before start-up: the
// old log.dat is left as it was, and nothing of the script has run.
TEST_F(ConsoleHardening, AMalformedLineAnywhereTouchesNoFile)
{
    const std::string Good = "load " + Examples + "ShuntingLoco.chk\nstart\ntick 3\nshow lczas\n";
    struct TCase {
        std::string Line;
        const char* Error;
    };
    const std::string Long(1 << 20, 'x');
    const TCase Cases[] = {
        {"frobnicate", "unknown directive \"frobnicate\""},
        {"tick 3x", "malformed tick count \"3x\""},
        {"press Q", "no button with the caption \"Q\""},
        {"show Label4 Nope", "unknown field \"Nope\""},
        {"driverlog maybe", "driverlog takes on or off"},
        {"post 0", "post takes VEHICLE NAME"},
        {"post 0 Load=coal 1e999", "malformed number \"1e999\""},
        {"start now", "start takes no arguments"},
        {"trace t.csv 0.Nope", "unknown quantity \"0.Nope\""},
        {"trace log.dat 0.Velocity", "\"log.dat\" is a log of the bench"},
        {"trace ./lokomotywa.dat 0.Velocity", "is a log of the bench"},
        {"forces sub/../log.dat", "is a log of the bench"},
        {"close\nshow lczas", "line 6: \"Close\" has been pressed; no line may follow"},
        // A word of any length is answered at once, its echo cut short.
        {Long, "unknown directive \"xxxxxxxx"},
        {"trace t.csv 0." + Long, "unknown quantity \"0.xxxxxxxx"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Line.substr(0, 40));
        WriteFile(Dir / "log.dat", "an old log\r\n");
        fs::remove(Dir / "t.csv");
        const TRun Result = Run(Good + C.Line + "\n");
        EXPECT_EQ(Result.Status, 2);
        EXPECT_EQ(Result.Out, "");  // not even the show before the bad line ran
        EXPECT_EQ(Result.Err.rfind("tormola-console: line ", 0), 0u) << Result.Err.substr(0, 300);
        EXPECT_EQ(LinesOf(Result.Err).size(), 1u);
        EXPECT_NE(Result.Err.find(C.Error), std::string::npos) << Result.Err.substr(0, 300);
        EXPECT_LT(Result.Err.size(), 400u);
        EXPECT_EQ(File("log.dat"), "an old log\r\n");
        EXPECT_FALSE(fs::exists(Dir / "t.csv"));
    }
}

// The bench's own logs are refused as a trace or report file also when the
// line runs (from standard input, which is not checked beforehand).
TEST_F(ConsoleHardening, TraceAndForcesRefuseTheBenchsLogs)
{
    const std::string Loco = "load " + Examples + "ShuntingLoco.chk\nstart\ntick 3\n";
    for (const std::string Line :
         {"forces log.dat", "trace log.dat 0.Velocity", "forces lokomotywa.dat"}) {
        SCOPED_TRACE(Line);
        const TRun Result = RunFromStdin(Loco + Line + "\n");
        EXPECT_EQ(Result.Status, 2);
        EXPECT_NE(Result.Err.find("is a log of the bench"), std::string::npos) << Result.Err;
        ExpectWholeFiniteLog(File("log.dat"), 3);
    }
}

// No output over an input: a trace or report onto the running script or a
// loaded file (by its name or another name of it) is a script error, and
// the file keeps what it held.
TEST_F(ConsoleHardening, TraceAndForcesRefuseTheRunsInputs)
{
    WriteFile(Dir / "Loco.chk", Example("ShuntingLoco"));
    fs::create_hard_link(Dir / "Loco.chk", Dir / "Same.chk");
    const std::string Loco = "load Loco.chk\nstart\ntick 3\n";
    for (const std::string Line : {"trace script.txt 0.Velocity", "forces script.txt",
                                   "trace ./Loco.chk 0.Velocity", "forces Same.chk"}) {
        SCOPED_TRACE(Line);
        const std::string Script = Loco + Line + "\n";
        const TRun Result = Run(Script);
        EXPECT_EQ(Result.Status, 2);
        EXPECT_NE(Result.Err.find("is read by this run"), std::string::npos) << Result.Err;
        EXPECT_EQ(File("script.txt"), Script);
        EXPECT_EQ(File("Loco.chk"), Example("ShuntingLoco"));
    }
}

int ExitStatusOf(pid_t Child);

// Two logs that are one file (hard links), or a folder whose log.dat another
// bench holds: the log is refused with a message, and nothing of the other
// is emptied or mixed.
TEST_F(ConsoleHardening, LogsThatAreAnotherFileAreRefused)
{
    const std::string Script = "driverlog on\nload " + Examples +
                               "ShuntingLoco.chk\nstart\npress AI\ntick 10\n";
    WriteFile(Dir / "log.dat", "precious\n");
    fs::create_hard_link(Dir / "log.dat", Dir / "lokomotywa.dat");
    const TRun Linked = Run(Script);
    EXPECT_EQ(Linked.Status, 4);
    EXPECT_NE(Linked.Err.find("cannot create log.dat"), std::string::npos) << Linked.Err;
    EXPECT_NE(Linked.Err.find("cannot create lokomotywa.dat"), std::string::npos) << Linked.Err;
    EXPECT_EQ(File("log.dat"), "precious\n");
    fs::remove(Dir / "lokomotywa.dat");
    fs::remove(Dir / "log.dat");

    // A first bench runs on; the second one in its folder does not start.
    WriteFile(Dir / "long.txt", "load " + Examples + "ShuntingLoco.chk\nstart\ntick 100000000\n");
    const pid_t First = ::fork();
    if (First == 0) {
        const int Null = ::open("/dev/null", O_RDWR);
        ::dup2(Null, STDOUT_FILENO);
        ::dup2(Null, STDERR_FILENO);
        ::execl(TORMOLA_CONSOLE, TORMOLA_CONSOLE, "long.txt", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(First, 0);
    // The size, not the text: a log that grows while it is read is never read
    // to its end.
    const auto LogSize = [&] {
        std::error_code Error;
        const std::uintmax_t Size = fs::file_size(Dir / "log.dat", Error);
        return Error ? std::uintmax_t{0} : Size;
    };
    for (int Wait = 0; Wait < 2000 && LogSize() < std::uintmax_t{50} * 123; ++Wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const TRun Second = Run(Script);
    ::kill(First, SIGTERM);
    EXPECT_EQ(ExitStatusOf(First), 128 + SIGTERM);
    EXPECT_EQ(Second.Status, 4);
    EXPECT_NE(Second.Err.find("message: log.dat of this folder is in use by another bench "
                              "(process " +
                              std::to_string(First) + ")"),
              std::string::npos)
        << Second.Err;
    EXPECT_FALSE(fs::exists(Dir / "lokomotywa.dat"));
    const std::string Log = File("log.dat");
    ExpectWholeFiniteLog(Log, Log.size() / 123);
}

// A trace of a vehicle that the train does not have when Start fixes it is
// a script error at Start.
TEST_F(ConsoleHardening, ATraceOfAVehicleBeyondTheTrainFailsAtStart)
{
    const std::string Loco = "load " + Examples + "ShuntingLoco.chk\n";
    const TRun Result = Run(Loco + "trace t.csv 0.Velocity 3.Velocity\nstart\ntick 3\n");
    EXPECT_EQ(Result.Status, 2);
    EXPECT_EQ(
        Result.Err,
        "tormola-console: line 3: trace \"t.csv\" names 3.Velocity, but the train has 1 vehicle\n");
    // "last" always names a vehicle of the train.
    EXPECT_EQ(Run(Loco + "trace t.csv last.Velocity\nstart\ntick 3\n").Status, 0);
}

// ---------------------------------------------------------------------------
// Only regular files are read or written

TEST_F(ConsoleHardening, ScriptsThatAreNoRegularFileAreRefused)
{
    ASSERT_EQ(::mkfifo((Dir / "fifo.txt").c_str(), 0600), 0);
    fs::create_directory(Dir / "dir.txt");
    for (const std::string Script : {"fifo.txt", "dir.txt", "/dev/zero"}) {
        SCOPED_TRACE(Script);
        const TRun Result = RunConsole(Script);
        EXPECT_EQ(Result.Status, 1);
        EXPECT_EQ(Result.Err, "tormola-console: cannot read " + Script + ": not a regular file\n");
        EXPECT_FALSE(fs::exists(Dir / "log.dat"));
    }
}

// A characteristics file that is a FIFO, a device or a directory, or is
// larger than 16 MiB, is refused at once as a file that cannot be opened.
TEST_F(ConsoleHardening, CharacteristicsFilesThatAreNoRegularFileAreRefused)
{
    ASSERT_EQ(::mkfifo((Dir / "Fifo.chk").c_str(), 0600), 0);
    fs::create_directory(Dir / "Dir.chk");
    WriteFile(Dir / "Huge.chk", "");
    fs::resize_file(Dir / "Huge.chk", std::uintmax_t{17} * 1024 * 1024);  // sparse: no disk needed
    for (const std::string File : {"Fifo.chk", "Dir.chk", "Huge.chk"}) {
        SCOPED_TRACE(File);
        const TRun Result = Run("load " + File + "\nshow Label1\n");
        EXPECT_EQ(Result.Status, 0) << Result.Err;
        EXPECT_EQ(Result.Field("Label1"), "-8 0");
        const TRun Check = RunConsole("--check " + File);
        EXPECT_EQ(Check.Status, 1);
        EXPECT_NE(Check.Out.find("error -8 at line 0: "), std::string::npos) << Check.Out;
    }
    // A device is refused at once, not read for ever.
    const TRun Zero = RunConsole("--check /dev/zero");
    EXPECT_EQ(Zero.Status, 1);
    EXPECT_EQ(Zero.Out,
              "/dev/zero: error -8 at line 0: \"/dev/zero\" cannot be opened: it is not a regular "
              "file (a directory, a FIFO or a device).\n");
}

// A link or a FIFO planted where a log goes is neither followed nor
// waited for: the log is reported and the run goes on without it.
TEST_F(ConsoleHardening, LogsAreNotWrittenThroughLinksOrIntoFifos)
{
    const std::string Script = "driverlog on\nload " + Examples +
                               "ShuntingLoco.chk\nstart\ntick 100\n"
                               "trace t.csv 0.Velocity\nforces f.csv\ntick 5\n";
    struct TCase {
        const char* Name;
        const char* Planted;  // where
        bool Fifo;            // a FIFO there, else a link to target.txt
        const char* Message;
    };
    const TCase Cases[] = {
        {"log.dat linked", "log.dat", false, "message: I/O error: cannot create log.dat"},
        {"log.dat a FIFO", "log.dat", true, "message: I/O error: cannot create log.dat"},
        {"driver log linked", "lokomotywa.dat", false,
         "message: I/O error: cannot create lokomotywa.dat"},
        {"trace linked", "t.csv", false, "cannot create trace file \"t.csv\""},
        {"report linked", "f.csv", false, "cannot write \"f.csv\""},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        for (const char* Name : {"log.dat", "lokomotywa.dat", "t.csv", "f.csv", "target.txt"})
            fs::remove(Dir / Name);
        WriteFile(Dir / "target.txt", "precious\n");
        if (C.Fifo)
            ASSERT_EQ(::mkfifo((Dir / C.Planted).c_str(), 0600), 0);
        else
            fs::create_symlink("target.txt", Dir / C.Planted);
        const TRun Result = Run(Script);
        EXPECT_NE(Result.Status, 0);
        EXPECT_NE(Result.Err.find(C.Message), std::string::npos) << Result.Err;
        EXPECT_EQ(File("target.txt"), "precious\n");
    }
}

// ---------------------------------------------------------------------------
// No data lost, no failure reported as success

// A full disk: log.dat keeps its complete lines and no torn one, and the
// run ends with the status of a failed write.
TEST_F(ConsoleHardening, AFullDiskLeavesNoTornLine)
{
    WriteFile(Dir / "script.txt", "load " + Examples + "ShuntingLoco.chk\nstart\ntick 100\n");
    TRun Result;
    {
        const test_util::TFileSizeLimit FullDisk(40 * 123 + 60);
        ASSERT_TRUE(FullDisk.Set);
        Result = RunConsole("script.txt");
    }
    EXPECT_EQ(Result.Status, 4) << Result.Err;
    EXPECT_EQ(Result.Err, "message: I/O error: cannot write log.dat\n");
    ExpectWholeFiniteLog(File("log.dat"), 40);
}

// Runs the console on script.txt in the background, with its standard
// output into a pipe whose reading end is closed when ClosedOutput is set.
pid_t StartConsole(const fs::path& Dir, bool ClosedOutput)
{
    int Pipe[2] = {-1, -1};
    if (ClosedOutput && ::pipe(Pipe) != 0) return -1;
    // The reading end goes before the child starts, so that no write of the
    // child can ever reach a reader.
    if (ClosedOutput) ::close(Pipe[0]);
    const pid_t Child = ::fork();
    if (Child == 0) {
        if (::chdir(Dir.c_str()) != 0) ::_exit(120);
        const int Null = ::open("/dev/null", O_RDWR);
        const int Err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(Null, STDIN_FILENO);
        ::dup2(ClosedOutput ? Pipe[1] : Null, STDOUT_FILENO);
        ::dup2(Err, STDERR_FILENO);
        ::execl(TORMOLA_CONSOLE, TORMOLA_CONSOLE, "script.txt", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (ClosedOutput) ::close(Pipe[1]);
    return Child;
}

int ExitStatusOf(pid_t Child)
{
    int Raw = 0;
    if (::waitpid(Child, &Raw, 0) != Child) return -1;
    return WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1;
}

// SIGINT, SIGTERM and SIGHUP in the middle of a run press Close, so the
// logs are complete, and the console exits with 128 + the signal.
TEST_F(ConsoleHardening, ASignalPressesCloseThenEndsTheRun)
{
    WriteFile(Dir / "script.txt", "driverlog on\nload " + Examples +
                                      "ShuntingLoco.chk\nstart\npress AI\ntick 100000000\n");
    for (const int Signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(Signal);
        fs::remove(Dir / "log.dat");
        const pid_t Child = StartConsole(Dir, false);
        ASSERT_GT(Child, 0);
        // Some hundred lines into the run.
        for (int Wait = 0; Wait < 2000; ++Wait) {
            std::error_code Ec;
            if (fs::exists(Dir / "log.dat") &&
                fs::file_size(Dir / "log.dat", Ec) > std::uintmax_t{200} * 123)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(::kill(Child, Signal), 0);
        EXPECT_EQ(ExitStatusOf(Child), 128 + Signal);
        bool Torn = false;
        const std::vector<std::string> Lines = CrLfLines(File("log.dat"), Torn);
        EXPECT_FALSE(Torn);
        EXPECT_GT(Lines.size(), 200u);
        for (const std::string& Line : Lines) ASSERT_EQ(Line.size(), 121u);
        // The driver's log was closed too: it ends with a whole line.
        const std::string DriverLog = File("lokomotywa.dat");
        ASSERT_GE(DriverLog.size(), 2u);
        EXPECT_EQ(DriverLog.substr(DriverLog.size() - 2), "\r\n");
        EXPECT_NE(File("err.txt").find("stopped by signal"), std::string::npos);
    }
}

// A standard output that is closed or full is a failed write: the run
// stops there, Close is pressed, and the status is not 0.
TEST_F(ConsoleHardening, AClosedOrFullStandardOutputIsAFailedWrite)
{
    WriteFile(Dir / "script.txt", "load " + Examples +
                                      "ShuntingLoco.chk\nstart\n"
                                      "tick 10\nshow\ntick 10\nshow\ntick 10\nshow\n");
    const pid_t Child = StartConsole(Dir, true);
    ASSERT_GT(Child, 0);
    EXPECT_EQ(ExitStatusOf(Child), 4);
    EXPECT_NE(File("err.txt").find("standard output cannot be written"), std::string::npos);
    ExpectWholeFiniteLog(File("log.dat"), 10);

    if (fs::exists("/dev/full")) {
        const std::string Command = "cd '" + Dir.string() + "' && '" + TORMOLA_CONSOLE +
                                    "' script.txt > /dev/full 2> err.txt";
        const int Raw = std::system(Command.c_str());
        EXPECT_EQ(WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1, 4);
        ExpectWholeFiniteLog(File("log.dat"), 10);
    }
}

// A word that looks like an option but is none, or more than one script, is
// a wrong command line: status 2 with the usage text, and no file is read.
TEST_F(ConsoleHardening, AWrongCommandLineIsAUsageError)
{
    WriteFile(Dir / "script.txt", "tick 1\n");
    for (const std::string Args :
         {"--bogus", "-x", "script.txt script.txt", "--bogus script.txt"}) {
        SCOPED_TRACE(Args);
        const TRun Result = RunConsole(Args);
        EXPECT_EQ(Result.Status, 2);
        EXPECT_NE(Result.Err.find("usage: tormola-console"), std::string::npos) << Result.Err;
        EXPECT_FALSE(fs::exists(Dir / "log.dat"));
    }
    EXPECT_NE(RunConsole("--bogus").Err.find("unknown option --bogus"), std::string::npos);
}

// Symbolic links that lead round in a loop are named as such, not as a file
// of the wrong kind.
TEST_F(ConsoleHardening, ALoopOfLinksIsNamedAsSuch)
{
    fs::create_symlink("B.chk", Dir / "A.chk");
    fs::create_symlink("A.chk", Dir / "B.chk");
    const TRun Check = RunConsole("--check A.chk");
    EXPECT_EQ(Check.Status, 1);
    EXPECT_EQ(Check.Out,
              "A.chk: error -8 at line 0: \"A.chk\" cannot be opened: its symbolic links lead "
              "round in a loop and never reach a file.\n");
}

// The track's settings take physical values only.
TEST_F(ConsoleHardening, TrackSettingsTakePhysicalRangesOnly)
{
    const std::string Loco = "load " + Examples + "ShuntingLoco.chk\nstart\ntick 2\n";
    const TRun Steep = Run("track gradient 1000\n" + Loco);
    EXPECT_EQ(Steep.Status, 2);
    EXPECT_EQ(Steep.Err,
              "tormola-console: line 1: track gradient 1000 is outside -100 to 100 per mille\n");
    EXPECT_FALSE(fs::exists(Dir / "log.dat"));
    EXPECT_EQ(Run("track gradient -100\n" + Loco).Status, 0);
}

// Every exit status of a run, each for what it says.
TEST_F(ConsoleHardening, ExitStatuses)
{
    const std::string Loco = "load " + Examples + "ShuntingLoco.chk\n";
    // A 1 t wagon between a locomotive and a coach: its couplings cannot
    // follow the 20 ms step.
    WriteFile(Dir / "Light.chk", Changed("FreightWagon", "M=25000", "M=1000"));
    struct TCase {
        const char* Name;
        std::string Script;  // empty: no script file
        int Status;
    };
    const TCase Cases[] = {
        {"a complete run", Loco + "start\ntick 5\n", 0},
        {"the script cannot be read", "", 1},
        {"a script error", Loco + "start\npress Q\n", 2},
        {"the model diverged",
         "edit1 7\nload " + Examples + "ElectricLoco.chk\nload Light.chk\nload " + Examples +
             "Coach.chk\nstart\npress AI\ntick 300\n",
         3},
        {"a report that cannot be created is a script error",
         Loco + "start\ntick 5\nforces no-such-dir/f.csv\n", 2},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        fs::remove(Dir / "script.txt");
        if (!C.Script.empty()) WriteFile(Dir / "script.txt", C.Script);
        EXPECT_EQ(RunConsole("script.txt").Status, C.Status);
    }
}

}  // namespace
