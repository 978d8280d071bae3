// LoadCharacteristics: reads a vehicle's characteristics file line by line,
// hands each line to the readers of the section markers it carries, and
// checks at the end that the file described a vehicle.
#include "chk_sections.h"

namespace tormola {

namespace {

using namespace chk;

struct Section {
    const char* Marker;
    const char* OtherMarker;  // a second spelling of the same marker, or none
    SectionReader Read;
};

// Every line is tested for every marker, in this order.
const Section Sections[] = {
    {"Param.", nullptr, ReadParamSection},
    {"Load:", nullptr, ReadLoadSection},
    {"Dimensions:", nullptr, ReadDimensionsSection},
    {"Wheels:", nullptr, ReadWheelsSection},
    {"Brake:", nullptr, ReadBrakeSection},
    {"BuffCoupl.", "BuffCoupl1.", ReadFrontCouplerSection},
    {"BuffCoupl2.", nullptr, ReadRearCouplerSection},
    {"Cntrl.", nullptr, ReadCntrlSection},
    {"Light:", nullptr, ReadLightSection},
    {"Clima:", nullptr, ReadClimaSection},
    {"Power:", nullptr, ReadPowerSection},
    {"Engine:", nullptr, ReadEngineSection},
    {"MotorParamTable:", nullptr, ReadMotorParamSection},
    {"Circuit:", nullptr, ReadCircuitSection},
    {"RList:", nullptr, ReadRListSection},
};

bool Carries(const std::string& Line, const Section& S)
{
    return Line.find(S.Marker) != std::string::npos ||
           (S.OtherMarker != nullptr && Line.find(S.OtherMarker) != std::string::npos);
}

// A comment may stand anywhere in a line and hides the whole line.
bool IsComment(const std::string& Line)
{
    return Line.find('/') != std::string::npos;
}

// The sections every file needs, once the whole file has been read.
void CheckSectionsSeen(ReadState& S)
{
    if (S.SectionFlags == (ParamSeen | DimensionsSeen)) return;
    if (S.SectionFlags == ParamSeen)
        Fail(S.Outcome, -1,
             "Dimensions:", "\"Dimensions:\" never came: the file needs a Dimensions: line.");
    else if (S.SectionFlags == DimensionsSeen)
        Fail(S.Outcome, -4, "Param.", "\"Param.\" never came: the file needs a Param. line.");
    else
        Fail(
            S.Outcome, 0, "Param.",
            "the file has neither a \"Param.\" nor a \"Dimensions:\" line: it describes no vehicle.");
}

// Why a characteristics file was not read, for the modeller.
std::string WhyNotOpened(int FileResult)
{
    switch (FileResult) {
    case FileNotFound:
        return ": there is no such file";
    case FileAccessDenied:
        return ": access is denied";
    case FileNotRegular:
        return ": it is not a regular file (a directory, a FIFO or a device)";
    case FileSymlinkLoop:
        return ": its symbolic links lead round in a loop and never reach a file";
    case FileTooLarge:
        return ": it is larger than " +
               std::to_string(MaxTextFileBytes / (std::size_t{1024} * 1024)) +
               " MiB, far more than any characteristics file";
    default:
        return "";
    }
}

// What every read starts from, whether the file opens or not.
void StartRead(TMoverParameters& V, const std::string& FileName)
{
    V.Mass = 0.0;
    V.LoadDiagnostic = {};
    V.ChkFileName = FileName;
}

}  // namespace

bool TMoverParameters::LoadCharacteristics(const std::string& Directory)
{
    return LoadCharacteristicsFrom(Directory + TypeName + ".chk");
}

bool TMoverParameters::LoadCharacteristicsFrom(const std::string& FileName)
{
    StartRead(*this, FileName);
    TTextReader File;
    File.Open(ChkFileName);
    return ReadCharacteristics(File);
}

bool TMoverParameters::LoadCharacteristicsText(const std::string& Text, const std::string& FileName)
{
    StartRead(*this, FileName);
    TTextReader File;
    File.OpenText(Text);
    return ReadCharacteristics(File);
}

bool TMoverParameters::ReadCharacteristics(TTextReader& File)
{
    ReadState State{*this, File};
    ReadOutcome& Outcome = State.Outcome;
    bool OK = false;
    if (!File.IsOpen()) {
        Fail(Outcome, -8, ChkFileName,
             "\"" + ChkFileName + "\" cannot be opened" + WhyNotOpened(File.LastError()) + ".");
    } else {
        while (!File.Eof() && !Outcome.Failed()) {
            Outcome.LineStart = File.Position();
            const std::string Line = File.ReadLine();
            ++Outcome.Line;
            if (IsComment(Line)) continue;
            for (const Section& S : Sections) {
                if (State.Halted) break;
                if (Carries(Line, S)) S.Read(State, Line);
            }
        }
        if (!Outcome.Failed()) {
            CheckSectionsSeen(State);
            OK = !Outcome.Failed() && State.SectionFlags == (ParamSeen | DimensionsSeen);
        }
        if (OK && !(Mass > 0.0)) {
            Fail(Outcome, -666, "M=", "\"M=\" (mass in kg) must be above 0.");
            OK = false;
        }
        File.Close();
    }
    // The one place where a read tells its caller how it ended.
    LoadDiagnostic.EndCode = Outcome.Code;
    LoadDiagnostic.LinesRead = Outcome.Line;
    return OK;
}

}  // namespace tormola
