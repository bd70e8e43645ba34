/*
 * Builds the laser's four settings pages (operating mode, Ethernet, watchdog and clock) and passes
 * values between them and the extension. Each build function creates its widgets, connects user
 * edits to the view's laser signals, and records the page's chooser index in laserPageIndices,
 * which slotLaserSetVisibilityState later uses to open or close all four pages. The slotLaserSet*
 * slots show values from the extension. Mode, power, rep rate and divider are also kept in members
 * so the sliders can be refilled when the mode or the rep-rate scale changes. The rep-rate slider
 * carries two scales, 0 for rep rate and 1 for divider, and each setter and relay checks which one
 * is active.
 */
#include "lisarnview.h"

#include "ethernetrelays.h"
#include "laserclockpage.h"
#include "laserethernetpage.h"
#include "laserwatchdogpage.h"
#include "pagewidgets.h"

#include <button.h>
#include <comboboxng.h>
#include <comboslider.h>
#include <combosliderscale.h>
#include <combosliderunit.h>
#include <lineedit.h>
#include <lineeditnumber.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Combo index of "External Feedback", the second item added in buildOperatingModePage; mode 0 is
// "Normal".
constexpr int externalFeedbackMode = 1;

QVBoxLayout* columnWithoutMargins()
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    return column;
}

} // namespace

