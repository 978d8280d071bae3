/*
 * Keeps a tab of line charts over one shared sample history, and adds, removes, draws and exports
 * their lines. The chart at index i in Charts is also tab i, so a tab index serves directly as a
 * chart index, and a line is tied to its history column by quantity name alone. The button
 * handlers ask the user and then pass on to methods that work without dialogs. Drawing goes from
 * the history's envelope through scaled points to the axes and then the series, normally for the
 * visible tab only.
 */
#include "plot_dock.h"

#include <QChart>
#include <QChartView>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

#include "mctools.h"
#include "train.h"

namespace {

// Units shown in a larger unit on the axis; the history and the CSV keep
// the registry's own.
struct TShownUnit {
    const char* Unit;
    const char* Shown;
    // Factor from the registry's unit to the shown one: 250000 N times 1e-3 is drawn as 250 kN.
    double Scale;
};
constexpr TShownUnit ShownUnits[] = {
    {"N", "kN", 1e-3},
    {"W", "kW", 1e-3},
    {"N*m", "kN*m", 1e-3},
};

// A default chart: its title, file stem and quantities with their legend.
struct TDefaultSeries {
    const char* Name;
    const char* Label;
    bool Wide = false;  // drawn wide, so that a line on top of it leaves it showing
};
struct TDefaultChart {
    const char* Title;
    const char* FileStem;
    // The registry's unit, not the shown one; AddQuantity compares it to find a chart that a new
    // quantity fits on.
    const char* Unit;
    // May be empty, as for the couplings, whose lines depend on the length of the train and are
    // made in SetUpDefault.
    std::vector<TDefaultSeries> Series;
};

const std::vector<TDefaultChart>& DefaultCharts()
{
    static const std::vector<TDefaultChart> Table = {
        {"Speed",
         "speed",
         "km/h",
         {{"0.SpeedKmh", "locomotive", true}, {"last.SpeedKmh", "last vehicle"}}},
        {"Tractive and brake force",
         "forces",
         "N",
         {{"0.TractionForce", "tractive force"}, {"0.BrakeForce", "brake force"}}},
        {"Motor current", "current", "A", {{"0.MotorCurrent", "motor current"}}},
        {"Brake pipe and cylinder",
         "brakes",
         "MPa",
         {{"0.PipePress", "brake pipe"}, {"0.BrakePress", "brake cylinder"}}},
        {"Couplings", "couplings", "N", {}},
    };
    return Table;
}

// Sets an axis to a range that ends on round numbers, ticks every 1, 2 or
// 5 times a power of ten, about Ticks of them. Each change of an axis lays
// out every line of its chart again, so only what changed is set.
void NiceAxis(QValueAxis* Axis, double Low, double High, int Ticks, bool RoundEnds)
{
    // High must lie above Low, or the logarithm has no finite result; DrawChart widens both ranges
    // before it calls here. For 0 to 87 with 5 ticks, Rough is 17.4 and Power 10, so the loop
    // passes over 10 and stops at a step of 20.
    const double Rough = (High - Low) / Ticks;
    const double Power = std::pow(10.0, std::floor(std::log10(Rough)));
    double Step = Power;
    for (const double Factor : {1.0, 2.0, 5.0, 10.0}) {
        Step = Factor * Power;
        if (Step >= Rough) break;
    }
    // Rounding outwards keeps every value inside the axis: 0 to 87 at a step of 20 becomes 0 to
    // 100. The time axis goes without it, so that the lines fill the width.
    if (RoundEnds) {
        Low = std::floor(Low / Step) * Step;
        High = std::ceil(High / Step) * Step;
    }
    if (Axis->tickInterval() != Step) Axis->setTickInterval(Step);
    if (Axis->min() != Low || Axis->max() != High) Axis->setRange(Low, High);
}

// The samples of a line are drawn as at most this many point pairs (the
// lowest and highest of each run of samples, so no peak is lost); a chart of
// many lines gives each fewer, so that it draws about as fast as one of a
// few.
constexpr std::size_t EnvelopeBuckets = 400;
constexpr std::size_t LegendLines = 12;
constexpr std::size_t ChartBuckets = 6000;
constexpr std::size_t FewestBuckets = 150;

// The quantity picker: every name of the registry for the train as it is,
// with its unit, filtered as the user types.
QStringList RegistryNames(const TTrain& Train)
{
    QStringList Names;
    auto Add = [&Names](const std::string& Name, const char* Unit) {
        Names << QString::fromStdString(Name) + " [" + Unit + "]";
    };
    for (const TQuantityDef& Def : QuantityDefs(TQuantityScope::Bench)) Add(Def.Name, Def.Unit);
    for (const TQuantityDef& Def : QuantityDefs(TQuantityScope::Driver))
        Add(std::string("driver.") + Def.Name, Def.Unit);
    // A bench without vehicles still offers the names of vehicle 0, so the picker has vehicle
    // quantities to show before a train is loaded.
    const int Vehicles = std::max(1, Train.VehicleCount);
    // The pass at -1 stands for the prefix "last."; a train of three gives last., 0., 1. and 2.
    for (int V = -1; V < Vehicles; ++V) {
        const std::string Prefix = V < 0 ? "last." : std::to_string(V) + ".";
        for (const TQuantityDef& Def : QuantityDefs(TQuantityScope::Vehicle))
            Add(Prefix + Def.Name, Def.Unit);
    }
    return Names;
}

std::string NameOfItem(const QString& Item)
{
    // Undoes the text made by RegistryNames. The search is for the last space and bracket
    // together, because names hold brackets of their own: "2.Couplers[1].Force [N]" gives
    // "2.Couplers[1].Force".
    return Item.left(Item.lastIndexOf(" [")).toStdString();
}

}  // namespace

