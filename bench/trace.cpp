/*
 * Writes simulation values as CSV text. Open stores the columns and sends the header; afterwards
 * the caller asks RowDue after a tick and calls WriteRow, which rebuilds one shared line buffer
 * and flushes it.
 */
#include "trace.h"

#include <charconv>

#include "train.h"

namespace tormola {

namespace {

void AppendNumber(std::string& Text, double Value)
{
    // The shortest round-trip form of a double takes at most 24 characters, so 32 suffice;
    // to_chars adds no terminator and ignores the locale.
    char Buffer[32];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
    Text.append(Buffer, Result.ptr);
}

}  // namespace

TResult TTrace::Open(const std::string& FileName, std::vector<TQuantity> Quantities, int EveryTicks)
{
    Name = FileName;
    // RowDue divides by this, so zero or less becomes 1.
    Every = EveryTicks > 0 ? EveryTicks : 1;
    Columns = std::move(Quantities);
    const std::string Cannot = "cannot create trace file \"" + FileName + "\"";
    if (File.Create(FileName) != FileOk) return Failure(TFailure::CannotOpen, Cannot, FileName);
    std::string Header = "time [s]";
    for (const TQuantity& Quantity : Columns) Header += "," + Quantity.Header();
    Header += "\n";
    File.WriteText(Header);
    if (File.Flush() != FileOk) return Failure(TFailure::InputOutput, Cannot, FileName);
    return Succeeded();
}

int TTrace::WriteRow(const TTrain& Train)
{
    Row.clear();
    AppendNumber(Row, Train.TickTime());
    for (const TQuantity& Quantity : Columns) {
        Row += ',';
        // The comma is already written, so later cells keep their columns.
        if (const std::optional<double> Value = Quantity.Value(Train)) AppendNumber(Row, *Value);
    }
    Row += '\n';
    File.WriteText(Row);
    return File.Flush();
}

bool TTrace::RowDue(const TTrain& Train) const
{
    return Train.TickCount % Every == 0;
}

int TTrace::Close()
{
    return File.Close();
}

}  // namespace tormola
