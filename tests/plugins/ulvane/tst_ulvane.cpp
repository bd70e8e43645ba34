// The Ulvane XP pulsed laser end to end: the built plug-in against its simulated set (laser at
// 1, THG module at 3). Factory, start-up reads and the sub-module list, repetition-rate list and
// index, set-point writes and their limits, laser-state requests through the operating panel,
// error and interlock texts, and the kept settings.
#include "devicedata.h"
#include "dhextension.h"
#include "dhsettings.h"
#include "indicator.h"
#include "kvdevice.h"
#include "kvtypes.h"
#include "mainview.h"
#include "marvoplugininterface.h"
#include "pluginfixture.h"
#include "simbehaviour.h"
#include "simbus.h"
#include "simdevice.h"
#include "simframe.h"
#include "ulvaneremotecontrol.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QPluginLoader>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Drives the built plug-in against a simulated bus described by ulvane.json, through a fresh
// PluginFixture for each test function. start() builds the fixture and lets a caller change the
// simulated laser before the port opens. It then connects and waits for the extension, and unless
// told not to, for the extension to become ready. The helpers then reach the extension, its view
// and the simulated device on the last port. Tests act by invoking slots by name, changing
// simulated registers or clicking widgets, then check the frames the bus recorded or the texts and
// lamps the view shows. cleanup() tears the fixture down after each row and fails the row if the
// fixture recorded connection warnings.
const QString kNetworkPort = QStringLiteral("Ulvane");
constexpr quint8 kLaser = 1;
constexpr quint8 kThg = 3;
// Matched case-sensitively by the factory: a lower-case copy creates nothing. The same text also
// names the settings group.
const char kIdentifier[] = "AF4F674A1872F37CDE9D301DDF259F42";
const Indicator::Color kRed = 0xFFFF0000u, kGreen = 0xFF95D400u;

// Returns the colour of the named indicator, or 0 when the view has no such indicator, so a
// missing widget fails a colour comparison instead of crashing.
Indicator::Color lamp(QWidget* view, const char* name)
{
    Indicator* indicator = widgetNamed<Indicator>(view, name);
    return indicator ? indicator->color() : 0;
}

// The registers' scales are single-precision: 2000 x 0.001 is 2.0000000949.
bool near(double actual, double expected)
{
    // The 1e-6 tolerance absorbs that single-precision error while still separating values that
    // differ in the third decimal.
    return qAbs(actual - expected) < 1e-6;
}

// Packs each value as four little-endian bytes, the layout the rate-list reads are given here:
// 100000 (0x186A0) becomes a0 86 01 00.
QByteArray le32List(std::initializer_list<quint32> values)
{
    QByteArray data;
    for (quint32 v : values) {
        for (int i = 0; i < 4; ++i)
            data.append(char((v >> (8 * i)) & 0xFF));
    }
    return data;
}

} // namespace

// QtTest runs the private slots in declaration order, calling init before and cleanup after each
// function and each data row. The members below keep the plug-in loaded for the whole run and hold
// the fixture of the current row.
class TestUlvane : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void factoryCreatesByExactIdentifier_data();
    void factoryCreatesByExactIdentifier();
    void startUpHangsTheSubModulesUnderTheLaser();
    void fullModuleListPagesOn_data();
    void fullModuleListPagesOn();
    void emptyParameterSetFailsTheStartUp();
    void stateZeroNeverAsksForTheRates();
    void rateListsAndIndex();
    void setPointWrites_data();
    void setPointWrites();
    void outputEnableFollowsTheRequest_data();
    void outputEnableFollowsTheRequest();
    void secondPanelStartsUpToDate();
    void guardedWrites_data();
    void guardedWrites();
    void errorAndInterlockTexts();
    void settingsAreKept();

    void viewValuesBeforeAndAfterReports_data();
    void viewValuesBeforeAndAfterReports();
    void viewNetworkAndClockPages();
    void networkWritesOverASerialPort();
    void viewDigitalGateAndCommandLine();

private:
    // A fresh fixture on the set, over a network port (or a serial port on a pseudo-terminal);
    // prepare changes the simulated laser before the port opens.
    bool start(const std::function<void(SimDevice*)>& prepare = {}, bool waitForReady = true, bool serial = false);
    // These look things up by the port of the last start(), so they are only meaningful after
    // start() has built a fixture; ext() is null until the extension exists.
    DHExtension* ext() const { return fixture->extension(portName, kLaser); }
    MainView* view() const { return fixture->view(portName, kLaser); }
    SimDevice* laser() const { return fixture->simDevice(portName, kLaser); }
    int readsOf(quint8 reg) const;
    // Waits until the last state the extension reported is this one (a state it reports after
    // start() returned).
    bool waitForState(quint8 state);
    void invokeRead(const char* slot, const QByteArray& data);

    // Keeps the plug-in library loaded; plugin points at its root instance for the whole run.
    QPluginLoader loader;
    MarvoPluginInterface* plugin = nullptr;
    // Rebuilt by each start() and reset by cleanup(). The extension, view and simulated devices
    // are reached through it.
    std::unique_ptr<PluginFixture> fixture;
    // Records each setCurrentFSMState the extension emits after start() attached it.
    std::unique_ptr<QSignalSpy> stateSpy;
    QString portName; // the port of the last start
};

void TestUlvane::initTestCase()
{
    // Isolated once here and cleared in init() before each row, so no row sees settings stored by
    // another.
    PluginFixture::isolateSettings();
    loader.setFileName(QStringLiteral(ULVANE_PLUGIN_FILE));
    QObject* instance = loader.instance();
    QVERIFY2(instance, qPrintable(loader.errorString()));
    plugin = qobject_cast<MarvoPluginInterface*>(instance);
    QVERIFY(plugin);
}

void TestUlvane::init()
{
    PluginFixture::clearSettings();
}