TPlotDock::TPlotDock(const TTrain& Train, QWidget* Parent)
    : QDockWidget("Plots", Parent), Train(Train)
{
    setObjectName("PlotDock");
    auto* Body = new QWidget(this);
    auto* Layout = new QVBoxLayout(Body);
    Layout->setContentsMargins(4, 4, 4, 4);
    Tabs = new QTabWidget(Body);
    Tabs->setObjectName("PlotTabs");
    Layout->addWidget(Tabs, 1);
    auto* Buttons = new QHBoxLayout;
    // One row for each button: object name, text, tool tip and the method that a click calls. The
    // loop below does the rest, so a new button needs only a new row and its method.
    const struct {
        const char* Name;
        const char* Text;
        const char* Tip;
        void (TPlotDock::*Slot)();
    } ButtonTable[] = {
        {"AddQuantity", "Add quantity...",
         "Plot any quantity of the bench, the driver or a vehicle", &TPlotDock::ChooseQuantities},
        {"RemoveQuantity", "Remove...", "Take a quantity off the visible chart",
         &TPlotDock::ChooseRemoval},
        {"SaveCsv", "Save CSV...", "The plotted history, in the format of the console's trace",
         &TPlotDock::ChooseCsvFile},
        {"SavePng", "Save PNG...", "The visible chart as a picture", &TPlotDock::ChoosePngFile},
    };
    for (const auto& B : ButtonTable) {
        auto* Button = new QPushButton(B.Text, Body);
        Button->setObjectName(B.Name);
        Button->setToolTip(B.Tip);
        connect(Button, &QPushButton::clicked, this, B.Slot);
        Buttons->addWidget(Button);
    }
    Buttons->addStretch(1);
    auto* Span = new QLabel(QString("history: last %1 min of simulated time")
                                .arg(TPlotHistory::DefaultSpanSeconds / 60),
                            Body);
    Buttons->addWidget(Span);
    Layout->addLayout(Buttons);
    setWidget(Body);
    // A tab that was hidden has not been drawn since it was last in view, so it is brought up to
    // date as soon as it is chosen.
    connect(Tabs, &QTabWidget::currentChanged, this, [this] { Redraw(); });
    SinceRedraw.start();
}

// The tabs go after the history: no drawing while they are taken down.
TPlotDock::~TPlotDock()
{
    // The child widgets are deleted by the base class, after this class's own members are gone.
    // Removing tabs can emit currentChanged, and the connected Redraw would then read charts and
    // samples that no longer exist.
    Tabs->disconnect(this);
}

