// One bench driven from Python: the bench object, the console's script
// runner over it, and what the runner and the bench say, gathered so that
// the module can hand it to Python once the bench has finished an
// operation. Nothing here knows of Python, so that the bench can run with
// the interpreter lock released.
#pragma once

#include <cstdint>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "analysis.h"
#include "quantities.h"
#include "result.h"
#include "run_figures.h"
#include "script_runner.h"
#include "unit1.h"

namespace tormola {

// The directory the bench writes its logs into. The bench writes "log.dat"
// and the driver's log under fixed names in the current directory, as the
// console does; a session enters its directory for every operation that may
// create a file and leaves it before the operation returns, so the process
// keeps its own current directory between operations.
class TWorkdir {
public:
    // Opens Path; throws std::system_error when it is no directory.
    explicit TWorkdir(const std::string& Path);
    ~TWorkdir();
    TWorkdir(const TWorkdir&) = delete;
    TWorkdir& operator=(const TWorkdir&) = delete;

    const std::string& Path() const { return Absolute; }

    // Inside the directory for its lifetime; throws std::system_error when
    // the directory cannot be entered (or the process's own one regained).
    class TInside {
    public:
        explicit TInside(const TWorkdir& Dir);
        ~TInside();
        TInside(const TInside&) = delete;
        TInside& operator=(const TInside&) = delete;

    private:
        int Previous = -1;
    };

private:
    int Fd = -1;
    std::string Absolute;
};

// Samples named quantities after every tick whose count since Start is a
// multiple of Every (the rows of a `trace FILE every N`), for as long as it
// is active. A quantity without a value (its vehicle is not in the train, the
// driver does not exist yet) is sampled as NaN, where a trace leaves its cell
// empty.
class TRecording {
public:
    TRecording(std::vector<std::string> Keys, std::vector<TQuantity> Quantities,
               std::uint64_t Every);

    void AfterTick(const TTrain& Train);

    const std::vector<std::string>& Keys() const { return ColumnKeys; }
    const std::vector<double>& Time() const { return Times; }
    const std::vector<double>& Column(std::size_t I) const { return Columns[I]; }
    std::uint64_t Every() const { return Period; }
    bool Active() const { return IsActive; }
    // The run's figures over every tick the recording was active, whatever
    // its Every; fed after AfterTick with the whole bench (the events are
    // the bench's).
    const TRunFigures& Figures() const { return RunFigures; }
    void FiguresAfterTick(const TForm1& Bench)
    {
        if (IsActive) RunFigures.AfterTick(Bench);
    }
    void Stop() { IsActive = false; }

private:
    std::vector<std::string> ColumnKeys;  // as the caller named the quantities
    std::vector<TQuantity> Quantities;
    std::uint64_t Period;
    bool IsActive = true;
    std::vector<double> Times;
    std::vector<std::vector<double>> Columns;
    TRunFigures RunFigures;
};

class TBenchSession {
public:
    // What the bench said while an operation ran: a text the window would
    // show in a message box, a physical event of the bench's event list, or
    // a note of the console (a disabled control in a script, a failed Load).
    enum class TNoteKind { Message, Event, Note };
    struct TNote {
        TNoteKind Kind;
        std::string Text;
    };

    // How a directive ended: it ran, a disabled control made it do nothing,
    // or it was a script error (Error: its message the console's text, its
    // line the script line's, 0 for the module's own calls).
    struct TOutcome {
        bool Refused = false;
        TResult Error;
        // A `tick until` ran its max ticks without its condition holding.
        bool MaxReached = false;
        bool Failed() const { return !Error.Ok(); }
    };

    // Start-up of the bench with its logs in Workdir.
    explicit TBenchSession(const std::string& Workdir);
    // Presses "Close" unless it has been pressed, so the logs are complete.
    ~TBenchSession();
    TBenchSession(const TBenchSession&) = delete;
    TBenchSession& operator=(const TBenchSession&) = delete;

    // One directive of the console, in the bench's directory. Its notes lose
    // the console's "tormola-console: line N: " (the caller knows what it
    // asked for).
    TOutcome Run(const std::string& Line);
    // Count ticks of the timer, outside the bench's directory (a tick opens
    // no file). False when the timer is off and no tick ran.
    TOutcome Tick(std::uint64_t Count);
    // `tick until CONDITION max Count`, outside the bench's directory: a
    // script error for a malformed condition, MaxReached (and an Error) when
    // Count ticks ran without it holding.
    TOutcome TickUntil(const std::string& Condition, std::uint64_t Count);
    // One line of a script, numbered as in its file; its notes keep
    // "line N: ". Tick lines run outside the bench's directory, every other
    // line inside it.
    TOutcome RunScriptLine(const std::string& Line, int LineNumber);
    // Whether a script line is a tick directive (`tick N` or `tick until`),
    // which runs the timer outside the bench's directory and, from Python,
    // without holding the interpreter.
    static bool IsTickLine(const std::string& Line);
    // A script error as the module raises it for a line of a script file:
    // "line N: ...", the text whole.
    static std::string ScriptErrorText(int LineNumber, const std::string& Error);
    // The end of the run: "Close" pressed (unless it was), traces closed,
    // recordings stopped.
    void Close();

    std::vector<TNote> TakeNotes();
    std::string TakeOutput();  // what show, forces and the like printed

    TForm1& Bench() { return Form; }
    const TForm1& Bench() const { return Form; }
    bool Closed() const { return Form.Closed; }
    const TWorkdir& Workdir() const { return Dir; }

    // Starts sampling; the recording keeps its samples after it stops.
    void AddRecording(std::shared_ptr<TRecording> Recording);

private:
    // Splits what the runner writes on its error stream into notes.
    class TNoteBuffer : public std::streambuf {
    public:
        explicit TNoteBuffer(TBenchSession& Session) : Session(Session) {}

    protected:
        int overflow(int C) override;
        std::streamsize xsputn(const char* Text, std::streamsize Count) override;

    private:
        TBenchSession& Session;
        std::string Line;
    };

    TOutcome RunLine(const std::string& Line, int LineNumber, bool KeepLineNumbers);
    void AddRunnerNote(const std::string& Line);
    void AfterTick(const TTrain& Train);

    TWorkdir Dir;
    std::vector<TNote> Notes;
    TNoteBuffer ErrBuffer;
    std::ostream Err;
    std::ostringstream Out;
    TForm1 Form;
    TAnalysis Analysis;
    TScriptRunner Runner;
    std::vector<std::shared_ptr<TRecording>> Recordings;
    int LineCount = 0;             // lines run for the module's own calls
    bool KeepLineNumbers = false;  // the line running is one of a script
};

}  // namespace tormola
