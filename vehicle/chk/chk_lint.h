// The characteristics-file linter: what went wrong with a file, in words a
// vehicle modeller can act on, and what loads but is most likely a slip.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chk_warnings.h"
#include "mover.h"
#include "result.h"

namespace tormola {

// One sentence on why the last LoadCharacteristics of V failed, from its
// LoadDiagnostic, or from the code and line the read ended with when there is
// none.
std::string DescribeLoadFailure(const TMoverParameters& V);

// The inconsistencies that make CheckVehicleParameters refuse V, one
// sentence each; empty when it accepts V.
std::vector<std::string> ParameterCheckFindings(const TMoverParameters& V);

// Why a Load of V failed: the reader's sentence when Read is false, else
// the parameter check's and the envelope's findings.
std::string LoadFailureSentence(const TMoverParameters& V, bool Read);

// The outcome of linting one file.
struct TChkReport {
    // Success when it reads and passes the parameter check. Else why not: a
    // file that cannot be opened, a line the reader refused (a value out of
    // range among them), or parameters the check refused; the key that
    // failed ("M=", "RList:"; empty when it was no key's), where reading
    // stopped as an editor counts lines (the key's column in it when a key
    // failed) and the sentence.
    TResult Result;
    std::int32_t Code = 0;  // the read's end code when it is not usable
    std::vector<TChkFinding> Warnings;
};

// Loads the file at Path as the bench loads a locomotive ("/" separates
// directories; the type name is the file name before its first ".chk"),
// checks its parameters and looks for warnings, for a track of TrackGauge
// and a line of TrackVoltage.
TChkReport LintCharacteristicsFile(const std::string& Path, double TrackGauge = 1.435,
                                   double TrackVoltage = 3000.0);

// The first line of the linter's report: "ok", or
// "error CODE at line N: sentence". Returns 0 when the file is usable, 1
// otherwise.
int CheckCharacteristicsFile(const std::string& Path, std::string& Report);

}  // namespace tormola