// Makes an empty chart with its axes and tab and returns its index. Unit decides the scale and the
// axis title through ShownUnits; a unit not listed there is shown under its own name.
int TPlotDock::AddChart(const QString& Title, const QString& FileStem, const std::string& Unit)
{
    TChart C;
    C.Title = Title;
    C.FileStem = FileStem;
    C.Unit = Unit;
    C.ShownUnit = QString::fromStdString(Unit);
    for (const TShownUnit& S : ShownUnits) {
        if (Unit != S.Unit) continue;
        C.Scale = S.Scale;
        C.ShownUnit = S.Shown;
    }
    C.Chart = new QChart;
    C.Chart->setTitle(Title);
    C.Chart->legend()->setAlignment(Qt::AlignBottom);
    C.Chart->setMargins(QMargins(4, 4, 4, 4));
    C.TimeAxis = new QValueAxis;
    C.TimeAxis->setTitleText("simulated time [s]");
    C.TimeAxis->setLabelFormat("%.0f");
    C.TimeAxis->setTickType(QValueAxis::TicksDynamic);
    // Ticks are counted from zero, so they fall on multiples of the step even where the range
    // starts between two of them.
    C.TimeAxis->setTickAnchor(0.0);
    C.ValueAxis = new QValueAxis;
    C.ValueAxis->setTitleText(C.ShownUnit);
    C.ValueAxis->setLabelFormat("%.4g");
    C.ValueAxis->setTickType(QValueAxis::TicksDynamic);
    C.ValueAxis->setTickAnchor(0.0);
    // The chart takes ownership of its axes, the view of the chart and the tab widget of the view;
    // the pointers in TChart are only for access.
    C.Chart->addAxis(C.TimeAxis, Qt::AlignBottom);
    C.Chart->addAxis(C.ValueAxis, Qt::AlignLeft);
    C.View = new QChartView(C.Chart);
    C.View->setObjectName("Chart_" + FileStem);
    C.View->setRenderHint(QPainter::Antialiasing, false);
    C.View->setMinimumSize(420, 260);
    // The chart must be in the list before its tab is added: the first tab becomes current at
    // once, and the signal makes Redraw look up Charts[0].
    Charts.push_back(C);
    Tabs->addTab(C.View, Title);
    return static_cast<int>(Charts.size()) - 1;
}

// Puts a line on an existing chart and makes sure that the history samples its quantity. Chart
// must be a valid index, and the unit must be the chart's own, since the chart has one scale for
// all its lines.
void TPlotDock::AddSeries(int Chart, const TQuantity& Quantity, const QString& Label)
{
    TChart& C = Charts[static_cast<std::size_t>(Chart)];
    auto* Series = new QLineSeries;
    const QString Name = QString::fromStdString(Quantity.Name);
    Series->setName(Label.isEmpty() ? Name : Label + " (" + Name + ")");
    C.Chart->addSeries(Series);
    // A thin line in the colour the chart gave it: drawn without stroking.
    QPen Pen = Series->pen();
    Pen.setWidthF(1.0);
    Series->setPen(Pen);
    Series->attachAxis(C.TimeAxis);
    Series->attachAxis(C.ValueAxis);
    // Names and Series run in parallel: the entry at an index in one belongs to the same index in
    // the other, which DrawChart and RemoveQuantity rely on.
    C.Names.push_back(Quantity.Name);
    C.Series.push_back(Series);
    // Beyond a dozen lines a legend has no room for its names (the colours
    // repeat anyway); the title says what the lines are.
    C.Chart->legend()->setVisible(C.Series.size() <= LegendLines);
    if (ColumnOf(Quantity.Name) < 0) Samples.AddQuantity(Quantity);
}

