// The upload handler's records, firmware choice and texts: a missing handler's null answers,
// version rules by number, the choice per device with its signals, the system-type filter, a
// failed file load, and the records following scan and device notices.
#include "tst_uploadhandlerfixture.h"

#include <kvcontroller.h>
#include <kvdevice.h>
#include <kvhandler.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace uploadtest;

namespace {

constexpr quint16 kAvrType = 0x0062;
// A second module type; kOtherType + 1 serves below as a type for which no written file carries a
// package.
constexpr quint16 kOtherType = 0x0070;

// Returns argument arg of the i-th emission the spy caught, as text; for the selection signals
// argument 0 is the device and argument 1 the version string.
QString spyText(const QSignalSpy& spy, int i, int arg = 0)
{
    return spy.at(i).at(arg).toString();
}

} // namespace

// Runs each test on a fresh facade, firmware reader, upload handler and controller made in init,
// with device records entered by hand through TestableUploadHandler rather than by a bus scan.
class TestUploadHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void missingHandlerOffersNothing();
    void checkVersion_data();
    void checkVersion();
    void strippedVersion_data();
    void strippedVersion();
    void statusTexts();
    void moduleTypeText();

    void newestChosenByNumber();
    void choiceByTextIgnoringCase();
    void systemTypeFilter_data();
    void systemTypeFilter();
    void failedLoadOffersNothing();

    void scanTracking();
    void deviceNotices();

private:
    QString writeFile(const QString& name, const QList<Package>& packages);
    KVDevice* newDevice(quint8 address, quint16 type, const QString& fw, quint8 systemType = 0);

    // Holds the container files of all tests and lives for the whole run, so a name such as
    // systems.fw is simply rewritten for each data row.
    QTemporaryDir m_dir;
    std::unique_ptr<KVHandler> m_kv;
    std::unique_ptr<FirmwareHandler> m_fw;
    std::unique_ptr<TestableUploadHandler> m_upload;
    std::unique_ptr<KVController> m_controller;
    // Devices made by newDevice; they have no parent, so cleanup deletes them.
    QList<KVDevice*> m_devices;
};

void TestUploadHandler::initTestCase()
{
    // Registers the facade's types with the meta-type system before any spy or queued call needs
    // them.
    KVHandler::registerMetaTypes();
    QVERIFY(m_dir.isValid());
}

void TestUploadHandler::init()
{
    // Each test gets new objects, so records, choices and loaded files never carry over from one
    // test to the next.
    m_kv.reset(new KVHandler);
    m_fw.reset(new FirmwareHandler);
    m_upload.reset(new TestableUploadHandler(m_kv.get(), m_fw.get()));
    // The controller is named P1 like the port the tests give addDeviceRecord; opened is set
    // directly since no real port is opened here.
    m_controller.reset(new KVController(nullptr, QStringLiteral("P1"), true, true));
    m_controller->opened = true;
}

void TestUploadHandler::cleanup()
{
    // The upload handler goes first: it was given pointers to the devices, the controller, the
    // reader and the facade, so it must not outlive them.
    m_upload.reset();
    qDeleteAll(m_devices);
    m_devices.clear();
    m_controller.reset();
    m_fw.reset();
    m_kv.reset();
}

QString TestUploadHandler::writeFile(const QString& name, const QList<Package>& packages)
{
    // Returns an empty path when the file cannot be written.
    const QString path = m_dir.filePath(name);
    return writeLines(path, containerLines(packages)) ? path : QString();
}

KVDevice* TestUploadHandler::newDevice(quint8 address, quint16 type, const QString& fw, quint8 systemType)
{
    // The device has no parent and no record yet; a test must call addDeviceRecord itself for the
    // handler to track it.
    auto* device = new KVDevice(address, type, true, true, nullptr);
    device->setDeviceFwVersion(0, fw, true);
    device->setDeviceSysType(systemType, true);
    device->setDeviceMode(DevModeNormal, DevErrNone);
    m_devices << device;
    return device;
}

