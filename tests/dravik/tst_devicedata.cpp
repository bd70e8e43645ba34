/*
 * Checks the device item of a DeviceHandlerData tree against a KVDevice on the bus. init builds a
 * handler, a tree, one item and a device with the same address and module type, and attaches them.
 * It also swaps the save-file prompt, the folder question and the clock for lambdas that record
 * into test fields. Tests then change the device, mostly by emitting its signals through apply's
 * key=value steps, and read the item's cells by column id and role or spy on sigDataChanged for
 * the column ids each change reports. Log saving also goes through the device logger database and
 * the application log. Firmware cells use a FakeUploadHandler or a loaded UploadHandler placed in
 * tree->uploadHandler and cleared again.
 */
#include "testextension.h"

#include "applog.h"
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhsettings.h"
#include "uploadhandler.h"
#include "tst_uploadhandlerfixture.h"

#include <kvdevice.h>
#include <kvhandler.h>

#include <QAction>
#include <QBrush>
#include <QCheckBox>
#include <QMenu>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using IdList = QList<int>;

// An upload handler that offers fixed versions and records the choices it is given.
class FakeUploadHandler : public UploadHandler
{
public:
    // Each list query returns offered unchanged, whatever module type, device or sort order is
    // asked for.
    QList<tFirmwareDetails> availableFWDetailsList(quint16, Qt::SortOrder) override { return offered; }
    QList<tFirmwareDetails> availableBLDetailsList(quint16, Qt::SortOrder) override { return offered; }
    QList<tFirmwareDetails> availableFWDetailsListFor(KVDevice*, Qt::SortOrder) override { return offered; }
    QList<tFirmwareDetails> availableBLDetailsListFor(KVDevice*, Qt::SortOrder) override { return offered; }
    // The selected firmware text is fixed, and column 21 is expected to show it.
    QString getSelectedFWVersionStr(KVDevice*) override { return QStringLiteral("2.15-B7"); }
    bool setSelectedFWVersionStr(KVDevice* device, const QString& version, bool force) override
    {
        // Recorded as kind, then 1 or 0 for whether a device was passed, then version and force
        // flag; for example, FW 1 2.15-B7 0.
        calls << QStringLiteral("FW %1 %2 %3").arg(device != nullptr).arg(version).arg(force);
        return true;
    }
    bool setSelectedBLVersionStr(KVDevice* device, const QString& version, bool force) override
    {
        calls << QStringLiteral("BL %1 %2 %3").arg(device != nullptr).arg(version).arg(force);
        return true;
    }
    // Returned by all four list queries.
    QList<tFirmwareDetails> offered;
    // One entry per set call, in call order.
    QStringList calls;
};

// The device item: which cells each change of the bus device reports, what every cell shows
// for its cached state, the log save and collect flow, the proposed log file, the context menu
// and the firmware cells.
class TestDeviceData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void attachCopiesDeviceState();
    void reportedIds_data();
    void reportedIds();
    void uploadProgressReportsProgramColumn();
    void cellValues_data();
    void cellValues();
    void cellImages_data();
    void cellImages();
    void extensionCells();
    void headers();
    void headerApplyBox();

    void logSaveWaitsForCompleteDownload();
    void logSaveOfCompleteLogExportsAtOnce();
    void logSaveCancelAndDialogCancel();
    void logCollect();
    void logSaveGovernsCollect();
    void logStatusRepeatedStillDrivesSave();
    void logRestartRelayed();
    void logStopToldOnce();

    void proposedLogFileName_data();
    void proposedLogFileName();
    void missingFolderAskedOnce();

    void contextMenu();
    void toggleEnabled();
    void clearExtensionMessages();

    void firmwareEdits_data();
    void firmwareEdits();
    void firmwareCellsWithHandler();
    void firmwareCellsWithoutHandler();
    void firmwareCellsOfferDeviceSystemTypeOnly();

private:
    // Applies "key=value" steps to the bus device through its signals.
    void apply(const QString& steps);
    // QList::value returns null for an index past the last action.
    QAction* action(QMenu& menu, int index) { return menu.actions().value(index); }

    // Made in init and reset in cleanup, after the tree that holds its pointer is deleted.
    std::unique_ptr<KVHandler> kvHandler;
    DeviceHandlerData* tree = nullptr;
    // The device that init attaches to the item; apply emits its signals.
    std::unique_ptr<KVDevice> bus;
    // Never deleted by the tests; only set to null in cleanup once the tree is gone.
    DeviceData* item = nullptr;
    // Fresh for each test; exported logs and proposed folders go here.
    std::unique_ptr<QTemporaryDir> temp;
    // The path argument of each save-file prompt call, in call order.
    QStringList dialogPaths;
    // What the save prompt returns; the tests cancel the dialog by making it an empty string.
    QString dialogAnswer;
    // Counts the folder-creation questions; each is answered with folderAnswer.
    int folderQuestions = 0;
    bool folderAnswer = true;
    // Lives for the whole test case rather than per test, because XDG_DATA_HOME points at it once.
    QTemporaryDir dataHome;
};

void TestDeviceData::initTestCase()
{
    // The device-log database of the save tests goes to a folder of the test's own.
    QVERIFY(dataHome.isValid());
    // Set before _AppLog is first created, which happens on the next line.
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    _AppLog::GetInstance();
}

void TestDeviceData::init()
{
    temp.reset(new QTemporaryDir);
    kvHandler.reset(new KVHandler);
    tree = new DeviceHandlerData(nullptr, kvHandler.get(), nullptr, nullptr);
    // Port P1, address 5, module type 0x61; the bus device below uses the same address and type,
    // and attachKVDevice must accept it.
    item = tree->createDeviceData("P1", 5, 0x61);
    bus.reset(new KVDevice(5, 0x61, true, true, nullptr));
    QVERIFY(item->attachKVDevice(bus.get()));

    dialogPaths.clear();
    // By default the save prompt answers with fast.bin in the test's temporary folder.
    dialogAnswer = temp->path() + "/fast.bin";
    folderQuestions = 0;
    folderAnswer = true;
    DeviceData::LogFilePrompts prompts;
    // No real dialog opens: the prompt records the proposed path and returns dialogAnswer.
    prompts.saveFileName = [this](QWidget*, const QString&, const QString& path, const QString&) {
        dialogPaths << path;
        return dialogAnswer;
    };
    prompts.confirmCreateFolder = [this](QWidget*, const QString&, const QString&) {
        ++folderQuestions;
        return folderAnswer;
    };
    // A fixed clock keeps the time stamp in proposed file names the same on every run.
    prompts.currentDateTime = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7)); };
    // Installed through a static call, so it holds for every item until cleanup installs an empty
    // set.
    DeviceData::setLogFilePrompts(prompts);
}

void TestDeviceData::cleanup()
{
    // The tree goes first, then the bus device and the handler it was given.
    delete tree;
    tree = nullptr;
    item = nullptr;
    bus.reset();
    kvHandler.reset();
    DeviceData::setLogFilePrompts({});
    // Removes the folder stored by the save tests, so missingFolderAskedOnce starts without it.
    DHSettings().remove("Application/LogFilePath");
}

