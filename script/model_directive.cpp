// `model as-written`: the model exactly as first written, every mend of its
// dynamics and bookkeeping off, for the whole train. Like the track's
// settings it belongs before Start.
#include "script_runner.h"
#include "unit1.h"

namespace tormola {

TResult ModelError(const std::vector<std::string>& Args)
{
    if (Args.size() == 1 && Args[0] == "as-written") return Succeeded();
    return Failure(TFailure::Syntax, "model takes as-written");
}

bool TScriptRunner::Model(const TDirective& D)
{
    if (TResult Error = ModelError(D.Args); !Error) return Fail(D, std::move(Error));
    // Like a control of the window once Start has fixed the run.
    if (!Bench.SetModelAsWritten(true)) {
        LastRefused = true;
        Note(D,
             "model as-written must come before start; the run goes on with the model as the "
             "bench mends it");
    }
    return true;
}

}  // namespace tormola
