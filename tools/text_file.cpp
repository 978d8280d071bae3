// The text-file layer: characteristics files read whole with their line
// rules, the token reader of table rows, and the writer of the logs.
#include "mctools.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace tormola {

namespace {

constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr char EndOfFileMark = 26;

bool IsBlankOrLineEnd(char C)
{
    return C == ' ' || C == '\t' || C == CarriageReturn || C == LineFeed;
}

bool IsTokenChar(int C)
{
    return C == '*' || C == '-' || C == '.' || (C >= '0' && C <= '9') || C == ':' || C == '=' ||
           C == '?' || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '\\' || C == '_';
}

// Result code of a failed open; Otherwise for causes other than a missing
// file or a refused access.
int OpenErrorOf(int ErrorNumber, int Otherwise)
{
    switch (ErrorNumber) {
    case ENOENT:
    case ENOTDIR:
        return FileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return FileAccessDenied;
    case EISDIR:
    case ELOOP:  // a symbolic link where a log is to be written
    case ENXIO:  // a FIFO without a reader
        return FileNotRegular;
    default:
        return Otherwise;
    }
}

// A file descriptor, closed when it leaves scope.
struct Descriptor {
    int Fd = -1;
    ~Descriptor()
    {
        if (Fd >= 0) ::close(Fd);
    }
};

// Writes all of Data; the number of bytes that reached the file.
std::size_t WriteAll(int Fd, const char* Data, std::size_t Size)
{
    std::size_t Done = 0;
    while (Done < Size) {
        const ssize_t Count = ::write(Fd, Data + Done, Size - Done);
        if (Count < 0 && errno == EINTR) continue;
        if (Count <= 0) break;
        Done += static_cast<std::size_t>(Count);
    }
    return Done;
}

// Why an opened output may not be written: it is no regular file, or it has
// other names (a hard link), so writing it would change another file too.
// FileOk when it may; Status holds what fstat says of it.
int TargetRefusal(int Descriptor, struct stat& Status)
{
    if (::fstat(Descriptor, &Status) != 0 || !S_ISREG(Status.st_mode)) return FileNotRegular;
    if (Status.st_nlink > 1) return FileHardLinked;
    return FileOk;
}

}  // namespace

// ---------------------------------------------------------------------------
// Reader.

