// tormola-console: drives the bench from a script or the keyboard.
//
//   tormola-console [SCRIPT]
//   tormola-console --check [--strict] [--json] [--voltage V] FILE.chk ...
//
// The exit statuses are listed in Usage below.
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "analysis.h"
#include "check_command.h"
#include "exit_status.h"
#include "script_file.h"
#include "script_runner.h"
#include "standard_streams.h"
#include "unit1.h"

using namespace tormola;

namespace {

constexpr const char* Usage =
    "usage: tormola-console [SCRIPT]\n"
    "       tormola-console --check [--strict] [--json] [--voltage V] FILE.chk ...\n"
    "\n"
    "Runs the lines of SCRIPT (or of standard input) over the bench; --check\n"
    "reads each characteristics file and prints \"ok\" or what is wrong.\n"
    "The directive `help` lists the directives; `model as-written` before\n"
    "`start` runs the model exactly as first written, every mend of the\n"
    "bench off (README: \"Where the bench differs from the model as first\n"
    "written\").\n"
    "\n"
    "Exit status:\n"
    "  0    the run completed (--check: every file reads; with --strict, and\n"
    "       without a warning)\n"
    "  1    SCRIPT cannot be read: missing, not a regular file, unreadable\n"
    "       (--check: a file does not read)\n"
    "  2    a script error: the error is printed, \"Close\" is pressed, nothing\n"
    "       after the bad line runs; a SCRIPT with a malformed line does not\n"
    "       start at all; also a wrong command line\n"
    "  3    the model diverged: a running value was no longer a finite number,\n"
    "       the bench stopped the timer and the logs end with the last finite tick\n"
    "  4    the run completed, but a log, trace, report or standard output\n"
    "       could not be written (standard output closed or full: the run\n"
    "       stops there and \"Close\" is pressed)\n"
    "  128+N  stopped by signal N (SIGINT 130, SIGTERM 143, SIGHUP 129) after\n"
    "       \"Close\" was pressed, so the logs are complete\n";

// The signal that asked the run to stop; 0 while none did.
volatile std::sig_atomic_t StopSignal = 0;

extern "C" void OnStopSignal(int Signal)
{
    StopSignal = Signal;
}

void InstallSignalHandlers()
{
    struct sigaction Action {};
    Action.sa_handler = OnStopSignal;
    sigemptyset(&Action.sa_mask);
    // No SA_RESTART: a read of standard input that waits for the keyboard
    // returns, so that the stop is seen at once.
    Action.sa_flags = 0;
    for (const int Signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(Signal, &Action, nullptr);
    // A closed standard output or a file-size limit is a failed write that
    // the run sees and reports, not a silent end of the program.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

// Lines of standard input as they come, with the same line ends. After a
// CR the next character is not waited for: an LF that follows is dropped
// when the next line is read.
class TStreamLines {
public:
    explicit TStreamLines(std::istream& In) : In(In) {}

    bool Next(std::string& Line)
    {
        Line.clear();
        bool Any = false;
        for (;;) {
            const int C = In.get();
            if (C == std::char_traits<char>::eof()) {
                In.clear(In.rdstate() & ~std::ios::failbit);
                break;
            }
            if (C == '\n' && AfterCarriageReturn) {
                AfterCarriageReturn = false;
                continue;
            }
            AfterCarriageReturn = C == '\r';
            if (C == '\n' || C == '\r') {
                Any = true;
                break;
            }
            Line += static_cast<char>(C);
            Any = true;
        }
        if (First && Line.rfind(ScriptByteOrderMark, 0) == 0) Line.erase(0, 3);
        First = false;
        return Any;
    }

private:
    std::istream& In;
    bool AfterCarriageReturn = false;
    bool First = true;
};

struct TRunOutcome {
    bool ScriptError = false;
    bool OutputFailed = false;  // standard output refused a write
};

// The exit status of a run that has ended and pressed "Close".
int ExitStatus(const TRunOutcome& Outcome, const TForm1& Bench, const TAnalysis& Analysis)
{
    std::cout.flush();
    if (StopSignal != 0) return ExitSignalBase + StopSignal;
    if (Outcome.ScriptError) return ExitScriptError;
    if (Bench.Train.Divergence) return ExitDiverged;
    if (Outcome.OutputFailed || !std::cout || !std::cerr || Bench.LogFailed || Analysis.Failed())
        return ExitOutputFailed;
    return ExitOk;
}

// Runs lines taken from Next until it has none, a line fails, standard
// output fails or a signal asks to stop.
template <class TNextLine>
int Run(const std::string& ScriptName, TNextLine Next, bool Prompt)
{
    TForm1 Bench([](const std::string& Text) {
        std::cerr << "message: " << Text << '\n';
        std::cerr.flush();
    });
    TAnalysis Analysis;
    TScriptRunner Runner(Bench, Analysis, std::cout, std::cerr);
    Runner.SetStopFlag(&StopSignal);
    // The script is an input of the run: no trace or report goes over it.
    Analysis.NoteInput(ScriptName);

    Runner.StartUp();
    // Another bench runs in this folder: its log.dat is left alone, and so
    // is everything else; the message has named it.
    if (Bench.LogInUseBy != 0) return ExitOutputFailed;

    TRunOutcome Outcome;
    std::string Line;
    for (int LineNumber = 1; StopSignal == 0; ++LineNumber) {
        if (Prompt) std::cout << "> " << std::flush;
        if (!Next(Line)) break;
        if (StopSignal != 0) break;
        if (!Runner.RunLine(Line, LineNumber)) {
            // At the keyboard a mistyped line is reported and the next one
            // is read; a script stops at its first error.
            if (Prompt && !Runner.Closed() && StopSignal == 0) continue;
            Outcome.ScriptError = StopSignal == 0;
            break;
        }
        if (!std::cout) {
            Outcome.OutputFailed = true;
            break;
        }
        if (Prompt && Runner.Closed()) break;
    }
    if (Prompt && !Outcome.ScriptError && std::cout) std::cout << '\n';
    Runner.Finish();
    if (!std::cout) Outcome.OutputFailed = true;
    if (Outcome.OutputFailed)
        std::cerr << "tormola-console: standard output cannot be written; \"Close\" was pressed\n";
    if (StopSignal != 0)
        std::cerr << "tormola-console: stopped by signal " << StopSignal
                  << "; \"Close\" was pressed\n";
    return ExitStatus(Outcome, Bench, Analysis);
}

// An option that is not one of the console's: a word beginning with "-"
// (a lone "-" is no option either).
bool UnknownOption(const std::string& Word)
{
    return Word.size() > 1 && Word[0] == '-' && Word != "--help" && Word != "-h" &&
           Word != "--check";
}

int RunConsole(int argc, char** argv)
{
    const std::string First = argc > 1 ? argv[1] : "";
    if (First == "--help" || First == "-h") {
        std::cout << Usage;
        std::cout.flush();
        return std::cout ? ExitOk : ExitOutputFailed;
    }
    if (First == "--check") {
        if (argc < 3) {
            std::cerr << Usage;
            return ExitScriptError;
        }
        const int Status = RunCheck(std::vector<std::string>(argv + 2, argv + argc), std::cout,
                                    std::cerr);
        std::cout.flush();
        return std::cout ? Status : ExitOutputFailed;
    }
    if (argc > 2 || UnknownOption(First)) {
        if (UnknownOption(First)) std::cerr << "tormola-console: unknown option " << First << "\n";
        std::cerr << Usage;
        return ExitScriptError;
    }
    if (argc == 1) {
        TStreamLines In(std::cin);
        return Run(
            std::string(), [&](std::string& Line) { return In.Next(Line); },
            isatty(STDIN_FILENO) != 0);
    }

    // The whole script is read and checked before start-up, so a script that
    // cannot be read or has a malformed line leaves no log behind.
    const TLoadedScript Script = LoadScript(First);
    if (Script.ExitStatus() != ExitOk) {
        std::cerr << Script.FailureText("tormola-console");
        return Script.ExitStatus();
    }
    const std::vector<std::string>& Lines = Script.Lines;
    std::size_t Next = 0;
    return Run(
        First,
        [&](std::string& Line) {
            if (Next == Lines.size()) return false;
            Line = Lines[Next++];
            return true;
        },
        false);
}

}  // namespace

int main(int argc, char** argv)
{
    // A signal that comes at once still presses "Close"; a closed standard
    // descriptor is taken by /dev/null before any file is opened, so that no
    // log is opened in its place.
    InstallSignalHandlers();
    const TClosedDescriptors Closed = HoldStandardDescriptors();
    const TClosedStreams ClosedStreams(Closed, std::cout, std::cerr);
    return RunConsole(argc, argv);
}
