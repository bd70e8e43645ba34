// The FS-10 laser end to end: the built plug-in against its simulated laser (main board at 1,
// timing board at 2, Ethernet module at 3). Factory, start-up with its module search, the state
// machine's frames, status texts, power and rate writes, the pulse stretcher, and the stored
// configurations shared by two lasers.
#include "devicedata.h"
#include "dhextension.h"
#include "dhsettings.h"
#include "indicator.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "marvoplugininterface.h"
#include "pluginfixture.h"
#include "simbus.h"
#include "simdevice.h"
#include "talvexfs10ext.h"
#include "talvexfs10remotecontrol.h"
#include "talvextpsrconfig.h"
#include "viewdriver.h"

#include <QAbstractButton>
#include <QDataStream>
#include <QElapsedTimer>
#include <QPluginLoader>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Serial port name the main laser's simulated bus is added under; the fixture's extension and
// device lookups are keyed on it.
const QString kPort = QStringLiteral("FS-10");
// Port of a second simulated laser, used only by the test where two lasers write the same stored
// configuration list.
const QString kSecondPort = QStringLiteral("FS-10 B");
// Bus address of the laser's main board; state, power, interlock, stretcher and clock registers
// are all read and written here.
constexpr quint8 kMain = 1;
// Bus address of the timing board, which takes the output rate register 0x33 in the simulated
// laser's default module list.
constexpr quint8 kTiming = 2;
// The laser waits this long in mode Normal before its start-up in tests not about that wait.
constexpr int kShortSettleMs = 100;

// A register read as the bus delivers it, straight into a read slot of the extension.
bool deliverRead(QObject* ext, const char* slot, const QByteArray& data, bool requested = false)
{
    // Calls the named read slot directly with a null register, a successful raw read and the given
    // bytes. It returns false only when the slot with this exact signature cannot be found. The
    // requested flag marks a read that was asked for rather than polled, which some slots treat
    // differently.
    return QMetaObject::invokeMethod(ext, slot, Q_ARG(KVRegister*, nullptr),
                                     Q_ARG(RegGetStatusTypes, RegGetSuccessful), Q_ARG(RegDataTypes, RegDataRaw),
                                     Q_ARG(QByteArray, data), Q_ARG(quint32, 0), Q_ARG(bool, requested));
}

// Settings key under which the extension keeps its stored pulse stretcher configurations. It is
// built from the extension id for index 1, so every laser's extension resolves to the same key.
QString configsKey()
{
    return DHExtension::extSettingsGroup(TalvexFS10Ext::buildExtensionId().extensionId(1))
           + QStringLiteral("/tpsrConfigs");
}

// Returns the extension's messages with the first nine characters of each line dropped, so tests
// compare only the text after them.
QStringList messagesAfterTime(DHExtension* ext)
{
    QStringList out;
    for (const QString& line : ext->extGetMessages())
        out.append(line.mid(9));
    return out;
}

} // namespace

// Runs the built plug-in against a simulated laser for each test. The plug-in is loaded once, the
// fixture is rebuilt per test by start(), and settings are cleared before each test.
class TestTalvexFS10Ext : public QObject
{
    Q_OBJECT

private slots:
    // Loads the plug-in once for all tests; a failed load stops the run with the loader's error
    // text.
    void initTestCase();
    // Gives every test empty settings and a fresh owner for the configuration records it creates.
    void init();
    // Destroys the fixture and record owner before checking connection warnings, so a failing
    // check still leaves nothing running for the next test.
    void cleanup();

    void factory_data();
    void factory();
    void startsAfterTheSettleTime();
    void moduleSearch_data();
    void moduleSearch();
    void stateMachineFrames_data();
    void stateMachineFrames();
    void tuningButtonState_data();
    void tuningButtonState();
    void panelBeforeAnyRead();
    void statusTexts();
    void powerAndRateWrites_data();
    void powerAndRateWrites();
    void powerForOtherModules();
    void rateSteps_data();
    void rateSteps();
    void stretcher();
    void factoryRestore_data();
    void factoryRestore();
    void clockBetweenTheAccessWords_data();
    void clockBetweenTheAccessWords();
    void storedConfigurationFormat();
    void twoLasersKeepBothConfigurations();

private:
    // Runs the set; the laser's settle time is cut to kShortSettleMs unless fullSettle.
    bool start(const std::function<void(SimBus*)>& adjust = {}, bool waitForReady = true, bool fullSettle = false);
    // Extension created for the main board on the given port, or null before the fixture has one.
    DHExtension* ext(const QString& port = kPort) const { return fixture->extension(port, kMain); }
    // Simulated device at the given address on the main port; the default is the main board.
    SimDevice* sim(quint8 address = kMain) const { return fixture->simDevice(kPort, address); }
    // Sets the state the device reports and waits until the extension has read it.
    bool reportState(quint8 state);

    // Keeps the plug-in library loaded for the whole run, so the interface pointer stays valid
    // between tests.
    QPluginLoader loader;
    // Interface of the loaded plug-in, used for the factory tests and for creating extensions
    // without a bus.
    MarvoPluginInterface* plugin = nullptr;
    // Per-test simulated set, built by start() or directly by a test and dropped in cleanup().
    std::unique_ptr<PluginFixture> fixture;
    // Owns the records a test hands the extension, as the view does; outlives the fixture.
    std::unique_ptr<QObject> recordOwner;
};

