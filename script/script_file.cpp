// Reading a console script: the file as a whole, then its lines.
#include "script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "exit_status.h"
#include "script_check.h"

namespace tormola {

namespace {

// ReadRegularFile, with the error number of a failure (EISDIR for a
// directory, 0 for another file that is not regular).
bool ReadFile(const std::string& Name, std::string& Text, std::string& Why, int& Error)
{
    const int Fd = ::open(Name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0) {
        Error = errno;
        Why = std::strerror(Error);
        return false;
    }
    struct stat Status {};
    bool Ok = ::fstat(Fd, &Status) == 0;
    if (!Ok) {
        Error = errno;
        Why = std::strerror(Error);
    }
    if (Ok && !S_ISREG(Status.st_mode)) {
        Error = S_ISDIR(Status.st_mode) ? EISDIR : 0;
        Why = "not a regular file";
        Ok = false;
    }
    char Buffer[65536];
    while (Ok) {
        const ssize_t Count = ::read(Fd, Buffer, sizeof Buffer);
        if (Count < 0 && errno == EINTR) continue;
        if (Count < 0) {
            Error = errno;
            Why = std::strerror(Error);
            Ok = false;
        }
        if (Count <= 0) break;
        Text.append(Buffer, static_cast<std::size_t>(Count));
    }
    ::close(Fd);
    return Ok;
}

}  // namespace

// The whole of a regular file; false with Why set otherwise. A FIFO or a
// device is refused without being read (it may never end).
bool ReadRegularFile(const std::string& Name, std::string& Text, std::string& Why)
{
    int Error = 0;
    return ReadFile(Name, Text, Why, Error);
}

// The lines of a script: a line ends with LF, CR LF or a lone CR; a UTF-8
// byte-order mark at the start is no part of the first line.
std::vector<std::string> ScriptLines(std::string Text)
{
    if (Text.rfind(ScriptByteOrderMark, 0) == 0) Text.erase(0, 3);
    std::vector<std::string> Lines;
    std::size_t Begin = 0;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] != '\n' && Text[I] != '\r') continue;
        Lines.push_back(Text.substr(Begin, I - Begin));
        if (Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') ++I;
        Begin = I + 1;
    }
    if (Begin < Text.size()) Lines.push_back(Text.substr(Begin));
    return Lines;
}

TLoadedScript LoadScript(const std::string& Name)
{
    TLoadedScript Script;
    std::string Text;
    if (!ReadFile(Name, Text, Script.Why, Script.Errno)) {
        Script.Status = TLoadedScript::TStatus::Unreadable;
        return Script;
    }
    Script.Lines = ScriptLines(std::move(Text));
    TScriptCheck Check;
    for (std::size_t I = 0; I < Script.Lines.size(); ++I) {
        const int LineNumber = static_cast<int>(I + 1);
        Script.Error = Check.Line(Script.Lines[I], LineNumber);
        if (Script.Error.empty()) continue;
        Script.Status = TLoadedScript::TStatus::Malformed;
        Script.ErrorLine = LineNumber;
        break;
    }
    return Script;
}

int TLoadedScript::ExitStatus() const
{
    switch (Status) {
    case TStatus::Loaded:
        return ExitOk;
    case TStatus::Unreadable:
        return ExitUnreadable;
    case TStatus::Malformed:
        return ExitScriptError;
    }
    return ExitScriptError;
}

std::string TLoadedScript::Failure(const std::string& Program, const std::string& Name) const
{
    if (Status == TStatus::Unreadable) return Program + ": cannot read " + Name + ": " + Why + '\n';
    if (Status == TStatus::Malformed) return ScriptNoteText(Program, ErrorLine, Error);
    return {};
}

std::string ScriptNoteText(const std::string& Program, int LineNumber, const std::string& Text)
{
    // A word of any length is echoed cut short.
    constexpr std::size_t Longest = 240;
    // Line 0 is no line: an event of the bench before any script line ran.
    std::string Note = Program + ": ";
    if (LineNumber > 0) Note += "line " + std::to_string(LineNumber) + ": ";
    Note += Text.size() > Longest ? Text.substr(0, Longest) + "..." : Text;
    return Note + '\n';
}

}  // namespace tormola
