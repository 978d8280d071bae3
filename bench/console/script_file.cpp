// Reading a console script: the file as a whole, then its lines.
#include "script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "analysis.h"
#include "script_runner.h"
#include "unit1.h"

// The whole of a regular file; false with Why set otherwise. A FIFO or a
// device is refused without being read (it may never end).
bool ReadRegularFile(const std::string& Name, std::string& Text, std::string& Why)
{
    const int Fd = ::open(Name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0) {
        Why = std::strerror(errno);
        return false;
    }
    struct stat Status {};
    bool Ok = ::fstat(Fd, &Status) == 0;
    if (Ok && !S_ISREG(Status.st_mode)) {
        Why = "not a regular file";
        Ok = false;
    }
    char Buffer[65536];
    while (Ok) {
        const ssize_t Count = ::read(Fd, Buffer, sizeof Buffer);
        if (Count < 0 && errno == EINTR) continue;
        if (Count < 0) {
            Why = std::strerror(errno);
            Ok = false;
        }
        if (Count <= 0) break;
        Text.append(Buffer, static_cast<std::size_t>(Count));
    }
    ::close(Fd);
    return Ok;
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

std::string CheckWholeScript(const std::vector<std::string>& Lines, const std::string& Program)
{
    TForm1 Unstarted;
    TAnalysis Analysis;
    std::ostringstream Out;
    std::ostringstream Err;
    TScriptRunner Checker(Unstarted, Analysis, Out, Err);
    Checker.ProgramName = Program;
    for (std::size_t I = 0; I < Lines.size(); ++I)
        if (!Checker.CheckLine(Lines[I], static_cast<int>(I + 1))) return Err.str();
    return {};
}
