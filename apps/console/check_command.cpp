/*
 * Lints the characteristics files named after "--check" and reports on them as sentences or as
 * JSON lines, with an exit status a script can test. RunCheck reads all arguments before it lints
 * the first file, so a usage error gives no partial report. Each file then makes one TChkReport,
 * which goes to PrintText or PrintJson, and the status can only rise from 0 to 1 on the way.
 * Messages quoted from a file pass through OneLine or Json first, so that a line end inside them
 * cannot break the one-line-per-finding output.
 */
#include "check_command.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "chk_lint.h"
#include "track.h"

namespace tormola {

namespace {

// The length of the well-formed UTF-8 sequence at Text[At], or 0 when the
// bytes there are none (a stray continuation byte, an overlong form, a
// surrogate, beyond U+10FFFF, or cut short).
std::size_t Utf8SequenceAt(const std::string& Text, std::size_t At)
{
    const auto Byte = [&Text](std::size_t I) { return static_cast<unsigned char>(Text[I]); };
    const unsigned char Lead = Byte(At);
    std::size_t Length = 0;
    unsigned char Low = 0x80;  // the range of the second byte
    unsigned char High = 0xBF;
    // 0xC0 and 0xC1 are left out, as they could only begin overlong two-byte forms.
    if (Lead >= 0xC2 && Lead <= 0xDF) {
        Length = 2;
    } else if (Lead >= 0xE0 && Lead <= 0xEF) {
        Length = 3;
        // E0 A0 80 is U+0800, the first character that needs three bytes; ED 9F BF is U+D7FF, the
        // last one before the surrogates.
        if (Lead == 0xE0) Low = 0xA0;
        if (Lead == 0xED) High = 0x9F;
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
        Length = 4;
        // F0 90 80 80 is U+10000 and F4 8F BF BF is U+10FFFF, the two ends of the four-byte range.
        if (Lead == 0xF0) Low = 0x90;
        if (Lead == 0xF4) High = 0x8F;
    } else {
        return 0;
    }
    // This test comes before the reads below, which would otherwise run past the end of a text cut
    // inside a sequence.
    if (At + Length > Text.size()) return 0;
    if (Byte(At + 1) < Low || Byte(At + 1) > High) return 0;
    for (std::size_t I = 2; I < Length; ++I)
        if (Byte(At + I) < 0x80 || Byte(At + I) > 0xBF) return 0;
    return Length;
}

// A JSON string: quotes, backslashes and control characters escaped, and
// every byte that is not part of well-formed UTF-8 written as the character
// of its Latin-1 reading (\u00XX), so that any file name or file text gives
// valid JSON.
std::string Json(const std::string& Text)
{
    std::string Out = "\"";
    for (std::size_t I = 0; I < Text.size(); ++I) {
        const char C = Text[I];
        if (static_cast<unsigned char>(C) >= 0x80) {
            if (const std::size_t Length = Utf8SequenceAt(Text, I); Length > 0) {
                Out.append(Text, I, Length);
                I += Length - 1;
            } else {
                char Escape[8];
                std::snprintf(Escape, sizeof Escape, "\\u%04x",
                              static_cast<unsigned>(static_cast<unsigned char>(C)));
                Out += Escape;
            }
            continue;
        }
        switch (C) {
        case '"':
            Out += "\\\"";
            break;
        case '\\':
            Out += "\\\\";
            break;
        case '\n':
            Out += "\\n";
            break;
        case '\r':
            Out += "\\r";
            break;
        case '\t':
            Out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(C) < 0x20) {
                char Escape[8];
                // Bytes from 0x80 up were dealt with above, so C is 0 to 0x1F here and the cast
                // cannot extend a sign.
                std::snprintf(Escape, sizeof Escape, "\\u%04x", static_cast<unsigned>(C));
                Out += Escape;
            } else {
                Out += C;
            }
        }
    }
    return Out + "\"";
}

// A sentence on one line: line ends and other control characters of quoted
// file text are shown as escapes.
std::string OneLine(const std::string& Text)
{
    std::string Out;
    for (const char C : Text) {
        if (C == '\n')
            Out += "\\n";
        else if (C == '\r')
            Out += "\\r";
        else if (C == '\t')
            Out += "\\t";
        else if (static_cast<unsigned char>(C) < 0x20)
            Out += "\\x" + std::to_string(static_cast<int>(C));
        else
            Out += C;
    }
    return Out;
}

// The warnings are printed whether or not the file reads, and each line starts with the file name,
// so the reports of several files can be told apart.
void PrintText(const std::string& File, const TChkReport& Report, std::ostream& Out)
{
    if (Report.Result)
        Out << File << ": ok\n";
    else
        Out << File << ": error " << Report.Code << " at line " << Report.Result.Line << ": "
            << OneLine(Report.Result.Message) << '\n';
    for (const TChkFinding& W : Report.Warnings)
        Out << File << ':' << W.Line << ": warning (" << W.Kind << "): " << OneLine(W.Message)
            << ". Fix: " << OneLine(W.Fix) << ".\n";
}

// Writes one object to a line: first the result with the number of warnings, then that many
// warning objects, so a reader knows how many lines still belong to the file.
void PrintJson(const std::string& File, const TChkReport& Report, std::ostream& Out)
{
    Out << "{\"file\":" << Json(File);
    if (Report.Result)
        Out << ",\"severity\":\"ok\"";
    else
        Out << ",\"severity\":\"error\",\"code\":" << Report.Code
            << ",\"line\":" << Report.Result.Line << ",\"message\":" << Json(Report.Result.Message);
    Out << ",\"warnings\":" << Report.Warnings.size() << "}\n";
    for (const TChkFinding& W : Report.Warnings)
        Out << "{\"file\":" << Json(File) << ",\"severity\":\"warning\",\"kind\":" << Json(W.Kind)
            << ",\"line\":" << W.Line << ",\"key\":" << Json(W.Key)
            << ",\"message\":" << Json(W.Message) << ",\"fix\":" << Json(W.Fix) << "}\n";
}

}  // namespace

