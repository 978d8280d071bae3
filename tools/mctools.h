// Text and number tools shared by the whole bench: conversions with error
// positions, key=value helpers for characteristics files, flag helpers, the
// random source of a bench, and a small text-file layer with the line rules
// of characteristics files and the fixed exponent form of the logs.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tormola {

// ---------------------------------------------------------------------------
// Number to text.

// Low 8 bits of Value, right-aligned in 2 characters.
std::string ByteToStr2(std::int32_t Value);
// Value right-aligned in at least 3 characters.
std::string IntToStr3(std::int32_t Value);
// Value in a field of Width characters (at least 8): exponent form for
// magnitudes up to 0.0001, one decimal from 100 up, otherwise a number of
// decimals that keeps about Width/2 significant places.
std::string RealToStr(double Value, std::uint8_t Width);
// The fixed exponent form of the logs: sign character, one digit, '.', 14
// digits, 'E', exponent sign and 4 exponent digits (23 characters).
std::string RealToExp23(double Value);
// The shortest text that reads back as exactly Value ("0.02", "-1.5e-07"):
// the numbers of CSV files.
std::string CsvNumber(double Value);
// Exponent form with Digits significant digits (2..18): sign character, first
// digit, '.', the other digits, 'E', sign, 4 exponent digits.
std::string RealToExp(double Value, int Digits);

// The same forms written into the caller's buffer, without the heap; each
// returns the end of the text it wrote. A buffer of RealTextMax characters
// holds any of them, a field of 255 characters included. The width-23 form
// is always exactly Exp23Width characters.
constexpr std::size_t RealTextMax = 320;
constexpr std::size_t Exp23Width = 23;
constexpr int Exp23Digits = 15;  // significant digits of the width-23 form
char* WriteRealStr(char* Out, double Value, std::uint8_t Width);
char* WriteRealExp(char* Out, double Value, int Digits);
inline char* WriteRealExp23(char* Out, double Value)
{
    return WriteRealExp(Out, Value, Exp23Digits);
}

// One width-23 column of a log line that is kept from line to line: the
// text is formatted again only when the value's bits differ from those of
// the previous line (a standing train repeats most of its columns).
class TExp23Column {
public:
    // Makes the 23 characters at Out (the same place every line) the text
    // of Value.
    void Write(char* Out, double Value)
    {
        const std::uint64_t NewBits = std::bit_cast<std::uint64_t>(Value);
        if (Written && NewBits == Bits) return;
        WriteRealExp23(Out, Value);
        Bits = NewBits;
        Written = true;
    }

private:
    std::uint64_t Bits = 0;
    bool Written = false;
};

// ---------------------------------------------------------------------------
// Text to number. The checked forms set Error to the position of the first
// bad character and return 0; they never reset Error.

std::uint8_t StrToByteQuiet(const std::string& Text);
std::int32_t StrToIntQuiet(const std::string& Text);
double StrToRealQuiet(const std::string& Text);
std::int32_t StrToIntChecked(const std::string& Text, std::int32_t& Error);
double StrToRealChecked(const std::string& Text, std::int32_t& Error);

// Plain parsers behind the conversions: return 0 on success, otherwise the
// 1-based position of the first character that breaks the syntax: the
// characteristics reader keeps the position as its own failure, and the
// checked forms above are these plus their Error.
int ParseInt32(const std::string& Text, std::int32_t& Value);
int ParseReal(const std::string& Text, double& Value);

// ---------------------------------------------------------------------------
// Reals and flags.

// These four run many times a tick for every vehicle: defined here so that
// they inline.
inline double MaxReal(double A, double B)
{
    return A > B ? A : B;
}
inline double MinReal(double A, double B)
{
    return A >= B ? B : A;
}
inline int SignOf(double X)
{
    return X > 0 ? 1 : (X < 0 ? -1 : 0);
}
inline bool HasFlags(std::int32_t Flags, std::int32_t Mask)
{
    return (Flags & Mask) == Mask;
}
// Sets the bits of a positive Change when none of them is set yet, clears
// the bits of a negative Change when all of them are set; true when Flags
// changed.
bool ChangeFlag(std::uint8_t& Flags, std::int32_t Change);

