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

namespace tormola {

class TTrain;

class TForceView : public QDockWidget {
    Q_OBJECT
public:
    explicit TForceView(const TTrain& Train, QWidget* Parent = nullptr);
    // The bench of a new run (a rerun).
    void Rebind(const TTrain& NewTrain)
    {
        Train = &NewTrain;
        Rows = -1;
    }

    // Shows the report as the bench holds it now.
    void Refresh();
    QImage Render(QSize Size);

private:
    const TTrain* Train;
    QTableWidget* Table = nullptr;
    QChart* Chart = nullptr;  // owned by View
    QChartView* View = nullptr;
    QBarSet* Tension = nullptr;
    QBarSet* Compression = nullptr;
    QBarCategoryAxis* Couplings = nullptr;
    QValueAxis* Force = nullptr;
    int Rows = -1;
};

}  // namespace tormola
