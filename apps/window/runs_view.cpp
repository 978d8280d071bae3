/*
 * Fills a table with one row a figure and one column a run, and from two runs on a last column
 * comparing the final two. The constructor fixes the rows in the order of RunFigureDefs; Show and
 * Cell walk the same list, so a row number means the same figure in all three. Show can be called
 * again and again: it resizes the columns and rewrites only the texts that changed.
 */
#include "runs_view.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QTableWidget>
#include <cstring>

namespace tormola {

namespace {

// The difference with a sign, and as a share of the run before when that
// is not zero.
QString Difference(const TRunFigureDef& Def, const std::optional<double>& Now,
                   const std::optional<double>& Before)
{
    if (!Now || !Before) return "-";
    const double D = *Now - *Before;
    QString Text = QString::fromStdString(FigureText(Def, D));
    // A rise so small that its text shows only zeros gets no plus sign.
    if (D > 0 && Text.contains(QRegularExpression("[1-9]"))) Text.prepend('+');
    // The share is left out when the run before had zero, which would divide by it. From 80 to 100
    // the addition is (+25.0 %), from 80 to 76 it is (-5.0 %).
    if (*Before != 0.0 && D != 0.0)
        Text += QString(" (%1%2 %)").arg(D > 0 ? "+" : "").arg(100.0 * D / *Before, 0, 'f', 1);
    return Text;
}

}  // namespace

TRunsView::TRunsView(QWidget* Parent) : QDockWidget("Runs", Parent)
{
    setObjectName("RunsView");
    Grid = new QTableWidget(this);
    Grid->setObjectName("RunsTable");
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Grid->setToolTip(
        "The figures of each run of this window (Run > Rerun starts the next). Stopping distance "
        "and time: the last stop, from the tick the train brake was applied while running to "
        "standstill. Peaks: over every coupling. The difference is the last run less the one "
        "before it.");
    const std::vector<TRunFigureDef>& Defs = RunFigureDefs();
    Grid->setRowCount(static_cast<int>(Defs.size()));
    QStringList Names;
    for (const TRunFigureDef& D : Defs) {
        const QString Unit = FigureTextUnit(D);
        Names << (Unit != "-" ? QString("%1 [%2]").arg(D.Name, Unit) : QString(D.Name));
    }
    Grid->setVerticalHeaderLabels(Names);
    setWidget(Grid);
}

void TRunsView::Show(const std::vector<TRun>& Runs)
{
    const std::vector<TRunFigureDef>& Defs = RunFigureDefs();
    const bool Compared = Runs.size() >= 2;
    // The difference column sits just after the runs, so it moves when a run is added: with two
    // runs it is column 2, with three that column holds the third run and the difference goes to
    // column 3. Its old cells are reused, and the loop below overwrites them.
    const int Columns = static_cast<int>(Runs.size()) + (Compared ? 1 : 0);
    if (Grid->columnCount() != Columns) Grid->setColumnCount(Columns);
    QStringList Headings;
    for (const TRun& R : Runs) Headings << R.Name;
    if (Compared)
        Headings
            << QString("difference (%1 - %2)").arg(Runs.back().Name, Runs[Runs.size() - 2].Name);
    Grid->setHorizontalHeaderLabels(Headings);
    // Cells are made on first use and then belong to the table. An unchanged text is not set
    // again, which spares the table needless updates.
    auto Set = [this](int Row, int Column, const QString& Text) {
        QTableWidgetItem* Item = Grid->item(Row, Column);
        if (Item == nullptr) {
            Item = new QTableWidgetItem;
            Item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Grid->setItem(Row, Column, Item);
        }
        if (Item->text() != Text) Item->setText(Text);
    };
    for (std::size_t R = 0; R < Defs.size(); ++R) {
        const TRunFigureDef& Def = Defs[R];
        const int Row = static_cast<int>(R);
        for (std::size_t C = 0; C < Runs.size(); ++C)
            Set(Row, static_cast<int>(C),
                QString::fromStdString(FigureText(Def, Runs[C].Figures.Value(Def.Figure))));
        if (Compared)
            Set(Row, static_cast<int>(Runs.size()),
                Difference(Def, Runs.back().Figures.Value(Def.Figure),
                           Runs[Runs.size() - 2].Figures.Value(Def.Figure)));
    }
}

// The name must match the definition's exactly, without the unit that the row heading adds. A
// column outside the table has no item and so gives an empty text.
QString TRunsView::Cell(const char* Figure, int Column) const
{
    const std::vector<TRunFigureDef>& Defs = RunFigureDefs();
    for (std::size_t R = 0; R < Defs.size(); ++R) {
        if (std::strcmp(Defs[R].Name, Figure) != 0) continue;
        const QTableWidgetItem* Item = Grid->item(static_cast<int>(R), Column);
        return Item != nullptr ? Item->text() : QString();
    }
    return QString();
}

}  // namespace tormola
