// A legend beside a chart of many lines (the couplings chart): a swatch and
// the full name of each line, in as many columns as the height needs, so
// that no name is cut however many lines there are. It draws itself on the
// screen and into a picture of the chart alike.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <vector>

namespace tormola {

class TChartLegend : public QWidget {
    Q_OBJECT
public:
    struct TEntry {
        QColor Colour;
        QString Name;
        bool Faded = false;  // a line of the previous run
    };

    explicit TChartLegend(QWidget* Parent = nullptr);

    void SetEntries(std::vector<TEntry> Entries);
    const std::vector<TEntry>& Entries() const { return Items; }
    // The width the entries take when laid out in Height.
    int WidthFor(int Height) const;
    // Draws the entries into Area.
    void Paint(QPainter& Painter, const QRect& Area) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    int RowHeight() const;
    int ColumnWidth() const;
    int RowsIn(int Height) const;

    std::vector<TEntry> Items;
};

}  // namespace tormola