void LisarnView::buildOperatingModePage()
{
    operatingModeCombo = new ComboBoxNG;
    operatingModeCombo->setObjectName(QStringLiteral("operatingModeCombo"));
    operatingModeCombo->setProperty("type", QStringLiteral("label"));
    operatingModeCombo->addItem(tr("Normal"));
    operatingModeCombo->addItem(tr("External Feedback"));
    // User picks are emitted and then applied locally. Values from the extension arrive through
    // slotLaserSetOperatingMode, which sets the index without emits, so they are not echoed back.
    connect(operatingModeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        emit sigLaserOperatingModeChanged(index);
        priLaserNewOperationMode(index);
    });
    auto* modeRow = new QHBoxLayout;
    modeRow->setContentsMargins(25, 0, 0, 0);
    modeRow->addWidget(PageWidgets::typedLabel(tr("Operating mode"), "label"));
    modeRow->addStretch();
    modeRow->addWidget(operatingModeCombo);

    laserPowerSlider = PageWidgets::settingSlider(nullptr, tr("Power control"), QStringLiteral("%"), 0, 100, 1,
                                                  &laserPowerUnit, &laserPowerScale);
    laserPowerSlider->setObjectName(QStringLiteral("laserPowerSlider"));
    // The power slider starts hidden; nothing in this file shows it again.
    laserPowerSlider->hide();
    connect(laserPowerSlider, &ComboSlider::valueChanged, this, &LisarnView::priLaserNewPowerSliderValue);
    auto* powerGrid = new QGridLayout;
    powerGrid->setContentsMargins(0, 0, 0, 0);
    powerGrid->addWidget(laserPowerSlider, 1, 0, 1, 2);

    repRateHeading = PageWidgets::typedLabel(tr("Repetition rate"), "heading");
    repRateHeading->setObjectName(QStringLiteral("repRateHeading"));
    repRateSlider = new ComboSlider(25);
    repRateSlider->setObjectName(QStringLiteral("repRateSlider"));
    repRateScale = new ComboSliderScale(tr("Rep rate"));
    repRateUnit = new ComboSliderUnit(tr("MHz"), 0.16, 80, 3);
    repRateUnit->setScaleType(ScaleSlider::SteppedSignificant);
    repRateScale->addUnit(repRateUnit);
    repRateDividerScale = new ComboSliderScale(tr("Rep rate divider"));
    repRateDividerUnit = new ComboSliderUnit(QStringLiteral("Ratio"), 1, 2048, 0);
    repRateDividerUnit->setScaleType(ScaleSlider::SteppedSignificant);
    repRateDividerScale->addUnit(repRateDividerUnit);
    // The adding order fixes the scale indices the rest of this file relies on: 0 is rep rate and
    // 1 is divider.
    repRateSlider->addScale(repRateScale);
    repRateSlider->addScale(repRateDividerScale);
    // Rebuilds the slider after both scales are attached, so the active scale's unit range and
    // steps take effect.
    repRateSlider->updateSlider();
    connect(repRateSlider, &ComboSlider::scaleIndexChanged, this, &LisarnView::priLaserUpdateRepRateSlider);
    connect(repRateSlider, &ComboSlider::valueChanged, this, &LisarnView::priLaserNewRepRateSliderValue);

    nimDelaySlider = PageWidgets::settingSlider(nullptr, tr("NIM trigger delay"), tr("ps"), 0, 6, 0, &nimDelayUnit,
                                                &nimDelayScale);
    nimDelaySlider->setObjectName(QStringLiteral("nimDelaySlider"));
    connect(nimDelaySlider, &ComboSlider::valueChanged, this, &LisarnView::sigLaserNimDelayChanged);
    QVBoxLayout* rateColumn = columnWithoutMargins();
    rateColumn->addWidget(repRateSlider);
    rateColumn->addWidget(nimDelaySlider);

    extFeedbackHeading = PageWidgets::typedLabel(tr("External Feedback"), "heading");
    extFeedbackHeading->setObjectName(QStringLiteral("extFeedbackHeading"));
    ComboSliderUnit* intervalUnit = nullptr;
    powerlockIntervalSlider = PageWidgets::settingSlider(nullptr, tr("External Powerlock Interval"), tr("ms"), 10,
                                                         10000, 0, &intervalUnit);
    // The scale type is switched after the slider is made, so updateSlider must follow to redraw
    // it with the logarithmic scale.
    intervalUnit->setScaleType(ScaleSlider::Logarithmic);
    powerlockIntervalSlider->updateSlider();
    powerlockIntervalSlider->setObjectName(QStringLiteral("powerlockIntervalSlider"));
    // Stretches horizontally and keeps whatever vertical policy the slider already had.
    powerlockIntervalSlider->setSizePolicy(QSizePolicy::Expanding, powerlockIntervalSlider->sizePolicy().verticalPolicy());
    connect(powerlockIntervalSlider, &ComboSlider::valueChanged, this,
            &LisarnView::sigLaserExternPowerLockIntervalChanged);
    QVBoxLayout* intervalColumn = columnWithoutMargins();
    intervalColumn->setSpacing(0);
    intervalColumn->addWidget(powerlockIntervalSlider);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("operatingModePage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(25, 0, 25, 0);
    layout->addWidget(PageWidgets::typedLabel(tr("Mode"), "heading"));
    layout->addLayout(modeRow);
    layout->addLayout(powerGrid);
    layout->addWidget(repRateHeading);
    layout->addLayout(rateColumn);
    layout->addWidget(extFeedbackHeading);
    layout->addLayout(intervalColumn);
    layout->addStretch();
    // The index returned for the page is kept so the laser pages can be enabled or disabled
    // together.
    laserPageIndices.append(addControlPage(tr("Operating mode"), page));
}

void LisarnView::buildEthernetPage()
{
    ethernetPage = new LaserEthernetPage;
    // The page's fields are cached as view members so the laser slots and the tests can reach them
    // without going through the page.
    ipAssignmentCombo = ethernetPage->ipAssignmentCombo();
    hostnameEdit = ethernetPage->hostnameEdit();
    systemIpEdit = ethernetPage->systemIpEdit();
    systemPortEdit = ethernetPage->systemPortEdit();
    subnetIpEdit = ethernetPage->subnetIpEdit();
    gatewayIpEdit = ethernetPage->gatewayIpEdit();
    macAddressLabel = ethernetPage->macAddressLabel();

    // Routes each edit on the page to the matching priLaserNew* relay, which turns it into a view
    // signal.
    EthernetRelays::connectPage(ethernetPage, this, &LisarnView::priLaserNewIPAssignmentType,
                                &LisarnView::priLaserNewHostnameValue, &LisarnView::priLaserNewSystemIpValue,
                                &LisarnView::priLaserNewSystemPortValue, &LisarnView::priLaserNewSubnetIpValue,
                                &LisarnView::priLaserNewGatewayIpValue);
    laserPageIndices.append(addControlPage(tr("Ethernet"), ethernetPage));
}

