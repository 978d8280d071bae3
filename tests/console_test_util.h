// Shared set-up of the end-to-end runs of tormola-console: a fresh working
// directory for each test, a script written into it, and the run's exit
// status, standard output and error, and the fields its show lines printed.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench_test_util.h"

using namespace tormola;

namespace console_test {

// The note the console writes on standard error for script line Line.
inline std::string Note(int Line, const std::string& Text)
{
    return "tormola-console: line " + std::to_string(Line) + ": " + Text + "\n";
}

inline void WriteFile(const std::filesystem::path& Path, const std::string& Text)
{
    std::ofstream File(Path, std::ios::binary);
    File << Text;
}

// Lines ending in LF (the console's own output).
inline std::vector<std::string> LinesOf(const std::string& Text)
{
    std::vector<std::string> Lines;
    std::istringstream In(Text);
    for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);
    return Lines;
}

// Field and text pairs, as a show line prints them.
using TFieldTexts = std::vector<std::pair<std::string, std::string>>;

struct TRun {
    int Status = -1;
    std::string Out;
    std::string Err;
    // The lines of show, FIELD and text, in the order printed.
    TFieldTexts Shown;

    // The text of the field's last show; "<not shown>" when it was never shown.
    std::string Field(const std::string& Name) const
    {
        for (auto It = Shown.rbegin(); It != Shown.rend(); ++It)
            if (It->first == Name) return It->second;
        return "<not shown>";
    }
    // Every text the field showed, in order.
    std::vector<std::string> History(const std::string& Name) const
    {
        std::vector<std::string> Texts;
        for (const auto& [Field, Text] : Shown)
            if (Field == Name) Texts.push_back(Text);
        return Texts;
    }
};

// Checks each field's last shown text, under a trace line naming the field.
inline void ExpectFields(const TRun& Result, const TFieldTexts& Expected)
{
    for (const auto& [Field, Text] : Expected) {
        SCOPED_TRACE(Field);
        EXPECT_EQ(Result.Field(Field), Text);
    }
}

// The one way the tests run the console: "tormola-console ARGS" in WorkDir
// (the current directory when empty) with standard input from STDIN_FILE
// (relative to WorkDir); its output goes through out.txt and err.txt there.
inline TRun RunConsole(const std::string& Args, const std::string& StdinFile = "/dev/null",
                       const std::filesystem::path& WorkDir = {})
{
    const std::filesystem::path Dir = WorkDir.empty() ? std::filesystem::current_path() : WorkDir;
    const std::string Command = "cd '" + Dir.string() + "' && '" + std::string(TORMOLA_CONSOLE) +
                                "' " + Args + " < " + StdinFile + " > out.txt 2> err.txt";
    const int Raw = std::system(Command.c_str());
    TRun Result;
    Result.Status = WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1;
    Result.Out = bench_test::ReadWholeFile(Dir / "out.txt");
    Result.Err = bench_test::ReadWholeFile(Dir / "err.txt");
    for (const std::string& Line : LinesOf(Result.Out)) {
        const std::size_t Tab = Line.find('\t');
        if (Tab != std::string::npos)
            Result.Shown.emplace_back(Line.substr(0, Tab), Line.substr(Tab + 1));
    }
    return Result;
}

// A fresh working directory for each test; the console runs inside it.
class ConsoleTest : public ::testing::Test {
protected:
    // Runs the script as the console's argument.
    virtual TRun Run(const std::string& Script)
    {
        WriteFile(Dir / "script.txt", Script);
        return RunConsole("script.txt");
    }
    // Runs the script as the console's standard input.
    TRun RunFromStdin(const std::string& Script)
    {
        WriteFile(Dir / "script.txt", Script);
        return RunConsole("", "script.txt");
    }
    // Runs the script, which must end with status 0, and checks the fields it
    // showed last.
    void ExpectRunShows(const std::string& Script, const TFieldTexts& Expected)
    {
        const TRun Result = Run(Script);
        ASSERT_EQ(Result.Status, 0) << Result.Err;
        ExpectFields(Result, Expected);
    }
    std::string File(const std::string& Name) const
    {
        return bench_test::ReadWholeFile(Dir / Name);
    }

    bench_test::TScratchDir Scratch;
    const std::filesystem::path Dir = Scratch.Dir();
};

}  // namespace console_test
