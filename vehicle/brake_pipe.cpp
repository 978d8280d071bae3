// The brake pipe along the train, solved implicitly along the chain of
// vehicles (see brake_pipe.h).
#include "brake_pipe.h"

#include <algorithm>

#include "mover.h"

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

    for (std::size_t i = 0; i + 1 < n; ++i) {
        const TMoverParameters& A = *Train[i];
        const TMoverParameters& B = *Train[i + 1];
        Joint[i] = 0.0;
        if (!PipesJoined(A, B)) continue;
        const double Spacing = std::max(ShortestSpacing, (A.Dim.Length + B.Dim.Length) / 2.0);
        Joint[i] = Diffusivity * dt / (Spacing * Spacing);
    }
    Joint[n - 1] = 0.0;

    // (1 + g_{i-1} + g_i) p_i' - g_{i-1} p_{i-1}' - g_i p_{i+1}' = p_i, by
    // elimination from the front and substitution from the rear. The pivot
    // of vehicle i is 1 + c_i + g_i, where c_i = g_{i-1} (1 - f_{i-1}) is the
    // part of the joint in front that elimination leaves, kept as
    // g_{i-1} (1 + c_{i-1}) / pivot_{i-1}: every term is positive, so no
    // difference of large conductances loses the 1, and each new pressure
    // is a weighted mean of the old ones.
    double Behind = 0.0;   // g of the joint in front of vehicle i
    double Carried = 0.0;  // c_i
    double SolvedBefore = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double g = Joint[i];
        const double Own = 1.0 + Carried;
        const double PerPivot = 1.0 / (Own + g);
        Forward[i] = g * PerPivot;
        Solved[i] = (Train[i]->PipePress + Behind * SolvedBefore) * PerPivot;
        SolvedBefore = Solved[i];
        Carried = Own * Forward[i];
        Behind = g;
    }
    for (std::size_t i = n - 1; i-- > 0;) Solved[i] += Forward[i] * Solved[i + 1];

    for (std::size_t i = 0; i < n; ++i) {
        TMoverParameters& Vehicle = *Train[i];
        if (Vehicle.HiPP <= 0) continue;
        Vehicle.dpPipe = Solved[i] - Vehicle.PipePress;
        Vehicle.PipePress = Solved[i];
    }
}