void TestTalvexFS10Ext::initTestCase()
{
    // Points settings at a location of the test's own before anything reads them.
    PluginFixture::isolateSettings();
    // Indicator::Color must be a registered meta type for the QSignalSpy on setInterlockIndicator
    // to record its arguments.
    qRegisterMetaType<Indicator::Color>("Indicator::Color");
    // The plug-in file path comes from a build definition, so the test runs against the library
    // that was just built.
    loader.setFileName(QStringLiteral(TALVEXFS10_PLUGIN_FILE));
    QObject* instance = loader.instance();
    QVERIFY2(instance, qPrintable(loader.errorString()));
    // The loaded instance must implement the plug-in interface; otherwise every later test would
    // dereference a null plugin.
    plugin = qobject_cast<MarvoPluginInterface*>(instance);
    QVERIFY(plugin);
}

void TestTalvexFS10Ext::init()
{
    // Clears stored configurations and any stored unlock word left by an earlier test.
    PluginFixture::clearSettings();
    // A new owner per test, so records a test hands to the extension are deleted together after
    // the fixture is gone.
    recordOwner = std::make_unique<QObject>();
}

void TestTalvexFS10Ext::cleanup()
{
    // Warnings are read before the fixture is destroyed, because destroying it discards them.
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    recordOwner.reset();
    // Checked last: a failing QVERIFY returns at once, and the resets above must already have
    // happened.
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

bool TestTalvexFS10Ext::start(const std::function<void(SimBus*)>& adjust, bool waitForReady, bool fullSettle)
{
    // Each call builds a new fixture, so a test that calls start() gets a freshly simulated laser
    // with the register values from the JSON description.
    fixture = std::make_unique<PluginFixture>(QStringLiteral(TALVEXFS10_PLUGIN_FILE));
    // Null when the simulated description cannot be loaded; the test then fails before anything
    // connects.
    SimBus* bus = fixture->addSimulatedBus(kPort, QStringLiteral("talvexfs10.json"));
    if (!bus)
        return false;
    // The adjust callback changes simulated registers or adds devices before the extension's
    // start-up reads them.
    if (adjust)
        adjust(bus);
    // A test that expects start-up to fail shortens the fixture's wait for the ready state, so it
    // does not sit through the full timeout.
    if (!waitForReady)
        fixture->shortenReadyWait();
    // The settle time is cut before the extension starts up: the connection's start-up waits for
    // it to become ready.
    if (!fullSettle)
        fixture->whenExtensionExists(kPort, kMain,
                                     [](DHExtension* e) { e->setProperty("settleDelayMs", kShortSettleMs); });
    // Opens the connection on every simulated bus; from here the extension starts its module
    // search and settle wait.
    if (!fixture->connectAll())
        return false;
    // Ready alone is not enough: the main control must also be enabled, which the extension does
    // after its start-up reads. Without waitForReady this returns true as soon as the connection
    // is up.
    return !waitForReady || QTest::qWaitFor([this] {
        DHExtension* e = ext();
        return e && e->extIsReady() && e->extMainControl && e->extMainControl->isEnabled();
    }, HALVIO_TEST_WAIT_MS);
}

bool TestTalvexFS10Ext::reportState(quint8 state)
{
    // Created before the register changes, so the emission caused by the read below cannot be
    // missed.
    QSignalSpy spy(ext(), SIGNAL(setCurrentFSMState(uchar)));
    // Register 0x9D holds the state machine state the extension reports through
    // setCurrentFSMState.
    sim()->setRegister(0x9D, QByteArray(1, char(state)));
    // A polled register reports only a value that changed: the state the device had already (the
    // simulator starts in 3) may have been reported before the spy was there. A read asked for is
    // reported whatever it reads.
    KVRegister* reg = KVHandler::registerGet(fixture->deviceItem(kPort, kMain)->deviceKVDevice(), 0x9D);
    // Queued, so the request runs in the register's own event loop turn rather than inside this
    // call.
    if (!reg || !QMetaObject::invokeMethod(reg, "setReadRequest", Qt::QueuedConnection))
        return false;
    // Waits for the last reported state to be the one asked for; an earlier emission of another
    // state does not count.
    return QTest::qWaitFor([&] { return !spy.isEmpty() && spy.last().at(0).value<uchar>() == state; }, HALVIO_TEST_WAIT_MS);
}

// ---- Factory ----------------------------------------------------------------------------------

void TestTalvexFS10Ext::factory_data()
{
    // Whether the extension id string is passed in lower case, which the factory must refuse.
    QTest::addColumn<bool>("lowerCase");
    QTest::newRow("own identifier") << false;
    QTest::newRow("lower case") << true;
}

void TestTalvexFS10Ext::factory()
{
    QFETCH(bool, lowerCase);
    const QList<DHExtensionId> ids = plugin->extensionIds();
    // The plug-in offers exactly one extension type, with no child ids.
    QCOMPARE(ids.size(), 1);
    const DHExtensionId id = ids.first();
    QCOMPARE(id.type, 3);
    QCOMPARE(id.name, QStringLiteral("Talvex FS-10 Extension"));
    QCOMPARE(id.libraryFile, QStringLiteral("TalvexFS10Plugin.dll"));
    QVERIFY(id.children.isEmpty());
    // The same arguments with the second value changed from 0 to 1 must not match, so that value
    // takes part in the match.
    QVERIFY(id.extensionMatches(0x0085, 0, 7, 0x1234));
    QVERIFY(!id.extensionMatches(0x0085, 1, 7, 0x1234));

    const QString text = id.extensionId(1);
    // Every collaborator is null: the factory must be able to build the extension from its id
    // alone.
    std::unique_ptr<DHExtension> created(plugin->createExtension(lowerCase ? text.toLower() : text, nullptr,
                                                                 nullptr, nullptr, nullptr, nullptr, nullptr,
                                                                 nullptr));
    // The id lookup is case-sensitive, so a lower-case id yields no extension.
    QCOMPARE(bool(created), !lowerCase);
    QVERIFY(plugin->releaseNotes().startsWith(QStringLiteral("TalvexFS10 plugin release notes\r\n    1.0.0")));
}

// ---- Start-up ---------------------------------------------------------------------------------

void TestTalvexFS10Ext::startsAfterTheSettleTime()
{
    // Full settle time here, to measure the real wait before ready.
    QVERIFY(start({}, true, true));
    DHExtension* e = ext();
    QVERIFY(e->extGetMessages().isEmpty());
    // After start-up the device's user area shows the laser's name.
    QCOMPARE(fixture->deviceItem(kPort, kMain)->deviceKVDevice()->deviceUserArea(), QStringLiteral("FS-10"));
    // The sub-modules hang under the laser.
    QCOMPARE(fixture->deviceItem(kPort, kTiming)->dhParent(SelectorChain),
             static_cast<DHDataItem*>(fixture->deviceItem(kPort, kMain)));

    // Leaving mode 3 drops the ready state at once; back in mode 3 it returns after the settle time.
    QSignalSpy ready(e, SIGNAL(sigExtReadyChanged(bool)));
    // Direct call with old mode Normal and new mode Timeout, as the device would report leaving
    // mode Normal.
    QVERIFY(QMetaObject::invokeMethod(e, "onDeviceModeChanged", Q_ARG(KVDevice*, nullptr),
                                      Q_ARG(DevModes, DevModeNormal), Q_ARG(DevModes, DevModeTimeout),
                                      Q_ARG(DevErrors, DevErrors(0))));
    // Ready drops in the same call, with exactly one signal and no wait.
    QCOMPARE(ready.size(), 1);
    QCOMPARE(ready.last().at(0).toBool(), false);
    // The main control may be disabled through the event loop, so a short wait is allowed.
    QVERIFY(!e->extMainControl->isEnabled() || QTest::qWaitFor([e] { return !e->extMainControl->isEnabled(); }, 1000));
    QElapsedTimer back;
    // Mode returns to Normal; the timer starts right after, so the measured time covers only the
    // settle wait.
    QVERIFY(QMetaObject::invokeMethod(e, "onDeviceModeChanged", Q_ARG(KVDevice*, nullptr),
                                      Q_ARG(DevModes, DevModeTimeout), Q_ARG(DevModes, DevModeNormal),
                                      Q_ARG(DevErrors, DevErrors(0))));
    back.start();
    // The wait must exceed the 2000 ms settle time; HALVIO_TEST_WAIT_MS is the fixture's common
    // upper bound.
    QVERIFY(QTest::qWaitFor([e] { return e->extIsReady(); }, HALVIO_TEST_WAIT_MS));
    // The first turn (every 500 ms) after 2000 ms; one late turn is allowed for a loaded machine.
    QVERIFY2(back.elapsed() >= 2000 && back.elapsed() <= 3000, qPrintable(QString::number(back.elapsed())));
    // Exactly one more ready signal: the drop and the return, nothing repeated in between.
    QCOMPARE(ready.size(), 2);
    QVERIFY(e->extMainControl->isEnabled());
}

void TestTalvexFS10Ext::moduleSearch_data()
{
    // Bytes put into register 0x73, the list of sub-module addresses the extension searches.
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("secondTimingBoard");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("message");

    // Addresses 2, 3 and 5; nothing answers at 5, yet start-up goes on with one message because
    // the timing board at 2 is found.
    QTest::newRow("listed address without device") << hexBytes("020305") << false << true
                                                   << "Unable to read module type on address 5";
    // Only address 3: no module of type 0x007F is present, so the extension never becomes ready.
    QTest::newRow("no timing board") << hexBytes("03") << false << false
                                     << "Unable to detect the \"Ultra-Fast Timing Board\" module 0x007F";
    // Addresses 4, 2 and 3 with a second timing board at 4; no message is expected.
    QTest::newRow("two timing boards") << hexBytes("040203") << true << true << QString();
}

void TestTalvexFS10Ext::moduleSearch()
{
    QFETCH(QByteArray, list);
    QFETCH(bool, secondTimingBoard);
    QFETCH(bool, ready);
    QFETCH(QString, message);

    QVERIFY(start([&](SimBus* bus) {
        bus->device(kMain)->setRegister(0x73, list);
        if (secondTimingBoard) {
            // Second timing board of type 0x007F at address 4, with the registers the extension
            // reads from the board at 2 copied over.
            QSharedPointer<SimDevice> board = bus->addDevice(4, 0x007F);
            for (const quint8 id : {0xBA, 0x33, 0xBC, 0xBD, 0x34})
                board->setRegister(id, bus->device(kTiming)->registerValue(id));
        }
    }, ready));
    DHExtension* e = ext();
    if (ready) {
        if (message.isEmpty())
            QVERIFY(e->extGetMessages().isEmpty());
        else
            QCOMPARE(messagesAfterTime(e), QStringList{message});
        // The output rate goes to the lower timing board.
        fixture->clearFrames();
        // 50 kHz goes out as 50000 Hz, a 32-bit little-endian value: 0x0000C350 is written as 50
        // C3 00 00.
        QVERIFY(QMetaObject::invokeMethod(e, "slotOutPrrSetChanged_kHz", Q_ARG(double, 50.0)));
        QTRY_COMPARE(fixture->writes(kPort, kTiming, 0x33), QList<QByteArray>{hexBytes("50C30000")});
        // The board at 4 gets nothing, even though it was listed first in 0x73.
        QVERIFY(fixture->writes(kPort, 4, 0x33).isEmpty());
    } else {
        // Every turn tries again and says why.
        QTRY_VERIFY(e->extGetMessages().size() >= 3);
        // Each retry repeats the same message.
        for (const QString& line : messagesAfterTime(e))
            QCOMPARE(line, message);
        QVERIFY(!e->extIsReady());
        QVERIFY(!e->extMainControl->isEnabled());
    }
}

// ---- State machine ----------------------------------------------------------------------------

void TestTalvexFS10Ext::stateMachineFrames_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("slot");
    // Argument of -1 means the slot is called without a bool.
    QTest::addColumn<int>("argument"); // -1: none
    // Empty means no frame may be written to register 0x30 at all.
    QTest::addColumn<QByteArray>("written"); // empty: nothing
    // Whether the slot must raise the auto-calibration warning instead of writing.
    QTest::addColumn<bool>("prompt");

    // Output off in states 6 and 8 writes 05, the same byte the laser-on row writes in state 3.
    QTest::newRow("output off in 6") << 6 << QByteArray("outEnableChanged") << 0 << hexBytes("05") << false;
    QTest::newRow("output off in 8") << 8 << QByteArray("outEnableChanged") << 0 << hexBytes("05") << false;
    // Output off in state 3 writes nothing.
    QTest::newRow("output off in 3") << 3 << QByteArray("outEnableChanged") << 0 << QByteArray() << false;
    QTest::newRow("output on in 3") << 3 << QByteArray("outEnableChanged") << 1 << hexBytes("06") << false;
    QTest::newRow("laser on") << 3 << QByteArray("laserOnChanged") << 1 << hexBytes("05") << false;
    QTest::newRow("tuning in 8 ends it") << 8 << QByteArray("slotTPSR_handleAutoOptimze") << 1 << hexBytes("06")
                                         << false;
    // Tuning in state 6 raises the warning and writes nothing until a confirmation arrives; the
    // Cancel answer makes sure nothing follows.
    QTest::newRow("tuning in 6 asks") << 6 << QByteArray("slotTPSR_handleAutoOptimze") << 1 << QByteArray()
                                      << true;
    // The confirmation slot writes 08 directly.
    QTest::newRow("confirmation") << 6 << QByteArray("slotAutoCalibrationConfirmed") << -1 << hexBytes("08")
                                  << false;
}

