// scripts/sweep: a scenario over a grid of a vehicle file's value and the
// number of wagons, each run in its own folder, the results gathered; the
// same runs set up as a job list and gathered afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace {

const std::string Sweep = TORMOLA_SOURCE_DIR "/scripts/sweep";
const std::string Vehicles = TORMOLA_SOURCE_DIR "/examples/vehicles/";

std::string ReadFile(const std::filesystem::path& File)
{
    std::ifstream In(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

std::vector<std::vector<std::string>> ReadCsv(const std::filesystem::path& File)
{
    std::vector<std::vector<std::string>> Rows;
    std::istringstream Lines(ReadFile(File));
    std::string Line;
    while (std::getline(Lines, Line)) {
        std::vector<std::string> Cells;
        std::istringstream In(Line);
        std::string Cell;
        while (std::getline(In, Cell, ',')) Cells.push_back(Cell);
        Rows.push_back(Cells);
    }
    return Rows;
}

int Shell(const std::string& Command)
{
    return std::system((Command + " > sweep.out 2>&1").c_str());
}

class SweepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The locomotive with one coach; the sweep sets the coaches.
        std::ofstream(Scratch.Dir() / "scenario.txt") << "edit1 7\n"
                                                         "load "
                                                      << Vehicles
                                                      << "ElectricLoco.chk\n"
                                                         "load "
                                                      << Vehicles
                                                      << "Coach.chk\n"
                                                         "start\n"
                                                         "press AI\n"
                                                         "tick 1500\n"
                                                         "close\n";
    }

    std::string Command(const std::string& Options) const
    {
        return Sweep + " --console " TORMOLA_CONSOLE " " + Options +
               " scenario.txt wagons=1,3 Coach.chk:M=30000,60000 -- 0.Velocity";
    }

    TScratchDir Scratch;
};

TEST_F(SweepTest, EveryCombinationRunsInItsFolderWithItsResult)
{
    ASSERT_EQ(Shell(Command("-o out -j 4")), 0) << ReadFile("sweep.out");
    const auto Rows = ReadCsv("out/results.csv");
    ASSERT_EQ(Rows.size(), 5u) << ReadFile("out/results.csv");
    const std::vector<std::string> Header = {
        "run",     "wagons",     "Coach.chk:M",      "exit status",      "time [s]",
        "0.X [m]", "last.X [m]", "0.Velocity [m/s]", "peak tension [kN]"};
    for (std::size_t I = 0; I < Header.size(); ++I) EXPECT_EQ(Rows[0][I], Header[I]);
    const char* const Grid[4][3] = {{"run-0001", "1", "30000"},
                                    {"run-0002", "1", "60000"},
                                    {"run-0003", "3", "30000"},
                                    {"run-0004", "3", "60000"}};
    for (int I = 0; I < 4; ++I) {
        SCOPED_TRACE(Grid[I][0]);
        const auto& Row = Rows[I + 1];
        ASSERT_EQ(Row.size(), Rows[0].size());
        EXPECT_EQ(Row[0], Grid[I][0]);
        EXPECT_EQ(Row[1], Grid[I][1]);
        EXPECT_EQ(Row[2], Grid[I][2]);
        EXPECT_EQ(Row[3], "0");
        EXPECT_NEAR(std::stod(Row[4]), 30.0, 1e-9);  // 1500 ticks
        // The run's own copy of the coach, with the value in place.
        const std::string Coach = ReadFile(std::filesystem::path("out") / Row[0] / "Coach.chk");
        EXPECT_NE(Coach.find(std::string(" M=") + Grid[I][2] + " "), std::string::npos);
        EXPECT_NE(ReadFile(std::filesystem::path("out") / Row[0] / "forces.csv").find("coupling,"),
                  std::string::npos);
    }
    // A train of three coaches ends further behind its locomotive.
    EXPECT_LT(std::stod(Rows[3][6]) + 20, std::stod(Rows[1][6]));
}

