// The train: the vehicles the bench has loaded, where they stand, the
// clock of the run and one tick of the physics over the whole train. The
// bench (TForm1) owns one train and steps it from its timer; everything that
// reads the run (quantities, traces, events, the force report, plots, the
// Python module) reads the train, never the bench's widgets.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai_driver.h"
#include "brake_pipe.h"
#include "events.h"
#include "forces.h"
#include "mover.h"
#include "mtable.h"

namespace tormola {

constexpr int MaxVehicles = 31;  // Vehicles[0..30]

// MPa: the train's brakes count as released while every cylinder is below
// this, well under where a cylinder of the example vehicles starts to press
// its blocks (5 % of their 0.38 MPa, 0.019 MPa).
constexpr double ReleasedCylinderPressure = 0.01;

// The first value that was no longer a finite number after a tick's motion
// pass, or the first one beyond the model's envelope: the run stops there.
struct TDivergence {
    double Time = 0.0;     // s, simulated time of the tick
    int Vehicle = 0;       // slot in the train
    std::string Quantity;  // registry name: "1.Velocity"
    double Value = 0.0;    // NaN or an infinity, or the value beyond its bound
    double Bound = 0.0;    // the bound it left; 0 for a value no longer finite
    std::string Cause;     // the likely cause, one sentence
};

class TTrain {
public:
    // -- the vehicles, front to rear; slot 0 is the locomotive --
    std::array<std::unique_ptr<TMoverParameters>, MaxVehicles> Vehicles;
    int VehicleCount = 0;
    // Where each vehicle stands: the train's own record leads, each
    // vehicle's Loc is the record before the last step's move.
    std::array<TLocation, MaxVehicles> Locations{};
    std::array<TLocation, MaxVehicles> Rotations{};
    // The track and supply every motion step is given.
    TTrackGeometry BenchGeometry;
    TTrackCondition BenchCondition;
    TSupply BenchSupply;

    // -- the clock --
    int TimerIntervalMs = 20;    // the step of one tick
    double SimTime = 0.0;        // s, the sum of the steps
    std::int64_t TickCount = 0;  // ticks since Start

    // -- what the run measured --
    double Energy = 0.0;  // kWh drawn by the locomotive's motors
    // Coupler forces [vehicle][coupler 1..2] as this tick's force pass
    // computed them (the motion pass clears the couplers' own Force, so the
    // display and the log read these). The gaps of the force pass stay in
    // the couplers' own CDist: only the force pass measures them.
    std::array<std::array<double, 3>, MaxVehicles> PassForces{};
    // The distance each vehicle moved in the last motion pass [m].
    std::array<double, MaxVehicles> StepMoved{};
    TInTrainForces InTrainForces;
    // Set when the model diverged; the run is over.
    std::optional<TDivergence> Divergence;

    // The one random source of every vehicle of the train (seed 0 at start).
    std::shared_ptr<TRandomSource> Random = std::make_shared<TRandomSource>();

    // The brake pipe along the train, which the pipe pass steps when the
    // vehicles carry the fast pipe.
    TBrakePipe BrakePipe;

    // -- the automatic driver of the locomotive and its train parameters --
    std::unique_ptr<TController> Driver;
    std::unique_ptr<TTrainParameters> TrainParams;

    // The step of one tick in seconds.
    double StepSeconds() const { return TimerIntervalMs / 1000.0; }
    // The simulated time as ticks x the interval: the same instant as
    // SimTime, without the rounding of its sums (3.38, not 3.3800000000000026).
    double TickTime() const;

    // What one tick brought: the physical events, in vehicle order, or the
    // divergence that ended the run (then Divergence holds it).
    struct TTickOutcome {
        bool Diverged = false;
        std::vector<TBenchEvent> Events;
    };
    // One tick of the physics: the clock and the track, the force pass, the
    // motion pass, the force report, the divergence check and the events.
    TTickOutcome Step(double dt);
    // The locomotive's motors' energy of the tick just run.
    void MeterEnergy(double dt);

    // A ready train charged: every auxiliary reservoir at its pipe's
    // pressure, so that none takes air from the pipe and no cylinder applies.
    void ChargeBrakes();
    // The highest brake cylinder pressure of the train [MPa]: the cylinder
    // that releases last (0 without vehicles).
    double HighestCylinderPressure() const;
    // Every cylinder of the train below ReleasedCylinderPressure.
    bool BrakesReleased() const;

    // Back to an empty train on a track, as at start-up (slot 0 holds a
    // blank locomotive).
    void Reset(const TTrackGeometry& Geometry, const TTrackCondition& Condition,
               const TSupply& Supply);

private:
    void AdvanceClock(double dt);
    void FollowTrack();
    // Each pass is a function of its own: inlined into one body with the
    // rest of the tick, the vehicles' steps are left fewer registers and the
    // tick runs some 3 % more instructions.
    [[gnu::noinline]] void ForcePass(double dt);
    [[gnu::noinline]] void MotionPass(double dt);
    // The air exchanged between the joined brake pipes, once every vehicle
    // has made its step.
    [[gnu::noinline]] void PipePass(double dt);
    bool CheckDivergence();

    TEventWatch Watch;
};

// "vehicle 2 (Wagon)": a vehicle of the train in a message.
std::string VehicleLabel(const TTrain& Train, int i);
// The divergence of the train's running values as they are now, with its
// likely cause: the first value no longer finite, else the first vehicle
// beyond the model's envelope (docs/bench.md); empty while every value is
// finite and inside it.
std::optional<TDivergence> FindDivergence(const TTrain& Train);

}  // namespace tormola
