/*
 * Turns names such as "last.SpeedKmh", "driver.VelDesired" or "SimTime" into handles that read one
 * number from the bench on demand. Three constant tables, one per scope, pair a name with its unit
 * and a reader function. ResolveQuantity picks the scope from the text, finds the row and fills a
 * TQuantity; Value later calls that row's reader. The readers dereference vehicles and the driver
 * unchecked, so Value tests that these exist first. A name without a row yields an error text with
 * suggestions ranked by edit distance.
 */
#include "quantities.h"

#include <algorithm>
#include <cctype>

#include "ai_driver.h"
#include "unit1.h"

namespace {

// -- readers behind the tables --

template <auto Field>
double VehicleField(const TForm1& Bench, int Vehicle)
{
    // The member pointer is a template argument, so every field gets its own plain function and
    // all readers share one signature. The cast turns flags and counters into numbers too, true
    // becoming 1.0.
    return static_cast<double>((*Bench.Vehicles[static_cast<std::size_t>(Vehicle)]).*Field);
}

// The unnamed int is there just to match the vehicle readers' signature. Bench.Driver must not be
// null here; Value checks it before the call.
template <auto Field>
double DriverField(const TForm1& Bench, int)
{
    return static_cast<double>((*Bench.Driver).*Field);
}

template <auto Field>
double BenchField(const TForm1& Bench, int)
{
    return static_cast<double>(Bench.*Field);
}

const TMoverParameters& VehicleOf(const TForm1& Bench, int Vehicle)
{
    return *Bench.Vehicles[static_cast<std::size_t>(Vehicle)];
}

// The motion pass clears the couplers' own Force, so the coupler force of a
// tick is the one its force pass left; the display and the log show the same.
template <int N>
double CouplerForce(const TForm1& Bench, int Vehicle)
{
    // N is the vehicle's coupler side, used as the index without a shift. LoadVehicle joins side 1
    // of a new vehicle to side 2 of the one before it, so side 1 faces the front of the train.
    return Bench.PassForces[static_cast<std::size_t>(Vehicle)][N];
}

// Like the force, the gap is the one recorded for the force pass, not a value read from the
// coupler itself.
template <int N>
double CouplerGap(const TForm1& Bench, int Vehicle)
{
    return Bench.PassGaps[static_cast<std::size_t>(Vehicle)][N];
}

template <int N>
double CouplerFlagOf(const TForm1& Bench, int Vehicle)
{
    return VehicleOf(Bench, Vehicle).Couplers[N].CouplerFlag;
}

template <int N>
double CollisionPendingOf(const TForm1& Bench, int Vehicle)
{
    return VehicleOf(Bench, Vehicle).Couplers[N].CollisionPending ? 1.0 : 0.0;
}

double LocX(const TForm1& Bench, int Vehicle) { return VehicleOf(Bench, Vehicle).Loc.X; }
double LocY(const TForm1& Bench, int Vehicle) { return VehicleOf(Bench, Vehicle).Loc.Y; }

// The bench's position record is the master position of a vehicle: the
// vehicle's own Loc trails it by the last step.
double BenchX(const TForm1& Bench, int Vehicle)
{
    return Bench.Locations[static_cast<std::size_t>(Vehicle)].X;
}

// Needs its own reader because a pointer to member cannot reach a field nested inside
// BenchGeometry.
double BenchRadius(const TForm1& Bench, int) { return Bench.BenchGeometry.Radius; }

// CurrentOrder is a function, so DriverField cannot read it; the order comes out as its numeric
// value.
double DriverCurrentOrder(const TForm1& Bench, int) { return Bench.Driver->CurrentOrder(); }

using M = TMoverParameters;

// Names are matched exactly, case included, and "-" stands for no unit. A name may hold dots of
// its own, since ResolveQuantity splits the text at the first dot only. The order of the rows also
// decides which of two equally close suggestions comes first.
const TQuantityDef VehicleQuantities[] = {
    // motion
    {"Velocity", "m/s", VehicleField<&M::Velocity>},
    {"SpeedKmh", "km/h", VehicleField<&M::SpeedKmh>},
    {"Acceleration", "m/s^2", VehicleField<&M::Acceleration>},
    {"LateralAcc", "m/s^2", VehicleField<&M::LateralAcc>},
    {"WheelRevs", "1/s", VehicleField<&M::WheelRevs>},
    {"Odometer", "km", VehicleField<&M::Odometer>},
    {"X", "m", BenchX},
    {"Loc.X", "m", LocX},
    {"Loc.Y", "m", LocY},
    // forces
    {"TractionForce", "N", VehicleField<&M::TractionForce>},
    {"AxleForce", "N", VehicleField<&M::AxleForce>},
    {"BrakeForce", "N", VehicleField<&M::BrakeForce>},
    {"BlockForce", "N", VehicleField<&M::BlockForce>},
    {"FrictionForce", "N", VehicleField<&M::FrictionForce>},
    {"DriveForce", "N", VehicleField<&M::DriveForce>},
    {"OpposingForce", "N", VehicleField<&M::OpposingForce>},
    {"NetForce", "N", VehicleField<&M::NetForce>},
    // couplers
    {"Couplers[1].Force", "N", CouplerForce<1>},
    {"Couplers[1].CDist", "m", CouplerGap<1>},
    {"Couplers[1].CouplerFlag", "-", CouplerFlagOf<1>},
    {"Couplers[1].CollisionPending", "-", CollisionPendingOf<1>},
    {"Couplers[2].Force", "N", CouplerForce<2>},
    {"Couplers[2].CDist", "m", CouplerGap<2>},
    {"Couplers[2].CouplerFlag", "-", CouplerFlagOf<2>},
    {"Couplers[2].CollisionPending", "-", CollisionPendingOf<2>},
    // electric traction
    {"MotorRevs", "1/s", VehicleField<&M::MotorRevs>},
    {"MotorCurrent", "A", VehicleField<&M::MotorCurrent>},
    {"TotalCurrent", "A", VehicleField<&M::TotalCurrent>},
    {"MotorVoltage", "V", VehicleField<&M::MotorVoltage>},
    {"LineVoltage", "V", VehicleField<&M::LineVoltage>},
    {"MotorPower", "W", VehicleField<&M::MotorPower>},
    {"MotorMoment", "N*m", VehicleField<&M::MotorMoment>},
    {"WheelMoment", "N*m", VehicleField<&M::WheelMoment>},
    {"VentilatorRevs", "1/s", VehicleField<&M::VentilatorRevs>},
    {"Imin", "A", VehicleField<&M::Imin>},
    {"Imax", "A", VehicleField<&M::Imax>},
    {"RelayTimer", "s", VehicleField<&M::RelayTimer>},
    {"MainsTimer", "s", VehicleField<&M::MainsTimer>},
    // air and brakes
    {"BrakePress", "MPa", VehicleField<&M::BrakePress>},
    {"PipePress", "MPa", VehicleField<&M::PipePress>},
    {"Compressor", "MPa", VehicleField<&M::Compressor>},
    {"AuxVolume", "-", VehicleField<&M::AuxVolume>},
    {"MainReservoirAir", "-", VehicleField<&M::MainReservoirAir>},
    {"dpBrake", "MPa", VehicleField<&M::dpBrake>},
    {"dpPipe", "MPa", VehicleField<&M::dpPipe>},
    {"dpMainValve", "MPa", VehicleField<&M::dpMainValve>},
    {"dpLocalValve", "MPa", VehicleField<&M::dpLocalValve>},
    {"CompressorRunning", "-", VehicleField<&M::CompressorRunning>},
    {"BrakesApplied", "-", VehicleField<&M::BrakesApplied>},
    {"BrakeStatus", "-", VehicleField<&M::BrakeStatus>},
    {"BrakeDelayFlag", "-", VehicleField<&M::BrakeDelayFlag>},
    {"EmergencyBrakeFlag", "-", VehicleField<&M::EmergencyBrakeFlag>},
    // controls
    {"MainCtrlPos", "-", VehicleField<&M::MainCtrlPos>},
    {"ScndCtrlPos", "-", VehicleField<&M::ScndCtrlPos>},
    {"MainCtrlActualPos", "-", VehicleField<&M::MainCtrlActualPos>},
    {"ScndCtrlActualPos", "-", VehicleField<&M::ScndCtrlActualPos>},
    {"BrakeCtrlPos", "-", VehicleField<&M::BrakeCtrlPos>},
    {"LocalBrakePos", "-", VehicleField<&M::LocalBrakePos>},
    {"Reverser", "-", VehicleField<&M::Reverser>},
    {"ActiveCab", "-", VehicleField<&M::ActiveCab>},
    {"Mains", "-", VehicleField<&M::Mains>},
    // flags and stores
    {"SlipFlag", "-", VehicleField<&M::SlipFlag>},
    {"SandFlag", "-", VehicleField<&M::SandFlag>},
    {"Sand", "-", VehicleField<&M::Sand>},
    {"FuseFlag", "-", VehicleField<&M::FuseFlag>},
    {"ResistorsFlag", "-", VehicleField<&M::ResistorsFlag>},
    {"AutoRelayFlag", "-", VehicleField<&M::AutoRelayFlag>},
    {"StartDelayFlag", "-", VehicleField<&M::StartDelayFlag>},
    {"DamageFlag", "-", VehicleField<&M::DamageFlag>},
    {"AlarmFlag", "-", VehicleField<&M::AlarmFlag>},
    {"SoundFlags", "-", VehicleField<&M::SoundFlags>},
    {"Load", "-", VehicleField<&M::Load>},
    {"LoadStatus", "-", VehicleField<&M::LoadStatus>},
};

// Names stand here without "driver."; ResolveQuantity strips that prefix before the search and
// puts it back into the resolved name.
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
    {"SimTime", "s", BenchField<&TForm1::SimTime>},
    {"Energy", "kWh", BenchField<&TForm1::Energy>},
    {"Radius", "m", BenchRadius},
};

