// Load: one vehicle per press, read from its characteristics file, placed
// buffer to buffer behind the train and coupled to it.
#include <string>

#include "envelope.h"
#include "unit1.h"

namespace tormola {

namespace {

constexpr char DirectorySeparator = '/';
constexpr const char* ChkExtension = ".chk";
constexpr const char* LocomotiveName = "lokomotywa";

// Edit1 holds a decimal integer, optionally signed and led by blanks.
bool ReadDecimal(const std::string& Text, std::int32_t& Value)
{
    std::size_t I = Text.find_first_not_of(' ');
    if (I == std::string::npos) return false;
    if (Text[I] == '+' || Text[I] == '-') ++I;
    if (I == Text.size()) return false;
    for (; I < Text.size(); ++I)
        if (Text[I] < '0' || Text[I] > '9') return false;
    return ParseInt32(Text, Value) == 0;
}

struct TChosenFile {
    std::string Directory;  // with its trailing separator; empty for none
    std::string TypeName;   // the stem before ".chk"; empty without it
};

TChosenFile SplitFileName(const std::string& FileName)
{
    const std::size_t LastSeparator = FileName.rfind(DirectorySeparator);
    const std::size_t StemStart = LastSeparator == std::string::npos ? 0 : LastSeparator + 1;
    const std::string Stem = FileName.substr(StemStart);
    const std::size_t Extension = Stem.find(ChkExtension);
    return {FileName.substr(0, StemStart),
            Extension == std::string::npos ? std::string() : Stem.substr(0, Extension)};
}

}  // namespace

void TForm1::Button1Click()
{
    LoadVehicle([] { return std::optional<std::string>(); });
}

void TForm1::Button1Click(const std::string& ChosenFile)
{
    LoadVehicle([&ChosenFile] { return std::optional<std::string>(ChosenFile); });
}

void TForm1::Button1Click(const TOpenDialog& OpenDialog)
{
    LoadVehicle(OpenDialog);
}

void TForm1::LoadVehicle(const TOpenDialog& OpenDialog)
{
    if (!CanLoad()) return;
    const int n = Train.VehicleCount;
    if (n >= MaxVehicles) return;

    const std::string& CouplingText = Widget(TWidgetId::Edit1).Caption;
    std::int32_t Coupling = 0;
    if (!ReadDecimal(CouplingText, Coupling)) {
        Message("'" + CouplingText + "' is not a valid integer value");
        return;
    }
    CouplerFlag = static_cast<std::uint8_t>(Coupling & 0xFF);

    if (n >= 1) Train.Vehicles[n] = std::make_unique<TMoverParameters>();
    TMoverParameters& Vehicle = *Train.Vehicles[n];
    Vehicle.Mends = Mends;
    Vehicle.Random = Train.Random;

    // The dialog's file name: the previous choice when it was cancelled.
    if (OpenDialog) {
        if (const std::optional<std::string> ChosenFile = OpenDialog())
            OpenDialogFileName = *ChosenFile;
    }
    const TChosenFile Chosen = SplitFileName(OpenDialogFileName);
    const bool Locomotive = n == 0;
    Vehicle.InitVehicle(Train.Locations[n], Train.Rotations[n], 0.0, Chosen.TypeName,
                        Locomotive ? std::string(LocomotiveName) : std::to_string(n), 0, "",
                        Locomotive ? 1 : 0);
    const bool Read = Vehicle.LoadCharacteristics(Chosen.Directory);
    // A table number the reader could not read has no code of its own on
    // the display; its explanation goes to a message box.
    if (!Read && Vehicle.LoadDiagnostic.EndCode == peBadTableNumber)
        Message(Vehicle.LoadDiagnostic.Message);
    LoadOK = Read && AcceptReadVehicle(Vehicle);

    if (LoadOK && Locomotive) {
        SetText(TWidgetId::Label1, Vehicle.TypeName);
        // "Yes" relays are always automatic; "Optional" ones can be switched.
        TWidgetState& Box = WritableWidget(TWidgetId::CheckBox1);
        if (Vehicle.AutoRelay == AutoRelayAlways) Box.Checked = true;
        if (Vehicle.AutoRelay == AutoRelayOptional) Box.Enabled = true;
    } else if (LoadOK) {
        SetText(TWidgetId::Label1, Widget(TWidgetId::Label1).Caption + " " + Vehicle.TypeName);
        TMoverParameters& Previous = *Train.Vehicles[n - 1];
        Train.Locations[n].X = Previous.Loc.X - Previous.Dim.Length / 2 - Vehicle.Dim.Length / 2;
        Vehicle.Loc = Train.Locations[n];
        LoadOK = Previous.CoupleTo(2, Vehicle, CouplerFlag) &&
                 Vehicle.CoupleTo(1, Previous, CouplerFlag);
        if (LoadOK) WarnUnstableCoupling(n);
    }

    if (LoadOK) {
        WritableWidget(TWidgetId::BStart).Enabled = true;
        Train.VehicleCount = n + 1;
        if (Train.VehicleCount == MaxVehicles) WritableWidget(TWidgetId::Button1).Enabled = false;
        SetText(TWidgetId::Label49, "ilosc pojazdow " + std::to_string(Train.VehicleCount));
    } else {
        SetText(TWidgetId::Label1, std::to_string(Vehicle.LoadDiagnostic.EndCode) + " " +
                                       std::to_string(Vehicle.LoadDiagnostic.LinesRead));
        WritableWidget(TWidgetId::Button1).Enabled = false;
    }
}

}  // namespace tormola