void TestTalvexFS10Ext::stateMachineFrames()
{
    QFETCH(int, state);
    QFETCH(QByteArray, slot);
    QFETCH(int, argument);
    QFETCH(QByteArray, written);
    QFETCH(bool, prompt);

    QVERIFY(start());
    // The extension must have seen the row's state before the slot runs, because the frame it
    // writes depends on that state.
    QVERIFY(reportState(quint8(state)));
    QSignalSpy warning(ext(), SIGNAL(sigShowAutoCalibrationWarning()));
    // Drops the frames of start-up and of the state read, so only what the slot writes is
    // compared.
    fixture->clearFrames();
    // The view asks the user; the answer here is Cancel.
    if (prompt)
        answerNextModal(QStringLiteral("Cancel"));
    if (argument < 0)
        QVERIFY(QMetaObject::invokeMethod(ext(), slot.constData()));
    else
        QVERIFY(QMetaObject::invokeMethod(ext(), slot.constData(), Q_ARG(bool, argument != 0)));
    // The warning is emitted inside the call, so its count is checked without waiting.
    QCOMPARE(warning.size(), prompt ? 1 : 0);
    if (written.isEmpty()) {
        // Rows that write nothing wait 800 ms, long enough for a queued write to reach the bus.
        QTest::qWait(800);
        QVERIFY(fixture->writes(kPort, kMain, 0x30).isEmpty());
    } else {
        // Exactly one frame: the slot must not also write a second value.
        QTRY_COMPARE(fixture->writes(kPort, kMain, 0x30), QList<QByteArray>{written});
    }
}

