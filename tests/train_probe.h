// A probe of how an example train performs, driven on the bench as a driver
// would by hand: brakes released, main switch, reverser forward, automatic
// relay on, the main controller (and a coupled field shunting) put on its
// last position at once, sand while starting; at the braking speed power off
// and the train brake handle to full service, then standing.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "bench_test_util.h"

using namespace tormola;

namespace train_probe {

struct TProbeFigures {
    double PeakTractionKN = 0.0;  // the locomotive's largest tractive force
    double To60s = -1.0;          // from power on; -1 when never reached
    double To100s = -1.0;
    double StopM = -1.0;      // from full service at the braking speed to standing; -1: never stood
    double RailWorkMJ = 0.0;  // work done at the rail by the locomotive's wheels
    double DrawnMJ = 0.0;     // energy the motors drew
    int SlipTicks = 0;        // ticks with the locomotive's wheels slipping
    bool FuseTripped = false;
};

constexpr double Dt = 0.02;           // s, the bench's tick
constexpr double SandUpToKmh = 30.0;  // a driver sands a heavy start up to here
constexpr int MaxTicks = 30000;       // ten minutes for each phase

// Train is the locomotive's file, then its wagons', all from
// examples/vehicles; BrakingKmh is where the probe brakes (100 km/h, or a
// slower engine's top speed).
inline TProbeFigures Probe(const std::vector<std::string>& Train, double BrakingKmh)
{
    bench_test::TScratchDir Scratch;
    bench_test::TBench Bench;
    Bench.StartUp();
    for (const std::string& File : Train)
        Bench.Load(std::string(TORMOLA_SOURCE_DIR) + "/examples/vehicles/" + File, "7");
    TForm1& Form = Bench.Form;
    Form.BStartClick();
    TMoverParameters& Loco = *Form.Train.Vehicles[0];
    const int Count = static_cast<int>(Train.size());
    TProbeFigures Figures;

    const auto RunTick = [&] {
        Form.Timer1Timer();
        Figures.PeakTractionKN = std::max(Figures.PeakTractionKN, Loco.TractionForce / 1000.0);
        if (Loco.SlipFlag) ++Figures.SlipTicks;
        if (Loco.FuseFlag) Figures.FuseTripped = true;
        // The wheels' force on the rail: the motors' force, or the sliding
        // force while the wheels slip.
        const double RailForce = Loco.SlipFlag ? SignOf(Loco.TractionForce) *
                                                     Loco.Adhesion(Loco.TrackCondition.Friction) *
                                                     Loco.Mass * 9.81 / 2.0
                                               : Loco.TractionForce;
        Figures.RailWorkMJ += RailForce * Loco.Velocity * Dt / 1e6;
        Figures.DrawnMJ += Loco.MotorPower * Dt / 1e6;
    };
    const auto Released = [&] {
        for (int i = 0; i < Count; ++i)
            if (Form.Train.Vehicles[i]->BrakePress > 0.01 * Form.Train.Vehicles[i]->MaxBP)
                return false;
        return true;
    };

    // Stand until the main switch may close and the brakes are off.
    for (int k = 0; k < 150 || (!Released() && k < MaxTicks); ++k) RunTick();
    Form.BMainsClick();
    Form.Button9Click();  // reverser forward
    if (Loco.EngineType == ElectricSeriesMotor && !Loco.AutoRelayFlag) Form.CheckBox1Click();
    const int Notches = Loco.MCPN + (Loco.CoupledCtrl != 0 ? Loco.SCPN : 0);
    for (int n = 0; n < Notches; ++n) Form.Button3Click();
    Form.Button13MouseDown();  // sand

    for (int k = 0; k < MaxTicks && Loco.SpeedKmh < BrakingKmh; ++k) {
        RunTick();
        if (Loco.SandFlag && Loco.SpeedKmh >= SandUpToKmh) Form.Button13MouseDown();
        const double t = (k + 1) * Dt;
        if (Figures.To60s < 0 && Loco.SpeedKmh >= 60.0) Figures.To60s = t;
        if (Figures.To100s < 0 && Loco.SpeedKmh >= 100.0) Figures.To100s = t;
    }
    if (Loco.SpeedKmh < BrakingKmh) return Figures;

    for (int n = 0; n < Notches; ++n) Form.Button4Click();
    for (int n = 0; n < Loco.BCPN; ++n) Form.Button5Click();
    const double BrakedAt = Form.Train.Locations[0].X;
    for (int k = 0; k < MaxTicks && Loco.Velocity != 0.0; ++k) RunTick();
    if (Loco.Velocity == 0.0) Figures.StopM = Form.Train.Locations[0].X - BrakedAt;
    return Figures;
}

}  // namespace train_probe
