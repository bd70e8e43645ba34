// The Lisarn extension's control view on the simulator: built once inside the main control,
// given the values the extension holds without anything written back, wired to the extension
// in both directions, and the tunable filter run through it end to end.

#include "lisarnext.h"
#include "lisarnsystemfixture.h"
#include "lisarnview.h"
#include "simdevice.h"

#include "controllerdata.h"
#include "devicedata.h"
#include "guiwidget.h"
#include "comboboxng.h"
#include "combosliderunit.h"
#include "diagnosticrunner.h"
#include "horizontalslider.h"
#include "verticalslider.h"
#include "kvdevice.h"
#include "laserethernetpage.h"
#include "laserwatchdogpage.h"
#include "lineedit.h"
#include "lineeditnumber.h"
#include "lisarndatahandler.h"
#include "scriptdata.h"
#include "sequencelistwidget.h"
#include "maincontrolpanel.h"

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QPushButton>
#include <QLabel>
#include <QMetaMethod>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Bus addresses of the simulated modules. openSystem() passes them to the fixture's open(), and
// allWrites() compares frame destinations against them.
constexpr quint8 kBooster = 1;
constexpr quint8 kNetwork = 3;
constexpr quint8 kLaser = 5;
constexpr quint8 kFilter = 15;     // in the combined system
constexpr quint8 kLoneFilter = 1;  // the filter module on its own

// QObject::receivers is protected; its member pointer taken through a class that makes it public
// is an ordinary pointer to QObject's member.
struct ReceiverCount : QObject
{
    using QObject::receivers;
};

// Counts how many connections a signal has on an object, through the string-based
// QObject::receivers. That call expects the signature prefixed with the same code digit the
// SIGNAL() macro adds, so the prefix is built from QSIGNAL_CODE and the normalized signature.
int receiverCount(const QObject* object, const QMetaMethod& signal)
{
    int (QObject::*count)(const char*) const = &ReceiverCount::receivers;
    const QByteArray signature = QByteArray::number(QSIGNAL_CODE) + signal.methodSignature();
    // Returns 0 when nothing is connected, which lets the tests see a connection disappear after
    // its Link is cut.
    return (object->*count)(signature.constData());
}

// One expected connection: its sender and signal, and the disconnection of exactly that pair
// (true when the connection was there).
struct Link
{
    // The emitting object, so the count can be taken on it before and after the cut.
    QObject* sender;
    QMetaMethod signal;
    // Returns QObject::disconnect's result, so a second call on the same pair returns false.
    std::function<bool()> cut;
};

// Signal and slot must share one argument pack Args..., so a pairing whose parameter types differ
// fails to compile instead of passing silently. The lambda captures all four pointers by value, so
// a Link is usable only while its sender and receiver still exist.
template<typename S, typename R, typename... Args>
Link link(S* sender, void (S::*signal)(Args...), R* receiver, void (R::*slot)(Args...))
{
    return {sender, QMetaMethod::fromSignal(signal),
            [=] { return QObject::disconnect(sender, signal, receiver, slot); }};
}