void TestTalvexFS10Ext::tuningButtonState_data()
{
    QTest::addColumn<int>("state");
    // Whether bit 20 of register 0x66 is set; read little-endian, the third byte 0x10 is bit 20.
    QTest::addColumn<bool>("bit20");
    // Button state from sigTPSRbuttonState: 0 off, 1 blinking, 2 lit, going by the row names.
    QTest::addColumn<int>("button");
    QTest::newRow("8, bit 20 clear: blinking") << 8 << false << 1;
    QTest::newRow("8, bit 20 set: lit") << 8 << true << 2;
    QTest::newRow("6: off") << 6 << true << 0;
}

void TestTalvexFS10Ext::tuningButtonState()
{
    QFETCH(int, state);
    QFETCH(bool, bit20);
    QFETCH(int, button);
    QVERIFY(start());
    QSignalSpy spy(ext(), SIGNAL(sigTPSRbuttonState(int)));
    // Register 0x66 is set before the state, so the state read already finds the right bit.
    sim()->setRegister(0x66, hexBytes(bit20 ? "00181000" : "00180000"));
    QVERIFY(reportState(quint8(state)));
    // Compares the last emission, because the button may be reported several times during
    // start-up.
    QTRY_VERIFY(!spy.isEmpty() && spy.last().at(0).toInt() == button);
    // The simulated laser lights the lamp by itself some time after state 8 was asked for.
    if (state == 8 && !bit20) {
        // Asks for state 8 again; the simulated laser then sets bit 20 by itself after a while.
        QVERIFY(QMetaObject::invokeMethod(ext(), "slotAutoCalibrationConfirmed"));
        QTRY_VERIFY(spy.last().at(0).toInt() == 2);
    }
}

