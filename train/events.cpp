#include "events.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "train.h"

namespace tormola {

namespace {

struct TEventKindName {
    TBenchEventKind Kind;
    const char* Name;
};

constexpr TEventKindName KindNames[] = {
    {TBenchEventKind::Derailed, "derailed"},
    {TBenchEventKind::CouplingBroken, "coupling broken"},
    {TBenchEventKind::CoupledByImpact, "coupled by impact"},
    {TBenchEventKind::FuseTripped, "fuse tripped"},
    {TBenchEventKind::MainsOpened, "main switch opened"},
    {TBenchEventKind::SlipStarted, "wheel slip"},
    {TBenchEventKind::SlipEnded, "wheel slip ended"},
    {TBenchEventKind::SandOut, "sand ran out"},
    {TBenchEventKind::StartInterlock, "start interlock"},
    {TBenchEventKind::StartInterlockReleased, "start interlock released"},
};

// A figure as short as it reads back exactly, after rounding to Digits
// decimals.
std::string Figure(double Value, int Digits = 1)
{
    const double Scale = std::pow(10.0, Digits);
    const double Rounded = std::round(Value * Scale) / Scale;
    char Buffer[32];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Rounded == 0 ? 0.0 : Rounded);
    return std::string(Buffer, Result.ptr);
}

std::string Kilo(double Newtons)
{
    return Figure(Newtons / 1000) + " kN";
}

bool CoupledAhead(const TTrain& Train, int i)
{
    if (i < 1) return false;
    return Train.Vehicles[i - 1]->Couplers[2].CouplerFlag != 0 ||
           Train.Vehicles[i]->Couplers[1].CouplerFlag != 0;
}

// Why a vehicle left the rails in this tick: the tests of the motion step,
// in their order, on the track the vehicle took over in this tick.
std::string DerailmentCause(const TTrain& Train, const TMoverParameters& V)
{
    const TTrackCondition& Track = V.TrackCondition;
    if (HasFlags(Track.Damage, dtrain_out)) return "the track is damaged";
    const double Tipping = (V.LateralAcc / g) * ((Track.Damage & 4) + 2) / 2.0;
    if (V.Dim.Height != 0 && Tipping > V.TrackWidth / V.Dim.Height)
        return "overturned in a curve: lateral acceleration " + Figure(V.LateralAcc, 2) +
               " m/s^2 on radius " + Figure(Train.BenchGeometry.Radius, 0) +
               " m, above the limit of g x width / height = " +
               Figure(g * V.TrackWidth / V.Dim.Height, 2) + " m/s^2";
    if (V.CategoryFlag == 1 && std::fabs(Track.Gauge - V.TrackWidth) > V.TrackWidth / 10)
        return "wrong gauge: wheel sets of " + Figure(V.TrackWidth, 3) + " m on a track of " +
               Figure(Track.Gauge, 3) + " m";
    if (!HasFlags(Track.Categories, V.CategoryFlag))
        return "track category: the track carries categories " + std::to_string(Track.Categories) +
               ", the vehicle is of category " + std::to_string(V.CategoryFlag);
    return "damage set by a command";
}

constexpr const char* MainsByCommand = "opened by a command";

// The command of the interpreter that sets the main switch; it closes the
// switch with 1 and opens it with any other value.
constexpr const char* MainSwitchCommand = "MainSwitch";

// Why the main switch opened by itself in this tick: one of the protections
// of the motors, or a command passed along the control line.
std::string ProtectionCause(const TMoverParameters& V)
{
    const double Rated = V.EnginePowerSource.MaxVoltage;
    const double U = std::fabs(V.MotorVoltage);
    if (V.EngineType == ElectricSeriesMotor && (U < Rated / 2 || U > 2 * Rated))
        return "voltage protection: " + Figure(U, 0) + " V at the motors, outside " +
               Figure(Rated / 2, 0) + " to " + Figure(2 * Rated, 0) +
               " V (half to twice the supply's MaxVoltage)";
    if (V.nmax > 0 && std::fabs(V.MotorRevs) > 1.1 * V.nmax)
        return "overspeed protection: motors at " + Figure(std::fabs(V.MotorRevs) * 60, 0) +
               " rev/min, above 1.1 x nmax";
    if (HasFlags(V.DamageFlag, dtrain_engine)) return "protection of the damaged motors";
    return MainsByCommand;
}

TBenchEvent Event(const TTrain& Train, int i, TBenchEventKind Kind, std::string Cause)
{
    TBenchEvent E;
    E.Tick = Train.TickCount;
    E.Time = Train.TickTime();
    E.Vehicle = i;
    E.TypeName = Train.Vehicles[i]->TypeName;
    E.Kind = Kind;
    E.Cause = std::move(Cause);
    return E;
}

// Why the main switch of a vehicle opened in this tick. One that was still
// closed after the force pass was opened in the motion pass, where no
// protection acts: by the command posted to the vehicle when one that opens
// it was waiting, or else by one passed along the control line.
// Posted is the value of the opening command that waited in the slot, if one
// did.
std::string MainsCause(const TMoverParameters& V, bool ClosedAfterForces,
                       std::optional<double> Posted)
{
    if (!ClosedAfterForces) return ProtectionCause(V);
    if (Posted)
        return "by the posted command " + std::string(MainSwitchCommand) + " " + Figure(*Posted, 3);
    return MainsByCommand;
}

// One cause, one event: a main switch that a command along the control line
// opened in the same tick as an event of a vehicle ahead (the locomotive's
// fuse or its own main switch) is no event of its own; the event ahead lists
// the vehicles that followed it.
void FoldFollowingSwitches(std::vector<TBenchEvent>& Events)
{
    const auto Leads = [](const TBenchEvent& E) {
        return E.Kind == TBenchEventKind::FuseTripped || E.Kind == TBenchEventKind::MainsOpened;
    };
    const auto Follows = [](const TBenchEvent& E) {
        return E.Kind == TBenchEventKind::MainsOpened && E.Cause == MainsByCommand;
    };
    const auto Lead = std::find_if(Events.begin(), Events.end(), Leads);
    if (Lead == Events.end()) return;
    // The events come in vehicle order, so the followers come after the lead.
    const auto First = Lead + 1;
    const auto Last = std::stable_partition(First, Events.end(),
                                            [&](const TBenchEvent& E) { return !Follows(E); });
    if (Last == Events.end()) return;
    std::string List;
    for (auto It = Last; It != Events.end(); ++It)
        List += (It == Last ? "" : ", ") + std::to_string(It->Vehicle);
    Lead->Cause += std::string("; with it the main switch opened on vehicle") +
                   (Events.end() - Last == 1 ? " " : "s ") + List;
    Events.erase(Last, Events.end());
}

}  // namespace