// ---------------------------------------------------------------------------
// Random source: seed := seed * 134775813 + 1 (mod 2^32), draw := seed / 2^32.
// One sequence for every vehicle of a bench, starting from seed 0; each bench
// has its own.

class TRandomSource {
public:
    double Draw()
    {
        Seed = Seed * 134775813u + 1u;
        return static_cast<double>(Seed) / 4294967296.0;
    }
    // Puts the generator back to a given seed (tests and batch runs only).
    void Reset(std::uint32_t NewSeed = 0) { Seed = NewSeed; }
    std::uint32_t SeedNow() const { return Seed; }

    // True when Value > Threshold and a draw falls below
    // Threshold * Probability / Value; draws only when Value > Threshold.
    // The physics asks every tick and the value is nearly always below the
    // threshold, so the test comes first.
    bool ChanceEvenWithFailuresOff(double Value, double Threshold, double Probability)
    {
        if (!(Value > Threshold)) return false;
        return Draw() < Threshold * Probability / Value;
    }
    // The same, and never while FailuresOff is set; the threshold is asked
    // first, as it nearly always says no by itself.
    bool Chance(double Value, double Threshold, double Probability)
    {
        return Value > Threshold && !FailuresOff &&
               ChanceEvenWithFailuresOff(Value, Threshold, Probability);
    }

    // When set, Chance never fires. Nothing in the bench sets it; the
    // console's "failures off" does.
    bool FailuresOff = false;

private:
    std::uint32_t Seed = 0;
};

// ---------------------------------------------------------------------------
// Paths.

// Name in Folder ("out/log.dat"); Name itself for an empty Folder.
inline std::string InFolder(const std::string& Folder, const std::string& Name)
{
    if (Folder.empty()) return Name;
    return Folder.back() == '/' ? Folder + Name : Folder + "/" + Name;
}

// ---------------------------------------------------------------------------
// Line and token helpers of characteristics files.

// The word of Line that starts where Key first occurs (up to the next space);
// empty when Key does not begin within the first 255 characters.
std::string KeyWordOf(const std::string& Line, const std::string& Key);
// Everything after the first '=' of Word; Word itself when it has none.
std::string ValueAfterEquals(const std::string& Word);
// Removes leading (-1), trailing (1) or both (0) spaces.
std::string StripSpaces(const std::string& Text, int Mode);
// Text in double quotes, as messages name a key or a word of a file.
std::string Quoted(const std::string& Text);
// Text in small letters (ASCII).
std::string Lowered(std::string Text);
// Insertions, deletions and substitutions that turn A into B, small and
// capital letters counted alike: how near a mistyped name is to a known one.
std::size_t EditDistanceIgnoringCase(const std::string& A, const std::string& B);

// ---------------------------------------------------------------------------
// Text-file layer.

// Result codes of file operations.
enum TFileResult : int {
    FileOk = 0,
    FileNotFound = 2,
    FileAccessDenied = 5,
    FileReadFailed = 100,
    FileNotOpen = 103,
    FileBadNumber = 106,  // a number in free format could not be read
    FileWriteFailed = 101,
    FileCloseFailed = 104,
    // Not a regular file: a directory, a FIFO or a device (or, for a file to
    // be written, a symbolic link), which the bench neither reads nor writes.
    FileNotRegular = 110,
    FileTooLarge = 111,     // above the size a file of its kind can have
    FileSymlinkLoop = 112,  // symbolic links that lead back to themselves
    // A file to be written that has other names (hard links): writing it
    // would change another file too, such as the other log.
    FileHardLinked = 113,
    // A file to be written under a lock that another process holds.
    FileLocked = 114,
};

// A characteristics file is a few kilobytes; anything above this is no such
// file and is refused before it is read.
constexpr std::size_t MaxTextFileBytes = std::size_t{16} * 1024 * 1024;

// A text file read whole into memory. A line ends at CR (a following LF is
// part of the line end); a lone LF is an ordinary character; character 26
// marks the end of the file.
class TTextReader {
public:
    TTextReader() = default;
    TTextReader(const TTextReader&) = delete;
    TTextReader& operator=(const TTextReader&) = delete;

