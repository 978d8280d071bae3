/*
 * Lints the characteristics files named on a command line and prints a result for each, as text or
 * as one JSON object per line. RunCheck sorts the arguments first, then takes each file through
 * LintCharacteristicsFile and on to PrintText or PrintJson. It returns an exit status: 0 when all
 * files passed, 1 when one is unusable or, with --strict, has warnings, and 2 for wrong usage.
 */
#include "check_command.h"

#include <cstdio>
#include <ostream>

#include "chk_lint.h"
#include "track.h"

namespace {

// A JSON string: quotes, backslashes and control characters escaped.
std::string Json(const std::string& Text)
{
    std::string Out = "\"";
    for (const char C : Text) {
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
                // A backslash, the letter u, four hex digits and the ending null take 7 of the 8
                // bytes.
                char Escape[8];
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

void PrintText(const std::string& File, const TChkReport& Report, std::ostream& Out)
{
    if (Report.Usable)
        Out << File << ": ok\n";
    else
        Out << File << ": error " << Report.Code << " at line " << Report.Line << ": "
            << OneLine(Report.Error) << '\n';
    // Warnings are printed for an unusable file as well, after its error.
    for (const TChkFinding& W : Report.Warnings)
        Out << File << ':' << W.Line << ": warning (" << W.Kind << "): " << OneLine(W.Message)
            << ". Fix: " << OneLine(W.Fix) << ".\n";
}

void PrintJson(const std::string& File, const TChkReport& Report, std::ostream& Out)
{
    Out << "{\"file\":" << Json(File);
    if (Report.Usable)
        Out << ",\"severity\":\"ok\"";
    else
        Out << ",\"severity\":\"error\",\"code\":" << Report.Code << ",\"line\":" << Report.Line
            << ",\"message\":" << Json(Report.Error);
    // The count tells a reader how many warning lines follow for this file.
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
    std::vector<std::string> Files;
    for (const std::string& Arg : Args) {
        if (Arg == "--strict") {
            Strict = true;
        } else if (Arg == "--json") {
            AsJson = true;
        } else if (Arg.rfind("--", 0) == 0) {
            // Returns before any file is read, even when good names came earlier. A single dash
            // does not count as an option, so -x is taken for a file name.
            Err << "tormola-console: unknown option " << Arg << " of --check\n";
            return 2;
        } else {
            Files.push_back(Arg);
        }
    }
    if (Files.empty()) {
        Err << "usage: tormola-console --check [--strict] [--json] FILE.chk ...\n";
        return 2;
    }
    int Status = 0;
    for (const std::string& File : Files) {
        const TChkReport Report = LintCharacteristicsFile(File, TTrackSettings{}.Gauge);
        // Status is never set back to 0, so a good later file cannot hide an earlier failure, and
        // the remaining files are still checked.
        if (!Report.Usable || (Strict && !Report.Warnings.empty())) Status = 1;
        if (AsJson)
            PrintJson(File, Report, Out);
        else
            PrintText(File, Report, Out);
    }
    Out.flush();
    return Status;
}
