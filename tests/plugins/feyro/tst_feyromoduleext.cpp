// The Feyro module extension end to end: the built plug-in against the simulated "Feyro" module
// and "Wendal" system, through the device handler. Descriptors and factory, the start-up chain
// with its failures, the guarded write of the mode register, the Wendal take-over of the
// system's devices, decoding of polled values, and the frames the user commands put on the bus.
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhextension.h"
#include "dhsettings.h"
#include "ethernetentries.h"
#include "indicator.h"
#include "indicatorbutton.h"
#include "button.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "mainview.h"
#include "marvoplugininterface.h"
#include "pluginfixture.h"
#include "readheard.h"
#include "simbehaviour.h"
#include "simbus.h"
#include "simdevice.h"
#include "simframe.h"
#include "simframerecord.h"

#include <QPixmap>
#include <QPluginLoader>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Name of the TCP port used unless a test asks for a pseudo-terminal.
const QString kTcpPort = QStringLiteral("Feyro");
// Address of the Feyro module, and of the Wendal system's main device, in both simulated sets.
constexpr quint8 kModule = 1;
const char kModuleId[] = "9EF95FF8A45A4A9E3837C1F1D1BD3402";
const char kMultiId[] = "FBD657072B1DBECBCEF08A7778A9B417";
// Words written to register 0x63 around the guarded write of 0x6C. guardedModeRegister checks that
// neither appears in any message or log line.
const QByteArray kGuardWord("Fy6G");
const QByteArray kRelockWord("Fy0L");

// Builds register 0x64 content: the version low byte first, then the text and a terminating NUL.
// firmware(107) begins with 6B 00.
QByteArray firmware(quint16 version)
{
    QByteArray bytes;
    bytes.append(char(version & 0xFF)).append(char(version >> 8));
    return bytes + QByteArray("V1.07 2026 F1") + '\0';
}

} // namespace

class TestFeyroModuleExt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void descriptorsAndFactory_data();
    void descriptorsAndFactory();
    void startupPublishesLimitsAndEveryValue();
    void startupFailures_data();
    void startupFailures();
    void wendalWithoutNuvroNeverGetsReady();
    void guardedModeRegister_data();
    void guardedModeRegister();
    void wendalTakesItsDevicesOver();
    void buttonBrightnessCopiedOncePerRead();
    void decodesInterlockAndErrorCodes_data();
    void decodesInterlockAndErrorCodes();
    void commandsAsFrames();
    void networkSettingsOnlyOverSerial_data();
    void networkSettingsOnlyOverSerial();
    void ethernetFieldsReachTheModule();
    void columnsOfTheModuleRow();
    void modulationPanel();

private:
    using Adjust = std::function<void(SimBus*)>;
    // Loads the set on a TCP port (or a pseudo-terminal with serial), adjusts it, connects and,
    // with waitReady, waits until the module's extension is ready.
    bool start(const QString& set, const Adjust& adjust = {}, bool serial = false, bool waitReady = true);
    // port is set by start(), so this helper only works after a start.
    DHExtension* ext() const { return fixture->extension(port, kModule); }
    bool waitReady() const;
    // The module leaves mode 3 (one ready drop) and comes back: the start-up runs again.
    bool restart(bool expectReady = true);
    QStringList writesOf(quint8 address, quint8 id) const;
    bool answeredWithNack() const;

    QPluginLoader loader;
    MarvoPluginInterface* plugin = nullptr;
    std::unique_ptr<PluginFixture> fixture;
    // On a pseudo-terminal, addSimulatedBusOnPty writes the port name the fixture chose into this
    // field.
    QString port;
};

void TestFeyroModuleExt::initTestCase()
{
    PluginFixture::isolateSettings();
    qRegisterMetaType<Indicator::Color>("Indicator::Color");
    qRegisterMetaType<uchar*>("uchar*");
    loader.setFileName(QStringLiteral(FEYRO_PLUGIN_FILE));
    QObject* instance = loader.instance();
    QVERIFY2(instance, qPrintable(loader.errorString()));
    plugin = qobject_cast<MarvoPluginInterface*>(instance);
    QVERIFY(plugin);
}

void TestFeyroModuleExt::init()
{
    PluginFixture::clearSettings();
}