// Builds the default charts once. A quantity added earlier through AddQuantity also sets SetUp,
// and then the defaults are not made at all. Names that do not resolve are passed over without a
// message.
void TPlotDock::SetUpDefault()
{
    if (SetUp) return;
    SetUp = true;
    std::string Error;
    for (const TDefaultChart& D : DefaultCharts()) {
        const bool Couplings = std::string(D.FileStem) == "couplings";
        if (Couplings && Train.VehicleCount < 2) continue;  // a train of one has none
        const int Chart = AddChart(D.Title, D.FileStem, D.Unit);
        for (const TDefaultSeries& S : D.Series) {
            TQuantity Q;
            // The last vehicle is the locomotive itself in a train of one.
            if (std::string(S.Name).rfind("last.", 0) == 0 && Train.VehicleCount < 2) continue;
            if (!ResolveQuantity(S.Name, Q, Error)) continue;
            AddSeries(Chart, Q, S.Label);
            if (S.Wide) {
                QPen Pen = Charts[static_cast<std::size_t>(Chart)].Series.back()->pen();
                // AddSeries has just set a width of 1, so the wide pen must come after it.
                Pen.setWidthF(4.0);
                Charts[static_cast<std::size_t>(Chart)].Series.back()->setPen(Pen);
            }
        }
        if (Couplings) {
            // Coupling k joins vehicle k-1 and vehicle k; its force is the
            // force of the force pass on vehicle k's front coupler.
            for (int K = 1; K < Train.VehicleCount; ++K) {
                TQuantity Q;
                if (ResolveQuantity(std::to_string(K) + ".Couplers[1].Force", Q, Error))
                    AddSeries(Chart, Q, QString("coupling %1-%2").arg(K - 1).arg(K));
            }
            // Matches the point at which AddSeries hides the legend: 13 vehicles have 12 couplings
            // and keep it, 14 have 13 and get this title instead. Only the drawn title changes;
            // ChartTitle and the tab still say "Couplings".
            if (Train.VehicleCount - 1 > static_cast<int>(LegendLines))
                Charts[static_cast<std::size_t>(Chart)].Chart->setTitle(
                    QString("Couplings: the force of all %1 (k.Couplers[1].Force; positive pulls)")
                        .arg(Train.VehicleCount - 1));
        }
    }
    Redraw();
}

// Finds a quantity's column in the history by a linear search, or -1 if it is not sampled. Charts
// keep names rather than column numbers, so they need no renumbering when a column is removed.
int TPlotDock::ColumnOf(const std::string& Name) const
{
    const std::vector<TQuantity>& Q = Samples.Quantities();
    for (std::size_t I = 0; I < Q.size(); ++I)
        if (Q[I].Name == Name) return static_cast<int>(I);
    return -1;
}

// Adds a quantity by its registry name. It goes to the visible chart if the unit fits, else to the
// first chart with that unit, else to a new one. A quantity already in the history is refused with
// a text in Error.
bool TPlotDock::AddQuantity(const std::string& Name, std::string& Error)
{
    TQuantity Q;
    if (!ResolveQuantity(Name, Q, Error)) return false;
    if (ColumnOf(Q.Name) >= 0) {
        Error = Q.Name + " is plotted already";
        return false;
    }
    int Chart = -1;
    const int Visible = Tabs->currentIndex();
    if (Visible >= 0 && Charts[static_cast<std::size_t>(Visible)].Unit == Q.Unit) Chart = Visible;
    for (std::size_t I = 0; I < Charts.size() && Chart < 0; ++I)
        if (Charts[I].Unit == Q.Unit) Chart = static_cast<int>(I);
    if (Chart < 0) {
        const QString Unit = QString::fromStdString(Q.Unit);
        QString Stem = Unit;
        // The stem goes into a file name, so each run of other characters becomes one underscore:
        // "km/h" gives "unit_km_h".
        Stem.replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
        Chart = AddChart("Quantities in " + Unit, "unit_" + Stem, Q.Unit);
    }
    SetUp = true;
    AddSeries(Chart, Q, QString());
    Tabs->setCurrentIndex(Chart);
    // Needed although a change of tab redraws as well: if the chart was already the current one,
    // no signal comes.
    Redraw();
    return true;
}

// Takes the quantity off the first chart that has it and drops its history column; false if no
// chart has it. A chart left without lines keeps its tab, and AddQuantity can fill it again.
bool TPlotDock::RemoveQuantity(const std::string& Name)
{
    for (TChart& C : Charts) {
        for (std::size_t I = 0; I < C.Names.size(); ++I) {
            if (C.Names[I] != Name) continue;
            // This hands ownership of the series back to the caller, so it has to be deleted here.
            C.Chart->removeSeries(C.Series[I]);
            delete C.Series[I];
            C.Names.erase(C.Names.begin() + static_cast<std::ptrdiff_t>(I));
            C.Series.erase(C.Series.begin() + static_cast<std::ptrdiff_t>(I));
            Samples.RemoveQuantity(static_cast<std::size_t>(ColumnOf(Name)));
            Redraw();
            return true;
        }
    }
    return false;
}

QString TPlotDock::ChartTitle(int Chart) const
{
    return Charts[static_cast<std::size_t>(Chart)].Title;
}

std::vector<std::string> TPlotDock::ChartQuantities(int Chart) const
{
    return Charts[static_cast<std::size_t>(Chart)].Names;
}

