/*
 * Keeps the largest tension, compression, stretch and squeeze seen at each coupling of a train,
 * and prints them as an aligned table or as CSV. Record folds the train's present state into the
 * running extremes, so its calls add up over a run; both printers only read what it stored.
 * Coupling K joins vehicles K-1 and K and sits at index K-1.
 */
#include "forces.h"

#include <algorithm>
#include <cstdio>

#include "mctools.h"
#include "train.h"

namespace tormola {

void TInTrainForces::Record(const TTrain& Train)
{
    const int Vehicles = std::clamp(Train.VehicleCount, 0, MaxVehicles);
    // Without the test, an empty train would turn -1 into a huge unsigned size.
    const std::size_t Couplings = Vehicles > 1 ? static_cast<std::size_t>(Vehicles - 1) : 0;
    if (Extremes.size() != Couplings) Extremes.resize(Couplings);
    for (std::size_t K = 1; K <= Couplings; ++K) {
        TCouplingExtremes& E = Extremes[K - 1];
        const double Force = Train.PassForces[K][1];
        const double Gap = Train.Vehicles[K - 1]->Couplers[2].CDist;
        // Tension is positive and compression negative, so -50000 N counts as a compression of
        // 50000. The strict comparison keeps the time a peak was first reached.
        if (Force > E.PeakTension) {
            E.PeakTension = Force;
            E.PeakTensionTime = Train.TickTime();
        }
        if (-Force > E.PeakCompression) {
            E.PeakCompression = -Force;
            E.PeakCompressionTime = Train.TickTime();
        }
        if (Gap > E.MaxStretch) E.MaxStretch = Gap;
        if (-Gap > E.MaxCompression) E.MaxCompression = -Gap;
    }
}

std::string TInTrainForces::Table() const
{
    std::string Text =
        "coupling vehicles peak tension [kN] time [s] peak compression [kN] time [s]"
        " max stretch [m] max compression [m]\n";
    constexpr const char* Row = "%8zu %8s %17.3f %8.2f %21.3f %8.2f %15.5f %19.5f\n";
    for (std::size_t K = 1; K <= Extremes.size(); ++K) {
        const TCouplingExtremes& E = Extremes[K - 1];
        char Pair[16];
        std::snprintf(Pair, sizeof Pair, "%zu-%zu", K - 1, K);
        // A row as long as its figures need: a huge force is never cut.
        const auto Format = [&](char* To, std::size_t Size) {
            return std::snprintf(To, Size, Row, K, Pair, E.PeakTension / 1000, E.PeakTensionTime,
                                 E.PeakCompression / 1000, E.PeakCompressionTime, E.MaxStretch,
                                 E.MaxCompression);
        };
        // With no buffer, snprintf only measures the row.
        const int Length = Format(nullptr, 0);
        if (Length <= 0) continue;
        const std::size_t Start = Text.size();
        // The extra character holds snprintf's terminating null, which the last resize drops.
        Text.resize(Start + static_cast<std::size_t>(Length) + 1);
        Format(Text.data() + Start, static_cast<std::size_t>(Length) + 1);
        Text.resize(Start + static_cast<std::size_t>(Length));
    }
    return Text;
}

std::string TInTrainForces::Csv() const
{
    std::string Text =
        "coupling,peak tension [kN],peak tension time [s],peak compression [kN],"
        "peak compression time [s],max stretch [m],max compression [m]\n";
    for (std::size_t K = 1; K <= Extremes.size(); ++K) {
        const TCouplingExtremes& E = Extremes[K - 1];
        Text += std::to_string(K);
        // The order must match the header's columns.
        for (const double Value :
             {E.PeakTension / 1000, E.PeakTensionTime, E.PeakCompression / 1000,
              E.PeakCompressionTime, E.MaxStretch, E.MaxCompression})
            Text += "," + CsvNumber(Value);
        Text += "\n";
    }
    return Text;
}

}  // namespace tormola
