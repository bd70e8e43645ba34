// The Lisarn view's status panel and its four laser pages, driven through the view's slots the
// way the extension drives them: values shown are never echoed back, the user's actions are.
#include "ethernetfieldchecks.h"
#include "fieldmark.h"
#include "lisarnview.h"
#include "lisarnviewprompts.h"
#include "pluginfixture.h"
#include "viewdriver.h"

#include <button.h>
#include <combobox.h>
#include <comboboxng.h>
#include <comboslider.h>
#include <indicator.h>
#include <laserclockpage.h>
#include <laserethernetpage.h>
#include <laserwatchdogpage.h>
#include <lineedit.h>
#include <lineeditnumber.h>
#include <selector.h>
#include <stackwidget.h>

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Makes Indicator::Color known to QVariant, so values of this type can be stored in and read back
// from variants by the test machinery.
Q_DECLARE_METATYPE(Indicator::Color)

namespace {

// Picks a scale of the slider as a user does in its scale chooser.
void pickScale(ComboSlider* slider, int index)
{
    // The slider can hold several ComboBox children. Only the one whose first entry reads "Rep
    // rate" counts as the scale chooser, and it must also have an entry at the requested index.
    const auto choosers = slider->findChildren<ComboBox*>();
    for (ComboBox* chooser : choosers) {
        if (chooser->count() > index && chooser->itemText(0) == QLatin1String("Rep rate")) {
            PluginFixture::pick(chooser, index);
            return;
        }
    }
    // Reached when no child matched, for example when the index is past the chooser's last entry.
    // QFAIL returns from this helper only: the test is marked failed, but the caller carries on
    // until its next check.
    QFAIL("no scale chooser");
}

// The view as the extension builds it, without diagnostics runner and store; the reset box is
// answered by recording its text.
struct ViewFixture
{
    // The notice prompt is installed before the view is built. Each notice appends "notice" to
    // events, which keeps its order against other logged events, and appends its text to notices.
    ViewFixture()
    {
        LisarnViewPrompts prompts;
        prompts.notice = [this](const QString& text) {
            events << QStringLiteral("notice");
            notices << text;
        };
        // The prompts are held outside the fixture, so the destructor puts back a default-built
        // set. Otherwise the lambda would keep capturing this after the fixture is gone.
        LisarnViewPrompts::set(prompts);
        view = std::make_unique<LisarnView>(QStringLiteral("test-device"), QStringLiteral("Extensions/test/"), nullptr,
                                            nullptr);
        // Cached once because several tests set or inspect the powerlock tick box directly.
        powerlockTick = view->powerlockViewTick();
    }
    ~ViewFixture() { LisarnViewPrompts::set(LisarnViewPrompts()); }

    // Whether the page chooser offers the page.
    bool offered(QWidget* page) { return view->pageChooser()->hasItemVisibility(view->pageStack()->indexOf(page)); }

    // Members are destroyed after the destructor body, in reverse order, so the view goes last. By
    // then the default prompts are back, and nothing the view does during teardown reaches the
    // fixture's lists.
    std::unique_ptr<LisarnView> view;
    // Points into the view's widget tree and is valid only while view lives.
    QCheckBox* powerlockTick = nullptr;
    // Ordered log of "reset" and "notice" entries, used to check which came first.
    QStringList events;
    QStringList notices;
};

} // namespace

class TestLisarnViewLaser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void statusPanelStartsQuiet();
    void statusLampsAndTexts();
    void filterMovingFlashesOnce();
    void resetButtons();
    void laserPagesShownTogether();
    void operatingModeFromTheLaserIsSilent();
    void powerlockDisplay_data();
    void powerlockDisplay();
    void repRateScales();
    void ethernetThroughTheView();
    void refusedAddressGivesWay_data();
    void refusedAddressGivesWay();
    void readsReachTheFocusedField_data();
    void readsReachTheFocusedField();
    void watchdogAndClockThroughTheView();
};

// Runs once before every test. Registering LaserDHCPState lets QSignalSpy record the IP assignment
// signal's argument and lets value<>() read it back.
void TestLisarnViewLaser::initTestCase()
{
    qRegisterMetaType<LisarnView::LaserDHCPState>();
}

