#pragma once

#include "scrollareangitem.h"

class QLabel;

// One row of the editor window's value docks: a name and a number. Shows "---" while the
// module is not connected and "..." for a value that is not available.
class ValueWidget : public ScrollAreaNGItem
{
    Q_OBJECT

public:
    ValueWidget(const QString& name, int decimals, QWidget* parent = nullptr);

    QString nameText() const;
    QString valueText() const;

public slots:
    void setValue(float value);
    void setValueState(bool connected);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* nameLabel = nullptr;
    QLabel* valueLabel = nullptr;
    int decimals = 0;
    bool connected = false;
};
