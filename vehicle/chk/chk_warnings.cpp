// The table of warning kinds, the engine that runs them, and the view of a
// characteristics file the checks share: its bytes, the reader's lines and
// the editor's line numbers.
#include "chk_warnings.h"

#include <algorithm>

#include "chk_sections.h"

namespace tormola {

namespace {

constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr char EndOfFileMark = 26;

// Every kind of warning, in the order they are reported.
const TWarningKind Kinds[] = {
    {"lone-lf", LoneLineFeeds},
    {"unknown-key", UnknownKeys},
    {"unknown-name", UnknownNames},
    {"bad-number", MalformedNumbers},
    {"non-physical", NonPhysicalValues},
    {"unusual", UnusualValues},
    {"ignored-key", IgnoredKeys},
    {"ignored-key", SeriesMotorsWithoutPower},
    {"gauge", GaugeMismatch},
    {"late-key", KeysBeyondColumn255},
    {"eof-mark", EndOfFileMarkBeforeTheEnd},
    {"load-opens", LoadOpensAnotherFile},
    {"unstable-coupling", UnstableCouplingOfItsKind},
    {"no-coupler", NoCoupler},
    {"current-limits", CurrentLimitsOutOfOrder},
    {"motor-count", RowsThatLeaveMotorsOut},
    {"supply-voltage", SupplyAboveMaxVoltage},
};

}  // namespace

TChkText::TChkText(std::string FileBytes) : Data(std::move(FileBytes))
{
    // An editor ends a line at CR LF, at a lone CR and at a lone LF.
    EditorLineStarts.push_back(0);
    for (std::size_t I = 0; I < Data.size(); ++I) {
        if (Data[I] == CarriageReturn && I + 1 < Data.size() && Data[I + 1] == LineFeed) continue;
        if (Data[I] == CarriageReturn || Data[I] == LineFeed) EditorLineStarts.push_back(I + 1);
    }
    // The reader stops at the end-of-file mark and ends a line only at CR
    // LF or CR.
    const std::size_t End = std::min(Data.find(EndOfFileMark), Data.size());
    std::size_t Start = 0;
    while (Start < End) {
        std::size_t Stop = Start;
        while (Stop < End && Data[Stop] != CarriageReturn) ++Stop;
        ReaderLines.push_back({Start, EditorLineAt(Start), Data.substr(Start, Stop - Start)});
        Start = Stop;
        if (Start < End) ++Start;
        if (Start < End && Data[Start] == LineFeed && Data[Start - 1] == CarriageReturn) ++Start;
    }
}

std::int32_t TChkText::EditorLineAt(std::size_t Offset) const
{
    const auto After = std::upper_bound(EditorLineStarts.begin(), EditorLineStarts.end(), Offset);
    return static_cast<std::int32_t>(After - EditorLineStarts.begin());
}

std::int32_t TChkText::EditorColumnAt(std::size_t Offset) const
{
    const auto After = std::upper_bound(EditorLineStarts.begin(), EditorLineStarts.end(), Offset);
    const std::size_t Start = After == EditorLineStarts.begin() ? 0 : *(After - 1);
    return static_cast<std::int32_t>(Offset - Start + 1);
}

std::span<const TWarningKind> WarningKinds()
{
    return Kinds;
}

std::vector<TChkFinding> LintWarnings(const TLintInput& Input)
{
    std::vector<TChkFinding> All;
    for (const TWarningKind& Kind : Kinds) {
        TFindings Capped;
        Kind.Check(Input, Capped);
        std::vector<TChkFinding>& Found = Capped.Findings();
        // A file that repeats one slip thousands of times shows the first
        // few and how many more there are.
        if (Capped.MoreCount() > 0)
            Found.push_back(
                {"", Capped.FirstMoreLineNumber(), "",
                 "and " + std::to_string(Capped.MoreCount()) + " more warnings of this kind",
                 "mend the ones above, then check the file again"});
        for (TChkFinding& Finding : Found) {
            Finding.Kind = Kind.Name;
            All.push_back(std::move(Finding));
        }
    }
    // In line order, as an editor lists them; on one line in the order of the kinds.
    std::stable_sort(All.begin(), All.end(),
                     [](const TChkFinding& A, const TChkFinding& B) { return A.Line < B.Line; });
    return All;
}

namespace chk_lint {

std::vector<TWord> WordsOf(const TChkLine& Line)
{
    std::vector<TWord> Words;
    const std::string& T = Line.Text;
    std::size_t I = 0;
    while (I < T.size()) {
        while (I < T.size() && T[I] == ' ') ++I;
        const std::size_t Begin = I;
        while (I < T.size() && T[I] != ' ') ++I;
        if (I > Begin) Words.push_back({T.substr(Begin, I - Begin), Line.Offset + Begin});
    }
    return Words;
}

bool IsComment(const TChkLine& Line)
{
    return Line.Text.find('/') != std::string::npos;
}

std::vector<std::string> MarkersOf(const TChkLine& Line)
{
    std::vector<std::string> Markers;
    for (const chk::CatalogueSection& Section : chk::SectionCatalogue())
        if (Line.Text.find(Section.Marker) != std::string::npos) Markers.push_back(Section.Marker);
    return Markers;
}

std::vector<TKeyPlace> KeyPlaces(const TChkText& File, const std::string& Marker,
                                 const std::string& Key)
{
    std::vector<TKeyPlace> Places;
    for (const TChkLine& Line : File.Lines()) {
        if (IsComment(Line) || Line.Text.find(Marker) == std::string::npos) continue;
        for (const TWord& Word : WordsOf(Line))
            if (Word.Text.rfind(Key, 0) == 0) Places.push_back({&Line, Word});
    }
    return Places;
}

std::string KeyOf(const std::string& Word)
{
    const std::size_t Equals = Word.find('=');
    return Equals == std::string::npos ? std::string() : Word.substr(0, Equals + 1);
}

}  // namespace chk_lint

}  // namespace tormola