void TestFeyroModuleExt::cleanup()
{
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

// Every call builds a new fixture, so each test starts from a fresh set and connection.
bool TestFeyroModuleExt::start(const QString& set, const Adjust& adjust, bool serial, bool ready)
{
    fixture = std::make_unique<PluginFixture>(QStringLiteral(FEYRO_PLUGIN_FILE));
    SimBus* bus = nullptr;
    if (serial) {
        bus = fixture->addSimulatedBusOnPty(set, &port);
    } else {
        port = kTcpPort;
        bus = fixture->addSimulatedBus(port, set);
    }
    if (!bus)
        return false;
    // adjust runs on the simulated bus before the connection, so the first start-up already sees
    // the changed registers.
    if (adjust)
        adjust(bus);
    // A module that never gets ready holds the connection's start-up only briefly, and such a
    // test goes on as soon as the extension exists.
    if (!ready) {
        fixture->shortenReadyWait();
        // One second of connection start-up is allowed here; the test then only waits for the
        // extension to exist.
        fixture->connectAll(1000);
        return QTest::qWaitFor([this] { return ext() != nullptr; }, HALVIO_TEST_WAIT_MS);
    }
    // When ready is wanted, both the connection and the extension's ready state must succeed.
    return fixture->connectAll() && waitReady();
}

bool TestFeyroModuleExt::waitReady() const
{
    return QTest::qWaitFor([this] {
        DHExtension* e = ext();
        return e && e->extIsReady();
    }, HALVIO_TEST_WAIT_MS);
}

// Drives the extension's mode slot by hand: first a leave of normal mode, then a return. The spy
// proves each ready change the extension reports.
bool TestFeyroModuleExt::restart(bool expectReady)
{
    DHExtension* e = ext();
    KVDevice* device = fixture->deviceItem(port, kModule)->deviceKVDevice();
    QSignalSpy ready(e, &DHExtension::sigExtReadyChanged);
    QMetaObject::invokeMethod(e, "onDeviceModeChanged", Q_ARG(KVDevice*, device), Q_ARG(DevModes, DevModeNormal),
                              Q_ARG(DevModes, DevModeAnalyze), Q_ARG(DevErrors, DevErrNone));
    // The drop must give exactly one ready signal, carrying false, and leave the extension not
    // ready. Otherwise the restart did not take effect.
    if (ready.count() != 1 || ready.at(0).at(0).toBool() || e->extIsReady())
        return false;
    QMetaObject::invokeMethod(e, "onDeviceModeChanged", Q_ARG(KVDevice*, device), Q_ARG(DevModes, DevModeAnalyze),
                              Q_ARG(DevModes, DevModeNormal), Q_ARG(DevErrors, DevErrNone));
    // Without expectReady the test only needs the start-up to run again, for a module that is
    // meant to fail.
    if (!expectReady)
        return true;
    // A full restart ends with a second ready signal carrying true.
    return waitReady() && ready.count() == 2 && ready.at(1).at(0).toBool();
}

// Each write to one register as spaced hex: two bytes 00 and 04 become "00 04".
QStringList TestFeyroModuleExt::writesOf(quint8 address, quint8 id) const
{
    QStringList out;
    for (const QByteArray& data : fixture->writes(port, address, id))
        out.append(QString::fromLatin1(data.toHex(' ')));
    return out;
}

// Scans every frame recorded since the last clear; any refused request counts, not only writes.
bool TestFeyroModuleExt::answeredWithNack() const
{
    for (const SimFrameRecord& frame : fixture->bus(port)->frames()) {
        if (frame.replyType == SimMsg::Nack)
            return true;
    }
    return false;
}

// ---- Descriptors ------------------------------------------------------------------------------

void TestFeyroModuleExt::descriptorsAndFactory_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("className");
    QTest::newRow("module") << QString::fromLatin1(kModuleId) << QStringLiteral("FEYROModuleExt");
    QTest::newRow("multi") << QString::fromLatin1(kMultiId) << QStringLiteral("FEYROMultiExt");
    // The factory compares identifiers case-sensitively: the lower-case form creates nothing, and
    // neither does an empty one. An empty class name stands for no extension.
    QTest::newRow("lower case") << QString::fromLatin1(kModuleId).toLower() << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestFeyroModuleExt::descriptorsAndFactory()
{
    QFETCH(QString, id);
    QFETCH(QString, className);
    const QList<DHExtensionId> ids = plugin->extensionIds();
    QCOMPARE(ids.size(), 2);
    // The descriptors come in a fixed order: the multi descriptor first, the module second.
    const DHExtensionId& multi = ids.at(0);
    const DHExtensionId& module = ids.at(1);
    QCOMPARE(multi.extensionId(1), QString::fromLatin1(kMultiId));
    QCOMPARE(module.extensionId(1), QString::fromLatin1(kModuleId));
    QCOMPARE(multi.type, 1);
    QCOMPARE(module.type, 3);
    QCOMPARE(multi.deviceTypes.size(), 0);
    // The multi descriptor serves no device type itself. Its single child has the module's
    // identifier and two device types.
    QCOMPARE(multi.children.size(), 1);
    QCOMPARE(multi.children.first().extensionId(1), module.extensionId(1));
    QCOMPARE(multi.children.first().deviceTypes.size(), 2);
    QCOMPARE(module.libraryFile, QStringLiteral("FeyroPlugin.dll"));
    QCOMPARE(module.version, QStringLiteral("1.3.12.1700"));
    QCOMPARE(module.deviceTypes.size(), 2);
    // Both module entries are device type 0x34; their sysType values are 0 and 1 in order, and
    // fwVersionMax is 0xFFFF in each.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(module.deviceTypes.at(i).deviceType, quint16(0x34));
        QCOMPARE(int(module.deviceTypes.at(i).sysType), i);
        QCOMPARE(module.deviceTypes.at(i).fwVersionMax, quint16(0xFFFF));
    }

    // Every pointer argument is null. The unique_ptr destroys the created extension at the end of
    // the row.
    std::unique_ptr<DHExtension> created(
        plugin->createExtension(id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    QCOMPARE(created ? QString::fromLatin1(created->metaObject()->className()) : QString(), className);
    if (created)
        QCOMPARE(created->extGetExtensionId().extensionId(1), id);

    const QString notes = plugin->releaseNotes();
    QVERIFY(notes.endsWith(QStringLiteral("\r\n")));
    // Because the notes end with CRLF, splitting leaves an empty last element; the dash rule is
    // therefore the second-to-last.
    const QStringList lines = notes.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.first(), QString());
    QVERIFY(lines.at(2).startsWith(QStringLiteral("   1.3.12   ")));
    QCOMPARE(lines.at(lines.size() - 2), QString(79, QLatin1Char('-')));
}

// ---- Start-up ---------------------------------------------------------------------------------

void TestFeyroModuleExt::startupPublishesLimitsAndEveryValue()
{
    QVERIFY(start(QStringLiteral("feyro.json")));
    DHExtension* e = ext();
    QCOMPARE(e->metaObject()->className(), "FEYROModuleExt");
    QVERIFY2(e->extGetMessages().isEmpty(), qPrintable(e->extGetMessages().join('\n')));
    // Register 0x6F is changed after the first start-up so the serial-number signal from the
    // restart must carry the new text.
    fixture->simDevice(port, kModule)->setRegister(0x6F, QByteArray("ABC"));

    // The spies are made before restart(), so they catch what the repeated start-up publishes.
    QSignalSpy offsetRange(e, SIGNAL(setWavelengthOffsetRange(double,double)));
    QSignalSpy offset(e, SIGNAL(setWavelengthOffset(double)));
    QSignalSpy powerRange(e, SIGNAL(setPowerRange_mW(double,double,int,QString)));
    QSignalSpy power(e, SIGNAL(setPowerControl_mW(double)));
    QSignalSpy serial(e, SIGNAL(setSerialNumber(QString,QString)));
    // One signal of every read handler the ready step asks for.
    const char* const handlers[] = {
        SIGNAL(setEmission(bool)), SIGNAL(setStatus(Indicator::Color,bool)),
        SIGNAL(setInterlock(Indicator::Color,bool)), SIGNAL(setSystemTemperature(QString,double)),
        SIGNAL(setUserAreaText(QString)), SIGNAL(setWatchdogTimeout(int)),
        SIGNAL(setWavelengthModulationIntegrating(double)), SIGNAL(setWavelengthModulationSignalType(int)),
        SIGNAL(setWavelengthModulationFrequency0(double)), SIGNAL(setWavelengthModulationAmplitude(double)),
        SIGNAL(setWavelengthModulationOffset(double)), SIGNAL(setAmplitudeModulationFrequency0(double)),
        SIGNAL(setAmplitudeModulationMaxPower(double)), SIGNAL(setAmplitudeModulationDepth(double)),
        SIGNAL(setEthernetSystemIp(uchar*)), SIGNAL(setEthernetSystemPort(ushort)),
        SIGNAL(setEthernetComputerIp(uchar*)), SIGNAL(setEthernetComputerPort(ushort)),
        SIGNAL(setEthernetMacAddress(uchar*)), SIGNAL(setFrontPanelPageVisible(bool)),
        SIGNAL(setFrontpanelDisplaySleepTimer(double)), SIGNAL(setFrontpanelDisplayBrightness(double)),
        SIGNAL(setWavelengthModulationSampleRate(double)), SIGNAL(setAmplitudeModulationSampleRate(double)),
        SIGNAL(setPowerControl_dBm(double)), SIGNAL(setWavelengthModulation(bool)),
        SIGNAL(setAmplitudeModulation(bool)), SIGNAL(disablePowerCurrentModePage(bool)),
    };
    // One spy per handler signal, kept in the same order as handlers so a failure can name its
    // signal.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const char* signal : handlers)
        spies.push_back(std::make_unique<QSignalSpy>(e, signal));

    QVERIFY(restart());
    QCOMPARE(offsetRange.count(), 1);
    QCOMPARE(offsetRange.at(0).at(0).toDouble(), -50.0);
    QCOMPARE(offsetRange.at(0).at(1).toDouble(), 50.0);
    QCOMPARE(offset.first().at(0).toDouble(), 10.0);
    QCOMPARE(powerRange.count(), 1);
    // The power range arrives as minimum, maximum, a count of 2 and the unit text "mW".
    QCOMPARE(powerRange.at(0), (QVariantList{1.0, 50.0, 2, QStringLiteral("mW")}));
    QCOMPARE(power.first().at(0).toDouble(), 12.34);
    QVERIFY(!serial.isEmpty());
    QCOMPARE(serial.first(), (QVariantList{QStringLiteral("System serial number:"), QStringLiteral("ABC")}));
    // Some handlers may report only after ready, so each spy is polled rather than checked once.
    for (std::size_t i = 0; i < spies.size(); ++i)
        QTRY_VERIFY2(spies[i]->count() >= 1, handlers[i]);
    // The whole start-up must get through without a single refused request.
    QVERIFY(!answeredWithNack());
}

void TestFeyroModuleExt::startupFailures_data()
{
    QTest::addColumn<quint8>("failing");
    QTest::addColumn<int>("firmwareVersion");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("message");
    // A refused module list blocks ready at any firmware.
    QTest::newRow("module list") << quint8(0x72) << 108 << false
                                 << QStringLiteral("Error reading reg. 0x72 - Register read was nacked");
    // A refused 0x79 is logged but tolerated at firmware 107, and blocks ready from 108 on.
    QTest::newRow("0x79 tolerated at 107") << quint8(0x79) << 107 << true
                                           << QStringLiteral("Error reading reg. 0x79 - Register read was nacked");
    QTest::newRow("0x79 blocks at 108") << quint8(0x79) << 108 << false
                                        << QStringLiteral("Error reading reg. 0x79 - Register read was nacked");
}

void TestFeyroModuleExt::startupFailures()
{
    QFETCH(quint8, failing);
    QFETCH(int, firmwareVersion);
    QFETCH(bool, ready);
    QFETCH(QString, message);
    // The firmware word goes in before connecting so the first start-up succeeds. The failure only
    // comes in after it.
    QVERIFY(start(QStringLiteral("feyro.json"), [&](SimBus* bus) {
        bus->device(kModule)->setRegister(0x64, firmware(quint16(firmwareVersion)));
    }));
    // The register fails from now on; the start-up runs again once the module is back in mode 3.
    fixture->simDevice(port, kModule)->setBehaviour(failing, SimBehaviour::nack());
    // restart(false) only needs the start-up to run again, because some rows never get ready.
    QVERIFY(restart(false));
    QTRY_VERIFY(!ext()->extGetMessages().isEmpty());
    // The fixed wait lets further turns pass, so a blocking failure has time to log its retry and
    // a tolerated one to show that it logs nothing more.
    QTest::qWait(1200);
    QCOMPARE(ext()->extIsReady(), ready);
    const QStringList messages = ext()->extGetMessages();
    // Messages carry a prefix before the text, so only the ending after a space is compared.
    QVERIFY2(messages.first().endsWith(QLatin1Char(' ') + message), qPrintable(messages.first()));
    // Blocking failures are retried every turn.
    QVERIFY(ready ? messages.size() == 1 : messages.size() >= 2);
}

void TestFeyroModuleExt::wendalWithoutNuvroNeverGetsReady()
{
    // 64 zero bytes in the module list leave no Nuvro module. The test neither uses serial nor
    // waits for ready.
    QVERIFY(start(QStringLiteral("wendal.json"),
                  [](SimBus* bus) { bus->device(kModule)->setRegister(0x72, QByteArray(64, '\0')); }, false, false));
    QTRY_VERIFY(ext() && ext()->extGetMessages().size() >= 2);
    QVERIFY(!ext()->extIsReady());
    for (const QString& line : ext()->extGetMessages())
        QVERIFY2(line.endsWith(QStringLiteral(" No Nuvro module found.")), qPrintable(line));
}

// ---- Guarded mode register --------------------------------------------------------------------

void TestFeyroModuleExt::guardedModeRegister_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("expected");
    // Written bytes are compared as spaced hex, as the loop below formats them.
    const QString guard = QString::fromLatin1(kGuardWord.toHex(' '));
    const QString relock = QString::fromLatin1(kRelockWord.toHex(' '));
    // With the mode bits missing, the extension writes the guard word, then 03 to 0x6C, then the
    // relock word, in that order.
    QTest::newRow("bits missing") << QByteArray::fromHex("00") << QString()
                                  << QStringList{"63=" + guard, "6c=03", "63=" + relock};
    // With the bits already set, nothing is written to 0x63 or 0x6C.
    QTest::newRow("bits set") << QByteArray::fromHex("03") << QString() << QStringList();
    // A module that knows other words keeps the register closed.
    QTest::newRow("other words") << QByteArray::fromHex("00") << QStringLiteral("words")
                                 << QStringList{"63=" + guard, "6c=03", "63=" + relock};
    // When 0x63 refuses writes, the attempt stops after the guard word, and 0x6C is never written.
    QTest::newRow("access register nacks") << QByteArray::fromHex("00") << QStringLiteral("nack")
                                           << QStringList{"63=" + guard};
}