void TestUlvane::cleanup()
{
    // The spy goes first because it is connected to the extension the fixture holds.
    stateSpy.reset();
    // Warnings are taken before the fixture is destroyed and checked only afterwards, so a failing
    // check still frees the fixture.
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

bool TestUlvane::start(const std::function<void(SimDevice*)>& prepare, bool waitForReady, bool serial)
{
    // Each start replaces any previous fixture. The default port name may be replaced when the
    // serial branch opens a pseudo-terminal.
    fixture = std::make_unique<PluginFixture>(QStringLiteral(ULVANE_PLUGIN_FILE));
    portName = kNetworkPort;
    // The serial branch writes the opened pseudo-terminal's name into portName, so later lookups
    // use that port.
    if (serial ? !fixture->addSimulatedBusOnPty(QStringLiteral("ulvane.json"), &portName)
               : !fixture->addSimulatedBus(portName, QStringLiteral("ulvane.json")))
        return false;
    // prepare runs after the bus exists but before connectAll(), so the extension's first reads
    // already see the changed registers.
    if (prepare)
        prepare(laser());
    // A laser that is not meant to become ready holds the start-up hardly at all, and its
    // attempts come in short turns.
    if (!waitForReady)
        fixture->shortenReadyWait();
    if (!fixture->connectAll())
        return false;
    // The extension appears some time after connection; up to 15 s is allowed.
    if (!QTest::qWaitFor([this] { return ext() != nullptr; }, 15000))
        return false;
    // A 100 ms main loop makes failing start-up attempts repeat within the tests' waits.
    if (!waitForReady)
        ext()->extMainLoopTimer->setInterval(100);
    // The spy is attached only now, so states reported before this point are not in it. Tests that
    // need a state change set register 0x01 after start() returns.
    stateSpy = std::make_unique<QSignalSpy>(ext(), SIGNAL(setCurrentFSMState(uchar)));
    // Without waitForReady the start succeeds as soon as the extension exists. Otherwise the
    // extension must report ready and its main control must be enabled.
    return !waitForReady || QTest::qWaitFor([this] {
        DHExtension* e = ext();
        return e && e->extIsReady() && e->extMainControl && e->extMainControl->isEnabled();
    }, 15000);
}

// Counts reads of a register answered at the laser's address, ignoring frames with a bad CRC.
// Tests use it to see whether the extension asked for a register at all.
int TestUlvane::readsOf(quint8 reg) const
{
    int count = 0;
    for (const SimFrameRecord& frame : fixture->bus(portName)->frames()) {
        if (frame.crcOk && frame.type == SimMsg::Read && frame.handledBy == kLaser && frame.registerId == reg)
            ++count;
    }
    return count;
}

bool TestUlvane::waitForState(quint8 state)
{
    return QTest::qWaitFor([this, state] {
        // Only the last reported state counts, so an earlier match followed by another state does
        // not satisfy the wait.
        return !stateSpy->isEmpty() && stateSpy->last().at(0).toUInt() == state;
    }, 5000);
}

void TestUlvane::invokeRead(const char* slot, const QByteArray& data)
{
    // Calls the extension's read-completion slot directly, as if a register read had succeeded
    // with raw data. The register pointer is passed as null and the last two arguments as 0 and
    // true.
    QVERIFY(QMetaObject::invokeMethod(ext(), slot, Q_ARG(KVRegister*, nullptr),
                                      Q_ARG(RegGetStatusTypes, RegGetSuccessful), Q_ARG(RegDataTypes, RegDataRaw),
                                      Q_ARG(QByteArray, data), Q_ARG(quint32, 0), Q_ARG(bool, true)));
}

// ---- Factory ----------------------------------------------------------------------------------

void TestUlvane::factoryCreatesByExactIdentifier_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("creates");
    // Only the exact identifier creates; the same text in lower case and an empty string both give
    // null.
    QTest::newRow("own") << QString::fromLatin1(kIdentifier) << true;
    QTest::newRow("lower case") << QString::fromLatin1(kIdentifier).toLower() << false;
    QTest::newRow("empty") << QString() << false;
}

