// The linter behind "--check": one vehicle loaded and checked, the outcome
// written as one line.
#include "chk_lint.h"

#include <memory>

// Loads one vehicle from its path, then checks its parameters only if the load succeeded; the
// first stage to fail writes the report and returns 1. ParseError and LineNo are shared state, not
// stored with the vehicle, so a failure has to be described before another load runs.
std::string DescribeLoadFailure(const TMoverParameters& V)
{
    if (!V.LoadDiagnostic.Message.empty())
        return V.LoadDiagnostic.Message;
    // Only a read that never described its failure gets here.
    if (ParseError > 0)
        return "a required value on line " + std::to_string(LineNo)
            + " is missing or not a number (character " + std::to_string(ParseError) + ").";
    // Here ParseError is zero or negative, so it is reported as a code, not as a character
    // position.
    return "the file could not be read (code " + std::to_string(ParseError) + ", line "
        + std::to_string(LineNo) + ").";
}

int CheckCharacteristicsFile(const std::string& Path, std::string& Report)
{
    const std::size_t Separator = Path.rfind('/');
    const std::string Directory = Separator == std::string::npos ? std::string() : Path.substr(0, Separator + 1);
    const std::string FileName = Path.substr(Directory.size());
    // "a/b/x.chk" gives directory "a/b/" and type name "x"; without ".chk" the type name is empty.
    const std::size_t Extension = FileName.find(".chk");
    const std::string Stem = Extension == std::string::npos ? std::string() : FileName.substr(0, Extension);

    const auto Vehicle = std::make_unique<TMoverParameters>();
    Vehicle->InitVehicle(TLocation{}, TLocation{}, 0.0, Stem, "lint", 0, "", 1);
    const auto Error = [](const std::string& Sentence) {
        return "error " + std::to_string(ParseError) + " at line " + std::to_string(LineNo) + ": "
            + Sentence;
    };
    if (!Vehicle->LoadCharacteristics(Directory)) {
        Report = Error(DescribeLoadFailure(*Vehicle));
        return 1;
    }
    // Gathered before the check, which may modify the vehicle, so the sentences describe it as
    // loaded.
    const std::vector<std::string> Findings = ParameterCheckFindings(*Vehicle);
    if (!Vehicle->CheckVehicleParameters(true)) {
        std::string Sentence = "the parameter check refuses the vehicle:";
        for (const std::string& Finding : Findings)
            Sentence += " " + Finding;
        Report = Error(Sentence);
        return 1;
    }
    Report = "ok";
    return 0;
}