void TestDeviceData::apply(const QString& steps)
{
    KVDevice* d = bus.get();
    // Steps are separated by ';' and empty steps are skipped; the key ends at the first '=', and
    // the value is everything after it.
    for (const QString& step : steps.split(';', Qt::SkipEmptyParts)) {
        const QString key = step.section('=', 0, 0);
        const QString value = step.section('=', 1);
        // busy takes a count and a message. The log steps take a percentage, a position, a total
        // and a flag written as 1. cloud takes a state number and an optional message, and mode
        // reports a change from DevModeAnalyze to the given number. Numbers read with base 0
        // accept a 0x prefix. hasFast, hasSlow and stallFast call device setters and collectFast
        // calls the item; every other key emits a device signal. The tests clear a stop with an
        // empty stallFast value.
        const QStringList v = value.split(',');
        if (key == "mode")
            emit d->sigDeviceModeChanged(d, DevModeAnalyze, DevModes(value.toInt()), DevErrNone);
        else if (key == "errorCode")
            emit d->sigDeviceErrorCodeChanged(d, quint16(value.toUInt(nullptr, 0)));
        else if (key == "fw")
            emit d->sigDeviceFwVerChanged(d, quint16(value.toUInt()), "x");
        else if (key == "type")
            emit d->sigDeviceTypeChanged(d, 0, quint16(value.toUInt(nullptr, 0)));
        else if (key == "status")
            emit d->sigDeviceStatusBitsChanged(d, quint32(value.toUInt(nullptr, 0)));
        else if (key == "user")
            emit d->sigDeviceUserAreaChanged(d, value);
        else if (key == "busy")
            emit d->sigDeviceBusyCountChanged(d, v.at(0).toULongLong(), v.at(1));
        else if (key == "hasFast")
            d->setDeviceHasFastLog(value == "1");
        else if (key == "hasSlow")
            d->setDeviceHasSlowLog(value == "1");
        else if (key == "fastLog")
            emit d->sigDeviceFastLogStatusChanged(d, v.at(0).toDouble(), v.at(1).toUInt(), v.at(2).toUInt(),
                                                  v.at(3) == "1");
        else if (key == "cloudFast")
            emit d->sigCloudFastLogStatusChanged(d, v.at(0).toDouble(), v.at(1).toUInt(), v.at(2).toUInt(),
                                                 v.at(3) == "1");
        else if (key == "cloudSlow")
            emit d->sigCloudSlowLogStatusChanged(d, v.at(0).toDouble(), v.at(1).toUInt(), v.at(2).toUInt(),
                                                 v.at(3) == "1");
        else if (key == "cloud")
            emit d->sigCloudConnectedStatusChanged(d, KVCloudConnection::tCloudConnectionState(v.at(0).toInt()),
                                                   v.value(1));
        else if (key == "stallFast")
            d->setDeviceLogStalled(LogTypeFast, value);
        else if (key == "collectFast")
            item->onFastLogCollect();
        else if (key == "speed")
            emit d->sigDeviceModuleSpeedCapChanged(d, qint8(value.toInt()));
        else
            QFAIL(qPrintable("unknown step " + step));
    }
}

void TestDeviceData::attachCopiesDeviceState()
{
    // The device's state is set before attaching, so whatever of it the item shows must come from
    // attachKVDevice.
    KVDevice device(7, 0x62, true, true, nullptr);
    device.setDeviceFwVersion(215, "2.15", true);
    device.setDeviceModuleSerial("12345678", true);
    device.setDeviceHasFastLog(true);
    device.setDeviceMode(DevModeNormal, DevErrNone);
    DeviceData* other = tree->createDeviceData("P1", 7, 0x62);
    QVERIFY(other->attachKVDevice(&device));
    QVERIFY(!other->attachKVDevice(&device)); // once only
    QCOMPARE(other->deviceId(), quint8(7));
    QCOMPARE(other->fwVersion(), quint16(215));
    QCOMPARE(other->deviceMode(), DevModeNormal);
    // The item's unique id is the device's own.
    QCOMPARE(other->deviceUniqueId(), device.uniqueId());
    QVERIFY(other->logStatus(LogTypeFast).hasLog);
    QVERIFY(other->hiddenWithoutExtension);
    // Column 19 shows the version text that was given to the device.
    QCOMPARE(other->columnData(19, Qt::DisplayRole).toString(), QString("2.15"));

    // A device the item has lost leaves its cells as they were.
    DeviceData* lost = tree->createDeviceData("P1", 8, 0x62);
    {
        // gone is destroyed at the end of the block, after the item has attached to it.
        KVDevice gone(8, 0x62, true, true, nullptr);
        gone.setDeviceFwVersion(301, "3.01", true);
        lost->attachKVDevice(&gone);
    }
    // The item's device pointer is null once the device is destroyed.
    QCOMPARE(lost->deviceKVDevice(), nullptr);
    // Column 18 keeps the firmware number formatted with two decimals: 301 shows as 3.01.
    QCOMPARE(lost->columnData(18, Qt::DisplayRole).toString(), QString("3.01"));
    lost->onFastLogSave(); // needs the device: nothing happens, no dialog
    QVERIFY(dialogPaths.isEmpty());
}

void TestDeviceData::reportedIds_data()
{
    // Each row names one change to the device and the column ids it must report, in order; an
    // empty list means nothing may be reported.
    QTest::addColumn<QString>("change");
    QTest::addColumn<IdList>("ids");
    QTest::newRow("address") << "id" << IdList{3};
    QTest::newRow("module type") << "type" << IdList{5, 7};
    QTest::newRow("system type") << "sysType" << IdList{6, 7};
    QTest::newRow("mode") << "mode" << IdList{8, 9, 10, 11, 14, 15, 50, 51, 52, 53, 55, 20, 24};
    QTest::newRow("enabled") << "enable" << IdList{12};
    QTest::newRow("firmware version") << "fw" << IdList{18, 19};
    QTest::newRow("bootloader version") << "bl" << IdList{22, 23};
    QTest::newRow("module serial") << "modSerial" << IdList{26};
    QTest::newRow("PCB serial") << "pcbSerial" << IdList{27};
    QTest::newRow("PCB version") << "pcbVersion" << IdList{28};
    QTest::newRow("user area") << "user" << IdList{29, 52, 55};
    QTest::newRow("speed capability") << "speed" << IdList{30};
    QTest::newRow("status bits") << "status" << IdList{31};
    QTest::newRow("error code") << "errorCode" << IdList{32};
    QTest::newRow("access code") << "access" << IdList{33, 34};
    QTest::newRow("busy count") << "busy" << IdList{35};
    QTest::newRow("timeout count") << "timeout" << IdList{36};
    QTest::newRow("nack count") << "nack" << IdList{37};
    QTest::newRow("crc count") << "crc" << IdList{38};
    QTest::newRow("com count") << "com" << IdList{39};
    QTest::newRow("has fast log") << "hasFast" << IdList{40};
    QTest::newRow("has text log") << "hasText" << IdList{43};
    QTest::newRow("main log status") << "mainLog" << IdList{42};
    // Rows ending in Same or unchanged send values the test expects a fresh item to hold already,
    // such as an empty log status or a disconnected cloud, so they report nothing.
    QTest::newRow("log status unchanged") << "fastLogSame" << IdList{};
    QTest::newRow("slow cloud status") << "cloudSlow" << IdList{48, 45};
    QTest::newRow("cloud status unchanged") << "cloudSame" << IdList{};
    QTest::newRow("cloud connection") << "cloud" << IdList{48};
    QTest::newRow("cloud connection unchanged") << "cloudStateSame" << IdList{};
    // Progress while no upload runs reports column 10 only; uploadProgressReportsProgramColumn
    // covers the uploading case.
    QTest::newRow("upload progress, not uploading") << "progress" << IdList{10};
    QTest::newRow("upload requested, not uploading") << "requested" << IdList{};
    QTest::newRow("upload ended") << "ended" << IdList{16, 17, 20, 24};
    // Column 53 appears twice here: one icon change reports it twice.
    QTest::newRow("icons") << "icons" << IdList{10, 11, 34, 50, 53, 51, 52, 53, 55};
}

