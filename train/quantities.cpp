#include "quantities.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <type_traits>
#include <utility>

#include "ai_driver.h"
#include "train.h"

namespace tormola {

namespace {

// -- readers behind the tables --

template <auto Field>
double VehicleField(const TTrain& Train, int Vehicle)
{
    return static_cast<double>((*Train.Vehicles[static_cast<std::size_t>(Vehicle)]).*Field);
}

template <auto Field>
double DriverField(const TTrain& Train, int)
{
    return static_cast<double>((*Train.Driver).*Field);
}

template <auto Field>
double BenchField(const TTrain& Train, int)
{
    return static_cast<double>(Train.*Field);
}

const TMoverParameters& VehicleOf(const TTrain& Train, int Vehicle)
{
    return *Train.Vehicles[static_cast<std::size_t>(Vehicle)];
}

// The motion pass clears the couplers' own Force, so the coupler force of a
// tick is the one its force pass left; the display and the log show the same.
template <int N>
double CouplerForce(const TTrain& Train, int Vehicle)
{
    return Train.PassForces[static_cast<std::size_t>(Vehicle)][N];
}

template <int N>
double CouplerGap(const TTrain& Train, int Vehicle)
{
    return Train.Vehicles[static_cast<std::size_t>(Vehicle)]->Couplers[N].CDist;
}

template <int N>
double CouplerFlagOf(const TTrain& Train, int Vehicle)
{
    return VehicleOf(Train, Vehicle).Couplers[N].CouplerFlag;
}

template <int N>
double CollisionPendingOf(const TTrain& Train, int Vehicle)
{
    return VehicleOf(Train, Vehicle).Couplers[N].CollisionPending ? 1.0 : 0.0;
}

double LocX(const TTrain& Train, int Vehicle)
{
    return VehicleOf(Train, Vehicle).Loc.X;
}
double LocY(const TTrain& Train, int Vehicle)
{
    return VehicleOf(Train, Vehicle).Loc.Y;
}

// The bench's position record is the master position of a vehicle: the
// vehicle's own Loc trails it by the last step.
double BenchX(const TTrain& Train, int Vehicle)
{
    return Train.Locations[static_cast<std::size_t>(Vehicle)].X;
}

double BenchRadius(const TTrain& Train, int)
{
    return Train.BenchGeometry.Radius;
}

double TrainLastCylinder(const TTrain& Train, int)
{
    return Train.HighestCylinderPressure();
}

double TrainBrakesReleased(const TTrain& Train, int)
{
    return Train.BrakesReleased() ? 1.0 : 0.0;
}

// The tick count times the interval: the exact time the trace files write.
double BenchTickTime(const TTrain& Train, int)
{
    return Train.TickTime();
}

// The largest force any coupling of the train has carried so far, from the
// in-train force report.
double TrainPeakTension(const TTrain& Train, int)
{
    double Peak = 0.0;
    for (const TCouplingExtremes& E : Train.InTrainForces.Couplings())
        Peak = std::max(Peak, E.PeakTension);
    return Peak;
}

double TrainPeakCompression(const TTrain& Train, int)
{
    double Peak = 0.0;
    for (const TCouplingExtremes& E : Train.InTrainForces.Couplings())
        Peak = std::max(Peak, E.PeakCompression);
    return Peak;
}

double DriverCurrentOrder(const TTrain& Train, int)
{
    return Train.Driver->CurrentOrder();
}

using M = TMoverParameters;

// A row of a field of the vehicle's record, marked as a real or as a count
// or flag by the field's type.
template <auto Member>
constexpr TQuantityDef Field(const char* Name, const char* Unit)
{
    using TValue = std::remove_cvref_t<decltype(std::declval<const M&>().*Member)>;
    TQuantityDef Def{Name, Unit, VehicleField<Member>};
    if constexpr (std::is_same_v<TValue, double>)
        Def.Real = Member;
    else
        Def.AlwaysFinite = std::is_integral_v<TValue>;
    return Def;
}

const TQuantityDef VehicleQuantities[] = {
    // motion
    Field<&M::Velocity>("Velocity", "m/s"),
    Field<&M::SpeedKmh>("SpeedKmh", "km/h"),
    Field<&M::Acceleration>("Acceleration", "m/s^2"),
    Field<&M::LateralAcc>("LateralAcc", "m/s^2"),
    Field<&M::WheelRevs>("WheelRevs", "1/s"),
    Field<&M::Odometer>("Odometer", "km"),
    {"X", "m", BenchX},
    {"Loc.X", "m", LocX},
    {"Loc.Y", "m", LocY},
    // forces
    Field<&M::TractionForce>("TractionForce", "N"),
    Field<&M::AxleForce>("AxleForce", "N"),
    Field<&M::BrakeForce>("BrakeForce", "N"),
    Field<&M::BlockForce>("BlockForce", "N"),
    Field<&M::FrictionForce>("FrictionForce", "N"),
    Field<&M::DriveForce>("DriveForce", "N"),
    Field<&M::OpposingForce>("OpposingForce", "N"),
    Field<&M::NetForce>("NetForce", "N"),
    // couplers
    {"Couplers[1].Force", "N", CouplerForce<1>},
    {"Couplers[1].CDist", "m", CouplerGap<1>},
    {"Couplers[1].CouplerFlag", "-", CouplerFlagOf<1>, nullptr, true},
    {"Couplers[1].CollisionPending", "-", CollisionPendingOf<1>, nullptr, true},
    {"Couplers[2].Force", "N", CouplerForce<2>},
    {"Couplers[2].CDist", "m", CouplerGap<2>},
    {"Couplers[2].CouplerFlag", "-", CouplerFlagOf<2>, nullptr, true},
    {"Couplers[2].CollisionPending", "-", CollisionPendingOf<2>, nullptr, true},
    // electric traction
    Field<&M::MotorRevs>("MotorRevs", "1/s"),
    Field<&M::MotorCurrent>("MotorCurrent", "A"),
    Field<&M::TotalCurrent>("TotalCurrent", "A"),
    Field<&M::MotorVoltage>("MotorVoltage", "V"),
    Field<&M::LineVoltage>("LineVoltage", "V"),
    Field<&M::LineCurrent>("LineCurrent", "A"),
    Field<&M::MotorPower>("MotorPower", "W"),
    Field<&M::MotorMoment>("MotorMoment", "N*m"),
    Field<&M::WheelMoment>("WheelMoment", "N*m"),
    Field<&M::VentilatorRevs>("VentilatorRevs", "1/s"),
    Field<&M::Imin>("Imin", "A"),
    Field<&M::Imax>("Imax", "A"),
    Field<&M::RelayTimer>("RelayTimer", "s"),
    Field<&M::MainsTimer>("MainsTimer", "s"),
    // air and brakes
    Field<&M::BrakePress>("BrakePress", "MPa"),
    Field<&M::PipePress>("PipePress", "MPa"),
    Field<&M::Compressor>("Compressor", "MPa"),
    Field<&M::AuxVolume>("AuxVolume", "-"),
    Field<&M::MainReservoirAir>("MainReservoirAir", "-"),
    Field<&M::dpBrake>("dpBrake", "MPa"),
    Field<&M::dpPipe>("dpPipe", "MPa"),
    Field<&M::dpMainValve>("dpMainValve", "MPa"),
    Field<&M::dpLocalValve>("dpLocalValve", "MPa"),
    Field<&M::CompressorRunning>("CompressorRunning", "-"),
    Field<&M::BrakesApplied>("BrakesApplied", "-"),
    Field<&M::BrakeStatus>("BrakeStatus", "-"),
    Field<&M::BrakeDelayFlag>("BrakeDelayFlag", "-"),
    Field<&M::EmergencyBrakeFlag>("EmergencyBrakeFlag", "-"),
    // controls
    Field<&M::MainCtrlPos>("MainCtrlPos", "-"),
    Field<&M::ScndCtrlPos>("ScndCtrlPos", "-"),
    Field<&M::MainCtrlActualPos>("MainCtrlActualPos", "-"),
    Field<&M::ScndCtrlActualPos>("ScndCtrlActualPos", "-"),
    Field<&M::BrakeCtrlPos>("BrakeCtrlPos", "-"),
    Field<&M::LocalBrakePos>("LocalBrakePos", "-"),
    Field<&M::Reverser>("Reverser", "-"),
    Field<&M::ActiveCab>("ActiveCab", "-"),
    Field<&M::Mains>("Mains", "-"),
    // flags and stores
    Field<&M::SlipFlag>("SlipFlag", "-"),
    Field<&M::SandFlag>("SandFlag", "-"),
    Field<&M::Sand>("Sand", "-"),
    Field<&M::FuseFlag>("FuseFlag", "-"),
    Field<&M::ResistorsFlag>("ResistorsFlag", "-"),
    Field<&M::AutoRelayFlag>("AutoRelayFlag", "-"),
    Field<&M::StartDelayFlag>("StartDelayFlag", "-"),
    Field<&M::DamageFlag>("DamageFlag", "-"),
    Field<&M::AlarmFlag>("AlarmFlag", "-"),
    Field<&M::SoundFlags>("SoundFlags", "-"),
    Field<&M::Load>("Load", "-"),
    Field<&M::LoadStatus>("LoadStatus", "-"),
};

const TQuantityDef DriverQuantities[] = {
    {"VelDesired", "km/h", DriverField<&TController::VelDesired>},
    {"AccDesired", "m/s^2", DriverField<&TController::AccDesired>},
    {"VelActual", "km/h", DriverField<&TController::VelActual>},
    {"VelNext", "km/h", DriverField<&TController::VelNext>},
    {"ProximityDist", "m", DriverField<&TController::ProximityDist>},
    {"AccPreferred", "m/s^2", DriverField<&TController::AccPreferred>},
    {"ReactionTime", "s", DriverField<&TController::ReactionTime>},
    {"OrderIndex", "-", DriverField<&TController::OrderIndex>},
    {"CurrentOrder", "-", DriverCurrentOrder},
    {"AutoDriveOn", "-", DriverField<&TController::AutoDriveOn>},
    {"TroubleCount", "-", DriverField<&TController::TroubleCount>},
};

const TQuantityDef BenchQuantities[] = {
    {"SimTime", "s", BenchField<&TTrain::SimTime>},
    {"Energy", "kWh", BenchField<&TTrain::Energy>},
    {"Radius", "m", BenchRadius},
    {"Time", "s", BenchTickTime, nullptr, true},
    {"PeakTension", "N", TrainPeakTension, nullptr, true},
    {"PeakCompression", "N", TrainPeakCompression, nullptr, true},
    {"train.LastCylinder", "MPa", TrainLastCylinder},
    {"train.BrakesReleased", "-", TrainBrakesReleased, nullptr, true},
};

constexpr const char* DriverPrefix = "driver.";
constexpr const char* LastName = "last";

const TQuantityDef* Find(TQuantityScope Scope, const std::string& Name)
{
    for (const TQuantityDef& Def : QuantityDefs(Scope))
        if (Name == Def.Name) return &Def;
    return nullptr;
}

// The vehicle part of a name ("0" .. "30" or "last"); false when Text is no
// vehicle word. A number beyond the last slot yields Vehicle = MaxVehicles.
bool ParseVehicle(const std::string& Text, int& Vehicle)
{
    if (Text == LastName) {
        Vehicle = LastVehicle;
        return true;
    }
    if (Text.empty() || !std::all_of(Text.begin(), Text.end(),
                                     [](unsigned char C) { return std::isdigit(C) != 0; }))
        return false;
    Vehicle = 0;
    for (const char C : Text) {
        Vehicle = Vehicle * 10 + (C - '0');
        if (Vehicle >= MaxVehicles) {
            Vehicle = MaxVehicles;
            break;
        }
    }
    return true;
}

std::string VehicleWord(int Vehicle)
{
    return Vehicle == LastVehicle ? std::string(LastName) : std::to_string(Vehicle);
}

// A name of any length is echoed cut short.
std::string Echo(const std::string& Text)
{
    constexpr std::size_t Longest = 80;
    return Text.size() > Longest ? Text.substr(0, Longest) + "..." : Text;
}

std::string UnknownText(const std::string& Text)
{
    std::string Error = "unknown quantity \"" + Echo(Text) + "\"";
    const std::vector<std::string> Closest = ClosestQuantityNames(Text, 3);
    for (std::size_t I = 0; I < Closest.size(); ++I)
        Error += (I == 0 ? "; did you mean " : ", ") + Closest[I];
    if (!Closest.empty()) Error += "?";
    return Error;
}

}  // namespace

bool RunningValuesFinite(const TTrain& Train)
{
    // A NaN or an infinity carries through a sum, so one sum over the values
    // tells whether all are finite (a sum that overflows only sends the
    // caller to look at each value). The reals of the vehicle rows of the
    // table, in four sums that do not wait for one another; counts and
    // flags are always finite.
    double Sum = Train.SimTime + Train.Energy + Train.BenchGeometry.Radius;
    for (int i = 0; i < Train.VehicleCount; ++i) {
        const auto Slot = static_cast<std::size_t>(i);
        const TMoverParameters& V = *Train.Vehicles[Slot];
        const double A = V.Velocity + V.WheelRevs + V.BrakeForce + V.OpposingForce +
                         V.TotalCurrent + V.MotorMoment + V.MainsTimer + V.AuxVolume +
                         V.dpMainValve + V.Loc.X + Train.PassForces[Slot][2];
        const double B = V.SpeedKmh + V.Odometer + V.BlockForce + V.NetForce + V.MotorVoltage +
                         V.WheelMoment + V.BrakePress + V.MainReservoirAir + V.dpLocalValve +
                         V.Loc.Y + V.Couplers[2].CDist;
        const double C = V.Acceleration + V.TractionForce + V.FrictionForce + V.MotorRevs +
                         V.LineVoltage + V.VentilatorRevs + V.PipePress + V.dpBrake + V.Sand +
                         Train.PassForces[Slot][1];
        const double D = V.LateralAcc + V.AxleForce + V.DriveForce + V.MotorCurrent + V.MotorPower +
                         V.RelayTimer + V.Compressor + V.dpPipe + Train.Locations[Slot].X +
                         V.Couplers[1].CDist + V.LineCurrent;
        Sum += (A + B) + (C + D);
        // A sum that is no longer finite stays so: the rest need not be
        // added. Asked per vehicle, it also keeps the loop one vehicle at a
        // time, where each value is one addition (paired across vehicles the
        // values would first have to be gathered).
        if (!std::isfinite(Sum)) return false;
    }
    return std::isfinite(Sum);
}

std::span<const TQuantityDef> QuantityDefs(TQuantityScope Scope)
{
    switch (Scope) {
    case TQuantityScope::Vehicle:
        return VehicleQuantities;
    case TQuantityScope::Driver:
        return DriverQuantities;
    case TQuantityScope::Bench:
        break;
    }
    return BenchQuantities;
}

std::string TQuantity::Header() const
{
    return Name + " [" + Unit + "]";
}

int TQuantity::VehicleIndex(const TTrain& Train) const
{
    if (Scope != TQuantityScope::Vehicle) return -1;
    const int Index = Vehicle == LastVehicle ? Train.VehicleCount - 1 : Vehicle;
    if (Index < 0 || Index >= Train.VehicleCount || Index >= MaxVehicles) return -1;
    if (!Train.Vehicles[static_cast<std::size_t>(Index)]) return -1;
    return Index;
}

std::optional<double> TQuantity::Value(const TTrain& Train) const
{
    if (Def == nullptr) return std::nullopt;
    switch (Scope) {
    case TQuantityScope::Vehicle: {
        const int Index = VehicleIndex(Train);
        if (Index < 0) return std::nullopt;
        return Def->Get(Train, Index);
    }
    case TQuantityScope::Driver:
        if (!Train.Driver) return std::nullopt;
        return Def->Get(Train, 0);
    case TQuantityScope::Bench:
        break;
    }
    return Def->Get(Train, 0);
}

TResult ResolveQuantity(const std::string& Text, TQuantity& Quantity)
{
    TQuantity Found;
    const std::size_t Dot = Text.find('.');
    int Vehicle = 0;
    if (Text.rfind(DriverPrefix, 0) == 0) {
        Found.Scope = TQuantityScope::Driver;
        Found.Def = Find(Found.Scope, Text.substr(std::string(DriverPrefix).size()));
        if (Found.Def != nullptr) Found.Name = std::string(DriverPrefix) + Found.Def->Name;
    } else if (Dot != std::string::npos && ParseVehicle(Text.substr(0, Dot), Vehicle)) {
        if (Vehicle >= MaxVehicles)
            return Failure(TFailure::UnknownName,
                           "unknown quantity \"" + Echo(Text) + "\": vehicles are numbered 0 to " +
                               std::to_string(MaxVehicles - 1) + ", or last",
                           Text);
        Found.Scope = TQuantityScope::Vehicle;
        Found.Vehicle = Vehicle;
        Found.Def = Find(Found.Scope, Text.substr(Dot + 1));
        if (Found.Def != nullptr) Found.Name = VehicleWord(Vehicle) + "." + Found.Def->Name;
    } else {
        Found.Scope = TQuantityScope::Bench;
        Found.Def = Find(Found.Scope, Text);
        if (Found.Def != nullptr) Found.Name = Found.Def->Name;
    }
    if (Found.Def == nullptr) return Failure(TFailure::UnknownName, UnknownText(Text), Text);
    Found.Unit = Found.Def->Unit;
    Quantity = std::move(Found);
    return Succeeded();
}

std::vector<std::string> ClosestQuantityNames(const std::string& Text, std::size_t Count)
{
    // A word far longer than every registered name is close to none of them;
    // its edit distances would cost seconds for nothing.
    constexpr std::size_t LongestCandidate = 64;
    if (Text.size() > LongestCandidate) return {};
    std::vector<std::string> Prefixes;
    const std::size_t Dot = Text.find('.');
    int Vehicle = 0;
    if (Dot != std::string::npos && ParseVehicle(Text.substr(0, Dot), Vehicle) &&
        Vehicle < MaxVehicles)
        Prefixes.push_back(VehicleWord(Vehicle) + ".");
    else
        Prefixes = {"0.", std::string(LastName) + "."};

    std::vector<std::string> Names;
    for (const TQuantityDef& Def : BenchQuantities) Names.emplace_back(Def.Name);
    for (const TQuantityDef& Def : DriverQuantities)
        Names.push_back(DriverPrefix + std::string(Def.Name));
    for (const std::string& Prefix : Prefixes)
        for (const TQuantityDef& Def : VehicleQuantities) Names.push_back(Prefix + Def.Name);

    // Names that contain what was typed after the vehicle ("2.CDist",
    // "driver.veldes") come first, then the rest by edit distance.
    const std::string Typed = Lowered(Dot == std::string::npos ? Text : Text.substr(Dot + 1));
    struct TCandidate {
        bool Contains;
        std::size_t Distance;
        std::size_t Order;
    };
    std::vector<TCandidate> Candidates;
    Candidates.reserve(Names.size());
    for (std::size_t I = 0; I < Names.size(); ++I) {
        const bool Contains = Typed.size() >= 3 &&
                              Lowered(Names[I]).find(Typed) != std::string::npos;
        Candidates.push_back({Contains, EditDistanceIgnoringCase(Text, Names[I]), I});
    }
    std::stable_sort(Candidates.begin(), Candidates.end(),
                     [](const TCandidate& A, const TCandidate& B) {
                         if (A.Contains != B.Contains) return A.Contains;
                         return A.Distance < B.Distance;
                     });
    // Far-off names would only mislead: beside the names that contain what
    // was typed, only slips of a letter or two; failing those, the names at
    // most twice as far as the closest one.
    if (Candidates.empty()) return {};
    const bool AnyContains = Candidates.front().Contains;
    std::size_t Best = Candidates.front().Distance;
    for (const TCandidate& C : Candidates) Best = std::min(Best, C.Distance);
    const std::size_t Near = AnyContains ? 2 : 2 * Best;
    std::vector<std::string> Closest;
    for (const TCandidate& C : Candidates) {
        if (Closest.size() == Count) break;
        if (C.Contains || C.Distance <= Near) Closest.push_back(Names[C.Order]);
    }
    return Closest;
}

}  // namespace tormola
