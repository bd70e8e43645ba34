/*
 * Builds the Talvex panel as one emission button placed right of a stretch. Its clicks become
 * sigWriteEmissionState requests, optionally after a modal confirmation while the
 * no-harmonic-wavelength warning is enabled. The laser's reported state arrives through
 * slotEmissionChanged, which repaints the button and re-emits sigEmissionStateChanged. Both the
 * dialog and the panel are watched with QPointer across the modal loop, since either may be
 * destroyed while the question is open.
 */
#include "talvexremotecontrol.h"

#include "indicatorbutton.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVariant>
#include <QVBoxLayout>

TalvexRemoteControl::TalvexRemoteControl(QWidget* parent)
    : HarmonicsRelayPanel(100.0, parent)
    , m_emissionButton(createEmissionButton(tr("Emission\nON / OFF"),
                                            QStringLiteral("Toggle Emission")))
{
    // Each user toggle becomes a request; what the laser actually reports reaches the button
    // through slotEmissionChanged.
    connect(m_emissionButton, &IndicatorButton::toggled, this,
            &TalvexRemoteControl::slotWriteEmissionState);

    // Zero margins and a leading stretch push the single button to the right edge.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(m_emissionButton);
}

bool TalvexRemoteControl::warningNoHarmonicWavelength()
{
    // The dialog lives on the heap and is watched: the panel (its parent) may be destroyed
    // while the question is open, which would otherwise delete a dialog on the stack twice.
    QPointer<QDialog> dialog = new QDialog(this);
    dialog->setModal(true);
    // Clears only the context-help button from the title bar and keeps the other window flags.
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* title = new QLabel(QStringLiteral("** Attention **"), dialog);
    title->setProperty("type", QStringLiteral("label-header"));
    title->setAlignment(Qt::AlignHCenter);

    auto* message = new QLabel(QStringLiteral("No wavelength selected.\nClick OK to continue."),
                               dialog);
    message->setProperty("type", QStringLiteral("label"));
    message->setAlignment(Qt::AlignHCenter);

    auto* ok = new Button(tr("OK"), dialog);
    ok->setSize(Button::Small);
    ok->setColor(Button::DarkGrey);
    auto* cancel = new Button(tr("Cancel"), dialog);
    cancel->setSize(Button::Small);
    cancel->setColor(Button::DarkGrey);
    // OK accepts and Cancel rejects, so exec() returns Accepted only for OK; closing the dialog
    // any other way counts as rejected.
    connect(ok, qOverload<bool>(&QAbstractButton::clicked), dialog.data(), &QDialog::accept);
    connect(cancel, qOverload<bool>(&QAbstractButton::clicked), dialog.data(), &QDialog::reject);

    auto* buttonRow = new QWidget(dialog);
    auto* rowLayout = new QHBoxLayout(buttonRow);
    rowLayout->addStretch(1);
    rowLayout->addWidget(cancel);
    rowLayout->addWidget(ok);

    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(title, 4);
    layout->addWidget(message, 4);
    layout->addStretch(1);
    layout->addWidget(buttonRow, 2);

    // exec() runs a local event loop, so anything, including the destruction of the panel, can
    // happen before it returns.
    const int result = dialog->exec();
    // A dialog taken down with its parent counts as not confirmed and must not be deleted a second
    // time.
    if (!dialog)
        return false;
    delete dialog.data();
    return result == QDialog::Accepted;
}

void TalvexRemoteControl::slotEmissionChanged(bool on)
{
    m_emission = on;
    m_emissionButton->setColors(Indicator::Red, Indicator::Grey);
    m_emissionButton->setActive(on);
    // Re-emitted so listeners follow the laser's report, not the user's click.
    emit sigEmissionStateChanged(on);
}

void TalvexRemoteControl::slotSetNoHarmonicWavelengthWarning(bool enable)
{
    m_warnNoHarmonicWavelength = enable;
}

void TalvexRemoteControl::slotWriteEmissionState(bool on)
{
    // Only switching on is questioned; switching off always goes through at once.
    if (on && m_warnNoHarmonicWavelength) {
        // The panel can be destroyed while the modal question runs; the guard keeps the emit off a
        // deleted object.
        QPointer<TalvexRemoteControl> self(this);
        const bool confirmed = warningNoHarmonicWavelength();
        if (!self || !confirmed)
            return;
    }
    emit sigWriteEmissionState(on);
}
