// The VU-50 extension on the simulated laser: start-up and readiness, sub-modules, settings,
// read handlers, status texts, the frame record of the commands and the seed spot shift. The
// waits are shortened; the plug-in test makes one run in real time.
#include "vu50rig.h"

#include "applog.h"
#include "dhsettings.h"
#include "kvregister.h"
#include "simbehaviour.h"
#include "simreaction.h"
#include "talvexvu50ext.h"
#include "testenvironment.h"
#include "talvexvu50extsynchronizer.h"
#include "talvexvu50harmonicsext.h"
#include "vu50accesscodes.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>

namespace {

using Rig = VU50Rig;

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

QDateTime fixedClock()
{
    return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
}

void installReaction(SimDevice* device, SimBus* bus, const char* json)
{
    SimReaction reaction;
    QString error;
    QVERIFY2(SimReaction::parse(QJsonDocument::fromJson(json).object(), &reaction, &error), qPrintable(error));
    reaction.install(device, bus);
}

// Lists a harmonics module of the type at its address in the main board's module map and, with
// `present`, adds it to the bus with zeroed registers and oven limits of 0 to 50 °C (oven 1) and
// 10 to 100 °C (oven 2).
QSharedPointer<SimDevice> addHarmonicsModule(SimBus* bus, quint16 type, bool present = true)
{
    QByteArray map = bus->device(Rig::MainBoard)->registerValue(0x79);
    map[Rig::Harmonics - 1] = char(type);
    bus->device(Rig::MainBoard)->setRegister(0x79, map);
    if (!present)
        return {};
    auto module = bus->addDevice(Rig::Harmonics, type);
    module->addStandardRegisters();
    for (quint8 id : {0x33, 0x32, 0x10, 0x16, 0x30, 0x17, 0x25, 0x18, 0x27, 0x1A, 0x3C, 0x72, 0x3A, 0x2C})
        module->setRegister(id, hex("0000"));
    module->setRegister(0x50, hex("000000000000" "8813" "0000" "000000000000")); // max 50.00, min 0
    module->setRegister(0x51, hex("000000000000" "1027" "E803" "000000000000")); // max 100.00, min 10.00
    return module;
}

// The read-slot arguments of a reply.
#define REPLY(bytes, requested) nullptr, RegGetSuccessful, RegDataRaw, QByteArray(bytes), 0u, requested

// The spot shift's time-outs of the procedures started from now on; the pause between its
// steps stays as init() set it.
void setSpotShiftTimeouts(int emissionOffMs, int calibrationMs)
{
    SeedShiftSESAMSpot::Timings timings = SeedShiftSESAMSpot::defaultTimings();
    timings.emissionOffTimeoutMs = emissionOffMs;
    timings.calibrationTimeoutMs = calibrationMs;
    SeedShiftSESAMSpot::setDefaultTimings(timings);
}

} // namespace

class TstTalvexVU50Ext : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void becomesReadyWithItsSubModules();
    void startUpWaitsOutTheSettleDelay();
    void secondStartUpMakesNoSecondRegisterSet();
    void leavingModeThreeReportsNotReadyOnce();
    void missingBridgeKeepsItNotReady();
    void settingsHaveTheirDefaults();
    void readTable();
    void serviceCounter();
    void interlockAndErrorTexts_data();
    void interlockAndErrorTexts();
    void harmonicsDecoding();
    void harmonicsModuleIsServed_data();
    void harmonicsModuleIsServed();
    void harmonicsOvenSetPoints();
    void commandsReachTheWire();
    void emissionRequestsAgainstReportedStates_data();
    void emissionRequestsAgainstReportedStates();
    void nimDelayCodes_data();
    void nimDelayCodes();
    void firmwareTextShortening_data();
    void firmwareTextShortening();
    void stretcherAndSettingsCommands();
    void serviceUnlockAndFactorySave();
    void ethernetNotWrittenOverNetwork();
    void spotShiftRuns_data();
    void spotShiftRuns();
    void spotShiftTimesOutWithoutAccessWrites();
    void spotShiftRefusedGuardGivesError();
    void spotShiftRefusesOverlap();
    void destructorEndsRunningSpotShift();
    void disconnectDuringSpotShift();

private:
    TalvexVU50Ext* makeExtension();
    bool startReady(const std::function<void(SimBus*)>& adjust = {}, bool tcp = false, int portTimeoutMs = 50);

    std::unique_ptr<Rig> rig;
    TalvexVU50Ext* ext = nullptr;
};

void TstTalvexVU50Ext::initTestCase()
{
    registerTalvexVU50Types();
    _AppLog::GetInstance();
    TalvexVU50Ext::Timings t;
    t.settleMs = 200;
    t.deferredSetPointReadMs = 100;
    TalvexVU50Ext::setDefaultTimings(t);
    TalvexVU50Ext::setClockSource(&fixedClock);
}

void TstTalvexVU50Ext::init()
{
    // Short waits, so that the tests of the procedure's time-outs run quickly.
    SeedShiftSESAMSpot::Timings s;
    s.emissionOffTimeoutMs = 600;
    s.shiftPauseMs = 200;
    s.calibrationTimeoutMs = 1500;
    SeedShiftSESAMSpot::setDefaultTimings(s);
    rig.reset(new Rig);
}

void TstTalvexVU50Ext::cleanup()
{
    delete ext;
    ext = nullptr;
    rig.reset();
    DHSettings().remove(QStringLiteral("Extensions"));
    DHSettings().remove(QStringLiteral("Synchronizers"));
}

TalvexVU50Ext* TstTalvexVU50Ext::makeExtension()
{
    ext = new TalvexVU50Ext(nullptr, nullptr, rig->fx->handler(), rig->controller, nullptr,
                            rig->items.value(Rig::MainBoard), nullptr);
    ext->extMainLoopTimer->setInterval(50);
    return ext;
}

