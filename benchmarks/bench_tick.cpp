// Speed of the bench: one tick of trains of 1, 6, 16 and 31 vehicles driven
// by the automatic driver along the test track, with both logs written and
// with none; an eight-hour run hour by hour; the number texts of the logs and the display, each against the
// C library's formatting that they replace; the in-train force report's
// share of a tick; and reading the example locomotive's characteristics file.
//
// The bench writes its logs into the current directory, so the benchmarks
// run in a scratch directory of their own. Without logs, the run takes place
// in a directory where "log.dat" is a directory, so the log cannot be
// created and the bench runs on without it, as it does for a user.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "ai_driver.h"
#include "mctools.h"
#include "mover.h"
#include "unit1.h"

using namespace tormola;

namespace {

const std::string VehicleDir = TORMOLA_SOURCE_DIR "/examples/vehicles/";
const std::string Locomotive = "ElectricLoco";
const std::string Coach = "Coach";

// Ticks of one run, 350 s: the train waits for its brakes to release,
// starts and runs along the track. A benchmark's ticks go through runs of
// this length one after the other, so each figure is the mean over a run.
constexpr int TicksPerRun = 17500;

std::filesystem::path ScratchDir;

// A train of the locomotive and Vehicles - 1 coaches (coupling type 7),
// started and handed to the automatic driver, as a script would: edit1 7,
// load ..., start, press AI.
std::unique_ptr<TForm1> StartedTrain(int Vehicles, bool DriverLog)
{
    auto Bench = std::make_unique<TForm1>([](const std::string&) {});
    Bench->FormCreate();
    Bench->SetDriverLog(DriverLog);
    Bench->SetEdit1Text("7");
    for (int I = 0; I < Vehicles; ++I) {
        Bench->OpenDialogFileName = VehicleDir + (I == 0 ? Locomotive : Coach) + ".chk";
        Bench->Button1Click();
    }
    Bench->BStartClick();
    Bench->Button15Click();
    return Bench;
}

void BM_Tick(benchmark::State& State, int Vehicles, bool Logs)
{
    std::filesystem::current_path(ScratchDir / (Logs ? "logs" : "nologs"));
    auto Bench = StartedTrain(Vehicles, Logs);
    if (Bench->Train.VehicleCount != Vehicles) {
        State.SkipWithError(("the train did not load from " + VehicleDir).c_str());
        return;
    }
    int Tick = 0;
    for (auto _ : State) {
        Bench->Timer1Timer();
        if (++Tick == TicksPerRun) {
            State.PauseTiming();
            Bench->Button2Click();
            Bench = StartedTrain(Vehicles, Logs);
            Tick = 0;
            State.ResumeTiming();
        }
    }
    Bench->Button2Click();
    const auto Ticks = static_cast<double>(State.iterations());
    State.counters["ticks"] = benchmark::Counter(Ticks, benchmark::Counter::kIsRate);
    State.counters["x_realtime"] = benchmark::Counter(Ticks * 0.02, benchmark::Counter::kIsRate);
    State.counters["ns_per_vehicle"] = benchmark::Counter(
        Ticks * Vehicles, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_Tick, 1_vehicle_logs, 1, true);
BENCHMARK_CAPTURE(BM_Tick, 6_vehicles_logs, 6, true);
BENCHMARK_CAPTURE(BM_Tick, 16_vehicles_logs, 16, true);
BENCHMARK_CAPTURE(BM_Tick, 31_vehicles_logs, 31, true);
BENCHMARK_CAPTURE(BM_Tick, 1_vehicle_no_logs, 1, false);
BENCHMARK_CAPTURE(BM_Tick, 6_vehicles_no_logs, 6, false);
BENCHMARK_CAPTURE(BM_Tick, 16_vehicles_no_logs, 16, false);
BENCHMARK_CAPTURE(BM_Tick, 31_vehicles_no_logs, 31, false);

// An eight-hour run of the longest train with both logs, timed hour by hour:
// the cost of a tick does not grow with the time run (the counters give the
// mean time of a tick in the first and in the eighth hour).
void BM_EightHours(benchmark::State& State)
{
    std::filesystem::current_path(ScratchDir / "logs");
    constexpr int TicksPerHour = 3600 * 50;
    std::array<double, 8> HourSeconds{};
    for (auto _ : State) {
        auto Bench = StartedTrain(MaxVehicles, true);
        for (double& Seconds : HourSeconds) {
            const auto Start = std::chrono::steady_clock::now();
            for (int I = 0; I < TicksPerHour; ++I) Bench->Timer1Timer();
            Seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
        }
        Bench->Button2Click();
    }
    State.counters["hour1_ns_per_tick"] = HourSeconds.front() / TicksPerHour * 1e9;
    State.counters["hour8_ns_per_tick"] = HourSeconds.back() / TicksPerHour * 1e9;
    State.counters["x_realtime"] = 8 * 3600 /
                                   (std::accumulate(HourSeconds.begin(), HourSeconds.end(), 0.0));
}
BENCHMARK(BM_EightHours)->Iterations(1)->Unit(benchmark::kSecond);

// Numbers as the logs see them: the simulated time of a run, forces,
// pressure changes, accelerations, and zeros.
const std::vector<double>& LogNumbers()
{
    static const std::vector<double> Numbers = [] {
        std::vector<double> List;
        double SimTime = 0.0;
        for (int I = 0; I < 1024; ++I) {
            SimTime += 0.02;
            switch (I % 4) {
            case 0:
                List.push_back(SimTime);
                break;
            case 1:
                List.push_back(123456.789 * std::sin(I));
                break;
            case 2:
                List.push_back(-3.1e-5 * I);
                break;
            default:
                List.push_back(I % 8 == 3 ? 0.0 : 0.37 * std::cos(I));
                break;
            }
        }
        return List;
    }();
    return Numbers;
}

// The way the width-23 form was made before: two passes of the C library.
std::string Exp23OfTheCLibrary(double Value)
{
    char Buffer[64];
    std::snprintf(Buffer, sizeof Buffer, "%.14E", std::fabs(Value));
    const char* const E = std::strchr(Buffer, 'E');
    const int Exponent = std::atoi(E + 1);
    char Text[64];
    std::snprintf(Text, sizeof Text, "%c%.*sE%c%04d", Value < 0 ? '-' : ' ',
                  static_cast<int>(E - Buffer), Buffer, Exponent < 0 ? '-' : '+',
                  std::abs(Exponent));
    return Text;
}

void BM_Exp23_Buffer(benchmark::State& State)
{
    const std::vector<double>& Numbers = LogNumbers();
    char Text[RealTextMax];
    std::size_t I = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(WriteRealExp23(Text, Numbers[I++ % Numbers.size()]));
        benchmark::ClobberMemory();
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_Exp23_Buffer);

void BM_Exp23_String(benchmark::State& State)
{
    const std::vector<double>& Numbers = LogNumbers();
    std::size_t I = 0;
    for (auto _ : State) benchmark::DoNotOptimize(RealToExp23(Numbers[I++ % Numbers.size()]));
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_Exp23_String);

void BM_Exp23_CLibrary(benchmark::State& State)
{
    const std::vector<double>& Numbers = LogNumbers();
    std::size_t I = 0;
    for (auto _ : State)
        benchmark::DoNotOptimize(Exp23OfTheCLibrary(Numbers[I++ % Numbers.size()]));
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_Exp23_CLibrary);

// The display's form, width 8.
void BM_RealToStr_Buffer(benchmark::State& State)
{
    const std::vector<double>& Numbers = LogNumbers();
    char Text[RealTextMax];
    std::size_t I = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(WriteRealStr(Text, Numbers[I++ % Numbers.size()], 0));
        benchmark::ClobberMemory();
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_RealToStr_Buffer);

// The force report's work in a tick of the longest train: a few comparisons
// per coupling.
void BM_InTrainForcesRecord(benchmark::State& State)
{
    TForm1 Bench;
    for (auto& Vehicle : Bench.Train.Vehicles) Vehicle = std::make_unique<TMoverParameters>();
    Bench.Train.VehicleCount = MaxVehicles;
    double Force = 0.0;
    for (auto _ : State) {
        Force += 1.0;
        Bench.Train.SimTime = Force;
        for (int I = 0; I < MaxVehicles; ++I) {
            Bench.Train.PassForces[I][1] = (I % 2 == 0 ? Force : -Force);
            Bench.Train.Vehicles[I]->Couplers[2].CDist = (I % 2 == 0 ? -Force : Force) * 1e-6;
        }
        Bench.Train.InTrainForces.Record(Bench.Train);
        benchmark::DoNotOptimize(Bench.Train.InTrainForces.Couplings().data());
    }
}
BENCHMARK(BM_InTrainForcesRecord);

void BM_LoadCharacteristics(benchmark::State& State)
{
    const TLocation Origin;
    for (auto _ : State) {
        auto Vehicle = std::make_unique<TMoverParameters>();
        Vehicle->InitVehicle(Origin, Origin, 0.0, Locomotive, "lokomotywa", 0, "", 1);
        if (!Vehicle->LoadCharacteristics(VehicleDir)) {
            State.SkipWithError(("cannot read " + VehicleDir + Locomotive + ".chk").c_str());
            return;
        }
        benchmark::DoNotOptimize(Vehicle->Mass);
    }
}
BENCHMARK(BM_LoadCharacteristics)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    std::string Pattern =
        (std::filesystem::temp_directory_path() / "tormola-benchmark-XXXXXX").string();
    if (mkdtemp(Pattern.data()) == nullptr) return 1;
    ScratchDir = Pattern;
    std::error_code Ignored;
    std::filesystem::create_directories(ScratchDir / "logs", Ignored);
    std::filesystem::create_directories(ScratchDir / "nologs" / "log.dat", Ignored);
    const std::filesystem::path Previous = std::filesystem::current_path();
    std::filesystem::current_path(ScratchDir / "logs");

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::filesystem::current_path(Previous, Ignored);
    std::filesystem::remove_all(ScratchDir, Ignored);
    return 0;
}