void TestTalvexFS10Ext::panelBeforeAnyRead()
{
    // Built without a bus or device, so the panel has received no register read.
    std::unique_ptr<DHExtension> created(plugin->createExtension(
        TalvexFS10Ext::buildExtensionId().extensionId(1), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr));
    QVERIFY(created);
    std::unique_ptr<QWidget> panel(created->extRemoteControl());
    // The remote control widget must be a LaserOperatingPanel, or the power getters cannot be
    // checked.
    auto* remote = qobject_cast<LaserOperatingPanel*>(panel.get());
    QVERIFY(remote);
    // With no read yet, all three power values start at 0.
    QCOMPARE(remote->getMeasuredLaserPower(), 0.0);
    QCOMPARE(remote->getSetpointLaserPower(), 0.0);
    QCOMPARE(remote->getSetpointLaserPowerMax(), 0.0);
    // State 0: every button disabled.
    const QList<QAbstractButton*> buttons = panel->findChildren<QAbstractButton*>();
    QVERIFY(!buttons.isEmpty());
    // The failure message names the button that is enabled.
    for (QAbstractButton* b : buttons)
        QVERIFY2(!b->isEnabled(), qPrintable(b->text()));
}

// ---- Status -----------------------------------------------------------------------------------

void TestTalvexFS10Ext::statusTexts()
{
    QVERIFY(start());
    QObject* e = ext();
    QSignalSpy text(e, SIGNAL(setStatusText(QString)));
    QSignalSpy cleared(e, SIGNAL(sigClearSubModuleErrors()));
    QSignalSpy moduleErrors(e, SIGNAL(sigSubModuleError(uchar,uchar)));
    // Calls the error code slot directly with a null device; returns whether the slot was found.
    const auto errorCode = [e](int code) {
        return QMetaObject::invokeMethod(e, "onDeviceErrorCodeChanged", Q_ARG(KVDevice*, nullptr),
                                         Q_ARG(quint16, quint16(code)));
    };

    // Code 5 has a named text, and a code other than 16 clears the sub-module errors once.
    QVERIFY(errorCode(5));
    QCOMPARE(text.last().at(0).toString(), QStringLiteral("Error code 5: Watchdog"));
    QCOMPARE(cleared.size(), 1);
    // Code 57 has no name, so the text carries the number alone.
    QVERIFY(errorCode(57));
    QCOMPARE(text.last().at(0).toString(), QStringLiteral("Error code 57"));

    // 16 asks for the module error bytes instead of clearing them.
    sim()->setRegister(0x71, hexBytes("00030007"));
    cleared.clear();
    // Code 16 does not clear at once; the errors are cleared by the read it starts.
    QVERIFY(errorCode(16));
    QCOMPARE(text.last().at(0).toString(), QStringLiteral("Error code 16: Module error present"));
    QCOMPARE(cleared.size(), 0);
    // The module errors come from a bus read, so they arrive later.
    QTRY_COMPARE(moduleErrors.size(), 2);
    // Cleared by that read before the two errors are emitted, so the view does not keep old
    // errors.
    QVERIFY(!cleared.isEmpty()); // by the module-error read, before the errors
    QCOMPARE(moduleErrors.at(0), (QList<QVariant>{QVariant::fromValue(uchar(1)), QVariant::fromValue(uchar(3))}));
    QCOMPARE(moduleErrors.at(1), (QList<QVariant>{QVariant::fromValue(uchar(3)), QVariant::fromValue(uchar(7))}));

    // A code with another high byte still counts as an error: the interlock keeps off the line.
    QVERIFY(errorCode(0x0105));
    QCOMPARE(text.last().at(0).toString(), QStringLiteral("Error code 5: Watchdog"));
    text.clear();
    // An interlock value other than zero while an error code is set leaves the status text alone.
    QVERIFY(deliverRead(e, "onRegInterlockRead", hexBytes("0100")));
    QVERIFY(text.isEmpty());

    // Code 0 clears the error, so interlock reads may write the status line again.
    QVERIFY(errorCode(0));
    // Set up after the error is cleared, so only the lamp of the next interlock read is recorded.
    QSignalSpy lamp(e, SIGNAL(setInterlockIndicator(Indicator::Color,bool)));
    QVERIFY(deliverRead(e, "onRegInterlockRead", hexBytes("07FF")));
    QCOMPARE(text.last().at(0).toString(), QStringLiteral("Interlock: Relay contact failure"));
    QCOMPARE(lamp.last().at(0).toUInt(), quint32(Indicator::Red));
    QVERIFY(deliverRead(e, "onRegInterlockRead", hexBytes("0300")));
    // A value without a named text is shown as hex with four digits.
    QCOMPARE(text.last().at(0).toString(), QStringLiteral("iLockStatus: 0x0003"));
    // One byte is not an interlock value.
    text.clear();
    // Fewer than two bytes: the slot returns before changing the text.
    QVERIFY(deliverRead(e, "onRegInterlockRead", hexBytes("02")));
    QVERIFY(text.isEmpty());
}

// ---- Power and rates --------------------------------------------------------------------------

void TestTalvexFS10Ext::powerAndRateWrites_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("reg");
    // Empty means the value must be refused and nothing written.
    QTest::addColumn<QByteArray>("written"); // empty: refused

    // 37.46 % is 374.6 tenths of a percent, rounded to 375 = 0x0177, little-endian 77 01.
    QTest::newRow("37.46 %") << QByteArray("slotOutPowerSetChanged_Percent") << 37.46 << 1 << 0x3D << hexBytes("7701");
    // 2.5 W is 2500 mW = 0x09C4.
    QTest::newRow("2.5 W") << QByteArray("slotAmpPowerSetChanged_W") << 2.5 << 1 << 0x2A << hexBytes("C409");
    // 1.25 MHz is 1250 kHz = 0x04E2.
    QTest::newRow("1.25 MHz") << QByteArray("slotAmpPrrSetChanged_MHz") << 1.25 << 1 << 0x21 << hexBytes("E204");
    // 125.5 kHz is 125500 Hz = 0x0001EA3C, four bytes to the timing board.
    QTest::newRow("125.5 kHz") << QByteArray("slotOutPrrSetChanged_kHz") << 125.5 << 2 << 0x33
                               << hexBytes("3CEA0100");
    // 70 W is 70000 mW, more than a 16-bit register holds, so nothing is written.
    QTest::newRow("70 W does not fit") << QByteArray("slotAmpPowerSetChanged_W") << 70.0 << 1 << 0x2A << QByteArray();
    QTest::newRow("negative percent") << QByteArray("slotOutPowerSetChanged_Percent") << -1.0 << 1 << 0x3D
                                      << QByteArray();
}