bool TstTalvexVU50Ext::startReady(const std::function<void(SimBus*)>& adjust, bool tcp, int portTimeoutMs)
{
    if (!rig->start(adjust, tcp, portTimeoutMs))
        return false;
    makeExtension();
    ext->extStart();
    if (!QTest::qWaitFor([this] { return ext->extIsReady(); }, HALVIO_TEST_WAIT_MS))
        return false;
    // The one write of the start-up (the auto-calibration reset) goes out before the test's own.
    return QTest::qWaitFor([this] { return rig->writes(0, Rig::MainBoard).contains(QStringLiteral("1 e7 00")); }, HALVIO_TEST_WAIT_MS);
}

void TstTalvexVU50Ext::becomesReadyWithItsSubModules()
{
    QVERIFY(rig->start());
    makeExtension();
    QSignalSpy ready(ext, &DHExtension::sigExtReadyChanged);
    QSignalSpy range(ext, &TalvexVU50Ext::setRepRateRange);
    QSignalSpy seedFrequency(ext, &TalvexVU50Ext::setSeedFrequency);
    ext->extStart();
    QTRY_VERIFY(ext->extIsReady());
    QCOMPARE(ready.count(), 1);
    QCOMPARE(ready.at(0).at(0).toBool(), true);
    // A read the link lost on a busy machine only delays the start-up; no module goes missing.
    QCOMPARE(Rig::messagesBesideLinkFaults(ext).join(QLatin1Char('\n')), QString());

    QCOMPARE(ext->modules().size(), 161);
    QCOMPARE(ext->modules().value(Rig::Ethernet), quint16(0x81));
    QCOMPARE(ext->modules().value(Rig::MainBoard), quint16(0)); // its own entry is ignored
    QCOMPARE(ext->ethernet(), rig->device(Rig::Ethernet));
    QCOMPARE(ext->booster(), rig->device(Rig::Booster));
    QCOMPARE(ext->seed(), rig->device(Rig::Seed));
    QCOMPARE(ext->environmentalMonitor(), rig->device(Rig::Monitor));
    QCOMPARE(ext->pulsePicker(), rig->device(Rig::PulsePicker));
    QVERIFY(!ext->harmonics());
    QCOMPARE(range.count(), 1);
    QCOMPARE(range.at(0).at(0).toDouble(), 1.0);
    QCOMPARE(range.at(0).at(1).toDouble(), 1000.0);
    QCOMPARE(seedFrequency.at(0).at(0).toDouble(), 40500.0); // 0x7A of the device set: 40.5 MHz
    // The sub-modules hang under the laser in the device selector.
    QVERIFY(rig->tree->dataGetAllDeviceData(static_cast<DHDataItem*>(rig->items.value(Rig::MainBoard)))
                .contains(rig->items.value(Rig::Seed)));
}

void TstTalvexVU50Ext::startUpWaitsOutTheSettleDelay()
{
    // The start-up runs only once the main board has been in mode Normal for more than the
    // settle delay: counted from the start, and again from each return to mode Normal.
    QVERIFY(rig->start());
    makeExtension();
    const qint64 settleMs = TalvexVU50Ext::defaultTimings().settleMs;
    QElapsedTimer sinceNormal;
    sinceNormal.start();
    ext->extStart();
    QTRY_VERIFY(ext->extIsReady());
    QVERIFY2(sinceNormal.elapsed() > settleMs, qPrintable(QString::number(sinceNormal.elapsed())));

    KVDevice* board = rig->device(Rig::MainBoard);
    Rig::reportMode(board, DevModeNormal, DevModeAnalyze);
    QVERIFY(!ext->extIsReady());
    // Outside mode Normal it never starts up, however long it waits.
    QTest::qWait(int(2 * settleMs));
    QVERIFY(!ext->extIsReady());
    sinceNormal.restart();
    Rig::reportMode(board, DevModeAnalyze, DevModeNormal);
    QTRY_VERIFY(ext->extIsReady());
    QVERIFY2(sinceNormal.elapsed() > settleMs, qPrintable(QString::number(sinceNormal.elapsed())));
}

void TstTalvexVU50Ext::secondStartUpMakesNoSecondRegisterSet()
{
    QVERIFY(startReady());
    KVDevice* booster = rig->device(Rig::Booster);
    const int registers = KVHandler::registerGetAll(booster).size();
    // Firmware 200: the booster's output-power registers are the main board's.
    QVERIFY(!KVHandler::registerExists(booster, 0x14));
    QVERIFY(KVHandler::registerExists(booster, 0x1D));

    QSignalSpy ready(ext, &DHExtension::sigExtReadyChanged);
    Rig::reportMode(rig->device(Rig::MainBoard), DevModeNormal, DevModeDownloadingLog);
    QTRY_COMPARE(ready.count(), 1);
    Rig::reportMode(rig->device(Rig::MainBoard), DevModeDownloadingLog, DevModeNormal);
    QTRY_COMPARE(ready.count(), 2);
    QCOMPARE(KVHandler::registerGetAll(booster).size(), registers);

    // One connection per register: a requested read is reported once.
    QSignalSpy pump(ext, &TalvexVU50Ext::setBooster1PumpCurrent);
    KVHandler::registerGet(booster, 0x1D)->setReadRequest();
    QTRY_COMPARE(pump.count(), 1);
    QTest::qWait(200);
    QCOMPARE(pump.count(), 1);
    QCOMPARE(pump.at(0).at(0).toDouble(), 2.0);
}

void TstTalvexVU50Ext::leavingModeThreeReportsNotReadyOnce()
{
    QVERIFY(startReady());
    QSignalSpy ready(ext, &DHExtension::sigExtReadyChanged);
    KVDevice* board = rig->device(Rig::MainBoard);
    // Disabled and out of mode 3 at once: one report.
    emit board->sigDeviceEnableChanged(board, false);
    Rig::reportMode(board, DevModeNormal, DevModeAnalyze);
    QTRY_COMPARE(ready.count(), 1);
    QTest::qWait(400);
    QCOMPARE(ready.count(), 1);
    QCOMPARE(ready.at(0).at(0).toBool(), false);
    QVERIFY(!ext->extIsReady());
}