int RunCheck(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err)
{
    bool Strict = false;
    bool AsJson = false;
    double Voltage = TTrackSettings{}.Voltage;
    std::vector<std::string> Files;
    for (std::size_t I = 0; I < Args.size(); ++I) {
        const std::string& Arg = Args[I];
        if (Arg == "--voltage") {
            // The line the vehicles are to run on, as "track voltage" sets it.
            const TTrackSettingSpec& Setting = *FindTrackSetting("voltage");
            char* End = nullptr;
            // A missing value becomes an empty text, which the test below refuses.
            const std::string Text = I + 1 < Args.size() ? Args[I + 1] : std::string();
            const double Value = std::strtod(Text.c_str(), &End);
            // End must reach the end of the text, so "3000V" is refused. The comparisons are
            // negated because strtod also reads "nan", for which both would be false without the
            // negation and let it pass.
            if (Text.empty() || End != Text.c_str() + Text.size() || !(Value >= Setting.Lowest) ||
                !(Value <= Setting.Highest)) {
                Err << "tormola-console: --voltage takes the line's voltage in V, not \"" << Text
                    << "\"\n";
                return 2;
            }
            Voltage = Value;
            // Steps over the value, which would otherwise be taken for a file name.
            ++I;
        } else if (Arg == "--strict") {
            Strict = true;
        } else if (Arg == "--json") {
            AsJson = true;
        } else if (Arg.rfind("--", 0) == 0) {
            Err << "tormola-console: unknown option " << Arg << " of --check\n";
            return 2;
        } else {
            Files.push_back(Arg);
        }
    }
    if (Files.empty()) {
        Err << "usage: tormola-console --check [--strict] [--json] [--voltage V] FILE.chk ...\n";
        return 2;
    }
    int Status = 0;
    for (const std::string& File : Files) {
        const TChkReport Report = LintCharacteristicsFile(File, TTrackSettings{}.Gauge, Voltage);
        // The status stays at 1 once set, and the remaining files are still checked and reported.
        if (!Report.Result || (Strict && !Report.Warnings.empty())) Status = 1;
        if (AsJson)
            PrintJson(File, Report, Out);
        else
            PrintText(File, Report, Out);
    }
    // Flushed here so that a write that fails shows in the state of the stream, which the caller
    // tests.
    Out.flush();
    return Status;
}

}  // namespace tormola
