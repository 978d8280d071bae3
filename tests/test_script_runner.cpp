// The console's script runner inside the test process: it writes only to
// the streams it is given, and the switches a script flips are its bench's
// own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis.h"
#include "file_size_limit.h"
#include "mctools.h"
#include "scratch_dir.h"
#include "script_runner.h"
#include "unit1.h"

using namespace tormola;

namespace {

using test_util::TFileSizeLimit;

const std::string TinyLoco = std::string(TORMOLA_SOURCE_DIR) + "/tests/e2e/TinyLoco.chk";
// A Cape-gauge locomotive: on the standard gauge it derails in its first tick.
const std::string CapeLoco = std::string(TORMOLA_SOURCE_DIR) +
                             "/tests/fixtures/events/CapeLoco.chk";

// Takes over a standard stream for its lifetime and keeps what is written
// to it.
class TCapturedStream {
public:
    explicit TCapturedStream(std::ostream& Stream)
        : Stream(Stream), Previous(Stream.rdbuf(Kept.rdbuf()))
    {
    }
    ~TCapturedStream() { Stream.rdbuf(Previous); }
    TCapturedStream(const TCapturedStream&) = delete;
    TCapturedStream& operator=(const TCapturedStream&) = delete;

    std::string Text() const { return Kept.str(); }

private:
    std::ostream& Stream;
    std::ostringstream Kept;
    std::streambuf* Previous;
};

std::vector<std::string> LinesOf(const std::string& Text)
{
    std::vector<std::string> Lines;
    std::istringstream In(Text);
    for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);
    return Lines;
}

TEST(ScriptRunner, WritesOnlyToTheStreamsItIsGiven)
{
    const TScratchDir Scratch;
    const TCapturedStream StdOut(std::cout);
    const TCapturedStream StdErr(std::cerr);
    std::ostringstream Out;
    std::ostringstream Err;
    {
        TForm1 Bench([&Err](const std::string& Text) { Err << "message: " << Text << '\n'; });
        TAnalysis Analysis;
        TScriptRunner Runner(Bench, Analysis, Out, Err);
        Runner.StartUp();
        int Line = 0;
        for (const std::string& Text :
             {"load " + TinyLoco, std::string("start"), std::string("trace t.csv 0.Velocity 0.X")})
            EXPECT_TRUE(Runner.RunLine(Text, ++Line)) << Text;
        {
            // The trace (and the log) can no longer be written after 4 kB.
            const TFileSizeLimit Limit(4096);
            if (!Limit.Set) GTEST_SKIP() << "the file size limit cannot be lowered here";
            EXPECT_TRUE(Runner.RunLine("tick 1000", ++Line));
        }
        for (const char* Text : {"show lczas", "forces"})
            EXPECT_TRUE(Runner.RunLine(Text, ++Line)) << Text;
        EXPECT_FALSE(Runner.RunLine("bogus", ++Line));
        Runner.Finish();
    }
    EXPECT_EQ(StdOut.Text(), "");
    EXPECT_EQ(StdErr.Text(), "");

    EXPECT_EQ(Out.str().rfind("lczas\t", 0), 0u) << Out.str();
    const std::vector<std::string> Errors = LinesOf(Err.str());
    EXPECT_EQ(std::count(Errors.begin(), Errors.end(),
                         "message: input/output error writing trace file \"t.csv\""),
              1)
        << Err.str();
    EXPECT_EQ(std::count(Errors.begin(), Errors.end(), "message: I/O error: cannot write log.dat"),
              1)
        << Err.str();
    EXPECT_EQ(Errors.back(), "tormola-console: line 7: unknown directive \"bogus\"") << Err.str();
}

// A runner on a bench of its own, in a scratch folder; what it writes is
// kept.
struct TRunnerRig {
    TScratchDir Scratch;
    std::ostringstream Out;
    std::ostringstream Err;
    TForm1 Bench;
    TAnalysis Analysis;
    TScriptRunner Runner{Bench, Analysis, Out, Err};
};

// The runner checks each line as it runs it, also where a front end has not
// checked the script as a whole first.
TEST(ScriptRunner, ALineWithAnErrorIsRefusedWhenItRuns)
{
    TRunnerRig Rig;
    TScriptRunner& Runner = Rig.Runner;
    Runner.StartUp();
    EXPECT_FALSE(Runner.RunLine("forces a.csv b.csv", 1));
    EXPECT_EQ(Rig.Err.str(), "tormola-console: line 1: forces takes at most one FILE\n");
    Runner.Finish();
    EXPECT_EQ(Rig.Out.str(), "");
}

