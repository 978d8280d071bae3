// The console's verbs that analyse a run: `trace FILE QUANTITY ...` (one CSV
// row per tick) and `forces [FILE]` (the in-train force report).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TForm1;

class TAnalysis {
public:
    TAnalysis();
    ~TAnalysis();
    TAnalysis(const TAnalysis&) = delete;
    TAnalysis& operator=(const TAnalysis&) = delete;

    // `trace FILE QUANTITY ...`: from the next tick on, one row per tick.
    // False with Error set for a script error (unknown quantity, no file).
    bool Trace(const TForm1& Bench, const std::vector<std::string>& Args, std::string& Error);
    // `forces [FILE]`: the report as a table on Out, or as CSV into FILE.
    bool Forces(const TForm1& Bench, const std::vector<std::string>& Args, std::string& Out,
                std::string& Error);
    // After every tick that ran.
    void AfterTick(const TForm1& Bench);
    // Called by AfterTick after the trace rows, for a front end that samples
    // the run itself (the Python module's recordings); empty for none.
    std::function<void(const TForm1&)> TickObserver;
    // At the end of the run: completes and closes the trace files.
    void Close();

private:
    struct TState;
    std::unique_ptr<TState> State;
};