void TestFeyroModuleExt::guardedModeRegister()
{
    QFETCH(QByteArray, mode);
    QFETCH(QString, refusal);
    QFETCH(QStringList, expected);
    // A module of firmware 1.07 on PCB 1 whose bits are set gets ready without a guarded write.
    QVERIFY(start(QStringLiteral("feyro.json"), [&](SimBus* bus) {
        SimDevice* device = bus->device(kModule).data();
        device->setRegister(0x64, firmware(107));
        device->setRegister(0x62, QByteArray::fromHex("01"));
    }));
    // The device is changed only after the first start-up got ready, so the restart below runs
    // with the row's register state.
    SimDevice* device = fixture->simDevice(port, kModule);
    device->setRegister(0x6C, mode);
    if (refusal == QLatin1String("words"))
        device->setLock(0x63, QByteArray("Zz1A"), QByteArray("Zz2B"));
    if (refusal == QLatin1String("nack"))
        device->setBehaviour(0x63, SimBehaviour::nack().onWrites());
    fixture->clearFrames();
    // Only a row without refusal expects ready after the restart.
    QVERIFY(restart(refusal.isEmpty()));
    if (!refusal.isEmpty()) {
        QTRY_VERIFY(ext() && !ext()->extGetMessages().isEmpty());
        QVERIFY(!ext()->extIsReady());
        // A refused row reports its failure as an error updating register 0x6C.
        QVERIFY(ext()->extGetMessages().first().endsWith(QStringLiteral(" Error updating reg. 0x6C")));
    }
    // "1:63=46793647" as "63=46 79 36 47".
    QStringList written;
    // Only writes from address 1 to registers 0x63 and 0x6C are collected, in bus order.
    for (const QString& line : fixture->allWrites(port)) {
        if (line.startsWith(QStringLiteral("1:63=")) || line.startsWith(QStringLiteral("1:6c=")))
            written.append(line.mid(2, 3) + QString::fromLatin1(QByteArray::fromHex(line.mid(5).toLatin1()).toHex(' ')));
    }
    // The first attempt; a refused one is retried on the next turn.
    QCOMPARE(written.mid(0, expected.size()), expected);
    // Without a refusal the first attempt must be the only one. A refused attempt is retried, so
    // later writes may follow.
    if (refusal.isEmpty())
        QCOMPARE(written.size(), expected.size());
    // The words stay out of every message and log line.
    const QStringList lines = ext()->extGetMessages() + fixture->appLogLines();
    // The check covers both the extension's messages and the application log.
    for (const QString& line : lines) {
        QVERIFY(!line.contains(QString::fromLatin1(kGuardWord)));
        QVERIFY(!line.contains(QString::fromLatin1(kRelockWord)));
    }
}

