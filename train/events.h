// Physical events of a run: a derailment, a coupling that breaks or couples
// by impact, a tripped fuse, the main switch opened by a protection, wheel
// slip starting and ending, sand running out, the start interlock holding
// the relay and letting it go. A main switch that a posted command opened is
// reported as well, naming the command. The bench watches each tick
// for them and keeps them in an event list; every front end shows the list
// in its own way (the console as notes on standard error).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mover.h"

namespace tormola {

class TTrain;

enum class TBenchEventKind : std::uint8_t {
    Derailed,
    CouplingBroken,
    CoupledByImpact,
    FuseTripped,
    MainsOpened,
    SlipStarted,
    SlipEnded,
    SandOut,
    StartInterlock,
    StartInterlockReleased,
};

struct TBenchEvent {
    std::int64_t Tick = 0;  // ticks since Start; the event happened in this one
    double Time = 0.0;      // s, Tick x the timer interval
    int Vehicle = 0;        // slot of the vehicle concerned (0: the locomotive)
    std::string TypeName;   // its type, the characteristics file's name
    TBenchEventKind Kind = TBenchEventKind::Derailed;
    std::string Cause;  // why, in the model's own figures

    // "derailed", "coupling broken", ...
    const char* KindName() const;
    // "t=3.38 s: vehicle 0 (ElectricLoco): derailed: wrong gauge: ..."
    std::string Text() const;
};

// Compares the vehicles before and after the physics of one tick and turns
// the changes into events.
class TEventWatch {
public:
    // The state at the start of a tick, before the force pass.
    void Before(const TTrain& Train);
    // The main switches after the force pass, where the protections of the
    // motors open them. One still closed then and open after the motion pass
    // was opened by a command: posted to the vehicle, or passed along the
    // control line. Without this look every switch that opened is put down
    // to what the motors' figures show.
    void AfterForces(const TTrain& Train);
    // The state after the motion pass: the events of the tick, in vehicle order.
    std::vector<TBenchEvent> After(const TTrain& Train);

private:
    struct TState {
        bool Derailed = false;
        bool Coupled = false;  // with the vehicle ahead
        bool Slipping = false;
        bool Fuse = false;
        bool Mains = false;
        bool Sanding = false;
        bool MainsAfterForces = false;  // seen closed after the force pass
        // The value of the command waiting in the vehicle's slot when it
        // opens the main switch (MainSwitch with any value but 1).
        std::optional<double> Posted;
    };
    std::vector<TState> States;  // one a vehicle of the train
    // The locomotive's relay held by the start interlock at the last look;
    // the controller may move it between ticks, so it is kept from tick to
    // tick rather than taken before each.
    bool Interlocked = false;
    std::vector<std::int64_t> SlipSince;  // tick a slip began
};

// The start interlock: the controller went beyond position 1 while the
// starting delay ran, so the relay holds at row 0 with the motor circuit
// open until the controller is back on 1.
bool StartInterlockHolds(const TMoverParameters& V);
// What the start interlock does and what ends it.
std::string StartInterlockCause(const TMoverParameters& V);

}  // namespace tormola