void TestTalvexFS10Ext::powerAndRateWrites()
{
    QFETCH(QByteArray, slot);
    QFETCH(double, value);
    QFETCH(int, address);
    QFETCH(int, reg);
    QFETCH(QByteArray, written);
    QVERIFY(start());
    fixture->clearFrames();
    QVERIFY(QMetaObject::invokeMethod(ext(), slot.constData(), Q_ARG(double, value)));
    if (written.isEmpty()) {
        // As in the state machine rows, 800 ms is long enough for any queued write to appear.
        QTest::qWait(800);
        QVERIFY(fixture->writes(kPort, quint8(address), quint8(reg)).isEmpty());
    } else {
        // Exactly one write: the converted value is written once.
        QTRY_COMPARE(fixture->writes(kPort, quint8(address), quint8(reg)), QList<QByteArray>{written});
    }
}

void TestTalvexFS10Ext::powerForOtherModules()
{
    // The simulated laser holds 0x3D = 500 (50 %) and 0x2A = 4000 mW, its range 0 to 5000 mW.
    QVERIFY(start());
    // The panel is created after ready, so its values come only from the reads that follow.
    std::unique_ptr<QWidget> panel(ext()->extRemoteControl());
    auto* remote = qobject_cast<LaserOperatingPanel*>(panel.get());
    QVERIFY(remote);
    // The values come with the start-up reads that follow ready.
    QTRY_COMPARE(remote->getSetpointLaserPower(), 2.0);
    // The upper end of the 0 to 5000 mW range, shown as 5.0 W.
    QTRY_COMPARE(remote->getSetpointLaserPowerMax(), 5.0);
    // The measured power reads as 2.0 W in the simulated laser as well.
    QTRY_COMPARE(remote->getMeasuredLaserPower(), 2.0);
}

void TestTalvexFS10Ext::rateSteps_data()
{
    QTest::addColumn<int>("upper");
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("first");
    // 40000 over 10000 gives four steps, 40/4, 40/3, 40/2 and 40/1 MHz, so the first is 10.0 and
    // the last 40.0.
    QTest::newRow("40000 / 10000 kHz") << 40000 << 10000 << 4 << 10.0;
    // A lower limit above the upper one gives an empty list.
    QTest::newRow("lower above upper") << 5000 << 6000 << 0 << 0.0;
    // A lower limit of 0 would need unbounded steps, so the count stops at MaxPrrSteps.
    QTest::newRow("lower limit 0 is bounded") << 40000 << 0 << TalvexFS10Ext::MaxPrrSteps << 0.04;
}

void TestTalvexFS10Ext::rateSteps()
{
    QFETCH(int, upper);
    QFETCH(int, lower);
    QFETCH(int, count);
    QFETCH(double, first);
    // Static: runs on the given limits without a device.
    const QList<double> steps = TalvexFS10Ext::prrSteps(quint16(upper), quint16(lower));
    QCOMPARE(steps.size(), count);
    if (count == 0)
        return;
    QCOMPARE(steps.first(), first);
    // The last step is always the upper limit itself, converted from kHz to MHz.
    QCOMPARE(steps.last(), upper / 1000.0);
    // 40/3 is the only step that is not exact in decimal, so it is compared as the same quotient.
    if (count == 4)
        QCOMPARE(steps.at(1), 40.0 / 3);
}

// ---- Pulse stretcher --------------------------------------------------------------------------

void TestTalvexFS10Ext::stretcher()
{
    QVERIFY(start());
    QObject* e = ext();
    QSignalSpy d2(e, SIGNAL(setTPSR_D2_SetPointValue(double)));
    // A requested read reaches the view, a polled one only the stored value.
    QVERIFY(deliverRead(e, "onRegTPSR_D2_SetPointRead", hexBytes("38FF"), false));
    QVERIFY(d2.isEmpty());
    QVERIFY(deliverRead(e, "onRegTPSR_D2_SetPointRead", hexBytes("38FF"), true));
    // The same bytes, requested this time, are sent on as -20.0.
    QCOMPARE(d2.last().at(0).toDouble(), -20.0);

    fixture->clearFrames();
    // WL at -99.9 stepped down by 0.5 stops at -100.
    QVERIFY(QMetaObject::invokeMethod(e, "stretcher_WL_ValueChanged", Q_ARG(double, -99.9)));
    // -99.9 becomes -999 tenths = 0xFC19, little-endian 19 FC.
    QTRY_COMPARE(fixture->writes(kPort, kMain, 0x25), QList<QByteArray>{hexBytes("19FC")});
    QVERIFY(QMetaObject::invokeMethod(e, "stretcher_WL_DeltaChanged", Q_ARG(double, 0.5)));
    QVERIFY(QMetaObject::invokeMethod(e, "stretcher_WL_SubClicked"));
    // -99.9 minus 0.5 would be -100.4; the write stops at -1000 tenths = 0xFC18.
    QTRY_COMPARE(fixture->writes(kPort, kMain, 0x25), (QList<QByteArray>{hexBytes("19FC"), hexBytes("18FC")}));
    // A typed D2 is where the next step starts.
    // A typed D2 is where the next step starts (the device's set point is 1.5 until it takes the
    // typed value; a write still queued is replaced by the newer one).
    QVERIFY(QMetaObject::invokeMethod(e, "stretcher_D2_ValueChanged", Q_ARG(double, 12.34)));
    QVERIFY(QMetaObject::invokeMethod(e, "stretcher_D2_AddClicked"));
    // The expected value is summed in single precision, as the row's comment says: the step starts
    // from the typed 12.34.
    QCOMPARE(d2.last().at(0).toDouble(), double(12.34f + 0.1f));
    // The final value 12.44 is written as 124 tenths = 0x007C.
    QTRY_VERIFY(!fixture->writes(kPort, kMain, 0x22).isEmpty()
                && fixture->writes(kPort, kMain, 0x22).last() == hexBytes("7C00"));
    // The typed 12.34 (123 = 0x7B) may also reach the bus if it was sent before the step replaced
    // it; nothing else may.
    for (const QByteArray& written : fixture->writes(kPort, kMain, 0x22))
        QVERIFY(written == hexBytes("7B00") || written == hexBytes("7C00"));
}

