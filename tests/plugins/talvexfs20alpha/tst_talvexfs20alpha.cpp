// The RI-20 Alpha plug-in end to end: the built plug-in, loaded through the extension catalogue,
// against its simulated laser (main board at 1, Ethernet bridge 2, environmental monitor 3,
// pulse picker 4, booster 5). Loader and descriptor, the delayed start-up with its modules,
// what the requests put on the wire, the pulse stretcher, texts and the trigger panel.
#include "pluginfixture.h"

#include "ethernetentries.h"

#include "button.h"
#include "comboslider.h"
#include "mainview.h"
#include "verticalslider.h"
#include "viewdriver.h"
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhextension.h"
#include "dhsettings.h"
#include "indicator.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "marvoplugininterface.h"
#include "indicatorbutton.h"
#include "remotecontrol.h"
#include "simbus.h"
#include "simdevice.h"
#include "simframerecord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPluginLoader>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>
#include <QVBoxLayout>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// Bus name of the simulated laser; the port member starts from it and the pseudo-terminal tests
// replace it.
const QString kPort = QStringLiteral("RI20");
const QString kConfig = QStringLiteral("talvexfs20alpha.json");
// The laser waits this long in mode Normal before its start-up in tests not about that wait.
constexpr int kShortSettleMs = 100;

// The bytes of value in host byte order, matching the four-byte set points held by the simulator,
// so that values such as 100.0f or -149.9f compare exactly.
QByteArray f32(float value)
{
    QByteArray bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

// Calls the object's method of that signature, with one argument or none.
bool invoke(QObject* object, const char* signature, const QVariant& argument = QVariant())
{
    // The signature is normalized before the lookup, so spacing in it does not matter; a missing
    // method returns false instead of aborting.
    const int index = object->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature));
    if (index < 0)
        return false;
    const QMetaMethod method = object->metaObject()->method(index);
    if (!argument.isValid())
        return method.invoke(object, Qt::DirectConnection);
    // The argument is passed under the QVariant's own type name, which must match the slot's
    // parameter: a bool QVariant for a bool slot, a double for a double slot.
    return method.invoke(object, Qt::DirectConnection, QGenericArgument(argument.typeName(), argument.constData()));
}

QSignalSpy* spy(QObject* object, const char* signature)
{
    // The "2" prefix is what Qt's SIGNAL macro puts in front of a signal signature; the caller
    // owns the returned spy.
    return new QSignalSpy(object, QByteArray("2" + QMetaObject::normalizedSignature(signature)).constData());
}

} // namespace

// Checks the plug-in first through its plug-in interface alone, then through PluginFixture on
// simulated buses.
class TstTalvexFS20Alpha : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void descriptorFactoryAndNotes();
    void eachMainBoardGetsItsOwnExtension();
    void startsTwoSecondsAfterModeNormal();
    void missingEthernetModuleKeepsItNotReady();
    void boosterAtTheLowestListedAddress();
    void errorTextOfABoardAtFive();
    void requestsReachTheWire();
    void syncDelayKeepsTheNimBits();
    void clockButtonWritesTheComputersTime();
    void stretcherStepsStopAtTheirBound();
    void stretcherReadsBackAfterRecallAndReset_data();
    void stretcherReadsBackAfterRecallAndReset();
    void stretcherStatusBitsAutoCalibrationAndFirmware();
    void statusTextsAndBoosterValues();
    void triggerPanelFollowsThePulsePicker();
    void hostnameWrittenOnlyOverASerialPort();
    void ethernetFieldsReachTheBridge();
    void panelDrivesTheSimulatedLaser();
    void twoLasersShareTheViewOptions();
    void stepSizesSurviveARestart();

private:
    // Runs the set; the laser's settle time is cut to kShortSettleMs unless fullSettle. prepare,
    // when given, gets the board's extension as soon as it exists.
    bool start(const QString& config = kConfig, bool fullSettle = false,
               const std::function<void(DHExtension*)>& prepare = {});
    // The extension at the board's address, which is 1 unless a test moves the board.
    DHExtension* ext() const { return fixture->extension(port, boardAddress); }
    SimDevice* sim(quint8 address) const { return fixture->simDevice(port, address); }
    KVDevice* device(quint8 address) const { return fixture->deviceItem(port, address)->deviceKVDevice(); }
    // The main board leaves mode Normal and comes back; returns when it is back.
    void reenterModeNormal();
    // Asks for the four set points as a recall does and waits until D<axis> shows value.
    bool showSetPoints(const char* signal, float value);
    // The simulated set with its devices changed, written to the test's folder.
    QString variant(const QString& name, const std::function<void(QJsonArray&)>& change);

    // Kept for the whole run so that plugin, taken from its instance, stays valid.
    QPluginLoader loader;
    MarvoPluginInterface* plugin = nullptr;
    // The extension identifier for index 1, also used as the name of the settings group.
    QString identifier;
    std::unique_ptr<PluginFixture> fixture;
    // Holds the changed simulator sets written by variant; it is removed together with the test
    // object.
    QTemporaryDir configFolder;
    // errorTextOfABoardAtFive changes the address and the pseudo-terminal tests change port;
    // cleanup sets both back.
    quint8 boardAddress = 1;
    QString port = kPort;
};

void TstTalvexFS20Alpha::initTestCase()
{
    PluginFixture::isolateSettings();
    loader.setFileName(QStringLiteral(FS20_PLUGIN_FILE));
    // instance() loads the library; if that fails, the loader's error string is shown.
    QVERIFY2(loader.instance(), qPrintable(loader.errorString()));
    plugin = qobject_cast<MarvoPluginInterface*>(loader.instance());
    QVERIFY(plugin);
    // The plug-in offers exactly one extension id.
    QCOMPARE(plugin->extensionIds().size(), 1);
    identifier = plugin->extensionIds().first().extensionId(1);
}