// Every connection expected from the extension into the view. The test checks the count (71) and
// removes each one in turn, so a connection added to the extension must be listed here and the
// count raised.
QList<Link> extensionToView(LisarnExt* e, LisarnView* v)
{
    using E = LisarnExt;
    using V = LisarnView;
    return {
        link(e, &E::setInterlockIndicator, v, &V::setInterlockIndicator),
        link(e, &E::setStatusIndicator, v, &V::setStatusIndicator),
        link(e, &E::setStatusText, v, &V::setStatusText),
        link(e, &E::setFilterMovingIndicator, v, &V::setFilterMovingIndicator),
        link(e, &E::setSerialNumber, v, &V::setSerialNumber),
        link(e, &E::setFirmwareVersion, v, &V::setFirmwareVersion),
        link(e, &E::setUserAreaText, v, &V::setUserAreaText),
        link(e, &E::setWavelengthBandwidthPower, v, &V::setWavelengthBandwidthPower),
        link(e, &E::setWavelengthRange, v, &V::setWavelengthRange),
        link(e, &E::setBandwidthRange, v, &V::setBandwidthRange),
        link(e, &E::setPowerRange, v, &V::setPowerRange),
        link(e, &E::setPowerConfig, v, &V::setPowerConfig),
        link(e, &E::setTotalPower, v, &V::setTotalPower),
        link(e, &E::setFilterPowerRange, v, &V::setFilterPowerRange),
        link(e, &E::setSpectrumPowerRange, v, &V::setSpectrumPowerRange),
        link(e, &E::setSpectrumData, v, &V::setSpectrumData),
        link(e, &E::setSystemInfoView, v, &V::setSystemInfoView),
        link(e, &E::setScriptInfoView, v, &V::setScriptInfoView),
        link(e, &E::setFluorophoreOnOffView, v, &V::setFluorophoreOnOffView),
        link(e, &E::setDiagnosticPageVisibility, v, &V::setDiagnosticPageVisibility),
        link(e, &E::setDiagnosticStatus, v, &V::setDiagnosticStatus),
        link(e, &E::setSpectroMeterVisibility, v, &V::setSpectrometerVisibility),
        link(e, &E::setFluorophoreVisibility, v, &V::setFluorophoreVisibilityState),
        link(e, &E::setFluorophoreList, v, &V::setFluorophoreList),
        link(e, &E::setFluorophoreImportFolder, v, &V::setFluorophoreImportFolder),
        link(e, &E::sigScriptFluorophoreShow, v, &V::slotScriptFluorophoreShow),
        link(e, &E::sigScriptFluorophoreHide, v, &V::slotScriptFluorophoreHide),
        link(e, &E::sigScriptFluorophoreHideAll, v, &V::slotScriptFluorophoreHideAll),
        link(e, &E::setScriptExecutionStatus, v, &V::setScriptExecutionStatus),
        link(e, &E::setScriptEditButtonStatus, v, &V::setScriptEditButtonStatus),
        link(e, &E::setScriptExecButtonStatus, v, &V::setScriptExecButtonStatus),
        link(e, &E::setSequenceScriptBankId, v, &V::setSequenceScriptBankId),
        link(e, &E::setSequenceScriptBankStatus, v, &V::setSequenceScriptBankStatus),
        link(e, &E::setSequenceFoldername, v, &V::setSequenceFoldername),
        link(e, &E::setSequenceCountVariable, v, &V::setSequenceCountVariable),
        link(e, &E::setChartSaveFilterType, v, &V::setChartSaveFilterType),
        link(e, &E::setChartSaveFoldername, v, &V::setChartSaveFoldername),
        link(e, &E::sigLaserSetVisibilityState, v, &V::slotLaserSetVisibilityState),
        link(e, &E::sigLaserSetRepRateSliderVisibility, v, &V::slotLaserSetRepRateSliderVisibility),
        link(e, &E::sigLaserSetRepetitionRateVisibility, v, &V::slotLaserSetRepetitionRateVisibility),
        link(e, &E::sigLaserSetOperatingMode, v, &V::slotLaserSetOperatingMode),
        link(e, &E::sigLaserSetAllowExtFeedback, v, &V::slotLaserSetAllowExtFeedback),
        link(e, &E::sigLaserSetPower, v, &V::slotLaserSetPower),
        link(e, &E::sigLaserSetPowerRange, v, &V::slotLaserSetPowerRange),
        link(e, &E::sigLaserSetRepRate, v, &V::slotLaserSetRepRate),
        link(e, &E::sigLaserSetRepRateRange, v, &V::slotLaserSetRepRateRange),
        link(e, &E::sigLaserSetRepRateDivider, v, &V::slotLaserSetRepRateDivider),
        link(e, &E::sigLaserSetRepRateDividerRange, v, &V::slotLaserSetRepRateDividerRange),
        link(e, &E::sigLaserSetRepRateDividerSteps, v, &V::slotLaserSetRepRateDividerSteps),
        link(e, &E::sigLaserSetRepRateSteps, v, &V::slotLaserSetRepRateSteps),
        link(e, &E::sigLaserSetNimDelay, v, &V::slotLaserSetNimDelay),
        link(e, &E::sigLaserSetNimDelayRange, v, &V::slotLaserSetNimDelayRange),
        link(e, &E::sigLaserSetNimDelaySteps, v, &V::slotLaserSetNimDelaySteps),
        link(e, &E::sigLaserSetInterlockResetButtonVisible, v, &V::slotLaserSetInterlockResetButtonVisible),
        link(e, &E::sigLaserSetResetButtonVisible, v, &V::slotLaserSetResetButtonVisible),
        link(e, &E::sigLaserSetPowerlockIndicator, v, &V::slotLaserSetPowerlockIndicator),
        link(e, &E::sigLaserSetPowerlockFeedback, v, &V::slotLaserSetPowerlockFeedback),
        link(e, &E::sigLaserSetEthernetIPAssignment, v, &V::slotLaserSetEthernetIPAssignment),
        link(e, &E::sigLaserSetEthernetHostname, v, &V::slotLaserSetEthernetHostname),
        link(e, &E::sigLaserSetEthernetSystemIp, v, &V::slotLaserSetEthernetSystemIp),
        link(e, &E::sigLaserSetEthernetSystemPort, v, &V::slotLaserSetEthernetSystemPort),
        link(e, &E::sigLaserSetEthernetSubnetIp, v, &V::slotLaserSetEthernetSubnetIp),
        link(e, &E::sigLaserSetEthernetGatewayIp, v, &V::slotLaserSetEthernetGatewayIp),
        link(e, &E::sigLaserSetEthernetMacAddress, v, &V::slotLaserSetEthernetMacAddress),
        link(e, &E::sigLaserSetEthernetSettingsReadOnly, v, &V::slotLaserSetEthernetSettingsReadOnly),
        link(e, &E::sigLaserSetPowerlockInterval, v, &V::slotLaserSetPowerlockInterval),
        link(e, &E::sigLaserSetWatchdog, v, &V::slotLaserSetWatchdog),
        link(e, &E::sigLaserSetWatchdogTimeout, v, &V::slotLaserSetWatchdogTimeout),
        link(e, &E::sigLaserSetDate, v, &V::slotLaserSetDate),
        link(e, &E::sigLaserSetTime, v, &V::slotLaserSetTime),
        link(e, &E::sigLaserSetPowerlockView, v, &V::slotLaserSetPowerlockView),
    };
}

