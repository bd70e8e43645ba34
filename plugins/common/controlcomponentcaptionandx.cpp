/*
 * Base of every grid row. It holds the translated caption label and the grid, and addRow places
 * the row at the grid's next free row. The row is either a caption plus a right-aligned value or,
 * for an empty caption in a standard grid, a value spanning both columns.
 */
#include "controlcomponentcaptionandx.h"

#include "controlcomponentcaptionsandvalues.h"

#include <QVariant>
#include <QCoreApplication>
#include <QLabel>

ControlComponentCaptionAndX::ControlComponentCaptionAndX(ControlComponentCaptionsAndValues* grid,
                                                         const char* caption)
    : m_captionLabel(new QLabel(QCoreApplication::translate("ControlComponent", caption)))
    , m_grid(grid)
{
}

ControlComponentCaptionAndX::~ControlComponentCaptionAndX()
{
    // A caption that was never placed has no parent.
    if (!m_captionLabel->parent())
        delete m_captionLabel;
}

void ControlComponentCaptionAndX::setVisible(bool visible)
{
    // An empty caption may never have been placed, so it stays as it is.
    if (!m_captionLabel->text().isEmpty())
        m_captionLabel->setVisible(visible);
}

void ControlComponentCaptionAndX::addRow(const QString& style, QWidget* value)
{
    // Each added row raises rowCount, so rows appear in the order they are constructed.
    const int row = m_grid->rowCount();
    // In a gateway grid an empty caption still takes column 0, keeping the value in column 1.
    if (m_captionLabel->text().isEmpty() && m_grid->variant() == ControlComponentCaptionsAndValues::Variant::Standard) {
        // A title row passes no value widget and adds nothing here.
        if (value)
            m_grid->addWidget(value, row, 0, 1, 2);
        return;
    }
    m_captionLabel->setProperty("type", style);
    m_grid->addWidget(m_captionLabel, row, 0);
    if (value)
        m_grid->addWidget(value, row, 1, Qt::AlignRight);
}
