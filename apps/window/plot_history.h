// The history behind the window's plots: one sample per tick of every
// plotted quantity of the registry, for a bounded span of simulated time
// (the last 10 minutes by default), so that a run of hours holds no more
// than a run of minutes. Saved as CSV in the format of the console's trace.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "quantities.h"

namespace tormola {

class TTrain;

class TPlotHistory {
public:
    static constexpr double DefaultSpanSeconds = 600.0;

    // Room for SpanSeconds of simulated time at one sample a tick of
    // dtSeconds.
    explicit TPlotHistory(double SpanSeconds = DefaultSpanSeconds, double dtSeconds = 0.02);

    // A new column; the samples taken before it have no value in it.
    void AddQuantity(TQuantity Quantity);
    void RemoveQuantity(std::size_t Column);
    void Clear();  // every column and sample

    // One sample of the bench as it is now: its simulated time and every
    // quantity; the oldest sample goes once the history is full.
    void Sample(const TTrain& Train);

    const std::vector<TQuantity>& Quantities() const { return Columns; }
    std::size_t Size() const { return Count; }     // samples held
    std::size_t Capacity() const { return Room; }  // samples it can hold
    // Sample I, 0 the oldest. A value is NaN where the quantity had none
    // (its vehicle was not in the train, or it was added later).
    double Time(std::size_t I) const { return Times[Slot(I)]; }
    double Value(std::size_t Column, std::size_t I) const { return Values[Column][Slot(I)]; }
    // Memory held by the samples, in bytes (what the bound keeps constant).
    std::size_t SampleBytes() const;

    // The lowest and highest value of a column over the history, or an
    // empty range (first > second) when it holds none.
    std::pair<double, double> Range(std::size_t Column) const;
    // What a line of Buckets pixels can show of a column: for each run of
    // samples that falls on one pixel, its lowest and highest value, in the
    // order they came. Points is filled with (time, value) pairs.
    void Envelope(std::size_t Column, std::size_t Buckets,
                  std::vector<std::pair<double, double>>& Points) const;

    // The history as the console's trace writes it: a header of
    // "channel [unit]" columns, then one row per sample, the time first;
    // a value that is missing leaves its cell empty.
    std::string Csv() const;

private:
    std::size_t Slot(std::size_t I) const { return (First + I) % Room; }

    std::size_t Room;
    std::size_t First = 0;  // slot of the oldest sample
    std::size_t Count = 0;
    std::vector<double> Times;
    std::vector<TQuantity> Columns;
    std::vector<std::vector<double>> Values;  // [column][slot]
};

}  // namespace tormola
