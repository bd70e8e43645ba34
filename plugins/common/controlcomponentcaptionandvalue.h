/*
 * Declares a caption-and-value row whose label text is set through slots taking a number, a string
 * or a packed version.
 */
#pragma once

#include "controlcomponentcaptionandx.h"

class QLabel;

// A caption with a read-only value label ("<value> <unit>").
class ControlComponentCaptionAndValue : public ControlComponentCaptionAndX
{
    Q_OBJECT

public:
    ControlComponentCaptionAndValue(ControlComponentCaptionsAndValues* grid, const char* caption,
                                    const char* valueText, const char* unit);

    // Returns this so the call can chain onto addCaptionAndValue; the label is not reformatted
    // until the next float arrives.
    ControlComponentCaptionAndValue* setDecimals(int decimals);
    QLabel* valueLabel() const { return m_valueLabel; }

public slots:
    void slotSetFloatValue(double value);
    void slotSetStringValue(QString string);
    void slotSetU16VersionValue(ushort version);

private:
    QLabel* m_valueLabel;
    // Floats show as whole numbers until setDecimals is called.
    int m_decimals = 0;
    QString m_unit;
};