// ---- Wendal -----------------------------------------------------------------------------------

void TestFeyroModuleExt::wendalTakesItsDevicesOver()
{
    QVERIFY(start(QStringLiteral("wendal.json")));
    DeviceData* module = fixture->deviceItem(port, kModule);
    QVERIFY(module);
    // Every device of the Wendal set below the main one is hung under it, has its extensions
    // blocked and has no primary extension of its own.
    for (quint8 address : {quint8(2), quint8(3), quint8(0x40), quint8(0x50), quint8(0x60)}) {
        DeviceData* item = fixture->deviceItem(port, address);
        QVERIFY2(item, qPrintable(QString::number(address)));
        QCOMPARE(item->dhParent(SelectorChain), static_cast<DHDataItem*>(module));
        QVERIFY(item->extensionsBlocked);
        QVERIFY(!item->extensionGetPri());
    }
    // The module's small icon must be exactly the image from the resource.
    QCOMPARE(module->getIconH16().toImage(), QPixmap(QStringLiteral(":/LARVOX/images/Melqui_LARVOX_16.png")).toImage());

    DHExtension* e = ext();
    // The spies exist before the restart, so the first values they hold come from the repeated
    // start-up.
    QSignalSpy header(e, SIGNAL(updateTinyHeader(QString)));
    QSignalSpy userText(e, SIGNAL(setUserAreaText(QString)));
    QSignalSpy temperature(e, SIGNAL(setSystemTemperature(QString,double)));
    QSignalSpy boosterTemperature(e, SIGNAL(setSubSystemTemperature(QString,double)));
    QVERIFY(restart());
    QTRY_VERIFY(!userText.isEmpty() && !temperature.isEmpty() && !boosterTemperature.isEmpty());
    QCOMPARE(header.first().at(0).toString(), QStringLiteral("Melqui\nLARVOX HP"));
    QCOMPARE(userText.first().at(0).toString(), QStringLiteral("LARVOX HP"));
    QCOMPARE(temperature.first().at(0).toString(), QStringLiteral("Wendal temperature:"));
    // The sub-system temperature comes with its label and the value 28.7.
    QCOMPARE(boosterTemperature.first(), (QVariantList{QStringLiteral("Larvox temperature:"), 28.7}));
    QVERIFY(!answeredWithNack());
}

