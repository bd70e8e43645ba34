#pragma once

#include "diagnosticstablerowheaderorbutton.h"

class Button;

// A row head that is a button; its clicks go to a relay.
class DiagnosticsTableRowButton : public DiagnosticsTableRowHeaderOrButton
{
    Q_OBJECT

public:
    DiagnosticsTableRowButton(DiagnosticsTable* table, const QString& name, bool serviceOnly, bool hidden);

    QWidget* widget() override;
    Button* button() const { return m_button; }

private:
    Button* m_button;
};
