// Whether the spring and damper of a coupling can be followed with the
// bench's fixed time step.
//
// The force law of a joint (couplers.cpp) is a spring on the gap and a
// damper on the speed difference of the two vehicles:
//
//     F = -k * gap - c * (V1 - V2),   k = (k1 + k2) / 2,   c = D * beta
//
// with k the mean of both couplers' kC (stretched) or kB (compressed) and,
// for a coupled joint, D the mean of the four force ratings and beta the
// mean of both damping factors (an uncoupled buffer contact: each vehicle
// damps with its own coupler). For the gap r between the two vehicles this
// is  r'' = -K r - C r'  with  K = k (1/m1 + 1/m2)  and  C = c (1/m1 + 1/m2)
// (uncoupled: C = c1/m1 + c2/m2).
//
// The motion step integrates explicitly with step h, in this order:
//   a[n+1] = (a[n] + f[n]) / 2                  smoothed acceleration
//   v[n+1] = v[n] + (3 a[n+1] - a[n]) h / 2     speed
//   x[n+1] = x[n] + (3 v[n+1] - v[n]) h / 2     bench position
// and the force pass of a tick sees the speed of that tick but the position
// the vehicle had one step earlier (its own Loc trails the bench's record),
// f[n] = -K x[n-1] - C v[n]. With the shift z of one step this gives
//
//   (2z - 1) z (z - 1)^2 + C s z (z - 1) + K s^2 = 0,   s = (3z - 1) h / 2,
//
// that is  2z^4 + (1.5Ch - 5) z^3 + (4 - 2Ch + 2.25Kh^2) z^2
//          + (0.5Ch - 1.5Kh^2 - 1) z + 0.25Kh^2 = 0.
//
// The joint is stable when every root lies inside the unit circle; the
// largest root modulus is the factor by which a disturbance of the gap
// grows each step. The stable range is a band: without damping the spring
// always grows (too little beta), and too much damping or stiffness for the
// masses makes the step overshoot (too much beta, kB, kC or ratings, or too
// light a vehicle). A collision, in addition, loses the share (beta1 +
// beta2) / 2 of its energy, which cannot exceed 1.
#pragma once

#include <string>
#include <vector>

#include "mover.h"

namespace tormola {

// Largest root modulus of the polynomial above: K and C per unit of reduced
// mass, in 1/s^2 and 1/s; Step in s. Above 1 the gap grows without bound.
double CouplingGrowthFactor(double K, double C, double Step);

// A vehicle as the findings name it: "vehicle 1 (Coach)".
struct TJointEnd {
    const TMoverParameters& Vehicle;
    std::string Label;
};

// What is outside the stable range for the joint of Front's rear coupler
// (2) and Rear's front coupler (1), one sentence each naming both vehicles
// and the value of Rear to change; empty when the joint is stable or rigid.
// Coupled: the coupling flags of the joint are not 0.
std::vector<std::string> CouplingStabilityFindings(const TJointEnd& Front, const TJointEnd& Rear,
                                                   bool Coupled, double Step);

// The bench's time step.
constexpr double BenchStep = 0.02;  // s

}  // namespace tormola
