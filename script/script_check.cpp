// The check of a script file before it runs: every line whose form is wrong
// whatever the bench's state (an unknown directive, caption, field or
// quantity, a malformed count, number or switch, a line after "close", a
// trace or report into a log of the bench) is a script error before
// start-up, so that such a script touches no file. What depends on the run
// (a vehicle that is not in the train yet) is checked when the line runs.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "analysis.h"
#include "protocol.h"
#include "quantities.h"
#include "script_check.h"
#include "script_runner.h"
#include "unit1.h"

namespace tormola {

namespace {

bool IsBlank(char C)
{
    return C == ' ' || C == '\t';
}

bool IsCount(const std::string& Text)
{
    std::uint64_t Value = 0;
    const char* End = Text.data() + Text.size();
    const auto [Ptr, Ec] = std::from_chars(Text.data(), End, Value);
    return !Text.empty() && Ec == std::errc() && Ptr == End;
}

bool IsNumber(const std::string& Text)
{
    if (Text.empty() || IsBlank(Text.front())) return false;
    char* End = nullptr;
    const double Value = std::strtod(Text.c_str(), &End);
    return End == Text.c_str() + Text.size() && std::isfinite(Value);
}

using TArgs = std::vector<std::string>;

// The form of one directive's arguments: success when it is right, else the
// script error.
struct TLineForm {
    const char* Verb;
    TResult (*Check)(const TArgs& Args);
};

TResult Malformed(std::string Text)
{
    return Failure(TFailure::Syntax, std::move(Text));
}

TResult NoArguments(const char* Verb, const TArgs& Args)
{
    return Args.empty() ? Succeeded() : Malformed(std::string(Verb) + " takes no arguments");
}

TResult OnOff(const char* Verb, const TArgs& Args)
{
    if (Args.size() == 1 && (Args[0] == "on" || Args[0] == "off")) return Succeeded();
    return Malformed(std::string(Verb) + " takes on or off");
}

TResult CheckPress(const TArgs& Args)
{
    std::uint64_t Count = 1;
    if (TResult Error = ParsePressCount(Args, Count); !Error) return Error;
    for (const TButtonSpec& Button : TForm1::Buttons())
        if (Args[0] == Button.Caption) return Succeeded();
    return Failure(TFailure::UnknownName, "no button with the caption \"" + Args[0] + "\"",
                   Args[0]);
}

TResult CheckTick(const TArgs& Args)
{
    if (!Args.empty() && Args[0] == "until") {
        TTickUntil Until;
        return ParseTickUntil(Args, Until);
    }
    if (Args.size() > 1) return Malformed("tick takes one count");
    if (Args.size() == 1 && !IsCount(Args[0]))
        return Malformed("malformed tick count \"" + Args[0] + "\"");
    return Succeeded();
}

TResult CheckShow(const TArgs& Args)
{
    for (const std::string& Name : Args)
        if (TResult Error = NameError(Name); !Error) return Error;
    return Succeeded();
}

// The words of echo, joined again: names of quantities and fields hold no blanks.
TResult CheckEcho(const TArgs& Args)
{
    std::string Text;
    for (const std::string& Word : Args) Text += Word + " ";
    return EchoError(Text);
}

TResult CheckPost(const TArgs& Args)
{
    const std::size_t N = Args.size();
    if (N != 2 && N != 3 && N != 4 && N != 7)
        return Malformed("post takes VEHICLE NAME [VALUE1 [VALUE2 [X Y Z]]]");
    if (!IsCount(Args[0])) return Malformed("malformed vehicle \"" + Args[0] + "\"");
    for (std::size_t I = 2; I < N; ++I)
        if (!IsNumber(Args[I])) return Malformed("malformed number \"" + Args[I] + "\"");
    return Succeeded();
}

TResult BenchLogRefused(const std::string& FileName)
{
    return Failure(TFailure::CheckFailed,
                   "\"" + FileName + "\" is a log of the bench; choose another file name",
                   FileName);
}

TResult CheckTrace(const TArgs& Args)
{
    if (Args.size() < 2) return Malformed("trace takes FILE [every N] QUANTITY ...");
    TTraceWords Words;
    if (TResult Error = ParseTraceWords(Args, Words); !Error) return Error;
    for (const std::string& Name : Words.Quantities) {
        TQuantity Quantity;
        if (TResult Error = ResolveQuantity(Name, Quantity); !Error) return Error;
    }
    return Succeeded();
}

TResult CheckForces(const TArgs& Args)
{
    if (Args.size() > 1) return Malformed("forces takes at most one FILE");
    return Succeeded();
}

const TLineForm LineForms[] = {
    {"start", [](const TArgs& A) { return NoArguments("start", A); }},
    {"close", [](const TArgs& A) { return NoArguments("close", A); }},
    {"autorelay", [](const TArgs& A) { return NoArguments("autorelay", A); }},
    {"press", CheckPress},
    {"tick", CheckTick},
    {"show", CheckShow},
    {"driverlog", [](const TArgs& A) { return OnOff("driverlog", A); }},
    {"failures", [](const TArgs& A) { return OnOff("failures", A); }},
    {"post", CheckPost},
    {"trace", CheckTrace},
    {"forces", CheckForces},
    {"echo", CheckEcho},
    {"help", [](const TArgs& A) { return NoArguments("help", A); }},
    {"quantities",
     [](const TArgs& A) {
         return A.size() > 1 ? Malformed("quantities takes at most one PATTERN") : Succeeded();
     }},
    {"track", TrackError},
    {"model", ModelError},
    {"result",
     [](const TArgs& A) {
         TResultWords Words;
         return ParseResultWords(A, Words);
     }},
};

// The file a trace or forces line of a well-formed count of words writes;
// none for another line.
const std::string* OutputFile(const TDirective& D)
{
    if ((D.Verb == "trace" && D.Args.size() >= 2) || (D.Verb == "forces" && D.Args.size() == 1))
        return &D.Args[0];
    return nullptr;
}

// The script error of one line, its line not yet set.
TResult LineError(const TDirective& D, const std::string& LogFolder, bool& SawClose,
                  std::vector<std::string>& Results)
{
    if (SawClose)
        return Failure(TFailure::WrongState, "\"Close\" has been pressed; no line may follow");
    if (!TScriptRunner::KnowsVerb(D.Verb))
        return Failure(TFailure::UnknownName, "unknown directive \"" + D.Verb + "\"", D.Verb);
    if (D.Verb == "close") SawClose = true;
    // Before the rest of the line: no output over a log of the bench, in
    // the folder the bench writes them into.
    if (const std::string* File = OutputFile(D);
        File != nullptr && IsBenchLogName(*File, LogFolder))
        return BenchLogRefused(*File);
    for (const TLineForm& Form : LineForms) {
        if (D.Verb != Form.Verb) continue;
        if (TResult Error = Form.Check(D.Args); !Error) return Error;
    }
    // A difference of results takes one given on an earlier line.
    if (D.Verb == "result") {
        if (D.Args.size() == 4 &&
            std::find(Results.begin(), Results.end(), D.Args[3]) == Results.end())
            return Failure(TFailure::UnknownName,
                           "no result \"" + D.Args[3] + "\" before this line", D.Args[3]);
        Results.push_back(D.Args[0]);
    }
    return Succeeded();
}

}  // namespace

TResult TScriptCheck::Line(const std::string& Text, int LineNumber)
{
    TDirective D;
    if (!ParseDirective(Text, LineNumber, D)) return Succeeded();
    TResult Error = LineError(D, LogFolder, SawClose, Results);
    if (!Error) Error.Line = LineNumber;
    return Error;
}

bool TScriptRunner::CheckLine(const std::string& Line, int LineNumber)
{
    Checked.LogFolder = Bench.LogFolder;
    TResult Error = Checked.Line(Line, LineNumber);
    if (Error) return true;
    LastError = std::move(Error);
    Note(LineNumber, LastError.Message);
    return false;
}

}  // namespace tormola
