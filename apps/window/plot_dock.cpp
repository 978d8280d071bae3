/*
 * Draws recorded quantities of the train as line charts on tabs, one unit to a chart, and saves
 * them as pictures or CSV. The charts share one history of samples; a chart holds names, line
 * series and texts, and finds its columns by name when it is drawn. A line's name, series,
 * description and faded twin sit at the same index of parallel lists, and a chart's index is also
 * its tab's index, so both pairings must change together. Adding a quantity resolves its name,
 * picks or makes a chart of its unit and registers a column; a redraw then thins the columns, fits
 * the axes and replaces the points of the visible chart. A run can be kept as a second history
 * drawn faded behind the current one, after which the default charts are fitted to the train again
 * at the next set-up.
 */
#include "plot_dock.h"

#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QMouseEvent>
#include <QToolTip>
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

#include "chart_legend.h"
#include "line_colours.h"
#include "mctools.h"
#include "train.h"

namespace tormola {

namespace {

// Units shown in a larger unit on the axis; the history and the CSV keep
// the registry's own.
struct TShownUnit {
    // Compared as a whole string with the chart's unit in AddChart; a unit without a row here goes
    // on the axis under its own name.
    const char* Unit;
    const char* Shown;
    // Multiplied into a value when it is drawn or read out: 250000 N times 1e-3 shows as 250 kN.
    double Scale;
};
constexpr TShownUnit ShownUnits[] = {
    {"N", "kN", 1e-3},
    {"W", "kW", 1e-3},
    {"N*m", "kN*m", 1e-3},
};

// A default chart: its title, file stem and quantities with their legend.
struct TDefaultSeries {
    // The prefix "last." marks a line that comes and goes with the length of the train.
    const char* Name;
    const char* Label;
    bool Wide = false;  // drawn wide, so that a line on top of it leaves it showing
};
struct TDefaultChart {
    const char* Title;
    // Serves as the chart's identity as well: FitLastVehicle and FitCouplings find a default chart
    // again by this stem.
    const char* FileStem;
    const char* Unit;
    std::vector<TDefaultSeries> Series;
};

// The couplings must stay the last row, because AddCouplingsChart and FitCouplings take it with
// back(). Its series are empty since their number depends on the train; AddCoupling adds them one
// by one.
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

// Searching backwards from position 0 can match at the very start only, so this is a prefix test:
// true for "last.SpeedKmh", false for "0.SpeedKmh".
bool IsLastVehicle(const char* Name)
{
    return std::string(Name).rfind("last.", 0) == 0;
}

// Sets an axis to a range that ends on round numbers, ticks every 1, 2 or
// 5 times a power of ten, about Ticks of them; returns the tick interval.
// Each change of an axis lays out every line of its chart again, so only
// what changed is set.
double NiceAxis(QValueAxis* Axis, double Low, double High, int Ticks, bool RoundEnds)
{
    // High must be above Low, or the logarithm has no finite value; DrawChart widens both of its
    // ranges first. Example: 0 to 600 with 8 ticks gives Rough 75 and Power 10; the steps 10, 20
    // and 50 are too small, and 100 is taken.
    const double Rough = (High - Low) / Ticks;
    const double Power = std::pow(10.0, std::floor(std::log10(Rough)));
    double Step = Power;
    for (const double Factor : {1.0, 2.0, 5.0, 10.0}) {
        Step = Factor * Power;
        if (Step >= Rough) break;
    }
    // Ends move outwards, so no point is cut off: -3 to 47 with 5 ticks has a step of 10 and
    // becomes -10 to 50. Without RoundEnds the range stays exact, as the time axis wants it.
    if (RoundEnds) {
        Low = std::floor(Low / Step) * Step;
        High = std::ceil(High / Step) * Step;
    }
    if (Axis->tickInterval() != Step) Axis->setTickInterval(Step);
    if (Axis->min() != Low || Axis->max() != High) Axis->setRange(Low, High);
    return Step;
}

// Fixed-point labels with as many decimals as ticks Step apart need to read
// apart ("0.2", "0.4"; "5", "10").
void FixedLabels(QValueAxis* Axis, double Step)
{
    // A step of 0.2 gives 0.7, rounded up to 1 decimal; 0.01 gives 2. The 1e-9 keeps a rounding
    // error just above a whole number from adding a decimal.
    const int Decimals = Step < 1.0 ? static_cast<int>(std::ceil(-std::log10(Step) - 1e-9)) : 0;
    // QString replaces the %1 and leaves the first percent sign, so 2 decimals give the printf
    // format "%.2f".
    const QString Format = QString("%.%1f").arg(Decimals);
    if (Axis->labelFormat() != Format) Axis->setLabelFormat(Format);
}

// The samples of a line are drawn as at most this many point pairs (the
// lowest and highest of each run of samples, so no peak is lost); a chart of
// many lines gives each fewer, so that it draws about as fast as one of a
// few.
constexpr std::size_t EnvelopeBuckets = 400;
// A chart of more lines than this has a legend of its own beside it.
constexpr std::size_t LegendLines = 6;
// Every chart colours its lines from one scale of distinct colours; the
// couplings of a 31-vehicle train take 30 of them.
constexpr int PaletteSize = MaxVehicles - 1;
// How much of the white a previous run's line is mixed with.
constexpr double FadedShare = 0.6;
// Shared out among the lines of a chart, faded ones included, then held between FewestBuckets and
// EnvelopeBuckets: up to 15 lines get 400 each, 30 lines get 200.
constexpr std::size_t ChartBuckets = 6000;
// The floor takes over above 40 lines: 60 lines would get 100 each and get 150, so the total then
// grows with the number of lines.
constexpr std::size_t FewestBuckets = 150;

// The quantity picker: every name of the registry for the train as it is,
// with its unit, filtered as the user types.
QStringList RegistryNames(const TTrain& Train)
{
    QStringList Names;
    // NameOfItem takes this "name [unit]" form apart again, so the two must change together.
    auto Add = [&Names](const std::string& Name, const char* Unit) {
        Names << QString::fromStdString(Name) + " [" + Unit + "]";
    };
    for (const TQuantityDef& Def : QuantityDefs(TQuantityScope::Bench)) Add(Def.Name, Def.Unit);
    for (const TQuantityDef& Def : QuantityDefs(TQuantityScope::Driver))
        Add(std::string("driver.") + Def.Name, Def.Unit);
    // A train without vehicles still lists the quantities of vehicle 0.
    const int Vehicles = std::max(1, Train.VehicleCount);
    // The turn with V = -1 stands for the "last." names, which thus come before those of vehicle
    // 0.
    for (int V = -1; V < Vehicles; ++V) {
        const std::string Prefix = V < 0 ? "last." : std::to_string(V) + ".";
        for (const TQuantityDef& Def : QuantityDefs(TQuantityScope::Vehicle))
            Add(Prefix + Def.Name, Def.Unit);
    }
    return Names;
}

// Cuts at the last space and bracket, so a name with brackets of its own stays whole:
// "3.Couplers[1].Force [N]" gives "3.Couplers[1].Force".
std::string NameOfItem(const QString& Item)
{
    return Item.left(Item.lastIndexOf(" [")).toStdString();
}

// Asks for the full palette whatever the chart holds, so a colour depends on the line's index
// alone and does not shift as lines are added. An index past the end starts again from the first
// colour.
QColor LinePaletteColour(std::size_t Line)
{
    const std::vector<TRgb> Palette = DistinctLineColours(PaletteSize);
    const TRgb C = Palette[Line % Palette.size()];
    return QColor(C.R, C.G, C.B);
}

// Moves each channel 60 % of the way to 255: 0 becomes 153, and 255 stays. The hue remains
// recognisable beside the current run's line.
QColor Faded(const QColor& C)
{
    auto Mix = [](int V) { return static_cast<int>(V + (255 - V) * FadedShare); };
    return QColor(Mix(C.red()), Mix(C.green()), Mix(C.blue()));
}

// The sample of a history at or just before time T; none before its first.
std::optional<std::size_t> SampleAt(const TPlotHistory& History, double T)
{
    // A binary search, which needs times in ascending order. Sample Low is at or before T
    // throughout, and High is either the size or a sample after T. With times 0, 1, 2, 3 and T =
    // 2.5, Low goes to 2, High to 3, and sample 2 is returned.
    std::size_t Low = 0;
    std::size_t High = History.Size();
    // Makes the search's starting condition true and covers an empty history. A T beyond the
    // newest sample is not refused: it gives the newest.
    if (High == 0 || History.Time(0) > T) return std::nullopt;
    while (High - Low > 1) {
        const std::size_t Mid = (Low + High) / 2;
        if (History.Time(Mid) <= T)
            Low = Mid;
        else
            High = Mid;
    }
    return Low;
}

// Looks a column up by name, because the same quantity may stand at different columns in the two
// histories. The result is -1 where a history lacks it, as a kept run does for a quantity added
// afterwards.
int ColumnIn(const TPlotHistory& History, const std::string& Name)
{
    const std::vector<TQuantity>& Q = History.Quantities();
    for (std::size_t I = 0; I < Q.size(); ++I)
        if (Q[I].Name == Name) return static_cast<int>(I);
    return -1;
}

}  // namespace

// Builds the tabs and buttons; the charts come later, through SetUpDefault or AddQuantity. The
// train is held by pointer and read again whenever its length matters, so it must outlive the
// dock.
TPlotDock::TPlotDock(const TTrain& Train, QWidget* Parent)
    : QDockWidget("Plots", Parent), Train(&Train)
{
    setObjectName("PlotDock");
    auto* Body = new QWidget(this);
    auto* Layout = new QVBoxLayout(Body);
    Layout->setContentsMargins(4, 4, 4, 4);
    Tabs = new QTabWidget(Body);
    Tabs->setObjectName("PlotTabs");
    Layout->addWidget(Tabs, 1);
    auto* Buttons = new QHBoxLayout;
    const struct {
        const char* Name;
        const char* Text;
        const char* Tip;
        // A pointer to a member function, so that the loop below can connect each button to the
        // slot of its row.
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
    // A redraw fills the visible chart alone, so a tab just turned to would show old points
    // without this.
    connect(Tabs, &QTabWidget::currentChanged, this, [this] { Redraw(); });
    // MaybeRedraw measures from this clock, so it has to run before the first call.
    SinceRedraw.start();
}

// The tabs go after the history: no drawing while they are taken down.
TPlotDock::~TPlotDock()
{
    // The child widgets are deleted by the base class, after Charts and Samples are gone. A change
    // of the current tab at that point would call Redraw on destroyed members.
    Tabs->disconnect(this);
}

// Makes an empty chart with its axes, view, legend and tab, and returns its index, which holds for
// both Charts and Tabs. Callers keep the index rather than a reference, which growth of the list
// could leave stale.
int TPlotDock::AddChart(const QString& Title, const QString& FileStem, const std::string& Unit)
{
    TChart C;
    C.Title = Title;
    C.FileStem = FileStem;
    C.Unit = Unit;
    C.ShownUnit = QString::fromStdString(Unit);
    // Changes the shown unit and the scale only; C.Unit keeps the registry's unit, by which
    // AddQuantity matches charts.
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
    // Dynamic ticks are counted from the anchor in steps of the interval, so labels fall on
    // multiples of the step even where the range starts at an odd time such as 13.7 s.
    C.TimeAxis->setTickType(QValueAxis::TicksDynamic);
    C.TimeAxis->setTickAnchor(0.0);
    C.ValueAxis = new QValueAxis;
    C.ValueAxis->setTitleText(C.ShownUnit);
    C.ValueAxis->setLabelFormat("%.4g");
    C.ValueAxis->setTickType(QValueAxis::TicksDynamic);
    C.ValueAxis->setTickAnchor(0.0);
    C.Chart->addAxis(C.TimeAxis, Qt::AlignBottom);
    C.Chart->addAxis(C.ValueAxis, Qt::AlignLeft);
    C.View = new QChartView(C.Chart);
    C.View->setObjectName("Chart_" + FileStem);
    // Smoothing is off in the live view; RenderChart turns it on for its own painter.
    C.View->setRenderHint(QPainter::Antialiasing, false);
    C.View->setMinimumSize(420, 260);
    C.View->setMouseTracking(true);
    C.View->viewport()->setMouseTracking(true);
    // Mouse events of a scroll area arrive at its viewport, not at the view, so the filter goes
    // there and eventFilter compares with the viewport.
    C.View->viewport()->installEventFilter(this);
    // The page holds the view and, once the chart has many lines, the
    // legend of its own.
    auto* Page = new QWidget;
    auto* PageLayout = new QHBoxLayout(Page);
    PageLayout->setContentsMargins(0, 0, 0, 0);
    PageLayout->setSpacing(0);
    PageLayout->addWidget(C.View, 1);
    C.Legend = new TChartLegend(Page);
    C.Legend->setObjectName("Legend_" + FileStem);
    C.Legend->setVisible(false);
    PageLayout->addWidget(C.Legend);
    // The chart goes into the list before its tab is added: the first tab becomes current at once,
    // and the redraw this sets off looks the chart up by the tab's index.
    Charts.push_back(C);
    Tabs->addTab(Page, Title);
    return static_cast<int>(Charts.size()) - 1;
}

// Puts a new line at the end of a chart and of its parallel lists, and makes the quantity a column
// of the history if it is not one yet. An empty Label leaves the bare name as legend, and an empty
// Description falls back to the legend.
void TPlotDock::AddSeries(int Chart, const TQuantity& Quantity, const QString& Label,
                          const QString& Description)
{
    TChart& C = Charts[static_cast<std::size_t>(Chart)];
    auto* Series = new QLineSeries;
    const QString Name = QString::fromStdString(Quantity.Name);
    const QString Legend = Label.isEmpty() ? Name : Label + " (" + Name + ")";
    Series->setName(Legend);
    C.Chart->addSeries(Series);
    // A thin line in the chart's next colour: drawn without stroking.
    QPen Pen(LinePaletteColour(C.Series.size()));
    Pen.setWidthF(1.0);
    Series->setPen(Pen);
    // Attached after addSeries, since a series can take only axes of the chart it belongs to.
    Series->attachAxis(C.TimeAxis);
    Series->attachAxis(C.ValueAxis);
    // The pen's colour was taken from the size of C.Series before these lists grow, so the first
    // line has colour 0.
    C.Names.push_back(Quantity.Name);
    C.Series.push_back(Series);
    C.Descriptions.push_back(Description.isEmpty() ? Legend : Description);
    if (ColumnOf(Quantity.Name) < 0) Samples.AddQuantity(Quantity);
    // With a kept run, a new line needs its faded twin at the same index; it stays empty if that
    // run did not record the quantity.
    if (Previous) AddFadedLine(C, C.Series.size() - 1);
    UpdateLegend(C);
}

// Adds the previous run's counterpart of one line. Previous must be set and C.Series[Line] must
// exist, since the run's name and the line's colour are read from them.
void TPlotDock::AddFadedLine(TChart& C, std::size_t Line)
{
    auto* Series = new QLineSeries;
    Series->setName(Previous->Name);
    C.Chart->addSeries(Series);
    QPen Pen(Faded(C.Series[Line]->pen().color()));
    Pen.setWidthF(2.0);
    Series->setPen(Pen);
    Series->attachAxis(C.TimeAxis);
    Series->attachAxis(C.ValueAxis);
    // Gaps are filled with null, which is why the loops over C.Faded test for it.
    if (C.Faded.size() <= Line) C.Faded.resize(Line + 1, nullptr);
    C.Faded[Line] = Series;
    // This run's line goes back on top: a chart draws its lines in the
    // order they were added.
    QLineSeries* Current = C.Series[Line];
    // removeSeries gives the series back to the caller without deleting it, so the same object can
    // be added again. Its axes are lost on the way and have to be attached anew.
    C.Chart->removeSeries(Current);
    C.Chart->addSeries(Current);
    Current->attachAxis(C.TimeAxis);
    Current->attachAxis(C.ValueAxis);
}

void TPlotDock::UpdateLegend(TChart& C)
{
    // One entry for the previous run: its first line's marker, named after
    // the run; the others' markers hidden.
    bool Named = false;
    // Named is false for the first faded line found, so its markers are shown, and true for those
    // after it.
    for (QLineSeries* F : C.Faded) {
        if (F == nullptr) continue;
        for (QLegendMarker* M : C.Chart->legend()->markers(F)) M->setVisible(!Named);
        Named = true;
    }
    // Faded lines do not count: 6 lines of this run keep the chart's built-in legend, and the
    // seventh brings up the one beside it.
    const bool Own = C.Series.size() > LegendLines;
    C.Chart->legend()->setVisible(!Own);
    C.Legend->setVisible(Own);
    if (!Own) return;
    std::vector<TChartLegend::TEntry> Entries;
    for (QLineSeries* S : C.Series) Entries.push_back({S->pen().color(), S->name(), false});
    if (Previous && !C.Faded.empty() && C.Faded.front() != nullptr)
        Entries.push_back({C.Faded.front()->pen().color(), Previous->Name + " (faded)", true});
    C.Legend->SetEntries(std::move(Entries));
}

// Turns the samples recorded so far into the previous run and goes on with an empty history of the
// same columns. A run kept earlier is replaced, so at most one is shown behind the current one.
void TPlotDock::KeepAsPrevious(const QString& Name)
{
    TPlotHistory Fresh(TPlotHistory::DefaultSpanSeconds);
    // The columns are copied before Samples is moved from; afterwards its list could not be relied
    // on.
    for (const TQuantity& Q : Samples.Quantities()) Fresh.AddQuantity(Q);
    Previous = TPreviousRun{Name, std::move(Samples)};
    Samples = std::move(Fresh);
    for (TChart& C : Charts) {
        // Taken out of the chart first, then deleted, because removeSeries passes the ownership
        // back.
        for (QLineSeries* F : C.Faded) {
            if (F == nullptr) continue;
            C.Chart->removeSeries(F);
            delete F;
        }
        C.Faded.clear();
        for (std::size_t L = 0; L < C.Series.size(); ++L) AddFadedLine(C, L);
        UpdateLegend(C);
    }
    // The next run may have a train of another length, so the next SetUpDefault compares the lines
    // with it again.
    FitsTrain = false;
    Redraw();
}

// Can be called repeatedly: the first call builds the default charts, and later ones fit the
// existing charts to the train if FitsTrain has been cleared.
void TPlotDock::SetUpDefault()
{
    // AddQuantity sets this flag too, so once a quantity has been added by name the default set is
    // no longer built.
    if (SetUp) {
        if (!FitsTrain) {
            // The couplings come second because FitCouplings sets FitsTrain, which stands for both
            // steps.
            FitLastVehicle();
            FitCouplings();
        }
        return;
    }
    SetUp = true;
    for (const TDefaultChart& D : DefaultCharts()) {
        const bool Couplings = std::string(D.FileStem) == "couplings";
        if (Couplings && Train->VehicleCount < 2) continue;  // a train of one has none
        const int Chart = Couplings ? AddCouplingsChart() : AddChart(D.Title, D.FileStem, D.Unit);
        for (const TDefaultSeries& S : D.Series) {
            // The last vehicle is the locomotive itself in a train of one.
            if (IsLastVehicle(S.Name) && Train->VehicleCount < 2) continue;
            AddDefaultSeries(Chart, S.Name, S.Label, S.Wide);
        }
        if (Couplings)
            for (int K = 1; K < Train->VehicleCount; ++K) AddCoupling(Chart, K);
    }
    FitsTrain = true;
    Redraw();
}

// A name that does not resolve is passed over, and the chart simply lacks that line.
void TPlotDock::AddDefaultSeries(int Chart, const char* Name, const char* Label, bool Wide)
{
    TQuantity Q;
    if (!ResolveQuantity(Name, Q)) return;
    AddSeries(Chart, Q, Label);
    // AddSeries gives a pen of width 1. Changing a copy of that pen keeps its colour, and back()
    // is the line just added.
    if (Wide) {
        QPen Pen = Charts[static_cast<std::size_t>(Chart)].Series.back()->pen();
        Pen.setWidthF(4.0);
        Charts[static_cast<std::size_t>(Chart)].Series.back()->setPen(Pen);
    }
}

void TPlotDock::FitLastVehicle()
{
    // A default chart's line of the last vehicle goes for a train of one,
    // where it would be the locomotive's again, and comes back for a longer
    // one. Where it stays, the previous run's line beside it is that run's
    // last vehicle too.
    const bool Longer = Train->VehicleCount > 1;
    for (const TDefaultChart& D : DefaultCharts()) {
        const auto Found = std::find_if(Charts.begin(), Charts.end(),
                                        [&D](const TChart& C) { return C.FileStem == D.FileStem; });
        // A default chart may not exist, for instance when the first chart was made by
        // AddQuantity.
        if (Found == Charts.end()) continue;
        const int Chart = static_cast<int>(Found - Charts.begin());
        for (const TDefaultSeries& S : D.Series) {
            if (!IsLastVehicle(S.Name)) continue;
            // Judged by the history's columns and not by this chart, so a quantity plotted on
            // another chart is not added twice. A line the user took off counts as not shown and
            // comes back for a longer train.
            const bool Shown = ColumnOf(S.Name) >= 0;
            if (Shown && !Longer) RemoveQuantity(S.Name);
            if (!Shown && Longer) AddDefaultSeries(Chart, S.Name, S.Label, S.Wide);
        }
    }
}

int TPlotDock::AddCouplingsChart()
{
    const TDefaultChart& D = DefaultCharts().back();
    const int Chart = AddChart(D.Title, D.FileStem, D.Unit);
    // Replaces the heading drawn in the chart; the tab and ChartTitle keep the short "Couplings".
    Charts[static_cast<std::size_t>(Chart)].Chart->setTitle(
        QString("Couplings: the force of each, vehicle k-1 to k (k.Couplers[1].Force; "
                "positive pulls)"));
    return Chart;
}

void TPlotDock::AddCoupling(int Chart, int K)
{
    // Coupling k joins vehicle k-1 and vehicle k; its force is the force of
    // the force pass on vehicle k's front coupler. The legend names the two
    // vehicles, the readout says the rest.
    TQuantity Q;
    // K = 3 gives "3.Couplers[1].Force", the coupling between vehicles 2 and 3, whose legend reads
    // "2–3".
    const std::string Name = std::to_string(K) + ".Couplers[1].Force";
    if (!ResolveQuantity(Name, Q)) return;
    AddSeries(Chart, Q, QString());
    TChart& C = Charts[static_cast<std::size_t>(Chart)];
    C.Series.back()->setName(QString("%1\u2013%2").arg(K - 1).arg(K));
    C.Descriptions.back() =
        QString("coupling %1\u2013%2 (%3)").arg(K - 1).arg(K).arg(QString::fromStdString(Name));
    // AddSeries has already filled the legend with the registry name, so it is built again from
    // the new one.
    UpdateLegend(C);
}

// Brings the couplings chart to one line for each coupling of the present train: makes the chart,
// removes it, or adds and drops lines at its end.
void TPlotDock::FitCouplings()
{
    FitsTrain = true;
    const auto Found = std::find_if(Charts.begin(), Charts.end(), [](const TChart& C) {
        return C.FileStem == DefaultCharts().back().FileStem;
    });
    const int Couplings = Train->VehicleCount - 1;
    if (Found == Charts.end()) {
        if (Couplings < 1) return;
        const int Chart = AddCouplingsChart();
        for (int K = 1; K <= Couplings; ++K) AddCoupling(Chart, K);
        Redraw();
        return;
    }
    const int Chart = static_cast<int>(Found - Charts.begin());
    // The loop runs over a copy of the names, as RemoveQuantity erases from the list itself and
    // still reads its argument after that. Going through it also takes the columns out of the
    // history, which erasing the chart alone would not do.
    if (Couplings < 1) {
        // A train of one has no couplings, and no chart of them.
        for (const std::string& Name : std::vector<std::string>(Found->Names)) RemoveQuantity(Name);
        // Fetched before removeTab, which takes the page off the tabs but does not delete it.
        QWidget* Page = Tabs->widget(Chart);
        // The chart leaves the list before its tab: removing the visible tab sets off a redraw,
        // whose index must already fit the shorter list.
        Charts.erase(Found);
        Tabs->removeTab(Chart);
        delete Page;
        Redraw();
        return;
    }
    // The lines are couplings 1, 2, ... in order: those beyond this train
    // go, and this train's further ones come.
    const int Shown = static_cast<int>(Found->Names.size());
    for (int K = Shown; K > Couplings; --K)
        RemoveQuantity(std::to_string(K) + ".Couplers[1].Force");
    for (int K = Shown + 1; K <= Couplings; ++K) AddCoupling(Chart, K);
    Redraw();
}

int TPlotDock::ColumnOf(const std::string& Name) const
{
    const std::vector<TQuantity>& Q = Samples.Quantities();
    for (std::size_t I = 0; I < Q.size(); ++I)
        if (Q[I].Name == Name) return static_cast<int>(I);
    return -1;
}

// Plots a quantity by its registry name and brings its chart to the front. An unknown name returns
// the failure of ResolveQuantity, and one already plotted on some chart is refused, so a name
// belongs to one line at most.
TResult TPlotDock::AddQuantity(const std::string& Name)
{
    TQuantity Q;
    if (TResult Unknown = ResolveQuantity(Name, Q); !Unknown) return Unknown;
    if (ColumnOf(Q.Name) >= 0)
        return Failure(TFailure::WrongState, Q.Name + " is plotted already", Q.Name);
    int Chart = -1;
    const int Visible = Tabs->currentIndex();
    // A chart has a single value axis, so the unit must match. The visible chart is preferred,
    // then the first one that fits: a force added while the speed chart is shown goes to the first
    // chart in N.
    if (Visible >= 0 && Charts[static_cast<std::size_t>(Visible)].Unit == Q.Unit) Chart = Visible;
    for (std::size_t I = 0; I < Charts.size() && Chart < 0; ++I)
        if (Charts[I].Unit == Q.Unit) Chart = static_cast<int>(I);
    if (Chart < 0) {
        const QString Unit = QString::fromStdString(Q.Unit);
        QString Stem = Unit;
        // The stem becomes part of a file name, so other characters turn into underscores: "N*m"
        // gives "unit_N_m".
        Stem.replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
        Chart = AddChart("Quantities in " + Unit, "unit_" + Stem, Q.Unit);
    }
    SetUp = true;
    AddSeries(Chart, Q, QString());
    Tabs->setCurrentIndex(Chart);
    Redraw();
    return Succeeded();
}

// Removes a line with its faded twin and its column in the history; false if no chart has it. Name
// must not refer to an element of a chart's own Names, because it is read again after that element
// is erased.
bool TPlotDock::RemoveQuantity(const std::string& Name)
{
    for (TChart& C : Charts) {
        for (std::size_t I = 0; I < C.Names.size(); ++I) {
            if (C.Names[I] != Name) continue;
            C.Chart->removeSeries(C.Series[I]);
            delete C.Series[I];
            const auto At = static_cast<std::ptrdiff_t>(I);
            // C.Faded is empty without a kept run, so the index is tested first. The entry is
            // erased even when null, to keep the later lines beside their twins.
            if (I < C.Faded.size()) {
                if (C.Faded[I] != nullptr) {
                    C.Chart->removeSeries(C.Faded[I]);
                    delete C.Faded[I];
                }
                C.Faded.erase(C.Faded.begin() + At);
            }
            C.Names.erase(C.Names.begin() + At);
            C.Series.erase(C.Series.begin() + At);
            C.Descriptions.erase(C.Descriptions.begin() + At);
            // The column is looked up again by name, since lines are numbered within a chart and
            // columns across all charts.
            Samples.RemoveQuantity(static_cast<std::size_t>(ColumnOf(Name)));
            UpdateLegend(C);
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

QStringList TPlotDock::LegendNames(int Chart) const
{
    const TChart& C = Charts[static_cast<std::size_t>(Chart)];
    QStringList Names;
    // isVisibleTo asks whether the legend would show if its page did, so the answer is right for a
    // chart on a hidden tab too.
    if (C.Legend->isVisibleTo(C.Legend->parentWidget())) {
        for (const TChartLegend::TEntry& E : C.Legend->Entries()) Names << E.Name;
        return Names;
    }
    for (QLegendMarker* M : C.Chart->legend()->markers())
        if (M->isVisible()) Names << M->label();
    return Names;
}

QColor TPlotDock::LineColour(int Chart, int Line) const
{
    return Charts[static_cast<std::size_t>(Chart)]
        .Series[static_cast<std::size_t>(Line)]
        ->pen()
        .color();
}

// Worked out from the current line's colour, so it needs no previous run.
QColor TPlotDock::FadedLineColour(int Chart, int Line) const
{
    return Faded(LineColour(Chart, Line));
}

QWidget* TPlotDock::ChartView(int Chart) const
{
    return Charts[static_cast<std::size_t>(Chart)].View;
}

// Text for the line closest in value to the pointer, at the last sample not after the pointer's
// time; empty outside the plot area or when nothing was recorded there.
QString TPlotDock::Readout(int Chart, QPointF ViewPoint) const
{
    const TChart& C = Charts[static_cast<std::size_t>(Chart)];
    if (C.Series.empty()) return QString();
    // The point goes from the view to the scene, then to the chart, then to axis values. The last
    // step needs a series for its axes, hence the return above for a chart without lines.
    const QPointF ScenePoint = C.View->mapToScene(ViewPoint.toPoint());
    const QPointF ChartPoint = C.Chart->mapFromScene(ScenePoint);
    if (!C.Chart->plotArea().contains(ChartPoint)) return QString();
    const QPointF Value = C.Chart->mapToValue(ChartPoint, C.Series.front());
    // The nearest line at the time under the pointer, of this run or the
    // previous one.
    QString Best;
    double Nearest = std::numeric_limits<double>::infinity();
    // Both calls share Nearest and Best, so a line of the previous run is named only when it is
    // strictly closer than those of this run.
    auto Try = [&](const TPlotHistory& History, const QString& Run) {
        const std::optional<std::size_t> I = SampleAt(History, Value.x());
        if (!I) return;
        for (std::size_t S = 0; S < C.Series.size(); ++S) {
            const int Column = ColumnIn(History, C.Names[S]);
            if (Column < 0) continue;
            // Scaled like the drawn points, so that the distance to the pointer is measured in the
            // axis's unit.
            const double V = History.Value(static_cast<std::size_t>(Column), *I) * C.Scale;
            // NaN is tested by itself, as a comparison with it is false and would let it through
            // as the nearest.
            if (std::isnan(V) || std::abs(V - Value.y()) >= Nearest) continue;
            Nearest = std::abs(V - Value.y());
            Best = QString("%1%2: %3 %4 at t = %5 s")
                       .arg(C.Descriptions[S], Run)
                       .arg(V, 0, 'g', 6)
                       .arg(C.ShownUnit)
                       .arg(History.Time(*I), 0, 'f', 2);
        }
    };
    Try(Samples, QString());
    if (Previous) Try(Previous->History, ", " + Previous->Name);
    return Best;
}

// Shows the readout as a tooltip and then hands the event on, so the chart view still handles the
// mouse itself.
bool TPlotDock::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::MouseMove) {
        for (std::size_t I = 0; I < Charts.size(); ++I) {
            if (Charts[I].View->viewport() != Watched) continue;
            const auto* Move = static_cast<QMouseEvent*>(Event);
            const QString Text = Readout(static_cast<int>(I), Move->position());
            if (Text.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(Move->globalPosition().toPoint(), Text, Charts[I].View);
        }
    }
    return QDockWidget::eventFilter(Watched, Event);
}

// Drops the request while the last redraw is younger than RedrawIntervalMs. Redraw restarts the
// clock whoever calls it, so a direct call also puts off the next one here.
void TPlotDock::MaybeRedraw()
{
    if (SinceRedraw.elapsed() < RedrawIntervalMs) return;
    Redraw();
}

void TPlotDock::Redraw()
{
    SinceRedraw.restart();
    const int Visible = Tabs->currentIndex();
    // Without a tab or with the dock hidden nothing is drawn.
    if (Visible < 0 || !isVisible()) return;
    DrawChart(Charts[static_cast<std::size_t>(Visible)]);
}

// Fills Line with the thinned samples of one column in the shown unit. Low and High are widened,
// not set, so a single pair gathers the limits of all lines of a chart.
void TPlotDock::LinePoints(const TPlotHistory& History, int Column, std::size_t Buckets,
                           double Scale, QList<QPointF>& Line, double& Low, double& High)
{
    Line.clear();
    // A quantity this history does not hold leaves the line empty and the limits untouched.
    if (Column < 0) return;
    History.Envelope(static_cast<std::size_t>(Column), Buckets, Points);
    Line.reserve(static_cast<qsizetype>(Points.size()));
    for (const auto& [T, V] : Points) {
        Line.append(QPointF(T, V * Scale));
        // With the limit as first argument, a NaN value loses the comparison and leaves the limit
        // as it was.
        Low = std::min(Low, V * Scale);
        High = std::max(High, V * Scale);
    }
}

// Works in two passes: all points and their limits are gathered first, then the axes are set and
// the series filled.
void TPlotDock::DrawChart(TChart& C)
{
    const std::size_t N = Samples.Size();
    // Starting from plus and minus infinity, any finite value replaces both; if none comes, Low
    // stays above High, which is caught below.
    double Low = std::numeric_limits<double>::infinity();
    double High = -Low;
    const std::size_t Drawn = C.Series.size() + C.Faded.size();
    // One buffer for both runs: this run's lines come first, and the faded ones start at
    // C.Series.size().
    Lines.resize(Drawn);
    const std::size_t Buckets = std::clamp(ChartBuckets / std::max<std::size_t>(1, Drawn),
                                           FewestBuckets, EnvelopeBuckets);
    for (std::size_t S = 0; S < C.Series.size(); ++S)
        LinePoints(Samples, ColumnOf(C.Names[S]), Buckets, C.Scale, Lines[S], Low, High);
    double Newest = N > 0 ? Samples.Time(N - 1) : 0.0;
    double Oldest = N > 0 ? Samples.Time(0) : 0.0;
    if (Previous) {
        const TPlotHistory& P = Previous->History;
        for (std::size_t S = 0; S < C.Faded.size(); ++S)
            LinePoints(P, ColumnIn(P, C.Names[S]), Buckets, C.Scale, Lines[C.Series.size() + S],
                       Low, High);
        // The time axis spans both runs. Before this run has a sample, the previous one alone sets
        // the start, as the 0.0 above is no real time.
        if (P.Size() > 0) {
            Newest = std::max(Newest, P.Time(P.Size() - 1));
            Oldest = N > 0 ? std::min(Oldest, P.Time(0)) : P.Time(0);
        }
    }
    // The axes first, then the lines: each line is laid out once.
    FixedLabels(C.TimeAxis, NiceAxis(C.TimeAxis, Oldest, std::max(Newest, Oldest + 1.0), 8, false));
    if (!(Low <= High)) {
        Low = 0.0;
        High = 1.0;
    }
    // A flat line would give a range of zero. A constant 50 becomes 45 to 55, which NiceAxis
    // rounds to 44 to 56; a constant 0 becomes -0.001 to 0.001.
    if (High - Low < 1e-9 * std::max(1.0, std::abs(High))) {
        const double Half = std::max(1e-3, std::abs(High) * 0.1);
        Low -= Half;
        High += Half;
    }
    NiceAxis(C.ValueAxis, Low, High, 5, true);
    // replace swaps the whole list in one go, so the chart updates once for each line and not for
    // each point.
    for (std::size_t S = 0; S < C.Series.size(); ++S) C.Series[S]->replace(Lines[S]);
    for (std::size_t S = 0; S < C.Faded.size(); ++S)
        if (C.Faded[S] != nullptr) C.Faded[S]->replace(Lines[C.Series.size() + S]);
}

bool TPlotDock::SaveCsv(const QString& Path) const
{
    TTextWriter File;
    // Saved means that creating, writing and closing all gave FileOk; the chain stops at the first
    // that fails. The previous run is not written.
    return File.Create(Path.toStdString()) == FileOk && File.WriteText(Samples.Csv()) == FileOk &&
           File.Close() == FileOk;
}

// Paints a chart into an image of the given size by resizing the live chart and its scene for the
// moment, then putting both back.
QImage TPlotDock::RenderChart(int Chart, QSize Size)
{
    TChart& C = Charts[static_cast<std::size_t>(Chart)];
    // Redraw serves the visible tab only, so a chart on another tab may hold old points or none.
    DrawChart(C);
    // The chart is laid out for the picture's size, whatever the size of
    // its view (a chart on a tab not shown has never been laid out).
    // A legend of its own takes its width on the right.
    const bool Own = C.Legend->isVisibleTo(C.Legend->parentWidget());
    const int LegendWidth = Own ? C.Legend->WidthFor(Size.height()) : 0;
    // Example: a picture of 1000 by 560 with a legend 140 wide leaves 860 for the chart, and the
    // legend is painted from x = 860. The chart keeps at least 200 however wide the legend is.
    const QSize ChartSize(std::max(200, Size.width() - LegendWidth), Size.height());
    QGraphicsScene* Scene = C.View->scene();
    const QRectF ShownRect = Scene->sceneRect();
    const QSizeF Shown = C.Chart->size();
    C.Chart->resize(ChartSize);
    Scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(ChartSize)));
    QImage Image(Size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and the legend's side is not covered by the scene.
    Image.fill(Qt::white);
    QPainter Painter(&Image);
    Painter.setRenderHint(QPainter::Antialiasing);
    Scene->render(&Painter, QRectF(QPointF(0, 0), QSizeF(ChartSize)), Scene->sceneRect());
    if (Own) C.Legend->Paint(Painter, QRect(ChartSize.width(), 0, LegendWidth, Size.height()));
    // The painter must let go of the image before it is returned.
    Painter.end();
    // Without this the view on screen would keep the picture's layout.
    C.Chart->resize(Shown);
    Scene->setSceneRect(ShownRect);
    return Image;
}

// Returns the paths that were written. A chart that cannot be saved is left out and the others go
// on, so a caller finds failures by comparing with ChartCount; a folder that cannot be made shows
// up the same way.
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
    List->addItems(RegistryNames(*Train));
    List->setMinimumSize(360, 420);
    Layout->addWidget(List);
    // Items are hidden, not removed, so clearing the filter brings the full list back.
    connect(Filter, &QLineEdit::textChanged, List, [List](const QString& Text) {
        for (int I = 0; I < List->count(); ++I)
            List->item(I)->setHidden(!List->item(I)->text().contains(Text, Qt::CaseInsensitive));
    });
    auto* Box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dialog);
    connect(Box, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
    connect(Box, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
    connect(List, &QListWidget::itemDoubleClicked, &Dialog, &QDialog::accept);
    Layout->addWidget(Box);
    if (Dialog.exec() != QDialog::Accepted) return;
    // A name that is refused does not stop the rest; the messages are collected and shown in one
    // box.
    QStringList Errors;
    for (const QListWidgetItem* Item : List->selectedItems()) {
        if (const TResult Added = AddQuantity(NameOfItem(Item->text())); !Added)
            Errors << QString::fromStdString(Added.Message);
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
    // The false makes the box a fixed choice, so the answer is one of the chart's names; Ok tells
    // a choice from a cancelled dialog.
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
    // The same size as in SaveAllPng, so a picture saved by hand has the same dimensions as one
    // saved in a batch.
    if (!RenderChart(Visible, QSize(1000, 560)).save(Path))
        QMessageBox::warning(this, "Plots", "Cannot write " + Path);
}

}  // namespace tormola
