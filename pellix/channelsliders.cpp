/*
 * Builds one channel's control panel and turns its widgets' events into signals that carry the
 * channel number. The constructor creates a close button, a title, a checkable enable button and
 * two ComboSliders through makeSlider. Each slider gets one scale holding one unit, and the unit
 * pointers are kept so the range setters can change them later. The incoming slots setChannel and
 * enableChannel act only when the given channel matches this panel, so many panels can share one
 * broadcast connection. Any slider change emits channelChanged with both current values.
 */
#include "channelsliders.h"

#include "button.h"
#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"

#include <QtCore/QVariant>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

ChannelSliders::ChannelSliders(int channel, QWidget* parent)
    : QWidget(parent)
    , m_channel(channel)
{
    auto* close = new QPushButton(this);
    close->setProperty("style", QStringLiteral("close"));
    // qOverload<> picks the slot closeClicked that takes no arguments, because a signal of the
    // same name takes two.
    connect(close, &QPushButton::clicked, this, qOverload<>(&ChannelSliders::closeClicked));

    // The title counts from 1: channel 0 is shown as "Channel 1".
    auto* title = new QLabel(QStringLiteral("Channel ") + QString::number(channel + 1), this);
    title->setProperty("type", QStringLiteral("title"));

    m_enableButton = new Button(QStringLiteral("ON"), this);
    m_enableButton->setSize(Button::Small);
    m_enableButton->setSize(30, 30);
    m_enableButton->setCheckable(true);
    m_enableButton->setColor(Button::DarkGrey);
    m_enableButton->setCheckedColor(Button::Green);
    connect(m_enableButton, &QPushButton::clicked, this, &ChannelSliders::emitEnabledChanged);

    // Power spans 0 to 100 % with no decimals, and wavelength spans 400 to 750 nm with one
    // decimal. The scale and unit pointers come back through the reference arguments.
    m_powerSlider = makeSlider(tr("Channel power"), QStringLiteral("%"), 0, 100, 0, m_powerScale, m_powerUnit);
    m_wavelengthSlider = makeSlider(tr("Center wavelength"), QStringLiteral("nm"), 400, 750, 1,
                                    m_wavelengthScale, m_wavelengthUnit);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(close, 0, 0, 1, 2, Qt::AlignRight);
    layout->addWidget(title, 1, 0, 1, 2);
    layout->addWidget(m_enableButton, 1, 1, Qt::AlignRight);
    layout->addWidget(m_powerSlider, 2, 0, 1, 2);
    layout->addWidget(m_wavelengthSlider, 3, 0, 1, 2);
}

ComboSlider* ChannelSliders::makeSlider(const QString& title, const QString& unit, double min, double max,
                                        int decimals, ComboSliderScale*& scale, ComboSliderUnit*& unitOut)
{
    // A side margin of 0 makes the slider's row and bar run to the panel's edges.
    auto* slider = new ComboSlider(0, this);
    slider->setDarkBackground(false);
    scale = new ComboSliderScale(title);
    unitOut = new ComboSliderUnit(unit, min, max, decimals);
    scale->addUnit(unitOut);
    slider->addScale(scale);
    // Both sliders feed the same slot, which reads both values, so each change reports the whole
    // channel state.
    connect(slider, &ComboSlider::valueChanged, this, &ChannelSliders::emitChannelChanged);
    return slider;
}

void ChannelSliders::setWavelengthRange(double min, double max)
{
    // After the unit's range changes, updateSlider pushes it into the slider and moves a current
    // value outside the new range to the nearer end.
    m_wavelengthUnit->setRange(min, max);
    m_wavelengthSlider->updateSlider();
}

void ChannelSliders::setPowerRange(double min, double max)
{
    m_powerUnit->setRange(min, max);
    m_powerSlider->updateSlider();
}

void ChannelSliders::setChannel(int channel, double wavelength, int power)
{
    // Panels for other channels ignore the call.
    if (channel != m_channel)
        return;
    m_wavelengthSlider->setValue(wavelength);
    m_powerSlider->setValue(power);
}

void ChannelSliders::enableChannel(int channel, bool enable)
{
    if (channel != m_channel)
        return;
    m_enableButton->setChecked(enable);
}

void ChannelSliders::emitEnabledChanged(bool enabled)
{
    emit enableChanged(m_channel, enabled);
}

void ChannelSliders::emitChannelChanged(double)
{
    // The double argument is ignored and both sliders are read afresh. The cast truncates power,
    // so 42.7 is sent as 42.
    emit channelChanged(m_channel, m_wavelengthSlider->value(), static_cast<int>(m_powerSlider->value()));
}

void ChannelSliders::closeClicked()
{
    // A close is always reported with enable set to false.
    emit closeClicked(m_channel, false);
}