void TstTalvexFS20Alpha::cleanup()
{
    // Warnings are taken before the fixture goes and reported only after the fields and settings
    // are reset, so a failure still leaves a clean start for the next test.
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    boardAddress = 1;
    port = kPort;
    PluginFixture::clearSettings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

bool TstTalvexFS20Alpha::start(const QString& config, bool fullSettle,
                               const std::function<void(DHExtension*)>& prepare)
{
    fixture = std::make_unique<PluginFixture>(QStringLiteral(FS20_PLUGIN_FILE));
    if (!fixture->addSimulatedBus(kPort, config))
        return false;
    // The settle time is cut before the board's extension starts up: the connection's start-up
    // waits for it to become ready.
    if (!fullSettle)
        fixture->whenExtensionExists(port, boardAddress,
                                     [](DHExtension* e) { e->setProperty("settleDelayMs", kShortSettleMs); });
    if (prepare)
        fixture->whenExtensionExists(port, boardAddress, prepare);
    if (!fixture->connectAll())
        return false;
    // True once the board's extension reports ready within the wait.
    return QTest::qWaitFor([this] { return ext() && ext()->extIsReady(); }, HALVIO_TEST_WAIT_MS);
}

void TstTalvexFS20Alpha::reenterModeNormal()
{
    KVDevice* board = device(boardAddress);
    // Leaving Normal for Analyze must drop ready at once; the return to Normal starts the delayed
    // start-up again.
    emit board->sigDeviceModeChanged(board, DevModeNormal, DevModeAnalyze, DevErrNone);
    QVERIFY(!ext()->extIsReady());
    emit board->sigDeviceModeChanged(board, DevModeAnalyze, DevModeNormal, DevErrNone);
}

bool TstTalvexFS20Alpha::showSetPoints(const char* signal, float value)
{
    std::unique_ptr<QSignalSpy> shown(spy(ext(), signal));
    if (!invoke(ext(), "delayedTPSRReadSetpoint()"))
        return false;
    // Compared as a float, so the exact value written with f32 matches; earlier emissions with
    // other values are ignored.
    return QTest::qWaitFor([&] { return !shown->isEmpty() && shown->last().at(0).toFloat() == value; }, HALVIO_TEST_WAIT_MS);
}

// ---- Loader ---------------------------------------------------------------------------------

void TstTalvexFS20Alpha::descriptorFactoryAndNotes()
{
    const DHExtensionId id = plugin->extensionIds().first();
    // Type 3, with the name, title and library file fixed.
    QCOMPARE(int(id.type), 3);
    QCOMPARE(id.name, QStringLiteral("Talvex RI-20 Alpha Extension"));
    QCOMPARE(id.title, id.name);
    QCOMPARE(id.libraryFile, QStringLiteral("TalvexFS20AlphaPlugin.dll"));
    QCOMPARE(id.version, QStringLiteral("1.3.13.1700"));
    // Only system type 2 matches; 0, 0x63 and 0x64 are refused, and each failure names the type.
    QVERIFY(id.extensionMatches(0x8B, 2, 1, 0x1234));
    for (quint8 sysType : {quint8(0), quint8(0x63), quint8(0x64)})
        QVERIFY2(!id.extensionMatches(0x8B, sysType, 1, 0x1234), qPrintable(QString::number(sysType)));
    // The version takes no part in the identifier, so the settings survive an update.
    DHExtensionId newer = id;
    newer.version = QStringLiteral("2.0.0.0");
    QCOMPARE(newer.extensionId(1), identifier);

    // A lowercase identifier, an empty one and a foreign one all give no extension, so the
    // identifier comparison is case-sensitive.
    for (const QString& other : {identifier.toLower(), QString(), QStringLiteral("C5724E5DB3831592FB853056F1966D3B")})
        QVERIFY(!plugin->createExtension(other, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));

    const QString notes = plugin->releaseNotes();
    // The notes use CRLF line ends and list the newest release first.
    QVERIFY(notes.startsWith(QStringLiteral("\r\nTALVEX RI-20 Alpha plugin release notes\r\n"
                                            "   1.3.13   Fixed vertical slider unit visibility.\r\n")));
    QVERIFY(notes.contains(QStringLiteral("   1.3.10   Changed reprate slider to kHz.\r\n"
                                          "            Added TPSR Auto Calibration functionality.\r\n")));
    // They end with a rule of 79 dashes.
    QVERIFY(notes.endsWith(QString(79, QLatin1Char('-')) + QStringLiteral("\r\n")));
}

void TstTalvexFS20Alpha::eachMainBoardGetsItsOwnExtension()
{
    // With both plug-ins loaded together, each bus must get the extension class of its own laser.
    fixture = std::make_unique<PluginFixture>(
        QStringList{QStringLiteral(FS20_PLUGIN_FILE), QStringLiteral(VU50_PLUGIN_FILE)});
    QVERIFY(fixture->addSimulatedBus(kPort, kConfig));
    QVERIFY(fixture->addSimulatedBus(QStringLiteral("VU50"), QStringLiteral("talvexvu50.json")));
    QVERIFY(fixture->connectAll());
    // The longer wait allows for two plug-ins starting at once.
    QTRY_VERIFY_WITH_TIMEOUT(ext() && fixture->extension(QStringLiteral("VU50"), 1), 15000);
    QCOMPARE(ext()->metaObject()->className(), "TalvexFS20AlphaExt");
    QCOMPARE(fixture->extension(QStringLiteral("VU50"), 1)->metaObject()->className(), "TalvexVU50Ext");
}

// ---- Start-up -------------------------------------------------------------------------------

void TstTalvexFS20Alpha::startsTwoSecondsAfterModeNormal()
{
    // The set points the first start-up asks for 2000 ms after ready are awaited before the
    // second start-up, so that no late answer to them is taken for the second one's request.
    std::unique_ptr<QSignalSpy> setPoint;
    // The spy is made in prepare, the moment the extension exists, so the first start-up's
    // set-point emission is not missed; this start keeps the full settle time.
    QVERIFY(start(kConfig, true,
                  [&setPoint](DHExtension* e) { setPoint.reset(spy(e, "setTPSR_D2_SetPointValue(double)")); }));
    QVERIFY(setPoint);
    QTRY_VERIFY(!setPoint->isEmpty());
    // The modules hang under the laser; the booster, listed last, is attached.
    const QList<DeviceData*> below =
        fixture->tree()->dataGetAllDeviceData(static_cast<DHDataItem*>(fixture->deviceItem(kPort, 1)));
    // Devices 2 to 5 all hang below the laser's tree item.
    for (quint8 address = 2; address <= 5; ++address)
        QVERIFY2(below.contains(fixture->deviceItem(kPort, address)), qPrintable(QString::number(address)));
    // Register counts are taken now so that the second start-up can be shown to add none.
    const int boosterRegisters = KVHandler::registerGetAll(device(5)).size();
    const int pickerRegisters = KVHandler::registerGetAll(device(4)).size();
    // 0x1D is the booster register whose value becomes the pump current in
    // statusTextsAndBoosterValues.
    QVERIFY(KVHandler::registerGetAllIds(device(5)).contains(0x1D));

    sim(1)->setRegister(0x7A, hexBytes("cf070000")); // 1999 Hz
    std::unique_ptr<QSignalSpy> ready(spy(ext(), "sigExtReadyChanged(bool)"));
    std::unique_ptr<QSignalSpy> range(spy(ext(), "setRepRateRange(double,double,bool)"));
    std::unique_ptr<QSignalSpy> seed(spy(ext(), "setSeedFrequency(double)"));
    setPoint->clear();
    QElapsedTimer sinceNormal;
    // The timer starts right after the return to Normal.
    reenterModeNormal();
    sinceNormal.start();
    QTRY_VERIFY(ext()->extIsReady());
    const qint64 readyAfter = sinceNormal.elapsed();
    // The first tick after 2000 ms, never earlier (the upper bound leaves room for a loaded
    // machine's late timers).
    QVERIFY2(readyAfter > 2000 && readyAfter < 4000, qPrintable(QString::number(readyAfter)));
    QCOMPARE(ready->last().at(0).toBool(), true);
    // With 0x7A at 1999 Hz, one range report arrives, 0.5 to 40000, and the seed comes out as 1.0.
    QCOMPARE(range->size(), 1);
    QCOMPARE(range->first().at(0).toDouble(), 0.5);
    QCOMPARE(range->first().at(1).toDouble(), 40000.0);
    QCOMPARE(seed->last().at(0).toDouble(), 1.0);
    // The second pass found the same modules: no new registers.
    QCOMPARE(KVHandler::registerGetAll(device(5)).size(), boosterRegisters);
    QCOMPARE(KVHandler::registerGetAll(device(4)).size(), pickerRegisters);
    // The stretcher's set points are asked for 2000 ms after ready, not at ready.
    QVERIFY2(setPoint->isEmpty(), "set point shown at ready");
    QTRY_VERIFY(!setPoint->isEmpty());
    // The read comes at least 1950 ms after ready, leaving 50 ms of timer slack below 2000, and
    // shows 1.5.
    QVERIFY2(sinceNormal.elapsed() - readyAfter >= 1950, qPrintable(QString::number(sinceNormal.elapsed())));
    QCOMPARE(setPoint->last().at(0).toDouble(), 1.5);
}

void TstTalvexFS20Alpha::missingEthernetModuleKeepsItNotReady()
{
    QVERIFY(start());
    // The second byte of the list is 00 instead of 81, so the start-up cannot find the module
    // named in the message as 0x0081.
    sim(1)->setRegister(0x79, hexBytes("8b008a796a"));
    const QString message = QStringLiteral("Unable to detect the \"EthernetToSerial\" module 0x0081");
    // Counts the message lines that end with the text, whatever comes before it.
    const auto count = [this, &message] {
        int n = 0;
        for (const QString& line : ext()->extGetMessages())
            n += line.endsWith(message) ? 1 : 0;
        return n;
    };
    reenterModeNormal();
    // At least two lines show that the start-up retries while the module stays missing.
    QTRY_VERIFY(count() >= 2);
    QVERIFY(!ext()->extIsReady());
    // One line per turn: the module list comes back and the laser becomes ready.
    sim(1)->setRegister(0x79, hexBytes("8b818a796a"));
    QTRY_VERIFY(ext()->extIsReady());
}

QString TstTalvexFS20Alpha::variant(const QString& name, const std::function<void(QJsonArray&)>& change)
{
    // Starts from the shipped simulator set and replaces only its device array.
    QFile file(PluginFixture::simulatorConfigFolder() + QLatin1Char('/') + kConfig);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
    QJsonArray devices = config.value(QStringLiteral("devices")).toArray();
    change(devices);
    config.insert(QStringLiteral("devices"), devices);
    // Written into the temporary folder; an empty path is returned if either file fails to open.
    const QString path = configFolder.filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return QString();
    out.write(QJsonDocument(config).toJson());
    return path;
}

namespace {

void setModuleList(QJsonArray& devices, const char* list)
{
    // The main board is the first device of the set, and its register 0x79 holds the module list
    // as a hex string.
    QJsonObject board = devices.at(0).toObject();
    QJsonObject registers = board.value(QStringLiteral("registers")).toObject();
    registers.insert(QStringLiteral("0x79"), QLatin1String(list));
    board.insert(QStringLiteral("registers"), registers);
    devices.replace(0, board);
}

void moveDevice(QJsonArray& devices, int index, int address)
{
    // Sets the bus address of the device at that index and keeps its other fields.
    QJsonObject device = devices.at(index).toObject();
    device.insert(QStringLiteral("address"), address);
    devices.replace(index, device);
}

} // namespace

void TstTalvexFS20Alpha::boosterAtTheLowestListedAddress()
{
    // A second booster at 9, listed last: the one at 5 is attached.
    const QString path = variant(QStringLiteral("twoboosters.json"), [](QJsonArray& devices) {
        // The list gains 00 00 00 6A, and a copy of the fifth device moves to address 9; the
        // booster that gets attached must be the one at 5.
        setModuleList(devices, "8B818A796A0000006A");
        devices.append(devices.at(4));
        moveDevice(devices, devices.size() - 1, 9);
    });
    QVERIFY(start(path));
    QVERIFY(KVHandler::registerGetAllIds(device(5)).contains(0x1D));
    // Only the booster at 5 gets register 0x1D; the one at 9 has none.
    QVERIFY(!KVHandler::registerGetAllIds(device(9)).contains(0x1D));
}

void TstTalvexFS20Alpha::errorTextOfABoardAtFive()
{
    // The board at 5 and the booster at 1: the board's own error needs no address.
    const QString path = variant(QStringLiteral("boardatfive.json"), [](QJsonArray& devices) {
        // The list now starts with 6A and ends with 8B; the first device moves to address 5 and
        // the fifth to address 1.
        setModuleList(devices, "6A818A798B");
        moveDevice(devices, 0, 5);
        moveDevice(devices, 4, 1);
    });
    // Set before start, so that ext() and the settle delay target address 5.
    boardAddress = 5;
    QVERIFY(start(path));
    QVERIFY(KVHandler::registerGetAllIds(device(1)).contains(0x1D));
    std::unique_ptr<QSignalSpy> text(spy(ext(), "setStatusText(QString)"));
    // The same bytes that give Error on address 5 on a board at 1 (statusTextsAndBoosterValues)
    // give only the board's own text here, because the reporting address is its own.
    sim(5)->setRegister(0x67, hexBytes("02050000"));
    QTRY_VERIFY(!text->isEmpty()
                                 && text->last().at(0).toString() == QStringLiteral("Interlock opened while emission on."));
}

// ---- Requests -------------------------------------------------------------------------------

void TstTalvexFS20Alpha::requestsReachTheWire()
{
    // Every write is counted: a reply later than the time-out would have the write sent again,
    // and a busy machine can hold the simulator's thread past a short one.
    const int replyTimeoutMs = PluginFixture::setReplyTimeoutMs(PluginFixture::LongestReplyTimeoutMs);
    // Puts the previous time-out back at scope exit, also when a check fails.
    const auto restore = qScopeGuard([replyTimeoutMs] { PluginFixture::setReplyTimeoutMs(replyTimeoutMs); });
    QVERIFY(start());
    // Each row holds the slot, its argument and the writes it should cause, written as
    // device:register=bytes.
    const struct
    {
        const char* slot;
        QVariant argument;
        QStringList writes;
    } requests[] = {
        {"emissionChanged(bool)", false, {"1:30=00"}}, // off while off stays off
        {"emissionChanged(bool)", true, {"1:30=04"}},  // 3 + the one booster of the list
        {"powerPercentChanged(double)", 12.25, {"1:37=7b00"}},
        {"repRateChanged(double)", 49.9999, {"1:38=4fc30000"}},
        {"repRateChanged(double)", -1.0, {}},
        {"nimDelay1Changed(double)", 1000.0, {"1:3a=6f00"}},
        {"triggerModeChanged(int)", 2, {"4:77=02", "4:78=01"}},
        {"triggerModeChanged(int)", 1, {"4:77=01", "4:78=00"}},
        {"pulsesPerTriggerChanged(double)", 7.9, {"4:34=0700"}},
        {"gateStateChanged(int)", 1, {"4:79=01"}},
        {"watchdogChanged(int)", 1, {"1:36=05"}},
        {"watchdogTimeoutChanged(int)", 300, {}},
        {"safeModeResetClicked()", QVariant(), {"5:b7=00"}},
        {"userAreaChanged(QString)", QStringLiteral("Lab 3"), {"1:8d=4c61622033"}},
    };
    // Traced values: 12.25 goes out as 0x007B, which is 123; 49.9999 goes out as 0x0000C34F, which
    // is 49999, cut rather than rounded; 7.9 pulses become 7; -1.0 and a 300 time-out write
    // nothing but the marker.
    for (const auto& request : requests) {
        // Each row starts from an empty frame record.
        fixture->clearFrames();
        QVERIFY2(invoke(ext(), request.slot, request.argument), request.slot);
        // The interlock reset follows as a marker: what the request wrote arrives before it.
        QVERIFY(invoke(ext(), "interlockResetClicked()"));
        // Writes to different registers leave in the bus engine's order.
        QStringList expected = request.writes + QStringList{QStringLiteral("1:32=01")};
        // Both sides are sorted, since the order between registers is not fixed.
        expected.sort();
        const auto written = [this] {
            QStringList lines = fixture->allWrites(kPort);
            lines.sort();
            return lines;
        };
        const QString what = QStringLiteral("%1 %2").arg(QLatin1String(request.slot), request.argument.toString());
        QTRY_VERIFY2(written() == expected, qPrintable(what + QLatin1String(": ") + written().join(QLatin1Char(' '))));
        // After another 100 ms the record must be unchanged, so a repeated or late write fails the
        // row.
        QTest::qWait(100);
        QVERIFY2(written() == expected, qPrintable(what + QLatin1String(": ") + written().join(QLatin1Char(' '))));
    }
}

void TstTalvexFS20Alpha::syncDelayKeepsTheNimBits()
{
    QVERIFY(start());
    std::unique_ptr<QSignalSpy> nim2(spy(ext(), "setNimDelay2(double)"));
    // 0x39 read as 0x03FF gives a NIM delay 2 of 9200.
    sim(1)->setRegister(0x39, hexBytes("ff03"));
    QTRY_VERIFY(!nim2->isEmpty() && nim2->last().at(0).toDouble() == 9200.0);
    fixture->clearFrames();
    QVERIFY(invoke(ext(), "syncDelayChanged(double)", 1000.0));
    // The sync delay changes only the low byte, from 0xFF to 0x04, while the high byte 0x03 stays.
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x39), QList<QByteArray>{hexBytes("0403")});
}