constexpr const char* DriverPrefix = "driver.";
constexpr const char* LastName = "last";

// Returns a pointer into one of the static tables, so a TQuantity can keep it for as long as the
// program runs; null means no such name.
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
    // The marker is stored instead of an index, so "last" keeps following the end of the train as
    // vehicles are added.
    if (Text == LastName) {
        Vehicle = LastVehicle;
        return true;
    }
    // The test for empty text is needed because all_of is true for an empty range: ".X" would
    // otherwise be read as vehicle 0.
    if (Text.empty() || !std::all_of(Text.begin(), Text.end(),
                                     [](unsigned char C) { return std::isdigit(C) != 0; }))
        return false;
    Vehicle = 0;
    for (const char C : Text) {
        Vehicle = Vehicle * 10 + (C - '0');
        // Stopping at the cap keeps a long string of digits from overflowing the int. With slots 0
        // to 30, "999" goes 9, then 99, and ends as MaxVehicles.
        if (Vehicle >= MaxVehicles) {
            Vehicle = MaxVehicles;
            break;
        }
    }
    return true;
}

// Reverse of ParseVehicle, but in one fixed spelling: "007" is parsed as 7 and written back as
// "7".
std::string VehicleWord(int Vehicle)
{
    return Vehicle == LastVehicle ? std::string(LastName) : std::to_string(Vehicle);
}

