// The shipped scenarios, run the way a user runs them: from
// examples/scenarios, with the example vehicles beside them. Each run must end
// cleanly, keep its logs well formed and free of NaN and infinity, and show
// what it is there to show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console_test_util.h"

using namespace tormola;

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

// One scenario run in a scratch copy of examples/, with lines put in front
// of the scenario's own (a trace, the driver log switch).
struct TScenarioRun {
    TScratchDir Scratch{TScratchDir::Stay};
    fs::path Dir;  // the scratch copy's scenarios folder
    int Status = -1;
    std::string Out;
    std::string Err;

    TScenarioRun(const std::string& Scenario, const std::string& Prefix)
    {
        const fs::path& Root = Scratch.Dir();
        const fs::path Examples = fs::path(TORMOLA_SOURCE_DIR) / "examples";
        fs::copy(Examples / "vehicles", Root / "vehicles", fs::copy_options::recursive);
        fs::copy(Examples / "scenarios", Root / "scenarios", fs::copy_options::recursive);
        Dir = Root / "scenarios";
        console_test::WriteFile(Dir / "run.txt", Prefix + ReadBytes(Dir / (Scenario + ".txt")));
        const console_test::TRun Run = console_test::RunConsole("run.txt", "/dev/null", Dir);
        Status = Run.Status;
        Out = Run.Out;
        Err = Run.Err;
    }

    // Columns of a trace file, by header position; row 0 is the first tick.
    std::vector<std::vector<double>> Trace(const std::string& File) const
    {
        std::ifstream In(Dir / File);
        std::string Line;
        std::getline(In, Line);  // header
        std::vector<std::vector<double>> Rows;
        while (std::getline(In, Line)) {
            std::vector<double> Row;
            std::stringstream Cells(Line);
            std::string Cell;
            while (std::getline(Cells, Cell, ',')) Row.push_back(std::stod(Cell));
            Rows.push_back(Row);
        }
        return Rows;
    }
};

// Every line of a log ends in CR LF, has the expected length (0 = any) and
// holds no NaN or infinity; returns the number of lines.
int CheckLogLines(const std::string& Bytes, std::size_t Length)
{
    int Lines = 0;
    std::size_t Start = 0;
    while (Start < Bytes.size()) {
        const std::size_t End = Bytes.find("\r\n", Start);
        EXPECT_NE(End, std::string::npos) << "line " << Lines + 1 << " has no CR LF";
        if (End == std::string::npos) break;
        const std::string Line = Bytes.substr(Start, End - Start);
        if (Length != 0) {
            EXPECT_EQ(Line.size(), Length) << "line " << Lines + 1;
        }
        EXPECT_EQ(Line.find("Nan"), std::string::npos) << "line " << Lines + 1 << ": " << Line;
        EXPECT_EQ(Line.find("Inf"), std::string::npos) << "line " << Lines + 1 << ": " << Line;
        ++Lines;
        Start = End + 2;
    }
    return Lines;
}

}  // namespace

TEST(Scenarios, EveryScenarioRunsCleanWithWellFormedLogs)
{
    for (const char* Scenario :
         {"manual", "freight_loading", "automatic", "demo", "freight_start"}) {
        SCOPED_TRACE(Scenario);
        const TScenarioRun Run(Scenario, "driverlog on\n");
        EXPECT_EQ(Run.Status, 0) << Run.Err;
        EXPECT_EQ(Run.Err.find("message:"), std::string::npos) << Run.Err;
        EXPECT_GT(CheckLogLines(ReadBytes(Run.Dir / "log.dat"), 121), 1000);
        // The driver's log: its header, then its lines.
        EXPECT_GT(CheckLogLines(ReadBytes(Run.Dir / "lokomotywa.dat"), 0), 1);
    }
}

TEST(Scenarios, RunAfterRunTheLogsAreByteIdentical)
{
    // The same script and files give the same bytes in both logs and on the
    // console, whatever ran before in the process or on the machine.
    std::vector<std::string> Outputs[2];
    for (std::vector<std::string>& Output : Outputs) {
        const TScenarioRun Run("automatic", "driverlog on\n");
        ASSERT_EQ(Run.Status, 0) << Run.Err;
        for (const char* File : {"log.dat", "lokomotywa.dat", "out.txt"})
            Output.push_back(ReadBytes(Run.Dir / File));
    }
    EXPECT_FALSE(Outputs[0][0].empty());
    EXPECT_TRUE(Outputs[0] == Outputs[1]) << "the runs differ";
}

