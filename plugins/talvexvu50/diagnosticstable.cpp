/*
 * Collects a table's headers, row heads and cells through the add calls, and places them in the
 * grid only when buildLayout runs, so every add call must come before it. Headers go in grid row 0
 * and row heads in grid column 0. Each cell column takes two grid columns, one for the value and
 * one for its unit. updateVisibility works out which row heads, cells and headers show from
 * serviceUnlocked and from each row's serviceOnly and hidden flags, and row heads call it again
 * when their relay changes.
 */
#include "diagnosticstable.h"

#include "button.h"
#include "diagnosticstablecell.h"
#include "diagnosticstablerowbutton.h"
#include "diagnosticstablerowheader.h"
#include "diagnosticstablesignal.h"

#include <QVariant>
#include <QLabel>

DiagnosticsTable::DiagnosticsTable()
{
    setContentsMargins(10, 10, 10, 10);
}

// DiagnosticsTables reads this flag and hides the table's whole frame while service mode is
// locked.
DiagnosticsTable* DiagnosticsTable::setServiceOnly(bool only)
{
    serviceOnly = only;
    return this;
}

DiagnosticsTable* DiagnosticsTable::addHeader(const QString& title)
{
    auto* header = new QLabel(title);
    header->setProperty("type", QStringLiteral("label-header"));
    headers.append(header);
    return this;
}

DiagnosticsTable* DiagnosticsTable::addRow(const QString& name, bool rowServiceOnly, bool hidden,
                                           DiagnosticsTableRowHeaderOrButton** row)
{
    // A row that starts service-only or hidden has its widget hidden at once; updateVisibility
    // shows it later if service mode is unlocked and the row is not hidden.
    auto* head = new DiagnosticsTableRowHeader(this, name, rowServiceOnly, hidden);
    if (rowServiceOnly || hidden)
        head->widget()->hide();
    rows.append(head);
    if (row)
        *row = head;
    return this;
}

DiagnosticsTable* DiagnosticsTable::addConditionalRow(const QString& name, DiagnosticsTableVisibilitySignal* relay,
                                                      bool rowServiceOnly)
{
    DiagnosticsTableRowHeaderOrButton* row = nullptr;
    // The row starts hidden unless the relay is already visible. After that, each signalSetVisible
    // reaches slotSetVisible, which ignores repeats of the current state.
    addRow(name, rowServiceOnly, !relay->isVisible(), &row);
    connect(relay, &DiagnosticsTableVisibilitySignal::signalSetVisible, row,
            &DiagnosticsTableRowHeaderOrButton::slotSetVisible);
    return this;
}

DiagnosticsTable* DiagnosticsTable::addButtonRow(const QString& name, DiagnosticsTableSignal* relay,
                                                 bool rowServiceOnly, bool hidden,
                                                 DiagnosticsTableVisibilitySignal* visibility)
{
    auto* row = new DiagnosticsTableRowButton(this, name, rowServiceOnly, hidden);
    if (rowServiceOnly || hidden)
        row->widget()->hide();
    rows.append(row);
    if (visibility)
        connect(visibility, &DiagnosticsTableVisibilitySignal::signalSetVisible, row,
                &DiagnosticsTableRowHeaderOrButton::slotSetVisible);
    // Clicks only fire the relay's signal and whatever listens to the relay does the work, so
    // several buttons may share one relay.
    connect(row->button(), &Button::clicked, relay, &DiagnosticsTableSignal::signal);
    return this;
}

DiagnosticsTableCell* DiagnosticsTable::addCell(int column, int row, int moduleType, int registerId, int dataType,
                                                int byteOffset)
{
    // The matrix grows on demand and places not filled stay null, which the layout and visibility
    // loops skip. addCell(2, 3, ...) on an empty table makes four rows, the last with three
    // places, of which only [3][2] is set.
    if (cells.size() <= row)
        cells.resize(row + 1);
    QVector<DiagnosticsTableCell*>& line = cells[row];
    if (line.size() <= column)
        line.resize(column + 1);
    DiagnosticsTableCell*& cell = line[column];
    // Asking again for a place that is already filled returns the existing cell unchanged; the new
    // module, register, type and offset are dropped.
    if (cell)
        return cell;
    cell = new DiagnosticsTableCell(this, moduleType, registerId, dataType, byteOffset);
    // Only a row head added before the cell can hide it here; updateVisibility applies the flags
    // of rows added later.
    if (row < rows.size() && (rows[row]->serviceOnly || rows[row]->hidden))
        cell->hideWithUnit();
    return cell;
}