// The cast to unsigned char is required: std::tolower is undefined for negative values other than
// EOF, which a plain char can hold.
char Lower(char C) { return static_cast<char>(std::tolower(static_cast<unsigned char>(C))); }

std::string Lowered(std::string Text)
{
    std::transform(Text.begin(), Text.end(), Text.begin(), Lower);
    return Text;
}

// Case-insensitive edit distance (insertions, deletions, substitutions).
std::size_t EditDistance(const std::string& A, const std::string& B)
{
    std::vector<std::size_t> Row(B.size() + 1);
    for (std::size_t J = 0; J <= B.size(); ++J) Row[J] = J;
    for (std::size_t I = 1; I <= A.size(); ++I) {
        // Holds the previous pass's value for J - 1, which Row itself has already overwritten by
        // the time it is needed.
        std::size_t Diagonal = Row[0];
        Row[0] = I;
        for (std::size_t J = 1; J <= B.size(); ++J) {
            const std::size_t Above = Row[J];
            const std::size_t Cost = Lower(A[I - 1]) == Lower(B[J - 1]) ? 0 : 1;
            // The cheapest of dropping a character of A, inserting one of B, or pairing the two,
            // which is free when they match apart from case. "Sped" against "speed" gives 1.
            Row[J] = std::min({Row[J] + 1, Row[J - 1] + 1, Diagonal + Cost});
            Diagonal = Above;
        }
    }
    return Row[B.size()];
}

