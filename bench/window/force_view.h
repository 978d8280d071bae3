// The in-train force view: the force report's table, live, and a bar chart
// of each coupling's peak tension and peak compression along the train.
#pragma once

#include <QDockWidget>
#include <QImage>

class QBarCategoryAxis;
class QBarSet;
class QChart;
class QChartView;
class QTableWidget;
class QValueAxis;
class TForm1;

class TForceView : public QDockWidget {
    Q_OBJECT
public:
    explicit TForceView(const TForm1& Bench, QWidget* Parent = nullptr);
    // The bench of a new run (a rerun).
    void Rebind(const TForm1& NewBench)
    {
        Bench = &NewBench;
        Rows = -1;
    }

    // Shows the report as the bench holds it now.
    void Refresh();
    QImage Render(QSize Size);

private:
    const TForm1* Bench;
    QTableWidget* Table = nullptr;
    QChart* Chart = nullptr;  // owned by View
    QChartView* View = nullptr;
    QBarSet* Tension = nullptr;
    QBarSet* Compression = nullptr;
    QBarCategoryAxis* Couplings = nullptr;
    QValueAxis* Force = nullptr;
    int Rows = -1;
};
