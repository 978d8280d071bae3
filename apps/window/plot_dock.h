// The window's live plots: strip charts against simulated time in a dock,
// one tab a chart, each chart the quantities of one unit. The samples live
// in a bounded history; drawing is throttled so that the tick never waits
// on painting, and a chart draws at most one point pair a pixel. After a
// rerun the previous run's lines stay in every chart, faded, under the run's
// name; hovering over a chart reads off the nearest line.
#pragma once

#include <QDockWidget>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "plot_history.h"
#include "result.h"

class QChart;
class QChartView;
class QLineSeries;
class QTabWidget;
class QValueAxis;

namespace tormola {

class TChartLegend;
class TTrain;

class TPlotDock : public QDockWidget {
    Q_OBJECT
public:
    // Redraws at most this often (wall time).
    static constexpr int RedrawIntervalMs = 100;

    explicit TPlotDock(const TTrain& Train, QWidget* Parent = nullptr);
    ~TPlotDock() override;
    // The bench of a new run (a rerun): the charts stay, sampled afresh.
    void Rebind(const TTrain& NewTrain) { Train = &NewTrain; }
    // A rerun starts: the history so far becomes the previous run's, drawn
    // faded in every chart with Name in the legend; the charts sample anew,
    // and the lines of the train's vehicles wait for the new train.
    void KeepAsPrevious(const QString& Name);
    bool HasPrevious() const { return Previous.has_value(); }
    const TPlotHistory* PreviousHistory() const { return Previous ? &Previous->History : nullptr; }

    // The default charts of the train as Start fixed it: speeds, tractive
    // and brake force, motor current, brake pipe and cylinder, and the
    // force of every coupling. After a rerun the charts stay and follow the
    // new train: the couplings chart takes one line a coupling of it, the
    // lines of couplings it has not go, its further ones come (a train of
    // one has no couplings chart); the last vehicle's lines go for a train
    // of one and come back for a longer one.
    void SetUpDefault();
    // Set up for the train of this run.
    bool IsSetUp() const { return SetUp && FitsTrain; }

    // After every tick.
    void Sample() { Samples.Sample(*Train); }
    // After every event: draws the visible chart when the last drawing is
    // old enough.
    void MaybeRedraw();
    // Draws the visible chart now.
    void Redraw();

    // Adds a quantity of the registry by name: to the visible chart when
    // its unit fits, else to the first chart of its unit, else to a new
    // chart. Fails for an unknown name or one already plotted.
    TResult AddQuantity(const std::string& Name);
    bool RemoveQuantity(const std::string& Name);

    const TPlotHistory& History() const { return Samples; }
    int ChartCount() const { return static_cast<int>(Charts.size()); }
    QString ChartTitle(int Chart) const;
    // The names plotted in a chart, as the registry names them.
    std::vector<std::string> ChartQuantities(int Chart) const;
    // The legend names of a chart's lines, the previous run's included.
    QStringList LegendNames(int Chart) const;
    // The colour of a chart's line (the previous run's line is paler).
    QColor LineColour(int Chart, int Line) const;
    QColor FadedLineColour(int Chart, int Line) const;
    // What the hover readout says for a point of a chart's view: the
    // nearest line's name, value and time; empty off the plot area.
    QString Readout(int Chart, QPointF ViewPoint) const;
    QWidget* ChartView(int Chart) const;

    // The history as CSV, in the format of the console's trace.
    bool SaveCsv(const QString& Path) const;
    // One chart drawn into an image of the given size (drawn afresh, also
    // for a chart that is not visible).
    QImage RenderChart(int Chart, QSize Size);
    // Every chart into Directory as plot-<name>.png; the paths written.
    QStringList SaveAllPng(const QString& Directory);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private slots:
    void ChooseQuantities();
    void ChooseRemoval();
    void ChooseCsvFile();
    void ChoosePngFile();

private:
    struct TChart {
        QString Title;
        QString FileStem;    // "speed" in plot-speed.png
        std::string Unit;    // the registry's unit of its quantities
        double Scale = 1.0;  // shown = value * Scale ("N" shown in kN)
        QString ShownUnit;
        QChart* Chart = nullptr;  // owned by View
        QChartView* View = nullptr;
        QValueAxis* TimeAxis = nullptr;
        QValueAxis* ValueAxis = nullptr;
        std::vector<std::string> Names;
        std::vector<QLineSeries*> Series;
        std::vector<QString> Descriptions;  // what the readout calls each line
        std::vector<QLineSeries*> Faded;    // the previous run's, one a line
        // A chart of many lines has a legend of its own beside it, which
        // gives every name its full width.
        TChartLegend* Legend = nullptr;
    };
    struct TPreviousRun {
        QString Name;
        TPlotHistory History;
    };

    int AddChart(const QString& Title, const QString& FileStem, const std::string& Unit);
    void AddSeries(int Chart, const TQuantity& Quantity, const QString& Label,
                   const QString& Description = QString());
    void AddFadedLine(TChart& C, std::size_t Line);
    // A line of a default chart; Wide draws it wide.
    void AddDefaultSeries(int Chart, const char* Name, const char* Label, bool Wide);
    void FitLastVehicle();
    int AddCouplingsChart();
    // The line of coupling K, between vehicles K-1 and K.
    void AddCoupling(int Chart, int K);
    void FitCouplings();
    void UpdateLegend(TChart& C);
    int ColumnOf(const std::string& Name) const;
    void DrawChart(TChart& Chart);
    // The points of one column of a history that a line shows; widens Low
    // and High to its values.
    void LinePoints(const TPlotHistory& History, int Column, std::size_t Buckets, double Scale,
                    QList<QPointF>& Line, double& Low, double& High);

    const TTrain* Train;
    TPlotHistory Samples;
    std::optional<TPreviousRun> Previous;
    std::vector<TChart> Charts;
    QTabWidget* Tabs = nullptr;
    QElapsedTimer SinceRedraw;
    bool SetUp = false;
    bool FitsTrain = true;  // the charts are those of this run's train
    // Kept between drawings, to save allocations.
    std::vector<std::pair<double, double>> Points;
    std::vector<QList<QPointF>> Lines;
};

}  // namespace tormola
