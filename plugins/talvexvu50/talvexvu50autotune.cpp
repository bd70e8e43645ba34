// The autotune and peak hold panels of the VU-50 panel's "Pulse tuning" tab. The extension owns
// both procedures: the panels show the states it reports and relay the user's requests.
#include "talvexvu50view.h"

#include "button.h"
#include "indicatorbutton.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QVariant>

namespace {

// Lamp colours shared by both panels; showState also uses Green as the active colour and Orange as
// the blink colour.
const Indicator::Color Grey = 0xFF555555u;
const Indicator::Color Green = 0xFF95D400u;
const Indicator::Color Red = 0xFFFF0000u;
const Indicator::Color Orange = 0xFFF58B2Eu;

// How one reported state looks on a panel: the button caption, the status text, the lamp colour
// and whether the lamp blinks.
struct PanelState
{
    const char* caption;
    const char* text;
    Indicator::Color lamp;
    bool blink;
};

// Maps the extension's autotune state to its look. Only Running shows "Stop" with a blinking lamp,
// every error keeps "Start" with a red lamp, and a value outside the listed states gives an empty
// caption and text with an orange lamp.
PanelState autotuneState(int state)
{
    switch (state) {
    case AutoCalibrationIdle:
        return {"Start", "", Grey, false};
    case AutoCalibrationRunning:
        return {"Stop", "Running", Grey, true};
    case AutoCalibrationSucceeded:
        return {"Start", "Success", Green, false};
    case AutoCalibrationTimedOut:
        return {"Start", "Error:\nTimed out", Red, false};
    case AutoCalibrationNoEmission:
        return {"Start", "Error:\nNo emission", Red, false};
    case AutoCalibrationPeakTooLow:
        return {"Start", "Error:\n Peak monitor low", Red, false};
    case AutoCalibrationHaltedReverted:
        return {"Start", "Error:\nHalted and reverted\nby user", Red, false};
    case AutoCalibrationHaltedKept:
        return {"Start", "Error:\nHalted and retained\nby user", Red, false};
    case AutoCalibrationUnknown:
        return {"Start", "Unknown state", Red, false};
    default:
        return {"", "", Orange, false};
    }
}

// Same mapping for peak hold. The refusals, such as autotune running or emission off, show as red
// errors with the button back at "Start".
PanelState peakHoldState(int state)
{
    switch (state) {
    case PeakHoldIdle:
        return {"Start", "", Grey, false};
    case PeakHoldRunning:
        return {"Stop", "Running", Grey, true};
    case PeakHoldRefusedAutotune:
        return {"Start", "Error:\nAutotune running", Red, false};
    case PeakHoldRefusedNoEmission:
        return {"Start", "Error:\nEmission off", Red, false};
    case PeakHoldPeakTooLow:
        return {"Start", "Error:\nPeak power low", Red, false};
    case PeakHoldUnknown:
        return {"Start", "Unknown state", Red, false};
    default:
        return {"", "", Orange, false};
    }
}

// The button is reset to inactive on every report, so its lamp shows the reported colour.
void showState(IndicatorButton* button, QLabel* status, const PanelState& state)
{
    button->setActive(false);
    button->setColors(Green, state.lamp);
    button->setBlink(state.blink, 500, Orange);
    // The captions are UTF-8 C strings, converted on every report.
    button->setButtonText(QString::fromUtf8(state.caption));
    status->setText(QString::fromUtf8(state.text));
}

QLabel* centredLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setProperty("type", QStringLiteral("label"));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return label;
}

// Builds the Start / Stop button used by both panels; its initial Green and Grey match the idle
// look that showState sets later.
IndicatorButton* startStopButton(QWidget* parent)
{
    auto* button = new IndicatorButton(QObject::tr("Start / Stop"), IndicatorButton::Position(1), parent);
    button->setButtonSize(Button::Fat65x40);
    // At least as wide as its caption in the font it is drawn with.
    button->button()->ensurePolished();
    const Button* face = button->button();
    // The width is the caption's advance plus 12, but never below 85: a caption 80 pixels wide
    // gives 92, one 60 pixels wide gives 85.
    button->setButtonSize(qMax(85, face->fontMetrics().horizontalAdvance(face->text()) + 12), 40);
    button->setButtonColor(Button::DarkGrey);
    button->setColors(Green, Grey);
    return button;
}

// Title on top, the Start / Stop button with its right-hand neighbour, the status line below.
QWidget* panel(const QString& title, IndicatorButton* button, QWidget* right, QLabel* status)
{
    QLabel* heading = centredLabel(title);
    heading->setContentsMargins(0, 8, 0, 0);
    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    // Three equally stretched columns: the button spans the first two and the right-hand widget
    // takes the third.
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    grid->addWidget(heading, 0, 0, 1, 3);
    grid->addWidget(button, 1, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(right, 1, 2, Qt::AlignRight);
    grid->addWidget(status, 2, 0, 1, 3);
    auto* widget = new QWidget();
    widget->setContentsMargins(0, 0, 0, 0);
    widget->setLayout(grid);
    // The panel starts hidden; only the setTPSR_…ButtonVisible setters show it.
    widget->hide();
    return widget;
}

} // namespace