void TstTalvexVU50Ext::missingBridgeKeepsItNotReady()
{
    QVERIFY(rig->start([](SimBus* bus) {
        bus->removeDevice(Rig::Ethernet);
        QByteArray map = bus->device(Rig::MainBoard)->registerValue(0x79);
        map[Rig::Ethernet - 1] = 0;
        bus->device(Rig::MainBoard)->setRegister(0x79, map);
    }));
    makeExtension();
    QSignalSpy ready(ext, &DHExtension::sigExtReadyChanged);
    ext->extStart();
    const QString expected = QStringLiteral("Unable to detect the \"EthernetToSerial\" module 0x0081");
    // Every turn reports the missing bridge; reads the link lost may come between them.
    QTRY_VERIFY2(Rig::messagesBesideLinkFaults(ext).filter(expected).size() >= 3,
                 qPrintable(ext->extGetMessages().join(QLatin1Char('\n'))));
    QCOMPARE(ready.count(), 0);
    QVERIFY(!ext->extIsReady());
    for (const QString& line : Rig::messagesBesideLinkFaults(ext))
        QCOMPARE(line, expected);
}

void TstTalvexVU50Ext::settingsHaveTheirDefaults()
{
    QVERIFY(rig->start());
    makeExtension();
    const QString group = QStringLiteral("Extensions/") + TalvexVU50Ext::extensionIdentifier();
    QCOMPARE(ext->stretcherDeltaValue(0), 0.1f);
    delete ext;
    ext = nullptr;
    DHSettings settings;
    settings.beginGroup(group);
    QStringList keys = settings.childKeys();
    keys.sort();
    QCOMPARE(keys, QStringList({"currentIndex", "deltaD2Value", "deltaD3Value", "deltaD4Value", "deltaD5Value",
                                "deltaWLValue", "outputCurrentIndex", "outputPowerIndex", "powerIndex"}));
    QCOMPARE(settings.value("powerIndex").toInt(), 0);
    QCOMPARE(settings.value("deltaWLValue").toFloat(), 0.1f);
    settings.endGroup();

    // The synchroniser's eighteen keys under its own group.
    {
        TalvexVU50ExtSynchronizer sync;
        sync.name = TalvexVU50Ext::extensionIdentifier();
        sync.readSettings();
        QCOMPARE(sync.controlPage(), 0);
        QCOMPARE(sync.option(TalvexVU50ExtSynchronizer::Pump2TemperatureView), false);
        QCOMPARE(sync.option(TalvexVU50ExtSynchronizer::SystemInfoView), true);
    }
    settings.beginGroup(QStringLiteral("Synchronizers/") + TalvexVU50Ext::extensionIdentifier());
    QCOMPARE(settings.childKeys().size(), 18);
    const QStringList trueByDefault = {"peakOutputPowerMonitorGraphView", "peakOutputPowerMeritGraphView",
                                       "outputPowerGraphView", "systemInfoView", "amplifierOutputPowerView",
                                       "systemOutputPowerView", "modulatorTemperatureView", "cageHumidityView",
                                       "housingHumidityView"};
    for (const QString& key : settings.childKeys()) {
        if (key == QLatin1String("controlPage"))
            QCOMPARE(settings.value(key).toInt(), 0);
        else
            QCOMPARE(settings.value(key).toBool(), trueByDefault.contains(key));
    }
}

void TstTalvexVU50Ext::readTable()
{
    QVERIFY(rig->start());
    makeExtension();

    QSignalSpy nim2(ext, &TalvexVU50Ext::setNimDelay2);
    QSignalSpy sync(ext, &TalvexVU50Ext::setSyncDelay);
    ext->onRegNimDelay2Read(REPLY(hex("0501"), false));
    QCOMPARE(nim2.takeFirst().at(0).toDouble(), 2345.0);
    QCOMPARE(sync.takeFirst().at(0).toDouble(), 1250.0);

    QSignalSpy rate(ext, &TalvexVU50Ext::setRepRate);
    ext->onRegRepRateCurrentRead(REPLY(hex("00000000"), false));
    QCOMPARE(rate.count(), 0);
    ext->onRegRepRateCurrentRead(REPLY(hex("349E0000"), false));
    QCOMPARE(rate.takeFirst().at(0).toDouble(), 40.5);

    QSignalSpy d2(ext, &TalvexVU50Ext::setTPSR_D2_SetPointValue);
    QByteArray value;
    KVHandler::SetFloat32(value, 2.5f, 0);
    ext->onRegTPSR_D2_SetPointRead(REPLY(value, false));
    QCOMPARE(d2.count(), 0);
    ext->onRegTPSR_D2_SetPointRead(REPLY(value, true));
    QCOMPARE(d2.takeFirst().at(0).toDouble(), 2.5);

    // A clock reply short of six bytes is ignored.
    QSignalSpy date(ext, &TalvexVU50Ext::setDate);
    QSignalSpy time(ext, &TalvexVU50Ext::setTime);
    ext->onRegClockRead(REPLY(hex("0706050403"), false));
    QCOMPARE(date.count() + time.count(), 0);
    ext->onRegClockRead(REPLY(hex("07060504031A"), false));
    QCOMPARE(date.takeFirst(), QVariantList({uchar(4), uchar(3), uchar(26)}));
    QCOMPARE(time.takeFirst(), QVariantList({uchar(5), uchar(6), uchar(7)}));

    // An empty user text shows the product name; texts are in the local 8-bit code.
    QSignalSpy user(ext, &TalvexVU50Ext::setUserAreaText);
    ext->onRegUserTextRead(REPLY(QByteArray(), false));
    QCOMPARE(user.takeFirst().at(0).toString(), QStringLiteral("VO-60"));
    QByteArray encoded;
    KVHandler::SetLocal8BitString(encoded, QString::fromUtf8("Labor Süd"), false, 0, -1);
    QCOMPARE(encoded.size(), 9); // one byte per character
    ext->onRegUserTextRead(REPLY(encoded, false));
    QCOMPARE(user.takeFirst().at(0).toString(), QString::fromUtf8("Labor Süd"));
    const int from = rig->frameCount();
    ext->userAreaChanged(QString::fromUtf8("Labor Süd"));
    QTRY_COMPARE(rig->writesOnce(from, Rig::MainBoard), QStringList({"1 8d " + encoded.toHex()}));
}

