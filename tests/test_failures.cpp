// How the bench reports a failure: its kind, the name it concerns, its line
// and the text the front ends show, for failures of script files, of script
// lines as they run and of characteristics files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "analysis.h"
#include "chk_lint.h"
#include "exit_status.h"
#include "scratch_dir.h"
#include "script_file.h"
#include "script_runner.h"
#include "unit1.h"

using namespace tormola;

namespace {

// The load line in the runner's test needs a path that works from the scratch folder too, so it is
// built on the source folder rather than on a relative name.
const std::string TinyLoco = std::string(TORMOLA_SOURCE_DIR) + "/tests/e2e/TinyLoco.chk";

// Each case goes through LoadScript alone, with no bench present, so all these failures, even the
// out-of-range voltage and the line after close, are found before a line has run.
TEST(Failures, AScriptFileThatCannotBePlayedSaysWhyAndWhere)
{
    // Stands before the first file is made, because the names below are relative and belong in the
    // scratch folder.
    const TScratchDir Scratch;
    std::filesystem::create_directory("folder");
    // Nothing ever writes to this fifo, and a plain open for reading waits for a writer, so a
    // loader that opened it before looking at its type would hang here instead of failing.
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    struct TCase {
        const char* Name;
        const char* Text;  // written to Name; nullptr: Name is made above or missing
        TFailure Code;
        const char* Key;
        // Counted from 1; 0 where the failure concerns the file as a whole.
        int Line;
        // 0 where no system error goes with the failure. The folder and the fifo get the same
        // wording but differ here: EISDIR against 0.
        int Errno;
        const char* Message;
        int Exit;
    };
    const TCase Cases[] = {
        {"missing.txt", nullptr, TFailure::CannotOpen, "missing.txt", 0, ENOENT,
         "cannot read missing.txt: No such file or directory", ExitUnreadable},
        {"folder", nullptr, TFailure::CannotOpen, "folder", 0, EISDIR,
         "cannot read folder: not a regular file", ExitUnreadable},
        {"fifo", nullptr, TFailure::CannotOpen, "fifo", 0, 0,
         "cannot read fifo: not a regular file", ExitUnreadable},
        {"count.txt", "start\n# a comment\ntick many\n", TFailure::Syntax, "", 3, 0,
         "malformed tick count \"many\"", ExitScriptError},
        {"verb.txt", "start\r\nfly away\r\n", TFailure::UnknownName, "fly", 2, 0,
         "unknown directive \"fly\"", ExitScriptError},
        {"quantity.txt", "\xEF\xBB\xBFshow 0.Velocty\r", TFailure::UnknownName, "0.Velocty", 1, 0,
         "unknown quantity \"0.Velocty\"; did you mean 0.Velocity?", ExitScriptError},
        {"track.txt", "track voltage 200000\n", TFailure::OutOfRange, "voltage", 1, 0,
         "track voltage 200000 is outside 0 to 100000 V", ExitScriptError},
        {"closed.txt", "close\nstart\n", TFailure::WrongState, "", 2, 0,
         "\"Close\" has been pressed; no line may follow", ExitScriptError},
        {"log.txt", "tick\nforces log.dat\n", TFailure::CheckFailed, "log.dat", 2, 0,
         "\"log.dat\" is a log of the bench; choose another file name", ExitScriptError},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Binary mode keeps the CR and LF bytes as the case spells them. The stream is a
        // temporary, closed at the end of this statement, so the text is on disk before LoadScript
        // reads it.
        if (C.Text != nullptr) std::ofstream(C.Name, std::ios::binary) << C.Text;
        const TLoadedScript Script = LoadScript(C.Name);
        EXPECT_EQ(Script.Result.Code, C.Code);
        EXPECT_EQ(Script.Result.Key, C.Key);
        EXPECT_EQ(Script.Result.Line, C.Line);
        EXPECT_EQ(Script.Result.Errno, C.Errno);
        EXPECT_EQ(Script.Result.Message, C.Message);
        EXPECT_EQ(Script.ExitStatus(), C.Exit);
    }
    // The front ends print the message after their name, and the line.
    EXPECT_EQ(LoadScript("count.txt").FailureText("tormola"),
              "tormola: line 3: malformed tick count \"many\"\n");
    EXPECT_EQ(LoadScript("fifo").FailureText("tormola-console"),
              "tormola-console: cannot read fifo: not a regular file\n");
}

// One runner and one bench serve all cases, so their order matters: the trace line may name
// vehicle 2 while the train is still empty, the load then adds a single vehicle, and only start
// finds that 2.Velocity does not exist.
TEST(Failures, TheRunnerKeepsTheFailureOfTheLineThatFailed)
{
    const TScratchDir Scratch;
    std::ostringstream Out;
    std::ostringstream Err;
    TForm1 Bench([](const std::string&) {});
    TAnalysis Analysis;
    TScriptRunner Runner(Bench, Analysis, Out, Err);
    Runner.StartUp();
    struct TCase {
        std::string Line;
        TFailure Code;
        const char* Key;
        const char* Message;
    };
    // Each line fails only as it runs, on the bench as the lines before
    // left it; the lines between them run.
    const TCase Cases[] = {
        {"post 3 Emergency_brake", TFailure::OutOfRange, "", "no vehicle 3 in the train"},
        {"show driver.VelDesired", TFailure::None, "", ""},
        {"result v driver.VelDesired", TFailure::WrongState, "driver.VelDesired",
         "driver.VelDesired has no value: the driver exists from Start on"},
        {"press Nowhere", TFailure::UnknownName, "Nowhere",
         "no button with the caption \"Nowhere\""},
        {"trace t.csv 0.SpeedKmh 2.Velocity", TFailure::None, "", ""},
        {"load " + TinyLoco, TFailure::None, "", ""},
        {"start", TFailure::OutOfRange, "2.Velocity",
         "trace \"t.csv\" names 2.Velocity, but the train has 1 vehicle"},
        {"tick until 0.SpeedKmh > 500 max 3", TFailure::CheckFailed, "0.SpeedKmh",
         "tick until 0.SpeedKmh > 500: max 3 ticks reached; 0.SpeedKmh is 0 km/h"},
    };
    int LineNumber = 0;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Line);
        ++LineNumber;
        EXPECT_EQ(Runner.RunLine(C.Line, LineNumber), C.Code == TFailure::None);
        const TResult& Error = Runner.Error();
        EXPECT_EQ(Error.Code, C.Code);
        EXPECT_EQ(Error.Key, C.Key);
        EXPECT_EQ(Error.Line, C.Code == TFailure::None ? 0 : LineNumber);
        EXPECT_EQ(Error.Message, C.Message);
    }
}

