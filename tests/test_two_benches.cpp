// Benches in one process are apart: each has its own random source, its
// own switches and its own log folder, so two of them stepping their trains
// in two threads at once write the logs two console runs write.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "console_test_util.h"
#include "unit1.h"

using namespace tormola;

namespace {

namespace fs = std::filesystem;

const std::string VehicleDir = std::string(TORMOLA_SOURCE_DIR) + "/examples/vehicles/";

// A train: the locomotive and its coaches, coupled with Coupling, handed to
// the automatic driver and run for Ticks ticks with both logs.
struct TTrainRun {
    std::string Coupling;
    std::string Locomotive;
    int Coaches;
    int Ticks;
    bool FailuresOff;

    std::string Script() const
    {
        std::string Text = "edit1 " + Coupling + "\ndriverlog on\n";
        if (FailuresOff) Text += "failures off\n";
        Text += "load " + VehicleDir + Locomotive + ".chk\n";
        for (int I = 0; I < Coaches; ++I) Text += "load " + VehicleDir + "Coach.chk\n";
        return Text + "start\npress AI\ntick " + std::to_string(Ticks) + "\n";
    }

    // The same on a bench of this process whose logs go to Folder.
    void OnBench(const fs::path& Folder) const
    {
        TForm1 Bench([](const std::string&) {});
        Bench.LogFolder = Folder.string();
        Bench.FormCreate();
        Bench.SetEdit1Text(Coupling);
        Bench.SetDriverLog(true);
        if (FailuresOff) Bench.SetRandomFailures(false);
        for (int I = 0; I <= Coaches; ++I) {
            Bench.OpenDialogFileName = VehicleDir + (I == 0 ? Locomotive : "Coach") + ".chk";
            Bench.Button1Click();
        }
        Bench.BStartClick();
        Bench.Button15Click();
        for (int I = 0; I < Ticks; ++I) Bench.Timer1Timer();
        Bench.Button2Click();
    }
};

TEST(TwoBenches, InTwoThreadsWriteTheLogsOfTwoConsoleRuns)
{
    const TScratchDir Scratch;
    const std::vector<TTrainRun> Runs = {
        {"7", "ElectricLoco", 6, 6000, false},
        {"3", "ElectricLoco", 2, 5000, true},
    };
    std::vector<fs::path> Console;
    std::vector<fs::path> Threaded;
    for (std::size_t I = 0; I < Runs.size(); ++I) {
        Console.push_back(Scratch.Dir() / ("console" + std::to_string(I)));
        Threaded.push_back(Scratch.Dir() / ("thread" + std::to_string(I)));
        fs::create_directories(Console.back());
        fs::create_directories(Threaded.back());
        console_test::WriteFile(Console.back() / "script.txt", Runs[I].Script());
        const console_test::TRun Result = console_test::RunConsole("script.txt", "/dev/null",
                                                                   Console.back());
        ASSERT_EQ(Result.Status, 0) << Result.Err;
    }
    {
        std::vector<std::jthread> Threads;
        for (std::size_t I = 0; I < Runs.size(); ++I)
            Threads.emplace_back([&, I] { Runs[I].OnBench(Threaded[I]); });
    }
    for (std::size_t I = 0; I < Runs.size(); ++I) {
        SCOPED_TRACE(Runs[I].Script());
        for (const char* Log : {"log.dat", "lokomotywa.dat"}) {
            SCOPED_TRACE(Log);
            const std::string Expected = bench_test::ReadWholeFile(Console[I] / Log);
            EXPECT_GT(Expected.size(), 10000u);
            EXPECT_EQ(bench_test::ReadWholeFile(Threaded[I] / Log), Expected);
        }
    }
    // The two runs are different runs.
    EXPECT_NE(bench_test::ReadWholeFile(Console[0] / "log.dat"),
              bench_test::ReadWholeFile(Console[1] / "log.dat"));
}

}  // namespace