void TestTalvexFS10Ext::factoryRestore_data()
{
    QTest::addColumn<QByteArray>("rate");
    QTest::addColumn<QList<QByteArray>>("written");
    // The simulated laser's set A: 1.5, -2.0, 0.5, 1.0; set B: 2.5, -3.0, 0.8, -1.0.
    QTest::newRow("999 kHz: set A") << hexBytes("E703")
                                    << QList<QByteArray>{hexBytes("0F00"), hexBytes("ECFF"), hexBytes("0500"),
                                                         hexBytes("0A00")};
    // 1000 kHz in 0x21 selects set B: 25, -30, 8 and -10 in tenths.
    QTest::newRow("1000 kHz: set B") << hexBytes("E803")
                                     << QList<QByteArray>{hexBytes("1900"), hexBytes("E2FF"), hexBytes("0800"),
                                                          hexBytes("F6FF")};
}

void TestTalvexFS10Ext::factoryRestore()
{
    QFETCH(QByteArray, rate);
    QFETCH(QList<QByteArray>, written);
    // The laser itself holds the rate, so that a read still under way after the start-up brings
    // the same value as the one handed over here.
    QVERIFY(start([&](SimBus* bus) { bus->device(kMain)->setRegister(0x21, rate); }));
    // The factory sets come with the reads of 0x52 to 0x59 that follow the start-up: each asked
    // a second time means its first answer is in.
    const auto factorySetsRead = [this] {
        // Read counts per register of the main board since the fixture was built.
        const QMap<quint8, int> reads = fixture->reads(kPort, kMain);
        for (quint8 id = 0x52; id <= 0x59; ++id) {
            if (reads.value(id) < 2)
                return false;
        }
        return true;
    };
    // Both reads of every factory register must have happened, or the restore could use a set not
    // yet read.
    QTRY_VERIFY(factorySetsRead());
    // Lets the last answer be handled before the frames are cleared.
    QTest::qWait(50);
    fixture->clearFrames();
    // Delivers the rate as a read, so the extension's stored rate is the row's value whatever read
    // came before.
    QVERIFY(deliverRead(ext(), "onRegAom1PrrSet", rate));
    QVERIFY(QMetaObject::invokeMethod(ext(), "slotTPSR_restoreFactoryConfig"));
    for (int i = 0; i < 4; ++i)
        QTRY_COMPARE(fixture->writes(kPort, kMain, quint8(0x22 + i)), QList<QByteArray>{written.at(i)});
}

// ---- Clock ------------------------------------------------------------------------------------

void TestTalvexFS10Ext::clockBetweenTheAccessWords_data()
{
    // Empty means no word is stored, and the extension uses its own.
    QTest::addColumn<QString>("storedUnlockWord"); // empty: the built-in word
    QTest::addColumn<bool>("granted");
    QTest::newRow("our words") << QString() << true;
    QTest::newRow("a word the laser refuses") << QStringLiteral("Abcd") << false;
}

void TestTalvexFS10Ext::clockBetweenTheAccessWords()
{
    QFETCH(QString, storedUnlockWord);
    QFETCH(bool, granted);
    if (!storedUnlockWord.isEmpty())
        DHSettings().setValue(QStringLiteral("TalvexFS10/AccessUnlockWord"), storedUnlockWord);
    QVERIFY(start());
    fixture->clearFrames();
    const QDateTime before = QDateTime::currentDateTime();
    // The clock exchange completes inside this call: the frames are read right after, with no
    // wait.
    QVERIFY(QMetaObject::invokeMethod(ext(), "clockButtonClicked"));

    QStringList frames;
    // Only the access word register 0x63 and the time register 0x83 on the main board are kept.
    for (const QString& line : fixture->allWrites(kPort)) {
        if (line.startsWith(QLatin1String("1:63=")) || line.startsWith(QLatin1String("1:83=")))
            frames.append(line);
    }
    // Granted: a word, the time and a closing word. Refused: the two words with no time between.
    QCOMPARE(frames.size(), granted ? 3 : 2);
    // 5 characters of address and register plus 8 hex digits: each access word frame carries 4
    // bytes.
    QVERIFY(frames.first().startsWith(QLatin1String("1:63=")) && frames.first().size() == 13);
    QVERIFY(frames.last().startsWith(QLatin1String("1:63=")) && frames.last().size() == 13);
    if (granted) {
        // Second, minute, hour, day, month, year - 2000 of the computer's clock.
        const QByteArray time = QByteArray::fromHex(frames.at(1).mid(5).toLatin1());
        QCOMPARE(time.size(), 6);
        const QDateTime written(QDate(2000 + quint8(time[5]), quint8(time[4]), quint8(time[3])),
                                QTime(quint8(time[2]), quint8(time[1]), quint8(time[0])));
        // Within 5 seconds of the computer's clock taken just before the click.
        QVERIFY2(qAbs(written.secsTo(before)) <= 5, qPrintable(written.toString()));
    }
    // The words stay out of every log line.
    for (const QString& line : fixture->appLogLines()) {
        QVERIFY(!line.contains(QLatin1String("Tq5w")) && !line.contains(QLatin1String("Rn8c")));
        QVERIFY(!line.contains(QLatin1String("54713577"), Qt::CaseInsensitive));
    }
}