void TestUploadHandler::missingHandlerOffersNothing()
{
    // Neither a handler made without facade and reader, nor one with a reader that has no file,
    // offers, chooses or uploads anything.
    UploadHandler bare;
    FirmwareHandler emptyReader;
    UploadHandler noFile(nullptr, &emptyReader);
    KVDevice* device = newDevice(5, kAvrType, QStringLiteral("1.00"));
    // The same checks run on both handlers, each with its own spies, so a signal from either one
    // is caught.
    for (UploadHandler* h : { &bare, &noFile }) {
        QSignalSpy fwChanged(h, &UploadHandler::sigSelectedFWVersionChanged);
        QSignalSpy messages(h, &UploadHandler::sigStatusMessage);
        QVERIFY(h->availableFWDetailsList(kAvrType, Qt::DescendingOrder).isEmpty());
        QVERIFY(h->availableBLDetailsList(kAvrType, Qt::AscendingOrder).isEmpty());
        QVERIFY(h->availableFWDetailsListFor(device, Qt::DescendingOrder).isEmpty());
        QVERIFY(h->getSelectedFWVersionStr(device).isNull());
        QVERIFY(h->getSelectedBLVersionStr(device).isNull());
        QCOMPARE(h->getSelectedFWVersionDetails(device).moduleType, quint16(0));
        QVERIFY(!h->setSelectedFWVersionStr(device, QStringLiteral("1.00"), false));
        QVERIFY(!h->setSelectedBLVersionStr(device, QStringLiteral("1.00"), true));
        // An upload request with empty details must neither start anything nor change the device's
        // mode, which the last check of the loop confirms.
        h->slotUploadRequested(device, tFirmwareDetails());
        QCOMPARE(h->uploadAll(), int(UploadHandler::ResultNothing));
        QCOMPARE(fwChanged.count(), 0);
        QCOMPARE(messages.count(), 0);
        QCOMPARE(device->deviceMode(), DevModeNormal);
    }
}

void TestUploadHandler::checkVersion_data()
{
    // Rows compare by number, not text: as text 10.00 sorts before 9.99. A build after '-' breaks
    // ties, a build that is not a number counts as 0 so 2.05-abc equals 2.05 and is not newer, the
    // minor part 0A beats 09, a parseable version beats one that is not, and text after a space is
    // ignored.
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("newer");

    QTest::newRow("10.00 over 9.99") << "10.00" << "9.99" << true;
    QTest::newRow("9.99 under 10.00") << "9.99" << "10.00" << false;
    QTest::newRow("equal") << "2.15" << "2.15" << false;
    QTest::newRow("build counts") << "2.05-12" << "2.05" << true;
    QTest::newRow("no build older") << "2.05" << "2.05-12" << false;
    QTest::newRow("text build counts 0") << "2.05-abc" << "2.05" << false;
    QTest::newRow("hex minor") << "1.0A" << "1.09" << true;
    QTest::newRow("version over no version") << "1.00" << "V1" << true;
    QTest::newRow("no version under version") << "V1" << "1.00" << false;
    QTest::newRow("version over empty") << "0.01" << "" << true;
    QTest::newRow("device text with date") << "3.01 2024-05-01" << "3.00" << true;
}

void TestUploadHandler::checkVersion()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, newer);
    // checkVersion(a, b) is true only when a is strictly newer than b; the equal row gives false.
    QCOMPARE(UploadHandler::checkVersion(a, b), newer);
}

