#pragma once

#include "controlcomponentcaptionandx.h"

#include <QMap>

class ComboBox;

// A caption with a combo box whose items stand for device values. The signal and the setter
// speak device values; the combo's own indexes stay inside.
class ControlComponentCaptionAndComboBox : public ControlComponentCaptionAndX
{
    Q_OBJECT

public:
    ControlComponentCaptionAndComboBox(ControlComponentCaptionsAndValues* grid, const char* caption);

    // Appends an item for the device value (the item's index when value is -1).
    void addItem(const char* text, int value = -1);
    int currentValue() const;
    void setEnabled(bool enabled);
    ComboBox* combo() const { return m_combo; }

    void setVisible(bool visible) override;

signals:
    void signalIndexChanged(int index);

public slots:
    void slotSetIndex(int index);

private slots:
    void slotIndexChanged(int index);

private:
    ComboBox* m_combo;
    QMap<int, int> m_valueToIndex;
    QMap<int, int> m_indexToValue;
};
