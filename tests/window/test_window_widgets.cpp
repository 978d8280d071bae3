// The window on the offscreen platform: its widgets at start-up, after the
// events a user makes, disabled controls, message boxes, keys, a script
// that fails, and closing by the title bar.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <functional>

#include "plot_dock.h"
#include "window_test_util.h"

using namespace tormola;

using namespace window_test;

class WindowWidgets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TBenchWindow::NameApplication(); }
    void startUpShowsTheForm();
    void everyWidgetShowsItsFieldAfterEvents();
    void disabledControlsAreDisabledWidgets();
    void edit1ErrorIsAMessageBoxAndNoDialog();
    void keysDriveTheLocomotive();
    void aFailingScriptStopsAtItsLine();
    void theSpeedSetsTicksPerTimerEvent();
    void aScriptEndingWithTheRunGoingOnReturnsToRealTime();
    void plotsTakeAnyQuantityOfTheRegistry();
    void closingByTheTitleBarCompletesTheLog();
    void theModelAsWrittenAndTheControlNotesAreShown();
    void fieldsReadAsCaptionsUntilTheBenchWritesThem();
};

namespace {

// A window whose file-open dialog returns the files given, one a Load.
struct TDialogFiles {
    std::vector<QString> Files;
    int Shown = 0;
    TForm1::TOpenDialog Dialog()
    {
        return [this]() -> std::optional<std::string> {
            const int I = Shown++;
            if (I >= static_cast<int>(Files.size())) return std::nullopt;
            return Files[static_cast<std::size_t>(I)].toStdString();
        };
    }
};

void RunTicks(TBenchWindow& Window, int Ticks)
{
    for (int I = 0; I < Ticks; ++I) Window.TimerEvent();
}

}  // namespace

void WindowWidgets::startUpShowsTheForm()
{
    TScratch Scratch;
    TBenchWindow Window;
    QCOMPARE(Window.windowTitle(), QString("Tormola"));
    QCOMPARE(QApplication::applicationName(), QString("Tormola TEST"));
    QVERIFY2(Mismatches(Window).isEmpty(), qPrintable(Mismatches(Window).join("\n")));

    // The controls' own texts and states, as a user sees them at start-up;
    // the fields' texts are the console's golden list, and the window shows
    // what the bench holds (Mismatches above).
    struct TExpected {
        const char* Name;
        const char* Caption;
        bool Enabled;
    };
    const TExpected Expected[] = {
        {"Button1", "Load", true},  {"Button2", "Close", true},        {"BStart", "Start", false},
        {"Button15", "AI", false},  {"Button14", "V=30", false},       {"Button3", "N+", true},
        {"Button13", "Sand", true}, {"CheckBox1", "Autorelay", false}, {"GroupBox1", "Inne", true},
    };
    for (const TExpected& E : Expected) {
        const TShown S = ShownBy(Window, E.Name);
        QVERIFY2(S.Found, E.Name);
        QCOMPARE(QString::fromStdString(S.Caption), QString(E.Caption));
        QCOMPARE(S.Enabled, E.Enabled);
    }
    QCOMPARE(Window.findChild<QLineEdit*>("Edit1")->toolTip(), QString("CouplerFlag"));
    QVERIFY(!Window.findChild<QCheckBox*>("CheckBox1")->isChecked());
    // The bench's timer and dialog are objects of the window too.
    auto* Timer = Window.findChild<QTimer*>("Timer1");
    QVERIFY(Timer != nullptr);
    QCOMPARE(Timer->interval(), 20);
    QVERIFY(!Timer->isActive());
    auto* Dialog = Window.findChild<QFileDialog*>("OpenDialog1");
    QVERIFY(Dialog != nullptr);
    QCOMPARE(Dialog->nameFilters(), QStringList{"Characteristics file (*.chk)"});
    QVERIFY(QFile::exists(Scratch.Path("log.dat")));
    QCOMPARE(Scratch.Read("log.dat").size(), 0);
}