void LisarnView::buildWatchdogPage()
{
    watchdogPage = new LaserWatchdogPage;
    watchdogCombo = watchdogPage->watchdogCombo();
    watchdogTimeoutEdit = watchdogPage->timeoutEdit();
    connect(watchdogPage, &LaserWatchdogPage::watchdogChanged, this, &LisarnView::sigLaserWatchdogChanged);
    connect(watchdogPage, &LaserWatchdogPage::watchdogTimeoutChanged, this,
            &LisarnView::sigLaserWatchdogTimeoutChanged);
    laserPageIndices.append(addControlPage(tr("Watchdog"), watchdogPage));
}

void LisarnView::buildClockPage()
{
    clockPage = new LaserClockPage;
    dateEdit = clockPage->dateEdit();
    timeEdit = clockPage->timeEdit();
    setClockButton = clockPage->setClockButton();
    connect(clockPage, &LaserClockPage::clockButtonClicked, this, &LisarnView::sigLaserClockButtonClicked);
    laserPageIndices.append(addControlPage(tr("Clock"), clockPage));
}

void LisarnView::showPowerlockPanelIf(bool precondition)
{
    // The panel shows only when all of these hold: the caller's condition, mode 1, and the
    // "Powerlock status" tick existing and being checked. For example, with the condition true,
    // mode 1 and the tick cleared, it hides. While the tick does not exist, the panel stays
    // hidden.
    powerlockPanel->setVisible(precondition && operatingMode == externalFeedbackMode && powerlockStatusCheck
                               && powerlockStatusCheck->isChecked());
}

void LisarnView::slotLaserSetVisibilityState(bool visible)
{
    // Opens or closes the access of every page recorded in laserPageIndices.
    for (int index : qAsConst(laserPageIndices))
        setSettingsPageAccess(index, visible);
    if (powerlockStatusCheck)
        powerlockStatusCheck->setVisible(visible);
    showPowerlockPanelIf(visible);
}

void LisarnView::slotLaserSetRepRateSliderVisibility(bool visible)
{
    repRateSlider->setVisible(visible);
    // With the rep-rate slider hidden, only the NIM delay slider is left under the heading, so the
    // heading takes its name.
    repRateHeading->setText(visible ? QStringLiteral("Repetition rate") : QStringLiteral("NIM trigger delay"));
}

void LisarnView::slotLaserSetRepetitionRateVisibility(bool visible)
{
    repRateHeading->setVisible(visible);
    repRateSlider->setVisible(visible);
    nimDelaySlider->setVisible(visible);
}

void LisarnView::slotLaserSetOperatingMode(int index)
{
    // Sets the combo without triggering the user-change lambda, then refreshes the power slider
    // and the powerlock widgets for the new mode.
    operatingModeCombo->setCurrentIndexWithoutEmits(index);
    priLaserNewOperationMode(index);
    priLaserRefreshPowerlockVisibility();
}

void LisarnView::slotLaserSetAllowExtFeedback(bool allow)
{
    allowExtFeedback = allow;
    priLaserRefreshPowerlockVisibility();
}

void LisarnView::slotLaserSetPower(double value)
{
    // Kept so priLaserNewOperationMode can restore the slider after a mode change.
    laserPower = value;
    laserPowerSlider->setValue(value);
}

void LisarnView::slotLaserSetPowerRange(double min, double max)
{
    laserPowerMin = min;
    laserPowerMax = max;
    // Kept in members as well, so a later mode change refills the slider with the same bounds.
    laserPowerSlider->setUnitRange(0, 0, min, max);
}

void LisarnView::slotLaserSetRepRate(double value)
{
    // Always stored, but shown only while the rep-rate scale is active. Otherwise
    // priLaserUpdateRepRateSlider shows it when the user switches back to that scale.
    repRate = value;
    if (repRateSlider->scaleIndex() == 0)
        repRateSlider->setValue(value);
}

void LisarnView::slotLaserSetRepRateRange(double min, double max)
{
    // The unit takes the new range at once. Only the active scale rebuilds the slider and then
    // puts back the stored value, which the rebuild could otherwise lose.
    repRateUnit->setRange(min, max);
    if (repRateSlider->scaleIndex() == 0) {
        repRateSlider->updateSlider();
        repRateSlider->setValue(repRate);
    }
}

