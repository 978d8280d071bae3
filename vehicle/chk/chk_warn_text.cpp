// Warnings about the text of a characteristics file itself.
#include "chk_warnings.h"

namespace tormola {

using namespace chk_lint;

// The reader ends a line only at CR LF or a lone CR: in a file saved with
// lone LF line ends every line runs into the next, and the reader sees one
// line that carries every marker at once.
void LoneLineFeeds(const TLintInput& Input, TFindings& Findings)
{
    const TChkText& File = Input.File;
    for (const TChkLine& Line : File.Lines()) {
        std::size_t Count = 0;
        std::size_t First = std::string::npos;
        for (std::size_t I = 0; I < Line.Text.size(); ++I) {
            if (Line.Text[I] != '\n') continue;
            if (First == std::string::npos) First = I;
            ++Count;
        }
        if (Count == 0) continue;
        const std::int32_t Last = File.EditorLineAt(Line.Offset + Line.Text.size() - 1);
        Findings.push_back(
            {"", File.EditorLineAt(Line.Offset + First), "",
             std::to_string(Count) + (Count == 1 ? " line ends" : " lines end") +
                 " with a lone LF; the reader ends a line only at CR LF or CR, so it "
                 "reads lines " +
                 std::to_string(Line.EditorLine) + " to " + std::to_string(Last) + " as one line",
             "convert the file to CR LF line ends"});
    }
}

}  // namespace tormola
