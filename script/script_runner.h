// The console's script engine: runs directives, one line at a time, over the
// bench object, exactly as the window's events would reach it.
#pragma once

#include <csignal>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "protocol.h"
#include "result.h"
#include "script_check.h"

namespace tormola {

class TForm1;
class TAnalysis;

// The script errors of the directives for named output, for the check of a
// script before it runs and for the run alike: success when the words are
// right. A name of show or echo: a display field or a quantity of the
// registry.
TResult NameError(const std::string& Name);
// The text of echo: every {NAME} or {NAME:D} in it.
TResult EchoError(const std::string& Text);
// The words of `track SETTING VALUE`.
TResult TrackError(const std::vector<std::string>& Args);
// The words of `model as-written`.
TResult ModelError(const std::vector<std::string>& Args);

// One directive line, split: the verb, the text after the single blank that
// follows it (verbatim, for edit1 and load), and the blank-separated words
// after the verb.
struct TDirective {
    int LineNumber = 0;
    std::string Verb;
    std::string Rest;
    std::vector<std::string> Args;
};

// The directive of one script line: its verb, the verbatim rest after the
// single blank that follows the verb, and the rest's words. False for a blank
// line or a comment, which are skipped.
bool ParseDirective(const std::string& Line, int LineNumber, TDirective& D);

class TScriptRunner {
public:
    // Out receives what show and forces print; Err the notes and errors.
    TScriptRunner(TForm1& Bench, TAnalysis& Analysis, std::ostream& Out, std::ostream& Err);

    // Start-up of the bench; runs before the first line.
    void StartUp();
    // Runs one line of the script (LineNumber counts from 1, blank and
    // comment lines included). False after a script error, which has been
    // printed; the caller then ends the run with Finish.
    bool RunLine(const std::string& Line, int LineNumber);
    // The script has run its last line, or stopped at a script error: what
    // the bench notes from now on (the ticks of a run that goes on in the
    // user's hands) belongs to no line of it and is noted without one.
    void EndScript()
    {
        CurrentLine = 0;
        UntilFailed = false;
    }
    // End of the run: ends the script, presses "Close" unless it has been
    // pressed, and completes the analysis files.
    void Finish();

    bool Closed() const;
    // What the last line did beyond success: whether a disabled control
    // made it do nothing (a note was printed), and its script error (its
    // line, and the text printed after "line N: "; success when it had
    // none). For front ends that report each line in their own terms.
    bool Refused() const { return LastRefused; }
    const TResult& Error() const { return LastError; }

    // Checks a line before the run, without touching the bench: false after
    // printing the script error of an unknown directive or a malformed line.
    // Called for every line of a script file, in order, before StartUp.
    bool CheckLine(const std::string& Line, int LineNumber);
    // A flag set by a signal handler: a long tick stops at the next tick.
    void SetStopFlag(const volatile std::sig_atomic_t* Flag) { StopFlag = Flag; }

    // Pacing of the ticks by a front end with a timer of its own (the
    // window): once set, a tick line only books its ticks, and the front end
    // runs them with RunBookedTick as its timer fires, so that the user
    // watches the run. Without it, a tick line runs its ticks at once.
    void SetPacedTicks(bool Paced) { PacedTicks = Paced; }
    // Ticks booked by the last tick line and not yet run.
    std::uint64_t BookedTicks() const { return Booked; }
    // Runs one booked tick; false when none was left or the timer is off,
    // which drops the rest of the booking as the console would. The ticks
    // of a `tick until` end on the first tick its condition holds.
    bool RunBookedTick();
    // A `tick until` that reached its max without `or note`: the script
    // error has been printed (Error() holds it), and a front end that paces
    // the ticks ends the script as after a failed line.
    bool BookingFailed() const { return UntilFailed; }
    // One timer tick of the bench and the analysis after it.
    void RunTick();

    // How script errors and notes begin: "tormola-console: line 3: ...".
    std::string ProgramName = "tormola-console";

    // The directives, each with its words and a line on what it does, in
    // the order `help` lists them.
    struct THelpLine {
        const char* Usage;  // "tick [N]"
        const char* What;
    };
    static const std::vector<THelpLine>& HelpLines();
    static std::vector<std::string> DirectiveNames();
    static bool KnowsVerb(const std::string& Verb);

private:
    using TVerbHandler = bool (TScriptRunner::*)(const TDirective&);
    struct TVerb {
        const char* Name;
        TVerbHandler Run;
    };
    static const TVerb Verbs[];

    bool Edit1(const TDirective& D);
    bool Load(const TDirective& D);
    bool Start(const TDirective& D);
    bool Close(const TDirective& D);
    bool Press(const TDirective& D);
    bool AutoRelay(const TDirective& D);
    bool Tick(const TDirective& D);
    bool TickUntil(const TDirective& D);
    bool Result(const TDirective& D);
    bool Show(const TDirective& D);
    bool DriverLog(const TDirective& D);
    bool Failures(const TDirective& D);
    bool Post(const TDirective& D);
    bool Trace(const TDirective& D);
    bool Forces(const TDirective& D);
    // named_output.cpp
    bool Echo(const TDirective& D);
    bool Help(const TDirective& D);
    bool Quantities(const TDirective& D);
    bool Track(const TDirective& D);
    // model_directive.cpp
    bool Model(const TDirective& D);
    // The text of a name of show or echo (a display field, or a quantity of
    // the registry, "0.SpeedKmh", with its unit); Decimals < 0: six
    // significant digits. The name is known (NameError is empty).
    std::string NamedText(const std::string& Name, int Decimals) const;
    // Why a Load just failed, in the linter's words.
    std::string LoadFailure(int Slot) const;

    // A script error: printed as "tormola-console: line N: MESSAGE" (without
    // "line N: " when no script line is running).
    bool Fail(const TDirective& D, TResult Error);
    bool Fail(const TDirective& D, TFailure Code, std::string Text)
    {
        return Fail(D, Failure(Code, std::move(Text)));
    }
    // A note that the run goes on after (a disabled control).
    void Note(const TDirective& D, const std::string& Text);
    void Note(int LineNumber, const std::string& Text);
    bool NoArguments(const TDirective& D);
    // Whether the control is enabled; a note when it is not.
    bool Usable(const TDirective& D, const std::string& ControlName, const std::string& Caption);
    bool OnOff(const TDirective& D, bool& State);

    TForm1& Bench;
    TAnalysis& Analysis;
    std::ostream& Out;
    std::ostream& Err;
    bool LastRefused = false;
    TResult LastError;
    const volatile std::sig_atomic_t* StopFlag = nullptr;
    TScriptCheck Checked;  // of the lines given to CheckLine
    bool PacedTicks = false;
    std::uint64_t Booked = 0;
    // The condition of the `tick until` being run, and its line.
    std::optional<TTickUntil> Until;
    int UntilLine = 0;
    bool UntilFailed = false;
    // The end of a `tick until` booking: the condition held, or max ticks ran.
    void EndUntil();
    // Whether a condition of `tick until` holds now.
    bool UntilHolds(const TTickUntil& Condition) const;

    // Of the line being run, its booked ticks included: where the bench's
    // events are noted; 0 before the first line and after the script.
    int CurrentLine = 0;
};

}  // namespace tormola