void LisarnView::slotLaserSetRepRateDivider(double value)
{
    repRateDivider = value;
    if (repRateSlider->scaleIndex() == 1)
        repRateSlider->setValue(value);
}

void LisarnView::slotLaserSetRepRateDividerRange(double min, double max)
{
    // Same pattern as the rep-rate range, for scale 1.
    repRateDividerUnit->setRange(min, max);
    if (repRateSlider->scaleIndex() == 1) {
        repRateSlider->updateSlider();
        repRateSlider->setValue(repRateDivider);
    }
}

void LisarnView::slotLaserSetRepRateDividerSteps(QList<double> list)
{
    repRateDividerUnit->setStepList(list);
    if (repRateSlider->scaleIndex() == 1) {
        repRateSlider->updateSlider();
        repRateSlider->setValue(repRateDivider);
    }
}

void LisarnView::slotLaserSetRepRateSteps(QList<double> list)
{
    // New steps change the slider's positions, so the active rep-rate scale is rebuilt and its
    // stored value is shown again.
    repRateUnit->setStepList(list);
    if (repRateSlider->scaleIndex() == 0) {
        repRateSlider->updateSlider();
        repRateSlider->setValue(repRate);
    }
}

void LisarnView::slotLaserSetNimDelay(double value)
{
    nimDelaySlider->setValue(value);
}

void LisarnView::slotLaserSetNimDelayRange(double min, double max)
{
    nimDelayUnit->setRange(min, max);
    // Unlike the rep-rate setters, no value is stored here, so the slider is rebuilt without
    // setting a value afterwards.
    nimDelaySlider->updateSlider();
}

void LisarnView::slotLaserSetNimDelaySteps(QList<double> list)
{
    nimDelayUnit->setStepList(list);
}

void LisarnView::slotLaserSetPowerlockInterval(double interval)
{
    powerlockIntervalSlider->setValue(interval);
}

void LisarnView::slotLaserSetEthernetIPAssignment(LisarnView::LaserDHCPState state)
{
    // Maps the view's enum onto the page's own enum; any state other than LaserStaticAddress
    // becomes DHCP.
    ethernetPage->setIPAssignment(state == LaserStaticAddress ? LaserEthernetPage::StaticAddress
                                                              : LaserEthernetPage::DHCPAddress);
}

void LisarnView::slotLaserSetEthernetHostname(QString hostname)
{
    ethernetPage->setHostname(hostname);
}

void LisarnView::slotLaserSetEthernetSystemIp(uchar val1, uchar val2, uchar val3, uchar val4)
{
    ethernetPage->setSystemIp(val1, val2, val3, val4);
}

void LisarnView::slotLaserSetEthernetSystemPort(ushort value)
{
    ethernetPage->setSystemPort(value);
}

void LisarnView::slotLaserSetEthernetSubnetIp(uchar val1, uchar val2, uchar val3, uchar val4)
{
    ethernetPage->setSubnetIp(val1, val2, val3, val4);
}

void LisarnView::slotLaserSetEthernetGatewayIp(uchar val1, uchar val2, uchar val3, uchar val4)
{
    ethernetPage->setGatewayIp(val1, val2, val3, val4);
}

void LisarnView::slotLaserSetEthernetMacAddress(uchar val1, uchar val2, uchar val3, uchar val4, uchar val5, uchar val6)
{
    ethernetPage->setMacAddress(val1, val2, val3, val4, val5, val6);
}

void LisarnView::slotLaserSetEthernetSettingsReadOnly(bool readOnly)
{
    ethernetPage->setSettingsReadOnly(readOnly);
}

void LisarnView::slotLaserSetWatchdog(int index)
{
    watchdogPage->setWatchdog(index);
}

void LisarnView::slotLaserSetWatchdogTimeout(int timeout)
{
    watchdogPage->setWatchdogTimeout(timeout);
}

void LisarnView::slotLaserSetDate(uchar day, uchar month, uchar year)
{
    clockPage->setDate(day, month, year);
}

void LisarnView::slotLaserSetTime(uchar hour, uchar min, uchar sec)
{
    clockPage->setTime(hour, min, sec);
}