void WindowWidgets::everyWidgetShowsItsFieldAfterEvents()
{
    TScratch Scratch;
    TBenchWindow Window;
    Window.show();
    TDialogFiles Files{{Vehicle("ElectricLoco"), Vehicle("Coach")}};
    Window.SetOpenDialog(Files.Dialog());
    QTest::mouseClick(Button(Window, "Button1"), Qt::LeftButton);
    QTest::mouseClick(Button(Window, "Button1"), Qt::LeftButton);
    QCOMPARE(Files.Shown, 2);
    QCOMPARE(Window.Bench().Train.VehicleCount, 2);
    QTest::mouseClick(Button(Window, "BStart"), Qt::LeftButton);
    QVERIFY(Window.findChild<QTimer*>("Timer1")->isActive());
    QTest::mouseClick(Button(Window, "Button3"), Qt::LeftButton);  // N+
    QTest::mouseClick(Button(Window, "BMains"), Qt::LeftButton);
    // "Sand" acts on the press of any mouse button, before the release.
    QTest::mousePress(Button(Window, "Button13"), Qt::RightButton);
    QVERIFY(Window.Bench().Train.Vehicles[0]->SandFlag);
    QTest::mouseRelease(Button(Window, "Button13"), Qt::RightButton);
    auto* Relay = Window.findChild<QCheckBox*>("CheckBox1");
    QVERIFY(Relay->isEnabled());  // the example locomotive's relay is optional
    QTest::mouseClick(Relay, Qt::LeftButton, {}, QPoint(8, Relay->height() / 2));
    RunTicks(Window, 50);

    QVERIFY2(Mismatches(Window).isEmpty(), qPrintable(Mismatches(Window).join("\n")));
    // The run really went: each display field now holds the bench's text.
    QCOMPARE(Window.findChild<QLabel*>("lczas")->text().toStdString(),
             RealToStr(Window.Bench().Train.SimTime, 0) + " s");
    QCOMPARE(Window.findChild<QLabel*>("Label1")->text(), QString("ElectricLoco Coach"));
    QCOMPARE(Window.findChild<QLabel*>("Label13")->text(), QString("1"));
    QVERIFY(Window.findChild<QLabel*>("Label41")->isVisible());
    QVERIFY(Window.findChild<QCheckBox*>("CheckBox1")->isChecked());
    for (const std::string& Field : TForm1::FieldNames()) {
        // Every display field of the console's show is a widget's property.
        const std::string Name = Field.substr(0, Field.find('.'));
        const std::string Part = Field.find('.') == std::string::npos
                                     ? ""
                                     : Field.substr(Field.find('.') + 1);
        if (IsWidgetless(Name)) continue;
        const TShown S = ShownBy(Window, Name);
        const std::string Shown = Part.empty()        ? S.Caption
                                  : Part == "Enabled" ? (S.Enabled ? "1" : "0")
                                  : Part == "Checked" ? (S.Checked ? "1" : "0")
                                  : Part == "Visible" ? (S.Visible ? "1" : "0")
                                                      : S.Caption;
        QCOMPARE(QString::fromStdString(Shown),
                 QString::fromStdString(Window.Bench().FieldText(Field)));
    }
    QCOMPARE(Window.findChild<QTimer*>("Timer1")->isActive(), Window.Bench().Running());

    // The last-vehicle group tells whether the train's brakes are off.
    auto* Brakes = Window.findChild<QLabel*>("TrainBrakes");
    QVERIFY(Brakes != nullptr);
    QCOMPARE(Brakes->text(), QString("brakes released"));
    for (int I = 0; I < 5; ++I) QTest::mouseClick(Button(Window, "Button5"), Qt::LeftButton);
    RunTicks(Window, 250);
    QVERIFY(!Window.Bench().Train.BrakesReleased());
    QCOMPARE(Brakes->text(), QString("brakes applied"));
}

