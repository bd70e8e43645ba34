#pragma once

#include "pellix_global.h"

#include <QtWidgets/QComboBox>

class ComboBoxNGItemModel;

// Combo box whose items can be hidden from the list, disabled and given tool tips. The wheel
// steps through the items only while the box has focus, and the current index can be set
// without any signal.
class PELLIX_EXPORT ComboBoxNG : public QComboBox
{
    Q_OBJECT

public:
    explicit ComboBoxNG(QWidget* parent = nullptr);
    ~ComboBoxNG() override;

    void setItemVisible(int index, bool visible);
    bool isItemVisible(int index);
    void setItemEnabled(int index, bool enabled);
    bool isItemEnabled(int index);
    void setItemToolTip(int index, QString text);
    QString itemTooltip(int index);
    void setRelayItemToolTip(bool relay);
    bool hasReayItemTooltip();
    void refreshToolTip();

    ComboBoxNGItemModel* itemModel() const { return m_model; }

public slots:
    void setCurrentIndexWithoutEmits(int index);

protected:
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool isRow(int index) const { return index >= 0 && index < count(); }

    ComboBoxNGItemModel* m_model = nullptr;
    bool m_relayItemToolTip = false;
};