void LisarnView::priLaserNewOperationMode(int index)
{
    // The mode is stored before the check, so an index such as 2 still counts as "not external
    // feedback" in showPowerlockPanelIf.
    operatingMode = index;
    if (index != 0 && index != externalFeedbackMode)
        return;
    // For modes 0 and 1, the power slider is refilled from the stored title, range and last power,
    // in that order, so the value is set within the right bounds.
    laserPowerSlider->setScaleTitle(0, tr("Power control"));
    laserPowerSlider->setUnitRange(0, 0, laserPowerMin, laserPowerMax);
    laserPowerSlider->setValue(laserPower);
}

void LisarnView::priLaserNewPowerSliderValue(double value)
{
    // Stored before emitting, so a later mode change restores the user's last value.
    laserPower = value;
    emit sigLaserPowerChanged(value);
}

void LisarnView::priLaserNewRepRateSliderValue(double value)
{
    // The active scale decides which laser setting the value belongs to. The value is also stored
    // so that switching scales shows it again.
    if (repRateSlider->scaleIndex() == 0) {
        emit sigLaserRepRateChanged(value);
        repRate = value;
    } else {
        emit sigLaserRepRateDividerChanged(value);
        repRateDivider = value;
    }
}

void LisarnView::priLaserUpdateRepRateSlider(int scaleIndex)
{
    // A scale switch only swaps in the stored value for the newly active scale; nothing is emitted
    // here.
    repRateSlider->setValue(scaleIndex == 0 ? repRate : repRateDivider);
}

void LisarnView::priLaserRefreshPowerlockVisibility()
{
    const bool externalMode = operatingMode == externalFeedbackMode;
    // Without permission, the "External Feedback" item is hidden from the combo; mode 0 stays
    // selectable.
    operatingModeCombo->setItemVisible(externalFeedbackMode, allowExtFeedback);
    extFeedbackHeading->setVisible(allowExtFeedback && externalMode);
    // Without permission the interval has no use: it is reset and hidden with its heading.
    powerlockIntervalSlider->setVisible(allowExtFeedback && externalMode);
    if (!allowExtFeedback)
        powerlockIntervalSlider->setValue(0);
    // The tick and the panel follow the permission. The panel additionally needs mode 1 and the
    // tick checked, as checked in showPowerlockPanelIf.
    if (powerlockStatusCheck)
        powerlockStatusCheck->setVisible(allowExtFeedback);
    showPowerlockPanelIf(allowExtFeedback);
}

void LisarnView::priLaserNewIPAssignmentType(int index)
{
    // Combo index 0 means static; every other index is sent as DHCP.
    emit sigLaserEthernetSystemIPAssignmentChanged(index == 0 ? LaserStaticAddress : LaserDHCPAddress);
}

void LisarnView::priLaserNewHostnameValue(QString text)
{
    emit sigLaserEthernetSystemHostnameChanged(text);
}

void LisarnView::priLaserNewSystemIpValue(QString text)
{
    // The text and the signal to emit are both handed to EthernetRelays::address, which does the
    // rest; the subnet and gateway relays below work the same way.
    EthernetRelays::address(this, &LisarnView::sigLaserEthernetSystemIpChanged, text);
}

void LisarnView::priLaserNewSystemPortValue(double value)
{
    // The port field gives a double; EthernetRelays::port receives it together with the signal
    // that carries a ushort.
    EthernetRelays::port(this, &LisarnView::sigLaserEthernetSystemPortChanged, value);
}

void LisarnView::priLaserNewSubnetIpValue(QString text)
{
    EthernetRelays::address(this, &LisarnView::sigLaserEthernetSubnetIpChanged, text);
}

void LisarnView::priLaserNewGatewayIpValue(QString text)
{
    EthernetRelays::address(this, &LisarnView::sigLaserEthernetGatewayIpChanged, text);
}

void LisarnView::priLaserNewWatchdogTimeoutValue(double value)
{
    // The value is passed to the watchdog page and no signal is emitted here. The view's timeout
    // signal comes only from the page's watchdogTimeoutChanged, connected in buildWatchdogPage.
    watchdogPage->confirmTimeout(value);
}