int TTextReader::Open(const std::string& FileName, std::size_t MaxBytes)
{
    Close();
    // Without O_NONBLOCK a FIFO would wait for a writer before fstat can
    // tell what it is.
    Descriptor File{::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (File.Fd < 0) {
        // Reading follows links: a loop of them is the cause, not the file's kind.
        Error = errno == ELOOP ? FileSymlinkLoop : OpenErrorOf(errno, FileReadFailed);
        return Error;
    }
    struct stat Status {};
    if (::fstat(File.Fd, &Status) != 0) {
        Error = FileReadFailed;
        return Error;
    }
    if (!S_ISREG(Status.st_mode)) {
        Error = FileNotRegular;
        return Error;
    }
    if (static_cast<unsigned long long>(Status.st_size) > MaxBytes) {
        Error = FileTooLarge;
        return Error;
    }
    std::string Contents;
    char Buffer[65536];
    for (;;) {
        const ssize_t Count = ::read(File.Fd, Buffer, sizeof Buffer);
        if (Count < 0 && errno == EINTR) continue;
        if (Count < 0) {
            Error = FileReadFailed;
            return Error;
        }
        if (Count == 0) break;
        Contents.append(Buffer, static_cast<std::size_t>(Count));
        // A file that grows while it is read is still held to the limit.
        if (Contents.size() > MaxBytes) {
            Error = FileTooLarge;
            return Error;
        }
    }
    OpenText(Contents);
    return Error;
}

void TTextReader::OpenText(const std::string& Text)
{
    // Nothing after the end-of-file mark belongs to the file.
    const std::size_t Mark = Text.find(EndOfFileMark);
    Data = Mark == std::string::npos ? Text : Text.substr(0, Mark);
    Pos = 0;
    Opened = true;
    Error = FileOk;
}

void TTextReader::Close()
{
    Data.clear();
    Pos = 0;
    Opened = false;
    Error = FileOk;
}

bool TTextReader::Eof() const
{
    return Pos >= Data.size();
}

bool TTextReader::Eoln() const
{
    return Pos >= Data.size() || Data[Pos] == CarriageReturn;
}

int TTextReader::Peek() const
{
    if (Pos >= Data.size()) return -1;
    return static_cast<unsigned char>(Data[Pos]);
}

int TTextReader::ReadChar()
{
    if (!Opened) Error = FileNotOpen;
    if (Pos >= Data.size()) return -1;
    return static_cast<unsigned char>(Data[Pos++]);
}

std::string TTextReader::ReadLine()
{
    if (!Opened) Error = FileNotOpen;
    const std::size_t Start = Pos;
    while (Pos < Data.size() && Data[Pos] != CarriageReturn) ++Pos;
    std::string Line = Data.substr(Start, Pos - Start);
    SkipLineEnd();
    return Line;
}

void TTextReader::SkipLineEnd()
{
    if (Pos < Data.size() && Data[Pos] == CarriageReturn) {
        ++Pos;
        if (Pos < Data.size() && Data[Pos] == LineFeed) ++Pos;
    }
}

std::string TTextReader::ReadWord()
{
    while (Pos < Data.size() && IsBlankOrLineEnd(Data[Pos])) ++Pos;
    const std::size_t Start = Pos;
    while (Pos < Data.size() && !IsBlankOrLineEnd(Data[Pos])) ++Pos;
    return Data.substr(Start, Pos - Start);
}

bool TTextReader::ReadInt(std::int32_t& Value)
{
    Value = 0;
    if (!Opened) {
        Error = FileNotOpen;
        return false;
    }
    // An empty word (the file ended before the number) is no number either.
    if (ParseInt32(ReadWord(), Value) != 0) {
        Value = 0;
        Error = FileBadNumber;
        return false;
    }
    Error = FileOk;
    return true;
}

bool TTextReader::ReadReal(double& Value)
{
    Value = 0.0;
    if (!Opened) {
        Error = FileNotOpen;
        return false;
    }
    if (ParseReal(ReadWord(), Value) != 0) {
        Value = 0.0;
        Error = FileBadNumber;
        return false;
    }
    Error = FileOk;
    return true;
}

std::string ReadToken(TTextReader& File)
{
    std::string Token;
    bool Ended = false;
    while (!File.Eoln() && !File.Eof() && !Ended) {
        const int C = File.ReadChar();
        if ((C == ' ' || C == '\t') && !Token.empty())
            Ended = true;
        else if (IsTokenChar(C))
            Token += static_cast<char>(C);
    }
    return Token;
}

// ---------------------------------------------------------------------------
// Writer.

TTextWriter::~TTextWriter()
{
    Close();
}

int TTextWriter::Create(const std::string& FileName)
{
    return CreateFile(FileName, false);
}

int TTextWriter::CreateLocked(const std::string& FileName)
{
    return CreateFile(FileName, true);
}

int TTextWriter::CreateFile(const std::string& FileName, bool Locked)
{
    Holder = 0;
    if (Descriptor >= 0) Close();
    Error = FileOk;
    Pending.clear();
    PendingLines = 0;
    Size = 0;
    LineEnd = 0;
    // O_NOFOLLOW: a planted symbolic link is not followed to its target.
    // O_NONBLOCK: a FIFO without a reader is refused at once instead of
    // blocking; one with a reader is refused below. The file is emptied only
    // once it is known to be a regular file.
    Descriptor = ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                        0666);
    if (Descriptor < 0) return Error = OpenErrorOf(errno, FileWriteFailed);
    struct stat Status {};
    if (const int Refused = TargetRefusal(Descriptor, Status); Refused != FileOk) {
        ::close(Descriptor);
        Descriptor = -1;
        return Error = Refused;
    }
    // The lock comes before the file is emptied: the holder's lines stay.
    if (Locked) {
        struct flock Lock {};
        Lock.l_type = F_WRLCK;
        Lock.l_whence = SEEK_SET;
        if (::fcntl(Descriptor, F_SETLK, &Lock) != 0) {
            struct flock Held {};
            Held.l_type = F_WRLCK;
            Held.l_whence = SEEK_SET;
            if (::fcntl(Descriptor, F_GETLK, &Held) == 0 && Held.l_type != F_UNLCK)
                Holder = Held.l_pid;
            ::close(Descriptor);
            Descriptor = -1;
            return Error = FileLocked;
        }
    }
    const int Flags = ::fcntl(Descriptor, F_GETFL);
    if (Flags < 0 || ::fcntl(Descriptor, F_SETFL, Flags & ~O_NONBLOCK) != 0 ||
        ::ftruncate(Descriptor, 0) != 0) {
        ::close(Descriptor);
        Descriptor = -1;
        return Error = FileWriteFailed;
    }
    return Error;
}

