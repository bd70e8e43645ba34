/*
 * Builds the Diagnostics and View control pages, shows and hides status sections, and locks
 * controls while a script, self-test or calibration runs. Each View tick box both applies its
 * change here and emits a signal. The matching setters also set the tick, so a user click and a
 * device read end in the same state. refreshControlLock combines the scriptRunning,
 * selfTestRunning and calibrationRunning flags into the enabled state of every manual control.
 */
#include "lisarnview.h"

#include "diagnosticrunner.h"
#include "fluorophorelist.h"
#include "fluorophoremanager.h"
#include "lisarndatahandler.h"
#include "sequencelistwidget.h"

#include <comboboxng.h>
#include <comboslider.h>
#include <horizontalslider.h>
#include <indicator.h>
#include <laserethernetpage.h>
#include <lineedit.h>
#include <rangedinputsliderng.h>
#include <verticalslider.h>
#include <wavelengthchart.h>

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>

namespace {

QLabel* heading(const QString& text)
{
    auto* label = new QLabel(text);
    label->setProperty("type", QStringLiteral("heading"));
    return label;
}

QCheckBox* flatTick(const QString& text)
{
    auto* tick = new QCheckBox(text);
    tick->setProperty("flat", true);
    return tick;
}

QVBoxLayout* pageLayout()
{
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(25, 0, 25, 0);
    layout->setSpacing(15);
    return layout;
}

} // namespace

// The self-test and self-calibration panels are created only when a diagnosticRunner exists;
// without one, the page holds only the headings. refreshControlLock checks both panel pointers
// before using them.
void LisarnView::buildDiagnosticsPage()
{
    QVBoxLayout* layout = pageLayout();
    layout->addWidget(heading(tr("Self-Test")));
    if (diagnosticRunner) {
        selfTestPanel = diagnosticRunner->createSelfTestPanel(nullptr);
        layout->addWidget(selfTestPanel);
    }
    layout->addWidget(heading(tr("Self-Calibration")));
    if (diagnosticRunner) {
        selfCalibrationPanel = diagnosticRunner->createSelfCalibrationPanel(nullptr);
        layout->addWidget(selfCalibrationPanel);
    }
    auto* page = new QWidget;
    page->setLayout(layout);
    addControlPage(QStringLiteral("Diagnostics"), page);
}

void LisarnView::buildViewPage()
{
    powerlockStatusCheck = flatTick(QStringLiteral("Powerlock status"));
    systemInfoCheck = flatTick(QStringLiteral("System info"));
    scriptInfoCheck = flatTick(QStringLiteral("Script info"));
    fluorophoresCheck = flatTick(QStringLiteral("Fluorophores"));
    fluorophoresCheck->setChecked(false);

    // Each tick box has two connections: a local setter or refresh, and a signal that reports the
    // choice.
    connect(powerlockStatusCheck, &QCheckBox::toggled, this, &LisarnView::priLaserRefreshPowerlockVisibility);
    connect(powerlockStatusCheck, &QCheckBox::toggled, this, &LisarnView::sigLaserPowerlockViewChanged);
    connect(systemInfoCheck, &QCheckBox::toggled, this, &LisarnView::setSystemInfoView);
    connect(systemInfoCheck, &QCheckBox::toggled, this, &LisarnView::sigSystemInfoViewChanged);
    connect(scriptInfoCheck, &QCheckBox::toggled, this, &LisarnView::setScriptInfoView);
    connect(scriptInfoCheck, &QCheckBox::toggled, this, &LisarnView::sigScriptInfoViewChanged);
    connect(fluorophoresCheck, &QCheckBox::toggled, this, &LisarnView::setFluorophoreOnOffView);
    connect(fluorophoresCheck, &QCheckBox::toggled, this, &LisarnView::sigFluorophoreOnOffViewChanged);

    auto* caption = new QLabel(tr("User text:"));
    caption->setProperty("type", QStringLiteral("label"));
    userTextEdit = new LineEdit;
    userTextEdit->setSizePolicy(QSizePolicy::Expanding, userTextEdit->sizePolicy().verticalPolicy());
    userTextEdit->setProperty("flat", true);
    userTextEdit->setProperty("type", QStringLiteral("label"));
    userTextEdit->enableTimeout(true);
    userTextEdit->setDarkBackground();
    // Only saved text is reported, not every keystroke.
    connect(userTextEdit, &LineEdit::textSaved, this, &LisarnView::sigUserAreaChanged);

    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(25, 0, 0, 0);
    inner->setSpacing(15);
    inner->addWidget(powerlockStatusCheck);
    inner->addWidget(systemInfoCheck);
    inner->addWidget(scriptInfoCheck);
    inner->addWidget(fluorophoresCheck);
    inner->addSpacing(25);
    inner->addWidget(caption);
    inner->addWidget(userTextEdit);

    QVBoxLayout* layout = pageLayout();
    layout->addWidget(heading(tr("View")));
    layout->addLayout(inner);
    auto* page = new QWidget;
    page->setLayout(layout);
    addControlPage(QStringLiteral("View"), page);
}

