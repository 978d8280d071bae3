// Edit, rerun, compare: Run > Rerun reads every vehicle file again as it is
// now and replays the run (a script, or the controls the user worked, which
// also save as a console script), keeping the previous run's curves faded in
// the charts and its figures in the Runs table; File > Watch files reruns by
// itself when a loaded file changes.
#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <cmath>
#include <optional>
#include <utility>

#include "line_colours.h"
#include "picture_colours.h"
#include "plot_dock.h"
#include "runs_view.h"
#include "track_dialog.h"
#include "window_test_util.h"

using namespace tormola;

using namespace window_test;

class WindowRerun : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TBenchWindow::NameApplication(); }
    void rerunReadsTheChangedFileAndComparesTheRuns();
    void rerunReplaysTheControlsWorkedAndTheConsoleRunsThemAlike();
    void watchedFileChangeRerunsByItself();
    void rerunWithAnotherTrainFitsTheChartsOfItsVehicles();
};

namespace {

// The example locomotive and coach copied into the scratch directory, where
// the test may change them.
void CopyVehicles(const TScratch& Scratch)
{
    for (const char* Name : {"ElectricLoco", "Coach"})
        QFile::copy(Vehicle(Name), Scratch.Path(QString(Name) + ".chk"));
}

void ReplaceInFile(const QString& Path, const QByteArray& From, const QByteArray& To)
{
    QFile File(Path);
    QVERIFY(File.open(QIODevice::ReadOnly));
    QByteArray Text = File.readAll();
    File.close();
    QVERIFY(Text.contains(From));
    Text.replace(From, To);
    QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    File.write(Text);
}

// Runs the timer until the script has played.
void Play(TBenchWindow& Window)
{
    for (int Guard = 0; Window.ScriptPlaying() && Guard < 100000; ++Guard) Window.TimerEvent();
}

// Up to 57 km/h on ten notches, then the train brake to position 3 until
// the train stands.
std::vector<std::string> BrakingScript()
{
    std::vector<std::string> Lines = {
        "edit1 7",   "load ElectricLoco.chk", "load Coach.chk", "load",     "start",
        "tick 1500", "press Mains",           "press A+",       "autorelay"};
    for (int I = 0; I < 10; ++I) Lines.push_back("press N+");
    Lines.push_back("tick 2000");
    for (int I = 0; I < 10; ++I) Lines.push_back("press N-");
    for (int I = 0; I < 3; ++I) Lines.push_back("press B+");
    Lines.push_back("tick 3000");
    return Lines;
}

double Number(const QString& Cell)
{
    bool Ok = false;
    const double Value = Cell.section(' ', 0, 0).toDouble(&Ok);
    return Ok ? Value : std::nan("");
}

// A window that plays its script as fast as it can, quietly, and stops
// after the script's last line.
void ReadyToPlay(TBenchWindow& Window)
{
    Window.SetScriptOutput(nullptr);
    Window.SetSpeed(TRunSpeed::AsFastAsPossible);
    Window.HoldAtScriptEnd(true);
    Window.show();
}

}  // namespace