// Limits the drawing rate: a call that comes less than RedrawIntervalMs after the last Redraw does
// nothing, so it can be made often.
void TPlotDock::MaybeRedraw()
{
    if (SinceRedraw.elapsed() < RedrawIntervalMs) return;
    Redraw();
}

void TPlotDock::Redraw()
{
    // The interval starts again even when nothing is drawn, so a hidden dock is not asked again on
    // each call.
    SinceRedraw.restart();
    const int Visible = Tabs->currentIndex();
    if (Visible < 0 || !isVisible()) return;
    DrawChart(Charts[static_cast<std::size_t>(Visible)]);
}

// Brings one chart up to date from the history, whether its tab is visible or not. Lines and
// Points are members, so their storage is used again from one drawing to the next.
void TPlotDock::DrawChart(TChart& C)
{
    const std::size_t N = Samples.Size();
    double Low = std::numeric_limits<double>::infinity();
    double High = -Low;
    Lines.resize(C.Series.size());
    for (std::size_t S = 0; S < C.Series.size(); ++S) {
        QList<QPointF>& Line = Lines[S];
        Line.clear();
        const int Column = ColumnOf(C.Names[S]);
        if (Column < 0) continue;
        // Up to 15 lines get the full 400 buckets each, 30 lines get 200, and from 40 lines on
        // each has 150. The division cannot be by zero, as the loop runs only when there is a
        // series.
        const std::size_t Buckets = std::clamp(ChartBuckets / C.Series.size(), FewestBuckets,
                                               EnvelopeBuckets);
        Samples.Envelope(static_cast<std::size_t>(Column), Buckets, Points);
        Line.reserve(static_cast<qsizetype>(Points.size()));
        for (const auto& [T, V] : Points) {
            Line.append(QPointF(T, V * C.Scale));
            Low = std::min(Low, V * C.Scale);
            High = std::max(High, V * C.Scale);
        }
    }
    // The axes first, then the lines: each line is laid out once.
    const double Newest = N > 0 ? Samples.Time(N - 1) : 0.0;
    const double Oldest = N > 0 ? Samples.Time(0) : 0.0;
    // The range is at least one second long, so an empty history or a single sample still gives
    // NiceAxis a width to divide.
    NiceAxis(C.TimeAxis, Oldest, std::max(Newest, Oldest + 1.0), 8, false);
    // True when no point set the limits, which then still stand at plus and minus infinity.
    if (!(Low <= High)) {
        Low = 0.0;
        High = 1.0;
    }
    // A constant line has no height to divide into ticks. A steady 50 is widened by 5 each way to
    // 45 to 55, which NiceAxis rounds to 44 to 56; a steady 0 gets 0.001 each way.
    if (High - Low < 1e-9 * std::max(1.0, std::abs(High))) {
        const double Half = std::max(1e-3, std::abs(High) * 0.1);
        Low -= Half;
        High += Half;
    }
    NiceAxis(C.ValueAxis, Low, High, 5, true);
    for (std::size_t S = 0; S < C.Series.size(); ++S) C.Series[S]->replace(Lines[S]);
}

// True only if creating, writing and closing the file all succeed; the first failure skips the
// steps after it.
bool TPlotDock::SaveCsv(const QString& Path) const
{
    TTextWriter File;
    return File.Create(Path.toStdString()) == FileOk && File.WriteText(Samples.Csv()) == FileOk &&
           File.Close() == FileOk;
}

// Draws a chart into an image of the given size, then gives the chart and the scene their former
// sizes back so that the view on screen is not left changed. Chart must be a valid index.
QImage TPlotDock::RenderChart(int Chart, QSize Size)
{
    TChart& C = Charts[static_cast<std::size_t>(Chart)];
    DrawChart(C);
    // The chart is laid out for the picture's size, whatever the size of
    // its view (a chart on a tab not shown has never been laid out).
    QGraphicsScene* Scene = C.View->scene();
    const QRectF Previous = Scene->sceneRect();
    const QSizeF Shown = C.Chart->size();
    C.Chart->resize(Size);
    Scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(Size)));
    QImage Image(Size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels until it is filled.
    Image.fill(Qt::white);
    QPainter Painter(&Image);
    Painter.setRenderHint(QPainter::Antialiasing);
    Scene->render(&Painter, QRectF(QPointF(0, 0), QSizeF(Size)), Scene->sceneRect());
    Painter.end();
    C.Chart->resize(Shown);
    Scene->setSceneRect(Previous);
    return Image;
}

