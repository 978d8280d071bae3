// tormola, the bench window: a thin layer over the bench object. It builds
// one widget per control and display field of the bench (named as the
// bench names them), forwards every event to the bench's operation, and
// after each event copies every display field to its widget. Scripts of the
// console play through the console's own script runner, their ticks paced
// by the window's timer. "Rerun" closes the run and starts the same one
// afresh: every vehicle read again from its file, the same track settings,
// the same script or the controls the user worked.
#pragma once

#include <QDir>
#include <QMainWindow>
#include <QPushButton>
#include <QString>
#include <array>
#include <functional>
#include <iosfwd>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "analysis.h"
#include "control_record.h"
#include "run_figures.h"
#include "runs_view.h"
#include "script_runner.h"
#include "unit1.h"

class QAbstractButton;
class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QElapsedTimer;
class QFileDialog;
class QFileSystemWatcher;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace tormola {

class TEventList;
class TForceView;
class TPlotDock;
class TTrackDialog;

// A button that acts on the press of any mouse button, before its release
// ("Sand").
class TMouseDownButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
signals:
    void mouseDown();

protected:
    void mousePressEvent(QMouseEvent* Event) override;
};

// How many ticks of 20 ms of simulated time run per event of the timer.
enum class TRunSpeed { RealTime, TenTimes, AsFastAsPossible };

// One run of the bench: the bench, the analysis of its script and the
// script runner over both.
struct TBenchRun {
    TBenchRun(TMessageSink Sink, std::ostream& Out, std::ostream& Err)
        : Form(std::move(Sink)), Runner(Form, Analysis, Out, Err)
    {
    }
    TForm1 Form;
    TAnalysis Analysis;
    TScriptRunner Runner;
};

class TBenchWindow : public QMainWindow {
    Q_OBJECT
public:
    // Creates the window and runs the bench's start-up (log.dat is created).
    explicit TBenchWindow(QWidget* Parent = nullptr);
    ~TBenchWindow() override;
    // The application's title, "Tormola TEST"; set once at program start.
    static void NameApplication();

    TForm1& Bench() { return Run->Form; }
    TPlotDock* Plots() const { return PlotDock; }
    TRunsView* Runs() const { return RunsDock; }
    TForceView* Forces() const { return ForceView; }
    TEventList* EventList() const { return EventDock; }
    // "Track settings", offered until Start; the action opens the dialog.
    QAction* TrackSettingsAction() const { return TrackAction; }
    // "Model as first written", offered until Start: every mend of the model
    // off; shown in the status bar while on.
    QAction* AsWrittenAction() const { return AsWritten; }
    TTrackDialog* TrackSettings() const { return TrackDialog; }

    // Plays the lines of a console script; Name is shown in the status bar.
    void PlayScript(std::vector<std::string> Lines, const QString& Name);
    // File > Play a script without its dialog: the file at Path read, split
    // and checked whole as the command line's script is, then played; the
    // reason when it cannot be (nothing is played then).
    QString PlayScriptFile(const QString& Path);
    // The script file the window plays (its path): an input of every run,
    // which no trace or report of the run writes over.
    void SetScriptPath(const std::string& Path);
    bool ScriptPlaying() const { return Playing; }
    // A script line failed (the script stopped there).
    bool ScriptFailed() const { return Failed; }
    // The script's output could not be written (standard output closed or
    // full): the run was stopped and "Close" pressed.
    bool OutputFailed() const { return FailedOutput; }
    // A trace or force report of the script could not be written.
    bool AnalysisFailed() const;
    // Called once the script has ended, whether it ran to its end or failed
    // (not when it pressed "Close").
    void OnScriptEnd(std::function<void()> Action) { ScriptEndAction = std::move(Action); }
    // Once the script has ended no further tick runs (for saving pictures
    // of the run as the script left it); otherwise the run goes on.
    void HoldAtScriptEnd(bool Hold) { HoldAtEnd = Hold; }
    // A script error ends the run as in the console (batch use): the error
    // on standard error only, "Close" pressed at the bad line, and the
    // window closed. Otherwise the error shows in a message box and in the
    // status bar, and the bench stays in the user's hands.
    void EndOnScriptError(bool End) { EndOnError = End; }

    // Run > Rerun: closes this run (its logs complete) and starts it again
    // in the same window: a fresh bench, every vehicle read again from its
    // file as it is now, the same track settings, and the same script, or
    // the controls the user worked as a recorded script. The run's curves
    // stay faded in the charts and its figures in the Runs table.
    void Rerun();
    // What a rerun would play: the controls the user worked (track settings
    // included) and the scripts played, in order, ticks between them.
    std::vector<std::string> RerunScript() const;
    // File > Save controls as script: the script of the rerun. False when
    // the file cannot be written.
    bool SaveControlScript(const QString& Path) const;
    // File > Watch files: once on, a change of a loaded vehicle file on disk
    // starts a rerun by itself.
    void SetWatchFiles(bool Watch);
    QStringList WatchedFiles() const;
    // The name of the run going on: "run 1", "run 2", ...
    QString RunName() const { return QString("run %1").arg(RunNumber); }

    void SetSpeed(TRunSpeed Speed);
    TRunSpeed Speed() const { return RunSpeed; }
    // Where the script's show and forces output goes (standard output by
    // default; nullptr discards it).
    void SetScriptOutput(std::streambuf* Buffer);