void WindowWidgets::disabledControlsAreDisabledWidgets()
{
    TScratch Scratch;
    TBenchWindow Window;
    Window.show();
    TDialogFiles Files{{Vehicle("ElectricLoco"), Vehicle("ElectricLoco")}};
    Window.SetOpenDialog(Files.Dialog());
    QTest::mouseClick(Button(Window, "Button1"), Qt::LeftButton);
    QTest::mouseClick(Button(Window, "BStart"), Qt::LeftButton);
    for (const char* Name : {"Button1", "BStart", "Edit1"})
        QVERIFY2(!Window.findChild<QWidget*>(Name)->isEnabled(), Name);
    // A click on a disabled widget does nothing: no second Load, no dialog.
    QTest::mouseClick(Button(Window, "Button1"), Qt::LeftButton);
    QCOMPARE(Files.Shown, 1);
    QCOMPARE(Window.Bench().Train.VehicleCount, 1);
    QVERIFY2(Mismatches(Window).isEmpty(), qPrintable(Mismatches(Window).join("\n")));
}

void WindowWidgets::edit1ErrorIsAMessageBoxAndNoDialog()
{
    TScratch Scratch;
    TBenchWindow Window;
    Window.show();
    TDialogFiles Files{{Vehicle("ElectricLoco")}};
    Window.SetOpenDialog(Files.Dialog());
    auto* Edit = Window.findChild<QLineEdit*>("Edit1");
    Edit->selectAll();
    QTest::keyClicks(Edit, "x7");
    QCOMPARE(Window.Bench().FieldText("Edit1.Text"), std::string("x7"));
    QTest::mouseClick(Button(Window, "Button1"), Qt::LeftButton);
    QCOMPARE(Files.Shown, 0);  // the dialog waits for a valid coupling type
    QMessageBox* Box = Window.findChild<QMessageBox*>("Message");
    QVERIFY(Box != nullptr);
    QVERIFY(Box->isVisible());
    QCOMPARE(Box->text(), QString("'x7' is not a valid integer value"));
    QCOMPARE(Window.findChild<QLabel*>("Label1")->text(), QString("TypeName"));
}

void WindowWidgets::keysDriveTheLocomotive()
{
    TScratch Scratch;
    TBenchWindow Window;
    Window.show();
    Window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Window));
    TDialogFiles Files{{Vehicle("ElectricLoco")}};
    Window.SetOpenDialog(Files.Dialog());
    QTest::keyClick(&Window, Qt::Key_O, Qt::ControlModifier);  // Load
    QCOMPARE(Window.Bench().Train.VehicleCount, 1);
    const int Before = Window.Bench().Train.Vehicles[0]->MainCtrlPos;
    QTest::keyClick(&Window, Qt::Key_Up);
    QCOMPARE(Window.Bench().Train.Vehicles[0]->MainCtrlPos, Before + 1);
    QTest::keyClick(&Window, Qt::Key_S);
    QVERIFY(Window.Bench().Train.Vehicles[0]->SandFlag);
    QVERIFY(Window.findChild<QLabel*>("Label41")->isVisibleTo(&Window) ==
            Window.Bench().Widget("Label41").Visible);
    // Each driving button names its key in its tool tip.
    QVERIFY(Button(Window, "Button3")->toolTip().contains("key: Up"));
    QVERIFY(Button(Window, "Button5")->toolTip().contains("key: PgUp"));
}

void WindowWidgets::aFailingScriptStopsAtItsLine()
{
    TScratch Scratch;
    TBenchWindow Window;
    Window.SetScriptOutput(nullptr);
    Window.PlayScript({"edit1 5", "press Nope", "edit1 6"}, "bad.txt");
    QTRY_VERIFY(!Window.ScriptPlaying());
    QVERIFY(Window.ScriptFailed());
    QCOMPARE(Window.Bench().FieldText("Edit1.Text"),
             std::string("5"));  // nothing after the bad line
    QMessageBox* Box = Window.findChild<QMessageBox*>("ScriptError");
    QVERIFY(Box != nullptr);
    QVERIFY(Box->text().contains("tormola: line 2: no button with the caption \"Nope\""));
    QVERIFY(!Window.Bench().Closed);  // the bench stays in the user's hands
}