void TestUploadHandler::strippedVersion_data()
{
    // stripped is the text up to its first space; splits tells whether splitVersion accepts the
    // text, with version and build the parts before and after '-'. A text starting with a letter,
    // or an empty one, is not split.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stripped");
    QTest::addColumn<bool>("splits");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("build");

    QTest::newRow("plain") << "2.15" << "2.15" << true << "2.15" << "";
    QTest::newRow("hex minor") << "1.0A" << "1.0A" << true << "1.0A" << "";
    QTest::newRow("date dropped") << "3.01 2024-05-01" << "3.01" << true << "3.01" << "";
    QTest::newRow("build kept") << "2.05-1234 more words" << "2.05-1234" << true << "2.05" << "1234";
    QTest::newRow("letter first unchanged") << "V3.01" << "V3.01" << false << "" << "";
    QTest::newRow("empty") << "" << "" << false << "" << "";
}

void TestUploadHandler::strippedVersion()
{
    QFETCH(QString, text);
    QFETCH(QString, stripped);
    QFETCH(bool, splits);
    QFETCH(QString, version);
    QFETCH(QString, build);

    QCOMPARE(UploadHandler::strippedFWVersionStr(text), stripped);
    // Both outputs start as "x" so that the rows where splits is false still prove splitVersion
    // overwrites them, and the last check proves it writes empty strings, not null ones.
    QString v = QStringLiteral("x");
    QString b = QStringLiteral("x");
    QCOMPARE(UploadHandler::splitVersion(text, v, b), splits);
    QCOMPARE(v, version);
    QCOMPARE(b, build);
    QVERIFY(!v.isNull() && !b.isNull());
}

void TestUploadHandler::statusTexts()
{
    // Statuses 0 to 11 in order; 6 and 7 share the text Upload failed to start, and 11 gives the
    // same fallback text as -1.
    const QStringList expected{ "Unknown status",        "No firmware",     "Skipped",       "No upload needed",
                                "Upload initialized",    "Upload started",  "Upload failed to start",
                                "Upload failed to start", "Upload done",    "Upload failed", "Powercycling needed",
                                "Unknown status id" };
    QStringList texts;
    for (int i = 0; i <= 11; ++i)
        texts << UploadHandler::getUploadStatusStr(UploadHandler::eDeviceUploadStatus(i));
    QCOMPARE(texts, expected);
    QCOMPARE(UploadHandler::getUploadStatusStr(UploadHandler::eDeviceUploadStatus(-1)), QStringLiteral("Unknown status id"));
}

void TestUploadHandler::moduleTypeText()
{
    // The text is 0x, four upper-case hex digits and a dash before the facade's name for the type,
    // so 0xABC gives 0x0ABC-.
    QCOMPARE(UploadHandler::getModuleTypeStr(0x60), QStringLiteral("0x0060-") + KVHandler::GetModuleTypeStr(0x60, 0));
    QCOMPARE(UploadHandler::getModuleTypeStr(0xABC).left(7), QStringLiteral("0x0ABC-"));
}