void TestDeviceData::reportedIds()
{
    QFETCH(QString, change);
    QFETCH(IdList, ids);
    KVDevice* d = bus.get();
    QSignalSpy spy(item, &DHDataItem::sigDataChanged);

    if (change == "id") emit d->sigDeviceIdChanged(d, 5, 6);
    else if (change == "type") emit d->sigDeviceTypeChanged(d, 0x61, 0x62);
    else if (change == "sysType") emit d->sigDeviceSysTypeChanged(d, 2);
    else if (change == "mode") emit d->sigDeviceModeChanged(d, DevModeAnalyze, DevModeNormal, DevErrNone);
    else if (change == "enable") emit d->sigDeviceEnableChanged(d, false);
    else if (change == "fw") emit d->sigDeviceFwVerChanged(d, 101, "1.01");
    else if (change == "bl") emit d->sigDeviceBlVerChanged(d, 101, "1.01");
    else if (change == "modSerial") emit d->sigDeviceModuleSerialChanged(d, "1");
    else if (change == "pcbSerial") emit d->sigDevicePCBSerialChanged(d, "1");
    else if (change == "pcbVersion") emit d->sigDevicePCBVersionChanged(d, 1);
    else if (change == "user") emit d->sigDeviceUserAreaChanged(d, "u");
    else if (change == "speed") emit d->sigDeviceModuleSpeedCapChanged(d, 2);
    else if (change == "status") emit d->sigDeviceStatusBitsChanged(d, 1);
    else if (change == "errorCode") emit d->sigDeviceErrorCodeChanged(d, 1);
    else if (change == "access") emit d->sigDeviceAccessCodeChanged(d, 1);
    else if (change == "busy") emit d->sigDeviceBusyCountChanged(d, 1, "m");
    else if (change == "timeout") emit d->sigDeviceTimeoutCountChanged(d, 1, "m");
    else if (change == "nack") emit d->sigDeviceNackCountChanged(d, 1, "m");
    else if (change == "crc") emit d->sigDeviceCrcCountChanged(d, 1, "m");
    else if (change == "com") emit d->sigDeviceComCountChanged(d, 1, "m");
    else if (change == "hasFast") emit d->sigDeviceHasFastLogChanged(d, true);
    else if (change == "hasText") emit d->sigDeviceHasTextLogChanged(d, true);
    else if (change == "mainLog") emit d->sigDeviceMainLogStatusChanged(d, 10.0, 1, 10, true);
    else if (change == "fastLogSame") emit d->sigDeviceFastLogStatusChanged(d, 0.0, 0, 0, false);
    else if (change == "cloudSlow") emit d->sigCloudSlowLogStatusChanged(d, 10.0, 1, 10, true);
    else if (change == "cloudSame") emit d->sigCloudTextLogStatusChanged(d, 0.0, 0, 0, false);
    else if (change == "cloud") emit d->sigCloudConnectedStatusChanged(d, KVCloudConnection::CloudConnected, "up");
    else if (change == "cloudStateSame") emit d->sigCloudConnectedStatusChanged(d, KVCloudConnection::CloudDisconnected, "");
    else if (change == "progress") emit d->sigDeviceUploadProgress(d, 40);
    else if (change == "requested") emit d->sigDeviceUploadRequested(d);
    else if (change == "ended") emit d->sigDeviceUploadEnded(d, UplErrSync);
    else if (change == "icons") item->onDHDataItemIconChanged();
    else QFAIL("unknown change");

    IdList reported;
    for (const QList<QVariant>& args : qAsConst(spy)) {
        // The first argument is always the item itself, and the second is the column id.
        QCOMPARE(args.at(0).value<DHDataItem*>(), item);
        reported << args.at(1).toInt();
    }
    QCOMPARE(reported, ids);
}

void TestDeviceData::uploadProgressReportsProgramColumn()
{
    // The device is put in normal mode before the upload is started.
    bus->setDeviceMode(DevModeNormal, DevErrNone);
    tFirmwareData package;
    package.moduleType = 0x61;
    package.programType = Bootloader;
    package.hexLines = QStringList{":00000001FF"};
    QVERIFY(bus->startUpload(package));
    // Starting moves the item's mode to DevModeUploadStart and marks only the bootloader as
    // uploading.
    QCOMPARE(item->deviceMode(), DevModeUploadStart);
    QVERIFY(item->isDeviceUploading(Bootloader));
    QVERIFY(!item->isDeviceUploading(Application));
    // While the bootloader uploads, its cell shows the progress.
    QCOMPARE(item->columnData(24, Qt::DisplayRole), QVariant(0));

    QSignalSpy spy(item, &DHDataItem::sigDataChanged);
    emit bus->sigDeviceUploadProgress(bus.get(), 30);
    IdList reported;
    for (const QList<QVariant>& args : qAsConst(spy))
        reported << args.at(1).toInt();
    // Progress reports column 10 and also column 24, which stays silent in the not-uploading row
    // of reportedIds.
    QCOMPARE(reported, (IdList{10, 24}));
    QCOMPARE(item->columnData(24, Qt::DisplayRole), QVariant(30));
}

