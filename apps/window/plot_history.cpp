/*
 * Keeps a bounded ring of samples, with one array of slots for the times and one for each
 * quantity, and reduces it for drawing or writes it as text. Slot turns an age, 0 being the
 * oldest, into a place in the ring. Columns and Values run in parallel, so adding or removing a
 * quantity must change both. A missing value is held as NaN, which the readers here pass over.
 */
#include "plot_history.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "trace.h"
#include "train.h"

namespace tormola {

namespace {

constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// A span of N ticks has N + 1 samples, counting both ends: 600 s at 0.02 s makes 30001. The 1e-9
// keeps a quotient a hair above a whole number from being rounded up. Room is declared before
// Times, so it is ready to size it.
TPlotHistory::TPlotHistory(double SpanSeconds, double dtSeconds)
    : Room(static_cast<std::size_t>(std::ceil(SpanSeconds / dtSeconds - 1e-9)) + 1),
      Times(Room, 0.0)
{
}

void TPlotHistory::AddQuantity(TQuantity Quantity)
{
    Columns.push_back(std::move(Quantity));
    Values.emplace_back(Room, NoValue);
}

void TPlotHistory::RemoveQuantity(std::size_t Column)
{
    if (Column >= Columns.size()) return;
    Columns.erase(Columns.begin() + static_cast<std::ptrdiff_t>(Column));
    Values.erase(Values.begin() + static_cast<std::ptrdiff_t>(Column));
}

void TPlotHistory::Clear()
{
    Columns.clear();
    Values.clear();
    First = 0;
    Count = 0;
}

void TPlotHistory::Sample(const TTrain& Train)
{
    std::size_t Next = 0;
    if (Count < Room) {
        Next = Slot(Count);
        ++Count;
    } else {
        // Once full, the oldest slot is overwritten and the one after it becomes the oldest; Count
        // stays at Room.
        Next = First;
        First = (First + 1) % Room;
    }
    Times[Next] = Train.TickTime();  // as the trace files write it
    for (std::size_t C = 0; C < Columns.size(); ++C)
        Values[C][Next] = Columns[C].Value(Train).value_or(NoValue);
}

std::size_t TPlotHistory::SampleBytes() const
{
    std::size_t Bytes = Times.capacity() * sizeof(double);
    for (const std::vector<double>& Column : Values) Bytes += Column.capacity() * sizeof(double);
    return Bytes;
}

std::pair<double, double> TPlotHistory::Range(std::size_t Column) const
{
    double Low = std::numeric_limits<double>::infinity();
    double High = -Low;
    const std::vector<double>& V = Values[Column];
    for (std::size_t I = 0; I < Count; ++I) {
        const double X = V[Slot(I)];
        if (std::isnan(X)) continue;
        Low = std::min(Low, X);
        High = std::max(High, X);
    }
    return {Low, High};
}

void TPlotHistory::Envelope(std::size_t Column, std::size_t Buckets,
                            std::vector<std::pair<double, double>>& Points) const
{
    Points.clear();
    if (Count == 0 || Buckets == 0) return;
    const std::vector<double>& V = Values[Column];
    // Rounded up, so there are never more runs than Buckets: 1000 samples in 300 buckets give runs
    // of 4, hence 250 runs and at most 500 points.
    const std::size_t PerBucket = (Count + Buckets - 1) / Buckets;
    Points.reserve(2 * ((Count + PerBucket - 1) / PerBucket));
    for (std::size_t Begin = 0; Begin < Count; Begin += PerBucket) {
        const std::size_t End = std::min(Count, Begin + PerBucket);
        // End means no value found yet. A run of NaN adds no point, and a constant run adds one,
        // as Low and High then name the same sample.
        std::size_t Low = End;
        std::size_t High = End;
        for (std::size_t I = Begin; I < End; ++I) {
            const double X = V[Slot(I)];
            if (std::isnan(X)) continue;
            if (Low == End || X < V[Slot(Low)]) Low = I;
            if (High == End || X > V[Slot(High)]) High = I;
        }
        if (Low == End) continue;
        const std::size_t A = std::min(Low, High);
        const std::size_t B = std::max(Low, High);
        Points.emplace_back(Time(A), V[Slot(A)]);
        if (B != A) Points.emplace_back(Time(B), V[Slot(B)]);
    }
}

std::string TPlotHistory::Csv() const
{
    std::string Text = "time [s]";
    for (const TQuantity& Quantity : Columns) Text += "," + Quantity.Header();
    Text += "\n";
    for (std::size_t I = 0; I < Count; ++I) {
        Text += CsvNumber(Time(I));
        for (std::size_t C = 0; C < Columns.size(); ++C) {
            Text += ',';
            const double X = Value(C, I);
            if (!std::isnan(X)) Text += CsvNumber(X);
        }
        Text += '\n';
    }
    return Text;
}

}  // namespace tormola