TEST(Scenarios, ManualRunAcceleratesHoldsItsSpeedAndBrakesToAStop)
{
    const TScenarioRun Run("manual", "trace run.csv 0.SpeedKmh 0.MainCtrlPos 0.BrakeCtrlPos\n");
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    const auto Rows = Run.Trace("run.csv");
    ASSERT_FALSE(Rows.empty());
    const auto Braking = std::find_if(Rows.begin(), Rows.end(),
                                      [](const std::vector<double>& R) { return R[3] > 0; });
    ASSERT_NE(Braking, Rows.end()) << "the train brake is never applied";
    // The power comes off just before the brake: the last tick with the main
    // controller up. Over the 20 s before it the speed must have settled.
    std::size_t PowerOff = static_cast<std::size_t>(Braking - Rows.begin());
    while (PowerOff > 0 && Rows[PowerOff - 1][2] == 0) --PowerOff;
    const std::size_t TwentySeconds = 1000;
    ASSERT_GT(PowerOff, 2 * TwentySeconds);
    const double SpeedAtPowerOff = Rows[PowerOff - 1][1];
    const double SpeedBefore = Rows[PowerOff - 1 - TwentySeconds][1];
    EXPECT_GT(SpeedAtPowerOff, 50.0);
    EXPECT_LT(SpeedAtPowerOff - SpeedBefore, 2.5) << "no steady speed before the power came off";
    EXPECT_GT(SpeedAtPowerOff - SpeedBefore, -2.5);
    // Standing at the end, with the brake still applied.
    EXPECT_EQ(Rows.back()[1], 0.0);
    EXPECT_GT(Rows.back()[3], 0.0);
}

TEST(Scenarios, AutomaticRunStandsAtTheAnnouncedStop)
{
    const TScenarioRun Run("automatic", "trace run.csv 0.X 0.SpeedKmh driver.CurrentOrder\n");
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    const auto Rows = Run.Trace("run.csv");
    ASSERT_FALSE(Rows.empty());
    const std::vector<double>& End = Rows.back();
    EXPECT_EQ(End[2], 0.0);
    // The driver counts itself arrived once it stands with its front within
    // 1.2 x 50 m of the stop (less half the locomotive's 16.5 m and 0.5 m),
    // and never runs past it.
    EXPECT_GE(End[1], 3600.0 - 60.0 - 8.25 - 0.5);
    EXPECT_LE(End[1], 3600.0 - 8.25);
    EXPECT_EQ(End[3], 4.0);  // still obeying the train order, held with limit 0
}

// What `make run` prints reads as a story: a headline with the train, the
// driver and the track, one line a moment with named figures and their
// units, and the force report.
TEST(Scenarios, TheDemoTellsItsRun)
{
    const TScenarioRun Run("demo", "");
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    EXPECT_EQ(Run.Err, "");
    const std::vector<std::string> Lines = console_test::LinesOf(Run.Out);
    ASSERT_GT(Lines.size(), 12u);
    EXPECT_EQ(Lines[0].rfind("Tormola demo", 0), 0u);
    EXPECT_NE(Lines[1].find("train   ElectricLoco Coach Coach Coach"), std::string::npos)
        << Lines[1];
    EXPECT_NE(Lines[2].find("driver"), std::string::npos);
    EXPECT_NE(Lines[3].find("track"), std::string::npos);
    const std::regex Moment(
        "[a-z ]+ t=[0-9]+\\.[0-9] s  x=[0-9]+\\.[0-9] m  v=[0-9]+\\.[0-9] km/h.*");
    std::size_t Moments = 0;
    for (const std::string& Line : Lines) Moments += std::regex_match(Line, Moment) ? 1 : 0;
    EXPECT_GE(Moments, 7u) << Run.Out;
    // No raw display texts: every figure is named.
    EXPECT_EQ(Run.Out.find('\t'), std::string::npos) << Run.Out;
    EXPECT_NE(Run.Out.find("\ncoupling vehicles peak tension [kN]"), std::string::npos);
}

