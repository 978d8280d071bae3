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

TResult ReadRegularFile(const std::string& Name, std::string& Text)
{
    const auto Unreadable = [&Name](int Error, const std::string& Why) {
        return FileFailure(TFailure::CannotOpen, "cannot read " + Name + ": " + Why, Name, Error);
    };
    const int Fd = ::open(Name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0) {
        const int Error = errno;
        return Unreadable(Error, std::strerror(Error));
    }
    TResult Result;
    struct stat Status {};
    if (::fstat(Fd, &Status) != 0) {
        const int Error = errno;
        Result = Unreadable(Error, std::strerror(Error));
    } else if (!S_ISREG(Status.st_mode)) {
        Result = Unreadable(S_ISDIR(Status.st_mode) ? EISDIR : 0, "not a regular file");
    }
    char Buffer[65536];
    while (Result) {
        const ssize_t Count = ::read(Fd, Buffer, sizeof Buffer);
        if (Count < 0 && errno == EINTR) continue;
        if (Count < 0) {
            const int Error = errno;
            Result = Unreadable(Error, std::strerror(Error));
            Result.Code = TFailure::InputOutput;
        }
        if (Count <= 0) break;
        Text.append(Buffer, static_cast<std::size_t>(Count));
    }
    ::close(Fd);
    return Result;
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
    Script.Result = ReadRegularFile(Name, Text);
    if (!Script.Result) return Script;
    Script.Lines = ScriptLines(std::move(Text));
    TScriptCheck Check;
    for (std::size_t I = 0; I < Script.Lines.size() && Script.Result; ++I)
        Script.Result = Check.Line(Script.Lines[I], static_cast<int>(I + 1));
    return Script;
}

int TLoadedScript::ExitStatus() const
{
    switch (Result.Code) {
    case TFailure::None:
        return ExitOk;
    case TFailure::CannotOpen:
    case TFailure::InputOutput:
        return ExitUnreadable;
    default:
        return ExitScriptError;
    }
}

std::string TLoadedScript::FailureText(const std::string& Program) const
{
    if (Result.Ok()) return {};
    if (Result.Line == 0) return Program + ": " + Result.Message + '\n';
    return ScriptNoteText(Program, Result.Line, Result.Message);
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
