// The registry of quantities and the trace files written from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ai_driver.h"
#include "console_test_util.h"
#include "mctools.h"
#include "quantities.h"
#include "trace.h"
#include "unit1.h"

using namespace tormola;

namespace {

// Binary mode keeps carriage returns, which the comparison with the log relies on. A file that
// cannot be opened reads as an empty string, so a missing file shows up as a failed comparison.
std::string ReadFile(const std::filesystem::path& File)
{
    std::ifstream In(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

// A separator at the very end adds no empty part: "a\nb\n" gives two lines, not three. For the
// same reason a row whose last cell is empty comes back one cell short, while empty cells in the
// middle are kept.
std::vector<std::string> Split(const std::string& Text, char Separator)
{
    std::vector<std::string> Parts;
    std::stringstream In(Text);
    std::string Part;
    while (std::getline(In, Part, Separator)) Parts.push_back(Part);
    return Parts;
}

TEST(QuantityRegistry, ResolvesVehicleBenchAndDriverNames)
{
    struct TCase {
        const char* Text;
        const char* Header;
        TQuantityScope Scope;
        // The number in front of the name, LastVehicle for "last", and 0 for quantities that
        // belong to no vehicle.
        int Vehicle;
    };
    // The header is built from the parsed number, not the typed text, so "07" becomes "7". Names
    // starting with "train." belong to the bench scope, and quantities without a dimension get the
    // unit "-".
    const TCase Cases[] = {
        {"0.Velocity", "0.Velocity [m/s]", TQuantityScope::Vehicle, 0},
        {"last.BrakePress", "last.BrakePress [MPa]", TQuantityScope::Vehicle, LastVehicle},
        {"2.Couplers[1].CDist", "2.Couplers[1].CDist [m]", TQuantityScope::Vehicle, 2},
        {"30.Couplers[2].Force", "30.Couplers[2].Force [N]", TQuantityScope::Vehicle, 30},
        {"07.SpeedKmh", "7.SpeedKmh [km/h]", TQuantityScope::Vehicle, 7},
        {"0.Acceleration", "0.Acceleration [m/s^2]", TQuantityScope::Vehicle, 0},
        {"0.MainCtrlPos", "0.MainCtrlPos [-]", TQuantityScope::Vehicle, 0},
        {"1.Loc.X", "1.Loc.X [m]", TQuantityScope::Vehicle, 1},
        {"SimTime", "SimTime [s]", TQuantityScope::Bench, 0},
        {"Energy", "Energy [kWh]", TQuantityScope::Bench, 0},
        {"train.LastCylinder", "train.LastCylinder [MPa]", TQuantityScope::Bench, 0},
        {"train.BrakesReleased", "train.BrakesReleased [-]", TQuantityScope::Bench, 0},
        {"driver.VelDesired", "driver.VelDesired [km/h]", TQuantityScope::Driver, 0},
        {"driver.AccDesired", "driver.AccDesired [m/s^2]", TQuantityScope::Driver, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        TQuantity Q;
        const TResult Resolved = ResolveQuantity(C.Text, Q);
        EXPECT_TRUE(Resolved) << Resolved.Message;
        // After a failed lookup the fields of Q mean nothing, so the remaining checks are skipped
        // and the next name is tried.
        if (!Resolved) continue;
        EXPECT_EQ(Q.Header(), C.Header);
        EXPECT_EQ(Q.Scope, C.Scope);
        EXPECT_EQ(Q.Vehicle, C.Vehicle);
    }
}

TEST(QuantityRegistry, OffersTheRunningValuesAModellerPlots)
{
    const char* Vehicle[] = {
        "Velocity",
        "SpeedKmh",
        "Acceleration",
        "LateralAcc",
        "WheelRevs",
        "MotorRevs",
        "MotorCurrent",
        "TotalCurrent",
        "MotorVoltage",
        "LineVoltage",
        "MotorPower",
        "MotorMoment",
        "TractionForce",
        "BrakeForce",
        "FrictionForce",
        "DriveForce",
        "OpposingForce",
        "NetForce",
        "BlockForce",
        "BrakePress",
        "PipePress",
        "Compressor",
        "AuxVolume",
        "MainReservoirAir",
        "dpBrake",
        "dpPipe",
        "dpMainValve",
        "MainCtrlPos",
        "ScndCtrlPos",
        "MainCtrlActualPos",
        "ScndCtrlActualPos",
        "BrakeCtrlPos",
        "LocalBrakePos",
        "Reverser",
        "Mains",
        "SlipFlag",
        "SandFlag",
        "Sand",
        "FuseFlag",
        "DamageFlag",
        "BrakeStatus",
        "Odometer",
        "Load",
        "Loc.X",
        "X",
        "VentilatorRevs",
        "Couplers[1].Force",
        "Couplers[1].CDist",
        "Couplers[1].CouplerFlag",
        "Couplers[2].Force",
        "Couplers[2].CDist",
        "Couplers[2].CouplerFlag",
    };
    const char* Driver[] = {"VelDesired",    "AccDesired", "VelActual",   "VelNext",
                            "ProximityDist", "OrderIndex", "CurrentOrder"};
    std::vector<std::string> Names;
    // Lookup takes no train, so "last." names resolve here although no vehicle exists. Whether
    // there is a value is decided only when the quantity is read.
    for (const char* Name : Vehicle) Names.push_back(std::string("last.") + Name);
    for (const char* Name : Driver) Names.push_back(std::string("driver.") + Name);
    for (const std::string& Name : Names) {
        SCOPED_TRACE(Name);
        TQuantity Q;
        const TResult Resolved = ResolveQuantity(Name, Q);
        EXPECT_TRUE(Resolved) << Resolved.Message;
    }
    // Names are unique within each scope and every one has a unit.
    for (const TQuantityScope Scope :
         {TQuantityScope::Bench, TQuantityScope::Driver, TQuantityScope::Vehicle}) {
        // The set starts empty for each scope, so the same name may appear in two scopes but not
        // twice in one.
        std::set<std::string> Seen;
        for (const TQuantityDef& Def : QuantityDefs(Scope)) {
            SCOPED_TRACE(Def.Name);
            EXPECT_TRUE(Seen.insert(Def.Name).second);
            // Quantities without a dimension must still carry "-", because the unit is printed in
            // the brackets of every header.
            EXPECT_STRNE(Def.Unit, "");
        }
    }
}

TEST(QuantityRegistry, UnknownNamesAreErrorsNamingTheClosestOnes)
{
    struct TCase {
        const char* Text;
        const char* Error;
    };
    // Suggestions cover a missing letter, wrong case and a part of a name, and they keep the
    // prefix that was typed. When the prefix is wrong or absent, both "0." and "last." are
    // offered. A number beyond 30 gets the permitted range instead of suggestions.
    const TCase Cases[] = {
        {"0.Velocty", "unknown quantity \"0.Velocty\"; did you mean 0.Velocity?"},
        {"last.brakepress", "unknown quantity \"last.brakepress\"; did you mean last.BrakePress?"},
        {"3.Couplers[3].Force",
         "unknown quantity \"3.Couplers[3].Force\"; did you mean 3.Couplers[1].Force, 3.Couplers[2].Force?"},
        {"2.CDist",
         "unknown quantity \"2.CDist\"; did you mean 2.Couplers[1].CDist, 2.Couplers[2].CDist?"},
        {"last.Press",
         "unknown quantity \"last.Press\"; did you mean last.PipePress, last.BrakePress, last.Compressor?"},
        {"driver.veldes", "unknown quantity \"driver.veldes\"; did you mean driver.VelDesired?"},
        {"SimTme", "unknown quantity \"SimTme\"; did you mean SimTime?"},
        {"lats.Velocity",
         "unknown quantity \"lats.Velocity\"; did you mean last.Velocity, 0.Velocity?"},
        {"Velocity", "unknown quantity \"Velocity\"; did you mean 0.Velocity, last.Velocity?"},
        {"31.Velocity", "unknown quantity \"31.Velocity\": vehicles are numbered 0 to 30, or last"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        TQuantity Q;
        const TResult Unknown = ResolveQuantity(C.Text, Q);
        EXPECT_EQ(Unknown.Code, TFailure::UnknownName);
        // Key carries the name exactly as typed, so a caller can point at it without taking the
        // message apart.
        EXPECT_EQ(Unknown.Key, C.Text);
        EXPECT_EQ(Unknown.Message, C.Error);
    }
    // Never more than three suggestions.
    TQuantity Q;
    // Many names contain "Force", so the limit really applies here. Three suggestions are
    // separated by two commas, and the rest of the message has none.
    const std::string Error = ResolveQuantity("0.Force", Q).Message;
    EXPECT_EQ(std::count(Error.begin(), Error.end(), ','), 2) << Error;
}

// A bench holding three vehicles, filled by hand.
class QuantityValueTest : public ::testing::Test {
protected:
    // Each vehicle gets its own values so that a read from the wrong one shows: vehicle 2 has
    // velocity 12 and Loc.X -40. The bench's position record is 0.25 m off the vehicle's own,
    // which tells "X" from "Loc.X".
    void SetUp() override
    {
        for (int I = 0; I < 3; ++I) {
            Bench.Train.Vehicles[I] = std::make_unique<TMoverParameters>();
            Bench.Train.Vehicles[I]->Velocity = 10.0 + I;
            Bench.Train.Vehicles[I]->Loc.X = -20.0 * I;
            Bench.Train.Locations[I].X = -20.0 * I + 0.25;
        }
        // The count decides which vehicles belong to the train and which one "last" means,
        // whatever else the array holds.
        Bench.Train.VehicleCount = 3;
        Bench.Train.SimTime = 1.5;
    }

    // Looks the name up afresh and reads the bench's present state. The result is empty when the
    // name is valid but has nothing to read. The check is an EXPECT because an ASSERT cannot be
    // used in a function that returns a value.
    std::optional<double> Read(const std::string& Name)
    {
        TQuantity Q;
        const TResult Resolved = ResolveQuantity(Name, Q);
        EXPECT_TRUE(Resolved) << Resolved.Message;
        return Q.Value(Bench.Train);
    }

    TForm1 Bench;
};

TEST_F(QuantityValueTest, ReadsTheBenchAsItIsNow)
{
    // The vehicles' own coupler forces are cleared by the motion pass; the
    // coupler quantities read the force pass.
    Bench.Train.Vehicles[2]->Couplers[1].Force = 0.0;
    // Indexed by vehicle, then coupler. The vehicle's own Force stays 0, so reading the wrong
    // source would give 0 instead of 1234.5.
    Bench.Train.PassForces[2][1] = 1234.5;
    Bench.Train.Vehicles[1]->Couplers[2].CDist = -0.015;
    Bench.Train.Vehicles[1]->Mains = true;
    // The highest pressure is put in the middle vehicle, so train.LastCylinder must return 0.3 and
    // not the 0.005 of the last vehicle.
    Bench.Train.Vehicles[1]->BrakePress = 0.3;
    Bench.Train.Vehicles[2]->BrakePress = 0.005;

    struct TCase {
        const char* Name;
        double Value;
    };
    // Flags read as 1 or 0. The values are compared exactly, since a quantity hands on the stored
    // number without any arithmetic.
    const TCase Cases[] = {
        {"0.Velocity", 10.0},
        {"2.Velocity", 12.0},
        {"last.Velocity", 12.0},
        {"1.X", -19.75},     // the bench's position record
        {"1.Loc.X", -20.0},  // the vehicle's own, one step behind
        {"last.Couplers[1].Force", 1234.5},
        {"1.Couplers[2].CDist", -0.015},
        {"1.Mains", 1.0},
        {"0.Mains", 0.0},
        {"SimTime", 1.5},
        {"train.LastCylinder", 0.3},
        {"train.BrakesReleased", 0.0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::optional<double> Value = Read(C.Name);
        EXPECT_TRUE(Value.has_value());
        if (!Value.has_value()) continue;
        EXPECT_EQ(*Value, C.Value);
    }
    // Released once every cylinder is below 0.01 MPa.
    Bench.Train.Vehicles[1]->BrakePress = 0.0099;
    // 0.0099 lies just under the limit and the 0.005 of vehicle 2 is lower still, so no cylinder
    // holds the flag back. An empty result would also fail, as it never equals a number.
    EXPECT_EQ(Read("train.BrakesReleased"), 1.0);
}

// The check after every motion pass reads the running values directly:
// every real of the registry, of every vehicle, must be among them.
TEST_F(QuantityValueTest, EveryRealQuantityCountsInTheFinitenessCheck)
{
    using TPlace = double* (*)(TForm1 & Bench, int Vehicle);
    // Quantities with no member pointer in their definition need an entry here. Each function
    // returns the address of the stored double behind the quantity, so the test can overwrite it.
    // Bench quantities ignore the vehicle number.
    const std::map<std::string, TPlace> Others = {
        {"X", [](TForm1& B, int I) { return &B.Train.Locations[I].X; }},
        {"Loc.X", [](TForm1& B, int I) { return &B.Train.Vehicles[I]->Loc.X; }},
        {"Loc.Y", [](TForm1& B, int I) { return &B.Train.Vehicles[I]->Loc.Y; }},
        {"Couplers[1].Force", [](TForm1& B, int I) { return &B.Train.PassForces[I][1]; }},
        {"Couplers[2].Force", [](TForm1& B, int I) { return &B.Train.PassForces[I][2]; }},
        {"Couplers[1].CDist",
         [](TForm1& B, int I) { return &B.Train.Vehicles[I]->Couplers[1].CDist; }},
        {"Couplers[2].CDist",
         [](TForm1& B, int I) { return &B.Train.Vehicles[I]->Couplers[2].CDist; }},
        {"SimTime", [](TForm1& B, int) { return &B.Train.SimTime; }},
        {"Energy", [](TForm1& B, int) { return &B.Train.Energy; }},
        {"Radius", [](TForm1& B, int) { return &B.Train.BenchGeometry.Radius; }},
        // the train's highest cylinder: a cylinder that is no number shows
        {"train.LastCylinder", [](TForm1& B, int) { return &B.Train.Vehicles[0]->BrakePress; }},
    };
    // The untouched bench has to pass first, otherwise the failures expected below would prove
    // nothing.
    ASSERT_TRUE(RunningValuesFinite(Bench.Train));
    const double Poisons[] = {std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    // Driver quantities are not tried, as this fixture has no driver.
    for (const TQuantityScope Scope : {TQuantityScope::Vehicle, TQuantityScope::Bench}) {
        for (const TQuantityDef& Def : QuantityDefs(Scope)) {
            SCOPED_TRACE(Def.Name);
            if (Def.AlwaysFinite) continue;
            const auto Other = Others.find(Def.Name);
            // Stops the test before the end iterator could be used below. It also means that a new
            // real quantity without a member pointer fails here until it is added to Others or
            // marked AlwaysFinite.
            ASSERT_TRUE(Def.Real != nullptr || Other != Others.end())
                << "a real the check does not know";
            // Vehicle quantities are tried on all three vehicles, so a check that looked only at
            // the first would be caught. Bench quantities are tried once.
            for (int Vehicle = 0; Vehicle < (Scope == TQuantityScope::Vehicle ? 3 : 1); ++Vehicle) {
                // Def.Real is a pointer to a member of the vehicle, so applying it to a vehicle
                // gives the very double the quantity reads.
                double* const Place = Def.Real != nullptr
                                          ? &((*Bench.Train.Vehicles[Vehicle]).*Def.Real)
                                          : Other->second(Bench, Vehicle);
                const double Kept = *Place;
                for (const double Poison : Poisons) {
                    *Place = Poison;
                    // This first proves that the spoilt place is the one the quantity reads.
                    // Without it, a wrong entry in Others could pass unnoticed.
                    EXPECT_FALSE(std::isfinite(Def.Get(Bench.Train, Vehicle)));
                    EXPECT_FALSE(RunningValuesFinite(Bench.Train)) << "vehicle " << Vehicle;
                }
                *Place = Kept;
                // The old value must make the check pass again, or a leftover would make every
                // later expected failure true for the wrong reason.
                EXPECT_TRUE(RunningValuesFinite(Bench.Train));
            }
        }
    }
}

TEST_F(QuantityValueTest, LastFollowsTheTrainAndMissingValuesAreEmpty)
{
    // Resolved once and read twice: "last" is worked out at each read, so the same quantity gives
    // 12 with three vehicles and 11 with two.
    TQuantity Last;
    ASSERT_TRUE(ResolveQuantity("last.Velocity", Last));
    EXPECT_EQ(Last.Value(Bench.Train), 12.0);
    Bench.Train.VehicleCount = 2;
    EXPECT_EQ(Last.Value(Bench.Train), 11.0);

    // Vehicle 2 still exists in the array at this point, but the count is now 2, so its value is
    // no longer offered.
    EXPECT_FALSE(Read("2.Velocity").has_value());  // beyond the train
    EXPECT_FALSE(Read("30.Velocity").has_value());
    // With no vehicles there is no last one either, and the read must come back empty instead of
    // using index -1.
    Bench.Train.VehicleCount = 0;
    EXPECT_FALSE(Read("last.Velocity").has_value());

    ASSERT_FALSE(Bench.Train.Driver);
    // The name still resolves without a driver; only the value is missing, and it appears as soon
    // as a driver exists.
    EXPECT_FALSE(Read("driver.VelDesired").has_value());
    Bench.Train.Driver = std::make_unique<TController>();
    Bench.Train.Driver->VelDesired = 60.0;
    EXPECT_EQ(Read("driver.VelDesired"), 60.0);
}

TEST(CsvNumbers, ReadBackExactly)
{
    // The list includes a fraction with no finite decimal form, the smallest positive double and
    // the largest, so a fixed number of digits would not pass.
    const double Values[] = {0.0,     0.02,   1.0 / 3.0,
                             -2.5e-7, 1e21,   123456789.125,
                             -0.0,    5e-324, std::numeric_limits<double>::max()};
    for (const double Value : Values) {
        SCOPED_TRACE(Value);
        const std::string Text = CsvNumber(Value);
        // A comma inside a number would split it into two cells.
        EXPECT_EQ(Text.find(','), std::string::npos);
        EXPECT_EQ(std::strtod(Text.c_str(), nullptr), Value);
    }
    // Reading back exactly is not enough: the text must also be short, with no trailing digits and
    // no point after a whole number.
    EXPECT_EQ(CsvNumber(0.02), "0.02");
    EXPECT_EQ(CsvNumber(3.0), "3");
}

TEST_F(QuantityValueTest, TraceWritesHeaderAndEachRowAtOnce)
{
    const TScratchDir Scratch(TScratchDir::Stay);
    const std::filesystem::path File = Scratch.Dir() / "trace.csv";
    std::vector<TQuantity> Quantities;
    // Vehicle 5 is beyond the three of this bench. Its name still resolves and gets a column,
    // whose cells stay empty.
    for (const char* Name : {"0.Velocity", "last.Couplers[1].Force", "5.Velocity"}) {
        TQuantity Q;
        const TResult Resolved = ResolveQuantity(Name, Q);
        ASSERT_TRUE(Resolved) << Resolved.Message;
        Quantities.push_back(Q);
    }
    TTrace Trace;
    // Open already writes the header, so the file is readable before the first row.
    ASSERT_TRUE(Trace.Open(File.string(), Quantities));
    EXPECT_EQ(ReadFile(File),
              "time [s],0.Velocity [m/s],last.Couplers[1].Force [N],5.Velocity [m/s]\n");

    std::string Expected = ReadFile(File);
    for (int Tick = 1; Tick <= 3; ++Tick) {
        Bench.Train.SimTime = 0.02 * Tick;
        Bench.Train.TickCount = Tick;
        Bench.Train.Vehicles[0]->Velocity = 0.1 * Tick;
        Bench.Train.PassForces[2][1] = -1000.0 * Tick;
        ASSERT_EQ(Trace.WriteRow(Bench.Train), FileOk);
        // The time is the tick's, in its shortest exact form.
        const char* Times[] = {"", "0.02", "0.04", "0.06"};
        // The row ends in a comma because the cell of vehicle 5 is empty. The numbers go through
        // CsvNumber as 0.1 * 3 is not exactly 0.3 in binary and would not match a typed literal.
        // Times has an unused entry 0 so that the tick can index it directly.
        Expected += std::string(Times[Tick]) + "," + CsvNumber(0.1 * Tick) + "," +
                    CsvNumber(-1000.0 * Tick) + ",\n";
        // The row is in the file before the trace is closed.
        EXPECT_EQ(ReadFile(File), Expected);
    }
    // Closing adds nothing to the file, as the comparison after it shows.
    EXPECT_EQ(Trace.Close(), FileOk);
    EXPECT_EQ(ReadFile(File), Expected);
}

TEST(TraceFile, CannotBeCreatedInAMissingDirectory)
{
    TTrace Trace;
    // The list of quantities is empty, so the missing directory is the only thing that can be
    // reported. The path comes back both in Key and in the message.
    const TResult Opened = Trace.Open("/nonexistent-dir/trace.csv", {});
    EXPECT_EQ(Opened.Code, TFailure::CannotOpen);
    EXPECT_EQ(Opened.Key, "/nonexistent-dir/trace.csv");
    EXPECT_EQ(Opened.Message, "cannot create trace file \"/nonexistent-dir/trace.csv\"");
    EXPECT_FALSE(Trace.IsOpen());
}

// -- the trace verb of the console --

using console_test::TRun;

// Writes the script into Dir and runs the console there, so relative names in a script, such as
// t.csv, and the log end up in the test's own directory.
TRun RunConsole(const std::filesystem::path& Dir, const std::string& Script)
{
    console_test::WriteFile(Dir / "run.txt", Script);
    return console_test::RunConsole("run.txt", "/dev/null", Dir);
}

// The macro is a string literal that joins with the one after it at compile time. The vehicle
// files are therefore found although the console runs in a scratch directory.
const std::string Vehicles = TORMOLA_SOURCE_DIR "/examples/vehicles/";

TEST(TraceVerb, RowsEqualTheLogAndTheDisplayOfTheSameTick)
{
    const TScratchDir Scratch(TScratchDir::Stay);
    const std::filesystem::path& Dir = Scratch.Dir();
    // Ten ticks pass before the trace starts, so row numbers and log lines differ by a known
    // offset. The first five quantities are given in the order of the log's columns, and the last
    // three are those the display shows.
    const std::string Script = "load " + Vehicles + "ElectricLoco.chk\n" + "load " + Vehicles +
                               "Coach.chk\n" + "load " + Vehicles + "Coach.chk\n" +
                               "start\n"
                               "press AI\n"
                               "tick 10\n"
                               "trace t.csv SimTime 0.BlockForce 0.dpMainValve 0.Acceleration"
                               " 0.Couplers[2].Force 0.X last.Couplers[1].Force driver.VelDesired\n"
                               "tick 1500\n"
                               "show lczas Label4 Label37 Label43\n";
    const TRun R = RunConsole(Dir, Script);
    ASSERT_EQ(R.Status, 0) << R.Err;

    const std::vector<std::string> Lines = Split(ReadFile(Dir / "t.csv"), '\n');
    // One header line and 1500 rows, one for each tick after the trace was opened.
    ASSERT_EQ(Lines.size(), 1501u);
    EXPECT_EQ(
        Lines[0],
        "time [s],SimTime [s],0.BlockForce [N],0.dpMainValve [MPa],0.Acceleration [m/s^2],"
        "0.Couplers[2].Force [N],0.X [m],last.Couplers[1].Force [N],driver.VelDesired [km/h]");

    // Row n of the trace is tick 10 + n: the same tick as line 10 + n of the
    // log, whose five values the first columns repeat.
    const std::vector<std::string> Log = Split(ReadFile(Dir / "log.dat"), '\n');
    // The log has no header and covers all 10 + 1500 ticks.
    ASSERT_EQ(Log.size(), 1510u);
    for (std::size_t Row = 1; Row < Lines.size(); ++Row) {
        const std::vector<std::string> Cells = Split(Lines[Row], ',');
        // The time column and the eight quantities. The driver exists because AI was pressed, so
        // the last cell is filled and Split does not drop it.
        ASSERT_EQ(Cells.size(), 9u) << Lines[Row];
        // The time column is the tick's count times 0.02 exactly; SimTime,
        // the sum of the steps, differs by rounding only.
        EXPECT_EQ(Cells[0], CsvNumber(static_cast<double>((10 + Row) * 20) / 1000));
        EXPECT_NEAR(std::strtod(Cells[0].c_str(), nullptr), std::strtod(Cells[1].c_str(), nullptr),
                    1e-9);
        std::string Expected;
        // Cell 0 is the time column, so the log's five values are cells 1 to 5. Each is followed
        // by a space, and a further space and a carriage return end the line, since Split removes
        // only the newline.
        for (std::size_t C = 1; C <= 5; ++C)
            Expected += RealToExp23(std::strtod(Cells[C].c_str(), nullptr)) + " ";
        Expected += " \r";
        // Log is indexed from 0, so tick 11, the first row, is Log[10]. The ASSERT stops at the
        // first difference instead of reporting up to 1500 of them.
        ASSERT_EQ(Log[Row + 9], Expected) << "row " << Row;
    }

    // The last row is the display of the last tick.
    const std::vector<std::string> Last = Split(Lines.back(), ',');
    // Formats a cell of the last row as the display does, after dividing it by Scale. A force in
    // newtons needs 1000 to become kN.
    const auto R8 = [&](std::size_t Cell, double Scale) {
        return RealToStr(std::strtod(Last[Cell].c_str(), nullptr) / Scale, 0);
    };
    // Cell 0 is the time, 6 the position of vehicle 0, 7 the last vehicle's front coupler force
    // and 8 the driver's desired speed.
    EXPECT_EQ(R.Out, "lczas\t" + R8(0, 1) + " s\n" + "Label4\t" + R8(6, 1) + " m\n" + "Label37\t" +
                         R8(7, 1000) + " kN\n" + "Label43\t" + R8(8, 1) + " km/h\n");
}

TEST(TraceVerb, ScriptErrors)
{
    struct TCase {
        const char* Line;
        const char* Error;
    };
    const TCase Cases[] = {
        {"trace t.csv 0.Velocty",
         "tormola-console: line 5: unknown quantity \"0.Velocty\"; did you mean 0.Velocity?\n"},
        {"trace t.csv", "tormola-console: line 5: trace takes FILE [every N] QUANTITY ...\n"},
        {"trace t.csv every 10",
         "tormola-console: line 5: trace takes FILE [every N] QUANTITY ...\n"},
        {"trace t.csv every 0 0.X",
         "tormola-console: line 5: malformed trace interval \"0\": every takes a count of ticks from 1\n"},
        {"trace t.csv every ten 0.X",
         "tormola-console: line 5: malformed trace interval \"ten\": every takes a count of ticks from 1\n"},
        {"trace t.csv 3.Velocity",
         "tormola-console: line 5: no vehicle 3 in the train (\"3.Velocity\")\n"},
        {"trace no-such-dir/t.csv 0.Velocity",
         "tormola-console: line 5: cannot create trace file \"no-such-dir/t.csv\"\n"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Line);
        const TScratchDir Scratch(TScratchDir::Stay);
        const std::filesystem::path& Dir = Scratch.Dir();
        const std::string Script = "load " + Vehicles + "ElectricLoco.chk\n" + "load " + Vehicles +
                                   "Coach.chk\n" +
                                   "start\n"
                                   "tick 1\n" +
                                   C.Line +
                                   "\n"
                                   "tick 1\n";
        const TRun R = RunConsole(Dir, Script);
        EXPECT_EQ(R.Status, 2);
        // Only the beginning is compared, so anything printed after the expected message does not
        // matter; a failure shows the whole text.
        EXPECT_EQ(R.Err.substr(0, std::string(C.Error).size()), C.Error) << R.Err;
    }
}

}  // namespace