// Every connection expected from the view back into the extension (36 in all). The test also calls
// it on a view that is not wired to any extension, to learn how many connections the view makes to
// its own signals.
QList<Link> viewToExtension(LisarnView* v, LisarnExt* e)
{
    using E = LisarnExt;
    using V = LisarnView;
    // Order matters here: both calls in the test build their lists from this one function, so
    // index i names the same signal in each list.
    return {
        link(v, &V::sigWavelengthBandwidthPowerChanged, e, &E::centerBandwidthPowerChanged),
        link(v, &V::sigPowerConfigChanged, e, &E::powerConfigChanged),
        link(v, &V::sigSystemInfoViewChanged, e, &E::systemInfoViewChanged),
        link(v, &V::sigScriptInfoViewChanged, e, &E::scriptInfoViewChanged),
        link(v, &V::sigFluorophoreOnOffViewChanged, e, &E::fluorophoreOnOffViewChanged),
        link(v, &V::sigUserAreaChanged, e, &E::userAreaChanged),
        link(v, &V::sigSpectrometerVisibilityChanged, e, &E::priSpectrometerVisibilityChanged),
        link(v, &V::sigFluorophoreVisibilityStateChanged, e, &E::fluorophoreVisibilityStateChanged),
        link(v, &V::sigFluorophoreListChanged, e, &E::fluorophoreListChanged),
        link(v, &V::sigFluorophoreImportFolderChanged, e, &E::fluorophoreImportFolderChanged),
        link(v, &V::sigScriptEditButtonClicked, e, &E::priScriptEditButtonClicked),
        link(v, &V::sigScriptExecuteButtonClicked, e, &E::priScriptExecuteButtonClicked),
        link(v, &V::sigScriptInitBank, e, &E::priScriptInitBank),
        link(v, &V::sigSequenceCloseShutter, e, &E::priSequenceCloseShutter),
        link(v, &V::sigSequenceScriptBankIdChanged, e, &E::priSequenceScriptBankIdChanged),
        link(v, &V::sigSequenceFoldernameChanged, e, &E::priSequenceFoldernameChanged),
        link(v, &V::sigChartSaveFilterTypeChanged, e, &E::priChartSaveFilterTypeChanged),
        link(v, &V::sigChartSaveFoldernameChanged, e, &E::priChartSaveFoldernameChanged),
        link(v, &V::sigLaserOperatingModeChanged, e, &E::priLaserOperatingModeChanged),
        link(v, &V::sigLaserPowerChanged, e, &E::priLaserPowerChanged),
        link(v, &V::sigLaserRepRateChanged, e, &E::priLaserRepRateChanged),
        link(v, &V::sigLaserRepRateDividerChanged, e, &E::priLaserRepRateDividerChanged),
        link(v, &V::sigLaserNimDelayChanged, e, &E::priLaserNimDelayChanged),
        link(v, &V::sigLaserInterlockResetClicked, e, &E::priLaserInterlockResetClicked),
        link(v, &V::sigLaserExternPowerLockIntervalChanged, e, &E::priLaserExternPowerLockIntervalChanged),
        link(v, &V::sigLaserWatchdogChanged, e, &E::priLaserWatchdogChanged),
        link(v, &V::sigLaserWatchdogTimeoutChanged, e, &E::priLaserWatchdogTimeoutChanged),
        link(v, &V::sigLaserClockButtonClicked, e, &E::priLaserClockButtonClicked),
        link(v, &V::sigLaserPowerlockViewChanged, e, &E::priLaserPowerlockViewChanged),
        link(v, &V::sigLaserResetClicked, e, &E::priLaserResetClicked),
        link(v, &V::sigLaserEthernetSystemIPAssignmentChanged, e, &E::priLaserEthernetSystemIPAssignmentChanged),
        link(v, &V::sigLaserEthernetSystemHostnameChanged, e, &E::priLaserEthernetSystemHostnameChanged),
        link(v, &V::sigLaserEthernetSystemIpChanged, e, &E::priLaserEthernetSystemIpChanged),
        link(v, &V::sigLaserEthernetSystemPortChanged, e, &E::priLaserEthernetSystemPortChanged),
        link(v, &V::sigLaserEthernetSubnetIpChanged, e, &E::priLaserEthernetSubnetIpChanged),
        link(v, &V::sigLaserEthernetGatewayIpChanged, e, &E::priLaserEthernetGatewayIpChanged),
    };
}

} // namespace

// Each test opens its own simulated system, then builds a panel and an extension on the filter's
// item, so no test depends on what an earlier one left behind.
class TstLisarnExtView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs after each test function, including failed ones, and undoes everything openSystem() set
    // up.
    void cleanup();

    void viewBuiltOnceAndWiredBothWays();
    void startupWritesNothing();
    void pagesOffered_data();
    void pagesOffered();
    void nonDeviceItemGetsNoView();
    void macAddressReachesView();
    void viewChoicesKeptAsSettings();
    void watchdogAndNetworkShownWithoutWrites();
    void loopCountHeardBeforeTheViewReachesIt();
    // Last: the tunable filter run through the view on the combined system.
    void tunableFilterEndToEnd();

private:
    // Opens the combined system, or the filter module alone; the filter's firmware version
    // number is set first when given.
    bool openSystem(bool combined, int firmwareVersion = -1);
    // Starts the extension and waits for it to report ready.
    bool startReady();
    // Returns the view inside the extension's main control, or null before one exists.
    LisarnView* view() const;
    // Writes since the mark, as "address register data".
    QList<QByteArray> allWrites() const;

    // The simulated bus, its device tree and the recorded frames.
    std::unique_ptr<LisarnSystemFixture> m_sys;
    std::unique_ptr<MainControlPanel> m_panel;
    std::unique_ptr<LisarnExt> m_ext;
    // Bus address of the filter in the system now open. openSystem() sets it. allWrites() and the
    // firmware register write use it.
    quint8 m_filter = kFilter;
};

void TstLisarnExtView::initTestCase()
{
    LisarnSystemFixture::prepareTestProgram();
}

