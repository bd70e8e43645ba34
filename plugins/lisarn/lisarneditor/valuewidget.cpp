/*
 * Shows a name and a formatted value side by side. The text of the value label depends on the
 * connection state and on whether the value is NaN.
 */
#include "valuewidget.h"

#include "rowpainting.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVariant>

#include <cmath>
#include <limits>

ValueWidget::ValueWidget(const QString& name, int decimals, QWidget* parent)
    : ScrollAreaNGItem(parent)
    , nameLabel(new QLabel(name))
    , valueLabel(new QLabel(QStringLiteral("0.000")))
    , decimals(decimals)
{
    nameLabel->setProperty("style", QStringLiteral("value_name"));
    valueLabel->setProperty("style", QStringLiteral("value_value"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 3, 3, 3);
    layout->setSpacing(2);
    layout->addWidget(nameLabel);
    layout->addWidget(valueLabel);
    // connected is still false here, so the label starts as "---", not "0.000".
    setValue(std::numeric_limits<float>::quiet_NaN());
}

QString ValueWidget::nameText() const
{
    return nameLabel->text();
}

QString ValueWidget::valueText() const
{
    return valueLabel->text();
}

void ValueWidget::setValue(float value)
{
    // Not being connected takes precedence over NaN. Otherwise the value is shown fixed-point with
    // the constructor's decimals, so 3.14159 with 2 decimals shows "3.14".
    if (!connected)
        valueLabel->setText(QStringLiteral("---"));
    else if (std::isnan(value))
        valueLabel->setText(QStringLiteral("..."));
    else
        valueLabel->setText(QString::number(double(value), 'f', decimals));
}

void ValueWidget::setValueState(bool connected)
{
    this->connected = connected;
    // Becoming connected does not redraw the label, which keeps "---" until the next setValue.
    if (!connected)
        setValue(0);
}

void ValueWidget::paintEvent(QPaintEvent*)
{
    paintStyledBackground(this);
}