bool StartInterlockHolds(const TMoverParameters& V)
{
    return V.EngineType == ElectricSeriesMotor && V.Mains && V.StartDelayFlag && V.MainCtrlPos > 1;
}

std::string StartInterlockCause(const TMoverParameters& V)
{
    return "the controller went to " + std::to_string(V.MainCtrlPos) +
           " in the starting delay: the relay holds row 0 until the controller is back on 1 "
           "(N-), then waits out the delay of " +
           Figure(V.IniCDelay, 2) + " s (IniCDelay=)";
}

const char* TBenchEvent::KindName() const
{
    for (const TEventKindName& K : KindNames)
        if (K.Kind == Kind) return K.Name;
    return "event";
}

std::string TBenchEvent::Text() const
{
    char Buffer[32];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Time);
    std::string Line = "t=" + std::string(Buffer, Result.ptr) + " s: vehicle " +
                       std::to_string(Vehicle) + " (" + TypeName + "): " + KindName();
    if (!Cause.empty()) Line += ": " + Cause;
    return Line;
}

void TEventWatch::Before(const TTrain& Train)
{
    const std::size_t Count = static_cast<std::size_t>(Train.VehicleCount);
    States.resize(Count);
    SlipSince.resize(Count, 0);
    for (int i = 0; i < Train.VehicleCount; ++i) {
        const TMoverParameters& V = *Train.Vehicles[i];
        TState& S = States[static_cast<std::size_t>(i)];
        S.Derailed = HasFlags(V.DamageFlag, dtrain_out);
        S.Coupled = CoupledAhead(Train, i);
        S.Slipping = V.SlipFlag;
        S.Fuse = V.FuseFlag;
        S.Mains = V.Mains;
        S.Sanding = V.SandFlag;
        S.MainsAfterForces = false;
        S.Posted.reset();
        if (V.PendingCommand.Command == MainSwitchCommand && V.PendingCommand.Value1 != 1)
            S.Posted = V.PendingCommand.Value1;
    }
}