// With the bench's logs in a folder of their own, trace and forces refuse
// the logs there, however spelt, both in the check before start-up and when
// the line runs; the same names in the working folder are files like any.
TEST(ScriptRunner, TraceAndForcesRefuseTheLogsWhereTheBenchWritesThem)
{
    struct Case {
        std::string Line;
        bool Refused;
        const char* Written;  // the file an accepted line writes
    };
    const Case Cases[] = {
        {"trace logs/log.dat 0.Velocity", true, nullptr},
        {"forces logs/./lokomotywa.dat", true, nullptr},
        {"forces logs/../logs/log.dat", true, nullptr},
        {"trace {root}/logs/log.dat 0.Velocity", true, nullptr},
        {"trace {root}/links/lokomotywa.dat 0.Velocity", true, nullptr},
        {"trace log.dat 0.Velocity", false, "log.dat"},
        {"forces ./lokomotywa.dat", false, "lokomotywa.dat"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Line);
        TRunnerRig Rig;
        const std::filesystem::path Root = std::filesystem::current_path();
        std::filesystem::create_directory("logs");
        std::filesystem::create_directory_symlink(Root / "logs", "links");
        std::string Line = C.Line;
        if (const std::size_t At = Line.find("{root}"); At != std::string::npos)
            Line.replace(At, 6, Root.string());
        Rig.Bench.LogFolder = "logs";
        EXPECT_EQ(Rig.Runner.CheckLine(Line, 4), !C.Refused);
        Rig.Runner.StartUp();
        int Number = 0;
        for (const std::string& Text :
             {"load " + TinyLoco, std::string("start"), std::string("tick 2")})
            EXPECT_TRUE(Rig.Runner.RunLine(Text, ++Number)) << Text;
        EXPECT_EQ(Rig.Runner.RunLine(Line, 4), !C.Refused);
        EXPECT_EQ(Rig.Err.str().find("is a log of the bench") != std::string::npos, C.Refused)
            << Rig.Err.str();
        if (!C.Refused) {
            EXPECT_TRUE(Rig.Runner.RunLine("tick", 5));
        }
        Rig.Runner.Finish();
        // The bench's log holds its ticks and nothing else.
        std::ifstream Log("logs/log.dat");
        std::string Row;
        int Rows = 0;
        while (std::getline(Log, Row)) {
            ++Rows;
            EXPECT_EQ(Row.find('['), std::string::npos) << Row;
        }
        EXPECT_EQ(Rows, C.Refused ? 2 : 3);
        if (C.Written != nullptr) {
            EXPECT_GT(std::filesystem::file_size(C.Written), 0u);
        }
    }
}

// An event is noted at the script line that ran its tick, the ticks a paced
// line booked included. Before the first line, and once the script has
// ended (after its last line or at a script error), the run is in the
// user's hands and an event is noted without a line.
TEST(ScriptRunner, EventsOutsideTheScriptsLinesAreNotedWithoutALine)
{
    const std::string Derailed = "t=0.02 s: vehicle 0 (CapeLoco): derailed: ";
    struct Case {
        const char* Name;
        std::vector<std::string> Lines;  // none: the bench is loaded and started by hand
        bool Paced;
        bool Ended;  // the script has ended before the tick
        std::string Note;
    };
    const Case Cases[] = {
        {"by hand, before any line", {}, false, false, "tormola-console: " + Derailed},
        {"after the last line",
         {"load " + CapeLoco, "start"},
         false,
         true,
         "tormola-console: " + Derailed},
        {"after a script error",
         {"load " + CapeLoco, "start", "bogus"},
         false,
         true,
         "tormola-console: " + Derailed},
        {"in the ticks a paced line booked",
         {"load " + CapeLoco, "start", "tick 50"},
         true,
         false,
         "tormola-console: line 3: " + Derailed},
        {"in a tick line",
         {"load " + CapeLoco, "start", "tick 50"},
         false,
         false,
         "tormola-console: line 3: " + Derailed},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TRunnerRig Rig;
        TForm1& Bench = Rig.Bench;
        TScriptRunner& Runner = Rig.Runner;
        const std::ostringstream& Err = Rig.Err;
        Runner.SetPacedTicks(C.Paced);
        Runner.StartUp();
        if (C.Lines.empty()) {
            Bench.Button1Click(CapeLoco);
            Bench.BStartClick();
        }
        int Line = 0;
        for (const std::string& Text : C.Lines) Runner.RunLine(Text, ++Line);
        if (C.Ended) Runner.EndScript();
        // The derailment is drawn: within a few ticks it comes.
        if (C.Paced) {
            while (Bench.Events.empty() && Runner.RunBookedTick()) {}
        } else {
            for (int Tick = 0; Tick < 50 && Bench.Events.empty(); ++Tick) Runner.RunTick();
        }
        ASSERT_FALSE(Bench.Events.empty()) << Err.str();
        const std::vector<std::string> Notes = LinesOf(Err.str());
        const auto Event = std::find_if(Notes.begin(), Notes.end(), [&](const std::string& N) {
            return N.find(Derailed) != std::string::npos;
        });
        ASSERT_NE(Event, Notes.end()) << Err.str();
        EXPECT_EQ(Event->substr(0, C.Note.size()), C.Note);
        Runner.Finish();
    }
}

// The switches are the bench's own: the vehicles of the bench that was
// switched see them, another bench of the process starts with both off.
TEST(ScriptRunner, SwitchesBelongToTheirBench)
{
    TRunnerRig Rig;
    TScriptRunner& Runner = Rig.Runner;
    Runner.StartUp();
    EXPECT_TRUE(Runner.RunLine("failures off", 1));
    EXPECT_TRUE(Runner.RunLine("driverlog on", 2));
    EXPECT_TRUE(Rig.Bench.Train.Vehicles[0]->Random->FailuresOff);
    EXPECT_TRUE(Rig.Bench.DriverLogOn());
    const TForm1 Other([](const std::string&) {});
    EXPECT_FALSE(Other.Train.Random->FailuresOff);
    EXPECT_FALSE(Other.DriverLogOn());
    Runner.Finish();
}

}  // namespace