// Must run before any setTPSR_AutoCalibration… call, because those setters use the button, label
// and panel pointers stored here.
QWidget* TalvexVU50View::createAutotunePanel()
{
    m_autotuneButton = startStopButton(this);
    m_autotuneButton->setObjectName(QStringLiteral("autotuneButton"));
    // Toggled is connected, but the handler ignores the checked value; showState resets the button
    // to inactive on each report.
    connect(m_autotuneButton, &IndicatorButton::toggled, this, &TalvexVU50View::autoCalibrationButtonClicked);
    m_autotuneRecallButton = new Button(QStringLiteral("R"));
    m_autotuneRecallButton->setObjectName(QStringLiteral("autotuneRecallButton"));
    m_autotuneRecallButton->setSize(Button::Square40);
    m_autotuneRecallButton->setColor(Button::DarkGrey);
    m_autotuneRecallButton->setToolTip(tr("Recall last autotune result"));
    connect(m_autotuneRecallButton, &Button::clicked, this, &TalvexVU50View::slotAutotuneRecall);
    m_autotuneStatusLabel = centredLabel(QString());
    m_autotuneStatusLabel->setObjectName(QStringLiteral("autotuneStatusLabel"));
    m_autotunePanel = panel(tr("Autotune"), m_autotuneButton, m_autotuneRecallButton, m_autotuneStatusLabel);
    m_autotunePanel->setObjectName(QStringLiteral("autotunePanel"));
    return m_autotunePanel;
}

QWidget* TalvexVU50View::createPeakHoldPanel()
{
    m_peakHoldButton = startStopButton(this);
    m_peakHoldButton->setObjectName(QStringLiteral("peakHoldButton"));
    connect(m_peakHoldButton, &IndicatorButton::toggled, this, &TalvexVU50View::peakHoldButtonClicked);
    // The right-hand cell, which holds the recall button in the autotune panel, gets an empty
    // fixed 40 by 40 widget here.
    auto* placeholder = new QWidget();
    placeholder->setFixedSize(40, 40);
    m_peakHoldStatusLabel = centredLabel(QString());
    m_peakHoldStatusLabel->setObjectName(QStringLiteral("peakHoldStatusLabel"));
    m_peakHoldPanel = panel(tr("Peak hold"), m_peakHoldButton, placeholder, m_peakHoldStatusLabel);
    m_peakHoldPanel->setObjectName(QStringLiteral("peakHoldPanel"));
    return m_peakHoldPanel;
}

void TalvexVU50View::setTPSR_AutoCalibrationIndicator(TPSR_AutoCalibrationState state)
{
    // Records whether the last report was Running; autoCalibrationButtonClicked uses this to treat
    // a click as a stop request that needs confirming.
    m_autotuneRunning = (state == AutoCalibrationRunning);
    showState(m_autotuneButton, m_autotuneStatusLabel, autotuneState(state));
}

void TalvexVU50View::setTPSR_AutoCalibrationButtonVisible(bool visible)
{
    m_autotunePanel->setVisible(visible);
}

void TalvexVU50View::setTPSR_PeakHoldIndicator(TPSR_PeakHoldState state)
{
    // Records whether the last peak hold report was Running.
    m_peakHoldRunning = (state == PeakHoldRunning);
    showState(m_peakHoldButton, m_peakHoldStatusLabel, peakHoldState(state));
}

void TalvexVU50View::setTPSR_PeakHoldButtonVisible(bool visible)
{
    m_peakHoldPanel->setVisible(visible);
}

void TalvexVU50View::autoCalibrationButtonClicked(bool)
{
    // While autotune runs, a click means stop. Answering No or closing the box returns without
    // emitting, so the extension never sees the request; Yes is the default button.
    if (m_autotuneRunning) {
        QMessageBox question(QMessageBox::NoIcon, QString(),
                             QStringLiteral("Manually stopping Autotune will revert the stretcher settings back to the "
                                            "original values.\nAre you sure you want to stop Autotune?"),
                             QMessageBox::Yes | QMessageBox::No);
        question.setObjectName(QStringLiteral("stopAutotuneQuestion"));
        question.setDefaultButton(QMessageBox::Yes);
        if (question.exec() != QMessageBox::Yes)
            return;
    }
    // A start and a confirmed stop emit the same signal; the panel only relays the click.
    emit pulseStretcherAutoCalibrationButtonClicked();
}

void TalvexVU50View::peakHoldButtonClicked(bool)
{
    // Peak hold is started or stopped without any question.
    emit pulseStretcherPeakHoldButtonClicked();
}

void TalvexVU50View::slotAutotuneRecall()
{
    // The recall button always emits this same fixed argument.
    emit recallFactorySettings(99);
}
