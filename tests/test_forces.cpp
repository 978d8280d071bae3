// The in-train force report: peaks and their times, gaps, the table and the
// CSV, and the report of an automatic run of the test track.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console_test_util.h"
#include <cmath>

#include "forces.h"
#include "unit1.h"

using namespace tormola;

namespace {

// One tick as the force pass leaves it for a train of three vehicles.
struct TTickCase {
    double SimTime;         // s, a whole number of 20 ms ticks
    double Force1, Force2;  // N on the front couplers of vehicles 1 and 2
    double Gap1, Gap2;      // m, gaps measured by the rear couplers of vehicles 0 and 1
};

// A bench holding three vehicles, filled by hand with force-pass values.
class InTrainForcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int I = 0; I < 3; ++I) Bench.Train.Vehicles[I] = std::make_unique<TMoverParameters>();
        Bench.Train.VehicleCount = 3;
    }

    void Tick(const TTickCase& T)
    {
        Bench.Train.SimTime = T.SimTime;
        // The report's times are the tick's: its count times the interval.
        Bench.Train.TickCount = std::llround(T.SimTime * 1000 / Bench.Train.TimerIntervalMs);
        Bench.Train.PassForces[1][1] = T.Force1;
        Bench.Train.PassForces[2][1] = T.Force2;
        // The mirrored forces on the vehicles ahead, as the force pass writes them.
        Bench.Train.PassForces[0][2] = -T.Force1;
        Bench.Train.PassForces[1][2] = -T.Force2;
        Bench.Train.Vehicles[0]->Couplers[2].CDist = T.Gap1;
        Bench.Train.Vehicles[1]->Couplers[2].CDist = T.Gap2;
        // The rear vehicles' front couplers take the mirrored force without
        // measuring the gap again: their gaps are left behind.
        Bench.Train.Vehicles[1]->Couplers[1].CDist = 0.5;
        Bench.Train.Vehicles[2]->Couplers[1].CDist = -0.5;
        Bench.Train.InTrainForces.Record(Bench.Train);
    }

    TForm1 Bench;
};

TEST_F(InTrainForcesTest, KeepsPeaksWithTheTimeTheyWereFirstReached)
{
    const TTickCase Ticks[] = {
        {0.02, 1000.0, 500.0, 0.001, 0.0005},   {0.04, 3000.0, -200.0, 0.003, -0.0002},
        {0.06, 3000.0, -800.0, 0.002, -0.0010},  // equal tension: its time stays
        {0.08, -4000.0, 100.0, -0.004, 0.0001}, {0.10, 2000.0, -700.0, 0.001, -0.0008},
    };
    for (const TTickCase& T : Ticks) Tick(T);

    struct TExpected {
        double PeakTension, PeakTensionTime, PeakCompression, PeakCompressionTime;
        double MaxStretch, MaxCompression;
    };
    const TExpected Expected[] = {
        {3000.0, 0.04, 4000.0, 0.08, 0.003, 0.004},
        {500.0, 0.02, 800.0, 0.06, 0.0005, 0.0010},
    };
    const std::vector<TCouplingExtremes>& Couplings = Bench.Train.InTrainForces.Couplings();
    ASSERT_EQ(Couplings.size(), 2u);
    for (std::size_t K = 0; K < Couplings.size(); ++K) {
        SCOPED_TRACE("coupling " + std::to_string(K + 1));
        const TCouplingExtremes& C = Couplings[K];
        const TExpected& E = Expected[K];
        EXPECT_DOUBLE_EQ(C.PeakTension, E.PeakTension);
        EXPECT_DOUBLE_EQ(C.PeakTensionTime, E.PeakTensionTime);
        EXPECT_DOUBLE_EQ(C.PeakCompression, E.PeakCompression);
        EXPECT_DOUBLE_EQ(C.PeakCompressionTime, E.PeakCompressionTime);
        EXPECT_DOUBLE_EQ(C.MaxStretch, E.MaxStretch);
        EXPECT_DOUBLE_EQ(C.MaxCompression, E.MaxCompression);
    }
}

TEST_F(InTrainForcesTest, OneCouplingFewerThanVehicles)
{
    struct TCountCase {
        int VehicleCount;
        std::size_t Couplings;
    };
    const TCountCase Cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {MaxVehicles, MaxVehicles - 1}};
    for (const TCountCase& C : Cases) {
        SCOPED_TRACE(C.VehicleCount);
        TForm1 Fresh;
        for (int I = 0; I < C.VehicleCount; ++I)
            Fresh.Train.Vehicles[I] = std::make_unique<TMoverParameters>();
        Fresh.Train.VehicleCount = C.VehicleCount;
        Fresh.Train.InTrainForces.Record(Fresh.Train);
        EXPECT_EQ(Fresh.Train.InTrainForces.Couplings().size(), C.Couplings);
    }
}

