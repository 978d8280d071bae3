// The tables that follow the "Cntrl.", "MotorParamTable:" and "RList:" lines:
// rows of plain numbers read straight from the file, in free format, without
// counting lines.
#include "chk_sections.h"

namespace tormola {

namespace chk {

namespace {

void SkipRestOfLine(TTextReader& File)
{
    while (!File.Eoln()) File.ReadChar();
    File.SkipLineEnd();
}

// The line an editor shows for the text that follows Before: every CR LF,
// lone CR and lone LF ends a line.
std::int32_t EditorLineOf(const std::string& Before)
{
    std::int32_t Line = 1;
    for (std::size_t I = 0; I < Before.size(); ++I) {
        if (Before[I] == '\r' && I + 1 < Before.size() && Before[I + 1] == '\n') continue;
        if (Before[I] == '\r' || Before[I] == '\n') ++Line;
    }
    return Line;
}

std::string Shortest(double Value)
{
    const std::string Text = RealToStr(Value, 0);
    return Text.substr(Text.find_first_not_of(' '));
}

// Reads the numbers of one table. A number that cannot be read stops the
// whole read: the position in the file no longer says which row is which.
class TableRows {
public:
    TableRows(ReadState& State, const char* Table, const char* Marker)
        : S(State), Table(Table), Marker(Marker)
    {
    }

    bool Int(std::int32_t& Value, const std::string& What)
    {
        const std::size_t From = S.File.Position();
        if (S.File.ReadInt(Value)) return true;
        Refuse(From, What);
        return false;
    }

    bool Real(double& Value, const std::string& What)
    {
        const std::size_t From = S.File.Position();
        if (S.File.ReadReal(Value)) return true;
        Refuse(From, What);
        return false;
    }

    // A fault of the table that is not a number, with its own code.
    void Fail(std::int32_t Code, const std::string& Problem)
    {
        chk::Fail(S.Outcome, Code, Marker,
                  "the " + std::string(Table) + " (" + Marker + ") " + Problem);
        S.Outcome.Diagnostic.Offset = S.File.Position();
    }

    // A whole number of a byte column (0..255); reading goes on, the first
    // fault of the table is the one reported.
    std::uint8_t Byte(std::int32_t Value, const std::string& What)
    {
        if ((Value < 0 || Value > 255) && !Faulted) {
            Faulted = true;
            Fail(peValueOutOfRange,
                 "gives " + What + " as " + std::to_string(Value) + ", outside 0 to 255.");
        }
        return static_cast<std::uint8_t>(Value & 0xFF);
    }

    // A value of a column that cannot be negative.
    void NotNegative(double Value, const std::string& What)
    {
        if (Value < 0 && !Faulted) {
            Faulted = true;
            Fail(peNegativeValue,
                 "gives " + What + " as " + Shortest(Value) + "; it cannot be negative.");
        }
    }

private:
    void Refuse(std::size_t From, const std::string& What)
    {
        std::string Found = S.File.TextBetween(From, S.File.Position());
        const std::size_t Start = Found.find_first_not_of(" \t\r\n");
        Found = Start == std::string::npos ? std::string() : Found.substr(Start);
        const std::size_t At = From + (Start == std::string::npos ? 0 : Start);
        chk::Fail(S.Outcome, peBadTableNumber, Marker,
                  S.Vehicle.ChkFileName + ": on line " +
                      std::to_string(EditorLineOf(S.File.TextBetween(0, At))) + ", the " + Table +
                      " (" + Marker + ") expected a number (" + What + ") but " +
                      (Found.empty() ? std::string("the file ended") : "found " + Quoted(Found)) +
                      ".");
        S.Outcome.Diagnostic.Offset = At;
        S.Halted = true;
    }