// Teardown runs in reverse order of construction. The extension was built from the panel and from
// the fixture's handler and controller, so it is destroyed before them.
void TstLisarnExtView::cleanup()
{
    m_ext.reset();
    m_panel.reset();
    // m_sys is null when a test failed before openSystem() created it.
    if (m_sys)
        m_sys->close();
    m_sys.reset();
    // Saved view choices and the data handler's database are removed, so the next test starts with
    // none of this test's settings.
    LisarnSystemFixture::clearSettings();
    QFile::remove(LisarnDataHandler::databasePath());
}

// Returns false when loading the configuration or opening the devices fails. m_sys stays set in
// that case, so cleanup() can still close it.
bool TstLisarnExtView::openSystem(bool combined, int firmwareVersion)
{
    m_sys.reset(new LisarnSystemFixture);
    m_filter = combined ? kFilter : kLoneFilter;
    // Passes 1 and 16 for the combined system, and the lone filter's address twice otherwise.
    if (!m_sys->load(QString::fromUtf8(combined ? LISARN_COMBINED_SIM_CONFIG : LISARN_FILTER_SIM_CONFIG),
                     combined ? 1 : m_filter, combined ? 16 : m_filter))
        return false;
    // The default of -1 leaves register 0x64 as the configuration sets it.
    if (firmwareVersion >= 0) {
        QByteArray content;
        // Two bytes, low byte first, followed by the version as text with two decimals. For
        // example, 105 gives 0x69 0x00 and then "1.05"; 300 gives 0x2C 0x01 and then "3.00".
        content.append(char(firmwareVersion & 0xFF)).append(char(firmwareVersion >> 8));
        m_sys->sim(m_filter)->setRegister(0x64, content + QByteArray::number(firmwareVersion / 100.0, 'f', 2));
    }
    // Maps each bus address to the 16-bit value the fixture's open() expects for that module.
    QMap<quint8, quint16> devices{{m_filter, 0x0099}};
    if (combined) {
        devices.insert(kBooster, 0x006A);
        devices.insert(kNetwork, 0x0081);
        devices.insert(kLaser, 0x0088);
    }
    if (!m_sys->open(devices))
        return false;
    if (combined) {
        // The laser's own extension would hang its modules below it.
        DeviceData* laser = m_sys->items.value(kLaser);
        // Moves the booster, network module and filter under the laser's item in the tree, on the
        // fixture's port.
        for (quint8 address : {kBooster, kNetwork, kFilter})
            m_sys->tree->moveDeviceData(m_sys->port, m_sys->items.value(address), laser);
    }
    // The panel and the extension are created only after the simulator is open. The extension gets
    // the filter's data item, and nulls for the other pointers.
    m_panel.reset(new MainControlPanel);
    m_ext.reset(new LisarnExt(nullptr, m_panel.get(), m_sys->fx->handler(), m_sys->controller, nullptr,
                              m_sys->items.value(m_filter), nullptr));
    // A 50 ms main loop lets the extension's loop turn many times within the tests' waits.
    m_ext->extMainLoopTimer->setInterval(50);
    return true;
}

// qWaitFor gives up after 20000 ms and returns false, so a caller's QVERIFY fails instead of
// hanging.
bool TstLisarnExtView::startReady()
{
    m_ext->extStart();
    return QTest::qWaitFor([this] { return m_ext->extIsReady(); }, 20000);
}

LisarnView* TstLisarnExtView::view() const
{
    // findChild searches recursively and returns the first LisarnView it finds under the main
    // control.
    return m_ext && m_ext->extMainControl ? m_ext->extMainControl->findChild<LisarnView*>() : nullptr;
}

QList<QByteArray> TstLisarnExtView::allWrites() const
{
    // Not counted: the index half of indexed transfers (0x8F) and the script runner's breakpoint
    // image (0xF5), which the runner sends on its own whenever its data monitor is switched.
    QList<QByteArray> writes;
    // Only frames recorded since the last setMark() are read. Types from SimMsg::Write upward
    // count, except Data. One entry reads, for example, "5 36 00" for a write of byte 00 to
    // register 0x36 of the module at address 5.
    for (const SimFrameRecord& f : m_sys->fx->bus()->framesSince(m_sys->mark))
        if (f.type >= SimMsg::Write && f.type != SimMsg::Data && f.registerId != 0x8F
            && !(f.destination == m_filter && f.registerId == 0xF5))
            writes.append(QByteArray::number(f.destination) + ' ' + QByteArray::number(f.registerId, 16) + ' '
                          + f.data.toHex());
    // An empty list means the extension sent nothing counted since the mark.
    return writes;
}