void LisarnView::setUserAreaText(QString text)
{
    userTextEdit->setText(text);
}

// Also called from the tick box's own toggled signal. setChecked with an unchanged value emits
// nothing, so this does not loop.
void LisarnView::setSystemInfoView(bool display)
{
    showSystemInfoSection(display);
    systemInfoCheck->setChecked(display);
}

void LisarnView::setScriptInfoView(bool display)
{
    showScriptInfoSection(display);
    scriptInfoCheck->setChecked(display);
}

void LisarnView::setFluorophoreOnOffView(bool display)
{
    fluorophoreList->setVisible(display);
    fluorophoresCheck->setChecked(display);
    wavelengthChart->setFluorophoresVisible(display);
}

// The refresh is called directly because setChecked emits toggled only when the state actually
// changes.
void LisarnView::slotLaserSetPowerlockView(bool view)
{
    powerlockStatusCheck->setChecked(view);
    priLaserRefreshPowerlockVisibility();
}

// Manual controls are usable only when nothing runs. The script panel and sequence list are locked
// only by a test or calibration, so a running script can still be stopped. The diagnostics panels
// are locked only by a script. For example, with a script running and no test, the sliders are
// off, the script panel is on and the test panels are off.
void LisarnView::refreshControlLock()
{
    const bool busy = selfTestRunning || calibrationRunning;
    const bool byHand = !busy && !scriptRunning;
    for (QWidget* control : {static_cast<QWidget*>(powerSlider), static_cast<QWidget*>(centerSlider),
                             static_cast<QWidget*>(bandwidthSlider), static_cast<QWidget*>(rangeSlider),
                             static_cast<QWidget*>(powerModeCombo), static_cast<QWidget*>(fluorophoreList)})
        control->setEnabled(byHand);
    scriptPanel->setEnabled(!busy);
    sequenceListWidget->setEnabled(!busy);
    if (selfTestPanel)
        selfTestPanel->setEnabled(!scriptRunning);
    if (selfCalibrationPanel)
        selfCalibrationPanel->setEnabled(!scriptRunning);
    setLaserControlsEnabled(byHand);
}

// The status panel's and laser pages' share of the view options, the run state and the lock-out.

void LisarnView::showSystemInfoSection(bool display)
{
    systemInfoPanel->setVisible(display);
}

void LisarnView::showScriptInfoSection(bool display)
{
    scriptInfoPanel->setVisible(display);
}

void LisarnView::showScriptRunState(int bankId, int lineNmb, eRunnerState state, const QString& stateStr,
                                    const QString& errorStr)
{
    const bool running = state != StateStopped && state != StateStoppedError;
    // The indicator has one colour while running and another while stopped. The bank is shown
    // 1-based.
    scriptRunningIndicator->setColor(running ? 0xFF95D400 : 0xFF555555);
    scriptBankLabel->setText(QString::number(bankId + 1));
    scriptLineLabel->setText(QString::number(lineNmb));
    scriptStateLabel->setText(stateStr);
    // The error caption and text are filled only when errorStr is non-empty; otherwise both are
    // set to a single space.
    const bool error = !errorStr.isEmpty();
    scriptErrorCaptionLabel->setText(error ? tr("Error:") : QStringLiteral(" "));
    scriptErrorLabel->setText(error ? errorStr : QStringLiteral(" "));
}

// The laser pages' controls follow the same enabled flag as the main panel's manual controls.
void LisarnView::setLaserControlsEnabled(bool enabled)
{
    operatingModeCombo->setEnabled(enabled);
    for (ComboSlider* slider : {laserPowerSlider, repRateSlider, nimDelaySlider, powerlockIntervalSlider})
        slider->setEnabled(enabled);
    ethernetPage->setControlsEnabled(enabled);
}
