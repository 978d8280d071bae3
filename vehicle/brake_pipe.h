// The brake pipe along the train: the air that flows between the joined
// pipes of neighbouring vehicles, exchanged once a tick for the whole train
// after every vehicle has made its own step (driver's valve, emergency vent,
// auxiliary reservoir).
//
// The pipe is a chain of one pressure a vehicle. Between two joined pipes
// the pressure evens out as in a long pipe whose pressure diffuses along it:
//     dp_i/dt = sum over the joined neighbours j of k_ij (p_j - p_i),
//     k_ij = Diffusivity / s_ij^2,
// with s_ij the distance between the two vehicles' centres (half the sum of
// their lengths). The chain is solved implicitly (backward Euler, one
// tridiagonal solve), so it is stable for any diffusivity and time step and
// every new pressure lies between the lowest and the highest of the old
// ones: the exchange never makes a pressure below 0 or above the main
// reservoir's. docs/bench.md derives the diffusivity from a real pipe's
// signal speed.
#pragma once

#include <memory>
#include <span>
#include <vector>

namespace tormola {

class TMoverParameters;

class TBrakePipe {
public:
    // m/s: the speed at which a real brake pipe carries an application
    // (176 to 273 m/s measured on long trains).
    static constexpr double SignalSpeed = 250.0;
    // m: the pipe of the longest train the bench holds, 31 vehicles of some
    // 25 m.
    static constexpr double LongestPipe = 800.0;
    // m^2/s: a fall of the pipe in one step of 0.15 MPa (a full service)
    // reaches the level of 0.01 MPa, 1/15 of the step, at a distance x after
    // x^2 / (4 z^2 D), erfc(z) = 1/15, z = 1.30; so it travels at least at
    // SignalSpeed over the longest pipe when D = SignalSpeed x LongestPipe
    // / (4 z^2), 29 600 m^2/s. The driver's valve lowers the pipe gradually,
    // not in one step, so the bench takes twice that (docs/bench.md).
    static constexpr double SignalDiffusivity = 2.0 * SignalSpeed * LongestPipe /
                                                (4.0 * 1.30 * 1.30);
    // m: joints of vehicles shorter than this count as this far apart, so a
    // vehicle of no length gives no infinite conductance.
    static constexpr double ShortestSpacing = 1.0;

    double Diffusivity = SignalDiffusivity;  // m^2/s

    // Exchanges the air of the joined pipes of the train (the vehicles in
    // train order, each joined through its coupler 2 to the next one's
    // coupler 1) over dt seconds. Writes PipePress and dpPipe of every
    // vehicle that has a brake pipe (HiPP > 0); a vehicle without one, or a
    // joint whose couplers do not join the pipe, takes no part.
    void Exchange(std::span<const std::unique_ptr<TMoverParameters>> Train, double dt);

private:
    // Scratch of the solve, kept from tick to tick: no allocation once the
    // train has run one tick.
    std::vector<double> Joint;     // dt x k of the joint behind vehicle i; 0 when not joined
    std::vector<double> Forward;   // the eliminated upper diagonal
    std::vector<double> Solved;    // the eliminated right-hand side
    std::vector<double> Pressure;  // the pipes' pressures before the exchange, and a 0 beyond
};

}  // namespace tormola
