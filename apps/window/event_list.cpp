/*
 * Mirrors a growing list of events into a read-only table, adding rows instead of rebuilding it.
 * Shown counts the events already in the table and is therefore also the index of the next one to
 * add, so Show can be handed the whole list after any event of the window.
 */
#include "event_list.h"

#include <QHeaderView>
#include <QTableWidget>

namespace tormola {

namespace {

constexpr const char* Columns[] = {"time", "vehicle", "event", "cause"};

}  // namespace

TEventList::TEventList(QWidget* Parent) : QDockWidget("Events", Parent)
{
    setObjectName("EventList");
    List = new QTableWidget(0, static_cast<int>(std::size(Columns)), this);
    List->setObjectName("EventTable");
    QStringList Headers;
    for (const char* C : Columns) Headers << C;
    List->setHorizontalHeaderLabels(Headers);
    List->horizontalHeader()->setStretchLastSection(true);
    List->verticalHeader()->setVisible(false);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    setWidget(List);
}

int TEventList::Rows() const
{
    return List->rowCount();
}

void TEventList::Show(const std::vector<TBenchEvent>& Events)
{
    // The bench begins a new list at its start-up.
    if (Events.size() < Shown) {
        List->setRowCount(0);
        Shown = 0;
    }
    // Without this return, column widths and the user's scroll position would be reset by calls
    // that bring nothing new.
    if (Events.size() == Shown) return;
    for (; Shown < Events.size(); ++Shown) {
        const TBenchEvent& E = Events[Shown];
        const int Row = List->rowCount();
        List->insertRow(Row);
        const QString Cells[] = {
            QString("%1 s").arg(E.Time, 0, 'f', 2),
            QString("%1 (%2)").arg(E.Vehicle).arg(QString::fromStdString(E.TypeName)),
            QString(E.KindName()),
            QString::fromStdString(E.Cause),
        };
        for (int C = 0; C < static_cast<int>(std::size(Cells)); ++C) {
            auto* Item = new QTableWidgetItem(Cells[C]);
            // The same tooltip on all cells of the row, so the event's text appears wherever the
            // mouse rests.
            Item->setToolTip(QString::fromStdString(E.Text()));
            // The table owns the item from here on.
            List->setItem(Row, C, Item);
        }
    }
    List->resizeColumnsToContents();
    List->scrollToBottom();
}

}  // namespace tormola
