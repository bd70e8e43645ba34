/*
 * Builds a row head around a dark grey Button that carries the row's name.
 */
#include "diagnosticstablerowbutton.h"

#include "button.h"

DiagnosticsTableRowButton::DiagnosticsTableRowButton(DiagnosticsTable* table, const QString& name, bool serviceOnly,
                                                     bool hidden)
    : DiagnosticsTableRowHeaderOrButton(table, serviceOnly, hidden)
    , m_button(new Button(name))
{
    m_button->setSize(Button::Square30);
    m_button->setSize(200, 40);
    m_button->setColor(Button::DarkGrey);
    // Making the head a child of its button means the head is deleted together with the button.
    setParent(m_button);
}

QWidget* DiagnosticsTableRowButton::widget()
{
    return m_button;
}