    // The file-open dialog of "Load": the file chosen, or nothing when it
    // was cancelled. A dialog of the window's own unless replaced.
    void SetOpenDialog(TForm1::TOpenDialog Dialog) { OpenDialog = std::move(Dialog); }
    QFileDialog* FileDialog() const { return OpenDialog1; }

    // One event of Timer1, as its timeout delivers it.
    void TimerEvent();
    // Copies every display field of the bench to its widget.
    void CopyDisplay();

    // The window as the screen shows it (a real window under a display
    // server), and the plots and the force view drawn into images.
    QImage Screenshot();
    // Writes window.png, plots.png (every chart) and forces.png into
    // Directory; the paths written.
    QStringList SaveScreenshots(const QString& Directory);

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    // Discards what is written to it, and says it succeeded.
    class TNullBuffer : public std::streambuf {
    protected:
        int overflow(int C) override { return traits_type::not_eof(C); }
    };

    void BuildWidgets();
    void BuildMenus();
    QWidget* BuildTrainGroup();
    QWidget* BuildControlsGroup();
    QWidget* FieldGroup(const char* Title, const char* Name, int Group, int Columns);
    QLabel* FieldLabel(TWidgetId Id, QWidget* Parent);
    QPushButton* ControlButton(TWidgetId Id, QWidget* Parent);
    void Register(TWidgetId Id, QWidget* Widget);
    void AddKey(const char* Key, QAbstractButton* Button);

    // Every event ends here: display, status bar, plots, timer, and the
    // window closes once the bench has been closed.
    void AfterEvent();
    void AfterTick();
    // Runs script lines until one books ticks, the script ends or fails.
    void PlayLines();
    void EndScript();
    void ForwardNotes();
    void ShowMessage(const std::string& Text);
    void SyncTimer();
    void UpdateStatus();
    void ShowStartInterlock();
    void PressClose();
    void Quit();
    void Load();
    // A control the user worked, for the recorded script.
    void NoteControl(const std::string& Line);
    // A fresh bench for the next run, shown by every dock.
    void NewRun();
    void ShowRuns();
    void WatchLoadedFiles();
    void ChooseControlScriptFile();
    void ChooseScript();
    void ShowShortcuts();
    void ShowTrackSettings();
    void ApplyTrackSettings();

    TNullBuffer NullBuffer;
    std::ostream ScriptOut;
    std::ostringstream ScriptErr;
    std::unique_ptr<TBenchRun> Run;
    std::string ScriptPath;  // the script file played; empty for none
    // What each widget shows before the bench first writes it (the form's
    // captions), so that a field not yet written reads as a caption.
    std::array<std::string, WidgetCount> FormCaptions{};
    std::array<bool, WidgetCount> AsCaption{};  // shown as a caption now

    // Runs: their number, the controls the user worked in this one, its
    // figures, and the figures of the runs before it.
    int RunNumber = 1;
    TControlRecord Controls;
    TRunFigures Figures;
    std::vector<TRunsView::TRun> FinishedRuns;
    QFileSystemWatcher* Watcher = nullptr;
    QAction* WatchAction = nullptr;
    QTimer* WatchDelay = nullptr;  // an editor writes a file in steps
    int WatchedVehicles = -1;      // the vehicles whose files are watched

    std::array<QWidget*, WidgetCount> Widgets{};
    std::array<std::string, WidgetCount> Shown{};  // the text each widget shows
    QTimer* Timer1 = nullptr;
    QFileDialog* OpenDialog1 = nullptr;
    TForm1::TOpenDialog OpenDialog;
    TPlotDock* PlotDock = nullptr;
    TForceView* ForceView = nullptr;
    TEventList* EventDock = nullptr;
    TRunsView* RunsDock = nullptr;
    TTrackDialog* TrackDialog = nullptr;
    QAction* TrackAction = nullptr;
    QAction* AsWritten = nullptr;
    QLabel* StatusModel = nullptr;
    QLabel* Interlock = nullptr;  // beside the relay: the start interlock holds it
    // The last-vehicle group's line on the train's brakes.
    QLabel* TrainBrakes = nullptr;
    QLabel* StatusTime = nullptr;
    QLabel* StatusRate = nullptr;
    QLabel* StatusLogs = nullptr;
    QLabel* StatusScript = nullptr;
    QComboBox* SpeedBox = nullptr;
    QActionGroup* SpeedActions = nullptr;

    TRunSpeed RunSpeed = TRunSpeed::RealTime;
    std::vector<std::string> ScriptLines;
    std::size_t NextLine = 0;
    QString ScriptName;
    bool Playing = false;
    bool Failed = false;
    bool InDialog = false;  // a modal dialog runs its own event loop
    bool HoldAtEnd = false;
    bool EndOnError = false;
    bool Held = false;  // the script has ended and holds the run
    // The script ended with the run going on, and the pace was set back to
    // real time.
    bool BackToRealTime = false;
    bool FailedOutput = false;
    std::function<void()> ScriptEndAction;

    // How fast the run goes against wall time, over the last second or so.
    std::unique_ptr<QElapsedTimer> RateClock;
    double RateSimStart = 0.0;
    double Rate = 0.0;
    std::unique_ptr<QElapsedTimer> Slow;  // since the status bar was drawn
    // Where the logs go: the working directory at start-up.
    QDir WorkingDirectory = QDir::current();
};

}  // namespace tormola
