/*
 * Builds a row head around a label that shows the row's name, styled as a plain label.
 */
#include "diagnosticstablerowheader.h"

#include <QVariant>
#include <QLabel>

DiagnosticsTableRowHeader::DiagnosticsTableRowHeader(DiagnosticsTable* table, const QString& name, bool serviceOnly,
                                                     bool hidden)
    : DiagnosticsTableRowHeaderOrButton(table, serviceOnly, hidden)
    , m_label(new QLabel(name))
{
    m_label->setProperty("type", QStringLiteral("label"));
    // The head becomes a child of its label, so it is deleted together with the label.
    setParent(m_label);
}

QWidget* DiagnosticsTableRowHeader::widget()
{
    return m_label;
}