void TstTalvexFS20Alpha::clockButtonWritesTheComputersTime()
{
    QVERIFY(start());
    fixture->clearFrames();
    // Taken before the click, so the written time must lie within 2 s of it.
    const QDateTime before = QDateTime::currentDateTime();
    QVERIFY(invoke(ext(), "clockButtonClicked()"));
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x33).size(), 1);
    const QByteArray b = fixture->writes(kPort, 1, 0x33).first();
    QCOMPARE(b.size(), 6);
    // The byte order is seconds, minutes, hours, day, month, then the year minus 2000.
    const QDateTime written(QDate(2000 + quint8(b[5]), b[4], b[3]), QTime(b[2], b[1], b[0]));
    QVERIFY2(qAbs(written.secsTo(before)) <= 2, qPrintable(written.toString()));
}

// ---- Pulse stretcher ------------------------------------------------------------------------

void TstTalvexFS20Alpha::stretcherStepsStopAtTheirBound()
{
    QVERIFY(start());
    std::unique_ptr<QSignalSpy> d3(spy(ext(), "setTPSR_D3_SetPointValue(double)"));
    // 99.95 lies just below the D3 bound of 100.
    sim(1)->setRegister(0xB2, f32(99.95f));
    QVERIFY(showSetPoints("setTPSR_D3_SetPointValue(double)", 99.95f));
    fixture->clearFrames();
    d3->clear();
    // The new value, held at 100, is emitted at once, before any wait.
    QVERIFY(invoke(ext(), "stretcher_D3_AddClicked()"));
    QCOMPARE(d3->size(), 1);
    QCOMPARE(d3->first().at(0).toDouble(), 100.0);
    // The float 100 goes to 0xB2, followed by 01 to 0xB5.
    QTRY_COMPARE(fixture->allWrites(kPort),
                 QStringList({QStringLiteral("1:b2=") + QString::fromLatin1(f32(100.0f).toHex()),
                              QStringLiteral("1:b5=01")}));

    // A step toward the range from outside moves by one step; a step away stops at the bound.
    sim(1)->setRegister(0xB4, f32(-150.0f));
    QVERIFY(showSetPoints("setTPSR_WL_SetPointValue(double)", -150.0f));
    fixture->clearFrames();
    // From -150, below the bound of -100, the step down goes straight to -100, while the step up
    // moves one step, to -149.9.
    QVERIFY(invoke(ext(), "stretcher_WL_SubClicked()"));
    QTRY_COMPARE(fixture->writes(kPort, 1, 0xB4), QList<QByteArray>{f32(-100.0f)});
    // Set back to -150 so that the second step starts from the same place.
    sim(1)->setRegister(0xB4, f32(-150.0f));
    QVERIFY(showSetPoints("setTPSR_WL_SetPointValue(double)", -150.0f));
    fixture->clearFrames();
    QVERIFY(invoke(ext(), "stretcher_WL_AddClicked()"));
    QTRY_COMPARE(fixture->writes(kPort, 1, 0xB4), QList<QByteArray>{f32(-149.9f)});
}

