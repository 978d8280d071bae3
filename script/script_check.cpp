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

// The form of one directive's arguments: empty when it is right, else the
// script error.
struct TLineForm {
    const char* Verb;
    std::string (*Check)(const TArgs& Args);
};

std::string NoArguments(const char* Verb, const TArgs& Args)
{
    return Args.empty() ? std::string() : std::string(Verb) + " takes no arguments";
}

std::string OnOff(const char* Verb, const TArgs& Args)
{
    if (Args.size() == 1 && (Args[0] == "on" || Args[0] == "off")) return {};
    return std::string(Verb) + " takes on or off";
}

std::string CheckPress(const TArgs& Args)
{
    std::uint64_t Count = 1;
    std::string Error;
    if (!ParsePressCount(Args, Count, Error)) return Error;
    for (const TButtonSpec& Button : TForm1::Buttons())
        if (Args[0] == Button.Caption) return {};
    return "no button with the caption \"" + Args[0] + "\"";
}

std::string CheckTick(const TArgs& Args)
{
    if (!Args.empty() && Args[0] == "until") {
        TTickUntil Until;
        std::string Error;
        ParseTickUntil(Args, Until, Error);
        return Error;
    }
    if (Args.size() > 1) return "tick takes one count";
    if (Args.size() == 1 && !IsCount(Args[0])) return "malformed tick count \"" + Args[0] + "\"";
    return {};
}

std::string CheckShow(const TArgs& Args)
{
    for (const std::string& Name : Args)
        if (std::string Error = NameError(Name); !Error.empty()) return Error;
    return {};
}

// The words of echo, joined again: names of quantities and fields hold no blanks.
std::string CheckEcho(const TArgs& Args)
{
    std::string Text;
    for (const std::string& Word : Args) Text += Word + " ";
    return EchoError(Text);
}

std::string CheckPost(const TArgs& Args)
{
    const std::size_t N = Args.size();
    if (N != 2 && N != 3 && N != 4 && N != 7)
        return "post takes VEHICLE NAME [VALUE1 [VALUE2 [X Y Z]]]";
    if (!IsCount(Args[0])) return "malformed vehicle \"" + Args[0] + "\"";
    for (std::size_t I = 2; I < N; ++I)
        if (!IsNumber(Args[I])) return "malformed number \"" + Args[I] + "\"";
    return {};
}

std::string CheckTrace(const TArgs& Args)
{
    if (Args.size() < 2) return "trace takes FILE [every N] QUANTITY ...";
    if (IsBenchLogName(Args[0]))
        return "\"" + Args[0] + "\" is a log of the bench; choose another file name";
    TTraceWords Words;
    std::string Error;
    if (!ParseTraceWords(Args, Words, Error)) return Error;
    for (const std::string& Name : Words.Quantities) {
        TQuantity Quantity;
        if (!ResolveQuantity(Name, Quantity, Error)) return Error;
    }
    return {};
}

std::string CheckForces(const TArgs& Args)
{
    if (Args.size() > 1) return "forces takes at most one FILE";
    if (Args.size() == 1 && IsBenchLogName(Args[0]))
        return "\"" + Args[0] + "\" is a log of the bench; choose another file name";
    return {};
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
         return A.size() > 1 ? std::string("quantities takes at most one PATTERN") : std::string();
     }},
    {"track", TrackError},
    {"model", ModelError},
    {"result",
     [](const TArgs& A) {
         TResultWords Words;
         std::string Error;
         ParseResultWords(A, Words, Error);
         return Error;
     }},
};

}  // namespace

std::string TScriptCheck::Line(const std::string& Text, int LineNumber)
{
    TDirective D;
    if (!ParseDirective(Text, LineNumber, D)) return {};

    if (SawClose) return "\"Close\" has been pressed; no line may follow";
    if (!TScriptRunner::KnowsVerb(D.Verb)) return "unknown directive \"" + D.Verb + "\"";
    if (D.Verb == "close") SawClose = true;
    for (const TLineForm& Form : LineForms) {
        if (D.Verb != Form.Verb) continue;
        if (std::string Error = Form.Check(D.Args); !Error.empty()) return Error;
    }
    // A difference of results takes one given on an earlier line.
    if (D.Verb == "result") {
        if (D.Args.size() == 4 &&
            std::find(Results.begin(), Results.end(), D.Args[3]) == Results.end())
            return "no result \"" + D.Args[3] + "\" before this line";
        Results.push_back(D.Args[0]);
    }
    return {};
}

bool TScriptRunner::CheckLine(const std::string& Line, int LineNumber)
{
    const std::string Error = Checked.Line(Line, LineNumber);
    if (Error.empty()) return true;
    LastError = Error;
    Note(LineNumber, Error);
    return false;
}

}  // namespace tormola