void TestUlvane::factoryCreatesByExactIdentifier()
{
    QFETCH(QString, id);
    QFETCH(bool, creates);
    // The plug-in offers exactly one extension id, and its identifier, type, single device type
    // and version must match the values checked here.
    const QList<DHExtensionId> ids = plugin->extensionIds();
    QCOMPARE(ids.size(), 1);
    QCOMPARE(ids.first().extensionId(1), QString::fromLatin1(kIdentifier));
    QCOMPARE(ids.first().type, 3);
    QCOMPARE(ids.first().deviceTypes.size(), 1);
    QCOMPARE(ids.first().deviceTypes.first().deviceType, quint16(0x95));
    QCOMPARE(ids.first().version, QStringLiteral("1.0.16.1700"));

    if (creates) {
        // A real device item is needed: the extension asserts it.
        QVERIFY(start({}, false));
        // The test owns the created extension: it is deleted at the end of this branch, before
        // cleanup() resets the fixture whose device item it was given.
        std::unique_ptr<DHExtension> created(plugin->createExtension(id, nullptr, nullptr, fixture->kvHandler(),
                                                                     nullptr, nullptr,
                                                                     fixture->deviceItem(portName, kLaser), nullptr));
        QVERIFY(created);
        QCOMPARE(created->metaObject()->className(), "UlvaneXPExt");
    } else {
        // With an id that does not match, null is expected even though every other argument is
        // null.
        QVERIFY(!plugin->createExtension(id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    }
    // The notes are Latin-1.
    const QString notes = plugin->releaseNotes();
    QVERIFY(notes.startsWith(QStringLiteral("Ulvane XP plug-in release notes")));
    // The degree sign checks that the notes decode to U+00B0 rather than to a broken character.
    QVERIFY2(notes.contains(QStringLiteral("\u00B0C")), qPrintable(notes));
}

// ---- Start-up ---------------------------------------------------------------------------------

void TestUlvane::startUpHangsTheSubModulesUnderTheLaser()
{
    QVERIFY(start());
    // Both items exist once the module list was read. The THG at address 3 hangs under the laser
    // in the selector chain.
    DeviceData* laserItem = fixture->deviceItem(portName, kLaser);
    DeviceData* thgItem = fixture->deviceItem(portName, kThg);
    QVERIFY(laserItem && thgItem);
    // The list names the laser itself at its own address: it never moves under itself.
    QCOMPARE(thgItem->dhParent(SelectorChain), static_cast<DHDataItem*>(laserItem));
    QVERIFY(laserItem->dhParent(SelectorChain) != static_cast<DHDataItem*>(laserItem));
    // No start-up message means no start-up read failed.
    QVERIFY(ext()->extGetMessages().isEmpty());

    // The row names the system; the module's user area is neither used nor written.
    QTRY_COMPARE(laserItem->deviceKVDevice()->deviceUserArea(), QStringLiteral("UXP/UXPS System"));
    QVERIFY(fixture->writes(portName, kLaser, 0x8D).isEmpty());

    // The laser left state 0: the rate list was read and reached the view.
    QTRY_VERIFY(readsOf(0x04) >= 1);
    QTRY_COMPARE(labelNamedText(view(), "outputRepRateValue"), QStringLiteral("200.000 kHz"));
    // Every register the extension uses is in the set: nothing was refused.
    QTest::qWait(1000);
    // The failure message names the refused register in hex.
    for (const SimFrameRecord& frame : fixture->bus(portName)->frames())
        QVERIFY2(frame.replyType != SimMsg::Nack, qPrintable(QString::number(frame.registerId, 16)));
}

void TestUlvane::fullModuleListPagesOn_data()
{
    // Only a module list of exactly 240 bytes makes the extension read register 0x7A; two bytes
    // fewer or more do not.
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("pages");
    QTest::newRow("240 bytes") << 240 << true;
    QTest::newRow("238 bytes") << 238 << false;
    QTest::newRow("242 bytes") << 242 << false;
}

void TestUlvane::fullModuleListPagesOn()
{
    QFETCH(int, size);
    QFETCH(bool, pages);
    QVERIFY(start([size](SimDevice* sim) {
        // A zero-filled list with byte 4 set to 0x8D. In every row the THG still ends up under the
        // laser, whatever the list's size.
        QByteArray list(size, '\0');
        list[4] = char(0x8D);
        sim->setRegister(0x79, list);
        // 0x7A is given 20 zero bytes so that a read of it, when made, is answered.
        sim->setRegister(0x7A, QByteArray(20, '\0'));
    }));
    QCOMPARE(readsOf(0x7A) > 0, pages);
    QCOMPARE(fixture->deviceItem(portName, kThg)->dhParent(SelectorChain),
             static_cast<DHDataItem*>(fixture->deviceItem(portName, kLaser)));
}

void TestUlvane::emptyParameterSetFailsTheStartUp()
{
    // 0x50 answers with no bytes. The laser is not meant to become ready, so start() returns once
    // the extension exists.
    QVERIFY(start([](SimDevice* sim) { sim->setRegister(0x50, QByteArray()); }, false));
    // Two or more messages show the failing read being attempted again, each attempt adding a
    // line.
    QTRY_VERIFY_WITH_TIMEOUT(ext()->extGetMessages().size() >= 2, 15000);
    for (const QString& line : ext()->extGetMessages())
        QCOMPARE(line.mid(9), QStringLiteral("Error reading reg. 0x50 - Register read was successfull"));
    QVERIFY(!ext()->extIsReady());
    // The main control stays disabled while the start-up keeps failing.
    QVERIFY(ext()->extMainControl && !ext()->extMainControl->isEnabled());
}

void TestUlvane::stateZeroNeverAsksForTheRates()
{
    // State register 0x01 reads 0, so the extension has not left state 0.
    QVERIFY(start([](SimDevice* sim) { sim->setRegister(0x01, QByteArray(1, '\0')); }));
    QTest::qWait(1500);
    // After 1.5 s of polling, the rate-list register 0x04 has still not been read.
    QCOMPARE(readsOf(0x04), 0);
    // The first state other than 0 asks for them.
    laser()->setRegister(0x01, hexBytes("03"));
    QTRY_VERIFY(readsOf(0x04) >= 1);
}

// ---- Repetition rate --------------------------------------------------------------------------

void TestUlvane::rateListsAndIndex()
{
    // In state 0 the laser's own list is never read: only the lists given here count.
    QVERIFY(start([](SimDevice* sim) { sim->setRegister(0x01, QByteArray(1, '\0')); }));
    // The spies attach after start(), so they see only the emissions caused by the calls below.
    QSignalSpy steps(ext(), SIGNAL(setRepRateSteps(QList<double>)));
    QSignalSpy dividers(ext(), SIGNAL(setRepRateDividerSteps(QList<double>)));
    QSignalSpy rate(ext(), SIGNAL(setRepRate(double)));
    QSignalSpy divider(ext(), SIGNAL(setRepRateDivider(double)));

    // Zeros are dropped, each with a line; an index without a rate shows nothing.
    QTest::ignoreMessage(QtDebugMsg, "Skipped invalid value 0");
    QTest::ignoreMessage(QtDebugMsg, "Skipped invalid value 0");
    // Rates arrive as 32-bit little-endian values in Hz and are reported divided by 1000: 100000
    // and 200000 give 100 and 200, and each zero is skipped with its own debug line.
    invokeRead("onRegPulseRepRatesRead", le32List({100000, 200000, 0, 0}));
    QCOMPARE(steps.size(), 1);
    QCOMPARE(steps.last().at(0).value<QList<double>>(), (QList<double>{100, 200}));
    // The divider list holds the positions of the kept rates in the raw list, here 0 and 1.
    QCOMPARE(dividers.last().at(0).value<QList<double>>(), (QList<double>{0, 1}));
    rate.clear();
    divider.clear();
    // Index 2 is not among the kept positions, so neither a rate nor a divider is emitted.
    invokeRead("onRegSetpointRepRateRead", hexBytes("02"));
    QVERIFY(rate.isEmpty() && divider.isEmpty());
    // Index 1 maps to the rate 200 and the divider 1.
    invokeRead("onRegSetpointRepRateRead", hexBytes("01"));
    QCOMPARE(rate.size(), 1);
    QCOMPARE(rate.last().at(0).toDouble(), 200.0);
    QCOMPARE(divider.last().at(0).toDouble(), 1.0);

    // A rate not above the last accepted one is dropped: indexes 0 and 2 remain.
    QTest::ignoreMessage(QtDebugMsg, "Skipped invalid value 100000");
    // 200000 is kept at position 0. 100000 is not above it and is skipped. 300000 is kept at
    // position 2.
    invokeRead("onRegPulseRepRatesRead", le32List({200000, 100000, 300000}));
    QCOMPARE(dividers.last().at(0).value<QList<double>>(), (QList<double>{0, 2}));
    fixture->clearFrames();
    // Divider 1 and rate 250 match no kept entry and write nothing. Divider 2 writes its position
    // 02 to 0x35.
    QVERIFY(QMetaObject::invokeMethod(ext(), "repRateDividerChanged", Q_ARG(double, 1.0)));
    QVERIFY(QMetaObject::invokeMethod(ext(), "repRateChanged", Q_ARG(double, 250.0)));
    QVERIFY(QMetaObject::invokeMethod(ext(), "repRateDividerChanged", Q_ARG(double, 2.0)));
    QTRY_COMPARE(fixture->writes(portName, kLaser, 0x35), QList<QByteArray>{hexBytes("02")});
    // The rate 200 is found at position 0, so 00 follows the earlier write.
    QVERIFY(QMetaObject::invokeMethod(ext(), "repRateChanged", Q_ARG(double, 200.0)));
    QTRY_COMPARE(fixture->writes(portName, kLaser, 0x35), (QList<QByteArray>{hexBytes("02"), hexBytes("00")}));
}

// ---- Set points -------------------------------------------------------------------------------

void TestUlvane::setPointWrites_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("reg");
    QTest::addColumn<QByteArray>("written"); // empty: nothing
    // Power goes to 0x20 as a 16-bit little-endian count of 0.001 W. 1.234 W gives 1234 = 0x04d2,
    // sent as d2 04. 10 W gives 10000 = 0x2710.
    QTest::newRow("power 1.234 W") << QByteArray("power_W_Changed") << 1.234 << 0x20 << hexBytes("d204");
    QTest::newRow("power at the maximum") << QByteArray("power_W_Changed") << 10.0 << 0x20 << hexBytes("1027");
    // 65.637 W would be 65637, which does not fit 16 bits; it is refused rather than sent as 101
    // (65637 - 65536).
    QTest::newRow("power above the maximum, not wrapped")
        << QByteArray("power_W_Changed") << 65.637 << 0x20 << QByteArray();
    QTest::newRow("power below the minimum") << QByteArray("power_W_Changed") << 0.05 << 0x20 << QByteArray();
    // The panel's own power slot is held to the same maximum.
    QTest::newRow("panel power above the maximum")
        << QByteArray("laserPowerSetpointChanged") << 10.5 << 0x20 << QByteArray();
    // The division goes to 0x36 as a 32-bit little-endian count with the fraction dropped: 1000.7
    // gives 1000 = 0x3e8.
    QTest::newRow("division") << QByteArray("divisionChanged") << 1000.7 << 0x36 << hexBytes("e8030000");
    QTest::newRow("negative division") << QByteArray("divisionChanged") << -5.0 << 0x36 << QByteArray();
}

void TestUlvane::setPointWrites()
{
    QFETCH(QByteArray, slot);
    QFETCH(double, value);
    QFETCH(int, reg);
    QFETCH(QByteArray, written);
    // cleanup() resets the fixture after each row, so each row builds its own set.
    if (!fixture)
        QVERIFY(start());
    // Frames from the start-up are dropped so that only the slot's write is compared.
    fixture->clearFrames();
    QVERIFY(QMetaObject::invokeMethod(ext(), slot.constData(), Q_ARG(double, value)));
    if (written.isEmpty()) {
        // Rows that expect nothing wait 0.8 s, then require no write to the register at all.
        QTest::qWait(800);
        QVERIFY(fixture->writes(portName, kLaser, quint8(reg)).isEmpty());
    } else {
        QTRY_COMPARE(fixture->writes(portName, kLaser, quint8(reg)), QList<QByteArray>{written});
    }
}

// ---- Operating panel --------------------------------------------------------------------------

void TestUlvane::outputEnableFollowsTheRequest_data()
{
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QByteArray>("written"); // empty: nothing
    // Turning the output off writes 05 to 0x30 only from states 5 and 6, and nothing from states 3
    // and 1. Turning it on from state 3 writes 06.
    QTest::newRow("off at 3") << hexBytes("03") << false << QByteArray();
    QTest::newRow("off at 1") << hexBytes("01") << false << QByteArray();
    QTest::newRow("off at 5") << hexBytes("05") << false << hexBytes("05");
    QTest::newRow("off at 6") << hexBytes("06") << false << hexBytes("05");
    QTest::newRow("on at 3") << hexBytes("03") << true << hexBytes("06");
}

void TestUlvane::outputEnableFollowsTheRequest()
{
    QFETCH(QByteArray, state);
    QFETCH(bool, on);
    QFETCH(QByteArray, written);
    // Starting in state 0 and switching state afterwards makes the new state a report the spy
    // records.
    QVERIFY(start([](SimDevice* sim) { sim->setRegister(0x01, QByteArray(1, '\0')); }));
    laser()->setRegister(0x01, state);
    QVERIFY(waitForState(quint8(state.at(0))));
    fixture->clearFrames();
    // What a click on the view's panel asks for.
    auto* panel = qobject_cast<UlvaneRemoteControl*>(view()->remoteControlWidget());
    QVERIFY(panel);
    // The signal is emitted directly, standing for the panel's own click.
    emit panel->outEnableChanged(on);
    if (written.isEmpty()) {
        QTest::qWait(800);
        QVERIFY(fixture->writes(portName, kLaser, 0x30).isEmpty());
    } else {
        QTRY_COMPARE(fixture->writes(portName, kLaser, 0x30), QList<QByteArray>{written});
        // The simulated laser gets there a little later.
        QVERIFY(waitForState(quint8(written.at(0))));
    }
}

void TestUlvane::secondPanelStartsUpToDate()
{
    QVERIFY(start([](SimDevice* sim) {
        sim->setRegister(0x01, QByteArray(1, '\0'));
        // 0x0E holds 01, read back as dynamic wavelength 1 with the DWLS feature on.
        sim->setRegister(0x0E, hexBytes("01"));
        sim->setRegister(0x05, hexBytes("d007")); // relative power 2000 (50 %)
        // 0x0F starts with 10000 (0x2710), shown as 100.0, so the DWLS set points are read with a
        // 0.01 scale.
        sim->setRegister(0x0F, hexBytes("1027000000000000"));
    }));
    // In state 6 the panel reports emission on.
    laser()->setRegister(0x01, hexBytes("06"));
    QVERIFY(waitForState(6));
    // The view's own panel has every value (the relative power, polled fast, is there by then).
    auto* viewPanel = qobject_cast<UlvaneRemoteControl*>(view()->remoteControlWidget());
    QTRY_VERIFY(viewPanel->getDWLSFeature() && viewPanel->getDynamicWavelength() == 1
                && viewPanel->getSetpointDWLS_IR() == 100.0 && near(viewPanel->getSetpointLaserPower(), 2.0));
    QTest::qWait(300);
    // extRemoteControl() returns a parentless panel distinct from the view's own, so the test owns
    // it and deletes it at the end.
    std::unique_ptr<UlvaneRemoteControl> panel(qobject_cast<UlvaneRemoteControl*>(ext()->extRemoteControl()));
    QVERIFY(panel);
    QVERIFY(panel.get() != view()->remoteControlWidget());
    QVERIFY(!panel->parent());
    QVERIFY(panel->getEmission());
    QVERIFY(panel->getDWLSFeature());
    QCOMPARE(panel->getDynamicWavelength(), uchar(1));
    QCOMPARE(panel->getSetpointDWLS_IR(), 100.0);
    QVERIFY(near(panel->getSetpointLaserPower(), 2.0));
    QVERIFY(near(panel->getSetpointLaserPowerMin(), 0.1));
    QVERIFY(near(panel->getSetpointLaserPowerMax(), 10.0));
    QCOMPARE(panel->getSetpointLaserPowerDec(), 2);
    QCOMPARE(panel->getSetpointLaserPowerUnit(), QStringLiteral("W"));
    QVERIFY(near(panel->getMeasuredLaserPowerMaximum(), 10.0));

    // Wired both ways: its requests reach the laser, the laser's reports reach it.
    fixture->clearFrames();
    panel->slotWriteDWLSSetpoints();
    // The DWLS write sends eight bytes: the set point as read (10000), then 5000 (0x1388), then
    // zeros.
    QTRY_COMPARE(fixture->writes(portName, kLaser, 0x0F), QList<QByteArray>{hexBytes("1027881300000000")});
    // Writing wavelength 4 reaches 0x0E, and the panel's own value follows.
    panel->slotWriteDynamicWavelength(4);
    QTRY_COMPARE(fixture->writes(portName, kLaser, 0x0E), QList<QByteArray>{hexBytes("04")});
    QTRY_COMPARE(panel->getDynamicWavelength(), uchar(4));
    // No set point for a wavelength above 3.
    fixture->clearFrames();
    panel->slotWriteDWLSSetpoints();
    // 1.5 W is written as 1500 = 0x05dc, while the DWLS write is skipped for wavelength 4.
    panel->slotWriteLaserPowerSetpoint(1.5);
    QTRY_COMPARE(fixture->writes(portName, kLaser, 0x20), QList<QByteArray>{hexBytes("dc05")});
    QVERIFY(fixture->writes(portName, kLaser, 0x0F).isEmpty());
    laser()->setRegister(0x01, hexBytes("05"));
    QTRY_VERIFY(!panel->getEmission());
}

// ---- Writes that need access ------------------------------------------------------------------

void TestUlvane::guardedWrites_data()
{
    QTest::addColumn<QByteArray>("slot"); // with one argument when value is set
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("granted");
    // The laser's writes in order, as "register=bytes" (the access words' bytes left out).
    QTest::addColumn<QStringList>("expected");
    const QVariant none;
    // A granted write is framed by an unlock and a relock of 0x63. Switching DWLS on sets 0x31
    // from 00000000 to 00000100.
    QTest::newRow("DWLS on") << QByteArray("dynamicWavelengthFeatureChanged") << QVariant(true) << true
                             << QStringList{"63", "31=00000100", "63"};
    // When the lock refuses the words, unlock and relock are still sent but the guarded write is
    // not.
    QTest::newRow("DWLS on, refused") << QByteArray("dynamicWavelengthFeatureChanged") << QVariant(true) << false
                                      << QStringList{"63", "63"};
    // The stage position goes to 0xa3 as a signed 16-bit little-endian count with the fraction
    // dropped: -4999.7 gives -4999 = 0xec79.
    QTest::newRow("stage") << QByteArray("linearStage_um_Changed") << QVariant(-4999.7) << true
                           << QStringList{"63", "a3=79ec", "63"};
    QTest::newRow("stage, refused") << QByteArray("linearStage_um_Changed") << QVariant(100.0) << false
                                    << QStringList{"63", "63"};
    // 5001 is beyond the stage limits, so not even the unlock is written.
    QTest::newRow("stage beyond the limits") << QByteArray("linearStage_um_Changed") << QVariant(5001.0) << true
                                             << QStringList();
    // The clock write to 0x83 carries six bytes and is compared only by its length.
    QTest::newRow("clock") << QByteArray("clockButtonClicked") << none << true << QStringList{"63", "83", "63"};
}

void TestUlvane::guardedWrites()
{
    QFETCH(QByteArray, slot);
    QFETCH(QVariant, value);
    QFETCH(bool, granted);
    QFETCH(QStringList, expected);
    QVERIFY(start([granted](SimDevice* sim) {
        // 0x31 starts with every bit clear, so the stage controls end up hidden.
        sim->setRegister(0x31, hexBytes("00000000"));
        // Words the plug-in does not send: its unlock is refused.
        if (!granted)
            sim->setLock(0x63, QByteArray("nope"), QList<QByteArray>{QByteArray("shut")});
    }));
    // The setup bits have been read once the stage's controls are hidden (bit 5 clear).
    QTRY_VERIFY(widgetNamed<QWidget>(view(), "linearStageSlider")->isHidden());
    fixture->clearFrames();
    // The argument's type picks the call: bool, double, or none for the clock slot.
    if (value.type() == QVariant::Bool)
        QVERIFY(QMetaObject::invokeMethod(ext(), slot.constData(), Q_ARG(bool, value.toBool())));
    else if (value.isValid())
        QVERIFY(QMetaObject::invokeMethod(ext(), slot.constData(), Q_ARG(double, value.toDouble())));
    else
        QVERIFY(QMetaObject::invokeMethod(ext(), slot.constData()));

    QStringList written;
    QList<QByteArray> words;
    // Rebuilds the laser's writes from the bus log, keeping only lines for address 1. Words
    // written to 0x63 are kept aside and the line becomes '63'; a six-byte clock write becomes
    // '83'.
    const auto collect = [&] {
        written.clear();
        words.clear();
        for (QString line : fixture->allWrites(portName)) {
            if (!line.startsWith(QLatin1String("1:")))
                continue;
            line = line.mid(2);
            if (line.startsWith(QLatin1String("63="))) {
                words.append(QByteArray::fromHex(line.mid(3).toLatin1()));
                line = QStringLiteral("63");
            } else if (line.startsWith(QLatin1String("83="))) {
                // 3 + 12 is the '83=' prefix plus six bytes in hex.
                line = line.size() == 3 + 12 ? QStringLiteral("83") : line; // six clock bytes
            }
            written.append(line);
        }
        return written.size();
    };
    // The writes the slot waited for are on the bus by now, unless a busy machine held their
    // replies past the blocking calls' own time-out: then they still follow.
    QTRY_VERIFY(collect() >= expected.size());
    // Nothing more follows.
    QTest::qWait(300);
    collect();
    QCOMPARE(written, expected);
    // Unlock and relock are four bytes each, and differ.
    for (const QByteArray& word : words)
        QCOMPARE(word.size(), 4);
    // With both words present, the relock must differ from the unlock.
    if (words.size() == 2)
        QVERIFY(words.at(0) != words.at(1));
    // Whatever the outcome, the lock must be closed again afterwards.
    QVERIFY(!laser()->isLockOpen(0x63));
    // The granted writes took effect (the simulator nacks a write without access).
    for (const SimFrameRecord& frame : fixture->bus(portName)->frames())
        QVERIFY(frame.replyType != SimMsg::Nack);
}

// ---- Texts ------------------------------------------------------------------------------------

void TestUlvane::errorAndInterlockTexts()
{
    QVERIFY(start());
    MainView* v = view();
    SimDevice* sim = laser();
    // An error of the laser itself, then one another module reports.
    sim->setRegister(0x67, hexBytes("0301"));
    QTRY_COMPARE(labelNamedText(v, "statusText"), QStringLiteral("Error code 3: Low voltage"));
    QCOMPARE(lamp(v, "statusIndicator"), kRed);
    // From address 5 the text names the address and gives the bare code without a description.
    sim->setRegister(0x67, hexBytes("0305"));
    QTRY_COMPARE(labelNamedText(v, "statusText"), QStringLiteral("Error on address 5\nError code 3"));
    // A code with no known text is shown as Unknown error.
    sim->setRegister(0x67, hexBytes("0701"));
    QTRY_COMPARE(labelNamedText(v, "statusText"), QStringLiteral("Error code 7: Unknown error"));
    // With an error pending an interlock reading changes only the lamp.
    sim->setRegister(0x32, hexBytes("0007"));
    QTRY_COMPARE(lamp(v, "interlockIndicator"), kRed);
    QTest::qWait(500);
    QCOMPARE(labelNamedText(v, "statusText"), QStringLiteral("Error code 7: Unknown error"));

    // Clearing the error turns the status lamp green, after which interlock readings set the text
    // again.
    sim->setRegister(0x67, hexBytes("0000"));
    QTRY_COMPARE(lamp(v, "statusIndicator"), kGreen);
    // 02 ff gives two interlock texts joined with no separator.
    sim->setRegister(0x32, hexBytes("02ff"));
    QTRY_COMPARE(labelNamedText(v, "statusText"), QStringLiteral("Interlock: Relay contact failureInterlock: Off"));
    // The bytes 00 07 are shown as the 16-bit little-endian value 0x0700.
    sim->setRegister(0x32, hexBytes("0007"));
    QTRY_COMPARE(labelNamedText(v, "statusText"), QStringLiteral("iLockStatus: 0x0700"));
    QCOMPARE(lamp(v, "interlockIndicator"), kRed);
    // 02 00 clears the text, turns the lamp green and hides the reset button.
    sim->setRegister(0x32, hexBytes("0200"));
    QTRY_COMPARE(labelNamedText(v, "statusText"), QString());
    QTRY_COMPARE(lamp(v, "interlockIndicator"), kGreen);
    QVERIFY(widgetNamed<QWidget>(v, "interlockResetButton")->isHidden());

    // Status bit 1 sets the lamp alone.
    sim->setRegister(0x32, hexBytes("0100"));
    // 01 00 shows the waiting text and a third lamp colour.
    const QString waiting = QStringLiteral("Interlock: Waiting for reset<br>(Click to reset)");
    QTRY_COMPARE(labelNamedText(v, "statusText"), waiting);
    QCOMPARE(lamp(v, "interlockIndicator"), Indicator::Color(0xFFF58B2Eu));
    // 0x66 with 02 in its first byte turns the interlock lamp red and zero turns it back green,
    // while the waiting text stays.
    sim->setRegister(0x66, hexBytes("02000000"));
    QTRY_COMPARE(lamp(v, "interlockIndicator"), kRed);
    sim->setRegister(0x66, hexBytes("00000000"));
    QTRY_COMPARE(lamp(v, "interlockIndicator"), kGreen);
    QCOMPARE(labelNamedText(v, "statusText"), waiting);
}

// ---- Settings ---------------------------------------------------------------------------------

void TestUlvane::settingsAreKept()
{
    {
        // Each DHSettings lives only within its braces. These values are stored before start(), so
        // they are in place before the extension exists.
        DHSettings settings;
        const QString group = QStringLiteral("Extensions/%1/").arg(QLatin1String(kIdentifier));
        settings.setValue(group + QStringLiteral("viewModuleInfo"), true);
        settings.setValue(group + QStringLiteral("viewMeasurements"), true);
    }
    QVERIFY(start());
    // Choosing unit index 1 in the view should end up under the key reprateSetpointUnitIndex.
    QVERIFY(QMetaObject::invokeMethod(view(), "repRateScaleIndexChanged", Q_ARG(int, 1)));
    // The fixture is destroyed before the read-back, so what is checked is what remains once the
    // extension is gone.
    fixture.reset();
    {
        DHSettings settings;
        const QString group = QStringLiteral("Extensions/%1/").arg(QLatin1String(kIdentifier));
        // The two values set beforehand must come through the run unchanged.
        QCOMPARE(settings.value(group + QStringLiteral("reprateSetpointUnitIndex")).toInt(), 1);
        QCOMPARE(settings.value(group + QStringLiteral("viewModuleInfo")).toBool(), true);
        QCOMPARE(settings.value(group + QStringLiteral("viewMeasurements")).toBool(), true);
    }
}

// ---- View -------------------------------------------------------------------------------------

void TestUlvane::viewValuesBeforeAndAfterReports_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shown");
    // Each row pairs a view slot with its format. 12.6 rounds to 13 um, 1.234 W is shown with two
    // decimals, 80 kHz with three, and 25.04 with one decimal and a degree sign.
    QTest::newRow("stage") << QByteArray("setLinearStageActual_um") << 12.6 << "linearStageValue" << "13 um";
    QTest::newRow("power") << QByteArray("setPowerMeasuredIR_W") << 1.234 << "measuredPowerValue" << "1.23 W";
    QTest::newRow("rate") << QByteArray("setOutputRepRate") << 80.0 << "outputRepRateValue" << "80.000 kHz";
    QTest::newRow("temperature") << QByteArray("setTemperaturePump") << 25.04 << "pumpTemperature" << "25.0\u00B0C";
}