void TstTalvexFS20Alpha::stretcherReadsBackAfterRecallAndReset_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<quint8>("reg");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<double>("d2");

    // Recall user 2 writes 02 to 0xBA and reads back no sooner than 250 ms later, with D2 at 4.0;
    // the reset writes 01 to 0x3F and reads no sooner than 4500 ms later, with D2 at 0.0.
    QTest::newRow("recall user 2") << QByteArray("recallUser2Clicked()") << quint8(0xBA) << hexBytes("02") << 250
                                   << 4.0;
    QTest::newRow("stretcher reset") << QByteArray("pulseStretcherResetClicked()") << quint8(0x3F) << hexBytes("01")
                                     << 4500 << 0.0;
}

void TstTalvexFS20Alpha::stretcherReadsBackAfterRecallAndReset()
{
    QFETCH(QByteArray, slot);
    QFETCH(quint8, reg);
    QFETCH(QByteArray, written);
    QFETCH(int, delayMs);
    QFETCH(double, d2);
    QVERIFY(start());
    // The start-up's own set-point read comes first.
    std::unique_ptr<QSignalSpy> shown(spy(ext(), "setTPSR_D2_SetPointValue(double)"));
    QTRY_VERIFY(!shown->isEmpty());
    shown->clear();
    fixture->clearFrames();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(invoke(ext(), slot.constData()));
    QTRY_COMPARE(fixture->writes(kPort, 1, reg), QList<QByteArray>{written});
    // The wait runs for the delay plus 3 s; the elapsed check then proves the read did not come
    // early.
    QTRY_VERIFY_WITH_TIMEOUT(!shown->isEmpty(), delayMs + 3000);
    QVERIFY2(clock.elapsed() >= delayMs, qPrintable(QString::number(clock.elapsed())));
    // The first D2 after the request carries the row's value.
    QCOMPARE(shown->first().at(0).toDouble(), d2);
}

