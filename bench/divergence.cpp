// The bench's side of a divergence: the run stops at the last finite tick
// with one message; loading warns beforehand of couplings that the time step
// cannot follow.
#include <cmath>
#include <cstdio>
#include <string>

#include "coupler_stability.h"
#include "unit1.h"

namespace tormola {

namespace {

std::string Seconds(double Time)
{
    char Text[32];
    std::snprintf(Text, sizeof Text, "%.2f s", Time);
    return Text;
}

std::string Figure(double Value)
{
    char Text[32];
    std::snprintf(Text, sizeof Text, "%.6g", Value);
    return Text;
}

}  // namespace

void TForm1::StopDivergedRun()
{
    // Dereferenced unchecked, so the caller must make sure that Train.Divergence is set.
    const TDivergence& Found = *Train.Divergence;
    WritableWidget(TWidgetId::Timer1).Enabled = false;
    if (LogFile.IsOpen() && LogFile.Close() != FileOk) ReportLogError("close");
    LogUsable = false;
    if (Train.Driver) Train.Driver->CloseLog();
    // NaN and the infinities are named by themselves; a finite value got here by leaving the
    // envelope, so it is shown with the bound it passed.
    const std::string What = std::isnan(Found.Value) ? "NaN"
                             : std::isinf(Found.Value)
                                 ? (Found.Value > 0 ? "+Inf" : "-Inf")
                                 : Figure(Found.Value) + ", beyond the model's envelope of " +
                                       Figure(Found.Bound) + " (docs/bench.md)";
    // Found.Time is the tick that diverged, so the logs end one step earlier: with a step of 0.01
    // s, a divergence at 12.35 s gives logs ending at 12.34 s.
    Message("the model diverged at " + Seconds(Found.Time) + ": " + Found.Quantity + " of " +
            VehicleLabel(Train, Found.Vehicle) + " is " + What + ". Likely cause: " + Found.Cause +
            " The run is stopped; the logs end with the tick of " +
            Seconds(Found.Time - Train.StepSeconds()) + ".");
}

void TForm1::WarnUnstableCoupling(int n)
{
    // n is the vehicle just coupled and must be at least 1; LoadVehicle calls this before raising
    // VehicleCount, so the count does not include it yet.
    const TMoverParameters& Front = *Train.Vehicles[n - 1];
    const TMoverParameters& Rear = *Train.Vehicles[n];
    for (const std::string& Finding : CouplingStabilityFindings(
             {Front, VehicleLabel(Train, n - 1)}, {Rear, VehicleLabel(Train, n)}, CouplerFlag != 0,
             Train.StepSeconds()))
        Message("warning: " + Finding);
}

}  // namespace tormola
