// A trace file: CSV with a header of "channel [unit]" columns ("time [s]",
// "0.Velocity [m/s]", ...) and one row per tick (or every N-th tick), the
// simulated time as ticks x the interval ("3.38") and then each quantity. Every row is pushed to the file as soon as it is complete,
// so a run that is killed keeps every row written before.
#pragma once

#include <string>
#include <vector>

#include "mctools.h"
#include "quantities.h"
#include "result.h"

namespace tormola {

class TTrain;

class TTrace {
public:
    // Creates (or empties) FileName and writes the header; a failure, the
    // file its key, when it cannot.
    TResult Open(const std::string& FileName, std::vector<TQuantity> Quantities,
                 int EveryTicks = 1);
    // Whether the tick just run is one of the trace's rows: every tick whose
    // count is a multiple of EveryTicks, so the rows fall on round times.
    bool RowDue(const TTrain& Train) const;
    // One row of the bench as it is now. A quantity without a value (its
    // vehicle is not in the train) leaves its cell empty.
    int WriteRow(const TTrain& Train);
    int Close();

    bool IsOpen() const { return File.IsOpen(); }
    const std::string& FileName() const { return Name; }
    const std::vector<TQuantity>& Quantities() const { return Columns; }

private:
    TTextWriter File;
    std::string Name;
    std::vector<TQuantity> Columns;
    int Every = 1;
    std::string Row;  // kept between rows to save allocations
};

}  // namespace tormola