void TestDeviceData::cellValues_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("state");
    // Each row holds the column id, the role, the apply steps that set up the state and the
    // expected value; none stands for no value at all.
    QTest::addColumn<QVariant>("value");
    const int D = Qt::DisplayRole, T = Qt::ToolTipRole;
    const QVariant none;
    QTest::newRow("address") << 3 << D << "" << QVariant(5);
    QTest::newRow("module text") << 4 << D << "" << QVariant("Module 5");
    // Module type 0x61 is shown as four hex digits.
    QTest::newRow("module type hex") << 5 << D << "" << QVariant("0x0061");
    QTest::newRow("mode text") << 9 << D << "mode=3" << QVariant(KVHandler::GetModuleModeStr(DevModeNormal));
    QTest::newRow("mode tool tip") << 10 << T << "mode=5" << QVariant(KVHandler::GetModuleModeStr(DevModeTimeout));
    QTest::newRow("firmware 0") << 18 << D << "" << QVariant("0.00");
    // Firmware number 123 shows as 1.23, like 0 as 0.00: the number over 100 with two decimals.
    QTest::newRow("firmware 123") << 18 << D << "fw=123" << QVariant("1.23");
    QTest::newRow("status bits 0") << 31 << D << "" << QVariant("0x00000000");
    // Status bits tool tip: 32 binary digits in groups of four joined by dots, with an underscore
    // between the two halves.
    QTest::newRow("status bits tool tip") << 31 << T << "status=1"
                                          << QVariant("0000.0000.0000.0000_0000.0000.0000.0001");
    // 0x0105 shows its high and low bytes as three decimal digits each; 0x0100 and 0 both show
    // nothing.
    QTest::newRow("error code 0x0105") << 32 << D << "errorCode=0x0105" << QVariant("001:005");
    QTest::newRow("error code 0x0100") << 32 << D << "errorCode=0x0100" << none;
    QTest::newRow("error code 0") << 32 << D << "" << none;
    // The display is cut to the first 25 characters, while the tool tip keeps all 30.
    QTest::newRow("user text cut") << 29 << D << "user=abcdefghijklmnopqrstuvwxyz0123" << QVariant("abcdefghijklmnopqrstuvwxy");
    QTest::newRow("user text tool tip") << 29 << T << "user=abcdefghijklmnopqrstuvwxyz0123" << QVariant("abcdefghijklmnopqrstuvwxyz0123");
    // The selector label is the address, a colon, a space and the user text; with no text it is
    // only the address and the colon.
    QTest::newRow("selector label") << 55 << D << "user=Pump" << QVariant("5: Pump");
    QTest::newRow("short label") << 51 << D << "" << QVariant("5:");
    QTest::newRow("speed tool tip") << 30 << T << "speed=2" << QVariant(KVHandler::GetModSpeedCap(2));
    QTest::newRow("busy messages") << 35 << T << "busy=1,a;busy=2,b" << QVariant("a\r\nb");
    // Eleven busy steps leave the last ten messages, m2 to m11, joined by CR LF.
    QTest::newRow("busy keeps ten")
        << 35 << T << "busy=1,m1;busy=2,m2;busy=3,m3;busy=4,m4;busy=5,m5;busy=6,m6;busy=7,m7;busy=8,m8;busy=9,m9;busy=10,m10;busy=11,m11"
        << QVariant("m2\r\nm3\r\nm4\r\nm5\r\nm6\r\nm7\r\nm8\r\nm9\r\nm10\r\nm11");
    QTest::newRow("busy count") << 35 << D << "busy=7,x" << QVariant(quint64(7));
    QTest::newRow("log absent") << 40 << D << "" << none;
    // A present log at position 0 shows dashes instead of a percentage; 33.333 is shown with two
    // decimals.
    QTest::newRow("log position 0") << 40 << D << "hasFast=1" << QVariant("--.--%");
    QTest::newRow("log percent") << 40 << D << "hasFast=1;fastLog=33.333,1,3,1" << QVariant("33.33%");
    QTest::newRow("log tool tip") << 40 << T << "hasFast=1;fastLog=33.3,1,3,1" << QVariant("position 1 of 3");
    // Collecting without a log present still puts the Collecting line in the tool tip.
    QTest::newRow("absent log, collecting") << 40 << T << "collectFast" << QVariant("Collecting\r\n");
    QTest::newRow("absent log, idle tool tip") << 40 << T << "" << none;
    // Flag 0 below 100% shows dark red; a running log, or a complete one at 100% with flag 0, has
    // no colour.
    QTest::newRow("log stalled: dark red") << 40 << int(Qt::ForegroundRole) << "hasFast=1;fastLog=10,1,10,0"
                                           << QVariant(QBrush(Qt::darkRed));
    QTest::newRow("log running: plain") << 40 << int(Qt::ForegroundRole) << "hasFast=1;fastLog=10,1,10,1" << none;
    QTest::newRow("log complete: plain") << 40 << int(Qt::ForegroundRole) << "hasFast=1;fastLog=100,10,10,0" << none;
    // A cloud log with flag 0 shows nothing, even at 50%.
    QTest::newRow("cloud log inactive") << 44 << D << "cloudFast=50,1,2,0" << none;
    QTest::newRow("cloud log position 0") << 44 << D << "cloudFast=0,0,2,1" << QVariant("--.--%");
    QTest::newRow("cloud log percent") << 44 << D << "cloudFast=50,1,2,1" << QVariant("50.00%");
    // Without a cloud connection, column 48 shows neither a value nor a tool tip.
    QTest::newRow("cloud disconnected hides overall")
        << 48 << D << "hasFast=1;cloudFast=50,1,2,1" << none;
    QTest::newRow("cloud disconnected hides tool tip")
        << 48 << T << "hasFast=1;cloudFast=50,1,2,1" << none;
    // Column 48 expects the mean over the present logs: (50 + 25) / 2 = 37.50%.
    QTest::newRow("cloud overall of present logs")
        << 48 << D << "cloud=3,up;hasFast=1;hasSlow=1;cloudFast=50,1,2,1;cloudSlow=25,1,4,1" << QVariant("37.50%");
    QTest::newRow("cloud overall without transfer") << 48 << D << "cloud=3,up;hasFast=1" << none;
    // The connection message comes first; the slow log at position 0 shows dashes even though its
    // percentage is 25.
    QTest::newRow("cloud tool tip")
        << 48 << T << "cloud=3,up;hasFast=1;hasSlow=1;cloudFast=50,1,2,1;cloudSlow=25,0,4,1"
        << QVariant("up\r\nFast log transfered: 50.00%\r\nSlow log transfered: --.--%\r\n");
    QTest::newRow("apply text") << 2 << D << "" << QVariant(QString());
    QTest::newRow("apply check") << 2 << int(Qt::CheckStateRole) << "" << QVariant(int(Qt::Unchecked));
    QTest::newRow("align left") << 7 << int(Qt::TextAlignmentRole) << "" << QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    QTest::newRow("align right") << 3 << int(Qt::TextAlignmentRole) << "" << QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    QTest::newRow("editor size") << 20 << int(Qt::SizeHintRole) << "" << QVariant(QSize());
    // Columns 56 to 61 summarise the extensions; with none attached they give false, 0 and fixed
    // texts.
    QTest::newRow("no primary") << 56 << D << "" << QVariant(false);
    QTest::newRow("no primary as int") << 57 << D << "" << QVariant(0);
    QTest::newRow("no primary tool tip") << 58 << T << "" << QVariant("No primary extension");
    QTest::newRow("no secondaries") << 59 << D << "" << QVariant(false);
    QTest::newRow("no secondaries count") << 60 << D << "" << QVariant(0);
    QTest::newRow("no secondaries tool tip") << 61 << T << "" << QVariant("No secondary extensions");
    // Unknown ids, unknown roles and extension ids with no extension all give no value.
    QTest::newRow("unknown id") << 99 << D << "" << none;
    QTest::newRow("unknown role") << 3 << int(Qt::WhatsThisRole) << "" << none;
    QTest::newRow("extension id without extension") << 101 << D << "" << none;
}

void TestDeviceData::cellValues()
{
    QFETCH(int, id);
    QFETCH(int, role);
    QFETCH(QString, state);
    QFETCH(QVariant, value);
    apply(state);
    const QVariant actual = item->columnData(id, role);
    // Validity is compared first, so an expected no value demands an invalid result rather than
    // merely an equal one.
    QCOMPARE(actual.isValid(), value.isValid());
    if (value.isValid())
        QCOMPARE(actual, value);
}

void TestDeviceData::cellImages_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("image");
    QTest::newRow("mode normal") << 10 << "mode=3" << "Connected_16.png";
    QTest::newRow("mode needs FW") << 11 << "mode=10" << "WarningRed_16.png";
    QTest::newRow("enabled") << 13 << "" << "CheckBox1_16.png";
    QTest::newRow("locked") << 34 << "" << "Locked_16.png";
    // An empty image name means the cell must have no picture.
    QTest::newRow("log idle") << 40 << "hasFast=1" << "";
    QTest::newRow("log collecting") << 40 << "hasFast=1;collectFast" << "LogDownload_16.png";
    QTest::newRow("log collecting, stopped") << 40 << "hasFast=1;collectFast;stallFast=database or disk is full"
                                             << "StopRed_16.png";
    // Clearing the stop with an empty stallFast removes the picture again.
    QTest::newRow("log moves again") << 40 << "hasFast=1;stallFast=database or disk is full;stallFast=" << "";
    QTest::newRow("cloud disconnected") << 48 << "" << "";
    QTest::newRow("cloud connected") << 48 << "cloud=3,up" << "Cloud_16.png";
    QTest::newRow("no primary") << 58 << "" << "";
    QTest::newRow("spacer") << 1 << "" << "RowHeightSpacer.png";
}

