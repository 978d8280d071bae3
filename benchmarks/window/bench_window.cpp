// The window's own cost, on the offscreen platform: one event of its timer
// at real-time speed (one tick of a 31-vehicle train on the automatic
// driver, the plots' sampling, the copy of every display field to its
// widget and the status bar), and one redraw of a chart at full history.
//
// The bench writes log.dat into the current directory, so the benchmarks run
// in a scratch directory of their own.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChartView>
#include <QDir>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <vector>

#include "bench_window.h"
#include "mctools.h"
#include "plot_dock.h"

using namespace tormola;

namespace {

const QString VehicleDir = TORMOLA_SOURCE_DIR "/examples/vehicles/";

// The longest train, started and handed to the automatic driver through the
// window's own buttons.
std::unique_ptr<TBenchWindow> LongTrain()
{
    auto Window = std::make_unique<TBenchWindow>();
    Window->SetScriptOutput(nullptr);
    Window->resize(1560, 900);
    Window->show();
    int Loaded = 0;
    Window->SetOpenDialog([&Loaded]() -> std::optional<std::string> {
        return (VehicleDir + (Loaded++ == 0 ? "ElectricLoco" : "Coach") + ".chk").toStdString();
    });
    for (int I = 0; I < MaxVehicles; ++I) Window->findChild<QPushButton*>("Button1")->click();
    Window->findChild<QPushButton*>("BStart")->click();
    Window->findChild<QPushButton*>("Button15")->click();
    return Window;
}

double Median(std::vector<double> Values)
{
    if (Values.empty()) return 0.0;
    std::nth_element(Values.begin(),
                     Values.begin() + static_cast<std::ptrdiff_t>(Values.size() / 2), Values.end());
    return Values[Values.size() / 2];
}

void BM_WindowTick(benchmark::State& State)
{
    QTemporaryDir Scratch;
    QDir::setCurrent(Scratch.path());
    const auto Window = LongTrain();
    if (Window->Bench().Train.VehicleCount != MaxVehicles) {
        State.SkipWithError("the train did not load from the example vehicles");
        return;
    }
    std::vector<double> Times;
    QElapsedTimer Clock;
    for (auto _ : State) {
        Clock.start();
        Window->TimerEvent();
        Times.push_back(static_cast<double>(Clock.nsecsElapsed()) / 1e6);
        // What the event loop would paint between two timer events.
        State.PauseTiming();
        QCoreApplication::processEvents();
        State.ResumeTiming();
    }
    State.counters["median_ms"] = Median(Times);
    State.counters["max_ms"] = Times.empty() ? 0.0 : *std::max_element(Times.begin(), Times.end());
    Window->close();
}
BENCHMARK(BM_WindowTick)->Unit(benchmark::kMillisecond)->Iterations(5000);

// One redraw of a chart whose history is full (10 minutes of simulated time),
// one tick after the last, drawn into a picture: the speed chart (2 lines) and the couplings of the
// 31-vehicle train (30 lines).
void BM_PlotRedraw(benchmark::State& State, int Chart)
{
    QTemporaryDir Scratch;
    QDir::setCurrent(Scratch.path());
    const auto Window = LongTrain();
    TPlotDock& Plots = *Window->Plots();
    Window->SetSpeed(TRunSpeed::AsFastAsPossible);
    while (Plots.History().Size() < Plots.History().Capacity()) Window->TimerEvent();
    auto* Tabs = Plots.findChild<QTabWidget*>("PlotTabs");
    Tabs->setCurrentIndex(Chart);
    auto* View = qobject_cast<QChartView*>(Tabs->currentWidget());
    QPixmap Picture(View->size());
    Window->SetSpeed(TRunSpeed::RealTime);
    for (auto _ : State) {
        // One tick more, so that the time axis moves as in a run.
        State.PauseTiming();
        Window->TimerEvent();
        State.ResumeTiming();
        Plots.Redraw();
        static_cast<QWidget*>(View)->render(&Picture);
    }
    State.counters["samples"] = static_cast<double>(Plots.History().Size());
    State.counters["lines"] = static_cast<double>(Plots.ChartQuantities(Chart).size());
    Window->close();
}
BENCHMARK_CAPTURE(BM_PlotRedraw, speed_full_history, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlotRedraw, couplings_full_history, 4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