void TstTalvexFS20Alpha::stretcherStatusBitsAutoCalibrationAndFirmware()
{
    QVERIFY(start());
    std::unique_ptr<QSignalSpy> readyLamp(spy(ext(), "setPulseStretcherReadyIndicator(Indicator::Color,bool)"));
    std::unique_ptr<QSignalSpy> invalid(spy(ext(), "setPulseStretcherInvalidProfileResetButtonVisible(bool)"));
    std::unique_ptr<QSignalSpy> unreachable(
        spy(ext(), "setPulseStretcherSetpointUnreachableResetButtonVisible(bool)"));
    // 0x66 holds 0x00C00000 little-endian, bits 22 and 23: the ready lamp turns orange with its
    // flag set, and both reset buttons show.
    sim(1)->setRegister(0x66, hexBytes("0000c000"));
    QTRY_VERIFY(!readyLamp->isEmpty());
    QCOMPARE(readyLamp->last().at(0).value<Indicator::Color>(), Indicator::Color(Indicator::Orange));
    QCOMPARE(readyLamp->last().at(1).toBool(), true);
    QCOMPARE(invalid->last().at(0).toBool(), true);
    QCOMPARE(unreachable->last().at(0).toBool(), true);
    // Clearing the invalid profile writes 0 to 0x76; the module drops bit 22.
    fixture->clearFrames();
    QVERIFY(invoke(ext(), "pulseStretcherInvalidProfileResetClicked()"));
    // The reset writes the single byte 00 to 0x76.
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x76), QList<QByteArray>{hexBytes("00")});
    QTRY_VERIFY(!invalid->last().at(0).toBool());

    // Auto-calibration done (2): the button stops it.
    std::unique_ptr<QSignalSpy> calibration(spy(ext(), "setTPSR_AutoCalibrationIndicator(bool,bool)"));
    // Calibration state 2 gives the indicator the pair true, false.
    sim(1)->setRegister(0xE7, hexBytes("02"));
    QTRY_VERIFY(!calibration->isEmpty());
    QCOMPARE(calibration->last(), QVariantList({true, false}));
    fixture->clearFrames();
    QVERIFY(invoke(ext(), "pulseStretcherAutoCalibrationButtonClicked()"));
    QTRY_COMPARE(fixture->writes(kPort, 1, 0xE7), QList<QByteArray>{hexBytes("00")});

    // A nacked firmware read empties the text.
    std::unique_ptr<QSignalSpy> firmware(spy(ext(), "setTPSR_FirmwareVersion(QString)"));
    // With the register removed, the device refuses its read.
    sim(1)->removeRegister(0x75);
    QTRY_VERIFY(!firmware->isEmpty() && firmware->last().at(0).toString().isEmpty());
}

