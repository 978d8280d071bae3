/*
 * Keeps a list of CSV traces and feeds them while the run goes on. Trace resolves the quantities
 * and opens a file, AfterTick appends a row to each open trace and then calls TickObserver, and
 * Close ends them all. Forces stands apart from that list and only renders Bench.InTrainForces.
 * Script errors come back as false with Error set, while file trouble after opening goes to stderr
 * and lets the run continue.
 */
#include "analysis.h"

#include <iostream>

#include "forces.h"
#include "quantities.h"
#include "trace.h"
#include "unit1.h"

struct TAnalysis::TState {
    std::vector<std::unique_ptr<TTrace>> Traces;
};

namespace {

// An input/output error of a trace file, shown like the bench's own messages.
void Message(const std::string& Text) { std::cerr << "message: " << Text << std::endl; }

// Once Start has fixed the train, a vehicle beyond it can never be read.
bool TrainFixed(const TForm1& Bench)
{
    return Bench.Widget(TWidgetId::Timer1).Enabled;
}

}  // namespace

TAnalysis::TAnalysis() : State(std::make_unique<TState>()) {}
// Defined here, where TState is complete, because unique_ptr must see the whole type to delete it.
TAnalysis::~TAnalysis() = default;

bool TAnalysis::Trace(const TForm1& Bench, const std::vector<std::string>& Args, std::string& Error)
{
    if (Args.size() < 2) {
        Error = "trace takes FILE QUANTITY ...";
        return false;
    }
    const std::string& FileName = Args[0];
    std::vector<TQuantity> Quantities;
    // Names are resolved before the list is touched, so one bad quantity leaves a running trace
    // into the same file as it was.
    for (std::size_t I = 1; I < Args.size(); ++I) {
        TQuantity Quantity;
        if (!ResolveQuantity(Args[I], Quantity, Error)) return false;
        // Before Start the train is not fixed yet, so a high number passes; afterwards a train of
        // 3 refuses vehicle 3, its last index being 2. LastVehicle is a marker, not an index, and
        // skips the test.
        if (Quantity.Scope == TQuantityScope::Vehicle && Quantity.Vehicle != LastVehicle &&
            TrainFixed(Bench) && Quantity.Vehicle >= Bench.VehicleCount) {
            Error = "no vehicle " + std::to_string(Quantity.Vehicle) + " in the train (\"" + Args[I] +
                    "\")";
            return false;
        }
        Quantities.push_back(std::move(Quantity));
    }
    // A second trace into the same file replaces the first.
    std::erase_if(State->Traces, [&](const std::unique_ptr<TTrace>& T) {
        if (T->FileName() != FileName) return false;
        if (T->IsOpen() && T->Close() != FileOk)
            Message("input/output error closing trace file \"" + FileName + "\"");
        return true;
    });
    auto NewTrace = std::make_unique<TTrace>();
    if (NewTrace->Open(FileName, std::move(Quantities)) != FileOk) {
        Error = "cannot create trace file \"" + FileName + "\"";
        return false;
    }
    State->Traces.push_back(std::move(NewTrace));
    return true;
}

bool TAnalysis::Forces(const TForm1& Bench, const std::vector<std::string>& Args, std::string& Out,
                       std::string& Error)
{
    if (Args.size() > 1) {
        Error = "forces takes at most one FILE";
        return false;
    }
    if (Args.empty()) {
        Out = Bench.InTrainForces.Table();
        return true;
    }
    TTextWriter File;
    // The chain stops at the first failure, and Close counts too, since a write error may show
    // only there.
    const bool Written = File.Create(Args[0]) == FileOk &&
                         File.WriteText(Bench.InTrainForces.Csv()) == FileOk &&
                         File.Close() == FileOk;
    if (!Written) {
        Error = "cannot write \"" + Args[0] + "\"";
        return false;
    }
    return true;
}

void TAnalysis::AfterTick(const TForm1& Bench)
{
    for (const std::unique_ptr<TTrace>& T : State->Traces) {
        if (!T->IsOpen()) continue;
        if (T->WriteRow(Bench) != FileOk) {
            // Reported once; the file keeps every row before the failure.
            Message("input/output error writing trace file \"" + T->FileName() + "\"");
            T->Close();
        }
    }
    if (TickObserver) TickObserver(Bench);
}

void TAnalysis::Close()
{
    for (const std::unique_ptr<TTrace>& T : State->Traces)
        if (T->IsOpen() && T->Close() != FileOk)
            Message("input/output error closing trace file \"" + T->FileName() + "\"");
    State->Traces.clear();
}
