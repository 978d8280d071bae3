/*
 * Carries out the trace and forces commands of a run and writes its named results. Trace checks a
 * command and opens a file, AfterTick adds the rows that are due, and Close ends the files and
 * writes the results. A command that can't be accepted comes back as a failed TResult, while an
 * error in writing a trace row, a report or the results becomes a message and sets a lasting
 * Failed flag, so the run goes on. Both commands pass their file name through RefusedOutput first,
 * which relies on LogFolder and the names given to NoteInput being set beforehand.
 */
#include "analysis.h"

#include <filesystem>
#include <ostream>

#include "forces.h"
#include "mctools.h"
#include "quantities.h"
#include "trace.h"
#include "train.h"

namespace tormola {

struct TAnalysis::TState {
    std::vector<std::unique_ptr<TTrace>> Traces;
    std::vector<std::string> Inputs;
    TRunResults Results;
    // Goes from false to true only; a later successful write does not clear it.
    bool Failed = false;
};

namespace {

// An input/output error of a trace file, shown like the bench's own messages.
void Message(std::ostream& Messages, const std::string& Text)
{
    Messages << "message: " << Text << std::endl;
}

// The bench's own logs, in the folder it writes them into.
constexpr const char* BenchLogNames[] = {"log.dat", "lokomotywa.dat"};

TResult RefusedLogName(const std::string& FileName)
{
    return Failure(TFailure::CheckFailed,
                   "\"" + FileName + "\" is a log of the bench; choose another file name",
                   FileName);
}

}  // namespace

TResult ParseTraceWords(const std::vector<std::string>& Args, TTraceWords& Words)
{
    const char* Usage = "trace takes FILE [every N] QUANTITY ...";
    std::size_t First = 1;
    // Set again here because the caller's Words may hold an interval from an earlier parse.
    Words.Every = 1;
    // "every N": one row on every tick whose count is a multiple of N.
    if (Args.size() > 1 && Args[1] == "every") {
        constexpr int MostTicks = 1000000000;
        const std::string Count = Args.size() > 2 ? Args[2] : "";
        int Every = 0;
        for (const char C : Count) {
            // Zero doubles as the mark of a bad count, so "12x", an empty word and a plain "0" all
            // end in the same refusal below.
            if (C < '0' || C > '9' || Every > MostTicks / 10) {
                Every = 0;
                break;
            }
            // Every is at most 100000000 before this step, so the result is at most 1000000009 and
            // fits a 32-bit int.
            Every = Every * 10 + (C - '0');
        }
        if (Every < 1)
            return Failure(TFailure::Syntax, "malformed trace interval \"" + Count +
                                                 "\": every takes a count of ticks from 1");
        Words.Every = Every;
        First = 3;
    }
    // Catches a line with no quantity left: "FILE every 5" has three words and First is 3.
    if (Args.size() <= First) return Failure(TFailure::Syntax, Usage);
    Words.Quantities.assign(Args.begin() + static_cast<std::ptrdiff_t>(First), Args.end());
    return Succeeded();
}

bool IsBenchLogName(const std::string& FileName, const std::string& LogFolder)
{
    namespace fs = std::filesystem;
    // Works on the text alone, without the disk: "./log.dat" becomes "log.dat".
    const fs::path Normal = fs::path(FileName).lexically_normal();
    // The same place also when one of the two is spelt from the root, or
    // through a link to a folder; a log need not be there yet.
    std::error_code WholeError;
    const fs::path Whole = fs::weakly_canonical(FileName, WholeError);
    for (const char* Name : BenchLogNames) {
        const std::string Log = InFolder(LogFolder, Name);
        if (Normal == fs::path(Log).lexically_normal()) return true;
        std::error_code Ec;
        if (!WholeError && fs::weakly_canonical(Log, Ec) == Whole && !Ec) return true;
        // Asks the file system whether both names lead to one existing file, which also finds hard
        // links. If the check fails, for instance because a file is not there, the names count as
        // different.
        if (fs::equivalent(FileName, Log, Ec) && !Ec) return true;
    }
    return false;
}

TAnalysis::TAnalysis() : State(std::make_unique<TState>()) {}

void TAnalysis::NoteInput(const std::string& FileName)
{
    if (!FileName.empty()) State->Inputs.push_back(FileName);
}

TResult TAnalysis::RefusedOutput(const std::string& FileName) const
{
    namespace fs = std::filesystem;
    if (IsBenchLogName(FileName, LogFolder)) return RefusedLogName(FileName);
    const fs::path Normal = fs::path(FileName).lexically_normal();
    for (const std::string& Input : State->Inputs) {
        std::error_code Ec;
        // The text comparison needs no file on disk; equivalent then catches links and other
        // spellings of an existing input.
        if (Normal == fs::path(Input).lexically_normal() ||
            (fs::equivalent(FileName, Input, Ec) && !Ec)) {
            std::string Text = "\"" + FileName;
            Text += "\" is read by this run (";
            Text += Input;
            Text += "); choose another file name";
            return Failure(TFailure::CheckFailed, Text, FileName);
        }
    }
    return Succeeded();
}

// Defined here, where TState is complete, because unique_ptr needs the whole type to delete it.
// Destruction does not call Close, so unwritten results are lost without that call.
TAnalysis::~TAnalysis() = default;

TResult TAnalysis::Trace(const TTrain& Train, bool TrainFixed, const std::vector<std::string>& Args,
                         std::ostream& Messages)
{
    if (Args.size() < 2)
        return Failure(TFailure::Syntax, "trace takes FILE [every N] QUANTITY ...");
    const std::string& FileName = Args[0];
    if (TResult Refused = RefusedOutput(FileName); !Refused) return Refused;
    TTraceWords Words;
    if (TResult Malformed = ParseTraceWords(Args, Words); !Malformed) return Malformed;
    std::vector<TQuantity> Quantities;
    for (const std::string& Name : Words.Quantities) {
        TQuantity Quantity;
        if (TResult Unknown = ResolveQuantity(Name, Quantity); !Unknown) return Unknown;
        // Vehicles count from 0, so a train of 3 accepts 0 to 2. LastVehicle is a marker and not
        // an index, so it skips the range check. Before the train is fixed, the check is left to
        // TracedVehiclesExist.
        if (Quantity.Scope == TQuantityScope::Vehicle && Quantity.Vehicle != LastVehicle &&
            TrainFixed && Quantity.Vehicle >= Train.VehicleCount)
            return Failure(TFailure::OutOfRange,
                           "no vehicle " + std::to_string(Quantity.Vehicle) + " in the train (\"" +
                               Name + "\")",
                           Name);
        Quantities.push_back(std::move(Quantity));
    }
    // A second trace into the same file replaces the first.
    std::erase_if(State->Traces, [&](const std::unique_ptr<TTrace>& T) {
        if (T->FileName() != FileName) return false;
        if (T->IsOpen() && T->Close() != FileOk) {
            Message(Messages, "input/output error closing trace file \"" + FileName + "\"");
            State->Failed = true;
        }
        return true;
    });
    auto NewTrace = std::make_unique<TTrace>();
    if (TResult Opened = NewTrace->Open(FileName, std::move(Quantities), Words.Every); !Opened)
        return Opened;
    State->Traces.push_back(std::move(NewTrace));
    return Succeeded();
}

TResult TAnalysis::Forces(const TTrain& Train, const std::vector<std::string>& Args,
                          std::string& Out, std::ostream& Messages)
{
    if (Args.size() > 1) return Failure(TFailure::Syntax, "forces takes at most one FILE");
    if (Args.empty()) {
        Out = Train.InTrainForces.Table();
        return Succeeded();
    }
    if (TResult Refused = RefusedOutput(Args[0]); !Refused) return Refused;
    TTextWriter File;
    if (File.Create(Args[0]) != FileOk)
        return Failure(TFailure::CannotOpen, "cannot write \"" + Args[0] + "\"", Args[0]);
    // Created but not all written (a full disk): the run goes on, and ends
    // with the status of a failed write.
    const int Written = File.WriteText(Train.InTrainForces.Csv());
    // Close comes first in the condition so that the file is closed even when the write failed.
    if (File.Close() != FileOk || Written != FileOk) {
        Message(Messages, "input/output error writing force report \"" + Args[0] + "\"");
        State->Failed = true;
    }
    return Succeeded();
}

void TAnalysis::AfterTick(const TTrain& Train, std::ostream& Messages)
{
    for (const std::unique_ptr<TTrace>& T : State->Traces) {
        if (!T->IsOpen() || !T->RowDue(Train)) continue;
        if (T->WriteRow(Train) != FileOk) {
            // Reported once; the file keeps every row before the failure.
            Message(Messages, "input/output error writing trace file \"" + T->FileName() + "\"");
            State->Failed = true;
            // A closed trace stays in the list but is skipped on later ticks and by Close, which
            // keeps the error to one message.
            T->Close();
        }
    }
    // Runs even when a trace row failed. The test is needed because calling an empty std::function
    // throws.
    if (TickObserver) TickObserver(Train);
}

void TAnalysis::Close(std::ostream& Messages)
{
    for (const std::unique_ptr<TTrace>& T : State->Traces) {
        if (T->IsOpen() && T->Close() != FileOk) {
            Message(Messages, "input/output error closing trace file \"" + T->FileName() + "\"");
            State->Failed = true;
        }
    }
    State->Traces.clear();
    // One row a run, written once: a second Close has nothing new to add.
    if (!State->Results.Empty()) {
        if (const TResult Written = State->Results.Write(ResultsPath); !Written) {
            Message(Messages, Written.Message);
            State->Failed = true;
        }
        // Cleared after a failed write too, so a second Close neither retries nor repeats the
        // message.
        State->Results = TRunResults();
    }
}

void TAnalysis::SetResult(const std::string& Name, double Value)
{
    State->Results.Set(Name, Value);
}

std::optional<double> TAnalysis::Result(const std::string& Name) const
{
    return State->Results.Find(Name);
}

bool TAnalysis::Failed() const
{
    return State->Failed;
}

TResult TAnalysis::TracedVehiclesExist(const TTrain& Train) const
{
    for (const std::unique_ptr<TTrace>& T : State->Traces) {
        for (const TQuantity& Quantity : T->Quantities()) {
            // Passes over quantities that need no check or are in range; the first one beyond the
            // train ends the search and is the one named in the error.
            if (Quantity.Scope != TQuantityScope::Vehicle || Quantity.Vehicle == LastVehicle ||
                Quantity.Vehicle < Train.VehicleCount)
                continue;
            return Failure(TFailure::OutOfRange,
                           "trace \"" + T->FileName() + "\" names " + Quantity.Name +
                               ", but the train has " + std::to_string(Train.VehicleCount) +
                               " vehicle" + (Train.VehicleCount == 1 ? "" : "s"),
                           Quantity.Name);
        }
    }
    return Succeeded();
}

}  // namespace tormola
