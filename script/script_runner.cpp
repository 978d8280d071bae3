#include "script_runner.h"

#include "script_file.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ostream>

#include "ai_driver.h"
#include "analysis.h"
#include "mctools.h"
#include "quantities.h"
#include "unit1.h"

namespace tormola {

namespace {

bool IsBlank(char C)
{
    return C == ' ' || C == '\t';
}

std::vector<std::string> SplitWords(const std::string& Text)
{
    std::vector<std::string> Words;
    std::size_t I = 0;
    while (I < Text.size()) {
        while (I < Text.size() && IsBlank(Text[I])) ++I;
        const std::size_t Begin = I;
        while (I < Text.size() && !IsBlank(Text[I])) ++I;
        if (I > Begin) Words.push_back(Text.substr(Begin, I - Begin));
    }
    return Words;
}

// A count of ticks or a vehicle number: decimal digits only.
bool ParseCount(const std::string& Text, std::uint64_t& Value)
{
    if (Text.empty()) return false;
    const char* End = Text.data() + Text.size();
    const auto [Ptr, Ec] = std::from_chars(Text.data(), End, Value);
    return Ec == std::errc() && Ptr == End;
}

// A real of a posted command: the whole word must be a finite number.
bool ParseValue(const std::string& Text, double& Value)
{
    if (Text.empty() || IsBlank(Text.front())) return false;
    char* End = nullptr;
    Value = std::strtod(Text.c_str(), &End);
    return End == Text.c_str() + Text.size() && std::isfinite(Value);
}

}  // namespace

// The directives of a script, beside the operation each one runs.
const TScriptRunner::TVerb TScriptRunner::Verbs[] = {
    {"edit1", &TScriptRunner::Edit1},         {"load", &TScriptRunner::Load},
    {"start", &TScriptRunner::Start},         {"close", &TScriptRunner::Close},
    {"press", &TScriptRunner::Press},         {"autorelay", &TScriptRunner::AutoRelay},
    {"tick", &TScriptRunner::Tick},           {"show", &TScriptRunner::Show},
    {"driverlog", &TScriptRunner::DriverLog}, {"failures", &TScriptRunner::Failures},
    {"post", &TScriptRunner::Post},           {"trace", &TScriptRunner::Trace},
    {"forces", &TScriptRunner::Forces},       {"echo", &TScriptRunner::Echo},
    {"help", &TScriptRunner::Help},           {"quantities", &TScriptRunner::Quantities},
    {"track", &TScriptRunner::Track},         {"result", &TScriptRunner::Result},
    {"model", &TScriptRunner::Model},
};

bool TScriptRunner::KnowsVerb(const std::string& Verb)
{
    for (const TVerb& Known : Verbs)
        if (Verb == Known.Name) return true;
    return false;
}

std::vector<std::string> TScriptRunner::DirectiveNames()
{
    std::vector<std::string> Names;
    for (const TVerb& Verb : Verbs) Names.emplace_back(Verb.Name);
    return Names;
}

TScriptRunner::TScriptRunner(TForm1& Bench, TAnalysis& Analysis, std::ostream& Out,
                             std::ostream& Err)
    : Bench(Bench), Analysis(Analysis), Out(Out), Err(Err)
{
    // Physical events are noted as they happen, at the line that ran the tick.
    Bench.SetEventSink([this](const TBenchEvent& Event) { Note(CurrentLine, Event.Text()); });
    // So are the bench's notes on the controls and the driver.
    Bench.SetNoteSink([this](const std::string& Text) { Note(CurrentLine, Text); });
}

void TScriptRunner::StartUp()
{
    // No trace or report goes over the logs that start-up creates.
    Analysis.LogFolder = Bench.LogFolder;
    Bench.FormCreate();
}

bool TScriptRunner::Closed() const
{
    return Bench.Closed;
}

bool ParseDirective(const std::string& Line, int LineNumber, TDirective& D)
{
    D.LineNumber = LineNumber;
    std::size_t I = 0;
    while (I < Line.size() && IsBlank(Line[I])) ++I;
    if (I == Line.size() || Line[I] == '#') return false;
    const std::size_t VerbBegin = I;
    while (I < Line.size() && !IsBlank(Line[I])) ++I;
    D.Verb = Line.substr(VerbBegin, I - VerbBegin);
    // The single blank after the verb separates it from the verbatim rest.
    if (I < Line.size()) D.Rest = Line.substr(I + 1);
    D.Args = SplitWords(D.Rest);
    return true;
}

bool TScriptRunner::RunLine(const std::string& Line, int LineNumber)
{
    LastRefused = false;
    LastError = Succeeded();
    UntilFailed = false;
    CurrentLine = LineNumber;
    TDirective D;
    if (!ParseDirective(Line, LineNumber, D)) return true;

    // Once the window has been closed there is nothing left to drive.
    if (Bench.Closed)
        return Fail(D, TFailure::WrongState, "\"Close\" has been pressed; no line may follow");
    for (const TVerb& Verb : Verbs)
        if (D.Verb == Verb.Name) return (this->*Verb.Run)(D);
    return Fail(D, Failure(TFailure::UnknownName, "unknown directive \"" + D.Verb + "\"", D.Verb));
}

void TScriptRunner::Finish()
{
    EndScript();
    if (!Bench.Closed) Bench.Button2Click();
    Analysis.Close(Err);
    Out.flush();
}

bool TScriptRunner::Fail(const TDirective& D, TResult Error)
{
    Error.Line = D.LineNumber;
    LastError = std::move(Error);
    Note(D, LastError.Message);
    return false;
}

void TScriptRunner::Note(const TDirective& D, const std::string& Text)
{
    Note(D.LineNumber, Text);
}

void TScriptRunner::Note(int LineNumber, const std::string& Text)
{
    Err << ScriptNoteText(ProgramName, LineNumber, Text);
    Err.flush();
}

bool TScriptRunner::NoArguments(const TDirective& D)
{
    if (D.Args.empty()) return true;
    return Fail(D, TFailure::Syntax, D.Verb + " takes no arguments");
}

bool TScriptRunner::Usable(const TDirective& D, const std::string& ControlName,
                           const std::string& Caption)
{
    if (Bench.ControlEnabled(ControlName)) return true;
    // A click on a disabled widget does nothing.
    LastRefused = true;
    Note(D, Caption + " is disabled");
    return false;
}

bool TScriptRunner::OnOff(const TDirective& D, bool& State)
{
    if (D.Args.size() == 1 && D.Args[0] == "on") {
        State = true;
        return true;
    }
    if (D.Args.size() == 1 && D.Args[0] == "off") {
        State = false;
        return true;
    }
    return Fail(D, TFailure::Syntax, D.Verb + " takes on or off");
}

bool TScriptRunner::Edit1(const TDirective& D)
{
    if (Usable(D, "Edit1", "Edit1")) Bench.SetEdit1Text(D.Rest);
    return true;
}

bool TScriptRunner::Load(const TDirective& D)
{
    if (!Usable(D, "Button1", "Load")) return true;
    // The file-open dialog returns FILE; without it the dialog is cancelled
    // and keeps its previous file name. The dialog only opens once Edit1
    // holds a coupling type, so a refused Load keeps the previous name too.
    const int Slot = Bench.Train.VehicleCount;
    if (D.Rest.empty()) {
        Bench.Button1Click();
    } else {
        Bench.Button1Click(D.Rest);
        Analysis.NoteInput(D.Rest);
    }
    // The file the Load opened: its directory, type name and ".chk".
    if (Slot < MaxVehicles && Bench.Train.Vehicles[static_cast<std::size_t>(Slot)])
        Analysis.NoteInput(Bench.Train.Vehicles[static_cast<std::size_t>(Slot)]->ChkFileName);
    // A failed Load leaves the train as it was and disables Load; a Load
    // that Edit1 refused leaves Load enabled.
    if (Bench.Train.VehicleCount == Slot && !Bench.Closed && !Bench.CanLoad() && Slot < MaxVehicles)
        Note(D, "load " + Bench.OpenDialogFileName + " failed: " + LoadFailure(Slot));
    return true;
}

bool TScriptRunner::Start(const TDirective& D)
{
    if (!NoArguments(D)) return false;
    if (!Usable(D, "BStart", "Start")) return true;
    Bench.BStartClick();
    // The train is fixed now: a trace of a vehicle beyond it could never
    // be read.
    if (TResult Error = Analysis.TracedVehiclesExist(Bench.Train); !Error)
        return Fail(D, std::move(Error));
    return true;
}

bool TScriptRunner::Close(const TDirective& D)
{
    if (!NoArguments(D)) return false;
    Bench.Button2Click();
    return true;
}

bool TScriptRunner::Press(const TDirective& D)
{
    std::uint64_t Count = 1;
    if (TResult Error = ParsePressCount(D.Args, Count); !Error) return Fail(D, std::move(Error));
    for (const TButtonSpec& Button : TForm1::Buttons()) {
        if (D.Args[0] != Button.Caption) continue;
        // The buttons stay enabled until Close, which no press reaches.
        if (!Usable(D, Button.ControlName, Button.Caption)) return true;
        // The repeats stop at the first press that does nothing: the next
        // would find the same state. Only a first press that does nothing
        // is noted; the repeats of "press N- 40" end quietly at 0.
        for (std::uint64_t I = 0; I < Count; ++I) {
            const std::uint64_t Before = Bench.Refusals;
            Bench.QuietRefusals = I > 0;
            (Bench.*Button.Handler)();
            Bench.QuietRefusals = false;
            if (Bench.Refusals != Before) break;
        }
        return true;
    }
    return Fail(D, Failure(TFailure::UnknownName,
                           "no button with the caption \"" + D.Args[0] + "\"", D.Args[0]));
}

bool TScriptRunner::AutoRelay(const TDirective& D)
{
    if (!NoArguments(D)) return false;
    if (Usable(D, "CheckBox1", "Autorelay")) Bench.CheckBox1Click();
    return true;
}

bool TScriptRunner::Tick(const TDirective& D)
{
    if (!D.Args.empty() && D.Args[0] == "until") return TickUntil(D);
    std::uint64_t Count = 1;
    if (D.Args.size() > 1) return Fail(D, TFailure::Syntax, "tick takes one count");
    if (D.Args.size() == 1 && !ParseCount(D.Args[0], Count))
        return Fail(D, TFailure::Syntax, "malformed tick count \"" + D.Args[0] + "\"");
    if (!Usable(D, "Timer1", "Timer1")) return true;
    Booked = Count;
    if (!PacedTicks)
        while (RunBookedTick()) {}
    return true;
}

bool TScriptRunner::TickUntil(const TDirective& D)
{
    TTickUntil Condition;
    if (TResult Error = ParseTickUntil(D.Args, Condition); !Error) return Fail(D, std::move(Error));
    if (!Usable(D, "Timer1", "Timer1")) return true;
    // A vehicle beyond the fixed train can never be read.
    double Now = 0.0;
    if (TResult Error = ConditionValue(Bench, Condition, Now); !Error)
        return Fail(D, std::move(Error));
    // A condition that holds already needs no tick.
    Until = std::move(Condition);
    UntilLine = D.LineNumber;
    UntilFailed = false;
    if (UntilHolds(*Until)) {
        Until.reset();
        return true;
    }
    Booked = Until->MaxTicks;
    if (PacedTicks) return true;
    while (RunBookedTick()) {}
    return !UntilFailed;
}

bool TScriptRunner::UntilHolds(const TTickUntil& Condition) const
{
    double Value = 0.0;
    return ConditionValue(Bench, Condition, Value) && Condition.Holds(Value);
}

void TScriptRunner::EndUntil()
{
    const TTickUntil Condition = *Until;
    Until.reset();
    Booked = 0;
    // The run stopped on the way (diverged, a signal): no max was reached.
    if (!Bench.Running() || (StopFlag != nullptr && *StopFlag != 0)) return;
    if (UntilHolds(Condition)) return;
    const std::string Text = "tick until " + Condition.ConditionText() + ": max " +
                             std::to_string(Condition.MaxTicks) + " ticks reached; " +
                             Condition.Name + " is " + NamedText(Condition.Name, -1);
    if (Condition.NoteAtMax) {
        Note(UntilLine, Text + "; the run goes on");
        return;
    }
    UntilFailed = true;
    LastError = Failure(TFailure::CheckFailed, Text, Condition.Name).At(UntilLine);
    Note(UntilLine, Text);
}

bool TScriptRunner::RunBookedTick()
{
    // Timer events stop arriving once the timer is off; a signal stops a
    // long tick line at the next tick.
    if (!Bench.Running() || (StopFlag != nullptr && *StopFlag != 0)) Booked = 0;
    if (Booked == 0) {
        if (Until) EndUntil();
        return false;
    }
    --Booked;
    RunTick();
    // The first tick the condition holds ends the booking.
    if (Until && (Booked == 0 || UntilHolds(*Until))) EndUntil();
    return true;
}

void TScriptRunner::RunTick()
{
    Bench.Timer1Timer();
    // A diverged tick stopped the run and wrote nothing.
    if (Bench.Train.Divergence) {
        Booked = 0;
        return;
    }
    Analysis.AfterTick(Bench.Train, Err);
}

bool TScriptRunner::Show(const TDirective& D)
{
    // Every name is checked first, so a bad line prints nothing.
    for (const std::string& Name : D.Args)
        if (TResult Error = NameError(Name); !Error) return Fail(D, std::move(Error));
    if (D.Args.empty())
        for (const std::string& Field : TForm1::FieldNames())
            Out << Field << '\t' << Bench.FieldText(Field) << '\n';
    for (const std::string& Name : D.Args) Out << Name << '\t' << NamedText(Name, -1) << '\n';
    Out.flush();
    return true;
}

bool TScriptRunner::DriverLog(const TDirective& D)
{
    bool On = Bench.DriverLogOn();
    if (!OnOff(D, On)) return false;
    // The driver's log is created by Start; switched on later there is no
    // file to write to.
    if (On && !Bench.DriverLogOn() && Bench.Running()) {
        Note(
            D,
            "driverlog on must come before start: the driver's log is created at Start; it stays off");
        return true;
    }
    Bench.SetDriverLog(On);
    return true;
}

bool TScriptRunner::Failures(const TDirective& D)
{
    bool On = false;
    if (!OnOff(D, On)) return false;
    Bench.SetRandomFailures(On);
    return true;
}

bool TScriptRunner::Post(const TDirective& D)
{
    const std::size_t N = D.Args.size();
    if (N != 2 && N != 3 && N != 4 && N != 7)
        return Fail(D, TFailure::Syntax, "post takes VEHICLE NAME [VALUE1 [VALUE2 [X Y Z]]]");
    std::uint64_t Vehicle = 0;
    if (!ParseCount(D.Args[0], Vehicle))
        return Fail(D, TFailure::Syntax, "malformed vehicle \"" + D.Args[0] + "\"");
    // The blank locomotive exists from start-up on, so 0 is always there.
    const std::uint64_t Vehicles = Bench.Train.VehicleCount > 0 ? Bench.Train.VehicleCount : 1;
    if (Vehicle >= Vehicles || !Bench.Train.Vehicles[Vehicle])
        return Fail(D, TFailure::OutOfRange, "no vehicle " + D.Args[0] + " in the train");
    double Values[5] = {0.0, 0.0, 0.0, 0.0, 0.0};  // Value1, Value2, X, Y, Z
    for (std::size_t I = 2; I < N; ++I)
        if (!ParseValue(D.Args[I], Values[I - 2]))
            return Fail(D, TFailure::Syntax, "malformed number \"" + D.Args[I] + "\"");
    TLocation Location;
    Location.X = Values[2];
    Location.Y = Values[3];
    Location.Z = Values[4];
    Bench.Train.Vehicles[Vehicle]->PostCommand(D.Args[1], Values[0], Values[1], Location);
    return true;
}

bool TScriptRunner::Trace(const TDirective& D)
{
    if (TResult Error = Analysis.Trace(Bench.Train, Bench.Running(), D.Args, Err); !Error)
        return Fail(D, std::move(Error));
    return true;
}

bool TScriptRunner::Result(const TDirective& D)
{
    TResultWords Words;
    if (TResult Error = ParseResultWords(D.Args, Words); !Error) return Fail(D, std::move(Error));
    double Figure = 0.0;
    if (TResult Error = ConditionValue(Bench, Words.Quantity, Figure); !Error)
        return Fail(D, std::move(Error));
    if (!Words.Minus.empty()) {
        const std::optional<double> Earlier = Analysis.Result(Words.Minus);
        if (!Earlier)
            return Fail(D,
                        Failure(TFailure::UnknownName,
                                "no result \"" + Words.Minus + "\" before this line", Words.Minus));
        Figure = DifferenceAsWritten(Figure, *Earlier);
    }
    Analysis.SetResult(Words.Name, Figure);
    return true;
}

bool TScriptRunner::Forces(const TDirective& D)
{
    std::string Report;
    if (TResult Error = Analysis.Forces(Bench.Train, D.Args, Report, Err); !Error)
        return Fail(D, std::move(Error));
    if (D.Args.empty()) {
        Out << Report;
        Out.flush();
    }
    return true;
}

}  // namespace tormola