// Expected start state: both reset buttons and the status text are hidden, every lamp is grey, the
// script error texts are a single space and the powerlock panel is visible.
void TestLisarnViewLaser::statusPanelStartsQuiet()
{
    ViewFixture f;
    LisarnView& view = *f.view;
    QVERIFY(part<Button>(view, "interlockResetButton")->isHidden());
    QVERIFY(part<Button>(view, "resetButton")->isHidden());
    QVERIFY(part<QLabel>(view, "statusTextLabel")->isHidden());
    for (const char* lamp : {"interlockIndicator", "statusIndicator", "filterMovingIndicator", "scriptRunningIndicator",
                             "powerlockIndicator"})
        QCOMPARE(part<Indicator>(view, lamp)->currentColor(), Indicator::Grey);
    QCOMPARE(part<QLabel>(view, "scriptErrorCaptionLabel")->text(), QStringLiteral(" "));
    QCOMPARE(part<QLabel>(view, "scriptErrorLabel")->text(), QStringLiteral(" "));
    QVERIFY(!part<QWidget>(view, "powerlockPanel")->isHidden());
    // The panel lives in the status area of the frame.
    QVERIFY(view.statusAreaWidget()->isAncestorOf(part<Indicator>(view, "interlockIndicator")));
    QVERIFY(view.statusAreaWidget()->isAncestorOf(part<QWidget>(view, "scriptInfoPanel")));
}

void TestLisarnViewLaser::statusLampsAndTexts()
{
    ViewFixture f;
    LisarnView& view = *f.view;
    auto* interlock = part<Indicator>(view, "interlockIndicator");
    // A blinking lamp alternates the requested colour with grey. color() is the requested colour
    // and secondColor() the other phase. currentColor() changes as it blinks, so the blinking
    // checks use color().
    view.setInterlockIndicator(Indicator::Red, true);
    QCOMPARE(interlock->color(), Indicator::Red);
    QVERIFY(interlock->isBlinking());
    QCOMPARE(interlock->secondColor(), Indicator::Grey);
    // With the blink argument left out, the lamp turns steady.
    view.setInterlockIndicator(Indicator::Green);
    QCOMPARE(interlock->currentColor(), Indicator::Green);
    QVERIFY(!interlock->isBlinking());

    auto* status = part<Indicator>(view, "statusIndicator");
    view.setStatusIndicator(Indicator::Orange, true);
    QCOMPARE(status->color(), Indicator::Orange);
    QVERIFY(status->isBlinking());

    auto* powerlock = part<Indicator>(view, "powerlockIndicator");
    view.slotLaserSetPowerlockIndicator(Indicator::Red, true);
    QVERIFY(powerlock->isBlinking());
    view.slotLaserSetPowerlockIndicator(Indicator::Green);
    QVERIFY(!powerlock->isBlinking());
    QCOMPARE(powerlock->currentColor(), Indicator::Green);

    auto* text = part<QLabel>(view, "statusTextLabel");
    // Non-empty text shows the label, an empty QString hides it, and a later text shows it again.
    view.setStatusText(QStringLiteral("Reset safe mode"));
    QVERIFY(!text->isHidden());
    QCOMPARE(text->text(), QStringLiteral("Reset safe mode"));
    view.setStatusText(QString());
    QVERIFY(text->isHidden());
    view.setStatusText(QStringLiteral("Interlock open"));
    QVERIFY(!text->isHidden());

    // Device texts are shown as they are, never as markup.
    view.setSerialNumber(QStringLiteral("<b>SN-1234</b>"));
    view.setFirmwareVersion(QStringLiteral("1.05"));
    QCOMPARE(part<QLabel>(view, "serialNumberLabel")->text(), QStringLiteral("<b>SN-1234</b>"));
    QCOMPARE(part<QLabel>(view, "serialNumberLabel")->textFormat(), Qt::PlainText);
    QCOMPARE(part<QLabel>(view, "firmwareVersionLabel")->text(), QStringLiteral("1.05"));
    QCOMPARE(part<QLabel>(view, "firmwareVersionLabel")->textFormat(), Qt::PlainText);

    auto* feedback = part<QLabel>(view, "powerlockFeedbackLabel");
    // The feedback voltage gets two decimals: 1.5 gives "1.50 V" and -3.456 rounds to "-3.46 V".
    view.slotLaserSetPowerlockFeedback(1.5);
    QCOMPARE(feedback->text(), QStringLiteral("1.50 V"));
    view.slotLaserSetPowerlockFeedback(-3.456);
    QCOMPARE(feedback->text(), QStringLiteral("-3.46 V"));
}