int TTextWriter::Append(const std::string& FileName)
{
    if (Descriptor >= 0) Close();
    Error = FileOk;
    Pending.clear();
    PendingLines = 0;
    // As Create, but the file keeps what it holds and the text goes after it.
    Descriptor = ::open(FileName.c_str(),
                        O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (Descriptor < 0) return Error = OpenErrorOf(errno, FileWriteFailed);
    struct stat Status {};
    if (const int Refused = TargetRefusal(Descriptor, Status); Refused != FileOk) {
        ::close(Descriptor);
        Descriptor = -1;
        return Error = Refused;
    }
    const int Flags = ::fcntl(Descriptor, F_GETFL);
    if (Flags < 0 || ::fcntl(Descriptor, F_SETFL, Flags & ~O_NONBLOCK) != 0) {
        ::close(Descriptor);
        Descriptor = -1;
        return Error = FileWriteFailed;
    }
    // A torn write is cut back to the end of the file as it was.
    Size = static_cast<unsigned long long>(Status.st_size);
    LineEnd = Size;
    return Error;
}

int TTextWriter::WriteText(std::string_view Text)
{
    if (Error != FileOk) return Error;
    if (Descriptor < 0) return Error = FileNotOpen;
    Pending += Text;
    return Error;
}

int TTextWriter::WriteInt(std::int64_t Value)
{
    char Text[24];
    return WriteText(std::string_view(
        Text, static_cast<std::size_t>(std::to_chars(Text, Text + sizeof Text, Value).ptr - Text)));
}

int TTextWriter::WriteReal(double Value)
{
    char Text[Exp23Width];
    return WriteText(
        std::string_view(Text, static_cast<std::size_t>(WriteRealExp23(Text, Value) - Text)));
}

int TTextWriter::WriteLineEnd()
{
    return WriteLine({});
}

int TTextWriter::WriteLine(std::string_view Text)
{
    if (Error != FileOk) return Error;
    if (Descriptor < 0) return Error = FileNotOpen;
    Pending += Text;
    Pending += "\r\n";
    if (++PendingLines >= FlushLines) return Flush();
    return Error;
}

int TTextWriter::Flush()
{
    if (Error != FileOk) return Error;
    if (Descriptor < 0) return Error = FileNotOpen;
    PendingLines = 0;
    if (Pending.empty()) return Error;
    const std::size_t Written = WriteAll(Descriptor, Pending.data(), Pending.size());
    const std::size_t LastLineEnd = Written == 0 ? std::string::npos
                                                 : Pending.rfind('\n', Written - 1);
    if (Written == Pending.size()) {
        if (LastLineEnd != std::string::npos) LineEnd = Size + LastLineEnd + 1;
        Size += Written;
        Pending.clear();
        return Error;
    }
    // The disk took only part of the text (full, or failing): the file keeps
    // its complete lines and loses the torn one.
    if (LastLineEnd != std::string::npos) LineEnd = Size + LastLineEnd + 1;
    if (Size + Written != LineEnd && ::ftruncate(Descriptor, static_cast<off_t>(LineEnd)) == 0)
        Size = LineEnd;
    else
        Size += Written;
    Pending.clear();
    return Error = FileWriteFailed;
}

int TTextWriter::Close()
{
    if (Descriptor < 0) return Error != FileOk ? Error : FileNotOpen;
    Flush();
    const int CloseResult = ::close(Descriptor);
    Descriptor = -1;
    Pending.clear();
    if (Error == FileOk && CloseResult != 0) Error = FileCloseFailed;
    return Error;
}

}  // namespace tormola
