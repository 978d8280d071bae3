// Setting up a driver for its vehicle (cab activation, initial style and
// limits) and the driver's own log "<Name>.dat" of its vehicle's state.
#include "ai_driver.h"

#include <charconv>
#include <cstring>

namespace tormola {

namespace {

// The column titles of the driver log, one line.
const char* const LogHeader =
    " Time [s]"
    "                Velocity [m/s]"
    "         Acceleration [m/ss]"
    "     TractionForce [kN]"
    "       FrictionForce [kN]"
    "      BrakeForce [kN]"
    "         BrakePress [MPa]"
    "        PipePress [MPa]"
    "      MotorCurrent [A]"
    "    MCP"
    " SCP"
    " BCP"
    " LBP"
    " DmgFlag"
    " Command"
    " CVal1"
    " CVal2";

constexpr double LogIntervalStanding = 1.0;  // s
constexpr double LogIntervalMoving = 0.2;    // s
constexpr double MovingVelocity = 0.1;       // m/s

// Longest part of a line besides the command name: nine columns, five
// integers with their blanks, and the two command values.
constexpr std::size_t LogLineFixedMax = std::size_t{9} * (Exp23Width + 1) +
                                        std::size_t{5} * (20 + 4) +
                                        std::size_t{2} * (Exp23Width + 1);

char* WriteDecimal(char* Out, std::int64_t Value)
{
    return std::to_chars(Out, Out + 20, Value).ptr;
}

char* WriteChars(char* Out, std::string_view Text)
{
    std::memcpy(Out, Text.data(), Text.size());
    return Out + Text.size();
}

}  // namespace

void TController::Init(const TLocation& LocInitial, const TLocation& /*RotInitial*/, bool AI,
                       TMoverParameters* NewVehicle, TTrainParameters* NewTrainParams,
                       std::uint8_t InitialTemper)
{
    Loc = LocInitial;
    LogTimer = 0.0;
    ElapsedTime = 0.0;
    Temper = InitialTemper;
    Vehicle = nullptr;  // no starting delay yet: the vehicle is taken below
    SetDriverStyle();
    AccDesired = AccPreferred;
    VelDesired = 0.0;
    ReactionTimer = 0.0;
    ProximityDist = 1.0;
    PointLocation = TLocation{0.0, 0.0, 0.0};
    VelActual = 0.0;
    VelNext = 120.0;
    AutoDriveOn = AI;
    Vehicle = NewVehicle;

    // The cab the driver sits in becomes the occupied cab of the whole
    // control-coupled train; with no occupied cab there is nothing to drive.
    const std::int32_t Cab = Vehicle != nullptr ? Vehicle->ActiveCab : 0;
    if (Cab == -1) {
        Vehicle->BroadcastCommand("CabActivisation", 1);
    } else if (Cab == 1) {
        Vehicle->BroadcastCommand("CabActivisation", 2);
    } else {
        AutoDriveOn = false;
    }

    Name = Vehicle != nullptr ? Vehicle->Name : std::string();
    TrainParams = NewTrainParams;
    OrderIndex = 0;
    OrderTable.fill(Wait_for_orders);
    DirectionWanted = 1;
    TroubleCount = 0;
    LogInterval = LogIntervalStanding;

    LogBroken = false;
    if (LogEnabled) {
        if (LogFile.Create(InFolder(LogFolder, Name + ".dat")) != FileOk) {
            LogFailure("create");
        } else if (LogFile.WriteLine(LogHeader) != FileOk) {
            LogFailure("write");
        }
    }
}

void TController::CloseLog()
{
    // Closed already when the bench stopped a diverged run.
    if (!LogEnabled || !LogFile.IsOpen()) return;
    if (LogBroken) {
        LogFile.Close();  // already reported; only let go of the file
        return;
    }
    if (LogFile.Close() != FileOk) LogFailure("close");
}

void TController::LogFailure(const std::string& What)
{
    if (LogBroken) return;
    LogBroken = true;
    if (MessageSink) MessageSink("I/O error: cannot " + What + " " + Name + ".dat");
}

bool TController::LogStep(double dt)
{
    if (!LogEnabled || LogBroken || Vehicle == nullptr) return true;
    if (LogTimer > LogInterval) {
        // The writing tick does not count its own time step.
        ElapsedTime += LogTimer;
        if (WriteLogLine(*Vehicle) != FileOk) {
            LogFailure("write");
            return false;
        }
        LogInterval = (Vehicle->Velocity > MovingVelocity || Vehicle->Velocity < -MovingVelocity)
                          ? LogIntervalMoving
                          : LogIntervalStanding;
        LogTimer = 0.0;
    } else {
        LogTimer += dt;
    }
    return true;
}

int TController::WriteLogLine(const TMoverParameters& V)
{
    const double Reals[LogReals] = {
        ElapsedTime,
        V.Velocity,
        V.Acceleration,
        V.TractionForce / 1000,
        V.FrictionForce / 1000,
        V.BrakeForce / 1000,
        V.BrakePress,
        V.PipePress,
        V.MotorCurrent,
    };
    char* Out = LogLine.data();
    for (std::size_t I = 0; I < LogReals; ++I) {
        LogLineColumns[I].Write(Out, Reals[I]);
        Out[Exp23Width] = ' ';
        Out += Exp23Width + 1;
    }
    Out = WriteChars(WriteDecimal(Out, V.MainCtrlPos), "   ");
    Out = WriteChars(WriteDecimal(Out, V.ScndCtrlPos), "   ");
    Out = WriteChars(WriteDecimal(Out, V.BrakeCtrlPos), "   ");
    Out = WriteChars(WriteDecimal(Out, V.LocalBrakePos), "    ");
    Out = WriteChars(WriteDecimal(Out, V.DamageFlag), "    ");

    // The command name and the rest of the line; the writer ends the line.
    const std::string& Command = V.PendingCommand.Command;
    char Rest[2 * Exp23Width + 2];
    char* RestEnd = Rest;
    *RestEnd++ = ' ';
    RestEnd = WriteRealExp23(RestEnd, V.PendingCommand.Value1);
    *RestEnd++ = ' ';
    RestEnd = WriteRealExp23(RestEnd, V.PendingCommand.Value2);
    const std::string_view Tail(Rest, static_cast<std::size_t>(RestEnd - Rest));

    if (Command.size() <= LogLineMax - LogLineFixedMax) {
        Out = WriteChars(WriteChars(Out, Command), Tail);
        return LogFile.WriteLine(
            std::string_view(LogLine.data(), static_cast<std::size_t>(Out - LogLine.data())));
    }
    std::string Line(LogLine.data(), Out);
    Line += Command;
    Line += Tail;
    return LogFile.WriteLine(Line);
}

}  // namespace tormola
