// Throughput of the bench: ticks per second of a train driven by the
// automatic driver along the test track (a locomotive with 5 coaches, and
// the longest train of 31 vehicles), the in-train force report's share of a
// tick, and reading the example locomotive's characteristics file.
//
// The bench writes log.dat into the current directory, so the benchmarks run
// in a scratch directory of their own.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "mctools.h"
#include "mover.h"
#include "unit1.h"

namespace {

const std::string VehicleDir = TORMOLA_SOURCE_DIR "/examples/vehicles/";
const std::string Locomotive = "ElectricLoco";
const std::string Coach = "Coach";

// Ticks of one run, 350 s: the locomotive and 5 coaches wait for their
// brakes to release, start, run the test track and stop at its end.
constexpr int TicksPerRun = 17500;

// A train of the locomotive and Coaches coaches, started and handed to the
// automatic driver, as a script would: load ..., start, press AI.
std::unique_ptr<TForm1> StartedTrain(int Coaches)
{
    ResetRandomSource(0);
    auto Bench = std::make_unique<TForm1>();
    Bench->FormCreate();
    for (int I = 0; I <= Coaches; ++I) {
        Bench->OpenDialogFileName = VehicleDir + (I == 0 ? Locomotive : Coach) + ".chk";
        Bench->Button1Click();
    }
    Bench->BStartClick();
    Bench->Button15Click();
    return Bench;
}

void BM_Tick(benchmark::State& State, int Coaches)
{
    {
        const auto Probe = StartedTrain(Coaches);
        if (Probe->VehicleCount != Coaches + 1) {
            State.SkipWithError(("the train did not load from " + VehicleDir).c_str());
            return;
        }
        Probe->Button2Click();
    }
    for (auto _ : State) {
        State.PauseTiming();
        auto Bench = StartedTrain(Coaches);
        State.ResumeTiming();
        for (int I = 0; I < TicksPerRun; ++I) Bench->Timer1Timer();
        State.PauseTiming();
        Bench->Button2Click();
        Bench.reset();
        State.ResumeTiming();
    }
    const double Ticks = static_cast<double>(State.iterations()) * TicksPerRun;
    State.counters["ticks"] = benchmark::Counter(Ticks, benchmark::Counter::kIsRate);
    State.counters["x_realtime"] =
        benchmark::Counter(Ticks * 0.02, benchmark::Counter::kIsRate);  // simulated s per s
}
BENCHMARK_CAPTURE(BM_Tick, loco_and_5_coaches, 5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tick, train_of_31, MaxVehicles - 1)->Unit(benchmark::kMillisecond);

// The force report's work in a tick of the longest train: a few comparisons
// per coupling.
void BM_InTrainForcesRecord(benchmark::State& State)
{
    TForm1 Bench;
    Bench.VehicleCount = MaxVehicles;
    double Force = 0.0;
    for (auto _ : State) {
        Force += 1.0;
        Bench.SimTime = Force;
        for (int I = 0; I < MaxVehicles; ++I) {
            Bench.PassForces[I][1] = (I % 2 == 0 ? Force : -Force);
            Bench.PassGaps[I][2] = (I % 2 == 0 ? -Force : Force) * 1e-6;
        }
        Bench.InTrainForces.Record(Bench);
        benchmark::DoNotOptimize(Bench.InTrainForces.Couplings().data());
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
    std::string Pattern = (std::filesystem::temp_directory_path() / "tormola-benchmark-XXXXXX").string();
    if (mkdtemp(Pattern.data()) == nullptr) return 1;
    const std::filesystem::path Previous = std::filesystem::current_path();
    std::filesystem::current_path(Pattern);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::error_code Ignored;
    std::filesystem::current_path(Previous, Ignored);
    std::filesystem::remove_all(Pattern, Ignored);
    return 0;
}