// The front panel's button brightness is copied to the LARVOX HP module once for each read of
// it, also when a new start-up attaches the front panel again: its register then already holds a
// value, and the read the start-up asks for is the one read that is copied. (At the first
// start-up the module may not be ready for a copy yet when that read comes.)
void TestFeyroModuleExt::buttonBrightnessCopiedOncePerRead()
{
    constexpr quint8 kFrontPanel = 3;
    constexpr quint8 kLarvoxHP = 0x40;
    QVERIFY(start(QStringLiteral("wendal.json")));
    // The brightness register 0xB0 on the front panel and its copy, register 0x35 on the LARVOX HP
    // module.
    KVRegister* brightness = KVHandler::registerGet(fixture->deviceItem(port, kFrontPanel)->deviceKVDevice(), 0xB0);
    KVRegister* copy = KVHandler::registerGet(fixture->deviceItem(port, kLarvoxHP)->deviceKVDevice(), 0x35);
    QVERIFY(brightness && copy);
    const auto copiesSent = [&] {
        // Every copy the read made reached the module before its next read of the register.
        return QTest::qWaitFor([copy] { return !copy->hasWriteContent(); }, HALVIO_TEST_WAIT_MS)
            && fixture->waitForFreshReads(port, kLarvoxHP, 0x35, 2);
    };
    // waitForReadHeard waits for the brightness read of the start-up just finished.
    QVERIFY(waitForReadHeard(brightness));
    QVERIFY(copiesSent());

    // Frames are cleared before the restart, so the count below covers only the second start-up.
    fixture->clearFrames();
    QVERIFY(restart());
    QVERIFY(waitForReadHeard(brightness));
    QVERIFY(copiesSent());
    // One read after the restart must give exactly one copy, written as 32.
    QCOMPARE(writesOf(kLarvoxHP, 0x35), QStringList{"32"});
}

