/*
 * Lays out named line swatches in columns filled from top to bottom, and draws them on the widget
 * or through another painter. The height sets how many rows fit, the number of entries then sets
 * the columns, and the widest name sets the width of every column. Size hints, resizing and
 * painting share these same helpers, so the space asked for and the space drawn in agree when the
 * heights do.
 */
#include "chart_legend.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <algorithm>

namespace tormola {

namespace {

constexpr int Margin = 6;
constexpr int Swatch = 18;  // the line drawn before a name
constexpr int Gap = 5;

}  // namespace

TChartLegend::TChartLegend(QWidget* Parent) : QWidget(Parent)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
}

void TChartLegend::SetEntries(std::vector<TEntry> Entries)
{
    Items = std::move(Entries);
    updateGeometry();
    update();
}

int TChartLegend::RowHeight() const
{
    return QFontMetrics(font()).height() + 2;
}

int TChartLegend::ColumnWidth() const
{
    const QFontMetrics Metrics(font());
    int Widest = 0;
    for (const TEntry& E : Items) Widest = std::max(Widest, Metrics.horizontalAdvance(E.Name));
    return Swatch + Gap + Widest + 2 * Gap;
}

int TChartLegend::RowsIn(int Height) const
{
    // At least one row even when the height is smaller than the margins, because WidthFor and
    // Paint divide by this number.
    return std::max(1, (Height - 2 * Margin) / RowHeight());
}

int TChartLegend::WidthFor(int Height) const
{
    if (Items.empty()) return 0;
    const int Rows = RowsIn(Height);
    // Rounded up: 25 entries in 10 rows give (25 + 9) / 10 = 3 columns.
    const int Columns = (static_cast<int>(Items.size()) + Rows - 1) / Rows;
    return 2 * Margin + Columns * ColumnWidth();
}

void TChartLegend::Paint(QPainter& Painter, const QRect& Area) const
{
    Painter.save();
    Painter.setFont(font());
    const int Rows = RowsIn(Area.height());
    const int Row = RowHeight();
    const int Column = ColumnWidth();
    for (std::size_t I = 0; I < Items.size(); ++I) {
        const TEntry& E = Items[I];
        // With 10 rows, entry 12 lands in column 1, row 2.
        const int X = Area.left() + Margin + static_cast<int>(I) / Rows * Column;
        const int Y = Area.top() + Margin + static_cast<int>(I) % Rows * Row;
        QPen Pen(E.Colour, E.Faded ? 2.0 : 3.0);
        if (E.Faded) Pen.setStyle(Qt::DashLine);
        Painter.setPen(Pen);
        Painter.drawLine(X, Y + Row / 2, X + Swatch, Y + Row / 2);
        Painter.setPen(palette().color(QPalette::WindowText));
        Painter.drawText(QRect(X + Swatch + Gap, Y, Column - Swatch - Gap, Row),
                         Qt::AlignLeft | Qt::AlignVCenter, E.Name);
    }
    Painter.restore();
}

QSize TChartLegend::sizeHint() const
{
    return QSize(WidthFor(std::max(height(), 200)), 200);
}

QSize TChartLegend::minimumSizeHint() const
{
    return QSize(WidthFor(std::max(height(), 120)), 120);
}

void TChartLegend::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    Paint(Painter, rect());
}

void TChartLegend::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // Another height may need another number of columns.
    if (minimumWidth() != WidthFor(height())) {
        setMinimumWidth(WidthFor(height()));
        updateGeometry();
    }
}

}  // namespace tormola