TEST_F(InTrainForcesTest, TableAndCsvShowOneRowPerCoupling)
{
    Tick({1.5, 12345.678, -250.0, 0.0123456, -0.00125});
    Tick({2.26, -98750.0, 400.0, -0.03, 0.002});

    EXPECT_EQ(Bench.Train.InTrainForces.Table(),
              "coupling vehicles peak tension [kN] time [s] peak compression [kN] time [s]"
              " max stretch [m] max compression [m]\n"
              "       1      0-1            12.346     1.50                98.750     2.26"
              "         0.01235             0.03000\n"
              "       2      1-2             0.400     2.26                 0.250     1.50"
              "         0.00200             0.00125\n");
    EXPECT_EQ(Bench.Train.InTrainForces.Csv(),
              "coupling,peak tension [kN],peak tension time [s],peak compression [kN],"
              "peak compression time [s],max stretch [m],max compression [m]\n"
              "1,12.345678,1.5,98.75,2.26,0.0123456,0.03\n"
              "2,0.4,2.26,0.25,1.5,0.002,0.00125\n");
}

TEST_F(InTrainForcesTest, NoTickNoRows)
{
    const std::string Csv = Bench.Train.InTrainForces.Csv();
    EXPECT_EQ(Csv.find('\n'), Csv.size() - 1);  // the header alone
    const std::string Table = Bench.Train.InTrainForces.Table();
    EXPECT_EQ(Table.find('\n'), Table.size() - 1);
}

// -- the report of a run of the console --

std::vector<std::vector<double>> ReadCsvRows(const std::filesystem::path& File, std::string& Header)
{
    std::ifstream In(File);
    std::getline(In, Header);
    std::vector<std::vector<double>> Rows;
    std::string Line;
    while (std::getline(In, Line)) {
        std::vector<double> Row;
        std::stringstream Cells(Line);
        std::string Cell;
        while (std::getline(Cells, Cell, ',')) Row.push_back(std::strtod(Cell.c_str(), nullptr));
        Rows.push_back(Row);
    }
    return Rows;
}

// A console run of its own in a scratch folder.
class ConsoleRun {
public:
    int Run(const std::string& Script)
    {
        console_test::WriteFile(Dir / "run.txt", Script);
        return console_test::RunConsole("run.txt", "/dev/null", Dir).Status;
    }
    std::string Text(const std::string& Name) const
    {
        return bench_test::ReadWholeFile(Dir / Name);
    }

    TScratchDir Scratch{TScratchDir::Stay};
    const std::filesystem::path Dir = Scratch.Dir();
};

const std::string Vehicles = TORMOLA_SOURCE_DIR "/examples/vehicles/";

