/*
 * Remote-control panel that adds wavelength- and amplitude-modulation buttons to the base panel.
 * The constructor makes both buttons, relays their toggles as the panel's signals and rebuilds the
 * layout, with the buttons in a row above the base's emission button. The set slots light a button
 * to show the device's state; the disable slots hide it.
 */
#include "modulationremotecontrol.h"

#include "indicatorbutton.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Small dark-grey indicator buttons with the indicator on the left.
IndicatorButton* modulationButton(const QString& text)
{
    auto* button = new IndicatorButton(text, IndicatorButton::Left);
    button->setButtonColor(Button::DarkGrey);
    button->setButtonSize(Button::Small);
    return button;
}

} // namespace

ModulationRemoteControl::ModulationRemoteControl(QWidget* parent)
    : RemoteControl(parent)
    , m_wavelength(modulationButton(tr("WL mod")))
    , m_amplitude(modulationButton(tr("Amp mod")))
{
    // The base panel's emission button moves into this panel's own layout.
    IndicatorButton* emission = findChild<IndicatorButton*>();
    // A toggle by the user goes out unchanged as the panel's modulation signal.
    connect(m_wavelength, SIGNAL(toggled(bool)), this, SIGNAL(wavelengthModulationChanged(bool)));
    connect(m_amplitude, SIGNAL(toggled(bool)), this, SIGNAL(amplitudeModulationChanged(bool)));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(m_wavelength);
    row->addWidget(m_amplitude);

    // A widget holds only one layout, so the base's layout is deleted before the new column is
    // installed; its widgets stay children of the panel.
    delete layout();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The leading stretch pushes the button rows to the bottom of the panel.
    column->addStretch();
    column->setSpacing(15);
    column->addLayout(row);
    // Without an indicator button in the base panel, the column holds only the modulation row.
    if (emission)
        column->addWidget(emission, 0, Qt::AlignRight);
}

void ModulationRemoteControl::setWavelengthModulation(bool on)
{
    m_wavelength->setActive(on);
}

void ModulationRemoteControl::setAmplitudeModulation(bool on)
{
    m_amplitude->setActive(on);
}

void ModulationRemoteControl::disableWavelengthModulation(bool disable)
{
    m_wavelength->setVisible(!disable);
}

void ModulationRemoteControl::disableAmplitudeModulation(bool disable)
{
    m_amplitude->setVisible(!disable);
}
