// Setting up a driver for its vehicle (cab activation, initial style and
// limits) and the driver's own log "<Name>.dat" of its vehicle's state.
#include "ai_driver.h"

bool DriverLogEnabled = false;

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

// Writes one log line of the vehicle's state; FileOk or the first error.
int WriteLogLine(TTextWriter& File, double ElapsedTime, const TMoverParameters& V)
{
    const double Reals[] = {
        ElapsedTime,          V.Velocity,          V.Acceleration,
        V.TractionForce / 1000, V.FrictionForce / 1000, V.BrakeForce / 1000,
        V.BrakePress,         V.PipePress,         V.MotorCurrent,
    };
    int Result = FileOk;
    auto Text = [&](const std::string& S) {
        if (Result == FileOk) Result = File.WriteText(S);
    };
    auto Real = [&](double Value) {
        if (Result == FileOk) Result = File.WriteReal(Value);
    };
    for (double Value : Reals) {
        Real(Value);
        Text(" ");
    }
    Text(std::to_string(V.MainCtrlPos) + "   " + std::to_string(V.ScndCtrlPos) + "   " +
         std::to_string(V.BrakeCtrlPos) + "   " + std::to_string(V.LocalBrakePos) + "    " +
         std::to_string(V.DamageFlag) + "    ");
    Text(V.PendingCommand.Command + " ");
    Real(V.PendingCommand.Value1);
    Text(" ");
    Real(V.PendingCommand.Value2);
    if (Result == FileOk) Result = File.WriteLineEnd();
    return Result;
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
    if (DriverLogEnabled) {
        if (LogFile.Create(Name + ".dat") != FileOk) {
            LogFailure("create");
        } else if (LogFile.WriteText(LogHeader) != FileOk || LogFile.WriteLineEnd() != FileOk) {
            LogFailure("write");
        }
    }
}

void TController::CloseLog()
{
    // Closed already when the bench stopped a diverged run.
    if (!DriverLogEnabled || !LogFile.IsOpen()) return;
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
    if (MessageSink)
        MessageSink("I/O error: cannot " + What + " " + Name + ".dat");
}

bool TController::LogStep(double dt)
{
    if (!DriverLogEnabled || LogBroken || Vehicle == nullptr) return true;
    if (LogTimer > LogInterval) {
        // The writing tick does not count its own time step.
        ElapsedTime += LogTimer;
        if (WriteLogLine(LogFile, ElapsedTime, *Vehicle) != FileOk) {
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