void TstTalvexVU50Ext::serviceCounter()
{
    QVERIFY(rig->start());
    makeExtension();
    QSignalSpy unlocked(ext, &TalvexVU50Ext::signalSetServiceUnlocked);
    ext->onRegServiceCounterRead(REPLY(hex("29000000"), true));
    ext->onRegServiceCounterRead(REPLY(hex("2A000000"), false));
    ext->onRegServiceCounterRead(REPLY(hex("2B000000"), false));
    // Register reads of the running extension may add reports; the last three are ours.
    QVERIFY(unlocked.count() >= 3);
    const int n = unlocked.count();
    QCOMPARE(unlocked.at(n - 3).at(0).toBool(), false);
    QCOMPARE(unlocked.at(n - 2).at(0).toBool(), true);
    QCOMPARE(unlocked.at(n - 1).at(0).toBool(), false);
}

void TstTalvexVU50Ext::interlockAndErrorTexts_data()
{
    QTest::addColumn<QString>("interlock");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("0x0302") << "0203" << 0 << "Interlock: Off" << "";
    QTest::newRow("0x0A10") << "100A" << 0 << "iLockStatus: 0x0a10" << "";
    QTest::newRow("0xFF07") << "07FF" << 0 << "Interlock: Relay contact failure" << "";
    QTest::newRow("closed") << "0200" << 0 << "" << "";
    QTest::newRow("error 2 wins")
        << "0203" << 0x0002 << "Interlock opened while emission on."
        << "Talvex VU50 error: Interlock opened while emission on.";
    QTest::newRow("booster 0x3E") << "0200" << 0x033E << "Low input power" << "Talvex VU50 error: Low input power";
    QTest::newRow("unknown address") << "0200" << 0x2107 << "Error on address 33\nError code 7"
                                     << "Talvex VU50 error: Error on address 33\nError code 7";
}

void TstTalvexVU50Ext::interlockAndErrorTexts()
{
    QFETCH(QString, interlock);
    QFETCH(int, error);
    QFETCH(QString, status);
    QFETCH(QString, logLine);
    QVERIFY(startReady());
    QSignalSpy text(ext, &TalvexVU50Ext::setStatusText);
    QSignalSpy lamp(ext, &TalvexVU50Ext::setStatusIndicator);
    QSignalSpy log(_AppLog::GetInstance(), SIGNAL(sigWriteLogLine(QString)));
    ext->onRegInterlockRead(REPLY(QByteArray::fromHex(interlock.toLatin1()), false));
    KVDevice* board = rig->device(Rig::MainBoard);
    ext->onDeviceErrorCodeChanged(board, quint16(error));
    QCOMPARE(text.last().at(0).toString(), status);
    QCOMPARE(lamp.last().at(0).value<Indicator::Color>(), error ? Indicator::Red : Indicator::Green);
    QCOMPARE(ext->statusText(), status);
    if (logLine.isEmpty()) {
        QTest::qWait(20);
        QCOMPARE(log.count(), 0);
    } else {
        QTRY_COMPARE(log.count(), 1);
        QVERIFY2(log.at(0).at(0).toString().endsWith(logLine), qPrintable(log.at(0).at(0).toString()));
    }
}

void TstTalvexVU50Ext::harmonicsDecoding()
{
    TalvexVU50HarmonicsTHGExt thg(nullptr, nullptr, 7);
    QSignalSpy humidity(&thg, &TalvexVU50HarmonicsExt::signalSetHumidityMonitor);
    thg.onRegHumidityRead(REPLY(hex("E7FF"), false));
    QCOMPARE(humidity.takeFirst().at(0).toInt(), -2);
    thg.onRegMaxCrystalRuntimeRead(REPLY(hex("02000000"), false));
    QCOMPARE(thg.maxCrystalRuntime, quint64(7200));
    // Kept in 64 bits: two million hours are more seconds than 32 bits hold.
    thg.onRegMaxCrystalRuntimeRead(REPLY(hex("80841E00"), false));
    QCOMPARE(thg.maxCrystalRuntime, quint64(2000000) * 3600u);

    QSignalSpy info(&thg, &TalvexVU50HarmonicsExt::signalSetCrystalInformation);
    thg.onRegCrystalConfigRead(REPLY(hex("0600"), false)); // three spots
    thg.onRegCurrentCrystalSpotRead(REPLY(hex("02"), false));
    thg.onRegCrystalSpotRuntimesRead(REPLY(hex("0100000002000000030000000400000005000000"), false));
    QCOMPARE(thg.spotRuntimes.keys(), QList<int>({1, 2, 3}));
    QCOMPARE(info.last().at(1).toULongLong(), 2ull);

    TalvexVU50HarmonicsSHGExt shg(nullptr, nullptr, 7);
    QSignalSpy power(&shg, &TalvexVU50HarmonicsExt::signalSetOutputPower);
    shg.onRegWavelengthRead(REPLY(hex("05"), false));
    QCOMPARE(int(shg.wavelength), -1);
    shg.onRegWavelengthRead(REPLY(hex("02"), false));
    shg.onRegOutputPowerRead(REPLY(hex("CF07"), false));
    QCOMPARE(power.takeFirst().at(0).toDouble(), 1.0);
    QCOMPARE(shg.errorText(19), QStringLiteral("Harmonics oven not ready"));
}

// The oven limits are read once per harmonics module. When they cannot be read, the start-up
// turn fails with one message and the next turn keeps the module and goes on without them.
void TstTalvexVU50Ext::harmonicsModuleIsServed_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("ranges");
    QTest::addColumn<bool>("present");
    QTest::newRow("limits read") << "" << "" << 2 << true;
    QTest::newRow("0x50 nacked once")
        << "nack 0x50 once" << "Error reading Harmonics oven limits reg. 0x50 - Register read was nacked" << 0 << true;
    QTest::newRow("0x50 nacked")
        << "nack 0x50" << "Error reading Harmonics oven limits reg. 0x50 - Register read was nacked" << 0 << true;
    QTest::newRow("0x51 nacked")
        << "nack 0x51" << "Error reading Harmonics oven limits reg. 0x51 - Register read was nacked" << 1 << true;
    QTest::newRow("0x50 short")
        << "short 0x50" << "Error reading Harmonics oven limits reg. 0x50 - 14 bytes, 16 expected" << 0 << true;
    QTest::newRow("listed before its device exists")
        << "no device" << "Error reading Harmonics oven limits reg. 0x50 - no device at address 7" << 0 << false;
}