DiagnosticsTable* DiagnosticsTable::buildLayout()
{
    // r is 1 when there is a row-head column and h is 1 when there is a header row; each shifts
    // everything else by one grid column or row.
    const int r = rows.isEmpty() ? 0 : 1;
    const int h = headers.isEmpty() ? 0 : 1;
    for (int i = 0; i < headers.size(); ++i) {
        // With a row-head column, header 0 sits above it and header i spans grid columns 2i-1 and
        // 2i, which are the value and unit columns of cell column i-1; with r = 1, header 2 covers
        // grid columns 3 and 4.
        if (i < r)
            addWidget(headers[i], 0, 0, Qt::AlignLeft);
        else
            addWidget(headers[i], 0, 2 * i - r, 1, 2, Qt::AlignCenter);
    }
    for (int row = 0; row < rows.size(); ++row)
        addWidget(rows[row]->widget(), h + row, 0, Qt::AlignLeft);
    for (int row = 0; row < cells.size(); ++row) {
        for (int column = 0; column < cells[row].size(); ++column) {
            DiagnosticsTableCell* cell = cells[row][column];
            if (!cell)
                continue;
            const int gridColumn = r + 2 * column;
            // A cell without a unit spans both of its columns. Otherwise the unit label is created
            // here, so setUnit has an effect only when it is called before buildLayout.
            if (cell->unitText.isEmpty()) {
                addWidget(cell, h + row, gridColumn, 1, 2, Qt::AlignRight);
            } else {
                addWidget(cell, h + row, gridColumn, Qt::AlignRight);
                cell->unitLabel = new QLabel(cell->unitText);
                cell->unitLabel->setProperty("type", QStringLiteral("label"));
                // A cell that was hidden before its unit label existed keeps the label hidden too.
                if (cell->hidden)
                    cell->unitLabel->hide();
                addWidget(cell->unitLabel, h + row, gridColumn + 1, Qt::AlignLeft);
            }
        }
    }
    // Row-head and value columns stretch equally and unit columns keep their natural width; with r
    // = 1, columns 0, 1 and 3 stretch and column 2 does not.
    for (int column = 0; column < columnCount(); ++column)
        setColumnStretch(column, (column < r || (column - r) % 2 == 0) ? 1 : 0);
    // An extra empty row takes up the spare height, so the table packs to the top.
    setRowStretch(rowCount(), 1);
    return this;
}

DiagnosticsTable* DiagnosticsTable::updateVisibility()
{
    // Header 0 always shows; header i shows only when some cell of column i-1 shows, which matches
    // where buildLayout places the headers.
    QVector<bool> columnShown(headers.size(), false);
    if (!columnShown.isEmpty())
        columnShown[0] = true;
    for (int row = 0; row < rows.size(); ++row) {
        DiagnosticsTableRowHeaderOrButton* head = rows[row];
        const bool rowShown = (!head->serviceOnly || serviceUnlocked) && !head->hidden;
        head->widget()->setVisible(rowShown);
        // A row with no cells only needs its head updated.
        if (row >= cells.size())
            continue;
        const QVector<DiagnosticsTableCell*>& line = cells[row];
        for (int column = 0; column < line.size(); ++column) {
            DiagnosticsTableCell* cell = line[column];
            if (!cell)
                continue;
            // A cell shows only when its row shows and, for a service-only cell, only while
            // service mode is unlocked.
            if (rowShown && (serviceUnlocked || !cell->serviceOnly)) {
                cell->showWithUnit();
                if (column + 1 < columnShown.size())
                    columnShown[column + 1] = true;
            } else {
                cell->hideWithUnit();
            }
        }
    }
    for (int i = 0; i < headers.size(); ++i)
        headers[i]->setVisible(columnShown[i]);
    return this;
}