// Writes each chart to plot-<stem>.png and returns the paths that were saved. A directory that
// cannot be made shows up only as paths missing from the result.
QStringList TPlotDock::SaveAllPng(const QString& Directory)
{
    QStringList Written;
    QDir().mkpath(Directory);
    for (int I = 0; I < ChartCount(); ++I) {
        const QString Path = QDir(Directory).filePath(
            "plot-" + Charts[static_cast<std::size_t>(I)].FileStem + ".png");
        if (RenderChart(I, QSize(1000, 560)).save(Path)) Written << Path;
    }
    return Written;
}

void TPlotDock::ChooseQuantities()
{
    QDialog Dialog(this);
    Dialog.setWindowTitle("Add quantities to the plots");
    auto* Layout = new QVBoxLayout(&Dialog);
    Layout->addWidget(
        new QLabel("Quantities of the bench, the automatic driver (driver.) and each vehicle\n"
                   "(0 is the locomotive, last the last vehicle), with their units:",
                   &Dialog));
    auto* Filter = new QLineEdit(&Dialog);
    Filter->setPlaceholderText("filter, e.g. Couplers or 2.BrakePress");
    Layout->addWidget(Filter);
    auto* List = new QListWidget(&Dialog);
    List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    List->addItems(RegistryNames(Train));
    List->setMinimumSize(360, 420);
    Layout->addWidget(List);
    connect(Filter, &QLineEdit::textChanged, List, [List](const QString& Text) {
        // The filter only hides rows and looks at the whole text, so a unit such as "[kPa" can be
        // typed as well as a name.
        for (int I = 0; I < List->count(); ++I)
            List->item(I)->setHidden(!List->item(I)->text().contains(Text, Qt::CaseInsensitive));
    });
    auto* Box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dialog);
    connect(Box, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
    connect(Box, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
    connect(List, &QListWidget::itemDoubleClicked, &Dialog, &QDialog::accept);
    Layout->addWidget(Box);
    if (Dialog.exec() != QDialog::Accepted) return;
    // Refusals are gathered and shown together at the end, so one quantity that is plotted already
    // does not stop the others.
    QStringList Errors;
    for (const QListWidgetItem* Item : List->selectedItems()) {
        std::string Error;
        if (!AddQuantity(NameOfItem(Item->text()), Error)) Errors << QString::fromStdString(Error);
    }
    if (!Errors.isEmpty()) QMessageBox::information(this, "Plots", Errors.join("\n"));
}

void TPlotDock::ChooseRemoval()
{
    const int Visible = Tabs->currentIndex();
    if (Visible < 0) return;
    QStringList Names;
    for (const std::string& Name : Charts[static_cast<std::size_t>(Visible)].Names)
        Names << QString::fromStdString(Name);
    if (Names.isEmpty()) return;
    bool Ok = false;
    // The list is not editable, so the answer is one of the names just taken from the chart.
    const QString Name = QInputDialog::getItem(this, "Remove a quantity", "Quantity:", Names, 0,
                                               false, &Ok);
    if (Ok) RemoveQuantity(Name.toStdString());
}

void TPlotDock::ChooseCsvFile()
{
    const QString Path = QFileDialog::getSaveFileName(this, "Save the plotted history", "plots.csv",
                                                      "CSV file (*.csv)");
    // An empty path means that the dialog was cancelled, which is no error.
    if (Path.isEmpty()) return;
    if (!SaveCsv(Path)) QMessageBox::warning(this, "Plots", "Cannot write " + Path);
}

void TPlotDock::ChoosePngFile()
{
    const int Visible = Tabs->currentIndex();
    if (Visible < 0) return;
    const QString Path = QFileDialog::getSaveFileName(
        this, "Save the chart",
        "plot-" + Charts[static_cast<std::size_t>(Visible)].FileStem + ".png",
        "PNG picture (*.png)");
    if (Path.isEmpty()) return;
    // The same picture size as in SaveAllPng, whatever the size of the dock.
    if (!RenderChart(Visible, QSize(1000, 560)).save(Path))
        QMessageBox::warning(this, "Plots", "Cannot write " + Path);
}