// ---- Texts ----------------------------------------------------------------------------------

void TstTalvexFS20Alpha::statusTextsAndBoosterValues()
{
    QVERIFY(start());
    std::unique_ptr<QSignalSpy> text(spy(ext(), "setStatusText(QString)"));
    const struct
    {
        const char* interlock;
        const char* shown;
    } interlocks[] = {
        {"0207", "Interlock: Off"},
        {"02ff", "Interlock: Relay contact failure"},
        {"12ab", "iLockStatus: 0xab12"},
    };
    // Known interlock codes map to text; 0xAB12 is not among them and shows as raw hex after
    // iLockStatus.
    for (const auto& row : interlocks) {
        sim(1)->setRegister(0x32, hexBytes(row.interlock));
        QTRY_VERIFY2(!text->isEmpty() && text->last().at(0).toString() == QLatin1String(row.shown),
                                  row.shown);
    }
    // Error 2 reported by the module at 5, seen by the board at 1.
    sim(1)->setRegister(0x67, hexBytes("02050000"));
    QTRY_VERIFY(!text->isEmpty()
                                 && text->last().at(0).toString() == QStringLiteral("Error on address 5\nError code 2"));

    std::unique_ptr<QSignalSpy> pump(spy(ext(), "setBooster1PumpCurrent(double)"));
    // The pump current is in thousandths: 0x07D0, which is 2000, gives 2.0, and 0x05DC, which is
    // 1500, gives 1.5.
    sim(5)->setRegister(0x1D, hexBytes("d007"));
    QTRY_VERIFY(!pump->isEmpty() && pump->last().at(0).toDouble() == 2.0);
    sim(5)->setRegister(0x1D, hexBytes("dc05"));
    QTRY_VERIFY(pump->last().at(0).toDouble() == 1.5);
}

// ---- Trigger panel --------------------------------------------------------------------------