void TestUploadHandler::newestChosenByNumber()
{
    QStringList errors;
    // Three applications of kAvrType with 10.00 the newest by number, one bootloader, and one
    // package of kOtherType for which no device exists.
    QVERIFY(m_upload->LoadHexFile(writeFile("versions.fw",
                                            { { kAvrType, 0, 0, "9.99", "" },
                                              { kAvrType, 0, 0, "10.00", "" },
                                              { kAvrType, 0, 0, "2.0A", "" },
                                              { kAvrType, 0, 1, "1.05", "" },
                                              { kOtherType, 0, 0, "4.00", "" } }),
                                  errors));
    KVDevice* device = newDevice(5, kAvrType, QStringLiteral("9.99"));
    // A device whose type has no package, so both its choices must come out empty.
    KVDevice* without = newDevice(6, kOtherType + 1, QStringLiteral("1.00"));
    m_upload->addDeviceRecord(QStringLiteral("P1"), m_controller.get(), device, 5);
    m_upload->addDeviceRecord(QStringLiteral("P1"), m_controller.get(), without, 6);

    // Everything the device tree hears, in order.
    QStringList heard;
    // Types are printed in hex, so kAvrType gives 62 and the other device's type 0x71 gives 71; d
    // == device prints 1 or 0.
    connect(m_upload.get(), &UploadHandler::sigAvailableFWDetailsChanged, this,
            [&heard](quint16 t) { heard << QStringLiteral("availFW %1").arg(t, 0, 16); });
    connect(m_upload.get(), &UploadHandler::sigAvailableBLDetailsChanged, this,
            [&heard](quint16 t) { heard << QStringLiteral("availBL %1").arg(t, 0, 16); });
    connect(m_upload.get(), &UploadHandler::sigSelectedFWVersionChanged, this,
            [&heard, device](KVDevice* d, QString v) { heard << QStringLiteral("selFW %1 %2").arg(d == device).arg(v); });
    connect(m_upload.get(), &UploadHandler::sigSelectedBLVersionChanged, this,
            [&heard, device](KVDevice* d, QString v) { heard << QStringLiteral("selBL %1 %2").arg(d == device).arg(v); });
    // Completing the scan announces here, per type that has a record, the available lists and then
    // each device's choices; kOtherType gets no notice because no record has it, and the device
    // without packages gets empty choices.
    m_upload->slotBusScanningCompleted(false);

    QCOMPARE(heard, QStringList({ "availFW 62", "availBL 62", "selFW 1 10.00", "selBL 1 1.05", "availFW 71",
                                  "availBL 71", "selFW 0 ", "selBL 0 " }));
    QCOMPARE(m_upload->getSelectedFWVersionStr(device), QStringLiteral("10.00"));
    // The chosen details carry 10.00 as the number 1000.
    QCOMPARE(m_upload->getSelectedFWVersionDetails(device).versionNumber, quint16(1000));
    QCOMPARE(m_upload->getSelectedFWVersionStr(without), QString(""));
    // Ascending by number puts 2.0A first and 10.00 last, where text order would put 10.00 first.
    QCOMPARE(m_upload->availableFWVersionsList(kAvrType, Qt::AscendingOrder),
             QStringList({ "2.0A", "9.99", "10.00" }));
    QStringList descending;
    for (const tFirmwareDetails& d : m_upload->availableFWDetailsList(kAvrType, Qt::DescendingOrder))
        descending << FirmwareVersion::fullVersionText(d);
    QCOMPARE(descending, QStringList({ "10.00", "9.99", "2.0A" }));

    // A device that runs 9.99 is due for 10.00; one running 10.00 is not due for 9.99.
    QVERIFY(UploadHandler::checkVersion(m_upload->getSelectedFWVersionStr(device), QStringLiteral("9.99")));
    QVERIFY(!UploadHandler::checkVersion(QStringLiteral("9.99"), QStringLiteral("10.00")));
}