void TestUlvane::viewValuesBeforeAndAfterReports()
{
    QFETCH(QByteArray, slot);
    QFETCH(double, value);
    QFETCH(QString, label);
    QFETCH(QString, shown);
    // Readings without bytes show nothing: the values stay unknown.
    QVERIFY(start([](SimDevice* sim) {
        // These four registers answer with no bytes, so the related labels keep their unknown
        // text.
        for (quint8 reg : {0x10, 0x03, 0x92, 0x13})
            sim->setRegister(reg, QByteArray());
    }));
    QTest::qWait(500);
    const QByteArray name = label.toLatin1();
    QCOMPARE(labelNamedText(view(), name.constData()), QStringLiteral("???"));
    QVERIFY(QMetaObject::invokeMethod(view(), slot.constData(), Q_ARG(double, value)));
    QCOMPARE(labelNamedText(view(), name.constData()), shown);
}

void TestUlvane::viewNetworkAndClockPages()
{
    QVERIFY(start());
    MainView* v = view();
    // The MAC comes from the simulated set and is shown as colon-separated hex.
    QTRY_COMPARE(labelNamedText(v, "macAddressLabel"), QStringLiteral("00:1A:2B:3C:4D:5E"));
    // setDate(5, 3, 24) shows 05/03/2024: each field padded to two digits and 24 shown as 2024.
    QVERIFY(QMetaObject::invokeMethod(v, "setDate", Q_ARG(uchar, 5), Q_ARG(uchar, 3), Q_ARG(uchar, 24)));
    QCOMPARE(widgetNamed<QLineEdit>(v, "dateEdit")->text(), QStringLiteral("05/03/2024"));

    // An address part above 255 is refused; a port keeps its whole part.
    QSignalSpy ip(v, SIGNAL(ethernetSystemIpChanged(uchar,uchar,uchar,uchar)));
    QSignalSpy port(v, SIGNAL(ethernetSystemPortChanged(ushort)));
    // 300 exceeds 255, so no address is emitted. Leading zeros are accepted in the next entry,
    // which gives 10 and 1.
    QVERIFY(QMetaObject::invokeMethod(widgetNamed<QLineEdit>(v, "systemIpEdit"), "textSaved",
                                      Q_ARG(QString, QStringLiteral("300.001.001.001"))));
    QVERIFY(ip.isEmpty());
    QVERIFY(QMetaObject::invokeMethod(widgetNamed<QLineEdit>(v, "systemIpEdit"), "textSaved",
                                      Q_ARG(QString, QStringLiteral("010.000.000.001"))));
    QCOMPARE(ip.size(), 1);
    QCOMPARE(ip.last().at(0).toUInt(), 10u);
    QCOMPARE(ip.last().at(3).toUInt(), 1u);
    // 80.9 is emitted as port 80.
    QVERIFY(QMetaObject::invokeMethod(widgetNamed<QLineEdit>(v, "systemPortEdit"), "numberSaved",
                                      Q_ARG(double, 80.9)));
    QCOMPARE(port.size(), 1);
    QCOMPARE(port.last().at(0).toUInt(), 80u);

    // Over a network port the module's interface is not changed.
    QTest::qWait(300);
    // Over a network port, even the host-name slot writes nothing to 0xB0, 0xB4 or 0xB6.
    QVERIFY(QMetaObject::invokeMethod(v, "ethernetSystemHostnameChanged", Q_ARG(QString, QStringLiteral("lab-1"))));
    QTest::qWait(800);
    for (quint8 reg : {0xB0, 0xB4, 0xB6})
        QVERIFY(fixture->writes(portName, kLaser, reg).isEmpty());

    // An erased host-name register holds no name.
    QTRY_COMPARE(widgetNamed<QLineEdit>(v, "hostnameEdit")->text(), QStringLiteral("ulvane-xp"));
    // All-0xff bytes in 0xB6 count as an erased register and clear the field.
    laser()->setRegister(0xB6, hexBytes("ffffffff"));
    QTRY_COMPARE(widgetNamed<QLineEdit>(v, "hostnameEdit")->text(), QString());

    // Over a network port every field is read-only and says why, whatever the assignment.
    for (const char* name : {"hostnameEdit", "systemIpEdit", "systemPortEdit", "subnetIpEdit", "gatewayIpEdit"}) {
        QVERIFY2(widgetNamed<QLineEdit>(v, name)->isReadOnly(), name);
        QCOMPARE(widgetNamed<QLineEdit>(v, name)->toolTip(),
                 QStringLiteral("Network settings can be changed over a serial connection only"));
    }
}

