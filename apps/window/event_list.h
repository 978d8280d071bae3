// The event list: the bench's physical events of the run (derailments,
// couplings broken or made by impact, tripped fuses, ...) in a table of
// time, vehicle, event and cause, one row an event as the bench records it.
#pragma once

#include <QDockWidget>
#include <vector>

#include "events.h"

class QTableWidget;

namespace tormola {

class TEventList : public QDockWidget {
    Q_OBJECT
public:
    explicit TEventList(QWidget* Parent = nullptr);

    // Shows the bench's events: adds the rows of the new ones, and starts
    // over when the bench has begun a new, shorter list.
    void Show(const std::vector<TBenchEvent>& Events);
    int Rows() const;
    QTableWidget* Table() const { return List; }

private:
    QTableWidget* List = nullptr;
    std::size_t Shown = 0;
};

}  // namespace tormola
