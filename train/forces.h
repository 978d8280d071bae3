// In-train force report: for every coupling of the train, the peak tension
// and peak compression with the simulated time of each, and the largest
// stretch and compression of the gap, kept for the whole run.
//
// Coupling k joins vehicle k-1 (ahead) and vehicle k (behind). Its force is
// the force of the force pass on vehicle k's front coupler, positive towards
// the front: a positive force pulls vehicle k after vehicle k-1, so the
// coupling is in tension; a negative force is the buffers pushing vehicle k
// back, compression. Its gap is the gap vehicle k-1's rear coupler measured
// in the force pass (> 0 stretched, < 0 buffers compressed): vehicle k-1
// computes the joint first, and vehicle k takes over the mirrored force
// without measuring the gap again.
#pragma once

#include <string>
#include <vector>

namespace tormola {

class TTrain;

struct TCouplingExtremes {
    double PeakTension = 0.0;      // N, >= 0
    double PeakTensionTime = 0.0;  // s, when it was first reached
    double PeakCompression = 0.0;  // N, >= 0 (magnitude)
    double PeakCompressionTime = 0.0;
    double MaxStretch = 0.0;      // m, largest positive gap
    double MaxCompression = 0.0;  // m, largest overlap (magnitude)
};

class TInTrainForces {
public:
    // Takes this tick's force-pass values of every coupling (called by the
    // tick after the force pass). A few comparisons per coupling.
    void Record(const TTrain& Train);
    // Coupling k joins vehicle k-1 and vehicle k (k = 1 .. VehicleCount-1);
    // element k-1 of the result. Empty until the first tick.
    const std::vector<TCouplingExtremes>& Couplings() const { return Extremes; }
    // The report as an aligned table, and as CSV with a header; forces in
    // kN, times in s, gaps in m, compressions as magnitudes.
    std::string Table() const;
    std::string Csv() const;

private:
    std::vector<TCouplingExtremes> Extremes;
};

}  // namespace tormola