void TestUlvane::networkWritesOverASerialPort()
{
    // The third argument opens the set on a pseudo-terminal, so the extension talks over a serial
    // port.
    QVERIFY(start({}, true, true));
    QTest::qWait(300);
    fixture->clearFrames();
    MainView* v = view();
    // Over a serial port, host-name, port and gateway changes are all written.
    QVERIFY(QMetaObject::invokeMethod(v, "ethernetSystemHostnameChanged", Q_ARG(QString, QStringLiteral("lab-1"))));
    QVERIFY(QMetaObject::invokeMethod(widgetNamed<QLineEdit>(v, "systemPortEdit"), "numberSaved",
                                      Q_ARG(double, 8080)));
    QVERIFY(QMetaObject::invokeMethod(widgetNamed<QLineEdit>(v, "gatewayIpEdit"), "textSaved",
                                      Q_ARG(QString, QStringLiteral("010.000.000.254"))));
    // The host name fills a field of 20 characters (the rest zeros) and a terminating zero byte.
    QTRY_COMPARE(fixture->writes(portName, kLaser, 0xB6), QList<QByteArray>{QByteArray("lab-1") + QByteArray(16, '\0')});
    // Port 8080 = 0x1f90 is written little-endian.
    QTRY_COMPARE(fixture->writes(portName, kLaser, 0xB4), QList<QByteArray>{hexBytes("901f")});
    // The gateway's four parts go to 0xB1 in order: 10, 0, 0, 254.
    QTRY_COMPARE(fixture->writes(portName, kLaser, 0xB1), QList<QByteArray>{hexBytes("0a0000fe")});

    // DHCP makes the three address fields read-only, not the host name.
    QVERIFY(!widgetNamed<QLineEdit>(v, "systemIpEdit")->isReadOnly());
    // 0xB5 = 02 selects DHCP, after which the address fields lock.
    laser()->setRegister(0xB5, hexBytes("02"));
    QTRY_VERIFY(widgetNamed<QLineEdit>(v, "systemIpEdit")->isReadOnly());
    QVERIFY(widgetNamed<QLineEdit>(v, "subnetIpEdit")->isReadOnly());
    QVERIFY(widgetNamed<QLineEdit>(v, "gatewayIpEdit")->isReadOnly());
    QVERIFY(!widgetNamed<QLineEdit>(v, "hostnameEdit")->isReadOnly());
}

