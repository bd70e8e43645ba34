/*
 * Builds one dispersion control row and keeps its on-screen state. build creates the slider, the
 * "Step" field and the two arrow buttons in one container. connectTo then wires them to a receiver
 * by SIGNAL()/SLOT() text. Two flags decide visibility: available and shown. The row is on screen
 * only while both are true, and each setter re-applies that rule.
 */
#include "tpsrdispersioncontrols.h"

#include "button.h"
#include "comboslider.h"
#include "combosliderunit.h"
#include "containerwidget.h"
#include "lineeditnumber.h"
#include "pagewidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// The object has no QObject parent, so whoever creates it must delete it.
TPSRDispersionControls::TPSRDispersionControls()
    : QObject(nullptr)
{
}

void TPSRDispersionControls::build(QWidget* parent, const QString& title)
{
    // settingSlider fills unit and scale through the two out-pointers, so both are set only after
    // this call.
    slider = PageWidgets::settingSlider(parent, title, QString(), -100.0, 100.0, 1, &unit, &scale);
    unit->setScaleType(ScaleSlider::Linear);

    // The buttons are created without a parent; they pass to box when the layout holding them is
    // installed on it.
    const auto arrow = [](const char* style) {
        auto* button = new Button();
        button->setSize(Button::Fat46x38);
        button->setProperty("style", QLatin1String(style));
        return button;
    };
    upButton = arrow("biguparrow");
    downButton = arrow("bigdnarrow");

    // The caption and the field are both capped at 40 pixels wide.
    QLabel* step = PageWidgets::typedLabel(QStringLiteral("Step"), "label");
    step->setMaximumWidth(40);
    stepEdit = new LineEditNumber();
    stepEdit->setProperty("flat", true);
    stepEdit->setProperty("type", QStringLiteral("label"));
    stepEdit->setMaximumWidth(40);
    stepEdit->setNumber(0.1, 1, false);
    // Return only emits the saved number; the arrow keys go to nudge on the same field.
    connect(stepEdit, &QLineEdit::returnPressed, stepEdit, &LineEditNumber::emitNumberSaved);
    connect(stepEdit, &LineEditNumber::arrowPressed, stepEdit, &LineEditNumber::nudge);

    auto* arrows = new QVBoxLayout();
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->addWidget(upButton);
    arrows->addWidget(downButton);
    auto* stepLayout = new QHBoxLayout();
    stepLayout->setContentsMargins(0, 0, 0, 0);
    stepLayout->addWidget(step, 2);
    stepLayout->addWidget(stepEdit, 0);
    stepLayout->addLayout(arrows);

    // The container has no parent; the caller must place it. Until build has run, container stays
    // null.
    auto* box = new ContainerWidget();
    box->setDarkBackground(true);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 25, 0);
    layout->addWidget(slider);
    layout->addLayout(stepLayout);
    container = box;
}

// The connections are string-based, so a wrong signature fails only at run time, with a warning.
// The arrows act on pressed, not on release.
void TPSRDispersionControls::connectTo(QObject* receiver, const char* valueChanged, const char* deltaChanged,
                                       const char* addClicked, const char* subClicked)
{
    connect(upButton, SIGNAL(pressed()), receiver, addClicked);
    connect(downButton, SIGNAL(pressed()), receiver, subClicked);
    connect(stepEdit, SIGNAL(numberChanged(double)), receiver, deltaChanged);
    connect(slider, SIGNAL(valueChanged(double)), receiver, valueChanged);
}

// Re-applies visibility even when the value is unchanged.
void TPSRDispersionControls::setAvailable(bool value)
{
    available = value;
    applyVisibility();
}

// Skips the update when the value already matches.
void TPSRDispersionControls::setAvailableIfChanged(bool value)
{
    if (value != available)
        setAvailable(value);
}

void TPSRDispersionControls::setShown(bool value)
{
    shown = value;
    applyVisibility();
}

void TPSRDispersionControls::setShownIfChanged(bool value)
{
    if (value != shown)
        setShown(value);
}

// The checkbox state becomes the shown flag, for example false hides the row.
void TPSRDispersionControls::slotShowHideClicked(bool checked)
{
    setShownIfChanged(checked);
}

// Does nothing before build has created the container.
void TPSRDispersionControls::setEnabled(bool enabled)
{
    if (container)
        container->setEnabled(enabled);
}

// For example, available true and shown false hides the row.
void TPSRDispersionControls::applyVisibility()
{
    if (container)
        container->setVisible(available && shown);
}
