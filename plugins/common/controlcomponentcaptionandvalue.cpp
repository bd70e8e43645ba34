/*
 * Shows a read-only value beside a caption, both styled by the grid's variant. The slots format
 * incoming data into the label text: numbers with a fixed count of decimals and an optional unit,
 * plain strings, or a 16-bit version as major.minor.
 */
#include "controlcomponentcaptionandvalue.h"

#include "controlcomponentcaptionsandvalues.h"

#include <QVariant>
#include <QCoreApplication>
#include <QLabel>

ControlComponentCaptionAndValue::ControlComponentCaptionAndValue(ControlComponentCaptionsAndValues* grid,
                                                                 const char* caption, const char* valueText,
                                                                 const char* unit)
    : ControlComponentCaptionAndX(grid, caption)
    , m_valueLabel(new QLabel(QCoreApplication::translate("ControlComponent", valueText)))
    , m_unit(unit ? QString::fromUtf8(unit) : QString())
{
    m_valueLabel->setProperty("type", grid->valueRowStyle());
    addRow(grid->valueRowStyle(), m_valueLabel);
}

ControlComponentCaptionAndValue* ControlComponentCaptionAndValue::setDecimals(int decimals)
{
    m_decimals = decimals;
    return this;
}

void ControlComponentCaptionAndValue::slotSetFloatValue(double value)
{
    // Example: 3.14159 with two decimals and unit "V" reads "3.14 V"; with the default zero
    // decimals it reads "3 V".
    QString text = QString::number(value, 'f', m_decimals);
    if (!m_unit.isEmpty())
        text += QLatin1Char(' ') + m_unit;
    m_valueLabel->setText(text);
}

void ControlComponentCaptionAndValue::slotSetStringValue(QString string)
{
    m_valueLabel->setText(string);
}

void ControlComponentCaptionAndValue::slotSetU16VersionValue(ushort version)
{
    // The high byte is major and the low byte minor: 0x0102 shows "1.2".
    m_valueLabel->setText(QStringLiteral("%1.%2").arg(version >> 8).arg(version & 0xFF));
}