// ---- Stored configurations --------------------------------------------------------------------

void TestTalvexFS10Ext::storedConfigurationFormat()
{
    QVERIFY(start());
    QObject& owner = *recordOwner;
    // Each value is shown with one decimal: 1.26 becomes 1.3 and 0.24 becomes 0.2.
    QCOMPARE(TalvexTPSRConfig(QStringLiteral("A1"), 42, 1.26, 0.5, 0.24, 0.0).label(),
             QStringLiteral("A1 (SN42 - D2: 1.3 | D3: 0.5 | D4: 0.2 | WL: 0.0)"));
    // The record is owned by recordOwner, so it outlives the extension's use.
    auto* config = new TalvexTPSRConfig(QStringLiteral("A1"), 42, 1.0, 0.5, 0.25, 0.0, &owner);
    QVERIFY(QMetaObject::invokeMethod(ext(), "slotTPSR_newConfig", Q_ARG(TalvexTPSRConfig*, config)));
    const QByteArray stored = DHSettings().value(configsKey()).toByteArray();
    // QDataStream form: count 1, then "A1" as 4 bytes of UTF-16, serial 42 = 0x002A, and the
    // doubles 1.0, 0.5, 0.25 and 0.0.
    QCOMPARE(stored.toHex(), QByteArray("00000001"
                                        "00000004"
                                        "00410031"
                                        "002a"
                                        "3ff0000000000000"
                                        "3fe0000000000000"
                                        "3fd0000000000000"
                                        "0000000000000000"));

    // A damaged value that announces more records than it holds gives the records it has.
    QByteArray damaged = stored;
    // The fourth byte is the low byte of the record count, so the count now reads 5.
    damaged[3] = 5;
    TalvexTPSRConfigCollection read;
    QDataStream stream(&damaged, QIODevice::ReadOnly);
    // Reading stops when the data ends, keeping the one complete record.
    stream >> read;
    QCOMPARE(read.configs.size(), 1);
    QCOMPARE(read.configs.first()->name, QStringLiteral("A1"));
    QCOMPARE(read.configs.first()->serial, quint16(42));
    // The read records have no parent, so the test deletes them.
    qDeleteAll(read.configs);
}

void TestTalvexFS10Ext::twoLasersKeepBothConfigurations()
{
    // Built here rather than through start(): two buses from the same description, and the full
    // settle time.
    fixture = std::make_unique<PluginFixture>(QStringLiteral(TALVEXFS10_PLUGIN_FILE));
    QVERIFY(fixture->addSimulatedBus(kPort, QStringLiteral("talvexfs10.json")));
    QVERIFY(fixture->addSimulatedBus(kSecondPort, QStringLiteral("talvexfs10.json")));
    QVERIFY(fixture->connectAll());
    // Both lasers must be ready before either writes the shared list.
    QVERIFY(QTest::qWaitFor([this] {
        return ext(kPort) && ext(kPort)->extIsReady() && ext(kSecondPort) && ext(kSecondPort)->extIsReady();
    }, HALVIO_TEST_WAIT_MS));

    QObject& owner = *recordOwner;
    auto* first = new TalvexTPSRConfig(QStringLiteral("first"), 1, 1.0, 2.0, 3.0, 4.0, &owner);
    auto* second = new TalvexTPSRConfig(QStringLiteral("second"), 2, -1.0, -2.0, -3.0, -4.0, &owner);
    // Each extension reads the stored list again before it adds, so the second write keeps the
    // first record.
    QVERIFY(QMetaObject::invokeMethod(ext(kPort), "slotTPSR_newConfig", Q_ARG(TalvexTPSRConfig*, first)));
    QVERIFY(QMetaObject::invokeMethod(ext(kSecondPort), "slotTPSR_newConfig", Q_ARG(TalvexTPSRConfig*, second)));

    // Reads the shared key back; both lasers use the same key, as configsKey() shows.
    const auto storedNames = [] {
        QByteArray stored = DHSettings().value(configsKey()).toByteArray();
        TalvexTPSRConfigCollection read;
        QDataStream stream(&stored, QIODevice::ReadOnly);
        stream >> read;
        QStringList names;
        for (const TalvexTPSRConfig* c : qAsConst(read.configs))
            names.append(c->name);
        qDeleteAll(read.configs);
        return names;
    };
    QCOMPARE(storedNames(), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));

    // The first laser deletes its record, matched by its fields in the list it reads again.
    TalvexTPSRConfig copy(QStringLiteral("second"), 2, -1.0, -2.0, -3.0, -4.0);
    // A new record with the first one's fields: it is found by comparing fields, not by pointer.
    auto* doomed = new TalvexTPSRConfig(QStringLiteral("first"), 1, 1.0, 2.0, 3.0, 4.0);
    QVERIFY(QMetaObject::invokeMethod(ext(kPort), "slotTPSR_delConfig", Q_ARG(TalvexTPSRConfig*, doomed)));
    QCOMPARE(storedNames(), QStringList{QStringLiteral("second")});
    // The second record still has its fields after the first laser's delete.
    QVERIFY(copy.sameAs(*second));
}

QTEST_MAIN(TestTalvexFS10Ext)
#include "tst_talvexfs10ext.moc"
