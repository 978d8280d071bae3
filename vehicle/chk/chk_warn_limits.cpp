// Warnings where the reader's limits or the bench's time step bite: a key
// the reader cannot see, text after the end-of-file mark, a file that Load
// would not open, and a coupling the 20 ms step cannot follow.
#include <algorithm>

#include "chk_warnings.h"
#include "coupler_stability.h"

namespace tormola {

using namespace chk_lint;

namespace {

constexpr std::size_t LastKeyStart = 254;  // the reader takes keys that begin within 255 characters
constexpr char EndOfFileMark = 26;

}  // namespace

void KeysBeyondColumn255(const TLintInput& Input, TFindings& Findings)
{
    for (const TChkLine& Line : Input.File.Lines()) {
        if (IsComment(Line) || MarkersOf(Line).empty() || Line.Text.size() <= LastKeyStart)
            continue;
        for (const TWord& Word : WordsOf(Line)) {
            const std::size_t Column = Word.Offset - Line.Offset;
            const std::string Key = KeyOf(Word.Text);
            // The reader finds a key at its first occurrence, which may stand
            // earlier inside a longer key: then it is not lost.
            if (Column <= LastKeyStart || Key.empty() || Line.Text.find(Key) <= LastKeyStart)
                continue;
            Findings.push_back(
                {"", Input.File.EditorLineAt(Word.Offset), Key,
                 Quoted(Key) + " begins at character " + std::to_string(Column + 1) +
                     " of its line; the reader takes keys only within the first 255 "
                     "characters, so it does not see this one",
                 "shorten the line before it (fewer blanks, shorter values, keys the "
                 "vehicle does not need)"});
        }
    }
}

void EndOfFileMarkBeforeTheEnd(const TLintInput& Input, TFindings& Findings)
{
    const std::string& Bytes = Input.File.Bytes();
    const std::size_t Mark = Bytes.find(EndOfFileMark);
    if (Mark == std::string::npos || Mark + 1 >= Bytes.size()) return;
    const std::size_t After = Bytes.size() - Mark - 1;
    Findings.push_back({"", Input.File.EditorLineAt(Mark), "",
                        "a byte 26 (end-of-file mark) ends the file for the reader: the " +
                            std::to_string(After) + (After == 1 ? " byte" : " bytes") +
                            " after it are not read",
                        "remove the byte 26, or everything after it"});
}

void LoadOpensAnotherFile(const TLintInput& Input, TFindings& Findings)
{
    if (Input.LoadOpens.empty() || Input.LoadOpens == Input.Path) return;
    Findings.push_back({"", 1, "",
                        "a Load of this file opens " + Quoted(Input.LoadOpens) +
                            " instead: the type name is the file name before its first \".chk\"",
                        "name the file TYPE.chk, with \".chk\" only at its end"});
}

void UnstableCouplingOfItsKind(const TLintInput& Input, TFindings& Findings)
{
    if (!Input.Loaded) return;
    const TMoverParameters& V = Input.Vehicle;
    const std::string Name = V.TypeName.empty() ? std::string("this vehicle") : V.TypeName;
    // Without a coupler type it cannot be coupled at all.
    if (V.Couplers[1].CType == ctNone && V.Couplers[2].CType == ctNone) return;
    const auto Joint = CouplingStabilityFindings({V, Name}, {V, Name}, true, BenchStep);
    if (Joint.empty()) return;
    // The line of the rear coupler, which the joint uses with the front one.
    std::int32_t Line = 1;
    for (const char* Marker : {"BuffCoupl2.", "BuffCoupl.", "BuffCoupl1."}) {
        const auto Places = KeyPlaces(Input.File, Marker, "");
        if (!Places.empty()) {
            Line = Places.front().Line->EditorLine;
            break;
        }
    }
    for (const std::string& Finding : Joint) {
        // "the coupling ... is unstable ...; set beta= ... (now 3)."
        const std::size_t Split = Finding.rfind("; ");
        std::string Message = Finding.substr(0, Split);
        std::string Fix = Split == std::string::npos ? std::string() : Finding.substr(Split + 2);
        if (!Fix.empty() && Fix.back() == '.') Fix.pop_back();
        Findings.push_back({"", Line, "beta=", std::move(Message), std::move(Fix)});
    }
}

// A file cut short before its coupler line loads as the first vehicle, but
// Load refuses it behind another one when a mechanical coupling is asked
// for. (A small file without a coupler that ends with a whole line is
// taken to mean it: a lone locomotive.)
void NoCoupler(const TLintInput& Input, TFindings& Findings)
{
    const TMoverParameters& V = Input.Vehicle;
    if (!Input.Loaded || V.Couplers[1].CType != ctNone || V.Couplers[2].CType != ctNone) return;
    const std::string& Bytes = Input.File.Bytes();
    const bool Cut = !Bytes.empty() && Bytes.back() != '\n' && Bytes.back() != '\r';
    if (!Cut) return;
    const std::int32_t Last = Input.File.EditorLineAt(Bytes.size() - 1);
    Findings.push_back(
        {"", Last, "CType=",
         "the file gives no coupler (no \"CType=\" of a \"BuffCoupl.\" line) and ends in the "
         "middle of line " +
             std::to_string(Last) +
             ", so it may have been cut short; Load refuses it behind another vehicle when "
             "edit1 asks for a mechanical coupling (bit 1)",
         "give it a \"BuffCoupl.\" line with the \"CType=\" of the vehicles it runs with"});
}

}  // namespace tormola