void WindowRerun::rerunReadsTheChangedFileAndComparesTheRuns()
{
    TScratch Scratch;
    CopyVehicles(Scratch);
    TBenchWindow Window;
    ReadyToPlay(Window);
    Window.PlayScript(BrakingScript(), "braking.txt");
    Play(Window);
    QVERIFY(!Window.ScriptFailed());
    QCOMPARE(Window.Bench().Train.Vehicles[1]->BCR, 0.1778);
    const std::int64_t Ticks = Window.Bench().Train.TickCount;

    // Smaller brake cylinders in the coaches: a longer stop.
    ReplaceInFile(Scratch.Path("Coach.chk"), "BCR=0.1778", "BCR=0.12");
    Window.Rerun();
    QCOMPARE(Window.RunName(), QString("run 2"));
    Play(Window);
    QVERIFY(!Window.ScriptFailed());
    for (int V = 1; V <= 2; ++V) QCOMPARE(Window.Bench().Train.Vehicles[V]->BCR, 0.12);
    QCOMPARE(Window.Bench().Train.TickCount, Ticks);

    // The Runs table: both runs and their difference.
    Window.Runs()->show();
    Window.Runs()->raise();
    Window.SaveScreenshots(TORMOLA_SCREENSHOT_DIR "/rerun");
    const QTableWidget* Table = Window.Runs()->Table();
    QCOMPARE(Table->columnCount(), 3);
    QCOMPARE(Table->horizontalHeaderItem(2)->text(), QString("difference (run 2 - run 1)"));
    const double First = Number(Window.Runs()->Cell("stopping distance", 0));
    const double Second = Number(Window.Runs()->Cell("stopping distance", 1));
    const QString Difference = Window.Runs()->Cell("stopping distance", 2);
    QVERIFY2(Second > First + 10.0, qPrintable(QString("%1 m, then %2 m").arg(First).arg(Second)));
    QVERIFY2(Difference.startsWith('+'), qPrintable(Difference));
    QCOMPARE(Number(Difference), std::round((Second - First) * 10.0) / 10.0);
    // The top speed comes before the brake: the same in both runs.
    QCOMPARE(Window.Runs()->Cell("top speed", 0), Window.Runs()->Cell("top speed", 1));

    // The previous run's curves, faded, in every chart, named in the legend.
    TPlotDock* Plots = Window.Plots();
    QVERIFY(Plots->HasPrevious());
    QCOMPARE(Plots->PreviousHistory()->Size(), static_cast<std::size_t>(Ticks));
    for (int C = 0; C < Plots->ChartCount(); ++C)
        QVERIFY2(Plots->LegendNames(C).join("|").contains("run 1"),
                 qPrintable(Plots->ChartTitle(C) + ": " + Plots->LegendNames(C).join("|")));
    // The Speed chart draws the first run's locomotive line in its paler
    // colour: it stands still earlier than the second's, so its end shows.
    const QImage Speed = Plots->RenderChart(0, QSize(1000, 560));
    QVERIFY(PixelsNear(Speed, RgbOf(Plots->FadedLineColour(0, 0))) > 40);
}

