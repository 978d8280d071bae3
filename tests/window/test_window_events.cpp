// The event list and the track settings dialog: a vehicle that derails at
// once shows its row, and the dialog's values reach the bench before Start
// and are refused after it.
#include <QAction>
#include <QDoubleSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QtTest>

#include "event_list.h"
#include "track_dialog.h"
#include "window_test_util.h"

using namespace tormola;

using namespace window_test;

class WindowEvents : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TBenchWindow::NameApplication(); }
    void aDerailmentShowsARow();
    void theTrackDialogSetsTheBenchUntilStart();
    void anEventAfterTheScriptIsNotedWithoutALine();
};

namespace {

const QString CapeLoco = QString(TORMOLA_SOURCE_DIR) + "/tests/fixtures/events/CapeLoco.chk";

void LoadAndStart(TBenchWindow& Window, const QString& File)
{
    Window.SetOpenDialog([File]() -> std::optional<std::string> { return File.toStdString(); });
    Button(Window, "Button1")->click();
    Button(Window, "BStart")->click();
    for (int I = 0; I < 20; ++I) Window.TimerEvent();
}

QString Cell(TBenchWindow& Window, int Row, int Column)
{
    const QTableWidgetItem* Item = Window.EventList()->Table()->item(Row, Column);
    return Item != nullptr ? Item->text() : QString();
}

}  // namespace

void WindowEvents::aDerailmentShowsARow()
{
    TScratch Scratch;
    TBenchWindow Window;
    Window.SetScriptOutput(nullptr);
    QCOMPARE(Window.EventList()->Rows(), 0);
    QVERIFY(Window.EventList()->toggleViewAction()->text().contains("Events"));
    // A Cape-gauge locomotive on the standard gauge derails in its first tick.
    LoadAndStart(Window, CapeLoco);
    QCOMPARE(Window.EventList()->Rows(), static_cast<int>(Window.Bench().Events.size()));
    QVERIFY(Window.EventList()->Rows() >= 1);
    QCOMPARE(Cell(Window, 0, 0), QString("0.02 s"));
    QCOMPARE(Cell(Window, 0, 1), QString("0 (CapeLoco)"));
    QCOMPARE(Cell(Window, 0, 2), QString("derailed"));
    QCOMPARE(Cell(Window, 0, 3), QString::fromStdString(Window.Bench().Events[0].Cause));
    QVERIFY(!Cell(Window, 0, 3).isEmpty());
}

void WindowEvents::theTrackDialogSetsTheBenchUntilStart()
{
    TScratch Scratch;
    TBenchWindow Window;
    Window.SetScriptOutput(nullptr);
    QVERIFY(Window.TrackSettingsAction()->isEnabled());
    Window.TrackSettingsAction()->trigger();
    TTrackDialog* Dialog = Window.TrackSettings();
    QVERIFY(Dialog->isVisible());
    // Today's values are the defaults.
    QCOMPARE(Dialog->Field("gradient")->value(), 0.0);
    QCOMPARE(Dialog->Field("gauge")->value(), 1.435);
    QCOMPARE(Dialog->Field("voltage")->value(), 3000.0);
    Dialog->Field("gradient")->setValue(10.0);
    Dialog->Field("gauge")->setValue(1.067);
    Dialog->accept();
    QCOMPARE(Window.Bench().Track.GradientPermille, 10.0);

    // On its own gauge the Cape-gauge locomotive stays on the rails.
    LoadAndStart(Window, CapeLoco);
    QCOMPARE(Window.Bench().Track.GradientPermille, 10.0);
    QCOMPARE(Window.Bench().Track.Gauge, 1.067);
    QVERIFY(Window.Bench().Events.empty());
    QCOMPARE(Window.EventList()->Rows(), 0);

    // After Start the bench takes no setting, and the dialog is offered no more.
    QVERIFY(!Window.TrackSettingsAction()->isEnabled());
    QVERIFY(!Dialog->isEnabled());
    Dialog->Field("gradient")->setValue(0.0);
    QVERIFY(!Dialog->Apply());
    QCOMPARE(Window.Bench().Track.GradientPermille, 10.0);
}

void WindowEvents::anEventAfterTheScriptIsNotedWithoutALine()
{
    TScratch Scratch;
    TBenchWindow Window;
    Window.SetScriptOutput(nullptr);
    Window.SetSpeed(TRunSpeed::AsFastAsPossible);
    // The script loads and starts, and ends with "start": the ticks after it
    // are the user's run, and the derailment in them belongs to no line.
    const std::string Load = "load " + CapeLoco.toStdString();
    Window.PlayScript({Load, "start"}, "start.txt");
    QTRY_VERIFY(!Window.ScriptPlaying());
    for (int I = 0; I < 50 && Window.Bench().Events.empty(); ++I) Window.TimerEvent();
    QVERIFY(!Window.Bench().Events.empty());
    const QString Shown = Window.statusBar()->currentMessage();
    QVERIFY2(Shown.startsWith("tormola: t="), qPrintable(Shown));
    QVERIFY2(Shown.contains("derailed"), qPrintable(Shown));
}

QTEST_MAIN(WindowEvents)
#include "test_window_events.moc"