TEST(InTrainForcesRun, AutomaticRunPullsWhileStartingAndPushesWhileBrakingForTheStop)
{
    ConsoleRun Console;
    std::string Script = "load " + Vehicles + "ElectricLoco.chk\n";
    for (int I = 0; I < 5; ++I) Script += "load " + Vehicles + "Coach.chk\n";
    Script +=
        "start\n"
        "press AI\n"
        "trace run.csv 0.Velocity 0.TractionForce 1.Couplers[1].Force"
        " 0.Couplers[2].CDist 0.X 0.BrakeCtrlPos driver.VelNext 0.FuseFlag 0.SlipFlag\n"
        "tick 20000\n"
        "forces forces.csv\n"
        "forces\n";
    ASSERT_EQ(Console.Run(Script), 0) << Console.Text("err.txt");

    std::string Header;
    const std::vector<std::vector<double>> Report = ReadCsvRows(Console.Dir / "forces.csv", Header);
    ASSERT_EQ(Report.size(), 5u);
    const std::vector<std::vector<double>> Run = ReadCsvRows(Console.Dir / "run.csv", Header);
    ASSERT_EQ(Run.size(), 20000u);
    enum { Time, Velocity, Traction, Force1, Gap1, X, BrakeHandle, VelNext, Fuse, Slip, Columns };
    for (const std::vector<double>& R : Run) ASSERT_EQ(R.size(), static_cast<std::size_t>(Columns));
    // The trace row of the tick at simulated time At.
    const auto RowAt = [&](double At) {
        const auto Row = std::find_if(Run.begin(), Run.end(),
                                      [&](const std::vector<double>& R) { return R[Time] == At; });
        EXPECT_NE(Row, Run.end()) << "no tick at " << At;
        return Row == Run.end() ? std::vector<double>(Columns, 0.0) : *Row;
    };

    // A clean run: the overload relay never trips and the wheels never slip.
    for (const std::vector<double>& R : Run) {
        ASSERT_EQ(R[Fuse], 0.0) << "overload relay tripped at " << R[Time] << " s";
        ASSERT_EQ(R[Slip], 0.0) << "wheel slip at " << R[Time] << " s";
    }
    // The driver takes the stop announced for 3600 m, then applies the train
    // brake; the train comes to stand at the stop.
    const auto Announced = std::find_if(
        Run.begin(), Run.end(), [&](const std::vector<double>& R) { return R[VelNext] == 0.0; });
    ASSERT_NE(Announced, Run.end()) << "the stop was never announced";
    const auto Braking = std::find_if(
        Announced, Run.end(), [&](const std::vector<double>& R) { return R[BrakeHandle] > 0.0; });
    ASSERT_NE(Braking, Run.end()) << "the train brake was never applied for the stop";
    EXPECT_EQ(Run.back()[Velocity], 0.0);
    EXPECT_NEAR(Run.back()[X], 3600.0, 20.0);

    for (std::size_t K = 0; K < Report.size(); ++K) {
        SCOPED_TRACE("coupling " + std::to_string(K + 1));
        const std::vector<double>& Row = Report[K];
        ASSERT_EQ(Row.size(), 7u);
        EXPECT_EQ(Row[0], static_cast<double>(K + 1));
        const double Tension = Row[1], TensionTime = Row[2];
        const double Compression = Row[3], CompressionTime = Row[4];
        EXPECT_GT(Tension, 0.0);
        EXPECT_GT(Compression, 0.0);
        // Tension peaks while the locomotive pulls the train up to the first
        // limit of 60 km/h, long before the stop is announced.
        const std::vector<double> AtTension = RowAt(TensionTime);
        EXPECT_GT(AtTension[Traction], 0.0);
        EXPECT_GT(AtTension[Velocity], 0.0);
        EXPECT_LT(AtTension[Velocity], 60 / 3.6);
        EXPECT_LT(TensionTime, (*Announced)[Time]);
        // Compression peaks while the locomotive does not pull: the coaches
        // run up against it when it brakes (the pipe is vented at the
        // locomotive, which brakes first) or when the driver cuts the power
        // at the train's speed; never while it pulls or the relay steps.
        const std::vector<double> AtCompression = RowAt(CompressionTime);
        EXPECT_EQ(AtCompression[Traction], 0.0);
        EXPECT_GT(CompressionTime, TensionTime);
        // A stretched coupling and compressed buffers both occurred.
        EXPECT_GT(Row[5], 0.0);
        EXPECT_GT(Row[6], 0.0);
    }

    // The report of the first coupling holds the extremes of its trace.
    double MaxForce = 0, MinForce = 0, MaxGap = 0, MinGap = 0;
    for (const std::vector<double>& R : Run) {
        MaxForce = std::max(MaxForce, R[Force1]);
        MinForce = std::min(MinForce, R[Force1]);
        MaxGap = std::max(MaxGap, R[Gap1]);
        MinGap = std::min(MinGap, R[Gap1]);
    }
    EXPECT_DOUBLE_EQ(Report[0][1], MaxForce / 1000);
    EXPECT_DOUBLE_EQ(Report[0][3], -MinForce / 1000);
    EXPECT_DOUBLE_EQ(Report[0][5], MaxGap);
    EXPECT_DOUBLE_EQ(Report[0][6], -MinGap);

    // The table printed by the bare verb: a header and the same five rows.
    const std::vector<std::string> Table = [&] {
        std::vector<std::string> Lines;
        std::stringstream In(Console.Text("out.txt"));
        for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);
        return Lines;
    }();
    ASSERT_EQ(Table.size(), 6u);
    for (std::size_t K = 1; K < Table.size(); ++K) {
        SCOPED_TRACE(Table[K]);
        std::stringstream Cells(Table[K]);
        std::size_t Coupling = 0;
        std::string Pair;
        double PeakTension = 0;
        Cells >> Coupling >> Pair >> PeakTension;
        EXPECT_EQ(Coupling, K);
        EXPECT_EQ(Pair, std::to_string(K - 1) + "-" + std::to_string(K));
        EXPECT_NEAR(PeakTension, Report[K - 1][1], 0.0005);
    }
}

}  // namespace