void TestUploadHandler::choiceByTextIgnoringCase()
{
    QStringList errors;
    QVERIFY(m_upload->LoadHexFile(writeFile("case.fw", { { kAvrType, 0, 0, "2.0A", "" }, { kAvrType, 0, 0, "2.15", "B7" },
                                                         { kAvrType, 0, 1, "1.05", "" } }),
                                  errors));
    KVDevice* device = newDevice(5, kAvrType, QStringLiteral("1.00"));
    KVDevice* stranger = newDevice(9, kAvrType, QStringLiteral("1.00"));
    m_upload->addDeviceRecord(QStringLiteral("P1"), m_controller.get(), device, 5);
    QSignalSpy fw(m_upload.get(), &UploadHandler::sigSelectedFWVersionChanged);
    QSignalSpy bl(m_upload.get(), &UploadHandler::sigSelectedBLVersionChanged);

    // Matching ignores case, so 2.0a picks 2.0A, and the true flag sets the record's request to
    // RequestForce.
    QVERIFY(m_upload->setSelectedFWVersionStr(device, QStringLiteral("2.0a"), true));
    QCOMPARE(spyText(fw, 0, 1), QStringLiteral("2.0A"));
    QCOMPARE(m_upload->getDeviceUploadDataRef(device)->fwRequest, int(UploadHandler::RequestForce));
    // A version with build is matched as one text, version-build, so 2.15-b7 picks the package
    // 2.15 with build B7; false gives RequestIfNewer.
    QVERIFY(m_upload->setSelectedFWVersionStr(device, QStringLiteral("2.15-b7"), false));
    QCOMPARE(spyText(fw, 1, 1), QStringLiteral("2.15-B7"));
    QCOMPARE(m_upload->getDeviceUploadDataRef(device)->fwRequest, int(UploadHandler::RequestIfNewer));

    // Unknown version and empty text clear the choice; the bootloader choice is its own.
    QVERIFY(m_upload->setSelectedBLVersionStr(device, QStringLiteral("1.05"), false));
    // An unknown version returns false and emits an empty choice but leaves the request as it was:
    // the true flag does not turn it into RequestForce.
    QVERIFY(!m_upload->setSelectedFWVersionStr(device, QStringLiteral("7.77"), true));
    QCOMPARE(spyText(fw, 2, 1), QString());
    QCOMPARE(m_upload->getSelectedFWVersionStr(device), QString(""));
    QCOMPARE(m_upload->getDeviceUploadDataRef(device)->fwRequest, int(UploadHandler::RequestIfNewer));
    // Empty text returns false too, with a fourth selection signal.
    QVERIFY(!m_upload->setSelectedFWVersionStr(device, QString(), false));
    QCOMPARE(m_upload->getSelectedBLVersionStr(device), QStringLiteral("1.05"));
    QCOMPARE(bl.count(), 1);

    // A device without a record: false and silence.
    QVERIFY(!m_upload->setSelectedFWVersionStr(stranger, QStringLiteral("2.0A"), false));
    // One emission per call on the recorded device, four in all; the stranger adds none.
    QCOMPARE(fw.count(), 4);
    // Without a record the choice is a null string, unlike the empty string of a record that has
    // no choice.
    QVERIFY(m_upload->getSelectedFWVersionStr(stranger).isNull());
}

void TestUploadHandler::systemTypeFilter_data()
{
    QTest::addColumn<int>("systemType");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("offered");

    // System type 1 offers its two versions, newest first and chosen; 2 offers its single version;
    // 7 matches no package, so nothing is offered and the choice is empty.
    QTest::newRow("system 1") << 1 << "2.00" << QStringList{ "2.00", "1.00" };
    QTest::newRow("system 2") << 2 << "3.00" << QStringList{ "3.00" };
    QTest::newRow("system without packages") << 7 << "" << QStringList{};
}

void TestUploadHandler::systemTypeFilter()
{
    QFETCH(int, systemType);
    QFETCH(QString, chosen);
    QFETCH(QStringList, offered);

    QStringList errors;
    QVERIFY(m_upload->LoadHexFile(writeFile("systems.fw", { { kAvrType, 1, 0, "1.00", "" },
                                                            { kAvrType, 1, 0, "2.00", "" },
                                                            { kAvrType, 2, 0, "3.00", "" } }),
                                  errors));
    KVDevice* device = newDevice(5, kAvrType, QStringLiteral("0.50"), quint8(systemType));
    m_upload->addDeviceRecord(QStringLiteral("P1"), m_controller.get(), device, 5);
    // Applies the loaded packages to the new record, which sets the choice read below.
    m_upload->refreshDeviceFirmwares();

    QCOMPARE(m_upload->getSelectedFWVersionStr(device), chosen);
    QStringList texts;
    for (const tFirmwareDetails& d : m_upload->availableFWDetailsListFor(device, Qt::DescendingOrder))
        texts << FirmwareVersion::fullVersionText(d);
    QCOMPARE(texts, offered);
    // A version of another system type cannot be chosen for this device.
    if (systemType == 1)
        QVERIFY(!m_upload->setSelectedFWVersionStr(device, QStringLiteral("3.00"), true));
}