// The filter lamp ignores the blink argument. Each time it turns steady orange, then returns to
// grey by itself. QTRY_COMPARE polls for grey up to its default timeout of five seconds.
void TestLisarnViewLaser::filterMovingFlashesOnce()
{
    ViewFixture f;
    auto* lamp = part<Indicator>(*f.view, "filterMovingIndicator");
    // The false case runs first, and its wait for grey ensures the lamp is grey again before the
    // blinking request is tried.
    for (const bool blink : {false, true}) {
        f.view->setFilterMovingIndicator(Indicator::Orange, blink);
        QCOMPARE(lamp->currentColor(), Indicator::Orange);
        QVERIFY(!lamp->isBlinking());
        QTRY_COMPARE(lamp->currentColor(), Indicator::Grey);
    }
}

void TestLisarnViewLaser::resetButtons()
{
    ViewFixture f;
    LisarnView& view = *f.view;
    auto* interlockReset = part<Button>(view, "interlockResetButton");
    auto* reset = part<Button>(view, "resetButton");
    view.slotLaserSetInterlockResetButtonVisible(true);
    view.slotLaserSetResetButtonVisible(true);
    QVERIFY(!interlockReset->isHidden());
    QVERIFY(!reset->isHidden());

    // The interlock signal is counted by a spy. The general reset is logged into events so its
    // order against the notice prompt can be compared.
    QSignalSpy interlockClicks(&view, &LisarnView::sigLaserInterlockResetClicked);
    connect(&view, &LisarnView::sigLaserResetClicked, [&f]() { f.events << QStringLiteral("reset"); });
    interlockReset->click();
    QCOMPARE(interlockClicks.size(), 1);
    // The interlock reset click neither emits the general reset nor raises a notice.
    QVERIFY(f.events.isEmpty());

    // The extension hears of the reset before the box tells the user how to finish it.
    reset->click();
    QCOMPARE(f.events, (QStringList{QStringLiteral("reset"), QStringLiteral("notice")}));
    QCOMPARE(f.notices, QStringList{QStringLiteral("Power cycle or emission on to complete reset operation.")});
    // The general reset click leaves the interlock signal untouched.
    QCOMPARE(interlockClicks.size(), 1);

    view.slotLaserSetResetButtonVisible(false);
    QVERIFY(reset->isHidden());
}

void TestLisarnViewLaser::laserPagesShownTogether()
{
    ViewFixture f;
    LisarnView& view = *f.view;
    // The operating mode page is found by object name, the other three by type. findChild gives
    // nullptr when nothing matches, which the QVERIFY in the loop catches before indexOf is used.
    const QList<QWidget*> pages = {part<QWidget>(view, "operatingModePage"), view.findChild<LaserEthernetPage*>(),
                                   view.findChild<LaserWatchdogPage*>(), view.findChild<LaserClockPage*>()};
    QList<int> indices;
    for (QWidget* page : pages) {
        QVERIFY(page);
        indices << view.pageStack()->indexOf(page);
    }
    // Added one after the other, in this order, right after the control page.
    QCOMPARE(indices.at(0), int(LisarnView::OperatingModePage));
    for (int i = 1; i < indices.size(); ++i)
        QCOMPARE(indices.at(i), indices.at(0) + i);

    // Hiding the laser state withdraws all four pages from the chooser while they stay in the
    // stack. It also hides the powerlock tick and panel.
    view.slotLaserSetVisibilityState(false);
    for (QWidget* page : pages)
        QVERIFY(!f.offered(page));
    QVERIFY(f.powerlockTick->isHidden());
    QVERIFY(part<QWidget>(view, "powerlockPanel")->isHidden());

    // Showing again offers every page and the tick. The panel also depends on mode and tick, as
    // powerlockDisplay covers, so it is not checked here.
    view.slotLaserSetVisibilityState(true);
    for (QWidget* page : pages)
        QVERIFY(f.offered(page));
    QVERIFY(!f.powerlockTick->isHidden());
}