void TstTalvexVU50Ext::harmonicsModuleIsServed()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(int, ranges);
    QFETCH(bool, present);
    // Over a loopback network port that waits a second for each answer (a serial port waits
    // 255 ms at most): the limits are read once per module, so a limits read that timed out on a
    // busy machine would stand in for the fault under test for good (or take the one refusal).
    QVERIFY(rig->start([&](SimBus* bus) {
        auto thg = addHarmonicsModule(bus, 0x93, fault != QLatin1String("no device"));
        if (!thg)
            return;
        if (fault == QLatin1String("nack 0x50 once"))
            thg->setBehaviour(0x50, SimBehaviour::nack(1));
        else if (fault == QLatin1String("nack 0x50"))
            thg->setBehaviour(0x50, SimBehaviour::nack());
        else if (fault == QLatin1String("nack 0x51"))
            thg->setBehaviour(0x51, SimBehaviour::nack());
        else if (fault == QLatin1String("short 0x50"))
            thg->setRegister(0x50, hex("000000000000" "8813" "0000" "00000000"));
    }, true, 1000));
    makeExtension();
    QSignalSpy presence(ext, &TalvexVU50Ext::signalHarmonicsModulePresent);
    QSignalSpy limits(ext, &TalvexVU50Ext::signalSetOvenTempSetpointRange);
    ext->extStart();
    QTRY_VERIFY(ext->extIsReady());
    // One line for the failed turn, none for the next; turns that a read the link lost ended
    // (on a busy machine) add their own lines and are tried again.
    QCOMPARE(Rig::messagesBesideLinkFaults(ext).join(QLatin1Char('\n')), message);
    QVERIFY(ext->harmonics());
    QCOMPARE(int(ext->harmonics()->moduleType()), 0x93);
    QCOMPARE(presence.count(), present ? 1 : 0);
    if (present)
        QCOMPARE(presence.at(0), QVariantList({true, ushort(0x93)}));
    QCOMPARE(limits.count(), ranges);
    if (ranges > 0)
        QCOMPARE(limits.at(0), QVariantList({1, 0.0, 50.0}));
    if (ranges > 1)
        QCOMPARE(limits.at(1), QVariantList({2, 10.0, 100.0}));
    if (!present)
        return;
    // The module's registers are polled for the extension only: they go with it.
    KVDevice* module = rig->device(Rig::Harmonics);
    QVERIFY(KVHandler::registerExists(module, 0x33));
    delete ext;
    ext = nullptr;
    QTRY_VERIFY(!KVHandler::registerExists(module, 0x33));
}

// Set points go out as signed hundredths; one outside the oven's limits (oven 1: 0 to 50 °C,
// oven 2: 10 to 100 °C), or one the register cannot hold, writes nothing.
void TstTalvexVU50Ext::harmonicsOvenSetPoints()
{
    QVERIFY(startReady([](SimBus* bus) { addHarmonicsModule(bus, 0x90); }));
    QVERIFY(ext->harmonics());
    const struct
    {
        int oven;
        double value;
        const char* written; // "" when refused
    } cases[] = {
        {1, 45.678, "7 25 d711"},
        {1, 50.0, "7 25 8813"},
        {1, 0.0, "7 25 0000"},
        {2, 10.0, "7 27 e803"},
        {2, 100.0, "7 27 1027"},
        {1, 50.01, ""},
        {1, -0.5, ""},
        {2, 9.99, ""},
        {2, 400.0, ""},
        {1, 1e9, ""},
        {1, std::numeric_limits<double>::quiet_NaN(), ""},
        {3, 40.0, ""},
    };
    for (const auto& c : cases) {
        const int from = rig->frameCount();
        emit ext->signalOvenTempSetpointChanged(c.oven, c.value);
        const QString what = QStringLiteral("oven %1, %2").arg(c.oven).arg(c.value);
        if (*c.written) {
            QTRY_VERIFY2(rig->writes(from, Rig::Harmonics).contains(QLatin1String(c.written)), qPrintable(what));
        } else {
            QTest::qWait(150);
            QVERIFY2(rig->writes(from, Rig::Harmonics).isEmpty(), qPrintable(what));
        }
    }
}

void TstTalvexVU50Ext::commandsReachTheWire()
{
    QVERIFY(startReady());
    QSignalSpy emission(ext, &TalvexVU50Ext::setEmission);
    const int from = rig->frameCount();
    ext->changeEmission(true);
    ext->repRateChanged(40.5);
    ext->powerPercentChanged(12.25);
    ext->nimDelay1Changed(100);
    ext->onRegNimDelay2Read(REPLY(hex("0503"), false));
    ext->syncDelayChanged(1000);
    ext->clockButtonClicked();
    const QStringList expected = {"1 30 04", "1 38 349e0000", "1 37 7b00", "1 3a 0c00", "1 39 0403",
                                  "1 33 07060504031a"};
    // Each register has a write queue of its own; the port thread picks the registers in its order.
    // A write the port sent again after a late acknowledgement counts once.
    QTRY_VERIFY(rig->writesOnce(from, Rig::MainBoard).size() >= expected.size());
    QTest::qWait(100);
    QStringList written = rig->writesOnce(from, Rig::MainBoard);
    written.sort();
    QStringList sorted = expected;
    sorted.sort();
    QCOMPARE(written, sorted);
    // The device follows the write and the extension shows what it reads back.
    QTRY_VERIFY(!emission.isEmpty() && emission.last().at(0).toBool());
}