// ---- Decoding ---------------------------------------------------------------------------------

void TestFeyroModuleExt::decodesInterlockAndErrorCodes_data()
{
    QTest::addColumn<quint8>("registerId");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("interlock off") << quint8(0x32) << QByteArray::fromHex("0201") << QStringLiteral("Interlock: Off");
    QTest::newRow("relay") << quint8(0x32) << QByteArray::fromHex("05FF")
                           << QStringLiteral("Interlock: Relay contact failure");
    // Unknown interlock codes show the raw value read low byte first: 12 00 becomes 0x0012.
    QTest::newRow("unknown") << quint8(0x32) << QByteArray::fromHex("0000") << QStringLiteral("iLockStatus: 0x0000");
    QTest::newRow("small unknown") << quint8(0x32) << QByteArray::fromHex("1200")
                                   << QStringLiteral("iLockStatus: 0x0012");
    QTest::newRow("own error") << quint8(0x67) << QByteArray::fromHex("0201")
                               << QStringLiteral("Interlock opened while emission on.");
    // In these rows the first byte is the code and the second the address. 02 05 gives code 2 on
    // address 5, while 02 01 names this module's own address and gets the module's own text.
    QTest::newRow("other address") << quint8(0x67) << QByteArray::fromHex("0205")
                                   << QStringLiteral("Error on address 5\nError code 2");
}

void TestFeyroModuleExt::decodesInterlockAndErrorCodes()
{
    QFETCH(quint8, registerId);
    QFETCH(QByteArray, value);
    QFETCH(QString, text);
    QVERIFY(start(QStringLiteral("feyro.json")));
    // The spy is made after the start, and the check uses its last value, so earlier status texts
    // do not matter.
    QSignalSpy status(ext(), SIGNAL(setStatusText(QString)));
    fixture->simDevice(port, kModule)->setRegister(registerId, value);
    QTRY_VERIFY(!status.isEmpty() && status.last().at(0).toString() == text);
}

// ---- Commands ---------------------------------------------------------------------------------

void TestFeyroModuleExt::commandsAsFrames()
{
    QVERIFY(start(QStringLiteral("feyro.json"), [](SimBus* bus) {
        SimDevice* device = bus->device(kModule).data();
        // Initial values of 0x3B and 0x22. The source and frequency commands below write over
        // these values, so they must have been read first.
        device->setRegister(0x3B, QByteArray::fromHex("000C"));
        device->setRegister(0x22, QByteArray::fromHex("E8030000E8030000"));
    }));
    DHExtension* e = ext();
    // The module's own values are read before commands that build on them.
    QSignalSpy source(e, SIGNAL(setWavelengthModulationSource(int)));
    QSignalSpy frequency(e, SIGNAL(setWavelengthModulationFrequency1(double)));
    QVERIFY(restart());
    QTRY_VERIFY(!source.isEmpty() && !frequency.isEmpty());
    // Each command on its own, as a user's clicks come, and the bytes it put on the bus.
    const auto send = [&](quint8 id, const char* slot, QGenericArgument arg, const QStringList& expected) {
        // Each command clears the frames first, so the comparison holds only that command's
        // writes.
        fixture->clearFrames();
        QVERIFY(QMetaObject::invokeMethod(e, slot, arg));
        // The comparison is of the whole list, so any extra or missing write to the register
        // fails.
        QTRY_COMPARE(writesOf(kModule, id), expected);
    };
    send(0x30, "emissionChanged", Q_ARG(bool, false), {"00"});
    send(0x30, "emissionChanged", Q_ARG(bool, true), {"01"});
    send(0x30, "emissionChanged", Q_ARG(bool, false), {"00"});
    // One source change leads to two writes of 0x3B, 00 04 and then 00 00.
    send(0x3B, "wavelengthModulationSourceChanged", Q_ARG(int, 2), {"00 04", "00 00"});
    // The watchdog value is clamped to one byte: 300 is sent as ff and -4 as 00.
    send(0x34, "watchdogTimeoutChanged", Q_ARG(int, 300), {"ff"});
    send(0x34, "watchdogTimeoutChanged", Q_ARG(int, -4), {"00"});
    // 12.3456 becomes 12346 (0x303A, 3a 30 00 00) in the first word. The second word keeps 1000
    // (e8 03 00 00) from the initial register.
    send(0x22, "wavelengthModulationFrequency0Changed", Q_ARG(double, 12.3456), {"3a 30 00 00 e8 03 00 00"});

    fixture->clearFrames();
    // The clock is taken before and after the click because a second may tick over between them.
    const QDateTime before = QDateTime::currentDateTime();
    QVERIFY(QMetaObject::invokeMethod(e, "clockButtonClicked"));
    const QDateTime after = QDateTime::currentDateTime();
    // The click must cause exactly one write of register 0x33.
    QTRY_COMPARE(writesOf(kModule, 0x33).size(), 1);
    const QByteArray clock = fixture->writes(port, kModule, 0x33).first();
    // Byte order of the expected clock: seconds, minutes, hours, day, month, and year minus 2000.
    const auto clockOf = [](const QDateTime& t) {
        QByteArray b;
        for (int v : {t.time().second(), t.time().minute(), t.time().hour(), t.date().day(), t.date().month(),
                      t.date().year() - 2000})
            b.append(char(v));
        return b;
    };
    // The written clock must match one of the two readings taken around the click.
    QVERIFY(clock == clockOf(before) || clock == clockOf(after));
    QVERIFY(!answeredWithNack());
}

