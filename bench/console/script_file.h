// Reading a console script: the file as a whole, then its lines. Shared by
// every front end that plays scripts, so that all of them take the same
// file and split it into the same lines.
#pragma once

#include <string>
#include <vector>

// A UTF-8 byte-order mark, which a script may begin with.
inline constexpr const char* ScriptByteOrderMark = "\xEF\xBB\xBF";

// The whole of a regular file; false with Why set otherwise. A FIFO or a
// device is refused without being read (it may never end).
bool ReadRegularFile(const std::string& Name, std::string& Text, std::string& Why);

// The lines of a script: a line ends with LF, CR LF or a lone CR; a UTF-8
// byte-order mark at the start is no part of the first line.
std::vector<std::string> ScriptLines(std::string Text);

// The whole script checked before its first line runs, as every front end
// checks it: empty when every line is well formed, else the first malformed
// line's error as Program reports it ("tormola: line 3: ...\n").
std::string CheckWholeScript(const std::vector<std::string>& Lines, const std::string& Program);
