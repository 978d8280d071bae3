// The charts of a long train: the couplings of a 31-vehicle train, each in a
// colour of its own that stays apart from every other and from the white
// background, named by its two vehicles in a legend that cuts no name, and
// read off by hovering.
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableWidget>
#include <QValueAxis>
#include <QToolTip>
#include <QtTest>
#include <algorithm>
#include <cmath>

#include "chart_legend.h"
#include "force_view.h"
#include "line_colours.h"
#include "picture_colours.h"
#include "plot_dock.h"
#include "window_test_util.h"

using namespace tormola;

using namespace window_test;

class WindowCharts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TBenchWindow::NameApplication(); }
    void couplingsOfALongTrainKeepTheirColoursAndNames();
    void theTimeAxisLabelsReadApart();
};

namespace {
// A column of a table cuts none of its texts, its heading included.
QString CutCells(const QTableWidget* Table)
{
    QStringList Cut;
    const QFontMetrics Metrics(Table->font());
    const QFontMetrics HeadMetrics(Table->horizontalHeader()->font());
    for (int C = 0; C < Table->columnCount(); ++C) {
        const int Width = Table->columnWidth(C);
        const QString Heading = Table->horizontalHeaderItem(C)->text();
        if (HeadMetrics.horizontalAdvance(Heading) > Width) Cut << Heading;
        for (int R = 0; R < Table->rowCount(); ++R) {
            const QTableWidgetItem* Item = Table->item(R, C);
            if (Item != nullptr && Metrics.horizontalAdvance(Item->text()) > Width)
                Cut << QString("%1 row %2: %3").arg(Heading).arg(R).arg(Item->text());
        }
    }
    return Cut.join("; ");
}
}  // namespace

void WindowCharts::couplingsOfALongTrainKeepTheirColoursAndNames()
{
    TScratch Scratch;
    TBenchWindow Window;
    Window.SetScriptOutput(nullptr);
    Window.SetSpeed(TRunSpeed::AsFastAsPossible);
    Window.HoldAtScriptEnd(true);
    Window.resize(1560, 900);
    Window.show();
    // The locomotive and 30 coaches set off under the automatic driver and
    // run for 200 s.
    std::vector<std::string> Lines = {"edit1 7", "load " + Vehicle("ElectricLoco").toStdString(),
                                      "load " + Vehicle("Coach").toStdString()};
    for (int I = 0; I < 29; ++I) Lines.push_back("load");
    for (const char* Line : {"start", "press AI", "tick 10000"}) Lines.push_back(Line);
    Window.PlayScript(Lines, "long.txt");
    for (int Guard = 0; Window.ScriptPlaying() && Guard < 100000; ++Guard) Window.TimerEvent();
    QVERIFY(!Window.ScriptFailed());
    QCOMPARE(Window.Bench().Train.VehicleCount, MaxVehicles);

    TPlotDock* Plots = Window.Plots();
    int Chart = -1;
    for (int C = 0; C < Plots->ChartCount(); ++C)
        if (Plots->ChartTitle(C) == "Couplings") Chart = C;
    QVERIFY(Chart >= 0);
    Window.findChild<QTabWidget*>("PlotTabs")->setCurrentIndex(Chart);
    QApplication::processEvents();

    // Short names, each coupling by its two vehicles, every one in full.
    QStringList Names;
    for (int K = 1; K < MaxVehicles; ++K) Names << QString("%1\u2013%2").arg(K - 1).arg(K);
    QCOMPARE(Plots->LegendNames(Chart), Names);
    auto* Legend = Window.findChild<TChartLegend*>("Legend_couplings");
    QVERIFY(Legend != nullptr && Legend->isVisible());
    QVERIFY2(Legend->width() >= Legend->WidthFor(Legend->height()),
             qPrintable(QString("legend %1 wide, its names need %2")
                            .arg(Legend->width())
                            .arg(Legend->WidthFor(Legend->height()))));

    // 30 colours, each pair at least the stated colour difference apart, and
    // every one apart from the white background.
    std::vector<TRgb> Colours;
    Colours.reserve(MaxVehicles - 1);
    for (int L = 0; L < MaxVehicles - 1; ++L) Colours.push_back(RgbOf(Plots->LineColour(Chart, L)));
    double Closest = ColourDifference(Colours[0], {255, 255, 255});
    for (std::size_t A = 0; A < Colours.size(); ++A) {
        Closest = std::min(Closest, ColourDifference(Colours[A], {255, 255, 255}));
        for (std::size_t B = A + 1; B < Colours.size(); ++B)
            Closest = std::min(Closest, ColourDifference(Colours[A], Colours[B]));
    }
    QVERIFY2(Closest >= LineColourMinDifference, qPrintable(QString::number(Closest)));

    // The picture of the chart shows each colour, in its legend and line.
    const QImage Picture = Plots->RenderChart(Chart, QSize(1000, 560));
    QDir().mkpath(TORMOLA_SCREENSHOT_DIR);
    Picture.save(TORMOLA_SCREENSHOT_DIR "/couplings-31.png");
    QVERIFY(Legend->WidthFor(560) + 200 <= 1000);
    for (std::size_t L = 0; L < Colours.size(); ++L)
        QVERIFY2(PixelsNear(Picture, Colours[L]) >= 20, qPrintable(Names[static_cast<int>(L)]));

    // Hovering at a coupling's force now (the right end of the chart) reads
    // off that coupling: the one whose force is farthest from the others'.
    Plots->Redraw();
    auto* View = qobject_cast<QChartView*>(Plots->ChartView(Chart));
    QVERIFY(View != nullptr);
    std::vector<double> Forces;
    for (int K = 1; K < MaxVehicles; ++K)
        Forces.push_back(Window.Bench().Train.PassForces[K][1] / 1000);
    std::size_t Alone = 0;
    double Apart = 0.0;
    for (std::size_t K = 0; K < Forces.size(); ++K) {
        double Nearest = INFINITY;
        for (std::size_t J = 0; J < Forces.size(); ++J)
            if (J != K) Nearest = std::min(Nearest, std::fabs(Forces[J] - Forces[K]));
        if (Nearest > Apart) {
            Apart = Nearest;
            Alone = K;
        }
    }
    auto* Series = qobject_cast<QLineSeries*>(View->chart()->series().front());
    const QPointF End = View->chart()->mapToPosition(
        QPointF(Window.Bench().Train.TickTime(), Forces[Alone]), Series);
    const QPointF At = View->mapFromScene(View->chart()->mapToScene(End - QPointF(1, 0)));
    const QString Text = Plots->Readout(Chart, At);
    QVERIFY2(Text.startsWith(QString("coupling %1 (%2.Couplers[1].Force): ")
                                 .arg(Names[static_cast<int>(Alone)])
                                 .arg(Alone + 1)),
             qPrintable(Text));
    // The time of the sample under the pointer, a pixel before the end.
    const double Time = Text.section("at t = ", 1).section(' ', 0, 0).toDouble();
    QVERIFY2(Text.endsWith(" s") && std::fabs(Time - Window.Bench().Train.TickTime()) < 1.0,
             qPrintable(Text));
    // The mouse over the chart shows the same as its tool tip.
    QTest::mouseMove(View->viewport(), At.toPoint());
    QTRY_COMPARE(QToolTip::text(), Text);

    // The force table beside it fits every figure of the run.
    Window.Forces()->show();
    Window.Forces()->raise();
    Window.Forces()->Refresh();
    QApplication::processEvents();
    const auto* ForceTable = Window.findChild<QTableWidget*>("ForceTable");
    QCOMPARE(ForceTable->rowCount(), MaxVehicles - 1);
    QVERIFY2(CutCells(ForceTable).isEmpty(), qPrintable(CutCells(ForceTable)));
}

