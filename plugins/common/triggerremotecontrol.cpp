#include "triggerremotecontrol.h"

#include "button.h"
#include "indicatorbutton.h"

#include <QGridLayout>

TriggerRemoteControl::TriggerRemoteControl(QWidget* parent)
    : RemoteControl(parent)
{
    // The base's row layout gives way to a right-aligned column: trigger, shutter, emission.
    delete layout();
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);

    m_triggerButton = new Button(tr("Trigger"), this);
    m_triggerButton->setColor(Button::DarkGrey);
    m_triggerButton->hide();
    connect(m_triggerButton, SIGNAL(clicked(bool, QString)), this, SLOT(clicked(bool, QString)));
    grid->addWidget(m_triggerButton, 0, 1, Qt::AlignRight);

    m_shutterButton = new IndicatorButton(tr("Shutter\nOpen / Close"), IndicatorButton::Left, this);
    m_shutterButton->setColors(0xFFFF0000u, 0xFF555555u);
    m_shutterButton->setButtonColor(Button::DarkGrey);
    m_shutterButton->enableToggle(false);
    m_shutterButton->hide();
    connect(m_shutterButton, &IndicatorButton::toggled, this, &TriggerRemoteControl::signalSetShutterOpen);
    grid->addWidget(m_shutterButton, 1, 1, Qt::AlignRight);

    // The base built its emission button; it moves to the bottom of the column.
    const QList<IndicatorButton*> buttons = findChildren<IndicatorButton*>(QString(), Qt::FindDirectChildrenOnly);
    for (IndicatorButton* button : buttons) {
        if (button != m_shutterButton)
            grid->addWidget(button, 2, 1, Qt::AlignRight);
    }
    grid->setColumnStretch(0, 1);
}

void TriggerRemoteControl::setSoftwareTriggerVisible(bool visible)
{
    m_triggerButton->setVisible(visible);
}

void TriggerRemoteControl::setSoftwareTriggerEnabled(bool enabled)
{
    m_triggerButton->setEnabled(enabled);
}

void TriggerRemoteControl::setEmissionLS(bool on)
{
    RemoteControl::setEmissionLS(on);
    m_shutterButton->setEnabled(on);
}

void TriggerRemoteControl::slotSafetyShutterIsOpen(bool value)
{
    m_shutterButton->setActive(value);
}

void TriggerRemoteControl::slotSafetyShutterIsVisible(bool value)
{
    m_shutterButton->setVisible(value);
}

void TriggerRemoteControl::clicked(bool checked, QString text)
{
    Q_UNUSED(checked)
    Q_UNUSED(text)
    emit softwareTriggerClicked();
}
