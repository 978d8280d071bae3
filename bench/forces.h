// In-train force report: for every coupling of the train, the peak tension
// and peak compression with the simulated time of each, and the largest
// stretch and compression of the gap, kept for the whole run.
#pragma once

#include <string>
#include <vector>

class TForm1;

struct TCouplingExtremes {
    double PeakTension = 0.0;        // N, >= 0
    double PeakTensionTime = 0.0;    // s
    double PeakCompression = 0.0;    // N, >= 0 (magnitude)
    double PeakCompressionTime = 0.0;
    double MaxStretch = 0.0;         // m, largest positive gap
    double MaxCompression = 0.0;     // m, largest overlap (magnitude)
};

class TInTrainForces {
public:
    // Takes this tick's force-pass values of every coupling (called by the
    // tick after the force pass).
    void Record(const TForm1& Bench);
    // Coupling k joins vehicle k-1 and vehicle k (k = 1 .. VehicleCount-1);
    // element k-1 of the result.
    const std::vector<TCouplingExtremes>& Couplings() const { return Extremes; }
    // The report as an aligned table, and as CSV with a header.
    std::string Table() const;
    std::string Csv() const;

private:
    std::vector<TCouplingExtremes> Extremes;
};