// However short or long the run, the labels of the time axis's ticks are
// as many different figures as there are ticks.
void WindowCharts::theTimeAxisLabelsReadApart()
{
    for (const int Ticks : {20, 150, 3000}) {
        TScratch Scratch;
        TBenchWindow Window;
        Window.SetScriptOutput(nullptr);
        Window.SetSpeed(TRunSpeed::AsFastAsPossible);
        Window.HoldAtScriptEnd(true);
        Window.show();
        Window.PlayScript({"load " + Vehicle("ElectricLoco").toStdString(), "start",
                           "tick " + std::to_string(Ticks)},
                          "short.txt");
        for (int Guard = 0; Window.ScriptPlaying() && Guard < 100000; ++Guard) Window.TimerEvent();
        Window.Plots()->Redraw();
        const auto* View = Window.Plots()->findChild<QChartView*>("Chart_speed");
        QVERIFY(View != nullptr);
        const auto* Axis = qobject_cast<QValueAxis*>(View->chart()->axes(Qt::Horizontal).first());
        QVERIFY(Axis != nullptr && Axis->tickInterval() > 0);
        QStringList Labels;
        const QByteArray Format = Axis->labelFormat().toLatin1();
        for (double T = std::ceil(Axis->min() / Axis->tickInterval()) * Axis->tickInterval();
             T <= Axis->max() + 1e-9; T += Axis->tickInterval())
            Labels << QString::asprintf(Format.constData(), T);
        QVERIFY2(Labels.size() >= 4, qPrintable(Labels.join(' ')));
        QStringList Distinct = Labels;
        Distinct.removeDuplicates();
        QVERIFY2(Distinct.size() == Labels.size(),
                 qPrintable(QString("%1 ticks: %2").arg(Ticks).arg(Labels.join(' '))));
    }
}

QTEST_MAIN(WindowCharts)
#include "test_window_charts.moc"
