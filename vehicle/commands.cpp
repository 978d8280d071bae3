// Commands between vehicles: the incoming-command slot, the interpreter,
// passing a command along the control couplings, and loading and unloading.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "mover.h"

namespace tormola {

namespace {

// The whole part of a value (truncation towards zero) as a 32-bit integer.
// Values beyond +-(2^31 - 1) are held there, so the result can always be
// negated; NaN gives 0.
std::int32_t WholePart(double Value)
{
    constexpr std::int32_t Largest = std::numeric_limits<std::int32_t>::max();
    const double Whole = std::trunc(Value);
    if (std::isnan(Whole)) return 0;
    if (Whole >= Largest) return Largest;
    if (Whole <= -Largest) return -Largest;
    return static_cast<std::int32_t>(Whole);
}

// A load amount kept within the 32-bit field.
std::int32_t ClampLoad(std::int64_t Amount)
{
    if (Amount > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (Amount < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(Amount);
}

bool StartsWith(const std::string& Text, const char* Prefix)
{
    return Text.rfind(Prefix, 0) == 0;
}

// How the result of a command comes about.
enum class TPassOn {
    Always,     // the effect is applied, the command goes on; its result is the pass-on's
    WhenTaken,  // goes on only when the effect was taken; refused otherwise
    Never,      // the effect's own result
};

using TCommandEffect = bool (*)(TMoverParameters& V, const std::string& Command, double Value1,
                                double Value2);

struct TCommandRow {
    const char* Name;
    bool IsPrefix;  // the name is the beginning of the command ("Load=" + load name)
    TPassOn PassOn;
    TCommandEffect Effect;
};

bool SetMainCtrl(TMoverParameters& V, const std::string&, double Value1, double)
{
    const double Whole = std::trunc(Value1);
    if (Whole >= 0 && Whole <= V.MCPN) V.MainCtrlPos = static_cast<std::uint8_t>(Whole);
    return true;
}

bool SetScndCtrl(TMoverParameters& V, const std::string&, double Value1, double)
{
    const double Whole = std::trunc(Value1);
    if (Whole >= 0 && Whole <= V.SCPN) V.ScndCtrlPos = static_cast<std::uint8_t>(Whole);
    return true;
}

bool SetBrakeCtrl(TMoverParameters& V, const std::string&, double Value1, double)
{
    const double Whole = std::trunc(Value1);
    if (!(Whole <= V.BCPN)) return false;
    V.BrakeCtrlPos = WholePart(Whole);
    return true;
}

bool SetMainSwitch(TMoverParameters& V, const std::string&, double Value1, double)
{
    V.Mains = Value1 == 1;
    return true;
}

bool SetDirection(TMoverParameters& V, const std::string&, double Value1, double)
{
    V.Reverser = WholePart(Value1);
    return true;
}

bool ActivateCab(TMoverParameters& V, const std::string&, double Value1, double)
{
    // Only a powered vehicle has a cab to occupy.
    if (V.PWR > 0.01) {
        switch (WholePart(Value1)) {
        case 1:
            V.ActiveCab = -1;
            break;
        case 2:
            V.ActiveCab = 1;
            break;
        default:
            V.ActiveCab = 0;
            break;
        }
    }
    return true;
}

bool SetAutoRelay(TMoverParameters& V, const std::string&, double Value1, double)
{
    V.AutoRelayFlag = Value1 == 1 && V.AutoRelay == AutoRelayOptional;
    return true;
}

bool SetDamage(TMoverParameters& V, const std::string&, double Value1, double Value2)
{
    if (Value2 == 1) return ChangeFlag(V.DamageFlag, WholePart(Value1));
    if (Value2 == -1) return ChangeFlag(V.DamageFlag, -WholePart(Value1));
    return false;
}

bool ApplyEmergencyBrake(TMoverParameters& V, const std::string&, double, double)
{
    if (V.EmergencyBrakeFlag) return false;
    V.EmergencyBrakeFlag = true;
    return true;
}

// The vehicle stands at the place its slot names: the gap between the place
// and the vehicle, its own length at both ends, is under 3 m.
bool AtCommandPlace(const TMoverParameters& V)
{
    return Distance(V.Loc, V.PendingCommand.Location, V.Dim, V.Dim) < 3.0;
}

bool StartLoading(TMoverParameters& V, const std::string& Command, double, double Value2)
{
    bool Result = true;
    if (V.Velocity == 0 && V.MaxLoad > 0 && V.Load < (1 + V.OverLoadFactor) * V.MaxLoad &&
        AtCommandPlace(V)) {
        const std::string LoadName = ValueAfterEquals(Command);
        if (V.LoadAccepted.find(LoadName) != std::string::npos)
            Result = V.LoadStep(LoadName, MinReal(V.LoadSpeed, Value2));
    }
    if (Result) V.LoadStatus = 0;
    return Result;
}

bool StartUnloading(TMoverParameters& V, const std::string& Command, double, double Value2)
{
    bool Result = true;
    const std::string LoadName = ValueAfterEquals(Command);
    if (V.Velocity == 0 && V.Load > 0 && AtCommandPlace(V) && LoadName == V.LoadType)
        Result = V.LoadStep(LoadName, -MinReal(V.UnLoadSpeed, Value2));
    if (Result) V.LoadStatus = 0;
    return Result;
}

// The interpreter's commands; the first matching row applies. Names that are
// in no row (such as "SetVelocity") stay in the slot for the driver.
constexpr TCommandRow CommandTable[] = {
    {"MainCtrl", false, TPassOn::Always, SetMainCtrl},
    {"ScndCtrl", false, TPassOn::Always, SetScndCtrl},
    {"BrakeCtrl", false, TPassOn::WhenTaken, SetBrakeCtrl},
    {"MainSwitch", false, TPassOn::Always, SetMainSwitch},
    {"Direction", false, TPassOn::Always, SetDirection},
    {"CabActivisation", false, TPassOn::Always, ActivateCab},
    {"AutoRelaySwitch", false, TPassOn::Always, SetAutoRelay},
    {"SetDamage", false, TPassOn::Never, SetDamage},
    {"Emergency_brake", false, TPassOn::Never, ApplyEmergencyBrake},
    {"Load=", true, TPassOn::Never, StartLoading},
    {"UnLoad=", true, TPassOn::Never, StartUnloading},
};

// The shapes of the names of the table by their first character: bit n is
// set when a name of n characters begins with it, bit 0 when a prefix name
// does. A command of any other shape matches no row, which is what a
// command parked in a slot for someone else (the driver's "SetVelocity")
// finds every tick: told by this table without comparing texts.
constexpr std::size_t LongestExactName = 31;
constexpr std::array<std::uint32_t, 256> NameShapes = [] {
    std::array<std::uint32_t, 256> Shapes{};
    for (const TCommandRow& Row : CommandTable) {
        const std::size_t Length = std::char_traits<char>::length(Row.Name);
        const auto First = static_cast<unsigned char>(Row.Name[0]);
        if (Row.IsPrefix)
            Shapes[First] |= 1u;
        else if (Length <= LongestExactName)
            Shapes[First] |= 1u << Length;
    }
    return Shapes;
}();
static_assert(std::all_of(std::begin(CommandTable), std::end(CommandTable),
                          [](const TCommandRow& Row) {
                              return Row.Name[0] != 0 &&
                                     (Row.IsPrefix ||
                                      std::char_traits<char>::length(Row.Name) <= LongestExactName);
                          }),
              "every name of the table has a shape");

bool MayMatchARow(const std::string& Command)
{
    if (Command.empty()) return false;
    const std::uint32_t Shapes = NameShapes[static_cast<unsigned char>(Command[0])];
    if ((Shapes & 1u) != 0) return true;
    return Command.size() <= LongestExactName && ((Shapes >> Command.size()) & 1u) != 0;
}

}  // namespace

void TMoverParameters::PostCommand(std::string_view Command, double Value1, double Value2,
                                   const TLocation& Location)
{
    PendingCommand.Command = Command;
    PendingCommand.Value1 = Value1;
    PendingCommand.Value2 = Value2;
    PendingCommand.Location = Location;
    // A load change is timed from the moment its command arrives, not from
    // whenever the previous one ended (as first written, a posted command
    // left the timer running).
    if (Mends.PostedCommandRestartsLoadTimer) LoadTimer = 0.0;
}

bool TMoverParameters::SetCommand(const std::string& Command, double Value1, double Value2)
{
    // The same command already waiting is not taken twice; this is also what
    // keeps a passed-on command from circling back into its sender.
    if (PendingCommand.Command == Command && PendingCommand.Value1 == Value1 &&
        PendingCommand.Value2 == Value2)
        return false;
    PendingCommand.Command = Command;
    PendingCommand.Value1 = Value1;
    PendingCommand.Value2 = Value2;
    LoadTimer = 0.0;
    return true;
}

bool TMoverParameters::RunPendingCommand()
{
    // An empty slot, or a command that no row of the interpreter takes.
    if (!MayMatchARow(PendingCommand.Command)) return false;
    // Copies: the interpreter may change the slot while it runs (loading
    // counts the amount down in it).
    const TCommand Running = PendingCommand;
    const bool Finished = RunCommand(Running.Command, Running.Value1, Running.Value2);
    if (Finished) {
        PendingCommand.Command.clear();
        PendingCommand.Value1 = 0.0;
        PendingCommand.Value2 = 0.0;
        PendingCommand.Location = TLocation{};
    }
    return Finished;
}

bool TMoverParameters::RunCommand(const std::string& Command, double Value1, double Value2)
{
    for (const TCommandRow& Row : CommandTable) {
        const bool Matches = Row.IsPrefix ? StartsWith(Command, Row.Name) : Command == Row.Name;
        if (!Matches) continue;
        const bool Taken = Row.Effect(*this, Command, Value1, Value2);
        switch (Row.PassOn) {
        case TPassOn::Always:
            return PassCommandOn(Command, Value1, Value2);
        case TPassOn::WhenTaken:
            return Taken && PassCommandOn(Command, Value1, Value2);
        case TPassOn::Never:
            return Taken;
        }
    }
    return false;
}

bool TMoverParameters::PassCommandOn(const std::string& Command, double Value1, double Value2)
{
    // Value2 is the direction along the train; 0 (no occupied cab) goes nowhere.
    if (Value2 == 0) return false;
    bool OK = true;
    const TCoupler& Out = Couplers[Value2 < 0 ? 1 : 2];
    TMoverParameters* Next = Out.NeighbourVehicle;
    if (HasFlags(Out.CouplerFlag, ctrain_controll) && Next != nullptr &&
        Next->SetCommand(Command, Value1, Value2)) {
        const bool Finished = Next->RunPendingCommand();
        OK = OK && Finished;
    }
    return OK;
}

bool TMoverParameters::BroadcastCommand(const std::string& Command, double Value)
{
    bool OK = Command != PendingCommand.Command && Value != PendingCommand.Value1;
    if (!OK) return false;
    for (std::uint8_t b = 1; b <= 2; ++b) {
        const TCoupler& Out = Couplers[b];
        TMoverParameters* Next = Out.NeighbourVehicle;
        const double Direction = CouplerSign(b);
        if (HasFlags(Out.CouplerFlag, ctrain_controll) && Next != nullptr &&
            Next->SetCommand(Command, Value, Direction)) {
            const bool Finished = Next->RunPendingCommand();
            OK = Finished || OK;
        }
    }
    return OK;
}

bool TMoverParameters::LoadStep(const std::string& LoadName, double Speed)
{
    if (LoadName.empty()) return false;
    double Amount = Speed * LoadTimer;
    // An overloaded vehicle changes its load at half the rate.
    if (Load > MaxLoad) Amount = Amount / 2;
    const std::int64_t Change = std::abs(static_cast<std::int64_t>(WholePart(Amount)));
    if (Change == 0) return false;
    LoadTimer = 0.0;
    if (Speed < 0) {
        LoadStatus = -1;
        Load = ClampLoad(std::max<std::int64_t>(std::int64_t{Load} - Change, 0));
        PendingCommand.Value1 = PendingCommand.Value1 - static_cast<double>(Change);
        if (Load == 0) LoadType.clear();
        return Load == 0 || PendingCommand.Value1 < 0;
    }
    if (Speed > 0) {
        LoadType = LoadName;
        LoadStatus = 1;
        Load = ClampLoad(std::int64_t{Load} + Change);
        PendingCommand.Value1 = PendingCommand.Value1 - static_cast<double>(Change);
        return Load >= (1 + OverLoadFactor) * MaxLoad || PendingCommand.Value1 < 0;
    }
    return true;
}

}  // namespace tormola
