// scripts/compare-logs: two builds' logs of the same long run compared byte
// for byte. Here the build is compared with itself over a few hundred
// ticks: the same logs must be found identical, the model as first written
// must be found different with a failing status, a wrong request must fail
// before any run, and no log may be left behind in the scratch folder.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace {

const std::string CompareLogs = TORMOLA_SOURCE_DIR "/scripts/compare-logs";
const std::string Build = std::filesystem::path(TORMOLA_CONSOLE).parent_path().parent_path();

std::string ReadFile(const std::filesystem::path& File)
{
    std::ifstream In(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

int Occurrences(const std::string& Text, const std::string& Part)
{
    int Count = 0;
    for (std::size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1))
        ++Count;
    return Count;
}

struct TCompareCase {
    const char* What;
    std::string Environment;  // before the command
    std::string NewBuild;
    int Status;
    std::vector<std::string> Shown;
    int Identical;  // lines "...: identical"
};

TEST(CompareLogs, FindsSameLogsIdenticalAndAnyDifferenceAFailure)
{
    TScratchDir Scratch;
    const std::string Short = "TMPDIR=" + Scratch.Dir().string() + " HOURS=0.005 ";
    const TCompareCase Cases[] = {
        {"the same build",
         Short + "VEHICLES='1 2'",
         Build,
         0,
         {"1 vehicles, 900 ticks:", "2 vehicles, 900 ticks:", "new/old", "all logs identical"},
         4},
        // As first written the train starts with its reservoirs filling:
        // the pipe's change parts from the second line on.
        {"the model as first written",
         Short + "AS_WRITTEN=1 VEHICLES='1 2'",
         Build,
         1,
         {"(model as-written)", "log.dat: DIFFERENT",
          "old line 2:", "new line 2:", "first differing column:", "the logs differ"},
         0},
        {"no run of no time", "HOURS=0", Build, 2, {"HOURS must be a positive number"}, 0},
        {"no count of vehicles", "VEHICLES='1 x'", Build, 2, {"'x' is no count of vehicles"}, 0},
        {"a build without a console", "", Scratch.Dir().string(), 1, {"is missing"}, 0},
    };
    for (const TCompareCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        const std::string Command = Case.Environment + " " + CompareLogs + " " + Build + " " +
                                    Case.NewBuild + " > compare.out 2>&1";
        const int Status = std::system(Command.c_str());
        const std::string Out = ReadFile("compare.out");
        ASSERT_TRUE(WIFEXITED(Status)) << Out;
        EXPECT_EQ(WEXITSTATUS(Status), Case.Status) << Out;
        for (const std::string& Part : Case.Shown)
            EXPECT_NE(Out.find(Part), std::string::npos) << Part << "\n" << Out;
        EXPECT_EQ(Occurrences(Out, ": identical"), Case.Identical) << Out;
        // The logs and their folders go once they are compared.
        for (const auto& Entry : std::filesystem::directory_iterator(Scratch.Dir()))
            EXPECT_EQ(Entry.path().filename(), "compare.out");
    }
}

}  // namespace
