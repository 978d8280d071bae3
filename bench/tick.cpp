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
#include <tuple>

#include "unit1.h"

namespace tormola {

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

namespace {

// What the fields of one tick are read from.
struct TTickView {
    const TTrain& Train;
    const TMoverParameters& Loco;
    const TMoverParameters& Last;
    // The traction group shown, when there is one.
    const TMoverParameters* Powered;
    double dt;
    // The force of the last vehicle's front coupler as the bench shows it;
    // read only with two vehicles or more.
    double LastCouplerForce;
};

// When a field is written: always, with a traction group, or with at least
// two or three vehicles; otherwise it keeps what it shows.
enum class TShownWhen : std::uint8_t { Always, Powered, TwoVehicles, ThreeVehicles };

bool Shown(TShownWhen When, const TTickView& T)
{
    switch (When) {
    case TShownWhen::Always:
        return true;
    case TShownWhen::Powered:
        return T.Powered != nullptr;
    case TShownWhen::TwoVehicles:
        return T.Train.VehicleCount >= 2;
    case TShownWhen::ThreeVehicles:
        return T.Train.VehicleCount >= 3;
    }
    return false;
}

// One field of the tick: a real with its unit, or a whole number. The fields
// are listed in a tuple, so that each read is compiled in place.
template <typename TRead>
struct TRealField {
    TWidgetId Id;
    TShownWhen When;
    TRead Read;
    const char* Unit;
};

template <typename TRead>
struct TIntegerField {
    TWidgetId Id;
    TShownWhen When;
    TRead Read;
};

// Spelt out for compilers without deduction from an aggregate's members.
template <typename TRead>
TRealField(TWidgetId, TShownWhen, TRead, const char*) -> TRealField<TRead>;
template <typename TRead>
TIntegerField(TWidgetId, TShownWhen, TRead) -> TIntegerField<TRead>;

using V = const TTickView&;

constexpr std::tuple TickFields{
    TRealField{TWidgetId::Label3, TShownWhen::Powered,
               [](V T) { return T.Powered->TractionForce / 1000; }, " kN"},
    TRealField{TWidgetId::Label4, TShownWhen::Always, [](V T) { return T.Train.Locations[0].X; },
               " m"},
    TRealField{TWidgetId::Label5, TShownWhen::Always, [](V T) { return SignedSpeedKmh(T.Loco); },
               " km/h"},
    TRealField{TWidgetId::Label6, TShownWhen::Always, [](V T) { return T.Loco.Acceleration; },
               " m/ss"},
    TRealField{TWidgetId::Label9, TShownWhen::Always, [](V T) { return T.Loco.BrakeForce / 1000; },
               " kN"},
    TRealField{TWidgetId::Label10, TShownWhen::Always, [](V T) { return T.Loco.Compressor; },
               " MPa"},
    TRealField{TWidgetId::Label11, TShownWhen::Always, [](V T) { return T.Loco.PipePress; },
               " MPa"},
    TRealField{TWidgetId::Label12, TShownWhen::Always, [](V T) { return T.Loco.BrakePress; },
               " MPa"},
    TRealField{TWidgetId::Label22, TShownWhen::Always, [](V T) { return T.Train.Locations[1].X; },
               " m"},
    TRealField{TWidgetId::Label23, TShownWhen::TwoVehicles,
               [](V T) { return SignedSpeedKmh(*T.Train.Vehicles[1]); }, " km/h"},
    TRealField{TWidgetId::Label24, TShownWhen::TwoVehicles,
               [](V T) {
                   const TMoverParameters& Second = *T.Train.Vehicles[1];
                   return Distance(T.Loco.Loc, Second.Loc, T.Loco.Dim, Second.Dim);
               },
               " m"},
    TRealField{TWidgetId::Label25, TShownWhen::Always, [](V T) { return T.Loco.WheelRevs; },
               " 1/s"},
    TRealField{TWidgetId::Label28, TShownWhen::Always, [](V T) { return T.Train.Locations[2].X; },
               " m"},
    TRealField{TWidgetId::Label29, TShownWhen::ThreeVehicles,
               [](V T) { return SignedSpeedKmh(*T.Train.Vehicles[2]); }, " km/h"},
    TRealField{TWidgetId::Label30, TShownWhen::Always,
               [](V T) { return T.Loco.dpLocalValve / T.dt; }, " MPa/s"},
    TRealField{TWidgetId::Label31, TShownWhen::Always, [](V T) { return T.Loco.dpBrake / T.dt; },
               " MPa/s"},
    TRealField{TWidgetId::Label32, TShownWhen::Always,
               [](V T) { return T.Loco.dpMainValve / T.dt; }, " MPa/s"},
    TRealField{TWidgetId::Label33, TShownWhen::Always, [](V T) { return T.Loco.dpPipe / T.dt; },
               " MPa/s"},
    TRealField{TWidgetId::Label34, TShownWhen::TwoVehicles, [](V T) { return T.Last.PipePress; },
               " MPa"},
    TRealField{TWidgetId::Label35, TShownWhen::Always, [](V T) { return T.Train.Locations[3].X; },
               " m"},
    TRealField{TWidgetId::Label36, TShownWhen::TwoVehicles,
               [](V T) { return SignedSpeedKmh(T.Last); }, " km/h"},
    TRealField{TWidgetId::Label37, TShownWhen::TwoVehicles,
               [](V T) { return T.LastCouplerForce / 1000; }, " kN"},
    TRealField{TWidgetId::Label38, TShownWhen::TwoVehicles, [](V T) { return T.Last.BrakePress; },
               " MPa"},
    TRealField{TWidgetId::Label39, TShownWhen::Always, [](V T) { return T.Loco.MotorPower / 1000; },
               " kW"},
    TRealField{TWidgetId::Label44, TShownWhen::TwoVehicles,
               [](V T) { return T.Train.Locations[T.Train.VehicleCount - 1].X; }, " m"},
    TRealField{TWidgetId::Label52, TShownWhen::Always,
               [](V T) { return T.Loco.PendingCommand.Value1; }, ""},
    TRealField{TWidgetId::lczas, TShownWhen::Always, [](V T) { return T.Train.SimTime; }, " s"},

    TIntegerField{TWidgetId::Label13, TShownWhen::Powered,
                  [](V T) -> std::int64_t { return T.Powered->MainCtrlPos; }},
    TIntegerField{TWidgetId::Label18, TShownWhen::Powered,
                  [](V T) -> std::int64_t { return T.Powered->ScndCtrlPos; }},
    TIntegerField{TWidgetId::Label20, TShownWhen::Powered,
                  [](V T) -> std::int64_t { return T.Powered->MainCtrlActualPos; }},
    TIntegerField{TWidgetId::Label21, TShownWhen::Powered,
                  [](V T) -> std::int64_t { return T.Powered->ScndCtrlActualPos; }},
    TIntegerField{TWidgetId::Label14, TShownWhen::Always,
                  [](V T) -> std::int64_t { return T.Loco.BrakeCtrlPos; }},
    TIntegerField{TWidgetId::Label15, TShownWhen::Always,
                  [](V T) -> std::int64_t { return T.Loco.LocalBrakePos; }},
    TIntegerField{TWidgetId::Label16, TShownWhen::Always,
                  [](V T) -> std::int64_t { return T.Loco.AmmeterReading(1); }},
    TIntegerField{TWidgetId::Label17, TShownWhen::Always,
                  [](V T) -> std::int64_t { return T.Loco.AmmeterReading(2); }},
    TIntegerField{TWidgetId::Label45, TShownWhen::Always,
                  [](V T) -> std::int64_t { return T.Loco.Reverser; }},
    TIntegerField{TWidgetId::Label48, TShownWhen::Always,
                  [](V T) -> std::int64_t { return T.Loco.Mains ? 1 : 0; }}};

}  // namespace

void TForm1::ShowTick(double dt)
{
    const int Last = Train.VehicleCount - 1;
    const TMoverParameters& Loco = *Train.Vehicles[0];

    // Traction group: the locomotive when it is powered, otherwise the
    // highest-numbered powered wagon; with none the fields stay as they are.
    int Traction = -1;
    if (Loco.PWR > 0) {
        Traction = 0;
    } else {
        for (int k = Last; k >= 1 && Traction < 0; --k)
            if (Train.Vehicles[k]->PWR > 0) Traction = k;
    }
    const TTickView View{Train,
                         Loco,
                         *Train.Vehicles[Last],
                         Traction >= 0 ? Train.Vehicles[Traction].get() : nullptr,
                         dt,
                         Train.VehicleCount >= 2 ? ShownCouplerForce(Last, 1) : 0.0};

    if (View.Powered != nullptr)
        SetCurrent(TWidgetId::Label2, Traction, View.Powered->MotorCurrent);
    const auto Show = [&](const auto& Field) {
        if (!Shown(Field.When, View)) return;
        if constexpr (requires { Field.Unit; })
            SetReal(Field.Id, Field.Read(View), Field.Unit);
        else
            SetInteger(Field.Id, Field.Read(View));
    };
    std::apply([&](const auto&... Field) { (Show(Field), ...); }, TickFields);
    SetText(TWidgetId::Label19, Loco.SlipFlag ? "Poslizg!" : " ");
    SetEnergy(TWidgetId::Label40, WholeKilowattHours(Train.Energy));
    WritableWidget(TWidgetId::Label41).Visible = Loco.SandFlag;
    SetText(TWidgetId::Label51, Loco.PendingCommand.Command);
    ShowDriverTargets();
    ShowDriverOrders();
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

}  // namespace tormola
