// One tick of the train, pass by pass.
#include "train.h"

namespace tormola {

namespace {

// The test track: from each distance of the locomotive on, the curve radius
// [m] of the track; beyond the first 200 m the track never turns straight
// by running back.
struct TTrackSection {
    double From;    // m, exclusive
    double Radius;  // m
};
constexpr TTrackSection TestTrack[] = {
    {200.0, 1000.0},  {1000.0, -500.0}, {1500.0, 0.0},
    {2000.0, 1500.0}, {2200.0, 3000.0}, {2400.0, 0.0},
};

}  // namespace

double TTrain::TickTime() const
{
    return static_cast<double>(TickCount * TimerIntervalMs) / 1000.0;
}

void TTrain::Reset(const TTrackGeometry& Geometry, const TTrackCondition& Condition,
                   const TSupply& Supply)
{
    VehicleCount = 0;
    SimTime = 0.0;
    TickCount = 0;
    Vehicles[0] = std::make_unique<TMoverParameters>();
    Vehicles[0]->Random = Random;
    BenchGeometry = Geometry;
    BenchCondition = Condition;
    BenchSupply = Supply;
    Locations.fill(TLocation{});
    Rotations.fill(TLocation{});
    Energy = 0.0;
}

TTrain::TTickOutcome TTrain::Step(double dt)
{
    TTickOutcome Outcome;
    AdvanceClock(dt);
    FollowTrack();
    Watch.Before(*this);
    ForcePass(dt);  // traction, brakes, slip, couplers, resistance, slope
    Watch.AfterForces(*this);
    MotionPass(dt);  // integration, derailment, collisions, rigid groups, commands, air
    PipePass(dt);    // the air of the joined brake pipes, along the whole train
    // A value that is no longer a number, or a vehicle beyond the model's
    // envelope, ends the run before it reaches the force report, the events,
    // the driver, the display or the log: they all keep the last sound tick.
    Outcome.Diverged = CheckDivergence();
    if (Outcome.Diverged) return Outcome;
    InTrainForces.Record(*this);
    Outcome.Events = Watch.After(*this);
    return Outcome;
}

void TTrain::AdvanceClock(double dt)
{
    SimTime += dt;
    ++TickCount;
}

// The track's radius follows the locomotive's position in the train's
// location record.
void TTrain::FollowTrack()
{
    const double X = Locations[0].X;
    for (const TTrackSection& Section : TestTrack)
        if (X > Section.From) BenchGeometry.Radius = Section.Radius;
}

// No vehicle moves in the force pass, so every coupler force of the tick
// comes from the same instant. The first vehicle of a coupled joint
// computes it and mirrors the force into its neighbour's end, which then
// takes it as it is.
void TTrain::ForcePass(double dt)
{
    const int Last = VehicleCount - 1;
    for (int i = 0; i <= Last; ++i) Vehicles[i]->StepForces(dt);
}

// Every vehicle, front to rear, given the train's location record, to which
// the distance moved is then added.
void TTrain::MotionPass(double dt)
{
    const int Last = VehicleCount - 1;
    for (int i = 0; i <= Last; ++i) {
        TMoverParameters& Vehicle = *Vehicles[i];
        // The motion step clears the couplers' forces; keep what the force
        // pass computed for the display, the log and the in-train force report.
        for (int c = 1; c <= 2; ++c) PassForces[i][c] = Vehicle.Couplers[c].Force;
        const double Moved = Vehicle.StepMotion(BenchGeometry, BenchCondition, dt, BenchSupply,
                                                Locations[i], Rotations[i]);
        Locations[i].X += Moved;
        StepMoved[i] = Moved;
    }
}

bool TTrain::CheckDivergence()
{
    std::optional<TDivergence> Found = FindDivergence(*this);
    if (!Found) return false;
    Divergence = std::move(Found);
    return true;
}

void TTrain::MeterEnergy(double dt)
{
    Energy += Vehicles[0]->MotorPower * dt / 3600000;
}

}  // namespace tormola
