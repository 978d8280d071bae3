// The exit statuses of a run, the same for the console and the window.
#pragma once

namespace tormola {

constexpr int ExitOk = 0;
constexpr int ExitUnreadable = 1;   // SCRIPT cannot be read; --check: a file does not read
constexpr int ExitScriptError = 2;  // also a wrong command line
constexpr int ExitDiverged = 3;
constexpr int ExitOutputFailed = 4;
constexpr int ExitSignalBase = 128;  // + the signal that stopped the run

}  // namespace tormola
