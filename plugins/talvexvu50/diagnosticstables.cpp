/*
 * Collects tables through addTable; buildLayout then wraps each table in a frame and places it in
 * a two-column grid. setServiceUnlocked shows or hides the service-only frames and passes the
 * unlocked state to every table.
 */
#include "diagnosticstables.h"

#include "diagnosticstable.h"

#include <QVariant>
#include <QWidget>

DiagnosticsTables::DiagnosticsTables()
{
    setContentsMargins(10, 10, 10, 10);
    setColumnStretch(0, 1);
    setColumnStretch(1, 1);
}

DiagnosticsTables* DiagnosticsTables::addTable(DiagnosticsTable* table, bool wide)
{
    entries.append({table, wide, nullptr});
    return this;
}

DiagnosticsTables* DiagnosticsTables::buildLayout()
{
    int gridRow = 0;
    int gridColumn = 0;
    // Narrow tables fill the left column and then the right one. A wide table spans both columns
    // and first moves to a new row if the left column of the current row is taken. For narrow,
    // narrow, wide, narrow, the tables go to grid rows 0, 0, 1 and 2.
    for (Entry& entry : entries) {
        entry.frame = new QWidget();
        entry.frame->setProperty("widget-color", QStringLiteral("light-grey"));
        entry.frame->setLayout(entry.table->buildLayout());
        if (entry.table->serviceOnly)
            entry.frame->hide();
        if (entry.wide) {
            if (gridColumn == 1) {
                ++gridRow;
                gridColumn = 0;
            }
            addWidget(entry.frame, gridRow, 0, 1, 2);
            ++gridRow;
        } else {
            addWidget(entry.frame, gridRow, gridColumn);
            if (gridColumn == 0) {
                gridColumn = 1;
            } else {
                gridColumn = 0;
                ++gridRow;
            }
        }
    }
    // The stretch row sits below the last row in use, counting a half-filled row as used.
    setRowStretch(gridColumn == 0 ? gridRow : gridRow + 1, 1);
    return this;
}

void DiagnosticsTables::setServiceUnlocked(bool unlocked)
{
    for (Entry& entry : entries) {
        // Frames exist only after buildLayout; before that, only the tables' flags change.
        if (entry.table->serviceOnly && entry.frame)
            entry.frame->setVisible(unlocked);
        entry.table->serviceUnlocked = unlocked;
        entry.table->updateVisibility();
    }
}

QList<DiagnosticsTableCell*> DiagnosticsTables::cells() const
{
    QList<DiagnosticsTableCell*> all;
    for (const Entry& entry : entries) {
        for (const auto& line : entry.table->cells) {
            for (DiagnosticsTableCell* cell : line)
                all.append(cell);
        }
    }
    return all;
}
