// Fuzz target of the console's script runner: every input is a script, read
// and checked whole and then run line by line over a fresh bench, as the
// console runs a script file. It fails on a crash or a sanitizer report.
// The example vehicles lie in the working directory ("load Coach.chk").
//
// So that a run stays short and inside its scratch directory, a tick count
// and the max of a tick until are cut to 500 (at most 999 where a max is
// given) and a trace or report may only name a file there.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ai_driver.h"
#include "analysis.h"
#include "fuzz_scratch.h"
#include "script_runner.h"
#include "unit1.h"

using namespace tormola;

namespace {

constexpr std::uint64_t MostTicks = 500;

std::vector<std::string> Lines(const std::string& Text)
{
    std::vector<std::string> Result;
    std::string Line;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] != '\n' && Text[I] != '\r') {
            Line += Text[I];
            continue;
        }
        Result.push_back(Line);
        Line.clear();
        if (Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') ++I;
    }
    if (!Line.empty()) Result.push_back(Line);
    return Result;
}

// The words of a line as the runner splits them.
std::vector<std::string> Words(const std::string& Line)
{
    std::vector<std::string> Result;
    std::istringstream In(Line);
    for (std::string Word; In >> Word;) Result.push_back(Word);
    return Result;
}

// Keeps the run short and its files in the scratch directory.
bool Confined(std::string& Line)
{
    const std::vector<std::string> W = Words(Line);
    if (W.empty()) return true;
    if (W[0] == "tick" && W.size() == 2) {
        std::uint64_t Count = 0;
        for (const char C : W[1]) {
            if (C < '0' || C > '9') return true;  // malformed: the runner says so
            Count = Count * 10 + static_cast<std::uint64_t>(C - '0');
            if (Count > MostTicks) {
                Line = "tick " + std::to_string(MostTicks);
                return true;
            }
        }
    }
    // A tick until runs MostTicks at most.
    if (W[0] == "tick" && W.size() >= 2 && W[1] == "until") {
        const auto Max = std::find(W.begin(), W.end(), "max");
        if (Max == W.end()) {
            const auto Or = std::find(W.begin(), W.end(), "or");
            std::string Cut;
            for (auto It = W.begin(); It != W.end(); ++It)
                Cut += (It == Or ? " max " + std::to_string(MostTicks) + " " : " ") + *It;
            if (Or == W.end()) Cut += " max " + std::to_string(MostTicks);
            Line = Cut.substr(1);
        } else if (Max + 1 != W.end() && (Max + 1)->size() > 3) {
            std::string Cut;
            for (auto It = W.begin(); It != W.end(); ++It)
                Cut += " " + (It == Max + 1 ? std::to_string(MostTicks) : *It);
            Line = Cut.substr(1);
        }
        return true;
    }
    if ((W[0] == "trace" || W[0] == "forces") && W.size() >= 2 &&
        (W[1].find('/') != std::string::npos || W[1].starts_with('.')))
        return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    static TFuzzScratch Scratch;
    if (!Scratch.Ready) return 0;
    std::vector<std::string> Script = Lines(std::string(reinterpret_cast<const char*>(Data), Size));
    for (std::string& Line : Script)
        if (!Confined(Line)) return 0;

    std::ostringstream Out;
    std::ostringstream Err;
    TForm1 Bench([&](const std::string& Text) { Err << "message: " << Text << '\n'; });
    TAnalysis Analysis;
    TScriptRunner Runner(Bench, Analysis, Out, Err);
    for (std::size_t I = 0; I < Script.size(); ++I)
        if (!Runner.CheckLine(Script[I], static_cast<int>(I + 1))) return 0;
    Runner.StartUp();
    for (std::size_t I = 0; I < Script.size(); ++I)
        if (!Runner.RunLine(Script[I], static_cast<int>(I + 1))) break;
    Runner.Finish();
    return 0;
}