namespace {

std::vector<std::string> StartedScript(int Ticks)
{
    return {"load " + Vehicle("ElectricLoco").toStdString(),
            "load " + Vehicle("Coach").toStdString(), "start", "tick " + std::to_string(Ticks)};
}

}  // namespace

void WindowWidgets::theSpeedSetsTicksPerTimerEvent()
{
    // The step stays 20 ms of simulated time; the speed sets how many run
    // per event of the timer.
    const struct {
        TRunSpeed Speed;
        int Interval;
        int TicksInOneEvent;
    } Cases[] = {
        {TRunSpeed::RealTime, 20, 1},
        {TRunSpeed::TenTimes, 20, 10},
        {TRunSpeed::AsFastAsPossible, 0, 0},  // as many as fit into a slice
    };
    for (const auto& C : Cases) {
        TScratch Scratch;
        TBenchWindow Window;
        Window.SetScriptOutput(nullptr);
        Window.SetSpeed(C.Speed);
        Window.PlayScript(StartedScript(1000000), "speed.txt");
        QTRY_VERIFY(Window.Bench().Running());  // the lines up to the tick ran
        QCOMPARE(Window.findChild<QTimer*>("Timer1")->interval(), C.Interval);
        const double Before = Window.Bench().Train.SimTime;
        Window.TimerEvent();
        const long Ticks = std::lround((Window.Bench().Train.SimTime - Before) / 0.02);
        if (C.TicksInOneEvent > 0)
            QCOMPARE(Ticks, long(C.TicksInOneEvent));
        else
            QVERIFY2(Ticks > 10, qPrintable(QString::number(Ticks)));
        QCOMPARE(Window.findChild<QLabel*>("lczas")->text().toStdString(),
                 RealToStr(Window.Bench().Train.SimTime, 0) + " s");
    }
}

void WindowWidgets::aScriptEndingWithTheRunGoingOnReturnsToRealTime()
{
    // At full speed a run left going by its script would fill the disk; it
    // goes on at the pace of real time, and the status bar says so. A run
    // the script holds or closes keeps its pace.
    for (const bool Hold : {false, true}) {
        TScratch Scratch;
        TBenchWindow Window;
        Window.SetScriptOutput(nullptr);
        Window.SetSpeed(TRunSpeed::AsFastAsPossible);
        Window.HoldAtScriptEnd(Hold);
        Window.PlayScript(StartedScript(50), "fast.txt");
        QTRY_VERIFY(!Window.ScriptPlaying());
        const QString Status = Window.findChild<QLabel*>("StatusScript")->text();
        QCOMPARE(Window.Speed(), Hold ? TRunSpeed::AsFastAsPossible : TRunSpeed::RealTime);
        QCOMPARE(Status.contains("back to real time (1x)"), !Hold);
        if (!Hold) QCOMPARE(Window.findChild<QTimer*>("Timer1")->interval(), 20);
    }
}

void WindowWidgets::plotsTakeAnyQuantityOfTheRegistry()
{
    TScratch Scratch;
    TBenchWindow Window;
    Window.show();
    Window.SetScriptOutput(nullptr);
    Window.PlayScript(StartedScript(10), "plots.txt");
    QTRY_VERIFY(Window.Plots()->IsSetUp());
    TPlotDock& Plots = *Window.Plots();
    const int Charts = Plots.ChartCount();
    // A pressure joins the chart of pressures; a new unit gets a chart.
    QVERIFY(Plots.AddQuantity("1.BrakePress"));
    QVERIFY(Plots.AddQuantity("driver.VelDesired"));
    QCOMPARE(Plots.ChartCount(), Charts);  // km/h: the speed chart
    QVERIFY(Plots.AddQuantity("Radius"));
    QCOMPARE(Plots.ChartCount(), Charts + 1);
    QCOMPARE(Plots.ChartQuantities(Charts), std::vector<std::string>{"Radius"});
    const TResult Twice = Plots.AddQuantity("1.BrakePress");
    QVERIFY(Twice.Code == TFailure::WrongState);
    QVERIFY(QString::fromStdString(Twice.Message).contains("plotted already"));
    const TResult Misspelt = Plots.AddQuantity("0.BrakPress");
    QVERIFY(Misspelt.Code == TFailure::UnknownName);
    QCOMPARE(Misspelt.Key, std::string("0.BrakPress"));
    QVERIFY(QString::fromStdString(Misspelt.Message).contains("did you mean 0.BrakePress"));
    QVERIFY(Plots.RemoveQuantity("0.MotorCurrent"));
    QStringList Names;
    for (const TQuantity& Q : Plots.History().Quantities()) Names << QString::fromStdString(Q.Name);
    QVERIFY(!Names.contains("0.MotorCurrent"));
    QVERIFY(Names.contains("1.BrakePress"));
    // Every chart draws into a picture, also those never shown.
    for (int I = 0; I < Plots.ChartCount(); ++I)
        QVERIFY(!Plots.RenderChart(I, QSize(500, 300)).isNull());
}