void TestLisarnViewLaser::operatingModeFromTheLaserIsSilent()
{
    ViewFixture f;
    LisarnView& view = *f.view;
    auto* combo = part<ComboBoxNG>(view, "operatingModeCombo");
    QSignalSpy modes(&view, &LisarnView::sigLaserOperatingModeChanged);
    // Permission comes first because it decides whether combo entry 1 is offered at all.
    view.slotLaserSetAllowExtFeedback(true);
    // Modes reported by the laser move the combo but emit nothing: after 1 then 0, the index is 0
    // and the spy is empty.
    view.slotLaserSetOperatingMode(1);
    view.slotLaserSetOperatingMode(0);
    QCOMPARE(combo->currentIndex(), 0);
    QVERIFY(modes.isEmpty());

    // The user's pick is sent at once; the interval appears when the laser confirms the mode.
    combo->setCurrentIndex(1);
    // The signal carries the picked index. The heading stays hidden because only the laser's
    // report of the mode updates the feedback parts.
    QCOMPARE(modes.size(), 1);
    QCOMPARE(modes.at(0).at(0).toInt(), 1);
    QVERIFY(part<QLabel>(view, "extFeedbackHeading")->isHidden());
    // The laser's confirmation emits nothing more but reveals the heading and the interval slider.
    view.slotLaserSetOperatingMode(1);
    QCOMPARE(modes.size(), 1);
    QVERIFY(!part<QLabel>(view, "extFeedbackHeading")->isHidden());
    QVERIFY(!part<ComboSlider>(view, "powerlockIntervalSlider")->isHidden());

    // An unknown mode leaves the power slider alone and hides the feedback parts.
    view.slotLaserSetOperatingMode(5);
    QVERIFY(part<QLabel>(view, "extFeedbackHeading")->isHidden());
    QVERIFY(part<ComboSlider>(view, "laserPowerSlider")->isHidden());
    QCOMPARE(modes.size(), 1);
}

// Each row gives permission, mode and tick state, then the expected panel and interval visibility.
// The panel needs all three; the interval and heading need only permission and mode 1.
void TestLisarnViewLaser::powerlockDisplay_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("panelShown");
    QTest::addColumn<bool>("intervalShown");
    QTest::newRow("allowed, external, ticked") << true << 1 << true << true << true;
    QTest::newRow("allowed, external, not ticked") << true << 1 << false << false << true;
    QTest::newRow("allowed, normal, ticked") << true << 0 << true << false << false;
    QTest::newRow("not allowed, external, ticked") << false << 1 << true << false << false;
}

void TestLisarnViewLaser::powerlockDisplay()
{
    QFETCH(bool, allowed);
    QFETCH(int, mode);
    QFETCH(bool, ticked);
    QFETCH(bool, panelShown);
    QFETCH(bool, intervalShown);
    ViewFixture f;
    LisarnView& view = *f.view;
    auto* combo = part<ComboBoxNG>(view, "operatingModeCombo");
    auto* interval = part<ComboSlider>(view, "powerlockIntervalSlider");
    // Permission is applied last, after tick, mode and interval, so the checks below see the
    // display as the permission update leaves it.
    f.powerlockTick->setChecked(ticked);
    view.slotLaserSetOperatingMode(mode);
    view.slotLaserSetPowerlockInterval(500);
    view.slotLaserSetAllowExtFeedback(allowed);

    QCOMPARE(!part<QWidget>(view, "powerlockPanel")->isHidden(), panelShown);
    QCOMPARE(!interval->isHidden(), intervalShown);
    QCOMPARE(!part<QLabel>(view, "extFeedbackHeading")->isHidden(), intervalShown);
    // Combo entry 1 and the tick box follow the permission alone, whatever the mode or tick.
    QCOMPARE(combo->isItemVisible(1), allowed);
    QCOMPARE(!f.powerlockTick->isHidden(), allowed);
    // Without permission the interval is set to 0, which the logarithmic scale shows as its
    // lowest value.
    QCOMPARE(interval->value(), allowed ? 500.0 : 10.0);

    // The laser pages' rule does not look at the permission: with mode 1 and the tick set it
    // shows the rows until the next refresh.
    if (!allowed && mode == 1 && ticked) {
        view.slotLaserSetVisibilityState(true);
        QVERIFY(!part<QWidget>(view, "powerlockPanel")->isHidden());
        view.slotLaserSetAllowExtFeedback(false);
        QVERIFY(part<QWidget>(view, "powerlockPanel")->isHidden());
    }
}