void TEventWatch::AfterForces(const TTrain& Train)
{
    const int Count = std::min<int>(Train.VehicleCount, static_cast<int>(States.size()));
    for (int i = 0; i < Count; ++i)
        States[static_cast<std::size_t>(i)].MainsAfterForces = Train.Vehicles[i]->Mains;
}

std::vector<TBenchEvent> TEventWatch::After(const TTrain& Train)
{
    std::vector<TBenchEvent> Events;
    const int Count = std::min<int>(Train.VehicleCount, static_cast<int>(States.size()));
    for (int i = 0; i < Count; ++i) {
        const TMoverParameters& V = *Train.Vehicles[i];
        const TState& S = States[static_cast<std::size_t>(i)];
        const bool Derailed = HasFlags(V.DamageFlag, dtrain_out);
        if (Derailed && !S.Derailed)
            Events.push_back(Event(Train, i, TBenchEventKind::Derailed, DerailmentCause(Train, V)));

        const bool Coupled = CoupledAhead(Train, i);
        // Named only for an event: the watch looks at every vehicle every tick.
        const auto Ahead = [i] { return "vehicle " + std::to_string(i - 1); };
        if (S.Coupled && !Coupled) {
            const TCoupler& C = V.Couplers[1];
            std::string Cause = "to " + Ahead() + ", at a force of " +
                                Kilo(Train.PassForces[i][1]) + " against a strength of " +
                                Kilo(C.FmaxC);
            if (V.EmergencyBrakeFlag || Train.Vehicles[i - 1]->EmergencyBrakeFlag)
                Cause += "; the brake pipe parted and the emergency brake applied";
            Events.push_back(Event(Train, i, TBenchEventKind::CouplingBroken, Cause));
        }
        if (!S.Coupled && Coupled && i >= 1)
            Events.push_back(
                Event(Train, i, TBenchEventKind::CoupledByImpact,
                      "to " + Ahead() + ", by an automatic coupler, mechanically only"));

        if (V.FuseFlag && !S.Fuse)
            Events.push_back(Event(Train, i, TBenchEventKind::FuseTripped,
                                   "motor current " + Figure(std::fabs(V.MotorCurrent), 0) +
                                       " A above the overcurrent limit of " +
                                       std::to_string(V.Imax) + " A"));
        if (S.Mains && !V.Mains && !Derailed)
            Events.push_back(Event(Train, i, TBenchEventKind::MainsOpened,
                                   MainsCause(V, S.MainsAfterForces, S.Posted)));

        if (S.Sanding && !V.SandFlag && V.Sand <= 0)
            Events.push_back(Event(Train, i, TBenchEventKind::SandOut, "the sand box is empty"));

        // Slip and the start interlock are reported for the locomotive,
        // where the driver handles them.
        if (i != 0) continue;
        const bool Held = StartInterlockHolds(V);
        if (Held && !Interlocked)
            Events.push_back(
                Event(Train, i, TBenchEventKind::StartInterlock, StartInterlockCause(V)));
        if (!Held && Interlocked)
            Events.push_back(Event(Train, i, TBenchEventKind::StartInterlockReleased,
                                   V.StartDelayFlag && V.MainCtrlPos == 1
                                       ? "the controller is back on 1; the starting delay runs"
                                   : !V.Mains ? "the main switch opened"
                                              : "the relay follows the controller again"));
        Interlocked = Held;
        std::int64_t& Since = SlipSince[static_cast<std::size_t>(i)];
        if (V.SlipFlag && !S.Slipping) {
            Since = Train.TickCount;
            const double Limit = V.Adhesion(V.TrackCondition.Friction) * V.Mass * g;
            const char* How = V.SlipDirection < 0 ? "wheels sliding" : "wheels spinning";
            Events.push_back(Event(Train, i, TBenchEventKind::SlipStarted,
                                   std::string(How) + " at " + Figure(V.SpeedKmh) +
                                       " km/h: tractive force " + Kilo(std::fabs(V.TractionForce)) +
                                       ", brake force " + Kilo(V.BrakeForce) + ", adhesion limit " +
                                       Kilo(Limit)));
        }
        if (!V.SlipFlag && S.Slipping) {
            const double Lasted = static_cast<double>(Train.TickCount - Since) *
                                  Train.TimerIntervalMs / 1000.0;
            Events.push_back(Event(Train, i, TBenchEventKind::SlipEnded,
                                   "the wheels caught the rail after " + Figure(Lasted, 2) + " s"));
        }
    }
    FoldFollowingSwitches(Events);
    return Events;
}

}  // namespace tormola