// A wagon that loads; the cases change one word of it.
const std::string Wagon =
    "Param. Category=train M=20000 Vmax=100\r\n"
    "Dimensions: L=14 H=4 W=3\r\n"
    "Wheels: D=0.9 Tw=1.435 Axle=2'2' Ad=0\r\n"
    "BuffCoupl. CType=Screw kC=1000 DmaxC=0.1 FmaxC=1000 kB=2000 DmaxB=0.1 FmaxB=2000 beta=0.5\r\n"
    "Brake: BrakeType=Knorr MaxBP=0.4 BCN=2 BCR=0.1 BCD=0.2 BCM=3\r\n"
    "Cntrl. BrakeSystem=Pneumatic BCPN=2\r\n"
    "-1 0.5 -1 10 Pneumatic\r\n0 0.5 -1 10 Pneumatic\r\n1 0.45 -1 10 Pneumatic\r\n"
    "2 0.4 -1 10 Pneumatic\r\n";

// Changes the first occurrence only, in a copy, so Wagon stays whole for the next case. From must
// occur in Text: otherwise find gives npos and replace throws std::out_of_range.
std::string Replaced(std::string Text, const std::string& From, const std::string& To)
{
    Text.replace(Text.find(From), From.size(), To);
    return Text;
}

TEST(Failures, ACharacteristicsFileNamesTheKeyAndWhereItStands)
{
    const TScratchDir Scratch;
    struct TCase {
        const char* What;
        std::string Text;  // empty: no file
        TFailure Code;
        const char* Key;
        int Line;
        // Counted from 1, at the first letter of the key and not at its value: "Dimensions: "
        // takes 12 characters, so "L=" stands at 13. It is 0 where the key is missing or the
        // finding has no place.
        int Column;
    };
    const TCase Cases[] = {
        {"it loads", Wagon, TFailure::None, "", 0, 0},
        {"no file", "", TFailure::CannotOpen, "Wagon.chk", 0, 0},
        // A finding of the check stands on no line: where reading stopped.
        {"the check refuses it", Replaced(Wagon, "BrakeSystem=Pneumatic", "BCPN=2"),
         TFailure::CheckFailed, "", 10, 0},
        {"a key missing", Replaced(Wagon, "M=20000 ", ""), TFailure::Syntax, "M=", 1, 0},
        {"a value that is no number", Replaced(Wagon, "L=14", "L=fourteen"), TFailure::Syntax,
         "L=", 2, 13},
        {"a count beyond its field", Replaced(Wagon, "BCM=3", "BCM=3 NBpA=256"),
         TFailure::OutOfRange, "NBpA=", 5, 62},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        // The cases share one file name; without this the "no file" case would find the wagon that
        // the case before it wrote.
        std::filesystem::remove("Wagon.chk");
        if (!C.Text.empty()) std::ofstream("Wagon.chk", std::ios::binary) << C.Text;
        const TChkReport Report = LintCharacteristicsFile("Wagon.chk");
        EXPECT_EQ(Report.Result.Code, C.Code) << Report.Result.Message;
        EXPECT_EQ(Report.Result.Key, C.Key);
        // The place and the printed report are compared only for files that were opened and
        // refused, so the zeros in the first two rows are not tested.
        if (C.Code == TFailure::None || C.Code == TFailure::CannotOpen) continue;
        EXPECT_EQ(Report.Result.Line, C.Line);
        EXPECT_EQ(Report.Result.Column, C.Column);
        // The sentence names the key, and the report the line.
        EXPECT_NE(Report.Result.Message.find(C.Key), std::string::npos) << Report.Result.Message;
        std::string Text;
        EXPECT_EQ(CheckCharacteristicsFile("Wagon.chk", Text), 1);
        // A search backwards from position 0 can match only at the start, so this demands that the
        // report begins with the sentence and lets more text follow.
        EXPECT_EQ(Text.rfind("error " + std::to_string(Report.Code) + " at line " +
                                 std::to_string(C.Line) + ": " + Report.Result.Message,
                             0),
                  0u)
            << Text;
    }
}

}  // namespace