void TestDeviceData::cellImages()
{
    QFETCH(int, id);
    QFETCH(QString, state);
    QFETCH(QString, image);
    apply(state);
    const QVariant actual = item->columnData(id, Qt::DecorationRole);
    if (image.isEmpty()) {
        QVERIFY(!actual.isValid());
        return;
    }
    // Checked for null first, since two null pixmaps would compare equal and hide a misspelled
    // resource name.
    const QPixmap expected(":/DeviceHandlerData/Images/" + image);
    QVERIFY(!expected.isNull());
    QCOMPARE(actual.value<QPixmap>().toImage(), expected.toImage());
}

class ColumnExtension : public TestExtension
{
public:
    using TestExtension::TestExtension;
    QVariant extColumnData(int columnId, int role) override
    {
        // Answers only the display role of the one column id held in answers, which stays 0 when
        // unset.
        return columnId == answers && role == Qt::DisplayRole ? QVariant(answer) : QVariant();
    }
    int answers = 0;
    QString answer;
};

void TestDeviceData::extensionCells()
{
    auto* primary = new ColumnExtension(descriptorOf(6, "Pri"));
    primary->answers = 101;
    primary->answer = "pri";
    auto* first = new ColumnExtension(descriptorOf(7, "SecA"));
    // SecA answers no column; only its messages show, in the secondary tool tip.
    first->extMessages = QStringList{"m1", "m2"};
    auto* second = new ColumnExtension(descriptorOf(7, "SecB"));
    second->answers = 102;
    second->answer = "secB";
    item->extensionSetPri(primary);
    item->extensionAddSec(first);
    item->extensionAddSec(second);

    QCOMPARE(item->columnData(101, Qt::DisplayRole), QVariant("pri"));
    QCOMPARE(item->columnData(102, Qt::DisplayRole), QVariant("secB")); // primary has no answer
    QVERIFY(!item->columnData(103, Qt::DisplayRole).isValid());
    // Column 56 turns true once a primary is set, and column 60 counts the two secondaries.
    QCOMPARE(item->columnData(56, Qt::DisplayRole), QVariant(true));
    QCOMPARE(item->columnData(60, Qt::DisplayRole), QVariant(2));
    QCOMPARE(item->columnData(58, Qt::ToolTipRole), QVariant("Pri Ver. 1.0.0.1700"));
    // Each extension line is the name, Ver. and the version, followed by that extension's own
    // messages.
    QCOMPARE(item->columnData(61, Qt::ToolTipRole),
             QVariant("SecA Ver. 1.0.0.1700\r\nm1\r\nm2\r\nSecB Ver. 1.0.0.1700"));
}

