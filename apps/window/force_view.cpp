/*
 * Shows the coupling forces of the train it points at, as a table and as a chart with two bars per
 * coupling. Refresh reads the figures from the train on each call and keeps only the row count,
 * which decides whether rows, axis categories and bars are rebuilt or just overwritten. Coupling K
 * counts from 1 and indexes PassForces directly, while its extremes, table row and bars sit at K -
 * 1. The train must stay alive while the view points at it; Rebind moves the view to another one.
 */
#include "force_view.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QPainter>
#include <QSplitter>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

#include "forces.h"
#include "train.h"

namespace tormola {

namespace {

// The table's columns: heading and how many decimals its numbers get.
struct TColumn {
    const char* Heading;
    int Decimals;
};
// Refresh fills the first two columns by hand and the rest from its Values array, in this order.
constexpr TColumn Columns[] = {
    {"coupling", 0},
    {"vehicles", 0},
    {"force now [kN]", 3},
    {"peak tension [kN]", 3},
    {"at [s]", 2},
    {"peak compression [kN]", 3},
    {"at [s]", 2},
    {"max stretch [m]", 5},
    {"max compression [m]", 5},
};

// Creates the item the first time a cell is written. Later calls set the text only when it
// differs, so unchanged cells cause no work in a table that sizes its columns to their contents.
void SetCell(QTableWidget* Table, int Row, int Column, const QString& Text)
{
    QTableWidgetItem* Item = Table->item(Row, Column);
    if (Item == nullptr) {
        Item = new QTableWidgetItem;
        Item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Leaving out Qt::ItemIsEditable lets the user select a number but not type over it.
        Item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        Table->setItem(Row, Column, Item);
    }
    if (Item->text() != Text) Item->setText(Text);
}

}  // namespace

TForceView::TForceView(const TTrain& Train, QWidget* Parent)
    : QDockWidget("In-train forces", Parent), Train(&Train)
{
    setObjectName("ForceView");
    auto* Split = new QSplitter(Qt::Vertical, this);
    Table = new QTableWidget(0, static_cast<int>(std::size(Columns)), Split);
    Table->setObjectName("ForceTable");
    QStringList Headings;
    for (const TColumn& C : Columns) Headings << C.Heading;
    Table->setHorizontalHeaderLabels(Headings);
    Table->verticalHeader()->setVisible(false);
    // Every column as wide as its widest text, heading included, as the
    // numbers grow during the run.
    Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Table->horizontalHeader()->setStretchLastSection(true);
    Table->setToolTip(
        "Coupling k joins vehicle k-1 and vehicle k (0 is the locomotive). Tension pulls vehicle k "
        "after vehicle k-1; compression is the buffers pushing it back. Peaks are kept for the "
        "whole run, with the simulated time they were first reached.");

    Chart = new QChart;
    Chart->setTitle("Peak coupling forces along the train");
    Tension = new QBarSet("peak tension");
    Compression = new QBarSet("peak compression");
    auto* Bars = new QBarSeries;
    Bars->append(Tension);
    Bars->append(Compression);
    Chart->addSeries(Bars);
    Couplings = new QBarCategoryAxis;
    Couplings->setTitleText("coupling (vehicles)");
    Force = new QValueAxis;
    Force->setTitleText("kN");
    Force->setLabelFormat("%.4g");
    Chart->addAxis(Couplings, Qt::AlignBottom);
    Chart->addAxis(Force, Qt::AlignLeft);
    // attachAxis works only once the series and the axis both belong to the chart, so this comes
    // after addSeries and addAxis.
    Bars->attachAxis(Couplings);
    Bars->attachAxis(Force);
    Chart->legend()->setAlignment(Qt::AlignBottom);
    View = new QChartView(Chart, Split);
    View->setObjectName("ForceChart");
    View->setMinimumHeight(220);
    // The order matters: the table becomes index 0 and the chart index 1, which the stretch
    // factors refer to.
    Split->addWidget(Table);
    Split->addWidget(View);
    Split->setStretchFactor(0, 2);
    Split->setStretchFactor(1, 3);
    setWidget(Split);
}

void TForceView::Refresh()
{
    const std::vector<TCouplingExtremes>& E = Train->InTrainForces.Couplings();
    const int N = static_cast<int>(E.size());
    // Rows is -1 at first and after Rebind, so the first Refresh on a train rebuilds even if it
    // has as many couplings as the last one, or none.
    if (N != Rows) {
        Rows = N;
        Table->setRowCount(N);
        QStringList Names;
        for (int K = 1; K <= N; ++K) Names << QString("%1-%2").arg(K - 1).arg(K);
        Couplings->clear();
        Couplings->append(Names);
        Tension->remove(0, Tension->count());
        Compression->remove(0, Compression->count());
        // Bars of zero height, because replace further down needs a value already present at its
        // index.
        for (int K = 0; K < N; ++K) {
            Tension->append(0.0);
            Compression->append(0.0);
        }
    }
    // Starting at 1 kN keeps the axis from shrinking to an empty range while all peaks are still
    // zero.
    double Peak = 1.0;
    for (int K = 1; K <= N; ++K) {
        const TCouplingExtremes& C = E[static_cast<std::size_t>(K - 1)];
        // Indexed by K itself, so PassForces must hold at least N + 1 entries.
        const double Now = Train->PassForces[static_cast<std::size_t>(K)][1] / 1000;
        const double Values[] = {Now,
                                 C.PeakTension / 1000,
                                 C.PeakTensionTime,
                                 C.PeakCompression / 1000,
                                 C.PeakCompressionTime,
                                 C.MaxStretch,
                                 C.MaxCompression};
        SetCell(Table, K - 1, 0, QString::number(K));
        SetCell(Table, K - 1, 1, QString("%1-%2").arg(K - 1).arg(K));
        // Values[I] belongs to Columns[I + 2]; a new figure needs its place in both arrays and a
        // higher limit here.
        for (int I = 0; I < 7; ++I)
            SetCell(Table, K - 1, I + 2, QString::number(Values[I], 'f', Columns[I + 2].Decimals));
        Tension->replace(K - 1, C.PeakTension / 1000);
        Compression->replace(K - 1, C.PeakCompression / 1000);
        Peak = std::max({Peak, C.PeakTension / 1000, C.PeakCompression / 1000});
    }
    // A tenth of headroom: a peak of 200 kN asks for 0 to 220, which applyNiceNumbers then widens
    // to round tick values.
    Force->setRange(0.0, Peak * 1.1);
    Force->applyNiceNumbers();
}

// Draws the dock's content without its title bar. The content is resized to the picture's size for
// the drawing and then gets its former size back, so the layout on the screen is kept.
QImage TForceView::Render(QSize Size)
{
    Refresh();
    const QSize Previous = widget()->size();
    widget()->resize(Size);
    QImage Image(Size, QImage::Format_ARGB32);
    Image.fill(Qt::white);
    QPainter Painter(&Image);
    widget()->render(&Painter);
    Painter.end();
    widget()->resize(Previous);
    return Image;
}

}  // namespace tormola