void TstTalvexVU50Ext::emissionRequestsAgainstReportedStates_data()
{
    QTest::addColumn<QByteArray>("reported");
    QTest::addColumn<bool>("request");
    QTest::addColumn<QString>("written");
    // A request is the state asked for (on: 3 + the booster), never the opposite of the last read.
    QTest::newRow("off, on asked") << hex("00") << true << QStringLiteral("1 30 04");
    QTest::newRow("off, off asked") << hex("00") << false << QStringLiteral("1 30 00");
    QTest::newRow("on, off asked") << hex("04") << false << QStringLiteral("1 30 00");
    QTest::newRow("on, on asked") << hex("04") << true << QStringLiteral("1 30 04");
}

void TstTalvexVU50Ext::emissionRequestsAgainstReportedStates()
{
    QFETCH(QByteArray, reported);
    QFETCH(bool, request);
    QFETCH(QString, written);
    QVERIFY(startReady());
    const int from = rig->frameCount();
    ext->onRegEmissionRead(REPLY(reported, false));
    ext->emissionChanged(request);
    QTRY_COMPARE(rig->writesOnce(from, Rig::MainBoard), QStringList{written});
}

void TstTalvexVU50Ext::nimDelayCodes_data()
{
    QTest::addColumn<double>("delay");
    QTest::addColumn<int>("code");
    QTest::newRow("0") << 0.0 << 0;
    QTest::newRow("9200") << 9200.0 << 0x3FF;
    QTest::newRow("12") << 12.0 << 1;
    QTest::newRow("5") << 5.0 << 1;
    QTest::newRow("25") << 25.0 << 3;
    QTest::newRow("100") << 100.0 << 0x00C;
    QTest::newRow("4700") << 4700.0 << 0x20B;
}

void TstTalvexVU50Ext::nimDelayCodes()
{
    QFETCH(double, delay);
    QFETCH(int, code);
    if (!rig->controller) {
        QVERIFY(rig->start());
        makeExtension();
    }
    QCOMPARE(int(ext->nimDelayCodeFor(delay)), code);
    QCOMPARE(ext->nimDelayFromCode(0x3FF), 9200.0);
    QCOMPARE(ext->nimDelayFromCode(1022), 9190.0);
}

void TstTalvexVU50Ext::firmwareTextShortening_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("cut after the year") << "V2.00 2026 R1 build 7" << "V2.00 2026";
    QTest::newRow("year first") << " 2026 V2.00" << " 2026 V2.00";
    QTest::newRow("no year") << "V2.00 R1" << "V2.00 R1";
}

void TstTalvexVU50Ext::firmwareTextShortening()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(TalvexVU50Ext::shortFirmwareText(text), shown);
}

void TstTalvexVU50Ext::stretcherAndSettingsCommands()
{
    QVERIFY(startReady());
    int from = rig->frameCount();
    // Add on D2 from 99.5 with step 1: clamped to 100, written, shown, then applied.
    QByteArray sp;
    KVHandler::SetFloat32(sp, 99.5f, 0);
    ext->onRegTPSR_D2_SetPointRead(REPLY(sp, false));
    ext->stretcher_D2_DeltaChanged(1.0);
    QSignalSpy shown(ext, &TalvexVU50Ext::setTPSR_D2_SetPointValue);
    ext->stretcher_D2_AddClicked();
    QCOMPARE(shown.takeFirst().at(0).toDouble(), 100.0);
    QByteArray hundred;
    KVHandler::SetFloat32(hundred, 100.0f, 0);
    QTRY_COMPARE(rig->writesOnce(from, Rig::MainBoard),
                 QStringList({"1 b1 " + hundred.toHex(), "1 b5 01"}));

    // Trigger mode 2 also switches the external trigger on; user slot 6 names its descriptor.
    from = rig->frameCount();
    ext->triggerModeChanged(2);
    ext->saveUserSettings(6, QStringLiteral("Night"));
    ext->watchdogChanged(1);
    QTRY_VERIFY(rig->writesOnce(from).size() >= 5);
    QTest::qWait(100);
    QStringList written = rig->writesOnce(from);
    written.sort();
    QCOMPARE(written, QStringList({"1 36 05", "1 b9 06", "1 f8 " + QByteArray("Night").toHex(), "6 77 02",
                                   "6 78 01"}));

    // A nacked descriptor register leaves the polling and is skipped by the save.
    KVRegister* f8 = KVHandler::registerGet(rig->device(Rig::MainBoard), 0xF8);
    QVERIFY(f8);
    ext->onRegTPSR_CoefficientsDescriptorRead(f8, RegGetNacked, RegDataRaw, QByteArray(), 0, false);
    QVERIFY(!f8->isLive());
    from = rig->frameCount();
    ext->saveUserSettings(6, QStringLiteral("Day"));
    QTRY_COMPARE(rig->writesOnce(from), QStringList({"1 b9 06"}));
}