void TestDeviceData::headers()
{
    // Headers are static, so they are read without going through an item.
    QCOMPARE(DeviceData::columnHeader(3, Qt::DisplayRole), QVariant("Addr"));
    QCOMPARE(DeviceData::columnHeader(10, Qt::DisplayRole), QVariant("Mode"));
    QCOMPARE(DeviceData::columnHeader(55, Qt::DisplayRole), QVariant("Module"));
    QCOMPARE(DeviceData::columnHeader(135, Qt::DisplayRole), QVariant("Heatsink temp."));
    // None of these ids has a header text.
    for (int id : {0, 2, 62, 99, 111, 114, 136})
        QVERIFY2(!DeviceData::columnHeader(id, Qt::DisplayRole).isValid(), qPrintable(QString::number(id)));
    // The column 1 header has a fixed 20 by 20 size hint; the column 2 header shows the shared
    // apply state.
    QCOMPARE(DeviceData::columnHeader(1, Qt::SizeHintRole), QVariant(QSize(20, 20)));
    QCOMPARE(DeviceData::columnHeader(2, Qt::CheckStateRole), QVariant(int(Qt::Unchecked)));
    // Headers cannot be set.
    QVERIFY(!DeviceData::setColumnHeader(3, "x", Qt::DisplayRole));
    // Column 20 is editable, column 2 is checkable, and an extension column is neither.
    QCOMPARE(item->columnFlags(20), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    QCOMPARE(item->columnFlags(2), Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    QCOMPARE(item->columnFlags(104), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // The item refuses a check state for column 2 and keeps showing it unchecked.
    QVERIFY(!item->setColumnData(2, int(Qt::Checked), Qt::CheckStateRole));
    QCOMPARE(item->columnData(2, Qt::CheckStateRole), QVariant(int(Qt::Unchecked)));
}

void TestDeviceData::headerApplyBox()
{
    // Only column 2 gets a header widget.
    QVERIFY(!DeviceData::columnHeaderWidget(0, 3));
    // The unique_ptr deletes the widget when the test ends.
    std::unique_ptr<QWidget> widget(DeviceData::columnHeaderWidget(0, 2));
    auto* box = qobject_cast<QCheckBox*>(widget.get());
    QVERIFY(box);
    QCOMPARE(box->text(), QString("All"));
    // Ticking the box sets the shared header state read by headerApply and the column 2 header.
    box->setChecked(true);
    QVERIFY(DeviceData::headerApply());
    QCOMPARE(DeviceData::columnHeader(2, Qt::CheckStateRole), QVariant(int(Qt::Checked)));

    // An item made after the box drives it; no item carries the apply mark, so refreshing
    // clears the box and, through it, the header state.
    DeviceData* later = tree->createDeviceData("P1", 9, 0x61);
    later->refreshHeaderApply();
    QVERIFY(!box->isChecked());
    QVERIFY(!DeviceData::headerApply());
}

void TestDeviceData::logSaveWaitsForCompleteDownload()
{
    // Spies on the application log's line signal and on the item's cell changes.
    QSignalSpy appLog(_AppLog::GetInstance(), &_AppLog::sigWriteLogLine);
    QSignalSpy cells(item, &DHDataItem::sigDataChanged);
    apply("hasFast=1;fastLog=30,3,10,1");
    // A save during a running download asks for a file once and marks the save as pending instead
    // of exporting.
    item->onFastLogSave();
    QCOMPARE(dialogPaths.size(), 1);
    const DeviceData::tLogStatus& fast = item->logStatus(LogTypeFast);
    QVERIFY(fast.savePending);
    QCOMPARE(fast.saveFilename, temp->path() + "/fast.bin");
    // While the save is pending, the tool tip starts with Collect and Save.
    QCOMPARE(item->columnData(40, Qt::ToolTipRole), QVariant("Collect and Save\r\nposition 3 of 10"));
    QVERIFY(appLog.isEmpty());

    // Still downloading: the optimised download is switched on.
    apply("fastLog=60,6,10,1");
    QVERIFY(bus->deviceIsOptimizedFastLogDownload());
    QVERIFY(fast.savePending);

    // The store holds the downloaded records by now.
    QString path;
    QString error;
    // Starts the device logger and gets the path of its SQLite database.
    QVERIFY(kvHandler->startDeviceLogger(path, error));
    {
        // A separate named connection writes rows straight into the logger's store.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "devicedata-test");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Two rows for this device, bound with i = 1 and 2 and data record1 and record2.
        for (int i = 1; i <= 2; ++i) {
            QVERIFY(q.prepare("INSERT INTO kvdevicelog VALUES (?, 0, ?, 0, 0, -1, ?)"));
            q.addBindValue(bus->uniqueId());
            q.addBindValue(i);
            q.addBindValue(QByteArray("record") + char('0' + i));
            QVERIFY(q.exec());
        }
        // One row for the device itself in kvdevice.
        QVERIFY(q.prepare("INSERT INTO kvdevice VALUES (?, 0, 2, 2, 1, 100)"));
        q.addBindValue(bus->uniqueId());
        QVERIFY(q.exec());
    }
    // Removed after the block has destroyed the database and query objects, since Qt warns when a
    // connection is removed while still in use.
    QSqlDatabase::removeDatabase("devicedata-test");

    // Complete: exported once, the result written to the application log, download back to normal.
    cells.clear();
    apply("fastLog=100,10,10,0");
    QVERIFY(!fast.savePending);
    QVERIFY(!bus->deviceIsOptimizedFastLogDownload());
    QCOMPARE(appLog.size(), 1);
    QCOMPARE(appLog.at(0).at(0).toString(), QString("Saving Fast log %1 successfully saved!").arg(bus->uniqueId()));
    QFile exported(temp->path() + "/fast.bin");
    QVERIFY(exported.open(QIODevice::ReadOnly));
    // The export holds the two records' data, one after the other.
    QCOMPARE(exported.readAll(), QByteArray("record1record2"));
    IdList reported;
    for (const QList<QVariant>& args : qAsConst(cells))
        reported << args.at(1).toInt();
    // The completing report reports column 40 twice.
    QCOMPARE(reported, (IdList{40, 40}));

    // A further report exports nothing more.
    apply("fastLog=100,11,11,0");
    // Still only the one log line from the first completion.
    QCOMPARE(appLog.size(), 1);
    kvHandler->stopDeviceLogger();
    // Stops the logger and removes the database file it created.
    QVERIFY(QFile::remove(path));
}

void TestDeviceData::logSaveOfCompleteLogExportsAtOnce()
{
    QSignalSpy appLog(_AppLog::GetInstance(), &_AppLog::sigWriteLogLine);
    apply("hasFast=1;fastLog=100,10,10,0");
    // Already at 100% with flag 0, a save exports at once: one log line, nothing pending, no
    // optimised download.
    item->onFastLogSave();
    QCOMPARE(appLog.size(), 1);
    QVERIFY(!item->logStatus(LogTypeFast).savePending);
    QVERIFY(!bus->deviceIsOptimizedFastLogDownload());
}

void TestDeviceData::logSaveCancelAndDialogCancel()
{
    QSignalSpy appLog(_AppLog::GetInstance(), &_AppLog::sigWriteLogLine);
    apply("hasFast=1;fastLog=30,3,10,1");
    item->onFastLogSave();
    // A report while the save is pending turns on the optimised download.
    apply("fastLog=40,4,10,1");
    QVERIFY(bus->deviceIsOptimizedFastLogDownload());

    // The same action again cancels without asking for a file.
    item->onFastLogSave();
    // dialogPaths still holds only the first question.
    QCOMPARE(dialogPaths.size(), 1);
    QVERIFY(!item->logStatus(LogTypeFast).savePending);
    QVERIFY(!bus->deviceIsOptimizedFastLogDownload());
    // Completion after cancelling writes no log line.
    apply("fastLog=100,10,10,0");
    QVERIFY(appLog.isEmpty());

    // A cancelled dialog leaves the log idle.
    dialogAnswer.clear();
    apply("fastLog=40,4,10,1");
    // The prompt returns an empty path, so no save is pending and the next report leaves the
    // optimised download off.
    item->onFastLogSave();
    QVERIFY(!item->logStatus(LogTypeFast).savePending);
    apply("fastLog=50,5,10,1");
    QVERIFY(!bus->deviceIsOptimizedFastLogDownload());
}

void TestDeviceData::logCollect()
{
    apply("hasFast=1;fastLog=25,5,20,1");
    item->onFastLogCollect();
    QVERIFY(item->logStatus(LogTypeFast).collect);
    QVERIFY(!bus->deviceIsOptimizedFastLogDownload()); // nothing at once

    // The first running report after collect switches the optimised download on.
    apply("fastLog=30,6,20,1");
    QVERIFY(bus->deviceIsOptimizedFastLogDownload());

    // Cancel.
    item->onFastLogCollect();
    // A second collect cancels and switches the optimised download off again.
    QVERIFY(!item->logStatus(LogTypeFast).collect);
    QVERIFY(!bus->deviceIsOptimizedFastLogDownload());

    // Collect to the end.
    item->onFastLogCollect();
    apply("fastLog=35,7,20,1");
    QVERIFY(bus->deviceIsOptimizedFastLogDownload());
    // Reaching 100% with flag 0 ends both the collecting and the optimised download.
    apply("fastLog=100,20,20,0");
    QVERIFY(!item->logStatus(LogTypeFast).collect);
    QVERIFY(!bus->deviceIsOptimizedFastLogDownload());
}

void TestDeviceData::logSaveGovernsCollect()
{
    QSignalSpy appLog(_AppLog::GetInstance(), &_AppLog::sigWriteLogLine);
    apply("hasFast=1;fastLog=25,5,20,1");
    item->onFastLogCollect();
    // Both collect and save are requested before the next report.
    item->onFastLogSave();
    apply("fastLog=30,6,20,1");
    QVERIFY(bus->deviceIsOptimizedFastLogDownload());
    apply("fastLog=100,20,20,0");
    // The completion exports once.
    QCOMPARE(appLog.size(), 1);
    // The save ended the download; the collect mark stays until the next report.
    QVERIFY(item->logStatus(LogTypeFast).collect);
    apply("fastLog=100,20,20,0");
    QVERIFY(!item->logStatus(LogTypeFast).collect);
}

void TestDeviceData::logStatusRepeatedStillDrivesSave()
{
    apply("hasFast=1;fastLog=30,3,10,1");
    item->onFastLogSave();
    QSignalSpy cells(item, &DHDataItem::sigDataChanged);
    apply("fastLog=30,3,10,1");
    // An identical status reports no cell change, yet the pending save still switches the
    // optimised download on.
    QVERIFY(cells.isEmpty());
    QVERIFY(bus->deviceIsOptimizedFastLogDownload());
}

void TestDeviceData::logRestartRelayed()
{
    QSignalSpy restart(bus.get(), &KVDevice::sigDeviceTextLogReStart);
    // The item relays a restart to the device's signal, with the device's unique id as the second
    // argument.
    item->onTextLogReStart();
    QCOMPARE(restart.size(), 1);
    QCOMPARE(restart.at(0).at(1).toString(), bus->uniqueId());
}

void TestDeviceData::logStopToldOnce()
{
    QSignalSpy appLog(_AppLog::GetInstance(), &_AppLog::sigWriteLogLine);
    QSignalSpy cells(item, &DHDataItem::sigDataChanged);
    // Puts the log at position 4 of 10 first, then clears the spy so only the stop's changes
    // count.
    apply("hasFast=1;fastLog=40,4,10,1");
    cells.clear();

    // Two stop reasons in a row: only the first goes to the application log, while the tool tip
    // shows the latest.
    apply("stallFast=database or disk is full;stallFast=reads of register 0x87 keep failing (time-out)");
    QCOMPARE(appLog.size(), 1);
    // The log line names the port, the address and the module type text, then the reason.
    QCOMPARE(appLog.at(0).at(0).toString(),
             QString("Fast log download stopped on P1, address 5, %1: database or disk is full")
                 .arg(KVHandler::GetModuleTypeStr(0x61, 0)));
    QCOMPARE(item->columnData(40, Qt::ToolTipRole),
             QVariant("Download stopped: reads of register 0x87 keep failing (time-out)\r\nposition 4 of 10"));
    // Two cell changes, the last one for column 40.
    QCOMPARE(cells.size(), 2);
    QCOMPARE(cells.last().at(1).toInt(), 40);

    // Moving again: the stop goes from the cell, and nothing is written.
    apply("stallFast=");
    QCOMPARE(item->columnData(40, Qt::ToolTipRole), QVariant("position 4 of 10"));
    QVERIFY(!item->columnData(40, Qt::DecorationRole).isValid());
    QCOMPARE(appLog.size(), 1);

    // A later stop is told again; an item made while a log is stopped shows it.
    apply("stallFast=database or disk is full");
    // A new stop after clearing is written again.
    QCOMPARE(appLog.size(), 2);
    DeviceData* second = tree->createDeviceData("P2", 5, 0x61);
    // A second item attached to the same device shows the stop at once.
    QVERIFY(second->attachKVDevice(bus.get()));
    QVERIFY(
        second->columnData(40, Qt::ToolTipRole).toString().startsWith("Download stopped: database or disk is full"));
}

void TestDeviceData::proposedLogFileName_data()
{
    // Each row holds the device's unique id, a log type number and the expected file name.
    QTest::addColumn<QString>("uniqueId");
    QTest::addColumn<int>("logType");
    QTest::addColumn<QString>("fileName");
    // The part from M up to P comes first, then the T part, the log type name and the clock's time
    // stamp; fast, slow and main get .bin, text gets .txt and an unknown type the word unknown.
    QTest::newRow("fast") << "T0061M12345678P00000000C00000000" << 0 << "M12345678T0061_fast_050324_1407.bin";
    QTest::newRow("slow") << "T0061M12345678P00000000C00000000" << 1 << "M12345678T0061_slow_050324_1407.bin";
    QTest::newRow("main") << "T0061M12345678P00000000C00000000" << 2 << "M12345678T0061_main_050324_1407.bin";
    QTest::newRow("text") << "T0061M12345678P00000000C00000000" << 3 << "M12345678T0061_text_050324_1407.txt";
    QTest::newRow("unknown") << "T0061M12345678P00000000C00000000" << 9 << "M12345678T0061_unknown_050324_1407.bin";
    // In the device text ../a b%1, dots, the slash, the space and the percent sign each become an
    // underscore; the row spells the start with two dots, and the comparison turns them into
    // underscores.
    QTest::newRow("device text made safe") << "T0061M../a b%1P00000000C00000000" << 0
                                           << "M.._a_b_1T0061_fast_050324_1407.bin";
}

void TestDeviceData::proposedLogFileName()
{
    QFETCH(QString, uniqueId);
    QFETCH(int, logType);
    QFETCH(QString, fileName);
    // Proposals start in the stored folder.
    DHSettings().setValue("Application/LogFilePath", temp->path());
    item->getLogFilename(nullptr, uniqueId, LogTypes(logType));
    QCOMPARE(dialogPaths.size(), 1);
    const QString proposed = dialogPaths.first();
    // The proposed path is the stored folder plus the file name.
    QCOMPARE(proposed, temp->path() + "/" + fileName.replace("M.._", "M___"));
}

void TestDeviceData::missingFolderAskedOnce()
{
    const QString folder = temp->path() + "/new/deeper";
    // The answer lies in a folder two levels deep that does not exist yet.
    dialogAnswer = folder + "/log.bin";

    folderAnswer = false;
    // Refusing the folder gives an empty file name, creates nothing and stores no folder.
    QCOMPARE(item->getLogFilename(nullptr, bus->uniqueId(), LogTypeFast), QString());
    QCOMPARE(folderQuestions, 1);
    QVERIFY(!QDir(folder).exists());
    QVERIFY(!DHSettings().contains("Application/LogFilePath"));

    folderAnswer = true;
    // Accepting creates the whole path and stores the folder as the new starting point.
    QCOMPARE(item->getLogFilename(nullptr, bus->uniqueId(), LogTypeFast), folder + "/log.bin");
    QCOMPARE(folderQuestions, 2);
    QVERIFY(QDir(folder).exists());
    QCOMPARE(DHSettings().value("Application/LogFilePath").toString(), folder);

    // The next proposal starts in that folder; the folder exists now, so no question.
    item->getLogFilename(nullptr, bus->uniqueId(), LogTypeFast);
    QVERIFY(dialogPaths.last().startsWith(folder + "/"));
    QCOMPARE(folderQuestions, 2);
}

void TestDeviceData::contextMenu()
{
    QMenu noLog;
    // Column 40 gets no actions while there is no fast log.
    item->columnContextMenu(SelectorChain, item, nullptr, 40, &noLog);
    QVERIFY(noLog.actions().isEmpty());

    apply("hasFast=1");
    QMenu menu;
    item->columnContextMenu(SelectorChain, item, nullptr, 40, &menu);
    QStringList texts;
    for (QAction* a : menu.actions())
        texts << a->text();
    // With a fast log present, the actions are collect, save and restart, in this order.
    QCOMPARE(texts, (QStringList{"Collect Fast log", "Save Fast log", "Restart Fast log"}));

    action(menu, 0)->trigger(); // collect
    apply("fastLog=10,1,10,1");
    // The save comes after a running report, so the log is pending rather than exported.
    action(menu, 1)->trigger(); // save
    QMenu again;
    item->columnContextMenu(SelectorChain, item, nullptr, 40, &again);
    texts.clear();
    for (QAction* a : again.actions())
        texts << a->text();
    // With both marks set, the first two actions now offer to cancel.
    QCOMPARE(texts, (QStringList{"Cancel collect Fast log", "Cancel saving Fast log", "Restart Fast log"}));

    QMenu other;
    item->columnContextMenu(SelectorChain, item, nullptr, 3, &other);
    // Column 3 gets no context menu.
    QVERIFY(other.actions().isEmpty());
}

void TestDeviceData::toggleEnabled()
{
    QMenu menu;
    // Column 11 offers one action that toggles the enable state.
    item->columnContextMenu(SelectorChain, item, nullptr, 11, &menu);
    QCOMPARE(menu.actions().size(), 1);
    QCOMPARE(action(menu, 0)->text(), QString("Disable device"));
    action(menu, 0)->trigger();
    QVERIFY(!bus->deviceEnabled());
    // Column 12 shows the new state once the device is disabled.
    QCOMPARE(item->columnData(12, Qt::DisplayRole), QVariant(false));

    QMenu next;
    // Column 13 offers the opposite action for a disabled device.
    item->columnContextMenu(SelectorChain, item, nullptr, 13, &next);
    QCOMPARE(action(next, 0)->text(), QString("Enable device"));
}

void TestDeviceData::clearExtensionMessages()
{
    auto* primary = new TestExtension(descriptorOf(6, "Pri"));
    item->extensionSetPri(primary);
    QMenu empty;
    // Without messages, column 58 gets no action.
    item->columnContextMenu(SelectorChain, item, nullptr, 58, &empty);
    QVERIFY(empty.actions().isEmpty());

    primary->extAddMessage("one");
    QMenu menu;
    item->columnContextMenu(SelectorChain, item, nullptr, 58, &menu);
    QCOMPARE(menu.actions().size(), 1);
    QCOMPARE(action(menu, 0)->text(), QString("Clear primary extension log"));
    action(menu, 0)->trigger();
    // Triggering clears the primary's messages, so the menu is empty again afterwards.
    QVERIFY(primary->extMessages.isEmpty());
    QMenu after;
    item->columnContextMenu(SelectorChain, item, nullptr, 58, &after);
    QVERIFY(after.actions().isEmpty());
}

void TestDeviceData::firmwareEdits_data()
{
    QTest::addColumn<bool>("withHandler");
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("programType");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("call");
    QTest::addColumn<IdList>("ids");
    QTest::addColumn<int>("uploads");
    // The two roles column 20 takes, one for choosing a version and one for asking for an upload.
    const int choose = Qt::UserRole + 2, upload = Qt::UserRole + 3;
    // Program type 0 goes to the firmware setter and reports column 21, and type 1 goes to the
    // bootloader setter and reports column 25; any other type, or no handler, is refused.
    QTest::newRow("choose firmware") << true << choose << 0 << true << "FW 1 2.15-B7 0" << IdList{21} << 0;
    QTest::newRow("choose bootloader") << true << choose << 1 << true << "BL 1 2.15-B7 0" << IdList{25} << 0;
    QTest::newRow("choose other program type") << true << choose << 2 << false << "" << IdList{} << 0;
    QTest::newRow("choose without handler") << false << choose << 0 << false << "" << IdList{} << 0;
    // An upload calls no setter and emits sigUploadRequested once, with the device and the
    // details.
    QTest::newRow("upload firmware") << true << upload << 0 << true << "" << IdList{} << 1;
    QTest::newRow("upload without handler") << false << upload << 0 << false << "" << IdList{} << 0;
}

void TestDeviceData::firmwareEdits()
{
    QFETCH(bool, withHandler);
    QFETCH(int, role);
    QFETCH(int, programType);
    QFETCH(bool, taken);
    QFETCH(QString, call);
    QFETCH(IdList, ids);
    QFETCH(int, uploads);

    FakeUploadHandler handler;
    if (withHandler)
        tree->uploadHandler = &handler;
    tFirmwareDetails details;
    details.moduleType = 0x61;
    details.programType = programType;
    details.versionText = "2.15";
    details.buildText = "B7";

    QSignalSpy cells(item, &DHDataItem::sigDataChanged);
    QSignalSpy requests(tree, &DeviceHandlerData::sigUploadRequested);
    // The result tells whether column 20 took the value.
    QCOMPARE(item->setColumnData(20, QVariant::fromValue(details), role), taken);
    // For example, FW 1 2.15-B7 0: a device was passed, the version text is 2.15-B7 and force is
    // off.
    QCOMPARE(handler.calls, call.isEmpty() ? QStringList() : QStringList{call});
    IdList reported;
    for (const QList<QVariant>& args : qAsConst(cells))
        reported << args.at(1).toInt();
    QCOMPARE(reported, ids);
    QCOMPARE(requests.size(), uploads);
    if (uploads) {
        QCOMPARE(requests.at(0).at(0).value<KVDevice*>(), bus.get());
        QCOMPARE(requests.at(0).at(1).value<tFirmwareDetails>().versionText, QString("2.15"));
    }
    // A value of another type is never taken.
    QVERIFY(!item->setColumnData(20, QVariant("2.15"), role));
    // Cleared before the local handler is destroyed.
    tree->uploadHandler = nullptr;
}

void TestDeviceData::firmwareCellsWithHandler()
{
    FakeUploadHandler handler;
    tFirmwareDetails newer, older;
    newer.versionText = "2.15";
    older.versionText = "2.10";
    // Every list query offers these two versions.
    handler.offered = {newer, older};
    tree->uploadHandler = &handler;

    // After the mode=3 step, column 20 gives delegate details listing both offered versions, and
    // column 21 gives the handler's selected text.
    apply("mode=3");
    const QVariant cell = item->columnData(20, Qt::DisplayRole);
    QCOMPARE(cell.userType(), qMetaTypeId<tFirmwareDelegateDetails>());
    QCOMPARE(cell.value<tFirmwareDelegateDetails>().available.size(), 2);
    QCOMPARE(item->columnData(21, Qt::DisplayRole), QVariant("2.15-B7"));

    // A disabled device offers a marker only.
    apply("mode=0");
    // Mode 0 gives column 20 the marker -1 instead of details.
    QCOMPARE(item->columnData(20, Qt::DisplayRole), QVariant(-1));
    handler.offered.clear();
    // With nothing offered, column 24 has no value.
    QVERIFY(!item->columnData(24, Qt::DisplayRole).isValid());

    // Editor size hints are kept; a value that is no size stores the invalid size.
    QVERIFY(!item->setColumnData(20, QSize(80, 22), Qt::SizeHintRole));
    // setColumnData returns false yet stores the size, which the size hint role then gives back.
    QCOMPARE(item->columnData(20, Qt::SizeHintRole), QVariant(QSize(80, 22)));
    QVERIFY(!item->setColumnData(20, QVariant("wide"), Qt::SizeHintRole));
    QCOMPARE(item->columnData(20, Qt::SizeHintRole), QVariant(QSize()));
    tree->uploadHandler = nullptr;
}

void TestDeviceData::firmwareCellsWithoutHandler()
{
    apply("mode=3");
    const QVariant cell = item->columnData(20, Qt::DisplayRole);
    QCOMPARE(cell.userType(), qMetaTypeId<tFirmwareDelegateDetails>());
    // Without a handler, the details list nothing and the selected-version cells 21 and 25 are
    // empty.
    QVERIFY(cell.value<tFirmwareDelegateDetails>().available.isEmpty());
    QVERIFY(!item->columnData(21, Qt::DisplayRole).isValid());
    QVERIFY(!item->columnData(25, Qt::DisplayRole).isValid());
}

void TestDeviceData::firmwareCellsOfferDeviceSystemTypeOnly()
{
    // One file with the module type's packages for two system types: the cells of a device
    // offer only what can be chosen for its own system type.
    const QString path = temp->path() + "/systems.fw";
    // Five package entries for module type 0x61, written as one container file.
    QVERIFY(uploadtest::writeLines(path, uploadtest::containerLines({{0x61, 0, 0, "1.00", ""},
                                                                     {0x61, 1, 0, "2.00", ""},
                                                                     {0x61, 1, 0, "2.10", ""},
                                                                     {0x61, 0, 1, "0.50", ""},
                                                                     {0x61, 1, 1, "0.60", ""}})));
    FirmwareHandler firmware;
    UploadHandler handler(kvHandler.get(), &firmware);
    QStringList errors;
    // Loading errors are joined with | into the failure text.
    QVERIFY2(handler.LoadHexFile(path, errors), qPrintable(errors.join('|')));
    tree->uploadHandler = &handler;
    // The device's system type is set to 1 before the cells are read.
    bus->setDeviceSysType(1, true);
    apply("mode=3");

    // Collects the full version text of each package a cell offers, in the cell's order.
    auto offered = [this](int id) {
        QStringList texts;
        for (const tFirmwareDetails& d : item->columnData(id, Qt::DisplayRole).value<tFirmwareDelegateDetails>().available)
            texts << FirmwareVersion::fullVersionText(d);
        return texts;
    };
    // Traced against the entries: column 20 offers the two whose second and third fields are 1 and
    // 0, newest first, and column 24 the single one with 1 and 1.
    QCOMPARE(offered(20), QStringList({"2.10", "2.00"}));
    QCOMPARE(offered(24), QStringList({"0.60"}));
    tree->uploadHandler = nullptr;
}

QTEST_MAIN(TestDeviceData)
#include "tst_devicedata.moc"