void WindowRerun::rerunReplaysTheControlsWorkedAndTheConsoleRunsThemAlike()
{
    TScratch Scratch;
    CopyVehicles(Scratch);
    TBenchWindow Window;
    Window.SetScriptOutput(nullptr);
    const QString Loco = Scratch.Path("ElectricLoco.chk");
    const QString Coach = Scratch.Path("Coach.chk");
    int Shown = 0;
    Window.SetOpenDialog([&]() -> std::optional<std::string> {
        const QString Files[] = {Loco, Coach};
        return Files[std::min(Shown++, 1)].toStdString();
    });
    auto* Edit = Window.findChild<QLineEdit*>("Edit1");
    Edit->selectAll();
    QTest::keyClicks(Edit, "7");
    // A steeper track before Start.
    Window.TrackSettings()->Field("gradient")->setValue(2.5);
    Window.TrackSettings()->accept();
    Window.HoldAtScriptEnd(true);
    QTest::mouseClick(Button(Window, "Button1"), Qt::LeftButton);
    QTest::mouseClick(Button(Window, "Button1"), Qt::LeftButton);
    QTest::mouseClick(Button(Window, "BStart"), Qt::LeftButton);
    for (int I = 0; I < 50; ++I) Window.TimerEvent();
    for (const char* Control : {"BMains", "Button9"})
        QTest::mouseClick(Button(Window, Control), Qt::LeftButton);
    for (int I = 0; I < 7; ++I) Window.TimerEvent();
    QTest::mouseClick(Window.findChild<QCheckBox*>("CheckBox1"), Qt::LeftButton);
    QTest::mouseClick(Button(Window, "Button3"), Qt::LeftButton);
    for (int I = 0; I < 40; ++I) Window.TimerEvent();
    const std::vector<std::string> Expected = {
        "track gradient 2.5",
        "edit1 7",
        "load " + Loco.toStdString(),
        "load " + Coach.toStdString(),
        "start",
        "tick 50",
        "press Mains",
        "press A+",
        "tick 7",
        "autorelay",
        "press N+",
        "tick 40",
    };
    QCOMPARE(Window.RerunScript(), Expected);
    QVERIFY(Window.SaveControlScript(Scratch.Path("controls.txt")));
    const std::string Label13 = Window.Bench().Widget(TWidgetId::Label13).Caption;
    const std::string Label4 = Window.Bench().Widget(TWidgetId::Label4).Caption;

    // The rerun plays the same lines: the same run.
    Window.Rerun();
    Play(Window);
    QVERIFY(!Window.ScriptFailed());
    QCOMPARE(Window.Bench().Track.GradientPermille, 2.5);
    QCOMPARE(Window.Bench().Train.TickCount, 97);
    QCOMPARE(Window.Bench().Widget(TWidgetId::Label4).Caption, Label4);
    QCOMPARE(Window.Bench().Widget(TWidgetId::Label13).Caption, Label13);
    // Its own record is the same script.
    QCOMPARE(Window.RerunScript(), Expected);
    QTest::mouseClick(Button(Window, "Button2"), Qt::LeftButton);
    const QByteArray WindowLog = Scratch.Read("log.dat");

    // The saved script in the console gives the same log.
    QVERIFY(QFile::rename(Scratch.Path("log.dat"), Scratch.Path("window-log.dat")));
    QProcess Console;
    Console.setWorkingDirectory(Scratch.Path(""));
    Console.start(TORMOLA_CONSOLE, {"controls.txt"});
    QVERIFY(Console.waitForFinished(60000));
    QCOMPARE(Console.exitCode(), 0);
    QVERIFY(!WindowLog.isEmpty());
    QCOMPARE(Scratch.Read("log.dat"), WindowLog);
}

void WindowRerun::watchedFileChangeRerunsByItself()
{
    TScratch Scratch;
    CopyVehicles(Scratch);
    TBenchWindow Window;
    Window.SetScriptOutput(nullptr);
    Window.SetSpeed(TRunSpeed::AsFastAsPossible);
    Window.SetWatchFiles(true);
    Window.PlayScript({"load ElectricLoco.chk", "load Coach.chk", "start", "tick 10"}, "short.txt");
    Play(Window);
    QStringList Watched = Window.WatchedFiles();
    Watched.sort();
    QCOMPARE(Watched,
             (QStringList{QFileInfo(Scratch.Path("Coach.chk")).absoluteFilePath(),
                          QFileInfo(Scratch.Path("ElectricLoco.chk")).absoluteFilePath()}));
    ReplaceInFile(Scratch.Path("Coach.chk"), "M=42000", "M=50000");
    QTRY_COMPARE_WITH_TIMEOUT(Window.RunName(), QString("run 2"), 10000);
    Play(Window);
    QCOMPARE(Window.Bench().Train.Vehicles[1]->Mass, 50000.0);
    // Off again: a change starts nothing.
    Window.SetWatchFiles(false);
    QVERIFY(Window.WatchedFiles().isEmpty());
    ReplaceInFile(Scratch.Path("Coach.chk"), "M=50000", "M=42000");
    QTest::qWait(800);
    QCOMPARE(Window.RunName(), QString("run 2"));
}

