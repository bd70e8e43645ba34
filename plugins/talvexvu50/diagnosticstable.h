#pragma once

#include <QGridLayout>
#include <QList>
#include <QVector>

class DiagnosticsTableCell;
class DiagnosticsTableRowHeaderOrButton;
class DiagnosticsTableSignal;
class DiagnosticsTableVisibilitySignal;
class QLabel;

// One read-only diagnostics table: a title, column headers, row heads and value cells, written
// as one builder chain. Service rows and cells show only while service mode is unlocked.
class DiagnosticsTable : public QGridLayout
{
    Q_OBJECT

public:
    DiagnosticsTable();

    bool serviceOnly = false;
    bool serviceUnlocked = false;
    QList<QLabel*> headers;
    QList<DiagnosticsTableRowHeaderOrButton*> rows;
    QVector<QVector<DiagnosticsTableCell*>> cells;

    DiagnosticsTable* setServiceOnly(bool serviceOnly);
    DiagnosticsTable* addHeader(const QString& title);
    DiagnosticsTable* addRow(const QString& name, bool serviceOnly, bool hidden,
                             DiagnosticsTableRowHeaderOrButton** row = nullptr);
    DiagnosticsTable* addConditionalRow(const QString& name, DiagnosticsTableVisibilitySignal* relay, bool serviceOnly);
    DiagnosticsTable* addButtonRow(const QString& name, DiagnosticsTableSignal* relay, bool serviceOnly, bool hidden,
                                   DiagnosticsTableVisibilitySignal* visibility);
    DiagnosticsTableCell* addCell(int column, int row, int moduleType, int registerId, int dataType, int byteOffset = 0);
    DiagnosticsTable* buildLayout();
    DiagnosticsTable* updateVisibility();
};
