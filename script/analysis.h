// The console's verbs that analyse a run: `trace FILE [every N] QUANTITY ...`
// (one CSV row per tick, or every N-th tick) and `forces [FILE]` (the in-train force report).
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "protocol.h"

namespace tormola {

class TTrain;

// A name that is one of the bench's own logs in LogFolder, the folder the
// bench writes them into (empty for the working folder): "log.dat", the
// locomotive driver's "lokomotywa.dat", also as "./log.dat" or through
// another link to the same file. Trace and forces never write into them.
bool IsBenchLogName(const std::string& FileName, const std::string& LogFolder = {});

// The words of `trace FILE [every N] QUANTITY ...`: the quantity names and
// the interval, or the script error of a malformed line.
struct TTraceWords {
    int Every = 1;
    std::vector<std::string> Quantities;
};
TResult ParseTraceWords(const std::vector<std::string>& Args, TTraceWords& Words);

class TAnalysis {
public:
    TAnalysis();
    ~TAnalysis();
    TAnalysis(const TAnalysis&) = delete;
    TAnalysis& operator=(const TAnalysis&) = delete;

    // Input/output errors of the trace files and the force report go to
    // Messages as the bench's own messages do ("message: TEXT"), each once.

    // `trace FILE [every N] QUANTITY ...`: from the next tick on, one row per
    // tick, or on every tick whose count is a multiple of N. Once Start has
    // fixed the train (TrainFixed), a vehicle beyond it is refused.
    // Fails with the script error (unknown quantity, no file).
    TResult Trace(const TTrain& Train, bool TrainFixed, const std::vector<std::string>& Args,
                  std::ostream& Messages);
    // `forces [FILE]`: the report as a table on Out, or as CSV into FILE.
    TResult Forces(const TTrain& Train, const std::vector<std::string>& Args, std::string& Out,
                   std::ostream& Messages);
    // After every tick that ran.
    void AfterTick(const TTrain& Train, std::ostream& Messages);
    // Called by AfterTick after the trace rows, for a front end that samples
    // the run itself (the Python module's recordings); empty for none.
    std::function<void(const TTrain&)> TickObserver;
    // At Start: fails when a trace names a vehicle that the fixed train does
    // not have.
    TResult TracedVehiclesExist(const TTrain& Train) const;
    // A trace or report could not be written (reported as a message).
    bool Failed() const;
    // At the end of the run: completes and closes the trace files, and
    // writes the run's results (when it has any) as one row of ResultsPath.
    void Close(std::ostream& Messages);

    // `result NAME ...`: one named figure of the run, written at Close.
    void SetResult(const std::string& Name, double Value);
    // A file the run reads (the running script, a characteristics file named
    // or loaded): trace and forces never write over it.
    void NoteInput(const std::string& FileName);
    // Why trace or forces may not write FileName (a log of the bench, an
    // input of the run, also through another name of the same file);
    // success when it may.
    TResult RefusedOutput(const std::string& FileName) const;
    // A figure given earlier in the run; empty when none has that name.
    std::optional<double> Result(const std::string& Name) const;
    // Where Close writes the results: "results.csv" of the working folder,
    // unless the front end names another path.
    std::string ResultsPath = ResultsFileName;
    // The folder the bench writes its logs into (the bench's LogFolder;
    // empty for the working folder): no output goes over them.
    std::string LogFolder;

private:
    struct TState;
    std::unique_ptr<TState> State;
};

}  // namespace tormola