// Vehicle files that read only on a rerun add vehicles, ones that no longer
// read take them away: the charts follow the train of each run. The
// couplings chart has one line a coupling, and a train of one has none; the
// Speed chart has the last vehicle's line beside the locomotive's, but not
// in a train of one, where it would be the locomotive again.
void WindowRerun::rerunWithAnotherTrainFitsTheChartsOfItsVehicles()
{
    TScratch Scratch;
    CopyVehicles(Scratch);
    TBenchWindow Window;
    ReadyToPlay(Window);
    // Wagon.chk is not there yet: the first train is the locomotive and one
    // coach. A few notches, so that the speeds show.
    Window.PlayScript(
        {"edit1 7", "load ElectricLoco.chk", "load Coach.chk", "load Wagon.chk", "start", "tick 60",
         "press Mains", "press A+", "autorelay", "press N+", "press N+", "press N+", "tick 1000"},
        "couplings.txt");
    Play(Window);
    TPlotDock* Plots = Window.Plots();
    using TLines = std::optional<std::vector<std::string>>;
    const auto Lines = [Plots](const QString& Title) -> TLines {
        for (int C = 0; C < Plots->ChartCount(); ++C)
            if (Plots->ChartTitle(C) == Title) return Plots->ChartQuantities(C);
        return std::nullopt;
    };
    const TLines One = std::vector<std::string>{"1.Couplers[1].Force"};
    const TLines Two = std::vector<std::string>{"1.Couplers[1].Force", "2.Couplers[1].Force"};
    const TLines Loco = std::vector<std::string>{"0.SpeedKmh"};
    const TLines Both = std::vector<std::string>{"0.SpeedKmh", "last.SpeedKmh"};
    QCOMPARE(Window.Bench().Train.VehicleCount, 2);
    QCOMPARE(Lines("Couplings"), One);
    QCOMPARE(Lines("Speed"), Both);

    struct {
        bool Coach;
        bool Wagon;
        int Vehicles;
        TLines Couplings;
        TLines Speeds;
    } const Runs[] = {
        {true, true, 3, Two, Both},
        {true, false, 2, One, Both},
        {false, false, 1, std::nullopt, Loco},
        {true, true, 3, Two, Both},
    };
    int Before = Window.Bench().Train.VehicleCount;
    for (const auto& R : Runs) {
        for (const auto& [Name, There] :
             {std::pair{"Coach.chk", R.Coach}, {"Wagon.chk", R.Wagon}}) {
            QFile::remove(Scratch.Path(Name));
            if (There) QVERIFY(QFile::copy(Vehicle("Coach"), Scratch.Path(Name)));
        }
        Window.Rerun();
        Play(Window);
        QCOMPARE(Window.Bench().Train.VehicleCount, R.Vehicles);
        QCOMPARE(Lines("Couplings"), R.Couplings);
        QCOMPARE(Lines("Speed"), R.Speeds);
        // Every line is sampled from this train.
        const TPlotHistory& History = Plots->History();
        for (std::size_t Column = 0; Column < History.Quantities().size(); ++Column)
            QVERIFY2(!std::isnan(History.Value(Column, History.Size() - 1)),
                     History.Quantities()[Column].Name.c_str());
        // The previous run's last vehicle, drawn faded, was one behind its
        // locomotive.
        bool PreviousLast = false;
        for (const TQuantity& Q : Plots->PreviousHistory()->Quantities())
            PreviousLast = PreviousLast || Q.Name == "last.SpeedKmh";
        QCOMPARE(PreviousLast, Before > 1);
        Window.SaveScreenshots(QString(TORMOLA_SCREENSHOT_DIR "/rerun-trains/%1-vehicles-after-%2")
                                   .arg(R.Vehicles)
                                   .arg(Before));
        Before = R.Vehicles;
    }
    auto* Tabs = Plots->findChild<QTabWidget*>("PlotTabs");
    Tabs->setCurrentIndex(Tabs->count() - 1);
    Window.SaveScreenshots(TORMOLA_SCREENSHOT_DIR "/rerun-couplings");
}

QTEST_MAIN(WindowRerun)
#include "test_window_rerun.moc"