void TestUploadHandler::failedLoadOffersNothing()
{
    QStringList errors;
    QVERIFY(m_upload->LoadHexFile(writeFile("good.fw", { { kAvrType, 0, 0, "2.00", "" } }), errors));
    KVDevice* device = newDevice(5, kAvrType, QStringLiteral("1.00"));
    m_upload->addDeviceRecord(QStringLiteral("P1"), m_controller.get(), device, 5);
    m_upload->refreshDeviceFirmwares();
    QCOMPARE(m_upload->getSelectedFWVersionStr(device), QStringLiteral("2.00"));

    // A file whose second package is broken (a second end record): nothing of it, and nothing
    // of the earlier file.
    QStringList lines = containerLines({ { kAvrType, 0, 0, "3.00", "" }, { kAvrType, 0, 0, "4.00", "" } });
    // lastIndexOf finds the end record of the last package; inserting a copy before it leaves that
    // package with two end records.
    lines.insert(lines.lastIndexOf(QStringLiteral(":00000001FF")), QStringLiteral(":00000001FF"));
    const QString bad = m_dir.filePath("bad.fw");
    QVERIFY(writeLines(bad, lines));
    QSignalSpy fw(m_upload.get(), &UploadHandler::sigSelectedFWVersionChanged);
    // The failed load returns false with errors and drops the earlier file as well: one signal
    // clears the device's choice, and neither list offers anything.
    QVERIFY(!m_upload->LoadHexFile(bad, errors));
    QVERIFY(!errors.isEmpty());
    QCOMPARE(fw.count(), 1);
    QCOMPARE(spyText(fw, 0, 1), QString());
    QCOMPARE(m_upload->getSelectedFWVersionStr(device), QString(""));
    QVERIFY(m_upload->availableFWDetailsList(kAvrType, Qt::DescendingOrder).isEmpty());
    QVERIFY(m_upload->availableFWDetailsListFor(device, Qt::DescendingOrder).isEmpty());
}

void TestUploadHandler::scanTracking()
{
    QStringList errors;
    QVERIFY(m_upload->LoadHexFile(writeFile("scan.fw", { { kAvrType, 0, 0, "2.00", "" } }), errors));
    QSignalSpy messages(m_upload.get(), &UploadHandler::sigStatusMessage);
    KVDevice* a = newDevice(5, kAvrType, QStringLiteral("1.00"));
    KVDevice* b = newDevice(6, kAvrType, QStringLiteral("1.00"));
    // Starting a scan forgets all records, so each call re-enters both devices, a on P1 and b on
    // P2, both behind the one controller.
    auto enterBoth = [&] {
        emit m_kv->sigBusScanningStarted();
        m_upload->addDeviceRecord(QStringLiteral("P1"), m_controller.get(), a, 5);
        m_upload->addDeviceRecord(QStringLiteral("P2"), m_controller.get(), b, 6);
    };

    // Completed: the records stay and get their choice.
    enterBoth();
    emit m_kv->sigBusScanningCompleted(false);
    QCOMPARE(m_upload->getSelectedFWVersionStr(a), QStringLiteral("2.00"));
    QCOMPARE(m_upload->getDevicePort(b), m_controller.get());
    // A record is found by port, address and type as well as by device; a wrong type or an address
    // without a record gives null.
    QCOMPARE(m_upload->getDeviceUploadDataRef(QStringLiteral("P1"), 5, kAvrType), m_upload->getDeviceUploadDataRef(a));
    QVERIFY(!m_upload->getDeviceUploadDataRef(QStringLiteral("P1"), 5, kOtherType));
    QVERIFY(!m_upload->getDeviceUploadDataRef(QStringLiteral("P1"), 1));

    // A port close forgets that port only.
    emit m_kv->sigControllerClosed(QStringLiteral("P1"));
    QVERIFY(!m_upload->getPortUploadDataRef(QStringLiteral("P1")));
    QVERIFY(m_upload->getSelectedFWVersionStr(a).isNull());
    QCOMPARE(m_upload->getSelectedFWVersionStr(b), QStringLiteral("2.00"));

    // A new scan forgets everything; an aborted one leaves nothing.
    enterBoth();
    // During a scan the record exists with an empty choice; after the aborted completion it is
    // gone and reads as null.
    QVERIFY(m_upload->getSelectedFWVersionStr(a).isEmpty());
    emit m_kv->sigBusScanningCompleted(true);
    QVERIFY(m_upload->getSelectedFWVersionStr(a).isNull());
    QVERIFY(m_upload->getSelectedFWVersionStr(b).isNull());
    // Without a record the details are default, with moduleType 0.
    QCOMPARE(m_upload->getSelectedFWVersionDetails(b).moduleType, quint16(0));

    QStringList texts;
    for (const QList<QVariant>& m : messages)
        texts << m.at(0).toString();
    // Only scan starts and ends produce status messages here; entering records and closing a port
    // produce none.
    QCOMPARE(texts, QStringList({ "Busscanning started.", "Busscanning completed.", "Busscanning started.",
                                  "Busscanning aborted." }));

    // A device found on a port the facade does not know gets a record without a device.
    emit m_kv->sigControllerBusScanDeviceFound(QStringLiteral("Nowhere"), 3, kAvrType);
    QVERIFY(m_upload->getPortUploadDataRef(QStringLiteral("Nowhere")));
    QVERIFY(!m_upload->getDeviceUploadDataRef(QStringLiteral("Nowhere"), 0)->device);
}