void TestUlvane::viewDigitalGateAndCommandLine()
{
    QVERIFY(start());
    MainView* v = view();
    QTRY_COMPARE(labelNamedText(v, "gateAom1"), QStringLiteral("AOM open")); // the laser reports 0
    // With 0x38 = 01 the first gate reads Closed and the second reads Open.
    laser()->setRegister(0x38, hexBytes("01"));
    QTRY_COMPARE(labelNamedText(v, "gateAom1"), QStringLiteral("AOM Closed"));
    QCOMPARE(labelNamedText(v, "gateAom2"), QStringLiteral("AOM Open"));
    QCOMPARE(labelNamedText(v, "gateCaption1"), QStringLiteral("0V:"));
    fixture->clearFrames();
    // The gateOpenAt0V button writes 00 to 0x38.
    widgetNamed<QAbstractButton>(v, "gateOpenAt0V")->click();
    QTRY_COMPARE(fixture->writes(portName, kLaser, 0x38), QList<QByteArray>{hexBytes("00")});

    // The switch to the command line asks first: Cancel sends nothing, OK sends 1.
    auto answer = [](QMessageBox::StandardButton button) {
        QTimer::singleShot(200, [button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // If no modal box is up by then, nothing is clicked.
            if (box)
                box->button(button)->click();
        });
    };
    auto* cli = widgetNamed<QAbstractButton>(v, "cliButton");
    answer(QMessageBox::Cancel);
    cli->click();
    // Cancel is given 0.5 s to show that no write to 0x39 follows.
    QTest::qWait(500);
    QVERIFY(fixture->writes(portName, kLaser, 0x39).isEmpty());
    answer(QMessageBox::Ok);
    cli->click();
    QTRY_COMPARE(fixture->writes(portName, kLaser, 0x39), QList<QByteArray>{hexBytes("01")});
}

// QTEST_MAIN builds the QApplication the widgets need and runs each private slot of the class.
QTEST_MAIN(TestUlvane)
#include "tst_ulvane.moc"
