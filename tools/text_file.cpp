// The text-file layer: characteristics files read whole with their line
// rules, the token reader of table rows, and the writer of the logs.
#include "mctools.h"

#include <cerrno>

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
    return C == '*' || C == '-' || C == '.' || (C >= '0' && C <= '9') || C == ':' || C == '=' || C == '?'
        || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '\\' || C == '_';
}

// Result code of a failed fopen; Otherwise for causes other than a missing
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
    case EISDIR:
        return FileAccessDenied;
    default:
        return Otherwise;
    }
}

// Closes a stdio file when it leaves scope.
struct FileCloser {
    std::FILE* Handle;
    ~FileCloser()
    {
        if (Handle != nullptr)
            std::fclose(Handle);
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Reader.

int TTextReader::Open(const std::string& FileName)
{
    Close();
    errno = 0;
    FileCloser File{std::fopen(FileName.c_str(), "rb")};
    if (File.Handle == nullptr) {
        Error = OpenErrorOf(errno, FileReadFailed);
        return Error;
    }
    std::string Contents;
    char Buffer[4096];
    std::size_t Count = 0;
    while ((Count = std::fread(Buffer, 1, sizeof Buffer, File.Handle)) > 0)
        Contents.append(Buffer, Count);
    if (std::ferror(File.Handle)) {
        Error = errno == EISDIR ? FileAccessDenied : FileReadFailed;
        return Error;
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
    if (Pos >= Data.size())
        return -1;
    return static_cast<unsigned char>(Data[Pos]);
}

int TTextReader::ReadChar()
{
    if (!Opened)
        Error = FileNotOpen;
    if (Pos >= Data.size())
        return -1;
    return static_cast<unsigned char>(Data[Pos++]);
}

std::string TTextReader::ReadLine()
{
    if (!Opened)
        Error = FileNotOpen;
    const std::size_t Start = Pos;
    while (Pos < Data.size() && Data[Pos] != CarriageReturn)
        ++Pos;
    std::string Line = Data.substr(Start, Pos - Start);
    SkipLineEnd();
    return Line;
}

void TTextReader::SkipLineEnd()
{
    if (Pos < Data.size() && Data[Pos] == CarriageReturn) {
        ++Pos;
        if (Pos < Data.size() && Data[Pos] == LineFeed)
            ++Pos;
    }
}

std::string TTextReader::ReadWord()
{
    while (Pos < Data.size() && IsBlankOrLineEnd(Data[Pos]))
        ++Pos;
    const std::size_t Start = Pos;
    while (Pos < Data.size() && !IsBlankOrLineEnd(Data[Pos]))
        ++Pos;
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
    if (Handle != nullptr)
        std::fclose(Handle);
}

int TTextWriter::Create(const std::string& FileName)
{
    if (Handle != nullptr) {
        std::fclose(Handle);
        Handle = nullptr;
    }
    errno = 0;
    Handle = std::fopen(FileName.c_str(), "wb");
    Error = Handle == nullptr ? OpenErrorOf(errno, FileWriteFailed) : FileOk;
    return Error;
}

int TTextWriter::WriteText(const std::string& Text)
{
    if (Error != FileOk)
        return Error;
    if (Handle == nullptr)
        return Error = FileNotOpen;
    if (!Text.empty() && std::fwrite(Text.data(), 1, Text.size(), Handle) != Text.size())
        Error = FileWriteFailed;
    return Error;
}

int TTextWriter::WriteInt(std::int64_t Value)
{
    return WriteText(std::to_string(Value));
}

int TTextWriter::WriteReal(double Value)
{
    return WriteText(RealToExp23(Value));
}

int TTextWriter::WriteLineEnd()
{
    return WriteText("\r\n");
}

int TTextWriter::Flush()
{
    if (Error != FileOk)
        return Error;
    if (Handle == nullptr)
        return Error = FileNotOpen;
    if (std::fflush(Handle) != 0)
        Error = FileWriteFailed;
    return Error;
}

int TTextWriter::Close()
{
    if (Handle == nullptr)
        return Error != FileOk ? Error : FileNotOpen;
    const int CloseResult = std::fclose(Handle);
    Handle = nullptr;
    if (Error == FileOk && CloseResult != 0)
        Error = FileCloseFailed;
    return Error;
}
