#pragma once

#include <QObject>

class DiagnosticsTable;
class QWidget;

// The head of one diagnostics table row: a label or a button. The head is a QObject of its own
// that lives as a child of its widget, so it goes with the widget.
class DiagnosticsTableRowHeaderOrButton : public QObject
{
    Q_OBJECT

public:
    DiagnosticsTableRowHeaderOrButton(DiagnosticsTable* table, bool serviceOnly, bool hidden);

    DiagnosticsTable* table;
    bool serviceOnly;
    bool hidden;

public slots:
    virtual QWidget* widget() = 0;
    // Hidden becomes the opposite of visible; a change makes the table recompute.
    void slotSetVisible(bool visible);
};