void TestUploadHandler::deviceNotices()
{
    KVDevice* device = newDevice(5, kAvrType, QStringLiteral("1.00"));
    KVDevice* stranger = newDevice(7, kAvrType, QStringLiteral("1.00"));
    m_upload->addDeviceRecord(QStringLiteral("P1"), m_controller.get(), device, 5);
    m_upload->addDeviceRecord(QStringLiteral("P1"), m_controller.get(), device, 5); // found twice
    // The record pointer is kept and read after the device's setters, so the record must follow
    // the device's change signals in place.
    const UploadHandler::tDeviceUploadData* record = m_upload->getDeviceUploadDataRef(device);
    QCOMPARE(record->mode, DevModeNormal);
    QCOMPARE(record->fwVersionStr, QStringLiteral("1.00"));

    // The record ends up with the firmware text stripped to 3.01 and the bootloader text V-boot as
    // it is, along with the new mode and system type.
    device->setDeviceFwVersion(301, QStringLiteral("3.01 2024-05-01"), true);
    device->setDeviceBlVersion(105, QStringLiteral("V-boot"), true);
    device->setDeviceMode(DevModeUploading, DevErrNone);
    device->setDeviceSysType(4, true);
    QCOMPARE(record->fwVersionStr, QStringLiteral("3.01"));
    QCOMPARE(record->blVersionStr, QStringLiteral("V-boot"));
    QCOMPARE(record->mode, DevModeUploading);
    QCOMPARE(record->systemType, quint8(4));

    QSignalSpy progress(m_upload.get(), &UploadHandler::sigProgressMessage);
    // The upload start is reported as progress 0%, then the device's own progress value; the
    // stranger has no record and is not heard.
    emit device->sigDeviceUploadStarted(device);
    emit device->sigDeviceUploadProgress(device, 42);
    emit stranger->sigDeviceUploadProgress(stranger, 50);
    const QString prefix = UploadHandler::getModuleTypeStr(kAvrType) + QStringLiteral(" at addr 5 on port P1");
    QCOMPARE(progress.count(), 2); // one connection each although found twice; none for the stranger
    QCOMPARE(spyText(progress, 0), prefix + QStringLiteral(" - Progress 0%"));
    QCOMPARE(spyText(progress, 1), prefix + QStringLiteral(" - Progress 42%"));
}

QTEST_MAIN(TestUploadHandler)
#include "tst_uploadhandler.moc"
