/*
 * Displays one preset as a row of four labels: a name and three readings, each reading formatted
 * to the decimal count given at construction. setValueState records whether values can be shown.
 * setValues then writes either dashes or the formatted numbers. The constructor calls setValues
 * once, so the readings never keep their first text. The row paints its own style-sheet
 * background.
 */
#include "presetwidget.h"

#include "rowpainting.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVariant>

#include <cmath>
#include <limits>

namespace {
// Creates a reading label with a style property for the style sheet to select on; its starting
// text is replaced at once by the constructor's setValues call.
QLabel* valueLabel(const char* style, const QString& toolTip)
{
    auto* label = new QLabel(QStringLiteral("0.000"));
    label->setProperty("style", QString::fromLatin1(style));
    label->setToolTip(toolTip);
    return label;
}
} // namespace

PresetWidget::PresetWidget(const QString& name, int wavelengthDecimals, int bandwidthDecimals, int powerDecimals,
                           QWidget* parent)
    : ScrollAreaNGItem(parent)
    , nameLabel(new QLabel(name))
    , wavelengthLabel(valueLabel("preset_wavelength", tr("Wavelength value in nm")))
    , bandwidthLabel(valueLabel("preset_bandwidth", tr("Bandwidth value in nm")))
    , powerLabel(valueLabel("preset_power", tr("Power value in mW")))
    , wavelengthDecimals(wavelengthDecimals)
    , bandwidthDecimals(bandwidthDecimals)
    , powerDecimals(powerDecimals)
{
    nameLabel->setProperty("style", QStringLiteral("preset_name"));
    nameLabel->setToolTip(tr("Filter preset #%1 - Wavelength in nm - Bandwidth in nm - Power in mW").arg(name));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 3, 3, 3);
    layout->setSpacing(2);
    layout->addWidget(nameLabel);
    layout->addWidget(wavelengthLabel);
    layout->addWidget(bandwidthLabel);
    layout->addWidget(powerLabel);
    // connected is still false here, so this sets all three readings to "---".
    setValues(0, 0, std::numeric_limits<float>::quiet_NaN());
}

QString PresetWidget::nameText() const
{
    return nameLabel->text();
}

QString PresetWidget::wavelengthText() const
{
    return wavelengthLabel->text();
}

QString PresetWidget::bandwidthText() const
{
    return bandwidthLabel->text();
}

QString PresetWidget::powerText() const
{
    return powerLabel->text();
}

void PresetWidget::setValues(float wavelengthValue, float bandwidthValue, float powerValue)
{
    if (!connected) {
        for (QLabel* label : {wavelengthLabel, bandwidthLabel, powerLabel})
            label->setText(QStringLiteral("---"));
        return;
    }
    const QString notAvailable = QStringLiteral("...");
    // Zero means no reading for wavelength and bandwidth, but power uses NaN instead, so a real
    // power of 0 is still shown, e.g. "0.00" with two decimals.
    wavelengthLabel->setText(wavelengthValue == 0.0f ? notAvailable
                                                     : QString::number(double(wavelengthValue), 'f', wavelengthDecimals));
    bandwidthLabel->setText(bandwidthValue == 0.0f ? notAvailable
                                                   : QString::number(double(bandwidthValue), 'f', bandwidthDecimals));
    powerLabel->setText(std::isnan(powerValue) ? notAvailable
                                               : QString::number(double(powerValue), 'f', powerDecimals));
}

void PresetWidget::setValueState(bool connected)
{
    this->connected = connected;
    // Only a disconnect refreshes the labels at once; reconnecting leaves "---" in place until the
    // next setValues call.
    if (!connected)
        setValues(0, 0, std::numeric_limits<float>::quiet_NaN());
}

void PresetWidget::paintEvent(QPaintEvent*)
{
    // A plain QWidget subclass does not draw its style-sheet background unless its paintEvent does
    // it.
    paintStyledBackground(this);
}
