#pragma once

#include <QGridLayout>
#include <QList>

class DiagnosticsTable;
class DiagnosticsTableCell;
class QWidget;

// The diagnostics page: its tables in a two-column grid, each in a light grey frame.
class DiagnosticsTables : public QGridLayout
{
    Q_OBJECT

public:
    struct Entry
    {
        DiagnosticsTable* table;
        bool wide;
        QWidget* frame;
    };

    DiagnosticsTables();

    QList<Entry> entries;

    DiagnosticsTables* addTable(DiagnosticsTable* table, bool wide);
    DiagnosticsTables* buildLayout();
    void setServiceUnlocked(bool unlocked);
    // Every entry of every cell matrix, table by table, row by row, column by column; null
    // entries included.
    QList<DiagnosticsTableCell*> cells() const;
};