// The rate slider has two scales: index 0 shows the repetition rate and index 1 the divider, each
// with its own value and signal.
void TestLisarnViewLaser::repRateScales()
{
    ViewFixture f;
    LisarnView& view = *f.view;
    auto* slider = part<ComboSlider>(view, "repRateSlider");
    QSignalSpy rates(&view, &LisarnView::sigLaserRepRateChanged);
    QSignalSpy dividers(&view, &LisarnView::sigLaserRepRateDividerChanged);
    view.slotLaserSetRepRateRange(0.04, 80);
    view.slotLaserSetRepRateDividerRange(1, 2000);
    view.slotLaserSetRepRate(40);
    view.slotLaserSetRepRateDivider(2);
    // Scale 0 is shown at the start, so the slider displays the rate of 40.
    QCOMPARE(slider->value(), 40.0);

    pickScale(slider, 1);
    QCOMPARE(slider->scaleIndex(), 1);
    // Switching to the divider scale shows the divider set earlier, 2.
    QCOMPARE(slider->value(), 2.0);
    view.slotLaserSetRepRate(20);
    // A rate report arriving while the divider scale is shown leaves the display at 2. It is still
    // kept, since switching back later shows 20.
    QCOMPARE(slider->value(), 2.0);
    // An entry on the divider scale emits only the divider signal, carrying 8.
    PluginFixture::enterValue(slider, 8);
    QCOMPARE(dividers.size(), 1);
    QCOMPARE(dividers.at(0).at(0).toDouble(), 8.0);
    QVERIFY(rates.isEmpty());

    pickScale(slider, 0);
    QCOMPARE(slider->value(), 20.0);
    // An entry on the rate scale emits only the rate signal; the divider count stays at 1.
    PluginFixture::enterValue(slider, 10);
    QCOMPARE(rates.size(), 1);
    QCOMPARE(dividers.size(), 1);

    // Without a pulse picker the heading names the delay; without rate control all goes.
    view.slotLaserSetRepRateSliderVisibility(false);
    QVERIFY(slider->isHidden());
    QCOMPARE(part<QLabel>(view, "repRateHeading")->text(), QStringLiteral("NIM trigger delay"));
    QVERIFY(!part<ComboSlider>(view, "nimDelaySlider")->isHidden());
    // Turning off rate control also hides the heading and the NIM delay slider that replaced the
    // rate slider.
    view.slotLaserSetRepetitionRateVisibility(false);
    QVERIFY(part<QLabel>(view, "repRateHeading")->isHidden());
    QVERIFY(part<ComboSlider>(view, "nimDelaySlider")->isHidden());

    QSignalSpy delays(&view, &LisarnView::sigLaserNimDelayChanged);
    view.slotLaserSetNimDelayRange(0, 9200);
    // Delay values from the laser emit nothing, even with the slider hidden; 25 lies inside the 0
    // to 9200 range, so it is shown as given.
    view.slotLaserSetNimDelay(25);
    QCOMPARE(part<ComboSlider>(view, "nimDelaySlider")->value(), 25.0);
    QVERIFY(delays.isEmpty());
}