void TstTalvexFS20Alpha::triggerPanelFollowsThePulsePicker()
{
    QVERIFY(start());
    // The panel is owned here and deleted when the test ends.
    std::unique_ptr<QWidget> panel(ext()->extRemoteControl());
    QVERIFY(qobject_cast<RemoteControl*>(panel.get()));
    Button* trigger = nullptr;
    for (Button* button : panel->findChildren<Button*>()) {
        if (button->text() == QStringLiteral("Trigger"))
            trigger = button;
    }
    QVERIFY(trigger);
    // The trigger button is hidden at first.
    QVERIFY(!trigger->isVisibleTo(panel.get()));

    // Internal control with the trigger button mode shows it; external control hides it.
    sim(4)->setRegister(0x77, hexBytes("00"));
    // 0x77 is held at 00 for 500 ms, so that the move to 01 is seen as a change.
    QTest::qWait(500);
    sim(4)->setRegister(0x77, hexBytes("01"));
    QTRY_VERIFY(trigger->isVisibleTo(panel.get()));

    // The compact look: the small trigger button (55 x 35) in a column, 15 above the emission
    // button, both at the right; no other button shows.
    QVERIFY(qobject_cast<QVBoxLayout*>(panel->layout()));
    panel->resize(200, 200);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    QCOMPARE(trigger->size(), QSize(55, 35));
    QList<IndicatorButton*> shownButtons;
    for (IndicatorButton* button : panel->findChildren<IndicatorButton*>()) {
        if (button->isVisible())
            shownButtons.append(button);
    }
    QCOMPARE(shownButtons.size(), 1);
    const QRect emissionBox = shownButtons.first()->geometry();
    // QRect::bottom() lies one pixel above the next row, hence the -1: the gap is 15 pixels.
    QTRY_COMPARE(emissionBox.top() - trigger->geometry().bottom() - 1, 15);
    QCOMPARE(trigger->geometry().right(), emissionBox.right());
    QCOMPARE(emissionBox.right(), panel->rect().right());

    // 0xB2 at 01 hides the trigger, and 00 brings it back.
    sim(4)->setRegister(0xB2, hexBytes("01"));
    QTRY_VERIFY(!trigger->isVisibleTo(panel.get()));
    sim(4)->setRegister(0xB2, hexBytes("00"));
    QTRY_VERIFY(trigger->isVisibleTo(panel.get()));

    // A click fires the pulse picker's software trigger; the button waits until it is done.
    QVERIFY(trigger->isEnabled());
    fixture->clearFrames();
    trigger->click();
    QTRY_COMPARE(fixture->writes(kPort, 4, 0x39), QList<QByteArray>{hexBytes("01")});
    // With the device reporting 01 in 0x39, the button is disabled, then enabled again.
    sim(4)->setRegister(0x39, hexBytes("01"));
    QTRY_VERIFY(!trigger->isEnabled());
    QTRY_VERIFY(trigger->isEnabled());

    // The emission button asks for emission on.
    fixture->clearFrames();
    // 0x30 takes 04, just as emissionChanged(true) writes in requestsReachTheWire.
    QVERIFY(QMetaObject::invokeMethod(panel.get(), "setEmissionRC", Q_ARG(bool, true)));
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x30), QList<QByteArray>{hexBytes("04")});
}

// ---- Ethernet -------------------------------------------------------------------------------

void TstTalvexFS20Alpha::hostnameWrittenOnlyOverASerialPort()
{
    // Over the network the bridge carries the connection itself: nothing is written.
    QVERIFY(start());
    fixture->clearFrames();
    // The interlock reset serves as a marker: once 0x32 is written, a hostname write would already
    // have gone out ahead of it.
    QVERIFY(invoke(ext(), "ethernetSystemHostnameChanged(QString)", QStringLiteral("ri20-lab")));
    QVERIFY(invoke(ext(), "interlockResetClicked()"));
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x32).size(), 1);
    QTest::qWait(100);
    QVERIFY(fixture->writes(kPort, 2, 0xB6).isEmpty());
    // The network set is disconnected and released before the pseudo-terminal set is made.
    QVERIFY(fixture->disconnectAll());
    fixture.reset();

    fixture = std::make_unique<PluginFixture>(QStringLiteral(FS20_PLUGIN_FILE));
    // port becomes the pseudo-terminal's name, and cleanup sets it back.
    if (!fixture->addSimulatedBusOnPty(kConfig, &port))
        QSKIP("no pseudo-terminal on this platform");
    QVERIFY(fixture->connectAll());
    // This start keeps the full settle delay, hence the longer wait.
    QTRY_VERIFY_WITH_TIMEOUT(ext() && ext()->extIsReady(), 15000);
    fixture->clearFrames();
    QVERIFY(invoke(ext(), "ethernetSystemHostnameChanged(QString)", QStringLiteral("ri20-lab")));
    QTRY_COMPARE(fixture->writes(port, 2, 0xB6).size(), 1);
    const QByteArray written = fixture->writes(port, 2, 0xB6).first();
    // A 21-byte block: it starts with the name and its terminating zero, and its last byte is
    // zero.
    QCOMPARE(written.size(), 21);
    QVERIFY(written.startsWith(QByteArrayLiteral("ri20-lab\0")));
    QCOMPARE(written.at(20), '\0');
}

// What is typed into the address and port fields of the Ethernet page reaches the bridge over a
// serial port; an entry that a field refuses reaches nothing.
void TstTalvexFS20Alpha::ethernetFieldsReachTheBridge()
{
    fixture = std::make_unique<PluginFixture>(QStringLiteral(FS20_PLUGIN_FILE));
    if (!fixture->addSimulatedBusOnPty(kConfig, &port))
        QSKIP("no pseudo-terminal on this platform");
    // The settle time is cut as in start(), which cannot be used here because of the
    // pseudo-terminal.
    fixture->whenExtensionExists(port, boardAddress,
                                 [](DHExtension* e) { e->setProperty("settleDelayMs", kShortSettleMs); });
    QVERIFY(fixture->connectAll());
    QTRY_VERIFY_WITH_TIMEOUT(ext() && ext()->extIsReady(), 15000);
    MainView* view = fixture->view(port, boardAddress);
    QVERIFY(view);
    EthernetEntries::reachTheModule(
        view,
        {{"systemIpEdit", "192.168.1.300", "192.168.1.20", 0xB0, "c0a80114"},
         {"systemPortEdit", "70000", "5001", 0xB4, "8913"},
         {"subnetIpEdit", "255.255.255", "255.255.255.0", 0xB2, "ffffff00"},
         {"gatewayIpEdit", "192.168.1.1.1", "192.168.001.001", 0xB1, "c0a80101"}},
        [this] { fixture->clearFrames(); }, [this](quint8 reg) { return fixture->writes(port, 2, reg); });
}

