// The linter behind "--check": one vehicle loaded and checked, the outcome
// in words, and the warnings of the file.
#include "chk_lint.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "envelope.h"

namespace tormola {

std::string DescribeLoadFailure(const TMoverParameters& V)
{
    if (!V.LoadDiagnostic.Message.empty()) return V.LoadDiagnostic.Message;
    // Only a read that never described its failure gets here.
    const TLoadDiagnostic& D = V.LoadDiagnostic;
    if (D.EndCode > 0)
        return "a required value on line " + std::to_string(D.LinesRead) +
               " is missing or not a number (character " + std::to_string(D.EndCode) + ").";
    return "the file could not be read (code " + std::to_string(D.EndCode) + ", line " +
           std::to_string(D.LinesRead) + ").";
}

std::string LoadFailureSentence(const TMoverParameters& V, bool Read)
{
    if (!Read) return DescribeLoadFailure(V);
    std::string Sentence;
    const std::vector<std::string> Check = ParameterCheckFindings(V);
    if (!Check.empty()) Sentence = "the parameter check refuses the vehicle:";
    for (const std::string& Finding : Check) Sentence += " " + Finding;
    const std::vector<std::string> Envelope = EnvelopeFindings(V);
    if (!Envelope.empty())
        Sentence += std::string(Sentence.empty() ? "" : " ") +
                    "its file describes no real vehicle:";
    for (const std::string& Finding : Envelope) Sentence += " " + Finding;
    return Sentence;
}

namespace {

// The bytes of a file the reader could open: a regular file within the
// reader's size limit.
std::string FileBytes(const std::string& Path)
{
    std::error_code Ec;
    if (!std::filesystem::is_regular_file(Path, Ec) ||
        std::filesystem::file_size(Path, Ec) > MaxTextFileBytes)
        return {};
    std::ifstream File(Path, std::ios::binary);
    std::ostringstream Bytes;
    if (File) Bytes << File.rdbuf();
    return Bytes.str();
}

}  // namespace

// Reads exactly the file at Path; the type name, and the file a Load of
// Path would open instead, follow the bench's rule.
TChkReport LintCharacteristicsFile(const std::string& Path, double TrackGauge, double TrackVoltage)
{
    const std::size_t Separator = Path.rfind('/');
    const std::string Directory = Separator == std::string::npos ? std::string()
                                                                 : Path.substr(0, Separator + 1);
    const std::string FileName = Path.substr(Directory.size());
    const std::size_t Extension = FileName.find(".chk");
    const std::string Stem = Extension == std::string::npos ? std::string()
                                                            : FileName.substr(0, Extension);

    TChkReport Report;
    const auto Vehicle = std::make_unique<TMoverParameters>();
    Vehicle->InitVehicle(TLocation{}, TLocation{}, 0.0, Stem, "lint", 0, "", 1);
    const bool Read = Vehicle->LoadCharacteristicsFrom(Path);
    const TLoadDiagnostic& Diagnostic = Vehicle->LoadDiagnostic;
    constexpr std::int32_t NotOpened = -8;
    Report.Code = Diagnostic.EndCode;
    // The parameter check and the envelope run only on a vehicle that has
    // been read, and decide as on the bench.
    if (!Read || !AcceptReadVehicle(*Vehicle)) {
        TFailure Kind = TFailure::CheckFailed;
        if (Diagnostic.EndCode == NotOpened)
            Kind = TFailure::CannotOpen;
        else if (!Read &&
                 (Diagnostic.EndCode == peValueOutOfRange || Diagnostic.EndCode == peNegativeValue))
            Kind = TFailure::OutOfRange;
        else if (!Read)
            Kind = TFailure::Syntax;
        // The key is the file's when it did not open, the failed key's when
        // the reader refused a line; the check's findings are no one key's.
        const std::string Key = Kind == TFailure::CannotOpen ? Path
                                : Read                       ? std::string()
                                                             : Diagnostic.Key;
        Report.Result = Failure(Kind, LoadFailureSentence(*Vehicle, Read), Key);
    }
    Report.Result.Line = Diagnostic.LinesRead;
    // A file that cannot be opened has nothing to warn about.
    if (Diagnostic.EndCode != NotOpened) {
        const TChkText Text(FileBytes(Vehicle->ChkFileName));
        // The failure on the line an editor shows, as the warnings are.
        const std::size_t Offset = std::min(Diagnostic.Offset, Text.Bytes().size());
        if (!Report.Result && Diagnostic.Offset != std::string::npos) {
            Report.Result.Line = Text.EditorLineAt(Offset);
            if (Diagnostic.Column != std::string::npos)
                Report.Result.Column = Text.EditorColumnAt(Offset);
        }
        Report.Warnings = LintWarnings(
            {Text, *Vehicle, Read, TrackGauge, Path, Directory + Stem + ".chk", TrackVoltage});
    }
    return Report;
}

int CheckCharacteristicsFile(const std::string& Path, std::string& Report)
{
    const TChkReport Lint = LintCharacteristicsFile(Path);
    if (Lint.Result) {
        Report = "ok";
        return 0;
    }
    Report = "error " + std::to_string(Lint.Code) + " at line " + std::to_string(Lint.Result.Line) +
             ": " + Lint.Result.Message;
    return 1;
}

}  // namespace tormola