    ReadState& S;
    const char* Table;
    const char* Marker;
    bool Faulted = false;
};

std::string OfRow(const char* What, int Row)
{
    return std::string(What) + " of row " + std::to_string(Row);
}

// The relay-by-current flag that ends a row of the motor parameter table and
// of the resistor list when the vehicle has an automatic relay, and the rest
// of that row's line; 0 without one. False when the flag is not a number,
// which stops the read.
bool ReadRelayByCurrent(ReadState& S, TableRows& Rows, int Row, std::uint8_t& Flag)
{
    Flag = 0;
    if (S.Vehicle.AutoRelay == NoAutoRelay) return true;
    std::int32_t Relay = 0;
    if (!Rows.Int(Relay, OfRow("relay-by-current flag", Row))) return false;
    Flag = Rows.Byte(Relay, OfRow("the relay-by-current flag", Row));
    SkipRestOfLine(S.File);
    return true;
}

}  // namespace

void ReadBrakePositionTable(ReadState& S)
{
    TMoverParameters& V = S.Vehicle;
    TableRows Rows(S, "brake position table", "Cntrl.");
    // One row per handle position -1..BCPN, each naming its own position.
    for (int Row = 1; Row <= V.BCPN + 2; ++Row) {
        const std::string Token = ReadToken(S.File);
        std::int32_t Position = 0;
        if (const int Bad = ParseInt32(Token, Position); Bad != 0)
            Rows.Fail(Bad, "row " + std::to_string(Row) + " starts with " + Quoted(Token) +
                               ", not a handle position.");
        // A row is kept only while the table, and the read before it, is sound.
        const bool Store = !S.Outcome.Failed();
        if (Store && !decltype(V.BrakePosTable)::InRange(Position)) {
            Rows.Fail(peBrakePosRange, "row " + std::to_string(Row) + " is for position " +
                                           std::to_string(Position) +
                                           ", outside the handle positions -1 to 10.");
            S.Halted = true;
            return;
        }
        TBrakePosition Entry;
        if (!Rows.Real(Entry.PipePressTarget, OfRow("pipe pressure target", Row)) ||
            !Rows.Real(Entry.CylPressTarget, OfRow("cylinder pressure target", Row)) ||
            !Rows.Real(Entry.FlowRate, OfRow("flow rate", Row)))
            return;
        const std::string Mode = ReadToken(S.File);
        Entry.Mode = Mode == "Pneumatic"          ? PneumaticMode
                     : Mode == "ElectroPneumatic" ? ElectroPneumaticMode
                                                  : NoBrakeMode;
        SkipRestOfLine(S.File);
        if (Store) V.BrakePosTable[Position] = Entry;
    }
}

void ReadMotorParamTable(ReadState& S)
{
    TMoverParameters& V = S.Vehicle;
    TableRows Rows(S, "motor parameter table", "MotorParamTable:");
    bool Misnumbered = false;
    for (int i = 0; i <= V.SCPN; ++i) {
        std::int32_t Number = 0;
        if (!Rows.Int(Number, OfRow("row number", i))) return;
        // A misnumbered row is still taken as row i; the table is read on.
        if (Number != i) {
            if (!Misnumbered)
                Rows.Fail(-2, "numbers row " + std::to_string(i) + " as " + std::to_string(Number) +
                                  "; the rows must be numbered 0 to SCPN in order.");
            // Every later misnumbered row makes -2 the read's code again,
            // whatever failed in between; only the first is described.
            S.Outcome.Code = -2;
            Misnumbered = true;
        }
        TMotorParams& Row = V.MotorParamTable[i];
        if (!Rows.Real(Row.MomentFactor, OfRow("moment factor", i)) ||
            !Rows.Real(Row.MomentSatCurrent, OfRow("moment saturation current", i)) ||
            !Rows.Real(Row.EmfFactor, OfRow("emf factor", i)) ||
            !Rows.Real(Row.EmfSatCurrent, OfRow("emf saturation current", i)))
            return;
        // A negative moment or emf factor turns the motor into a generator
        // against its own current.
        Rows.NotNegative(Row.MomentFactor, OfRow("the moment factor", i));
        Rows.NotNegative(Row.MomentSatCurrent, OfRow("the moment saturation current", i));
        Rows.NotNegative(Row.EmfFactor, OfRow("the emf factor", i));
        Rows.NotNegative(Row.EmfSatCurrent, OfRow("the emf saturation current", i));
        if (!ReadRelayByCurrent(S, Rows, i, Row.RelayByCurrent)) return;
    }
}

void ReadResistorList(ReadState& S)
{
    TMoverParameters& V = S.Vehicle;
    TableRows Rows(S, "resistor list", "RList:");
    for (int i = 0; i <= V.RListSize; ++i) {
        TResistorStep& Row = V.RList[i];
        std::int32_t Position = 0;
        std::int32_t Branches = 0;
        std::int32_t SeriesMotors = 0;
        if (!Rows.Int(Position, OfRow("controller position", i))) return;
        Row.Position = Rows.Byte(Position, OfRow("the controller position", i));
        if (!Rows.Real(Row.Resistance, OfRow("resistance", i))) return;
        Rows.NotNegative(Row.Resistance, OfRow("the resistance", i));
        if (!Rows.Int(Branches, OfRow("branches", i))) return;
        Row.Branches = Rows.Byte(Branches, OfRow("the branches", i));
        if (!Rows.Int(SeriesMotors, OfRow("series motors", i))) return;
        Row.SeriesMotors = Rows.Byte(SeriesMotors, OfRow("the series motors", i));
        if (!ReadRelayByCurrent(S, Rows, i, Row.RelayByCurrent)) return;
    }
}

}  // namespace chk

}  // namespace tormola