void TestLisarnViewLaser::ethernetThroughTheView()
{
    ViewFixture f;
    LisarnView& view = *f.view;
    view.show();
    auto* page = view.findChild<LaserEthernetPage*>();
    QVERIFY(page);
    QSignalSpy assignment(&view, &LisarnView::sigLaserEthernetSystemIPAssignmentChanged);
    QSignalSpy systemIp(&view, &LisarnView::sigLaserEthernetSystemIpChanged);
    QSignalSpy gateway(&view, &LisarnView::sigLaserEthernetGatewayIpChanged);
    QSignalSpy port(&view, &LisarnView::sigLaserEthernetSystemPortChanged);
    QSignalSpy hostname(&view, &LisarnView::sigLaserEthernetSystemHostnameChanged);

    // Showing the network module sends nothing back.
    view.slotLaserSetEthernetIPAssignment(LisarnView::LaserDHCPAddress);
    view.slotLaserSetEthernetHostname(QStringLiteral("<i>laser</i>"));
    view.slotLaserSetEthernetSystemIp(10, 0, 0, 1);
    view.slotLaserSetEthernetSystemPort(502);
    view.slotLaserSetEthernetSubnetIp(255, 255, 255, 0);
    view.slotLaserSetEthernetGatewayIp(10, 0, 0, 254);
    view.slotLaserSetEthernetMacAddress(0xAB, 0x0C, 1, 2, 3, 0xFF);
    QVERIFY(assignment.isEmpty());
    QVERIFY(systemIp.isEmpty() && gateway.isEmpty() && port.isEmpty() && hostname.isEmpty());
    QCOMPARE(page->systemIpEdit()->text(), QStringLiteral("010.000.000.001"));
    QCOMPARE(page->macAddressLabel()->text(), QStringLiteral("AB:0C:01:02:03:FF"));
    QCOMPARE(page->hostnameEdit()->text(), QStringLiteral("<i>laser</i>"));
    // Under DHCP assignment the address fields are read-only.
    QVERIFY(page->systemIpEdit()->isReadOnly());
    QVERIFY(page->gatewayIpEdit()->isReadOnly());

    // The user's pick carries the view's own state type.
    page->ipAssignmentCombo()->setCurrentIndex(0);
    QCOMPARE(assignment.size(), 1);
    // Combo index 0 maps to LaserStaticAddress.
    QCOMPARE(assignment.at(0).at(0).value<LisarnView::LaserDHCPState>(), LisarnView::LaserStaticAddress);
    // The address fields become editable once the laser reports static assignment.
    view.slotLaserSetEthernetIPAssignment(LisarnView::LaserStaticAddress);
    QVERIFY(!page->systemIpEdit()->isReadOnly());

    typeAndConfirm(page->systemIpEdit(), QStringLiteral("10.0.0.1"));
    QCOMPARE(systemIp.size(), 1);
    // The system IP signal carries four octets; argument 3 is the last one, 1.
    QCOMPARE(systemIp.at(0).at(3).value<uchar>(), uchar(1));
    // A refused entry sends nothing and stays in its field, marked with the reason.
    typeAndConfirm(page->gatewayIpEdit(), QStringLiteral("300.0.0.1"));
    QVERIFY(gateway.isEmpty());
    QCOMPARE(page->gatewayIpEdit()->text(), QStringLiteral("300.0.0.1"));
    QVERIFY(FieldMark::isMarked(page->gatewayIpEdit()));
    // 70000 is above 65535, the largest ushort, and is refused. 8080 is accepted and carried as a
    // ushort.
    typeAndConfirm(page->systemPortEdit(), QStringLiteral("70000"));
    QVERIFY(port.isEmpty());
    QVERIFY(FieldMark::isMarked(page->systemPortEdit()));
    typeAndConfirm(page->systemPortEdit(), QStringLiteral("8080"));
    QCOMPARE(port.size(), 1);
    QCOMPARE(int(port.at(0).at(0).value<ushort>()), 8080);
    typeAndConfirm(page->hostnameEdit(), QStringLiteral("lab"));
    QCOMPARE(hostname.size(), 1);

    // Read-only mode disables the assignment combo and locks the hostname field as well.
    view.slotLaserSetEthernetSettingsReadOnly(true);
    QVERIFY(!page->ipAssignmentCombo()->isEnabled());
    QVERIFY(page->hostnameEdit()->isReadOnly());
}

void TestLisarnViewLaser::refusedAddressGivesWay_data()
{
    // The rows come from the shared Ethernet field helper, so this view is checked against the
    // same cases as elsewhere.
    EthernetFieldChecks::addRows();
}

