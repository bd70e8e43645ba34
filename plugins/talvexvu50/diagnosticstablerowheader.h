#pragma once

#include "diagnosticstablerowheaderorbutton.h"

class QLabel;

// A row head that shows the row's name as a label.
class DiagnosticsTableRowHeader : public DiagnosticsTableRowHeaderOrButton
{
    Q_OBJECT

public:
    DiagnosticsTableRowHeader(DiagnosticsTable* table, const QString& name, bool serviceOnly, bool hidden);

    QWidget* widget() override;

private:
    QLabel* m_label;
};