// Uses the lone filter, so no laser pages or network reads are involved.
void TstLisarnExtView::viewBuiltOnceAndWiredBothWays()
{
    QVERIFY(openSystem(false));
    // The main control does not exist until the extension is started.
    QVERIFY(!m_ext->extMainControl);
    QVERIFY(startReady());

    // The view sits alone in the main control, which the panel holds hidden until the item is
    // made current; the main control is enabled once the extension is ready.
    auto* mainControl = qobject_cast<GUIWidget*>(m_ext->extMainControl.data());
    QVERIFY(mainControl);
    LisarnView* lisarnView = view();
    QVERIFY(lisarnView);
    // The view is a direct child of the main control, with no widget between them.
    QCOMPARE(lisarnView->parentWidget(), static_cast<QWidget*>(mainControl));
    QVERIFY(lisarnView->remoteControlWidget());
    QTRY_VERIFY(mainControl->isEnabled());
    QVERIFY(m_panel->isAncestorOf(mainControl));
    QVERIFY(mainControl->isHidden());
    DHDataItem::ExtCurrentFlags flags;
    // Making the item current is what shows the main control, and the extension reports this
    // through the flags.
    m_ext->extItemCurrent(SelectorChain, nullptr, flags);
    QVERIFY(flags & DHDataItem::MainControlShown);
    QVERIFY(!mainControl->isHidden());
    // The header shows the module's bus address, "1" for the lone filter.
    QCOMPARE(lisarnView->headerLabel()->text(), QString::number(kLoneFilter));

    // Further turns and calls keep the one view and its one set of connections.
    m_ext->createControlView();
    // A second createControlView() and a loop turn must reuse the widget already built.
    m_ext->extMainLoop();
    QCOMPARE(m_ext->extMainControl.data(), static_cast<QWidget*>(mainControl));
    QCOMPARE(mainControl->findChildren<LisarnView*>().size(), 1);

    // The view's own wiring, as a view of its own has it.
    LisarnView bare(m_ext->uniqueId(), m_ext->settingsPrefix(), m_ext->diagnosticRunner(), m_ext->dataHandler());

    const QList<Link> toView = extensionToView(m_ext.get(), lisarnView);
    const QList<Link> toExtension = viewToExtension(lisarnView, m_ext.get());
    // The counts guard the lists: a link dropped from either list fails here before the loop can
    // miss it.
    QCOMPARE(toView.size(), 71);
    QCOMPARE(toExtension.size(), 36);
    for (const Link& l : toView) {
        const char* name = l.signal.methodSignature().constData();
        // Exactly one receiver on the extension's signal means no other object, such as a second
        // view, is listening to it.
        QVERIFY2(receiverCount(l.sender, l.signal) == 1, name);
        QVERIFY2(l.cut(), name);
        QVERIFY2(receiverCount(l.sender, l.signal) == 0, name);
    }
    const QList<Link> bareSignals = viewToExtension(&bare, m_ext.get());
    // A view signal may also drive the view's own slots, so the expected count is the bare view's
    // own count plus the one link to the extension.
    for (int i = 0; i < toExtension.size(); ++i) {
        const Link& l = toExtension.at(i);
        const int own = receiverCount(&bare, bareSignals.at(i).signal);
        const char* name = l.signal.methodSignature().constData();
        QVERIFY2(receiverCount(l.sender, l.signal) == own + 1, name);
        QVERIFY2(l.cut(), name);
        QVERIFY2(receiverCount(l.sender, l.signal) == own, name);
    }
    // Nothing else joins the two.
    QVERIFY(!QObject::disconnect(m_ext.get(), nullptr, lisarnView, nullptr));
    QVERIFY(!QObject::disconnect(lisarnView, nullptr, m_ext.get(), nullptr));

    // The main control goes with the extension; the pane keeps nothing of it.
    QPointer<QWidget> guard(mainControl);
    m_ext.reset();
    QVERIFY(guard.isNull());
}

void TstLisarnExtView::startupWritesNothing()
{
    // The simulated laser runs its watchdog at 10 s: shown, not rewritten; the network module's
    // settings are shown and not written back either.
    QVERIFY(openSystem(true));
    QSignalSpy watchdog(m_ext.get(), &LisarnExt::sigLaserSetWatchdogTimeout);
    QSignalSpy mac(m_ext.get(), &LisarnExt::sigLaserSetEthernetMacAddress);
    QSignalSpy dhcp(m_ext.get(), &LisarnExt::sigLaserSetEthernetIPAssignment);
    // The mark comes before start, so every frame sent during start-up is counted.
    m_sys->setMark();
    QVERIFY(startReady());
    // Waits until the watchdog time-out, the MAC address and the address assignment have all been
    // pushed toward the view.
    QTRY_VERIFY(!watchdog.isEmpty() && !mac.isEmpty() && !dhcp.isEmpty());
    QCOMPARE(watchdog.last().at(0).toInt(), 10);
    DHDataItem::ExtCurrentFlags flags;
    m_ext->extItemCurrent(SelectorChain, nullptr, flags);
    // Gives the main loop time to turn several times after the item becomes current, so writes
    // caused by showing the view would be caught.
    QTest::qWait(500);
    const QList<QByteArray> writes = allWrites();
    // The failure message lists the writes, in the form built by allWrites().
    QVERIFY2(writes.isEmpty(), writes.join(", ").constData());
}

// Diagnostics depend on firmware only: 104 gives none and 105 or 300 gives them, with or without
// the laser.
void TstLisarnExtView::pagesOffered_data()
{
    QTest::addColumn<bool>("combined");
    QTest::addColumn<int>("firmware");
    QTest::addColumn<bool>("diagnostics");
    QTest::newRow("firmware 104") << false << 104 << false;
    QTest::newRow("firmware 105") << false << 105 << true;
    QTest::newRow("with the laser") << true << 104 << false;
    QTest::newRow("with the laser, firmware 300") << true << 300 << true;
}