void TstTalvexVU50Ext::serviceUnlockAndFactorySave()
{
    QVERIFY(startReady());
    const QByteArray guard = VU50AccessCodes::guard.value();
    const QByteArray relock = VU50AccessCodes::relock.value();
    QTRY_VERIFY(!ext->isServiceUnlocked());

    // Locked: a factory save writes nothing.
    int from = rig->frameCount();
    ext->saveFactorySettings(2, QStringLiteral("Line B"));
    QTest::qWait(100);
    QCOMPARE(rig->writes(from, Rig::MainBoard), QStringList());

    // Our guard word from the settings, which this module does not accept: the unlock is read
    // back as refused, the counter is not written, the re-lock word still goes out.
    DHSettings().setValue(QStringLiteral("TalvexVU50/AccessGuardWord"), QStringLiteral("Abcd"));
    from = rig->frameCount();
    ext->slotServiceUnlock();
    DHSettings().remove(QStringLiteral("TalvexVU50/AccessGuardWord"));
    QCOMPARE(rig->writesOnce(from, Rig::MainBoard),
             QStringList({"1 63 " + QByteArray("Abcd").toHex(), "1 63 " + relock.toHex()}));

    // Granted: neither word appears in any log line, the bus trace included.
    static QStringList logLines;
    logLines.clear();
    for (const char* category : {"default", "halvio.kelvaro.frames", "halvio.kelvaro.transactions", "halvio.talvexvu50"})
        TestEnvironment::keepDebugOutput(category);
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { logLines << text; });
    from = rig->frameCount();
    ext->slotServiceUnlock();
    qInstallMessageHandler(previous);
    QCOMPARE(rig->writesOnce(from, Rig::MainBoard),
             QStringList({"1 63 " + guard.toHex(), "1 ec 2a000000", "1 63 " + relock.toHex()}));
    for (const QString& line : qAsConst(logLines)) {
        for (const QByteArray& word : {guard, relock}) {
            QVERIFY2(!line.contains(QLatin1String(word)) && !line.contains(QLatin1String(word.toHex()), Qt::CaseInsensitive)
                         && !line.contains(QLatin1String(word.toHex(' ')), Qt::CaseInsensitive),
                     qPrintable(line));
        }
    }
    QTRY_VERIFY(ext->isServiceUnlocked());

    from = rig->frameCount();
    ext->saveFactorySettings(2, QStringLiteral("Line B"));
    QCOMPARE(rig->writesOnce(from, Rig::MainBoard),
             QStringList({"1 63 " + guard.toHex(), "1 b7 02", "1 f1 " + QByteArray("Line B").toHex(),
                          "1 63 " + relock.toHex()}));
    // Slots beyond 1 to 3 write nothing.
    from = rig->frameCount();
    ext->saveFactorySettings(4, QStringLiteral("x"));
    QCOMPARE(rig->writes(from, Rig::MainBoard), QStringList());
}

void TstTalvexVU50Ext::ethernetNotWrittenOverNetwork()
{
    QVERIFY(startReady({}, true));
    const int from = rig->frameCount();
    ext->ethernetSystemIpChanged(10, 0, 0, 7);
    ext->ethernetSystemPortChanged(10001);
    QTest::qWait(200);
    QCOMPARE(rig->writes(from, Rig::Ethernet), QStringList());
}

void TstTalvexVU50Ext::spotShiftRuns_data()
{
    QTest::addColumn<bool>("calibrationEndsAtOnce");
    // The seed of the device set calibrates for 300 ms.
    QTest::newRow("calibration seen running") << false;
    // The seed's emission register is 0 again before any read after the command: the end of the
    // calibration is no change of the value the procedure saw. A busy machine gets there too
    // when the command's acknowledgement, or the next poll, comes after the calibration's end.
    QTest::newRow("calibration ended before the next read") << true;
}

void TstTalvexVU50Ext::spotShiftRuns()
{
    QFETCH(bool, calibrationEndsAtOnce);
    // The whole procedure to its end: time-outs that a loaded machine does not outlast while the
    // simulated modules report emission off and the calibration's end.
    setSpotShiftTimeouts(HALVIO_TEST_WAIT_MS, HALVIO_TEST_WAIT_MS);
    QVERIFY(startReady([calibrationEndsAtOnce](SimBus* bus) {
        if (calibrationEndsAtOnce)
            installReaction(bus->device(Rig::Seed).data(), bus,
                            R"({ "onWrite": "0x30", "when": "02", "value": "00" })");
    }));
    QSignalSpy states(ext, &TalvexVU50Ext::signalSeedShiiftSESAMSpotStateChange);
    const int from = rig->frameCount();
    QVERIFY(ext->slotStartSeedShiftSESAMSpot());
    QVERIFY(!ext->slotStartSeedShiftSESAMSpot()); // one at a time
    QTRY_VERIFY(!states.isEmpty() && SeedShiftSESAMSpot::isFinished(
                                 states.last().at(0).value<SeedShiftSESAMSpot::State>()));
    QList<int> seen;
    for (const auto& s : states)
        seen << int(s.at(0).value<SeedShiftSESAMSpot::State>());
    QCOMPARE(seen, QList<int>({1, 2, 3, 4, 5, 8}));
    QTRY_VERIFY(!ext->seedShift());

    const QByteArray guard = VU50AccessCodes::guard.value();
    const QByteArray relock = VU50AccessCodes::relock.value();
    QCOMPARE(rig->writesOnce(from, Rig::Seed), QStringList({"4 63 " + guard.toHex(), "4 39 01", "4 30 02",
                                                        "4 63 " + relock.toHex()}));
    // Emission went off and stays off.
    QCOMPARE(rig->writesOnce(from, Rig::MainBoard), QStringList({"1 30 00"}));
    // The pause between shift command and calibration command.
    qint64 shiftNs = 0, calibrateNs = 0;
    for (const SimFrameRecord& f : rig->fx->bus()->framesSince(from)) {
        if (f.type == 5 && f.destination == Rig::Seed && f.registerId == 0x39)
            shiftNs = f.receivedNs;
        if (f.type == 5 && f.destination == Rig::Seed && f.registerId == 0x30)
            calibrateNs = f.receivedNs;
    }
    QVERIFY2((calibrateNs - shiftNs) / 1000000 >= SeedShiftSESAMSpot::defaultTimings().shiftPauseMs - 5,
             qPrintable(QStringLiteral("%1 %2").arg(shiftNs).arg(calibrateNs)));
    // A new request starts a fresh procedure.
    QVERIFY(ext->slotStartSeedShiftSESAMSpot());
    QCOMPARE(int(ext->seedShift()->state()), int(SeedShiftSESAMSpot::TurningEmissionOff));
}

void TstTalvexVU50Ext::spotShiftTimesOutWithoutAccessWrites()
{
    QVERIFY(startReady([](SimBus* bus) {
        bus->device(Rig::MainBoard)->setRegister(0x30, hex("04"));
        installReaction(bus->device(Rig::MainBoard).data(), bus, R"({ "onWrite": "0x30", "value": "04" })");
    }));
    QSignalSpy states(ext, &TalvexVU50Ext::signalSeedShiiftSESAMSpotStateChange);
    const int from = rig->frameCount();
    QVERIFY(ext->slotStartSeedShiftSESAMSpot());
    QTRY_COMPARE(states.count(), 2);
    QCOMPARE(int(states.at(1).at(0).value<SeedShiftSESAMSpot::State>()), int(SeedShiftSESAMSpot::TimedOut));
    QTest::qWait(100);
    QCOMPARE(rig->writes(from, Rig::Seed), QStringList());
}

