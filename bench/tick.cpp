// The tick of the bench: the train's step, then the driver's turn, the
// display of the locomotive and the last vehicle, and the line of the bench
// log.
//
// The order of one tick, which the display, the log, the traces and the
// force report depend on:
//  1. The train's step (TTrain::Step):
//     a. SimTime grows by dt; the track's radius follows the locomotive's
//        position in the train's location record.
//     b. Force pass: StepForces on every vehicle, front to rear. Nothing
//        moves, so every coupler force comes from the same instant. The
//        first vehicle of a coupled joint computes it and mirrors the force
//        into its neighbour's end, which then takes it as it is.
//     c. Motion pass: StepMotion on every vehicle, front to rear, given the
//        train's location record, to which the distance moved is then added.
//        The record leads; each vehicle's own Loc is the record before this
//        step's move. Just before its step clears them, the forces of the
//        vehicle's couplers are copied into PassForces (no motion step
//        touches another vehicle's coupler forces); their gaps, CDist, stay
//        until the next force pass. The display, the log line, the traces
//        and the force report all show these values of the force pass.
//        Then the pipe pass: with the fast brake pipe the air of the joined
//        pipes is exchanged along the whole train at once (TBrakePipe).
//     d. The force report records the forces and gaps of the tick. Then
//        every running value is looked at: one that is no longer finite
//        ends the run there, before the events, driver, display or log.
//     e. The events of the tick.
//  2. The driver's turn and the track's speed commands (DriverTurn).
//  3. The locomotive's energy counter; the display of this tick and one line
//     of the bench log.
#include <algorithm>
#include <cmath>
#include <string>

#include "unit1.h"

namespace {

// The energy counter's whole kilowatt-hours; a value that is no finite
// number (or beyond the counter) is never converted to an integer.
std::int64_t WholeKilowattHours(double Energy)
{
    constexpr double Largest = 1e15;
    if (std::isnan(Energy)) return 0;
    return static_cast<std::int64_t>(std::trunc(std::clamp(Energy, -Largest, Largest)));
}

double SignedSpeedKmh(const TMoverParameters& Vehicle)
{
    return SignOf(Vehicle.Velocity) * Vehicle.SpeedKmh;
}

}  // namespace

void TForm1::Timer1Timer()
{
    if (!Running() || Train.VehicleCount < 1) return;
    const double dt = Train.StepSeconds();
    TTrain::TTickOutcome Tick = Train.Step(dt);
    if (Tick.Diverged) {
        StopDivergedRun();
        return;
    }
    NoteEvents(std::move(Tick.Events));

    DriverTurn(dt);
    Train.MeterEnergy(dt);
    ShowTick(dt);
    WriteLogLine();
}

double TForm1::ShownCouplerForce(int Vehicle, int Coupler) const
{
    // The force of this tick's force pass: the motion pass has already
    // cleared the coupler's own Force. As first written the display and the
    // log read that cleared Force.
    if (Mends.CouplerForceOfTheForcePass) return Train.PassForces[Vehicle][Coupler];
    return Train.Vehicles[Vehicle]->Couplers[Coupler].Force;
}