void TstLisarnExtView::pagesOffered()
{
    QFETCH(bool, combined);
    QFETCH(int, firmware);
    QFETCH(bool, diagnostics);
    QVERIFY(openSystem(combined, firmware));
    QVERIFY(startReady());
    LisarnView* lisarnView = view();
    QVERIFY(lisarnView);
    // Page access is read from the view after start-up, so the version written by openSystem()
    // must have reached it.
    QCOMPARE(lisarnView->getSettingsPageAccess(LisarnView::DiagnosticsPage), diagnostics);
    // The laser's pages are offered exactly when the laser is part of the system.
    for (int page : {LisarnView::OperatingModePage, LisarnView::EthernetPage, LisarnView::WatchdogPage,
                     LisarnView::ClockPage})
        QCOMPARE(lisarnView->getSettingsPageAccess(page), combined);
    // The view page is offered in every row.
    QVERIFY(lisarnView->getSettingsPageAccess(LisarnView::ViewPage));

    // The NIM delay is offered over the laser's whole range only with the laser.
    ComboSliderUnit* nimDelay = nullptr;
    // The NIM delay control is the unit labelled "ps". If several match, the last one found is
    // used.
    for (ComboSliderUnit* unit : lisarnView->findChildren<ComboSliderUnit*>())
        if (unit->text() == QStringLiteral("ps"))
            nimDelay = unit;
    QVERIFY(nimDelay);
    // With the laser, the range reaches 9200 and runs on a list of 1024 steps. Without it, the
    // maximum is 6 and the list is empty.
    QCOMPARE(nimDelay->maxValue(), combined ? 9200.0 : 6.0);
    QCOMPARE(nimDelay->stepList().size(), combined ? 1024 : 0);

    // The NIM delay of every tap word, as pushed to a view with the laser.
    if (combined) {
        // The list is indexed by tap word, so entry i is the delay for word i. The spacing is
        // uneven: word 1 gives 10 and word 3 gives 25.
        const QList<double> steps = m_ext->nimDelayStepList();
        QCOMPARE(steps.size(), 1024);
        QCOMPARE(steps.at(0), 0.0);
        QCOMPARE(steps.at(1), 10.0);
        QCOMPARE(steps.at(3), 25.0);
        QCOMPARE(steps.at(1023), 9200.0);
    }
}

// The extension is never started here, and createControlView() is called directly.
void TstLisarnExtView::nonDeviceItemGetsNoView()
{
    QVERIFY(openSystem(false));
    // Stands in the panel's main-control slot, so the test can see whether building a view hides
    // what was shown.
    QWidget shown;
    m_panel->showMainControl(&shown, true);
    QVERIFY(!shown.isHidden());

    // The item is swapped for the controller's item only for this one call, then restored, so
    // cleanup works on the device item again.
    DHDataItem* deviceItem = m_ext->extDataItem;
    m_ext->extDataItem = m_sys->tree->dataGetControllerData(m_sys->port);
    QVERIFY(m_ext->extDataItem);
    m_ext->createControlView();
    m_ext->extDataItem = deviceItem;

    // Given a controller item, the extension builds no view, leaves no main control, and still
    // hides what the panel showed.
    QVERIFY(!m_ext->extMainControl);
    QVERIFY(shown.isHidden());
    QVERIFY(m_panel->findChildren<LisarnView*>().isEmpty());
}

void TstLisarnExtView::macAddressReachesView()
{
    QVERIFY(openSystem(true));
    QVERIFY(startReady());
    LisarnView* lisarnView = view();
    QVERIFY(lisarnView);
    QTest::qWait(300); // the network module's own reads come first
    // The extension's signal is emitted directly, so the view's formatting is tested without the
    // simulator. Six bytes become two-digit hex fields joined by colons.
    emit m_ext->sigLaserSetEthernetMacAddress(1, 2, 3, 4, 5, 6);
    bool found = false;
    // Any label in the view may hold the address; the search stops comparing once one matches.
    for (QLabel* label : lisarnView->findChildren<QLabel*>())
        found = found || label->text() == QStringLiteral("01:02:03:04:05:06");
    QVERIFY(found);
}

void TstLisarnExtView::viewChoicesKeptAsSettings()
{
    QVERIFY(openSystem(false));
    QVERIFY(startReady());
    LisarnView* lisarnView = view();
    QVERIFY(lisarnView);
    // Every key read below starts with the extension's settings prefix followed by its unique id.
    const QString base = m_ext->settingsPrefix() + m_ext->uniqueId();

    // A file chosen in the chart's save dialog: first its type, then its folder.
    emit lisarnView->sigChartSaveFilterTypeChanged(QStringLiteral("CSV file (*.csv)"));
    emit lisarnView->sigChartSaveFoldernameChanged(QStringLiteral("/data/charts"));
    emit lisarnView->sigSequenceScriptBankIdChanged(5);
    emit lisarnView->sigSequenceFoldernameChanged(QStringLiteral("/data/sequences"));
    emit lisarnView->sigFluorophoreListChanged({QStringLiteral("GFP"), QStringLiteral("DAPI")});
    // The three flags are checked below, in order, as the excitation, emission and
    // dynamic-emission chart keys.
    emit lisarnView->sigFluorophoreVisibilityStateChanged(false, true, false);
    emit lisarnView->sigSpectrometerVisibilityChanged(false);
    emit lisarnView->sigLaserPowerlockViewChanged(true);
    // Checked without a wait: the bank id reaches the extension while the signal is being emitted.
    QCOMPARE(m_ext->sequenceScriptBankId(), 5);
    // The settings are read only after the extension is destroyed, so the checks hold whether
    // values were written at each change or on destruction.
    m_ext.reset();

    // Reads the INI file in user scope, named by the application's organization and name.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                       QCoreApplication::applicationName());
    QCOMPARE(settings.value(base + "/chartSaveFilterType").toString(), QStringLiteral("CSV file (*.csv)"));
    QCOMPARE(settings.value(base + "/chartSaveFoldername").toString(), QStringLiteral("/data/charts"));
    QCOMPARE(settings.value(base + "/sequenceScriptBankId").toInt(), 5);
    QCOMPARE(settings.value(base + "/sequenceFoldername").toString(), QStringLiteral("/data/sequences"));
    QCOMPARE(settings.value(base + "/fluorophoreNames").toStringList(),
             (QStringList{QStringLiteral("GFP"), QStringLiteral("DAPI")}));
    QCOMPARE(settings.value(base + "/chartShowExcitation").toBool(), false);
    QCOMPARE(settings.value(base + "/chartShowEmission").toBool(), true);
    QCOMPARE(settings.value(base + "/chartDynamicEmission").toBool(), false);
    QCOMPARE(settings.value(base + "/chartShowSpectrometer").toBool(), false);
    QCOMPARE(settings.value(base + "/viewPowerlock").toBool(), true);
}