    // Opens and reads the file; FileOk or an error code. Only a regular file
    // of at most MaxBytes is read: a FIFO, a device or a directory gives
    // FileNotRegular (without waiting for a writer), a larger file
    // FileTooLarge.
    int Open(const std::string& FileName, std::size_t MaxBytes = MaxTextFileBytes);
    // Uses Text as the file's contents (tests and fuzzing).
    void OpenText(const std::string& Text);
    void Close();
    bool IsOpen() const { return Opened; }

    // At the physical end or at the end-of-file mark.
    bool Eof() const;
    // At a CR, at the end-of-file mark or at the end.
    bool Eoln() const;
    // Next character without consuming it; -1 at the end of the file.
    int Peek() const;
    // Next character, consumed; -1 at the end of the file.
    int ReadChar();
    // The rest of the current line, then moves past its line end.
    std::string ReadLine();
    // Moves past the current line end (CR, and LF after it), if at one.
    void SkipLineEnd();
    // Skips blanks, tabs and line ends, then reads one word (up to the next
    // blank, tab, CR, LF or the end) and converts it with the integer or
    // real syntax above. False (and LastError = FileBadNumber) when the word
    // is not a number, also when the file ends before a number; the read
    // position then stays after the word.
    bool ReadInt(std::int32_t& Value);
    bool ReadReal(double& Value);
    // Result of Open and of the last number read (FileOk or an error code);
    // FileNotOpen after reading from a reader that is not open.
    int LastError() const { return Error; }
    std::size_t Position() const { return Pos; }
    // The characters between two read positions (what a failed number read
    // passed over, for the message that names it).
    std::string TextBetween(std::size_t From, std::size_t To) const
    {
        return From < To && From < Data.size() ? Data.substr(From, To - From) : std::string();
    }

private:
    std::string ReadWord();

    std::string Data;
    std::size_t Pos = 0;
    bool Opened = false;
    int Error = FileOk;
};

// The next token of the current line: characters of the token set
// * - . 0-9 : = ? A-Z a-z \ _ are kept, all others dropped; a blank or tab
// after a non-empty token ends it and is consumed; the line end is never
// consumed.
std::string ReadToken(TTextReader& File);

// A text file written from the start. Every operation returns FileOk or an
// error code; once an operation fails, later ones fail too.
//
// Only a regular file is written: a symbolic link, a FIFO or a device in
// its place is refused (FileNotRegular) and left as it is. Text is kept in
// memory and pushed to the file every FlushLines line ends, at Flush and at
// Close; when the disk refuses part of it, the file is cut back to its last
// complete line, so it never ends in a torn line.
class TTextWriter {
public:
    TTextWriter() = default;
    ~TTextWriter();
    TTextWriter(const TTextWriter&) = delete;
    TTextWriter& operator=(const TTextWriter&) = delete;

    // Lines between two pushes to the file: a run that is killed loses at
    // most this many lines.
    static constexpr int FlushLines = 10;

    // Creates the file, or empties it when it exists.
    int Create(const std::string& FileName);
    // Creates the file as Create does, but first takes an advisory write
    // lock on it, held while it is open: a file that another process holds
    // so is neither emptied nor written (FileLocked; LockHolder tells which
    // process holds it).
    int CreateLocked(const std::string& FileName);
    // The process that held the lock a CreateLocked was refused for.
    long LockHolder() const { return Holder; }
    // Opens the file for writing after what it holds (created when missing).
    int Append(const std::string& FileName);
    int WriteText(std::string_view Text);
    int WriteInt(std::int64_t Value);
    // A real in the width-23 exponent form.
    int WriteReal(double Value);
    // CR LF.
    int WriteLineEnd();
    // Text and CR LF: a whole line in one call.
    int WriteLine(std::string_view Text);
    // Pushes buffered text to the file.
    int Flush();
    int Close();
    bool IsOpen() const { return Descriptor >= 0; }

private:
    int CreateFile(const std::string& FileName, bool Locked);

    int Descriptor = -1;
    int Error = FileOk;
    long Holder = 0;
    std::string Pending;             // written, not yet in the file
    int PendingLines = 0;            // line ends in Pending
    unsigned long long Size = 0;     // bytes in the file
    unsigned long long LineEnd = 0;  // size of the file up to its last line end
};

}  // namespace tormola