void TstTalvexVU50Ext::spotShiftRefusedGuardGivesError()
{
    QVERIFY(startReady([](SimBus* bus) { bus->device(Rig::Seed)->setBehaviour(0x63, SimBehaviour::nack()); }));
    QSignalSpy states(ext, &TalvexVU50Ext::signalSeedShiiftSESAMSpotStateChange);
    const int from = rig->frameCount();
    QVERIFY(ext->slotStartSeedShiftSESAMSpot());
    QTRY_VERIFY(!states.isEmpty() && SeedShiftSESAMSpot::isFinished(
                                 states.last().at(0).value<SeedShiftSESAMSpot::State>()));
    QCOMPARE(int(states.last().at(0).value<SeedShiftSESAMSpot::State>()), int(SeedShiftSESAMSpot::Failed));
    // The refused guard word, and no shift command and no re-lock word after it.
    QCOMPARE(rig->writesOnce(from, Rig::Seed), QStringList({"4 63 " + VU50AccessCodes::guard.value().toHex()}));
}

void TstTalvexVU50Ext::spotShiftRefusesOverlap()
{
    // The seed answers its shift command slowly; an unlock asked for meanwhile is refused.
    QVERIFY(startReady([](SimBus* bus) { bus->device(Rig::Seed)->setBehaviour(0x39, SimBehaviour::delayed(400)); },
                       false, 1000));
    QSignalSpy states(ext, &TalvexVU50Ext::signalSeedShiiftSESAMSpotStateChange);
    int unlockAt = -1;
    connect(ext, &TalvexVU50Ext::signalSeedShiiftSESAMSpotStateChange, this, [&](SeedShiftSESAMSpot::State s) {
        if (s == SeedShiftSESAMSpot::RecalibratingSeed)
            QTimer::singleShot(150, ext, [&] {
                unlockAt = rig->frameCount();
                ext->slotServiceUnlock();
            });
    });
    QVERIFY(ext->slotStartSeedShiftSESAMSpot());
    QTRY_VERIFY(!states.isEmpty() && SeedShiftSESAMSpot::isFinished(
                                 states.last().at(0).value<SeedShiftSESAMSpot::State>()));
    QVERIFY(unlockAt >= 0);
    QCOMPARE(rig->writes(unlockAt, Rig::MainBoard).filter(QRegularExpression("^1 (63|ec) ")), QStringList());
}

void TstTalvexVU50Ext::destructorEndsRunningSpotShift()
{
    // A calibration that never ends: the seed keeps reporting 2.
    QVERIFY(startReady([](SimBus* bus) {
        installReaction(bus->device(Rig::Seed).data(), bus, R"({ "onWrite": "0x30", "value": "02" })");
    }));
    QSignalSpy states(ext, &TalvexVU50Ext::signalSeedShiiftSESAMSpotStateChange);
    QVERIFY(ext->slotStartSeedShiftSESAMSpot());
    QTRY_VERIFY(!states.isEmpty() && states.last().at(0).value<SeedShiftSESAMSpot::State>()
                                 == SeedShiftSESAMSpot::CalibratingEmission);
    const int from = rig->frameCount();
    delete ext;
    ext = nullptr;
    // The destructor's re-lock word is the last write (sent again by the port when its
    // acknowledgement came late): nothing follows it, not even once the calibration has timed out.
    QCOMPARE(rig->writesOnce(from, Rig::Seed), QStringList({"4 63 " + VU50AccessCodes::relock.value().toHex()}));
    const QStringList atDeletion = rig->writes(from, Rig::Seed);
    QTest::qWait(SeedShiftSESAMSpot::defaultTimings().calibrationTimeoutMs + 200);
    QCOMPARE(rig->writes(from, Rig::Seed), atDeletion);
}

void TstTalvexVU50Ext::disconnectDuringSpotShift()
{
    // The port goes while the calibration runs, which then ends on its time-out. The emission's
    // time-out is one a loaded machine does not outlast, and the calibration's gives the test
    // time to see it running.
    setSpotShiftTimeouts(HALVIO_TEST_WAIT_MS, 5000);
    QVERIFY(startReady([](SimBus* bus) {
        installReaction(bus->device(Rig::Seed).data(), bus, R"({ "onWrite": "0x30", "value": "02" })");
    }));
    QSignalSpy states(ext, &TalvexVU50Ext::signalSeedShiiftSESAMSpotStateChange);
    QVERIFY(ext->slotStartSeedShiftSESAMSpot());
    QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty() && states.last().at(0).value<SeedShiftSESAMSpot::State>()
                                 == SeedShiftSESAMSpot::CalibratingEmission, HALVIO_TEST_WAIT_MS);
    // The port goes away under the running procedure: its devices and registers with it.
    rig->fx->handler()->ControllerCloseAll({rig->port});
    QTRY_VERIFY_WITH_TIMEOUT(!rig->device(Rig::Seed), HALVIO_TEST_WAIT_MS);
    QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty() && SeedShiftSESAMSpot::isFinished(
                                 states.last().at(0).value<SeedShiftSESAMSpot::State>()), HALVIO_TEST_WAIT_MS);
    // Until the framework deletes it, the extension may still be asked for things.
    ext->changeEmission(true);
    ext->stretcher_D2_AddClicked();
    ext->saveUserSettings(1, QStringLiteral("x"));
    ext->slotServiceLock();
    ext->userAreaChanged(QStringLiteral("x"));
    QVERIFY(!ext->slotStartSeedShiftSESAMSpot() || ext->seedShift());
    QTest::qWait(300);
    delete ext;
    ext = nullptr;
}

QTEST_MAIN(TstTalvexVU50Ext)
#include "tst_talvexvu50ext.moc"