void TForm1::ShowTick(double dt)
{
    const int Last = Train.VehicleCount - 1;
    const TMoverParameters& Loco = *Train.Vehicles[0];
    const TMoverParameters& LastVehicle = *Train.Vehicles[Last];

    // Traction group: the locomotive when it is powered, otherwise the
    // highest-numbered powered wagon; with none the fields stay as they are.
    int Traction = -1;
    if (Loco.PWR > 0) {
        Traction = 0;
    } else {
        for (int k = Last; k >= 1 && Traction < 0; --k)
            if (Train.Vehicles[k]->PWR > 0) Traction = k;
    }
    if (Traction >= 0) {
        const TMoverParameters& Powered = *Train.Vehicles[Traction];
        SetCurrent(TWidgetId::Label2, Traction, Powered.MotorCurrent);
        SetReal(TWidgetId::Label3, Powered.TractionForce / 1000, " kN");
        SetInteger(TWidgetId::Label13, Powered.MainCtrlPos);
        SetInteger(TWidgetId::Label18, Powered.ScndCtrlPos);
        SetInteger(TWidgetId::Label20, Powered.MainCtrlActualPos);
        SetInteger(TWidgetId::Label21, Powered.ScndCtrlActualPos);
    }

    SetReal(TWidgetId::Label4, Train.Locations[0].X, " m");
    SetReal(TWidgetId::Label5, SignedSpeedKmh(Loco), " km/h");
    SetReal(TWidgetId::Label6, Loco.Acceleration, " m/ss");
    SetReal(TWidgetId::Label9, Loco.BrakeForce / 1000, " kN");
    SetReal(TWidgetId::Label10, Loco.Compressor, " MPa");
    SetReal(TWidgetId::Label11, Loco.PipePress, " MPa");
    SetReal(TWidgetId::Label12, Loco.BrakePress, " MPa");
    SetInteger(TWidgetId::Label14, Loco.BrakeCtrlPos);
    SetInteger(TWidgetId::Label15, Loco.LocalBrakePos);
    SetInteger(TWidgetId::Label16, Loco.AmmeterReading(1));
    SetInteger(TWidgetId::Label17, Loco.AmmeterReading(2));
    SetText(TWidgetId::Label19, Loco.SlipFlag ? "Poslizg!" : " ");
    SetReal(TWidgetId::Label22, Train.Locations[1].X, " m");
    if (Train.VehicleCount >= 2) {
        const TMoverParameters& Second = *Train.Vehicles[1];
        SetReal(TWidgetId::Label23, SignedSpeedKmh(Second), " km/h");
        SetReal(TWidgetId::Label24, Distance(Loco.Loc, Second.Loc, Loco.Dim, Second.Dim), " m");
    }
    SetReal(TWidgetId::Label25, Loco.WheelRevs, " 1/s");
    SetReal(TWidgetId::Label28, Train.Locations[2].X, " m");
    if (Train.VehicleCount >= 3)
        SetReal(TWidgetId::Label29, SignedSpeedKmh(*Train.Vehicles[2]), " km/h");
    SetReal(TWidgetId::Label30, Loco.dpLocalValve / dt, " MPa/s");
    SetReal(TWidgetId::Label31, Loco.dpBrake / dt, " MPa/s");
    SetReal(TWidgetId::Label32, Loco.dpMainValve / dt, " MPa/s");
    SetReal(TWidgetId::Label33, Loco.dpPipe / dt, " MPa/s");
    if (Train.VehicleCount >= 2) SetReal(TWidgetId::Label34, LastVehicle.PipePress, " MPa");
    SetReal(TWidgetId::Label35, Train.Locations[3].X, " m");
    if (Train.VehicleCount >= 2) {
        SetReal(TWidgetId::Label36, SignedSpeedKmh(LastVehicle), " km/h");
        SetReal(TWidgetId::Label37, ShownCouplerForce(Last, 1) / 1000, " kN");
        SetReal(TWidgetId::Label38, LastVehicle.BrakePress, " MPa");
    }
    SetReal(TWidgetId::Label39, Loco.MotorPower / 1000, " kW");
    SetEnergy(TWidgetId::Label40, WholeKilowattHours(Train.Energy));
    WritableWidget(TWidgetId::Label41).Visible = Loco.SandFlag;
    ShowDriverTargets();
    if (Train.VehicleCount >= 2) SetReal(TWidgetId::Label44, Train.Locations[Last].X, " m");
    SetInteger(TWidgetId::Label45, Loco.Reverser);
    ShowDriverOrders();
    SetInteger(TWidgetId::Label48, Loco.Mains ? 1 : 0);
    SetText(TWidgetId::Label51, Loco.PendingCommand.Command);
    SetReal(TWidgetId::Label52, Loco.PendingCommand.Value1, "");
    SetReal(TWidgetId::lczas, Train.SimTime, " s");
}

void TForm1::WriteLogLine()
{
    if (!LogUsable) return;
    const TMoverParameters& Loco = *Train.Vehicles[0];
    // SimTime, block force, main valve change, acceleration, and the force
    // of the locomotive's rear coupler as this tick's force pass left it.
    const double Values[] = {Train.SimTime, Loco.BlockForce, Loco.dpMainValve, Loco.Acceleration,
                             ShownCouplerForce(0, 2)};
    for (std::size_t I = 0; I < LogColumns; ++I) {
        char* const Column = LogLine.data() + I * (Exp23Width + 1);
        LogLineColumns[I].Write(Column, Values[I]);
        Column[Exp23Width] = ' ';
    }
    LogLine[LogColumns * (Exp23Width + 1)] = ' ';
    // The writer pushes the lines to the file every ten lines, so that a run
    // that is killed loses at most the last fraction of a second; Close
    // writes the rest.
    const int Result = LogFile.WriteLine(std::string_view(LogLine.data(), LogLine.size()));
    if (Result != FileOk) ReportLogError("write");
}