namespace {

// The view's slot for a read of the field's register, with the device's n-th value.
EthernetFieldChecks::DeviceRead ethernetRead(LisarnView& view)
{
    // n picks the device's n-th value: the port reads 500+n, subnet and gateway read 10.0.0.n, and
    // any other field name is treated as the system IP. uchar(n) wraps at 256, so 257 gives 1. The
    // lambda holds the view by reference, and both callers use it only while their fixture lives.
    return [&view](const QString& field, int n) {
        if (field == QLatin1String("systemPortEdit"))
            view.slotLaserSetEthernetSystemPort(ushort(500 + n));
        else if (field == QLatin1String("subnetIpEdit"))
            view.slotLaserSetEthernetSubnetIp(10, 0, 0, uchar(n));
        else if (field == QLatin1String("gatewayIpEdit"))
            view.slotLaserSetEthernetGatewayIp(10, 0, 0, uchar(n));
        else
            view.slotLaserSetEthernetSystemIp(10, 0, 0, uchar(n));
    };
}

} // namespace

void TestLisarnViewLaser::refusedAddressGivesWay()
{
    ViewFixture f;
    // The helper drives the view's fields and uses the callback whenever it needs the device to
    // report a register value.
    EthernetFieldChecks::refusedEntryGivesWay(f.view.get(), ethernetRead(*f.view));
}

void TestLisarnViewLaser::readsReachTheFocusedField_data()
{
    EthernetFieldChecks::addFocusedFieldRows();
}

void TestLisarnViewLaser::readsReachTheFocusedField()
{
    ViewFixture f;
    EthernetFieldChecks::readsReachTheFocusedField(f.view.get(), ethernetRead(*f.view));
}

void TestLisarnViewLaser::watchdogAndClockThroughTheView()
{
    ViewFixture f;
    LisarnView& view = *f.view;
    view.show();
    auto* watchdog = view.findChild<LaserWatchdogPage*>();
    auto* clock = view.findChild<LaserClockPage*>();
    QVERIFY(watchdog && clock);
    QSignalSpy picks(&view, &LisarnView::sigLaserWatchdogChanged);
    QSignalSpy timeouts(&view, &LisarnView::sigLaserWatchdogTimeoutChanged);
    QSignalSpy clockClicks(&view, &LisarnView::sigLaserClockButtonClicked);

    // The laser reports its watchdog on with 10 s: nothing goes back.
    view.slotLaserSetWatchdog(1);
    view.slotLaserSetWatchdogTimeout(10);
    QCOMPARE(watchdog->watchdogCombo()->currentIndex(), 1);
    QCOMPARE(watchdog->timeoutEdit()->text(), QStringLiteral("10"));
    QVERIFY(picks.isEmpty() && timeouts.isEmpty());

    // Every user pick emits, even one returning to the reported value: 0 then 1 gives two signals,
    // the second carrying 1.
    watchdog->watchdogCombo()->setCurrentIndex(0);
    watchdog->watchdogCombo()->setCurrentIndex(1);
    QCOMPARE(picks.size(), 2);
    QCOMPARE(picks.at(1).at(0).toInt(), 1);
    // A typed timeout of 12.9 is sent as 12, so the fraction is dropped, not rounded.
    typeAndConfirm(watchdog->timeoutEdit(), QStringLiteral("12.9"));
    QCOMPARE(timeouts.size(), 1);
    QCOMPARE(timeouts.at(0).at(0).toInt(), 12);

    // Day, month and a two-digit year are shown as dd/MM/yyyy, so (5, 3, 24) becomes "05/03/2024".
    // Time fields are zero-padded the same way.
    view.slotLaserSetDate(5, 3, 24);
    view.slotLaserSetTime(9, 5, 0);
    QCOMPARE(clock->dateEdit()->text(), QStringLiteral("05/03/2024"));
    QCOMPARE(clock->timeEdit()->text(), QStringLiteral("09:05:00"));
    // Clicking the set clock button emits the view's signal once.
    clock->setClockButton()->click();
    QCOMPARE(clockClicks.size(), 1);
}

// QTEST_MAIN creates the application object and runs each private slot as a test. The moc include
// supplies the Q_OBJECT code for the class declared in this file.
QTEST_MAIN(TestLisarnViewLaser)
#include "tst_lisarnviewlaser.moc"
