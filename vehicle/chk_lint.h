// The characteristics-file linter: what went wrong with a file, in words a
// vehicle modeller can act on.
#pragma once

#include <string>
#include <vector>

#include "mover.h"

// One sentence on why the last LoadCharacteristics of V failed, from its
// LoadDiagnostic, or from ParseError and LineNo when there is none.
std::string DescribeLoadFailure(const TMoverParameters& V);

// The inconsistencies that make CheckVehicleParameters refuse V, one
// sentence each; empty when it accepts V.
std::vector<std::string> ParameterCheckFindings(const TMoverParameters& V);

// Loads the file at Path as the bench loads a locomotive ("/" separates
// directories; the type name is the file name before its first ".chk") and
// checks its parameters. Report becomes "ok" or
// "error CODE at line N: sentence". Returns 0 when the file is usable, 1
// otherwise.
int CheckCharacteristicsFile(const std::string& Path, std::string& Report);
