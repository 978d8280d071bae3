// Warnings of the characteristics-file linter: things in a file that load
// without an error but are most likely not what the modeller meant. Each
// kind of warning is one row of a table (its name and the check that finds
// it); adding a kind is adding a row and its check.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "mover.h"

namespace tormola {

// One finding of the linter, on a line as an editor counts lines (every
// CR LF, lone CR and lone LF ends one).
struct TChkFinding {
    std::string Kind;  // the warning kind's name: "lone-lf", "unknown-key", ...
    std::int32_t Line = 0;
    std::string Key;      // the key, marker or word concerned; may be empty
    std::string Message;  // what is wrong, in the modeller's terms
    std::string Fix;      // what to do about it
};

// A reader line of the file: the text between two of the reader's line ends
// (CR LF or CR; a lone LF stays inside the text).
struct TChkLine {
    std::size_t Offset = 0;  // of its first character in the file
    std::int32_t EditorLine = 0;
    std::string Text;
};

// A characteristics file as bytes and as the lines the reader sees.
class TChkText {
public:
    explicit TChkText(std::string FileBytes);

    const std::string& Bytes() const { return Data; }
    // The reader's lines, up to the end-of-file mark (byte 26) if there is one.
    const std::vector<TChkLine>& Lines() const { return ReaderLines; }
    // Editor line (from 1) of the byte at Offset.
    std::int32_t EditorLineAt(std::size_t Offset) const;
    // Its column (from 1) in that line, in bytes.
    std::int32_t EditorColumnAt(std::size_t Offset) const;

private:
    std::string Data;
    std::vector<TChkLine> ReaderLines;
    std::vector<std::size_t> EditorLineStarts;  // offset of each editor line
};

// What a check sees: the file, and the vehicle as LoadCharacteristics and
// CheckVehicleParameters left it.
struct TLintInput {
    const TChkText& File;
    const TMoverParameters& Vehicle;
    bool Loaded = false;           // the file read without an error
    double TrackGauge = 1.435;     // m, of the track the vehicle will run on
    std::string Path;              // the file checked
    std::string LoadOpens;         // the file a Load of Path opens (type name + ".chk")
    double TrackVoltage = 3000.0;  // V, of the line it will run on
};

// Warnings of one kind over one file beyond this many are one line that
// counts them.
constexpr std::size_t MaxWarningsOfAKind = 20;

// The findings of one kind over one file: the first MaxWarningsOfAKind are
// kept, the rest only counted, so that a file repeating one slip millions
// of times costs no more memory than one with 20 of them.
class TFindings {
public:
    void push_back(TChkFinding Finding)
    {
        if (Kept.size() < MaxWarningsOfAKind) {
            Kept.push_back(std::move(Finding));
            return;
        }
        if (More == 0) FirstMoreLine = Finding.Line;
        ++More;
    }
    std::vector<TChkFinding>& Findings() { return Kept; }
    std::size_t MoreCount() const { return More; }
    std::int32_t FirstMoreLineNumber() const { return FirstMoreLine; }

private:
    std::vector<TChkFinding> Kept;
    std::size_t More = 0;
    std::int32_t FirstMoreLine = 0;
};

using TWarningCheck = void (*)(const TLintInput& Input, TFindings& Findings);

struct TWarningKind {
    const char* Name;
    TWarningCheck Check;
};

// Every kind of warning, in the order they are reported.
std::span<const TWarningKind> WarningKinds();

// The warnings of every kind, in line order.
std::vector<TChkFinding> LintWarnings(const TLintInput& Input);

// The checks of the table (chk_warn_*.cpp).
void LoneLineFeeds(const TLintInput& Input, TFindings& Findings);
void UnknownKeys(const TLintInput& Input, TFindings& Findings);
void UnknownNames(const TLintInput& Input, TFindings& Findings);
void MalformedNumbers(const TLintInput& Input, TFindings& Findings);
void NonPhysicalValues(const TLintInput& Input, TFindings& Findings);
void IgnoredKeys(const TLintInput& Input, TFindings& Findings);
void SeriesMotorsWithoutPower(const TLintInput& Input, TFindings& Findings);
void GaugeMismatch(const TLintInput& Input, TFindings& Findings);
void UnusualValues(const TLintInput& Input, TFindings& Findings);
// chk_warn_limits.cpp: where the reader's limits or the time step bite.
void KeysBeyondColumn255(const TLintInput& Input, TFindings& Findings);
void EndOfFileMarkBeforeTheEnd(const TLintInput& Input, TFindings& Findings);
void LoadOpensAnotherFile(const TLintInput& Input, TFindings& Findings);
void UnstableCouplingOfItsKind(const TLintInput& Input, TFindings& Findings);
void NoCoupler(const TLintInput& Input, TFindings& Findings);
// chk_warn_circuit.cpp: a series-motor circuit that cannot work as meant.
void CurrentLimitsOutOfOrder(const TLintInput& Input, TFindings& Findings);
void RowsThatLeaveMotorsOut(const TLintInput& Input, TFindings& Findings);
void SupplyAboveMaxVoltage(const TLintInput& Input, TFindings& Findings);

// Helpers for the checks.
namespace chk_lint {

// A word of a reader line: its text and its offset in the file.
struct TWord {
    std::string Text;
    std::size_t Offset = 0;
};
// The blank-separated words of a line (only the space separates words, as
// for the reader).
std::vector<TWord> WordsOf(const TChkLine& Line);
// A comment line: any "/" hides the whole line from the reader.
bool IsComment(const TChkLine& Line);
// The section markers the line carries, as the catalogue names them.
std::vector<std::string> MarkersOf(const TChkLine& Line);
// Every word that begins with Key on the lines (not comments) that carry
// Marker.
struct TKeyPlace {
    const TChkLine* Line = nullptr;
    TWord Word;
};
std::vector<TKeyPlace> KeyPlaces(const TChkText& File, const std::string& Marker,
                                 const std::string& Key);
// The key of a word, with its "=" ("M=" of "M=80000"); empty without "=".
std::string KeyOf(const std::string& Word);

}  // namespace chk_lint

}  // namespace tormola