// ---- Panel --------------------------------------------------------------------------------------

void TstTalvexFS20Alpha::panelDrivesTheSimulatedLaser()
{
    QVERIFY(start());
    // Selecting the laser's item makes its view.
    fixture->selectItem(fixture->deviceItem(kPort, 1));
    MainView* view = fixture->view(kPort, 1);
    QVERIFY(view);
    QCOMPARE(view->metaObject()->className(), "TalvexFS20AlphaView");
    // Waits until the main control is usable.
    QTRY_VERIFY(ext()->extMainControl->isEnabled());

    // The trigger panel in the view's remote-control area.
    auto* panel = view->findChild<RemoteControl*>();
    QVERIFY(panel);
    fixture->clearFrames();
    QVERIFY(QMetaObject::invokeMethod(panel, "setEmissionRC", Q_ARG(bool, true)));
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x30), QList<QByteArray>{hexBytes("04")});

    fixture->clearFrames();
    auto* power = part<VerticalSlider>(*view, "powerSlider");
    // 12.25 typed into the power input writes 0x007B, the same as the slot does.
    typeAndConfirm(power->input, QStringLiteral("12.25"));
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x37), QList<QByteArray>{hexBytes("7b00")});

    fixture->clearFrames();
    PluginFixture::enterValue(part<ComboSlider>(*view, "nimDelay1Slider"), 1000);
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x3A), QList<QByteArray>{hexBytes("6f00")});

    fixture->clearFrames();
    // Cast to QComboBox for setCurrentIndex; index 1 writes 01 to 0x79 of the pulse picker at 4.
    static_cast<QComboBox*>(part<QComboBox>(*view, "gateDropDown"))->setCurrentIndex(1);
    QTRY_COMPARE(fixture->writes(kPort, 4, 0x79), QList<QByteArray>{hexBytes("01")});

    fixture->clearFrames();
    part<Button>(*view, "recallFactory1Button")->click();
    QTRY_COMPARE(fixture->writes(kPort, 1, 0xB8), QList<QByteArray>{hexBytes("01")});

    // An interlock waiting for its reset offers RESET; the click resets it.
    auto* reset = part<Button>(*view, "interlockResetButton");
    // 0x32 read as 0x0001 shows RESET; the click writes 01 to 0x32 and hides the button again.
    sim(1)->setRegister(0x32, hexBytes("0100"));
    QTRY_VERIFY(!reset->isHidden());
    fixture->clearFrames();
    reset->click();
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x32), QList<QByteArray>{hexBytes("01")});
    QTRY_VERIFY(reset->isHidden());
}

void TstTalvexFS20Alpha::twoLasersShareTheViewOptions()
{
    const QString second = QStringLiteral("RI20 second");
    fixture = std::make_unique<PluginFixture>(QStringLiteral(FS20_PLUGIN_FILE));
    QVERIFY(fixture->addSimulatedBus(kPort, kConfig));
    QVERIFY(fixture->addSimulatedBus(second, kConfig));
    QVERIFY(fixture->connectAll());
    // Only the two views are awaited, not readiness.
    QTRY_VERIFY_WITH_TIMEOUT(fixture->view(kPort, 1) && fixture->view(second, 1), 15000);
    MainView* one = fixture->view(kPort, 1);
    MainView* two = fixture->view(second, 1);
    QVERIFY(!part<QWidget>(*two, "pump1TemperatureRow")->isHidden());
    // Unchecking the option on the first view hides the row and unchecks the box on the second
    // view at once.
    part<QCheckBox>(*one, "pump1TemperatureCheckBox")->setChecked(false);
    QVERIFY(part<QWidget>(*two, "pump1TemperatureRow")->isHidden());
    QVERIFY(!part<QCheckBox>(*two, "pump1TemperatureCheckBox")->isChecked());

    QVERIFY(fixture->disconnectAll());
    DHSettings settings;
    settings.beginGroup(QStringLiteral("Synchronizers/") + identifier);
    // This plug-in's group holds 12 keys; the changed option is false, and systemInfoView keeps
    // its default of true.
    QCOMPARE(settings.childKeys().size(), 12);
    QCOMPARE(settings.value(QStringLiteral("pump1TemperatureView")).toBool(), false);
    QCOMPARE(settings.value(QStringLiteral("systemInfoView")).toBool(), true);
}

// ---- Settings -------------------------------------------------------------------------------

void TstTalvexFS20Alpha::stepSizesSurviveARestart()
{
    QVERIFY(start());
    // The D2 step size of 0.25 is stored under the Extensions group, not Synchronizers.
    QVERIFY(invoke(ext(), "stretcher_D2_DeltaChanged(double)", 0.25));
    QVERIFY(fixture->disconnectAll());
    fixture.reset();
    {
        DHSettings settings;
        QCOMPARE(settings.value(QStringLiteral("Extensions/%1/deltaD2Value").arg(identifier)).toFloat(), 0.25f);
        // powerIndex is stored as 0 alongside it.
        QCOMPARE(settings.value(QStringLiteral("Extensions/%1/powerIndex").arg(identifier)).toInt(), 0);
    }

    // The second start reads the stored step, so 1.0 plus 0.25 writes 1.25 to 0xB1.
    QVERIFY(start());
    sim(1)->setRegister(0xB1, f32(1.0f));
    QVERIFY(showSetPoints("setTPSR_D2_SetPointValue(double)", 1.0f));
    fixture->clearFrames();
    QVERIFY(invoke(ext(), "stretcher_D2_AddClicked()"));
    QTRY_COMPARE(fixture->writes(kPort, 1, 0xB1), QList<QByteArray>{f32(1.25f)});
}

QTEST_MAIN(TstTalvexFS20Alpha)
#include "tst_talvexfs20alpha.moc"