void TstLisarnExtView::watchdogAndNetworkShownWithoutWrites()
{
    // The simulated laser runs its watchdog at 10 s: the page shows it and nothing is written
    // until the user picks; the network module's settings are shown, not written back.
    QVERIFY(openSystem(true));
    // The mark comes before start-up, so any write during start-up or while values are shown is
    // caught.
    m_sys->setMark();
    QVERIFY(startReady());
    LisarnView* lisarnView = view();
    QVERIFY(lisarnView);
    auto* watchdog = lisarnView->findChild<LaserWatchdogPage*>();
    auto* network = lisarnView->findChild<LaserEthernetPage*>();
    QVERIFY(watchdog && network);
    // Index 1 is the entry for the watchdog on and index 0 is off, as the picks below use them.
    // The on entry is shown because the laser's watchdog is already running.
    QTRY_COMPARE(watchdog->watchdogCombo()->currentIndex(), 1);
    QTRY_COMPARE(watchdog->timeoutEdit()->text(), QStringLiteral("10"));
    QTRY_COMPARE(network->macAddressLabel()->text(), QStringLiteral("00:11:22:33:44:55"));
    QTRY_COMPARE(network->systemIpEdit()->text(), QStringLiteral("192.168.001.010"));
    // The network module's address mode is shown as the static entry.
    QTRY_COMPARE(network->ipAssignmentCombo()->currentIndex(), int(LisarnView::LaserStaticAddress));
    // Waits a little longer, so late writes from the main loop would also appear.
    QTest::qWait(300);
    QCOMPARE(allWrites(), QList<QByteArray>());

    // The user's picks: off, then on again, which asks for the 5 s time-out.
    watchdog->watchdogCombo()->setCurrentIndex(0);
    // Each pick writes laser register 0x36 once.
    QTRY_COMPARE(m_sys->writes(kLaser, 0x36).size(), 1);
    watchdog->watchdogCombo()->setCurrentIndex(1);
    QTRY_COMPARE(m_sys->writes(kLaser, 0x36).size(), 2);
    // Switching back on writes the 5 s time-out (05), not the 10 s value read at start-up.
    QCOMPARE(m_sys->writes(kLaser, 0x36), (QList<QByteArray>{QByteArray::fromHex("00"), QByteArray::fromHex("05")}));
}

void TstLisarnExtView::loopCountHeardBeforeTheViewReachesIt()
{
    QVERIFY(openSystem(false));
    // The module counts the fifth loop of a generated sequence in its user variable 16 (a float
    // at byte 60 of the script variables), and it stays there while the view is built.
    SimDevice* filter = m_sys->sim(m_filter);
    // Register 0xF3 holds the script variables. It must be at least 64 bytes, so the float written
    // at byte 60 fits.
    QByteArray variables = filter->registerValue(0xF3);
    QVERIFY(variables.size() >= 64);
    KVHandler::SetFloat32(variables, 5.0f, 60);
    QSignalSpy counts(m_ext.get(), &LisarnExt::setSequenceCountVariable);
    filter->setRegister(0xF3, variables);
    // The extension reads the count from the module before any view exists, so it must keep the
    // value for the view built later.
    QVERIFY(QTest::qWaitFor([&] { return !counts.isEmpty() && counts.last().at(0).toDouble() == 5.0; },
                            HALVIO_TEST_WAIT_MS));
    // Confirms the count was heard before the view exists, since the extension is not started yet.
    QVERIFY(!view());

    QVERIFY(startReady());
    LisarnView* lisarnView = view();
    QVERIFY(lisarnView);
    SequenceListWidget* list = lisarnView->sequenceList();
    // The list must have a bank chosen, so the running status below refers to it.
    QVERIFY(list && list->sequenceScriptBankId() >= 0);
    // The module reports the sequence's bank running: the Stop button shows the loop.
    lisarnView->setScriptExecutionStatus(list->sequenceScriptBankId(), 3, StateRunning, QStringLiteral("Running"),
                                         QString());
    // The Stop button is found by its "type" property.
    QPushButton* stop = nullptr;
    for (QPushButton* button : list->findChildren<QPushButton*>())
        if (button->property("type").toString() == QLatin1String("exec-stop-button"))
            stop = button;
    QVERIFY(stop);
    // The Stop button's text is the loop count the extension heard before the view existed.
    QCOMPARE(stop->text(), QStringLiteral("5"));
}