void WindowWidgets::closingByTheTitleBarCompletesTheLog()
{
    // The title bar, File > Quit and its key: each presses Close first, so
    // that the log is complete, and the window goes.
    const struct {
        const char* Way;
        std::function<void(TBenchWindow&)> Close;
    } Ways[] = {
        {"title bar", [](TBenchWindow& W) { QVERIFY(W.close()); }},
        {"File > Quit", [](TBenchWindow& W) { W.findChild<QAction*>("QuitAction")->trigger(); }},
        {"Ctrl+Q", [](TBenchWindow& W) { QTest::keyClick(&W, Qt::Key_Q, Qt::ControlModifier); }},
    };
    for (const auto& Way : Ways) {
        TScratch Scratch;
        TBenchWindow Window;
        Window.show();
        Window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Window));
        TDialogFiles Files{{Vehicle("ElectricLoco"), Vehicle("Coach")}};
        Window.SetOpenDialog(Files.Dialog());
        QTest::mouseClick(Button(Window, "Button1"), Qt::LeftButton);
        QTest::mouseClick(Button(Window, "Button1"), Qt::LeftButton);
        QTest::mouseClick(Button(Window, "BStart"), Qt::LeftButton);
        RunTicks(Window, 37);  // not a multiple of the lines the log buffers
        Way.Close(Window);
        QVERIFY2(Window.Bench().Closed, Way.Way);
        QVERIFY(!Window.findChild<QTimer*>("Timer1")->isActive());
        QTRY_VERIFY2(!Window.isVisible(), Way.Way);
        // Complete while the window object still exists.
        const QByteArray Log = Scratch.Read("log.dat");
        QCOMPARE(Log.size(), 37 * 123);
        QVERIFY(Log.endsWith("\r\n"));
        QVERIFY(Log.startsWith(" 2.00000000000000E-0002 "));
    }
}

