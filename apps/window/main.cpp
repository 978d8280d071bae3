// tormola: the bench window.
//
//   tormola [OPTIONS] [SCRIPT]
//
// With SCRIPT, the lines of a console script play in the window through the
// console's script runner, each tick paced by the timer; show and forces
// print on standard output as in the console.
#include <QApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "analysis.h"
#include "bench_window.h"
#include "exit_status.h"
#include "plot_dock.h"
#include "script_file.h"
#include "script_runner.h"
#include "standard_streams.h"
#include "unit1.h"

using namespace tormola;

namespace {

// SIGINT, SIGTERM and SIGHUP press "Close" as the console does, so that the
// logs are complete: the handler only writes the signal into a pipe, which
// the event loop reads.
int SignalPipe[2] = {-1, -1};

extern "C" void OnStopSignal(int Signal)
{
    const unsigned char Byte = static_cast<unsigned char>(Signal);
    [[maybe_unused]] const ssize_t Written = ::write(SignalPipe[1], &Byte, 1);
}

bool InstallSignalHandlers()
{
    if (::pipe(SignalPipe) != 0) return false;
    struct sigaction Action {};
    Action.sa_handler = OnStopSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    for (const int Signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(Signal, &Action, nullptr);
    // A standard output whose reader has gone, or a file-size limit, is a
    // failed write that the run sees and reports, as in the console, not a
    // silent end of the program.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    return true;
}

constexpr const char* Usage =
    "usage: tormola [OPTIONS] [SCRIPT]\n"
    "  SCRIPT              a console script, played in the window\n"
    "  --speed 1|10|max    ticks per timer event: real time (default), ten times, as fast as possible\n"
    "  --quiet             the script's show and forces print nothing\n"
    "  --save-plots DIR    once the script has ended: every chart into DIR as plot-NAME.png\n"
    "                      (paths printed), then Close\n"
    "  --screenshots DIR   once the script has ended: window.png, plots.png and forces.png\n"
    "                      into DIR (paths printed), then Close\n"
    "A script error with --quiet or --speed max presses Close and ends the program,\n"
    "as in the console; otherwise the window stays open with the error shown.\n"
    "Exit status: 0; 2 for a script error; 3 when the model diverged and the bench\n"
    "stopped the run; 4 when a log could not be written; 1 when SCRIPT cannot be\n"
    "read; 128+N after signal N (SIGINT, SIGTERM, SIGHUP press Close first).\n";

struct TOptions {
    TRunSpeed Speed = TRunSpeed::RealTime;
    bool Quiet = false;
    QString PlotDir;
    QString ScreenshotDir;
    std::string Script;
};

bool ParseOptions(int argc, char** argv, TOptions& Options)
{
    for (int I = 1; I < argc; ++I) {
        const std::string Arg = argv[I];
        const bool HasValue = I + 1 < argc;
        if (Arg == "--speed" && HasValue) {
            const std::string Value = argv[++I];
            if (Value == "1")
                Options.Speed = TRunSpeed::RealTime;
            else if (Value == "10")
                Options.Speed = TRunSpeed::TenTimes;
            else if (Value == "max")
                Options.Speed = TRunSpeed::AsFastAsPossible;
            else
                return false;
        } else if (Arg == "--quiet") {
            Options.Quiet = true;
        } else if (Arg == "--save-plots" && HasValue) {
            Options.PlotDir = QString::fromLocal8Bit(argv[++I]);
        } else if (Arg == "--screenshots" && HasValue) {
            Options.ScreenshotDir = QString::fromLocal8Bit(argv[++I]);
        } else if (!Arg.empty() && Arg[0] == '-') {
            return false;
        } else if (Options.Script.empty()) {
            Options.Script = Arg;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // A closed standard descriptor is taken by /dev/null before any file is
    // opened (the signal pipe included), so that no log is opened in its
    // place; then, before anything else, the handlers, so that a signal at
    // once still presses "Close".
    const TClosedDescriptors Closed = HoldStandardDescriptors();
    const bool SignalsHandled = InstallSignalHandlers();
    const TClosedStreams ClosedStreams(Closed, std::cout, std::cerr);
    for (int I = 1; I < argc; ++I) {
        if (std::string(argv[I]) == "--help" || std::string(argv[I]) == "-h") {
            std::cout << Usage;
            std::cout.flush();
            return std::cout ? ExitOk : ExitOutputFailed;
        }
    }
    TOptions Options;
    if (!ParseOptions(argc, argv, Options)) {
        std::cerr << Usage;
        return ExitScriptError;
    }
    // The whole script is read and checked before start-up, as the console
    // reads and checks it, so a script that cannot be read or has a
    // malformed line leaves no log behind.
    TLoadedScript Script;
    if (!Options.Script.empty()) {
        Script = LoadScript(Options.Script);
        if (Script.ExitStatus() != ExitOk) {
            std::cerr << Script.FailureText("tormola");
            return Script.ExitStatus();
        }
    }
    std::vector<std::string> Lines = std::move(Script.Lines);

    QApplication App(argc, argv);
    TBenchWindow::NameApplication();

    TBenchWindow Window;
    // Another bench runs in this folder (the message has named it): its
    // log.dat is left alone, and this one does not run.
    if (Window.Bench().LogInUseBy != 0) return 4;
    int StopSignal = 0;
    std::unique_ptr<QSocketNotifier> Signals;
    if (SignalsHandled) {
        Signals = std::make_unique<QSocketNotifier>(SignalPipe[0], QSocketNotifier::Read);
        QObject::connect(Signals.get(), &QSocketNotifier::activated, &Window,
                         [&Window, &StopSignal] {
                             unsigned char Byte = 0;
                             if (::read(SignalPipe[0], &Byte, 1) == 1 && StopSignal == 0)
                                 StopSignal = Byte;
                             Window.close();
                         });
    }
    Window.SetSpeed(Options.Speed);
    if (Options.Quiet) Window.SetScriptOutput(nullptr);
    const bool SaveAtEnd = !Options.PlotDir.isEmpty() || !Options.ScreenshotDir.isEmpty();
    // Batch use: a script error ends the program as the console's run ends
    // (the pictures asked for are saved first, then Close).
    if ((Options.Quiet || Options.Speed == TRunSpeed::AsFastAsPossible) && !SaveAtEnd)
        Window.EndOnScriptError(true);
    Window.resize(1560, 900);
    Window.show();

    bool PicturesFailed = false;
    if (SaveAtEnd) {
        Window.HoldAtScriptEnd(true);
        Window.OnScriptEnd([&Window, &Options, &PicturesFailed] {
            // Once the window has painted what the script left.
            QTimer::singleShot(200, &Window, [&Window, &Options, &PicturesFailed] {
                Window.CopyDisplay();
                QStringList Written;
                int Wanted = 0;
                if (!Options.PlotDir.isEmpty()) {
                    Written << Window.Plots()->SaveAllPng(Options.PlotDir);
                    Wanted += Window.Plots()->ChartCount();
                }
                if (!Options.ScreenshotDir.isEmpty()) {
                    Written << Window.SaveScreenshots(Options.ScreenshotDir);
                    Wanted += Window.Plots()->ChartCount() > 0 ? 3 : 2;
                }
                for (const QString& Path : Written) std::cout << Path.toStdString() << '\n';
                std::cout.flush();
                if (Written.size() < Wanted) {
                    std::cerr << "tormola: cannot write every picture\n";
                    PicturesFailed = true;
                }
                Window.close();
            });
        });
    }
    // Without a script the pictures show the empty bench.
    Window.SetScriptPath(Options.Script);
    if (!Options.Script.empty() || SaveAtEnd)
        Window.PlayScript(
            std::move(Lines),
            QString::fromStdString(std::filesystem::path(Options.Script).filename().string()));

    // The console's exit statuses for the same outcomes.
    const int Status = App.exec();
    if (StopSignal != 0) {
        std::cerr << "tormola: stopped by signal " << StopSignal << "; \"Close\" was pressed\n";
        return ExitSignalBase + StopSignal;
    }
    if (Window.ScriptFailed()) return ExitScriptError;
    if (Window.Bench().Train.Divergence) return ExitDiverged;
    if (Window.Bench().LogFailed || PicturesFailed || Window.OutputFailed() ||
        Window.AnalysisFailed())
        return ExitOutputFailed;
    std::cout.flush();
    if (!std::cout || !std::cerr) return ExitOutputFailed;
    return Status;
}
