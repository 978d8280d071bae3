// Placeholder: the analysis verbs land with the quantity registry.
#include "analysis.h"

struct TAnalysis::TState {};

TAnalysis::TAnalysis() : State(std::make_unique<TState>()) {}
TAnalysis::~TAnalysis() = default;

bool TAnalysis::Trace(const TForm1&, const std::vector<std::string>&, std::string& Error)
{
    Error = "trace is not available yet";
    return false;
}

bool TAnalysis::Forces(const TForm1&, const std::vector<std::string>&, std::string&,
                       std::string& Error)
{
    Error = "forces is not available yet";
    return false;
}

void TAnalysis::AfterTick(const TForm1&) {}
void TAnalysis::Close() {}