// The value of Key ("M=") on the line of a characteristics file that
// begins with Section ("Param.").
double ChkValue(const fs::path& File, const std::string& Section, const std::string& Key)
{
    std::ifstream In(File, std::ios::binary);
    std::string Line;
    while (std::getline(In, Line, '\n')) {
        if (Line.rfind(Section, 0) != 0) continue;
        const std::size_t At = Line.find(" " + Key);
        if (At != std::string::npos) return std::stod(Line.substr(At + 1 + Key.size()));
    }
    ADD_FAILURE() << Key << " not found in " << File;
    return 0.0;
}

TEST(Scenarios, FreightStartSlipsThenCatchesTheRailAndTheRailGetsLessThanTheLineGives)
{
    const TScenarioRun Run("freight_start",
                           "trace run.csv 0.SpeedKmh 0.WheelRevs 0.TractionForce 0.SlipFlag "
                           "0.SandFlag 0.MotorPower 0.FuseFlag\n");
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    const auto Rows = Run.Trace("run.csv");
    ASSERT_FALSE(Rows.empty());
    enum { Time, SpeedKmh, WheelRevs, Traction, Slip, Sand, Power, Fuse };
    const fs::path Loco = Run.Dir.parent_path() / "vehicles" / "FreightLoco.chk";
    const double Mass = ChkValue(Loco, "Param.", "M=");
    const double Diameter = ChkValue(Loco, "Wheels:", "D=");
    const double Friction = 0.15;  // the bench's track
    const double Dt = 0.02;

    double RailWork = 0.0, Drawn = 0.0;
    double FirstSlip = -1.0, LastSlip = -1.0;
    for (const std::vector<double>& R : Rows) {
        ASSERT_EQ(R[Fuse], 0.0) << "overload relay tripped at " << R[Time] << " s";
        const double Velocity = R[SpeedKmh] / 3.6;
        double RailForce = R[Traction];
        if (R[Slip] != 0.0) {
            if (FirstSlip < 0) FirstSlip = R[Time];
            LastSlip = R[Time];
            // While the wheels slip the rail takes the sliding force.
            const double Adhesion = Friction * (R[SpeedKmh] + 100) / (R[SpeedKmh] + 50) *
                                    (R[Sand] != 0.0 ? 1.8 : 1.0);
            RailForce = Adhesion * Mass * 9.81 / 2;
            const double Surface = std::numbers::pi * R[WheelRevs] * Diameter;
            EXPECT_LE(Surface, 2 * Velocity + 5) << "at " << R[Time] << " s";
        }
        RailWork += RailForce * Velocity * Dt;
        Drawn += R[Power] * Dt;
    }
    // The start without sand slips; the slip is over within a second of the
    // sand, and no later one follows.
    ASSERT_GT(FirstSlip, 0.0) << "the start never slipped";
    EXPECT_LT(LastSlip - FirstSlip, 10.0);
    const auto Sanded = std::find_if(Rows.begin(), Rows.end(),
                                     [](const std::vector<double>& R) { return R[Sand] != 0.0; });
    ASSERT_NE(Sanded, Rows.end());
    EXPECT_LE(LastSlip, (*Sanded)[Time] + 1.0);
    EXPECT_GT(Rows.back()[Time] - LastSlip, 200.0);
    EXPECT_EQ(Rows.back()[SpeedKmh], 0.0);
    EXPECT_GT(Drawn, 100e6);
    EXPECT_LT(RailWork, Drawn);
}

TEST(Scenarios, FreightWagonIsLoadedToItsCapacityAtStandstill)
{
    const TScenarioRun Run("freight_loading", "");
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    // The scenario traces the wagon's load, its status and its speed.
    const auto Rows = Run.Trace("freight_loading.csv");
    ASSERT_FALSE(Rows.empty());
    EXPECT_EQ(Rows.front()[1], 0.0);
    double Previous = 0.0;
    for (const std::vector<double>& R : Rows) {
        EXPECT_GE(R[1], Previous);
        EXPECT_EQ(R[3], 0.0);
        Previous = R[1];
    }
    EXPECT_EQ(Rows.back()[1], 66.0);  // 60 t and the 10 % overload share
    EXPECT_EQ(Rows.back()[2], 0.0);   // the command is done
}
