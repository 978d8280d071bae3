// How the bench reports a failure: one result, whatever the front end. A
// result says what kind of failure it was, what it concerns (a .chk key, a
// quantity, a setting, a file), where (the line and column of a script or a
// characteristics file) and the very text the bench shows for it. Each front
// end shows the text in its own way (standard error, a message box, a Python
// exception chosen by the kind). The model itself reports through booleans
// and flags; a result is the bench's.
#pragma once

#include <string>
#include <utility>

namespace tormola {

// The kinds of failure the bench reports.
enum class TFailure {
    None,         // no failure
    CannotOpen,   // a file that cannot be opened, created or read
    Syntax,       // a line whose form is wrong: a script line, a .chk line
    OutOfRange,   // a value outside what its setting or count takes
    CheckFailed,  // a check refuses what was given (a vehicle's parameters)
    UnknownName,  // a directive, quantity, setting or caption that is not known
    WrongState,   // not now: before Start, after Close, not running, ...
    InputOutput,  // a file that could not be written (or read) whole
};

struct TResult {
    TFailure Code = TFailure::None;
    std::string Key;      // what the failure concerns ("Vmax=", "0.Velocity", a file name)
    int Line = 0;         // 1-based; 0 when not known
    int Column = 0;       // 1-based; 0 when not known
    std::string Message;  // the text shown
    int Errno = 0;        // the system's error number of a failed file, else 0

    bool Ok() const { return Code == TFailure::None; }
    explicit operator bool() const { return Ok(); }

    // The result at Line (and Column) of its file.
    TResult&& At(int LineNumber, int ColumnNumber = 0) &&
    {
        Line = LineNumber;
        Column = ColumnNumber;
        return std::move(*this);
    }
};

// Success.
inline TResult Succeeded()
{
    return {};
}

// A failure of the kind Code, shown as Message, concerning Key.
inline TResult Failure(TFailure Code, std::string Message, std::string Key = {})
{
    TResult Result;
    Result.Code = Code;
    Result.Key = std::move(Key);
    Result.Message = std::move(Message);
    return Result;
}

// A file that failed with the system's error number Errno (0 when the
// system gave none, as for a file that is not regular).
inline TResult FileFailure(TFailure Code, std::string Message, std::string FileName, int Errno)
{
    TResult Result = Failure(Code, std::move(Message), std::move(FileName));
    Result.Errno = Errno;
    return Result;
}

}  // namespace tormola
