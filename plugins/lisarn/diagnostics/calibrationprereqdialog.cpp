/*
 * Adds a laser warm-up row to the prerequisite dialog: a label, a tick and a bypass button on grid
 * row 4. The owner feeds seconds of emission into setWarmupTimeStatus. Once more than
 * WarmupSeconds have passed, or after a bypass, the tick is set and checkComplete judges the
 * dialog again. The emission button here only asks for emission on.
 */
#include "calibrationprereqdialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

CalibrationPreReqDialog::CalibrationPreReqDialog(QWidget* parent)
    : PreReqDialog(parent, true, QStringLiteral("LISARN - Self-Calibration"),
                   QStringLiteral("A reliable self-calibration requires that the\n"
                                  "system has been running with emission on for at least 30 minutes.\n\n"
                                  "Please note!\n"
                                  "The calibration data is only stored/updated after a completed calibration.\n"),
                   Qt::AlignHCenter, QStringLiteral("Calibration"), QStringLiteral("Emission is turned on:"),
                   QStringLiteral("Turn on emission"))
{
    m_warmupCheck = newTick(this);
    addTick(m_warmupCheck);
    m_warmupLabel = newLabel(QStringLiteral("Laser warm-up 00:00 time:"), this);
    m_bypassButton = newButton(QStringLiteral("Bypass warm-up"), this);
    grid()->addWidget(m_warmupLabel, 4, 1, Qt::AlignLeft);
    grid()->addWidget(m_warmupCheck, 4, 2);
    grid()->addWidget(m_bypassButton, 4, 3, Qt::AlignLeft);

    connect(m_emissionButton, &QPushButton::clicked, this, &CalibrationPreReqDialog::priEmissionOnClicked);
    connect(m_bypassButton, &QPushButton::clicked, this, &CalibrationPreReqDialog::priWarmupBypassClicked);
}

void CalibrationPreReqDialog::setWarmupTimeStatus(int seconds)
{
    // Updates are dropped while takesState() is false, so neither the label nor the tick changes
    // then.
    if (!takesState())
        return;
    if (m_warmupBypassed) {
        m_warmupLabel->setText(QStringLiteral("Laser warm-up time - bypassed:"));
        m_warmupCheck->setChecked(true);
        checkComplete();
    } else if (seconds > WarmupSeconds) {
        m_warmupLabel->setText(QStringLiteral("Laser warm-up time - fulfilled:"));
        m_warmupCheck->setChecked(true);
        checkComplete();
    } else {
        // Minutes and seconds each take two zero-padded digits, e.g. 125 seconds gives "Laser
        // warm-up 02:05 time:".
        m_warmupLabel->setText(QStringLiteral("Laser warm-up %1:%2 time:")
                                   .arg(seconds / 60, 2, 10, QLatin1Char('0'))
                                   .arg(seconds % 60, 2, 10, QLatin1Char('0')));
    }
}

void CalibrationPreReqDialog::priEmissionOnClicked()
{
    emit reqEmissionState(true);
}

void CalibrationPreReqDialog::priWarmupBypassClicked()
{
    m_warmupBypassed = true;
    m_bypassButton->hide();
    // The zero is ignored because the bypassed branch comes first; the call only refreshes the
    // label and the tick.
    setWarmupTimeStatus(0);
}