// A name of any length is echoed cut short.
std::string Echo(const std::string& Text)
{
    constexpr std::size_t Longest = 80;
    return Text.size() > Longest ? Text.substr(0, Longest) + "..." : Text;
}

std::string UnknownText(const std::string& Text)
{
    // For "SimTme" the result reads: unknown quantity "SimTme"; did you mean SimTime? Without
    // suggestions the text ends after the quoted name.
    std::string Error = "unknown quantity \"" + Echo(Text) + "\"";
    const std::vector<std::string> Closest = ClosestQuantityNames(Text, 3);
    for (std::size_t I = 0; I < Closest.size(); ++I)
        Error += (I == 0 ? "; did you mean " : ", ") + Closest[I];
    if (!Closest.empty()) Error += "?";
    return Error;
}

}  // namespace

std::span<const TQuantityDef> QuantityDefs(TQuantityScope Scope)
{
    switch (Scope) {
    case TQuantityScope::Vehicle: return VehicleQuantities;
    case TQuantityScope::Driver: return DriverQuantities;
    case TQuantityScope::Bench: break;
    }
    return BenchQuantities;
}

// Gives, for example, "0.SpeedKmh [km/h]".
std::string TQuantity::Header() const { return Name + " [" + Unit + "]"; }

int TQuantity::VehicleIndex(const TForm1& Bench) const
{
    if (Scope != TQuantityScope::Vehicle) return -1;
    // Worked out anew on each call, because the train may have grown. In an empty train "last"
    // becomes -1 and is turned away by the range check below.
    const int Index = Vehicle == LastVehicle ? Bench.VehicleCount - 1 : Vehicle;
    if (Index < 0 || Index >= Bench.VehicleCount || Index >= MaxVehicles) return -1;
    if (!Bench.Vehicles[static_cast<std::size_t>(Index)]) return -1;
    return Index;
}

std::optional<double> TQuantity::Value(const TForm1& Bench) const
{
    if (Def == nullptr) return std::nullopt;
    switch (Scope) {
    case TQuantityScope::Vehicle: {
        // A vehicle that is not there is no error: ResolveQuantity accepts any slot number below
        // MaxVehicles, so "5.X" resolves in a train of two and has no value until that vehicle
        // exists.
        const int Index = VehicleIndex(Bench);
        if (Index < 0) return std::nullopt;
        return Def->Get(Bench, Index);
    }
    case TQuantityScope::Driver:
        if (!Bench.Driver) return std::nullopt;
        return Def->Get(Bench, 0);
    case TQuantityScope::Bench: break;
    }
    return Def->Get(Bench, 0);
}