TEST_F(SweepTest, JobListRunsAnywhereAndIsGatheredAfterwards)
{
    ASSERT_EQ(Shell(Command("-o out --prepare")), 0) << ReadFile("sweep.out");
    const std::string Jobs = ReadFile("out/jobs.txt");
    EXPECT_EQ(std::count(Jobs.begin(), Jobs.end(), '\n'), 4);
    EXPECT_FALSE(std::filesystem::exists("out/results.csv"));
    // The jobs, one after another, as a job array would run them.
    ASSERT_EQ(Shell("sh out/jobs.txt"), 0) << ReadFile("sweep.out");
    ASSERT_EQ(Shell(Sweep + " --gather -o out"), 0) << ReadFile("sweep.out");
    ASSERT_EQ(Shell(Command("-o again -j 1")), 0) << ReadFile("sweep.out");
    EXPECT_EQ(ReadCsv("out/results.csv").size(), 5u);
    // The same results however the runs were run.
    EXPECT_EQ(ReadCsv("out/results.csv"), ReadCsv("again/results.csv"));
}

// A protocol: its last tick line a tick until, kept as it is and traced to
// its end; the figures of its result lines gathered as further columns.
TEST(Sweep, TheResultsOfAProtocolAreGatheredAsColumns)
{
    TScratchDir Scratch;
    std::ofstream("protocol.txt") << "edit1 7\nload " << Vehicles << "ElectricLoco.chk\nload "
                                  << Vehicles
                                  << "Coach.chk\nstart\ntick 130\npress Mains\npress A+\n"
                                     "autorelay\ntick 50\npress N+\ntick 100\npress N+ 16\n"
                                     "result t0 Time\ntick until 0.SpeedKmh >= 30 max 20000\n"
                                     "result to_30 Time minus t0\nresult x 0.X\n";
    ASSERT_EQ(Shell(Sweep + " --console " TORMOLA_CONSOLE " -o out protocol.txt wagons=1,5"), 0)
        << ReadFile("sweep.out");
    const auto Rows = ReadCsv("out/results.csv");
    ASSERT_EQ(Rows.size(), 3u) << ReadFile("out/results.csv");
    const std::vector<std::string> Tail = {"t0", "to_30", "x"};
    ASSERT_EQ(Rows[0].size(), 12u + Tail.size()) << ReadFile("out/results.csv");
    EXPECT_TRUE(std::equal(Tail.begin(), Tail.end(), Rows[0].end() - 3));
    for (const auto& Row : {Rows[1], Rows[2]}) {
        ASSERT_EQ(Row.size(), Rows[0].size());
        EXPECT_EQ(Row[2], "0");  // exit status
        // The run's final row is the tick the condition held on: the time
        // and position of the results.
        EXPECT_NEAR(std::stod(Row[3]), std::stod(Row[12]) + std::stod(Row[13]), 1e-9);
        EXPECT_EQ(Row[4], Row[14]);
    }
    // Five coaches take longer to 30 km/h.
    EXPECT_GT(std::stod(Rows[2][13]), std::stod(Rows[1][13]));
}

TEST(Sweep, AxesThatCannotBeSweptAreErrors)
{
    TScratchDir Scratch;
    std::ofstream("scenario.txt") << "load " << Vehicles << "ElectricLoco.chk\nstart\ntick 10\n";
    const std::string Base = Sweep + " --console " TORMOLA_CONSOLE " -o out scenario.txt ";
    EXPECT_NE(Shell(Base + "Vmax=100"), 0);          // neither kind of axis
    EXPECT_NE(Shell(Base + "Coach.chk:M=1000"), 0);  // a file the scenario does not load
    EXPECT_NE(Shell(Base + "wagons=2"), 0);          // a scenario without wagons
    EXPECT_NE(ReadFile("sweep.out").find("loads no wagon"), std::string::npos)
        << ReadFile("sweep.out");
}

}  // namespace