void TestFeyroModuleExt::networkSettingsOnlyOverSerial_data()
{
    QTest::addColumn<bool>("serial");
    QTest::newRow("pseudo-terminal") << true;
    QTest::newRow("tcp") << false;
}

void TestFeyroModuleExt::networkSettingsOnlyOverSerial()
{
    QFETCH(bool, serial);
    // The test does not wait for ready inside start(), so the read-only spy below exists before
    // the start-up publishes that flag.
    QVERIFY(start(QStringLiteral("feyro.json"), {}, serial, false));
    QTRY_VERIFY(ext());
    QSignalSpy readOnly(ext(), SIGNAL(setEthernetSettingsReadOnly(bool)));
    QVERIFY(waitReady());
    // If the flag came before the spy existed, a restart publishes it again.
    if (readOnly.isEmpty())
        QVERIFY(restart());
    // The Ethernet settings are read-only over TCP and writable over the pseudo-terminal.
    QCOMPARE(readOnly.last().at(0).toBool(), !serial);
    fixture->clearFrames();
    // The address arrives as four bytes, written as c0 a8 01 0a. Port 10026 is 0x272A, written low
    // byte first as 2a 27.
    QVERIFY(QMetaObject::invokeMethod(ext(), "ethernetSystemIpChanged", Q_ARG(uchar, 192), Q_ARG(uchar, 168),
                                      Q_ARG(uchar, 1), Q_ARG(uchar, 10)));
    QVERIFY(QMetaObject::invokeMethod(ext(), "ethernetSystemPortChanged", Q_ARG(ushort, 10026)));
    if (serial) {
        QTRY_COMPARE(writesOf(kModule, 0xB0), QStringList{"c0 a8 01 0a"});
        QTRY_COMPARE(writesOf(kModule, 0xB4), QStringList{"2a 27"});
    } else {
        // Over TCP the absence of both writes is shown after a fixed wait, since it cannot be
        // polled for.
        QTest::qWait(800);
        QVERIFY(writesOf(kModule, 0xB0).isEmpty());
        QVERIFY(writesOf(kModule, 0xB4).isEmpty());
    }
}

// What is typed into the address and port fields of the view's Ethernet page reaches the module
// over a serial port; an entry that a field refuses reaches nothing.
void TestFeyroModuleExt::ethernetFieldsReachTheModule()
{
    QVERIFY(start(QStringLiteral("feyro.json"), {}, true));
    MainView* view = fixture->view(port, kModule);
    QVERIFY(view);
    // Each row lists a field, a text it refuses, a text it takes, the register and the expected
    // bytes. 256 and 65536 are just over a byte and a 16-bit port, and leading zeros in 001.002
    // still give 01 02.
    EthernetEntries::reachTheModule(
        view,
        {{"systemIp", "192.168.1.256", "192.168.1.10", 0xB0, "c0a8010a"},
         {"systemPort", "65536", "10026", 0xB4, "2a27"},
         {"computerIp", "192.168.1", "192.168.001.002", 0xB7, "c0a80102"},
         {"computerPort", "-0.5", "10003", 0xB5, "1327"}},
        [this] { fixture->clearFrames(); }, [this](quint8 reg) { return fixture->writes(port, kModule, reg); });
}

