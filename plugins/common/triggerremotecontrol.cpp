/*
 * Extends the base operating panel with a trigger button and a safety-shutter button. Its own
 * layout replaces the base's, in either a right-aligned grid or a compact column. Button clicks
 * leave as signals. Device reports come in through slots that set the buttons' visibility, enabled
 * state and lamp.
 */
#include "triggerremotecontrol.h"

#include "button.h"
#include "indicatorbutton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Space in pixels between the compact trigger row and the shutter button.
constexpr int CompactTriggerSpacing = 15;

} // namespace

TriggerRemoteControl::TriggerRemoteControl(QWidget* parent, Look look)
    : RemoteControl(parent)
{
    // The base built its emission button; the base's row layout gives way to ours.
    const QList<IndicatorButton*> own = findChildren<IndicatorButton*>(QString(), Qt::FindDirectChildrenOnly);
    // A widget holds only one top-level layout, so the base's layout is removed before a new one
    // is installed. Deleting it leaves the base's buttons alive; they are re-added below. They
    // were collected before the shutter button existed, so the list holds only the base's own
    // buttons.
    delete layout();

    m_triggerButton = new Button(tr("Trigger"), this);
    m_triggerButton->setColor(Button::DarkGrey);
    m_triggerButton->hide();
    // The click's arguments are dropped in clicked, which re-emits softwareTriggerClicked.
    connect(m_triggerButton, SIGNAL(clicked(bool, QString)), this, SLOT(clicked(bool, QString)));

    m_shutterButton = new IndicatorButton(tr("Shutter\nOpen / Close"), IndicatorButton::Left, this);
    m_shutterButton->setColors(0xFFFF0000u, 0xFF555555u);
    m_shutterButton->setButtonColor(Button::DarkGrey);
    m_shutterButton->enableToggle(false);
    m_shutterButton->hide();
    // The lamp's active state is set only through slotSafetyShutterIsOpen.
    connect(m_shutterButton, &IndicatorButton::toggled, this, &TriggerRemoteControl::signalSetShutterOpen);

    if (look == Compact) {
        m_triggerButton->setSize(Button::Small);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch();
        row->addWidget(m_triggerButton);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addStretch();
        column->addLayout(row);
        column->addSpacing(CompactTriggerSpacing);
        column->addWidget(m_shutterButton, 0, Qt::AlignRight);
        for (IndicatorButton* button : own)
            column->addWidget(button, 0, Qt::AlignRight);
        return;
    }

    // A right-aligned column: trigger, shutter, emission.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_triggerButton, 0, 1, Qt::AlignRight);
    grid->addWidget(m_shutterButton, 1, 1, Qt::AlignRight);
    for (IndicatorButton* button : own)
        grid->addWidget(button, 2, 1, Qt::AlignRight);
    // The stretching empty column 0 pushes column 1 to the right edge.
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
    // The shutter button can be used only while emission is on.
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
