// The text-file layer: line ends, the end-of-file mark, free-format numbers,
// table tokens and the writer of the logs.
#include "mctools.h"
#include "file_size_limit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scratch_dir.h"

using namespace tormola;

namespace {

namespace fs = std::filesystem;

// A scratch directory of its own for each test, removed afterwards.
class TextFileTest : public ::testing::Test {
protected:
    // Joins the name to the test's folder. Names passed here and to the two helpers below are
    // therefore relative to Dir, not to the working folder.
    std::string PathOf(const std::string& Name) const { return (Dir / Name).string(); }

    // Binary mode keeps CR, LF and the 0x1A mark exactly as the test spells them. The stream
    // closes on return, so the bytes are in the file before a reader opens it.
    void WriteBytes(const std::string& Name, const std::string& Bytes) const
    {
        std::ofstream Out(PathOf(Name), std::ios::binary);
        Out << Bytes;
    }

    std::string ReadBytes(const std::string& Name) const
    {
        std::ifstream In(PathOf(Name), std::ios::binary);
        return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    }

    // Must stay declared above Dir: members are initialised in declaration order, and Dir takes
    // its value from Scratch.
    TScratchDir Scratch{TScratchDir::Stay};
    const fs::path Dir = Scratch.Dir();
};

// Stops on Eof, not on an empty line, so empty lines are kept while a final line end adds none:
// "x\r\n" gives one line, "\r\n\r\n" gives two empty ones.
std::vector<std::string> AllLines(TTextReader& File)
{
    std::vector<std::string> Lines;
    while (!File.Eof()) Lines.push_back(File.ReadLine());
    return Lines;
}

TEST(TextReader, LineEnds)
{
    struct Case {
        const char* Name;
        std::string Contents;
        std::vector<std::string> Lines;
    };
    // A CR ends a line and takes at most one LF with it; an LF without a CR before it is ordinary
    // text. So "a\r\r\nb" is "a", an empty line ended by the second CR with its LF, then "b". The
    // literals are split after \x1A because the letters that follow are hex digits and would be
    // read as part of the escape.
    const Case Cases[] = {
        {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"lone CR", "ab\rcd", {"ab", "cd"}},
        {"lone LF stays in the line", "ab\ncd\r\nef", {"ab\ncd", "ef"}},
        {"LF before CR", "a\n\rb", {"a\n", "b"}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"only one LF belongs to the line end", "a\r\n\nb", {"a", "\nb"}},
        {"empty lines", "\r\n\r\n", {"", ""}},
        {"no final line end", "x\r\ny", {"x", "y"}},
        {"end-of-file mark",
         "ab\r\ncd\x1A"
         "ef\r\n",
         {"ab", "cd"}},
        {"mark at line start",
         "ab\r\n\x1A"
         "cd",
         {"ab"}},
        {"empty file", "", {}},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        TTextReader File;
        File.OpenText(c.Contents);
        EXPECT_EQ(AllLines(File), c.Lines);
        // The end is a stable state: reading past it gives -1 or an empty line, also where bytes
        // remain after an end-of-file mark.
        EXPECT_TRUE(File.Eof());
        EXPECT_TRUE(File.Eoln());
        EXPECT_EQ(File.ReadChar(), -1);
        EXPECT_EQ(File.ReadLine(), "");
    }
}

// ReadChar hands out raw characters, line ends included, so CR and LF come as two steps and Eoln
// holds only before the CR. The byte 0xE9 must come back as 233, since a negative value could be
// mistaken for the -1 of the end. The mark is not stepped over: the last two steps both see the
// end, and "c" is never reached.
TEST(TextReader, CharactersEolnAndEof)
{
    TTextReader File;
    File.OpenText(
        std::string("a\n\r\nb\xE9\x1A"
                    "c"));
    struct Step {
        int Char;
        bool Eoln, Eof;
    };
    // State before each ReadChar, then the character read.
    const Step Steps[] = {
        {'a', false, false}, {'\n', false, false}, {'\r', true, false}, {'\n', false, false},
        {'b', false, false}, {0xE9, false, false}, {-1, true, true},    {-1, true, true},
    };
    for (std::size_t i = 0; i < std::size(Steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(File.Eoln(), Steps[i].Eoln);
        EXPECT_EQ(File.Eof(), Steps[i].Eof);
        // Peek must not consume: the ReadChar after it has to give the same character.
        EXPECT_EQ(File.Peek(), Steps[i].Char);
        EXPECT_EQ(File.ReadChar(), Steps[i].Char);
    }
}

// SkipLineEnd does nothing in front of any other character, so position 0 stays 0. At the CR in
// position 2 it takes CR and LF together to 4, and the next call takes just the one empty line,
// leaving "cd".
TEST(TextReader, SkipLineEndOnlyAtCarriageReturn)
{
    TTextReader File;
    File.OpenText("ab\r\n\r\ncd");
    File.SkipLineEnd();
    EXPECT_EQ(File.Position(), 0u);
    File.ReadChar();
    File.ReadChar();
    File.SkipLineEnd();
    EXPECT_EQ(File.Position(), 4u);
    File.SkipLineEnd();
    EXPECT_EQ(File.ReadLine(), "cd");
}

// Numbers are separated by blanks, tabs and line ends alike, so one read may cross several lines.
// Both $ and x introduce hexadecimal: $1F is 31. The reads share one position, so their order must
// follow the text.
TEST(TextReader, FreeFormatNumbers)
{
    TTextReader File;
    File.OpenText(" 12\t-3\r\n\r\n $1F 2.5e-2 x7\n.5 1,5 7 12abc 8\r\n");
    std::int32_t Int = -1;
    double Real = -1.0;

    ASSERT_TRUE(File.ReadInt(Int));
    EXPECT_EQ(Int, 12);
    ASSERT_TRUE(File.ReadInt(Int));
    EXPECT_EQ(Int, -3);
    ASSERT_TRUE(File.ReadInt(Int));
    EXPECT_EQ(Int, 31);
    ASSERT_TRUE(File.ReadReal(Real));
    EXPECT_DOUBLE_EQ(Real, 0.025);
    ASSERT_TRUE(File.ReadInt(Int));
    EXPECT_EQ(Int, 7);
    ASSERT_TRUE(File.ReadReal(Real));
    EXPECT_DOUBLE_EQ(Real, 0.5);
    EXPECT_EQ(File.LastError(), FileOk);

    // A word that is no number fails; reading goes on after that word.
    EXPECT_FALSE(File.ReadReal(Real));
    EXPECT_EQ(File.LastError(), FileBadNumber);
    ASSERT_TRUE(File.ReadInt(Int));
    EXPECT_EQ(Int, 7);
    // A successful read clears the error of the one before, so LastError tells only about the
    // latest read.
    EXPECT_EQ(File.LastError(), FileOk);
    EXPECT_FALSE(File.ReadInt(Int));
    EXPECT_EQ(File.LastError(), FileBadNumber);
    ASSERT_TRUE(File.ReadReal(Real));
    EXPECT_DOUBLE_EQ(Real, 8.0);
    // The number stops before the line end; the rest of the line is empty.
    EXPECT_TRUE(File.Eoln());
    EXPECT_EQ(File.ReadLine(), "");
    EXPECT_TRUE(File.Eof());

    // Nothing left to read is no number either.
    EXPECT_FALSE(File.ReadInt(Int));
    EXPECT_EQ(File.LastError(), FileBadNumber);
}

TEST(TextReader, NumbersStopAtEndOfFileMark)
{
    TTextReader File;
    File.OpenText(
        "5\x1A"
        "6");
    std::int32_t Int = 0;
    ASSERT_TRUE(File.ReadInt(Int));
    EXPECT_EQ(Int, 5);
    EXPECT_FALSE(File.ReadInt(Int));
    EXPECT_TRUE(File.Eof());
}

// ReadToken also consumes the single blank that ends its token, which is why the rest of the line
// is "junk" without a leading blank.
TEST(TextReader, TableRowThenRestOfLine)
{
    TTextReader File;
    File.OpenText("1 0.5 Pneumatic junk\r\nnext\r\n");
    std::int32_t Int = 0;
    double Real = 0;
    ASSERT_TRUE(File.ReadInt(Int));
    ASSERT_TRUE(File.ReadReal(Real));
    EXPECT_EQ(ReadToken(File), "Pneumatic");
    EXPECT_EQ(File.ReadLine(), "junk");
    EXPECT_EQ(File.ReadLine(), "next");
}

// A failed ReadInt overwrites its argument: the 5 becomes 0. The error is FileNotOpen here, not
// the FileBadNumber of an open reader that has run out.
TEST(TextReader, ClosedReaderReadsNothing)
{
    TTextReader File;
    std::int32_t Int = 5;
    EXPECT_FALSE(File.IsOpen());
    EXPECT_TRUE(File.Eof());
    EXPECT_FALSE(File.ReadInt(Int));
    EXPECT_EQ(Int, 0);
    EXPECT_EQ(File.LastError(), FileNotOpen);
    EXPECT_EQ(File.ReadLine(), "");
    EXPECT_EQ(ReadToken(File), "");
}

TEST(Token, ReadsTokensOfTheCurrentLine)
{
    struct Case {
        const char* Name;
        std::string Contents;
        std::vector<std::string> Tokens;  // read one after the other
        std::size_t PositionAfter;        // after the last token
    };
    // Characters outside the token set are dropped without ending the token, so "1,5" reads as
    // "15"; a blank, a tab, a CR or the mark ends it. The blank or tab is consumed, but the CR and
    // the mark are left in place. Further reads on that line give empty tokens: in the first case
    // the position stays at 19, on the CR, and never reaches X.
    const Case Cases[] = {
        {"blanks around", "  -1  0.5 Pneumatic\r\nX", {"-1", "0.5", "Pneumatic", ""}, 19},
        {"empty line", "\r\nabc", {"", ""}, 0},
        {"empty file", "", {""}, 0},
        {"comma dropped", "1,5 x", {"15", "x"}, 5},
        {"tab ends a token", "a\tb", {"a", "b"}, 3},
        {"dropped characters inside", "a+b(c)\tz", {"abc", "z"}, 8},
        {"lone LF dropped", "ab\ncd\r\n", {"abcd", ""}, 5},
        {"high codes dropped, mark ends", "\xC4x\x1Ay", {"x", ""}, 2},
        {"whole token set", "*-.09:=?AZaz\\_ q", {"*-.09:=?AZaz\\_", "q"}, 16},
        {"nothing of the set", "@^`{|}~;/[]<>+,\"'!#$%&", {""}, 22},
        {"blank after a token is consumed", "ab \r\n", {"ab", ""}, 3},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        TTextReader File;
        File.OpenText(c.Contents);
        for (const auto& Expected : c.Tokens) EXPECT_EQ(ReadToken(File), Expected);
        EXPECT_EQ(File.Position(), c.PositionAfter);
    }
}

// The token occupies positions 2 and 3 and the blank at 4 goes with it. The second blank is left
// for the next read to skip.
TEST(Token, StopsAfterBlankFollowingToken)
{
    TTextReader File;
    File.OpenText("  -1  0.5 Pneumatic");
    EXPECT_EQ(ReadToken(File), "-1");
    EXPECT_EQ(File.Position(), 5u);
    EXPECT_EQ(File.Peek(), ' ');
}

TEST_F(TextFileTest, OpenReadsFileBytes)
{
    WriteBytes("a.chk", std::string("Param. M=1\r\n\nx\ry\r\n\x1A junk"));
    TTextReader File;
    ASSERT_EQ(File.Open(PathOf("a.chk")), FileOk);
    EXPECT_TRUE(File.IsOpen());
    // The lone LF opens the second line instead of ending an empty one, and the mark ends the file
    // before " junk".
    EXPECT_EQ(AllLines(File), (std::vector<std::string>{"Param. M=1", "\nx", "y"}));
    File.Close();
    EXPECT_FALSE(File.IsOpen());
    EXPECT_TRUE(File.Eof());
}

TEST_F(TextFileTest, OpenReportsMissingAndUnreadableFiles)
{
    TTextReader File;
    EXPECT_EQ(File.Open(PathOf("missing.chk")), FileNotFound);
    EXPECT_FALSE(File.IsOpen());
    EXPECT_EQ(File.LastError(), FileNotFound);
    EXPECT_EQ(File.Open(PathOf("missing/a.chk")), FileNotFound);
    // Only failure is asked for here; the exact code for a directory is checked in
    // OnlyRegularFilesAreWrittenAndRead.
    EXPECT_NE(File.Open(Dir.string()), FileOk);
    EXPECT_FALSE(File.IsOpen());
}

TEST_F(TextFileTest, WriterWritesTextNumbersAndCrLf)
{
    {
        TTextWriter Log;
        ASSERT_EQ(Log.Create(PathOf("log.dat")), FileOk);
        EXPECT_EQ(Log.WriteReal(0.02), FileOk);
        EXPECT_EQ(Log.WriteText(" "), FileOk);
        EXPECT_EQ(Log.WriteInt(-42), FileOk);
        EXPECT_EQ(Log.WriteLineEnd(), FileOk);
        EXPECT_EQ(Log.WriteReal(-0.25), FileOk);
        EXPECT_EQ(Log.WriteLineEnd(), FileOk);
        EXPECT_EQ(Log.Close(), FileOk);
        EXPECT_FALSE(Log.IsOpen());
    }
    // A real has 14 decimals and a four-digit exponent, with a blank in the sign's column when it
    // is positive, so both reals are 23 characters wide. WriteInt adds no blank of its own; the
    // one before -42 is the WriteText.
    EXPECT_EQ(ReadBytes("log.dat"), " 2.00000000000000E-0002 -42\r\n-2.50000000000000E-0001\r\n");
}

TEST_F(TextFileTest, CreateEmptiesAndFlushPushesLineOut)
{
    WriteBytes("log.dat", "old contents that must go");
    TTextWriter Log;
    ASSERT_EQ(Log.Create(PathOf("log.dat")), FileOk);
    // Create itself empties the file, before anything is written.
    EXPECT_EQ(ReadBytes("log.dat"), "");
    Log.WriteText("line");
    Log.WriteLineEnd();
    // One line is too few for the automatic push, so only this call can bring it to the file.
    EXPECT_EQ(Log.Flush(), FileOk);
    EXPECT_EQ(ReadBytes("log.dat"), "line\r\n");
}

// The text has no line end, yet it must survive: an unfinished line is dropped after a write
// error, not on an ordinary close.
TEST_F(TextFileTest, DestructorClosesAndKeepsText)
{
    {
        TTextWriter Log;
        ASSERT_EQ(Log.Create(PathOf("d.dat")), FileOk);
        Log.WriteText("kept");
    }
    EXPECT_EQ(ReadBytes("d.dat"), "kept");
}

TEST_F(TextFileTest, WriterReportsUnwritablePath)
{
    TTextWriter Log;
    const int Created = Log.Create(PathOf("no-such-dir/log.dat"));
    EXPECT_NE(Created, FileOk);
    EXPECT_FALSE(Log.IsOpen());
    EXPECT_NE(Log.WriteText("x"), FileOk);
    EXPECT_NE(Log.WriteLineEnd(), FileOk);
    EXPECT_NE(Log.Flush(), FileOk);
    EXPECT_NE(Log.Close(), FileOk);
    EXPECT_FALSE(fs::exists(PathOf("no-such-dir/log.dat")));
}

TEST_F(TextFileTest, WriteErrorStaysReportedAndLeavesNoTornLine)
{
    const std::string Name = PathOf("full.txt");
    TTextWriter Log;
    ASSERT_EQ(Log.Create(Name), FileOk);
    {
        // Room for two lines and a half: the disk is full in the third.
        const test_util::TFileSizeLimit FullDisk(25);
        for (const char* Line : {"line one", "line two", "line three"}) {
            Log.WriteText(Line);
            Log.WriteLineEnd();
        }
        // Three lines are still in the buffer, so the failure first shows at this flush. From then
        // on each call reports it, Close included, though Close still closes the writer.
        EXPECT_EQ(Log.Flush(), FileWriteFailed);
        EXPECT_EQ(Log.WriteText("y"), FileWriteFailed);
        EXPECT_EQ(Log.WriteLineEnd(), FileWriteFailed);
        EXPECT_EQ(Log.Close(), FileWriteFailed);
    }
    EXPECT_FALSE(Log.IsOpen());
    // The 5 bytes of the third line that would have fitted must not remain: the file ends at byte
    // 20, after a whole line.
    EXPECT_EQ(ReadBytes(fs::path(Name).filename().string()), "line one\r\nline two\r\n");
}

// Every tenth line end pushes the text to the file, so a run that is killed
// loses at most the lines since.
TEST_F(TextFileTest, WriterPushesEveryTenLines)
{
    const std::string Name = PathOf("log.txt");
    TTextWriter Log;
    ASSERT_EQ(Log.Create(Name), FileOk);
    for (int I = 1; I <= 25; ++I) {
        Log.WriteText("x");
        Log.WriteLineEnd();
        const std::size_t Expected = static_cast<std::size_t>(I / TTextWriter::FlushLines) * 10 * 3;
        ASSERT_EQ(ReadBytes(fs::path(Name).filename().string()).size(), Expected) << I;
    }
    EXPECT_EQ(Log.Close(), FileOk);
    // Close brings out the last five lines, which no tenth line end had pushed: 60 + 15 bytes.
    EXPECT_EQ(ReadBytes(fs::path(Name).filename().string()).size(), 75u);
}

// Only a regular file is written or read; a link, a FIFO, a device or a
// directory in its place is refused and left as it is.
TEST_F(TextFileTest, OnlyRegularFilesAreWrittenAndRead)
{
    const std::string Target = PathOf("target.txt");
    WriteBytes("target.txt", "precious\r\n");
    const std::string Link = PathOf("link.txt");
    fs::create_symlink(Target, Link);
    const std::string Fifo = PathOf("fifo");
    // Nobody holds the other end of this FIFO, so an ordinary blocking open of it would hang the
    // test instead of failing it.
    ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);

    struct TCase {
        std::string Name;
        int Write;  // what Create gives
        int Read;   // what Open gives
    };
    const TCase Cases[] = {
        {Link, FileNotRegular, FileOk},  // a link to a regular file may be read
        {Fifo, FileNotRegular, FileNotRegular},
        {"/dev/zero", FileNotRegular, FileNotRegular},
        {Dir.string(), FileNotRegular, FileNotRegular},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTextWriter Writer;
        EXPECT_EQ(Writer.Create(C.Name), C.Write);
        EXPECT_FALSE(Writer.IsOpen());
        TTextReader Reader;
        EXPECT_EQ(Reader.Open(C.Name), C.Read);
    }
    // Refusing the link is not enough: Create must not have emptied the file behind it either.
    EXPECT_EQ(ReadBytes("target.txt"), "precious\r\n");
}

TEST_F(TextFileTest, ReaderRefusesAFileAboveItsLimit)
{
    const std::string Name = PathOf("big.chk");
    WriteBytes("big.chk", std::string(100, 'x'));
    TTextReader Reader;
    // The limit is inclusive: 100 bytes are too many for 99 but pass at 100. The same reader can
    // be opened again after the refusal.
    EXPECT_EQ(Reader.Open(Name, 99), FileTooLarge);
    EXPECT_EQ(Reader.Open(Name, 100), FileOk);
}

TEST(TextWriter, UnopenedWriterFails)
{
    TTextWriter Log;
    EXPECT_EQ(Log.WriteText("x"), FileNotOpen);
    EXPECT_EQ(Log.Close(), FileNotOpen);
}

}  // namespace
