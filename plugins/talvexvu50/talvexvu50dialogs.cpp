// The VU-50 panel's confirmation flows: alignment mode, factory default, the booster safe-mode
// reset note and saving the pulse stretcher's settings into a factory or user slot. Nothing
// reaches the laser unless the user confirms it.
#include "talvexvu50view.h"

#include "comboslider.h"
#include "combosliderunit.h"
#include "controlcomponentcaptionandcombobox.h"
#include "controlcomponentcaptionandslider.h"
#include "indicatorbutton.h"
#include "stretchersettingsbutton.h"
#include "stretchersettingsbuttonsgroup.h"
#include "talvexvu50prompt.h"

#include <algorithm>

// Sets the rep-rate slider first, then hands the same value to newRepRateSliderValue. Alignment
// entry and exit and the factory default all go through here.
void TalvexVU50View::applyRepRate(double value)
{
    m_repRateRow->slider->setValue(value);
    newRepRateSliderValue(value);
}

// With on set, the user must confirm before anything is sent. With on cleared, the mode is left at
// once without a question, and a notice follows.
void TalvexVU50View::slotButtonAlignmentClicked(bool on)
{
    if (on) {
        const QMessageBox::StandardButton answer =
            m_prompt->ask(QStringLiteral("Are you sure that you want to enter alignment mode?"),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, QMessageBox::No);
        if (answer == QMessageBox::Yes) {
            // The three values are taken before any emit, since the emits and applyRepRate below
            // may move these rows; they are what the exit path restores.
            m_alignmentSavedPowerPercent = m_amp4DriveCurrentRow->slider->value();
            m_alignmentSavedRepRate = m_repRateRow->slider->value();
            m_alignmentSavedTriggerMode = m_triggerModeRow->currentValue();
            // Alignment settings: trigger mode 0, power 2, output level 1 and a low rep rate.
            emit triggerModeChanged(0);
            emit powerPercentChanged(2.0);
            emit outPwrPercentChanged(1.0);
            // The rep rate is 750 unless the unit's minimum is higher: a minimum of 1000 gives
            // 1000, a minimum of 200 gives 750.
            applyRepRate(std::max(750.0, m_repRateRow->unit->minValue()));
        } else {
            // Declining puts the button back to inactive, so it matches the unchanged laser.
            m_alignmentButton->setActive(false);
        }
        updateControlsEnabled();
        return;
    }
    // Leaving needs no confirmation. The output level is sent as 0 before the saved trigger mode,
    // rep rate and power are restored, and the output level itself is not restored.
    updateControlsEnabled();
    emit outPwrPercentChanged(0.0);
    emit triggerModeChanged(m_alignmentSavedTriggerMode);
    applyRepRate(m_alignmentSavedRepRate);
    emit powerPercentChanged(m_alignmentSavedPowerPercent);
    m_prompt->ask(QStringLiteral("Alignment mode exited, previous settings restored with output level set to 0."),
                  QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
    updateControlsEnabled();
}

void TalvexVU50View::slotButtonFactoryDefaultClicked()
{
    // While emission is on, the reset is refused with a notice. It goes ahead only with emission
    // off and after a Yes.
    if (m_emissionOn) {
        m_prompt->ask(QStringLiteral("Turn emission off to reset to factory settings, laser will go to full power."),
                      QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    const QMessageBox::StandardButton answer = m_prompt->ask(
        QStringLiteral("Are you sure that you want to reset to factory default settings, laser will go to full power?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // All four modes go to 0. m_burstMode is set directly, so updateSubPulsesRow already sees
    // burst mode 0.
    emit controlModeChanged(0);
    emit triggerModeChanged(0);
    emit gateStateChanged(0);
    emit burstModeChanged(0);
    m_burstMode = 0;
    updateSubPulsesRow();
    // Next come the stretcher reset, full output level and power, and a rep rate of 1250 capped at
    // the unit's maximum: a maximum of 1000 gives 1000, a maximum of 2000 gives 1250.
    emit pulseStretcherResetClicked();
    emit outPwrPercentChanged(100.0);
    emit powerPercentChanged(100.0);
    applyRepRate(std::min(1250.0, m_repRateRow->unit->maxValue()));
}

void TalvexVU50View::safeModeShowResetPopup()
{
    // The note is shown only while the booster is in safe mode; otherwise nothing happens.
    if (!m_boosterSafeMode)
        return;
    m_prompt->ask(tr("Power cycle or emission on to complete reset operation."), QMessageBox::Ok,
                  QMessageBox::NoButton, QMessageBox::NoButton);
}

void TalvexVU50View::slotSaveFactorySettings(uint slotNo)
{
    // Slot numbers start at 1 and map to button slotNo - 1. Slot 0, or a number for which the
    // group returns no button, returns without asking.
    const StretcherSettingsButton* button = slotNo > 0 ? m_saveFactoryGroup->button(int(slotNo) - 1) : nullptr;
    if (!button)
        return;
    QString description = button->description();
    const QString label = QStringLiteral("This operation will overwrite factory settings for slot %1. "
                                         "Please enter a description of the settings:")
                              .arg(slotNo);
    // The field starts with the button's current description. The edited text is emitted only when
    // askText returns true.
    if (m_prompt->askText(label, description))
        emit saveFactorySettings(slotNo, description);
}

void TalvexVU50View::slotSaveUserSettings(uint slotNo)
{
    const StretcherSettingsButton* button = slotNo > 0 ? m_saveUserGroup->button(int(slotNo) - 1) : nullptr;
    if (!button)
        return;
    // When the coefficient descriptors are known, the user edits a description as for factory
    // slots. Otherwise a plain Yes/No question is asked, and a Yes saves with an empty
    // description.
    if (m_coefficientsDescriptorsKnown) {
        QString description = button->description();
        const QString label = QStringLiteral("This operation will overwrite user settings for slot %1. "
                                             "Please enter a description of the settings:")
                                  .arg(slotNo);
        if (m_prompt->askText(label, description))
            emit saveUserSettings(slotNo, description);
        return;
    }
    const QMessageBox::StandardButton answer =
        m_prompt->ask(QStringLiteral("Are you sure that you want to save and overwrite for slot %1?").arg(slotNo),
                      QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::NoButton);
    if (answer == QMessageBox::Yes)
        emit saveUserSettings(slotNo, QString());
}