void TestFeyroModuleExt::columnsOfTheModuleRow()
{
    QVERIFY(start(QStringLiteral("feyro.json"), [](SimBus* bus) {
        SimDevice* device = bus->device(kModule).data();
        device->setRegister(0x8D, QByteArray("Feyro bench laser no. 7") + '\0');
        device->setRegister(0x6A, QByteArray::fromHex("07"));
    }));
    DHExtension* e = ext();
    const QString userText = QStringLiteral("Feyro bench laser no. 7");
    // The tooltip of column 118 shows the full user text. The display shows its first 20
    // characters, "Feyro bench laser no".
    QTRY_COMPARE(e->extColumnData(118, Qt::ToolTipRole).toString(), userText);
    QCOMPARE(e->extColumnData(118, Qt::DisplayRole).toString(), userText.left(20));
    // The lamp is polled because it shows only once the status has been read.
    QTRY_COMPARE(e->extColumnData(105, Qt::DecorationRole).value<QPixmap>().toImage(),
                 QPixmap(QStringLiteral(":/Common/images/LEDOrange_16.png")).toImage());
    // These texts show the wavelength offset and power read at start-up, formatted with their
    // units.
    QCOMPARE(e->extColumnData(102, Qt::DisplayRole).toString(), QStringLiteral("10.0 pm"));
    QCOMPARE(e->extColumnData(107, Qt::DisplayRole).toString(), QStringLiteral("12.34 mW"));
    QCOMPARE(e->extColumnData(115, Qt::DisplayRole).toString(), QStringLiteral("OFF"));
    // The Wendal system's columns stay empty on a module of its own.
    for (int column : {100, 101, 103, 108, 110})
        QVERIFY(!e->extColumnData(column, Qt::DisplayRole).isValid());
    // Numbers right-aligned, the lamp columns centred horizontally only (no vertical flag).
    for (int column : {102, 107, 109})
        QCOMPARE(e->extColumnData(column, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight));
    for (int column : {105, 115, 116})
        QCOMPARE(e->extColumnData(column, Qt::TextAlignmentRole).toInt(), int(Qt::AlignHCenter));
    // Column 117 returns no alignment at all.
    QVERIFY(!e->extColumnData(117, Qt::TextAlignmentRole).isValid());

    // Emission switched on in the module shows as ON with the red lamp once it is read.
    fixture->simDevice(port, kModule)->setRegister(0x30, QByteArray::fromHex("01"));
    QTRY_COMPARE(e->extColumnData(115, Qt::DisplayRole).toString(), QStringLiteral("ON"));
    QCOMPARE(e->extColumnData(115, Qt::DecorationRole).value<QPixmap>().toImage(),
             QPixmap(QStringLiteral(":/Common/images/LEDRed_16.png")).toImage());
}

void TestFeyroModuleExt::modulationPanel()
{
    QVERIFY(start(QStringLiteral("feyro.json")));
    // The test owns the returned panel, so it is deleted at the end of the test.
    std::unique_ptr<QWidget> panel(ext()->extRemoteControl());
    QVERIFY(panel);
    QList<IndicatorButton*> buttons = panel->findChildren<IndicatorButton*>();
    IndicatorButton* wavelength = nullptr;
    // The button is found by its caption; if several matched, the last one found would be used.
    for (IndicatorButton* b : buttons) {
        if (b->button()->text() == QStringLiteral("WL mod"))
            wavelength = b;
    }
    QVERIFY(wavelength);
    // The spy listens on the panel's own request signal, which is emitted before anything reaches
    // the module.
    QSignalSpy requests(panel.get(), SIGNAL(wavelengthModulationChanged(bool)));
    fixture->clearFrames();
    // A click asks for the other state; the lamp stays with the module until it reports. (A
    // reading of the register taken before the write may still arrive meanwhile and show the
    // old state: the lamp shows what the module last said, and the next click asks for the
    // other state of what the lamp shows.)
    const auto lampOn = [wavelength] { return wavelength->indicator()->color() == wavelength->onColor(); };
    QVERIFY(!lampOn());
    QTest::mouseClick(wavelength->button(), Qt::LeftButton);
    // Right after the click the lamp is unchanged; only the module's report switches it, once the
    // write of 01 has been read back.
    QVERIFY(!lampOn());
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.at(0).at(0).toBool(), true);
    QTRY_COMPARE(writesOf(kModule, 0x3E), QStringList{"01"});
    QTRY_VERIFY(lampOn());
    // With the module on, the next click asks for off; the lamp follows the module's report.
    QTest::mouseClick(wavelength->button(), Qt::LeftButton);
    // The second click asks for off while the lamp still shows on, and writes 00 after the earlier
    // 01.
    QVERIFY(lampOn());
    QCOMPARE(requests.count(), 2);
    QCOMPARE(requests.at(1).at(0).toBool(), false);
    QTRY_COMPARE(writesOf(kModule, 0x3E), (QStringList{"01", "00"}));
    QTRY_VERIFY(!lampOn());
    // At the end the button is no longer active, in step with its lamp.
    QVERIFY(!wavelength->isActive());
}

QTEST_MAIN(TestFeyroModuleExt)
#include "tst_feyromoduleext.moc"