void TstLisarnExtView::tunableFilterEndToEnd()
{
    QVERIFY(openSystem(true));
    // The extension's questions and clock reach the sequence builder too.
    LisarnEditorPrompts prompts;
    // A fixed stamp makes the text of a new sequence step known in advance.
    const QDateTime stamp(QDate(2024, 3, 5), QTime(9, 5, 0));
    prompts.currentDateTime = [stamp] { return stamp; };
    // The prompts are set before start, so the sequence builder in the new view uses this clock.
    m_ext->setPrompts(prompts);
    QVERIFY(startReady());
    LisarnView* lisarnView = view();
    QVERIFY(lisarnView);

    // The view appears, with its laser pages.
    m_panel->show();
    DHDataItem::ExtCurrentFlags flags;
    m_ext->extItemCurrent(SelectorChain, nullptr, flags);
    QTRY_VERIFY(lisarnView->isVisible());
    // Relies on the page values running contiguously from the operating-mode page to the clock
    // page, and checks each one.
    for (int page = LisarnView::OperatingModePage; page <= LisarnView::ClockPage; ++page)
        QVERIFY2(lisarnView->getSettingsPageAccess(page), qPrintable(QString::number(page)));

    // The centre slider writes the filter register: 520 nm, the bandwidth unchanged (5 nm).
    HorizontalSlider* centre = lisarnView->centerControl();
    QVERIFY(centre);
    // Waits until the filter's current centre (500) has reached the slider before moving it.
    QTRY_COMPARE(centre->slider->value0(), 500.0);
    // Marks the bus here, so only the slider's write is counted.
    m_sys->setMark();
    centre->changeValue(520.0);
    QTRY_COMPARE(m_sys->writes(kFilter, 0x32).size(), 1);
    // Only the first four bytes are compared, so bytes after them in the write are not checked.
    QCOMPARE(m_sys->writes(kFilter, 0x32).at(0).left(4), QByteArray::fromHex("50143200"));
    // The module's value comes back to the view.
    QTRY_COMPARE(m_sys->sim(kFilter)->registerValue(0x32).left(4), QByteArray::fromHex("50143200"));

    // "Set script" of the sequence builder on bank 2 lands in the module's script array.
    SequenceListWidget* sequence = lisarnView->sequenceList();
    QVERIFY(sequence);
    ComboBoxNG* bankBox = nullptr;
    QPushButton* addStep = nullptr;
    QPushButton* setScript = nullptr;
    // Controls are found by tooltip prefix or by their "type" property, since the list has several
    // of each kind.
    for (ComboBoxNG* box : sequence->findChildren<ComboBoxNG*>())
        if (box->toolTip().startsWith(QStringLiteral("Select destination script bank")))
            bankBox = box;
    for (QPushButton* button : sequence->findChildren<QPushButton*>()) {
        if (button->property("type").toString() == QStringLiteral("step-add-button"))
            addStep = button;
        if (button->property("type").toString() == QStringLiteral("set-script-button"))
            setScript = button;
    }
    QVERIFY(bankBox && addStep && setScript);
    bankBox->setCurrentIndex(2);
    // Checked without a wait, so the bank choice reaches the extension while the index is being
    // set.
    QCOMPARE(m_ext->sequenceScriptBankId(), 2);
    // The new step is stamped with the time from the prompts' clock.
    addStep->click();
    bool stamped = false;
    for (QLabel* label : sequence->findChildren<QLabel*>())
        stamped = stamped || label->text() == QStringLiteral("2024-03-05 09:05:00");
    QVERIFY(stamped);
    QVERIFY(setScript->isEnabled());
    setScript->click();
    const tScriptData first = m_ext->scriptBank(2).storedScript[0];
    QVERIFY(first.command != 0);
    // Bank b starts at element b × MAXLINES of the module's script array, so bank 2's first line
    // is at element 2 × MAXLINES.
    QTRY_COMPARE(m_sys->sim(kFilter)->elements(0xF2, 2 * MAXLINES, 1), ScriptImage::encode(first));

    // A self-test locks the filter controls until it ends.
    m_sys->sim(kFilter)->setRegister(DiagnosticRunner::RegDiagStatus, QByteArray::fromHex("01000000"));
    m_ext->diagnosticRunner()->slotDiagnosticStart();
    QTRY_VERIFY(!centre->isEnabled());
    QVERIFY(!lisarnView->powerControl()->isEnabled());
    // A different status value ends the self-test, and the centre control is enabled again.
    m_sys->sim(kFilter)->setRegister(DiagnosticRunner::RegDiagStatus, QByteArray::fromHex("02000000"));
    QTRY_VERIFY(centre->isEnabled());

    // The settings survive a restart: the sequence bank and a cleared "Script info".
    QCheckBox* scriptInfo = nullptr;
    // The tick is found by its label. It starts checked, so one click clears it.
    for (QCheckBox* tick : lisarnView->findChildren<QCheckBox*>())
        if (tick->text() == QStringLiteral("Script info"))
            scriptInfo = tick;
    QVERIFY(scriptInfo && scriptInfo->isChecked());
    scriptInfo->click();
    QPointer<LisarnView> firstView(lisarnView);
    // Destroying the extension also destroys its view, which the QPointer confirms.
    m_ext.reset();
    QVERIFY(firstView.isNull());
    // A new extension on the same panel and system. Settings are cleared only in cleanup(), so the
    // choices made above are still stored.
    m_ext.reset(new LisarnExt(nullptr, m_panel.get(), m_sys->fx->handler(), m_sys->controller, nullptr,
                              m_sys->items.value(kFilter), nullptr));
    m_ext->extMainLoopTimer->setInterval(50);
    QVERIFY(startReady());
    LisarnView* restarted = view();
    QVERIFY(restarted);
    // The bank chosen before the restart is restored in the new view's sequence list.
    QTRY_COMPARE(restarted->sequenceList()->sequenceScriptBankId(), 2);
    // The cleared "Script info" choice is restored too.
    for (QCheckBox* tick : restarted->findChildren<QCheckBox*>())
        if (tick->text() == QStringLiteral("Script info"))
            QVERIFY(!tick->isChecked());
}

// Creates the application and runs the private slots in declaration order, so
// tunableFilterEndToEnd() runs last. The moc include is needed because the Q_OBJECT class is
// defined in this .cpp file.
QTEST_MAIN(TstLisarnExtView)
#include "tst_lisarnextview.moc"
