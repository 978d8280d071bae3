// tormola: the bench window.
//
//   tormola [OPTIONS] [SCRIPT]
//
// With SCRIPT, the lines of a console script play in the window through the
// console's script runner, each tick paced by the timer; show and forces
// print on standard output as in the console.
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_window.h"
#include "plot_dock.h"
#include "unit1.h"

namespace {

constexpr const char* Usage =
    "usage: tormola [OPTIONS] [SCRIPT]\n"
    "  SCRIPT              a console script, played in the window\n"
    "  --speed 1|10|max    ticks per timer event: real time (default), ten times, as fast as possible\n"
    "  --quiet             the script's show and forces print nothing\n"
    "  --save-plots DIR    once the script has ended: every chart into DIR as plot-NAME.png\n"
    "                      (paths printed), then Close\n"
    "  --screenshots DIR   once the script has ended: window.png, plots.png and forces.png\n"
    "                      into DIR (paths printed), then Close\n"
    "Exit status: 0, 2 after a script error, 1 when SCRIPT cannot be read.\n";

// An empty Script means no script, and an empty directory means that kind of picture is not saved.
struct TOptions {
    TRunSpeed Speed = TRunSpeed::RealTime;
    bool Quiet = false;
    QString PlotDir;
    QString ScreenshotDir;
    std::string Script;
};

// Returns false at the first argument it cannot place. An option that lacks its value, such as a
// final "--speed", matches no option branch and is rejected by the leading dash test.
bool ParseOptions(int argc, char** argv, TOptions& Options)
{
    for (int I = 1; I < argc; ++I) {
        const std::string Arg = argv[I];
        const bool HasValue = I + 1 < argc;
        if (Arg == "--speed" && HasValue) {
            const std::string Value = argv[++I];
            if (Value == "1") Options.Speed = TRunSpeed::RealTime;
            else if (Value == "10") Options.Speed = TRunSpeed::TenTimes;
            else if (Value == "max") Options.Speed = TRunSpeed::AsFastAsPossible;
            else return false;
        } else if (Arg == "--quiet") {
            Options.Quiet = true;
        } else if (Arg == "--save-plots" && HasValue) {
            Options.PlotDir = QString::fromLocal8Bit(argv[++I]);
        } else if (Arg == "--screenshots" && HasValue) {
            Options.ScreenshotDir = QString::fromLocal8Bit(argv[++I]);
        } else if (!Arg.empty() && Arg[0] == '-') {
            return false;
        } else if (Options.Script.empty()) {
            // Only one script is accepted: with "a.txt b.txt" the second name reaches the last
            // branch and fails.
            Options.Script = Arg;
        } else {
            return false;
        }
    }
    return true;
}

// The whole script is read before start-up, as the console reads it, so a
// script that cannot be read leaves no log behind.
bool ReadScript(const std::string& Name, std::vector<std::string>& Lines)
{
    std::error_code Ec;
    // On some platforms a directory opens as a stream without error, so it is ruled out first. The
    // error_code overload keeps a failing lookup from throwing.
    if (std::filesystem::is_directory(Name, Ec)) return false;
    std::ifstream File(Name, std::ios::binary);
    if (!File) return false;
    std::ostringstream Text;
    Text << File.rdbuf();
    // Only a read error counts. An empty file sets the fail bit on Text, not the bad bit on File,
    // and so yields no lines and success.
    if (File.bad()) return false;
    std::istringstream In(Text.str());
    for (std::string Line; std::getline(In, Line);) {
        // Binary mode keeps the carriage return of CRLF line ends: "show\r" becomes "show".
        if (!Line.empty() && Line.back() == '\r') Line.pop_back();
        Lines.push_back(Line);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // Help is looked for before the options are parsed, so it wins even beside an invalid option,
    // and it needs no display because QApplication does not exist yet.
    for (int I = 1; I < argc; ++I) {
        if (std::string(argv[I]) == "--help" || std::string(argv[I]) == "-h") {
            std::cout << Usage;
            return 0;
        }
    }
    TOptions Options;
    if (!ParseOptions(argc, argv, Options)) {
        std::cerr << Usage;
        return 2;
    }
    std::vector<std::string> Lines;
    if (!Options.Script.empty() && !ReadScript(Options.Script, Lines)) {
        std::cerr << "tormola: cannot read " << Options.Script << '\n';
        return 1;
    }

    // Must exist before any widget, and is declared before Window so that it is destroyed after
    // it. It comes after ParseOptions, which therefore also rejects Qt's own dash options.
    QApplication App(argc, argv);
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setApplicationDisplayName(ApplicationTitle);

    TBenchWindow Window;
    Window.SetSpeed(Options.Speed);
    if (Options.Quiet) Window.SetScriptOutput(nullptr);
    Window.resize(1560, 900);
    Window.show();

    const bool SaveAtEnd = !Options.PlotDir.isEmpty() || !Options.ScreenshotDir.isEmpty();
    if (SaveAtEnd) {
        Window.HoldAtScriptEnd(true);
        // Capturing by reference is sound because both objects live in main until exec has
        // returned.
        Window.OnScriptEnd([&Window, &Options] {
            // Once the window has painted what the script left.
            QTimer::singleShot(200, &Window, [&Window, &Options] {
                Window.CopyDisplay();
                QStringList Written;
                if (!Options.PlotDir.isEmpty()) Written << Window.Plots()->SaveAllPng(Options.PlotDir);
                if (!Options.ScreenshotDir.isEmpty()) Written << Window.SaveScreenshots(Options.ScreenshotDir);
                for (const QString& Path : Written) std::cout << Path.toStdString() << '\n';
                // The paths reach a reading process before the window begins to close.
                std::cout.flush();
                Window.close();
            });
        });
    }
    if (!Options.Script.empty()) {
        // Lines is moved from and must not be used afterwards; only the last part of the path is
        // passed as the name.
        Window.PlayScript(std::move(Lines), QString::fromStdString(std::filesystem::path(Options.Script).filename().string()));
    } else if (SaveAtEnd) {
        Window.OnScriptEnd({});
    }

    const int Status = App.exec();
    // A script error takes precedence over the status of the event loop.
    if (Window.ScriptFailed()) return 2;
    return Status;
}