void WindowWidgets::theModelAsWrittenAndTheControlNotesAreShown()
{
    TScratch Scratch;
    TBenchWindow Window;
    Window.show();
    TDialogFiles Files{{Vehicle("ElectricLoco")}};
    Window.SetOpenDialog(Files.Dialog());
    QTest::mouseClick(Button(Window, "Button1"), Qt::LeftButton);
    auto* StatusModel = Window.findChild<QLabel*>("StatusModel");
    QVERIFY(!StatusModel->isVisibleTo(&Window));
    // Run > Model as first written: every mend off, said in the status bar.
    QAction* AsWritten = Window.AsWrittenAction();
    QVERIFY(AsWritten->isEnabled());
    AsWritten->trigger();
    QVERIFY(Window.Bench().ModelAsWritten());
    QVERIFY(!Window.Bench().Train.Vehicles[0]->Mends.DriverRecovers);
    QVERIFY(StatusModel->isVisibleTo(&Window));
    QCOMPARE(StatusModel->text(), QString("model as first written"));
    QTest::mouseClick(Button(Window, "BStart"), Qt::LeftButton);
    QVERIFY(!AsWritten->isEnabled());  // Start has fixed the run

    // Mains in its rest time does nothing, and the status bar says why.
    QTest::mouseClick(Button(Window, "BMains"), Qt::LeftButton);
    QVERIFY2(Window.statusBar()->currentMessage().contains(
                 "Mains does nothing: the main switch rests 1.1 s (SCDelay=)"),
             qPrintable(Window.statusBar()->currentMessage()));
    RunTicks(Window, 60);
    QTest::mouseClick(Button(Window, "BMains"), Qt::LeftButton);
    QTest::mouseClick(Button(Window, "Button9"), Qt::LeftButton);  // A+
    RunTicks(Window, 60);
    // Two notches within the starting delay: the interlock holds the relay,
    // shown beside it until the controller is back on 1.
    auto* Interlock = Window.findChild<QLabel*>("StartInterlock");
    QTest::mouseClick(Button(Window, "Button3"), Qt::LeftButton);
    RunTicks(Window, 5);
    QVERIFY(!Interlock->isVisibleTo(&Window));
    QTest::mouseClick(Button(Window, "Button3"), Qt::LeftButton);
    RunTicks(Window, 5);
    QVERIFY(Interlock->isVisibleTo(&Window));
    QCOMPARE(Window.findChild<QLabel*>("Label20")->text(), QString("0"));
    QTest::mouseClick(Button(Window, "Button4"), Qt::LeftButton);  // N-
    RunTicks(Window, 5);
    QVERIFY(!Interlock->isVisibleTo(&Window));
    QCOMPARE(Window.findChild<QLabel*>("Label20")->text(), QString("1"));
}

void WindowWidgets::fieldsReadAsCaptionsUntilTheBenchWritesThem()
{
    TScratch Scratch;
    TBenchWindow Window;
    auto* Speed = Window.findChild<QLabel*>("Label5");
    auto* Sand = Window.findChild<QLabel*>("Label41");
    // Before Start the fields show the form's captions: in grey, "Sand on"
    // too (the form shows it, the locomotive does not sand), and each Polish
    // text with its English in the tool tip.
    QCOMPARE(Speed->text(), QString("predkosc"));
    QVERIFY(Sand->isVisibleTo(&Window));
    for (QLabel* Field : {Speed, Sand})
        QVERIFY2(Field->styleSheet().contains("palette(mid)"), qPrintable(Field->objectName()));
    const struct {
        const char* Name;  // a widget showing a Polish text of the form
        const char* Polish;
    } Polish[] = {
        {"Label5", "predkosc"},        {"Label11", "rura"},   {"Label12", "cylindry"},
        {"Label50", "Ostatni wagon:"}, {"GroupBox1", "Inne"}, {"Label49", "ilosc pojazdow"},
        {"Button16", "Luz"},
    };
    for (const auto& P : Polish) {
        auto* W = Window.findChild<QWidget*>(P.Name);
        QVERIFY2(W != nullptr, P.Name);
        QVERIFY2(W->toolTip().contains(QString("\"%1\": ").arg(P.Polish)) ||
                     W->toolTip().contains(QString("Polish \"%1\": ").arg(P.Polish)),
                 qPrintable(QString("%1: %2").arg(P.Name, W->toolTip())));
    }

    // Once the tick writes them: the value in the field's own colour, and
    // "Sand on" in its warning colour exactly while the locomotive sands.
    TDialogFiles Files{{Vehicle("ElectricLoco")}};
    Window.SetOpenDialog(Files.Dialog());
    QTest::mouseClick(Button(Window, "Button1"), Qt::LeftButton);
    QTest::mouseClick(Button(Window, "BStart"), Qt::LeftButton);
    RunTicks(Window, 1);
    QVERIFY(Speed->styleSheet().isEmpty());
    QVERIFY(!Sand->isVisibleTo(&Window));
    QTest::mousePress(Button(Window, "Button13"), Qt::LeftButton);
    RunTicks(Window, 1);
    QVERIFY(Sand->isVisibleTo(&Window));
    QVERIFY2(!Sand->styleSheet().contains("palette(mid)"), qPrintable(Sand->styleSheet()));
    QVERIFY(Mismatches(Window).isEmpty());
}

QTEST_MAIN(WindowWidgets)
#include "test_window_widgets.moc"
