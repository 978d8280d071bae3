// Reading a console script: the file as a whole, then its lines. Shared by
// every front end that plays scripts, so that all of them take the same
// file and split it into the same lines.
#pragma once

#include <string>
#include <vector>

#include "result.h"

namespace tormola {

// A UTF-8 byte-order mark, which a script may begin with.
inline constexpr const char* ScriptByteOrderMark = "\xEF\xBB\xBF";

// The whole of a regular file into Text. A FIFO or a device is refused
// without being read (it may never end). A failure has the file as its key
// and the system's error number (EISDIR for a directory, 0 for another file
// that is not regular); its message is "cannot read NAME: WHY", WHY in the
// system's words ("not a regular file" for a FIFO, a device or a directory).
TResult ReadRegularFile(const std::string& Name, std::string& Text);

// The lines of a script: a line ends with LF, CR LF or a lone CR; a UTF-8
// byte-order mark at the start is no part of the first line.
std::vector<std::string> ScriptLines(std::string Text);

// A script file as every front end plays it: read whole (a regular file
// only), split into its lines and checked whole before its first line runs.
struct TLoadedScript {
    std::vector<std::string> Lines;
    // Success, the file's failure to be read, or the script error of its
    // first malformed line (its line set).
    TResult Result;

    // The front ends' exit status for it: ExitOk when it loaded, else
    // ExitUnreadable or ExitScriptError.
    int ExitStatus() const;
    // What Program reports when it did not load:
    // "tormola: cannot read NAME: WHY\n" or "tormola: line 3: ...\n".
    std::string FailureText(const std::string& Program) const;
};
TLoadedScript LoadScript(const std::string& Name);

// A script error or note as a front end prints it, the text cut short:
// "tormola: line 3: ...\n" ("tormola: ...\n" for line 0).
std::string ScriptNoteText(const std::string& Program, int LineNumber, const std::string& Text);

}  // namespace tormola