bool ResolveQuantity(const std::string& Text, TQuantity& Quantity, std::string& Error)
{
    // Filled in apart from the caller's Quantity, which therefore stays as it was when the name
    // fails to resolve. Error is written only on failure.
    TQuantity Found;
    const std::size_t Dot = Text.find('.');
    int Vehicle = 0;
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    if (Text.rfind(DriverPrefix, 0) == 0) {
        Found.Scope = TQuantityScope::Driver;
        Found.Def = Find(Found.Scope, Text.substr(std::string(DriverPrefix).size()));
        if (Found.Def != nullptr) Found.Name = std::string(DriverPrefix) + Found.Def->Name;
    } else if (Dot != std::string::npos && ParseVehicle(Text.substr(0, Dot), Vehicle)) {
        // ParseVehicle reports any number too large as MaxVehicles. LastVehicle must stay below
        // that value, or every "last." name would be refused here.
        if (Vehicle >= MaxVehicles) {
            Error = "unknown quantity \"" + Echo(Text) + "\": vehicles are numbered 0 to " +
                    std::to_string(MaxVehicles - 1) + ", or last";
            return false;
        }
        Found.Scope = TQuantityScope::Vehicle;
        Found.Vehicle = Vehicle;
        // "03.Couplers[1].Force" gives vehicle 3 and the field "Couplers[1].Force"; the stored
        // name becomes "3.Couplers[1].Force".
        Found.Def = Find(Found.Scope, Text.substr(Dot + 1));
        if (Found.Def != nullptr) Found.Name = VehicleWord(Vehicle) + "." + Found.Def->Name;
    } else {
        Found.Scope = TQuantityScope::Bench;
        // Text with a dot but no vehicle word before it also ends up here and, as no bench name
        // has a dot, is reported as unknown.
        Found.Def = Find(Found.Scope, Text);
        if (Found.Def != nullptr) Found.Name = Found.Def->Name;
    }
    if (Found.Def == nullptr) {
        Error = UnknownText(Text);
        return false;
    }
    Found.Unit = Found.Def->Unit;
    Quantity = std::move(Found);
    return true;
}

std::vector<std::string> ClosestQuantityNames(const std::string& Text, std::size_t Count)
{
    // A word far longer than every registered name is close to none of them;
    // its edit distances would cost seconds for nothing.
    constexpr std::size_t LongestCandidate = 64;
    if (Text.size() > LongestCandidate) return {};
    // A valid vehicle in the text is kept in the suggestions, so "5.Velocty" leads to
    // "5.Velocity"; otherwise vehicle names are offered for both the first and the last vehicle.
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
    for (const TQuantityDef& Def : DriverQuantities) Names.push_back(DriverPrefix + std::string(Def.Name));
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
        // Fragments under three characters are left to the edit distance, as they would occur in
        // too many names. "2.CDist" searches for "cdist" and finds both couplers' CDist of vehicle
        // 2, far off though they are by distance.
        const bool Contains = Typed.size() >= 3 && Lowered(Names[I]).find(Typed) != std::string::npos;
        Candidates.push_back({Contains, EditDistance(Text, Names[I]), I});
    }
    // The sort must be stable: equal candidates keep the order of Names, which is bench, driver,
    // then vehicle quantities.
    std::stable_sort(Candidates.begin(), Candidates.end(), [](const TCandidate& A, const TCandidate& B) {
        if (A.Contains != B.Contains) return A.Contains;
        return A.Distance < B.Distance;
    });
    // Far-off names would only mislead: beside the names that contain what
    // was typed, only slips of a letter or two; failing those, the names at
    // most twice as far as the closest one.
    if (Candidates.empty()) return {};
    // Containing names sort first, so the front one tells whether there are any.
    const bool AnyContains = Candidates.front().Contains;
    std::size_t Best = Candidates.front().Distance;
    for (const TCandidate& C : Candidates) Best = std::min(Best, C.Distance);
    // With no containing name and a closest distance of 3, names up to 6 away qualify. For "0.x"
    // the closest distance is 0, which leaves "0.X" alone.
    const std::size_t Near = AnyContains ? 2 : 2 * Best;
    std::vector<std::string> Closest;
    for (const TCandidate& C : Candidates) {
        if (Closest.size() == Count) break;
        if (C.Contains || C.Distance <= Near) Closest.push_back(Names[C.Order]);
    }
    return Closest;
}
