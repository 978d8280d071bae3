// The brake pipe along the train, solved implicitly along the chain of
// vehicles (see brake_pipe.h).
#include "brake_pipe.h"

#include <algorithm>

#include "mover.h"

namespace tormola {

namespace {

// The pipes of a and b (b behind a) are joined: both vehicles have a pipe,
// and the couplers that face each other join them pneumatically.
bool PipesJoined(const TMoverParameters& A, const TMoverParameters& B)
{
    const TCoupler& Rear = A.Couplers[2];
    const TCoupler& Front = B.Couplers[1];
    return A.HiPP > 0 && B.HiPP > 0 && Rear.NeighbourVehicle == &B &&
           Front.NeighbourVehicle == &A && HasFlags(Rear.CouplerFlag, ctrain_pneumatic) &&
           HasFlags(Front.CouplerFlag, ctrain_pneumatic);
}

}  // namespace

void TBrakePipe::Exchange(std::span<const std::unique_ptr<TMoverParameters>> Train, double dt)
{
    const std::size_t n = Train.size();
    if (n == 0) return;
    Joint.resize(n);
    Forward.resize(n);
    Solved.resize(n);
    Pressure.resize(n + 1);

    for (std::size_t i = 0; i + 1 < n; ++i) {
        const TMoverParameters& A = *Train[i];
        const TMoverParameters& B = *Train[i + 1];
        Pressure[i] = A.PipePress;
        Joint[i] = 0.0;
        if (!PipesJoined(A, B)) continue;
        const double Spacing = std::max(ShortestSpacing, (A.Dim.Length + B.Dim.Length) / 2.0);
        Joint[i] = Diffusivity * dt / (Spacing * Spacing);
    }
    Pressure[n - 1] = Train[n - 1]->PipePress;
    Pressure[n] = 0.0;  // beyond the last vehicle, behind a joint of 0
    Joint[n - 1] = 0.0;

    // Backward Euler, (1 + g_{i-1} + g_i) p_i' - g_{i-1} p_{i-1}' - g_i p_{i+1}'
    // = p_i, solved for the change d_i = p_i' - p_i, whose right-hand side is
    // the exchange of the old pressures, g_{i-1} (p_{i-1} - p_i) +
    // g_i (p_{i+1} - p_i): a pipe whose pressures are even stays exactly so.
    // Elimination from the front, substitution from the rear. The pivot of
    // vehicle i is 1 + c_i + g_i, where c_i = g_{i-1} (1 - f_{i-1}) is the
    // part of the joint in front that elimination leaves, kept as
    // g_{i-1} (1 + c_{i-1}) / pivot_{i-1}: every term is positive, so no
    // difference of large conductances loses the 1, and each new pressure
    // is a weighted mean of the old ones.
    double Behind = 0.0;   // g of the joint in front of vehicle i
    double Carried = 0.0;  // c_i
    double SolvedBefore = 0.0;
    double Before = 0.0;  // the pressure in front, behind a joint of 0 at the front
    for (std::size_t i = 0; i < n; ++i) {
        const double g = Joint[i];
        const double Own = 1.0 + Carried;
        const double PerPivot = 1.0 / (Own + g);
        const double P = Pressure[i];
        const double Exchange = Behind * (Before - P) + g * (Pressure[i + 1] - P);
        Forward[i] = g * PerPivot;
        Solved[i] = (Exchange + Behind * SolvedBefore) * PerPivot;
        SolvedBefore = Solved[i];
        Carried = Own * Forward[i];
        Behind = g;
        Before = P;
    }

    // From the rear: the changes, and each vehicle's new pressure.
    double Next = 0.0;
    for (std::size_t i = n; i-- > 0;) {
        const double Change = Solved[i] + Forward[i] * Next;
        Next = Change;
        TMoverParameters& Vehicle = *Train[i];
        if (Vehicle.HiPP <= 0) continue;
        // A rounding below an empty pipe is no pressure.
        const double New = std::max(0.0, Pressure[i] + Change);
        Vehicle.dpPipe = New - Pressure[i];
        Vehicle.PipePress = New;
    }
}

}  // namespace tormola
