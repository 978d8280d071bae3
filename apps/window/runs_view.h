// "Runs": the figures of every run of this window side by side (top speed,
// 0-60 and 0-100 km/h, stopping distance and time, peak coupler forces,
// energy, events), the run going on last, and the difference of the last
// two runs.
#pragma once

#include <QDockWidget>
#include <QString>
#include <vector>

#include "run_figures.h"

class QTableWidget;

namespace tormola {

class TRunsView : public QDockWidget {
    Q_OBJECT
public:
    struct TRun {
        QString Name;
        TRunFigures Figures;
    };

    explicit TRunsView(QWidget* Parent = nullptr);

    // The runs in order, the last one the run going on.
    void Show(const std::vector<TRun>& Runs);
    QTableWidget* Table() const { return Grid; }
    // The text of a figure's cell ("stopping distance") for a run (by
    // column), or of the difference column; empty when there is no such
    // cell.
    QString Cell(const char* Figure, int Column) const;

private:
    QTableWidget* Grid = nullptr;
};

}  // namespace tormola
