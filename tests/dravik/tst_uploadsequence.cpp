// The upload sequences: the device step machine under scripted device modes (statuses,
// messages, result code and the failed PIC device list), the port order, single uploads, one
// sequence at a time, records that stay alive while dropped, statuses per run, the failed
// device list and its recovery, and uploads end to end through the facade to the simulated
// AVR and PIC bootloaders.
#include "tst_uploadhandlerfixture.h"

#include "controllerfixture.h"
#include "dhsettings.h"
#include "simavrbootloader.h"
#include "simbus.h"
#include "simpicbootloader.h"

#include <kvcontroller.h>
#include <kvdevice.h>
#include <kvhandler.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace uploadtest;

namespace {

// kMainboardType is the type uploaded after the modules in modulesBeforeMainboards; kPort names
// both the controller and the port of every record newDevice enters.
constexpr quint16 kAvrType = 0x0062;
constexpr quint16 kPicType = 0x0021;
constexpr quint16 kMainboardType = 0x0060;
const QString kPort = QStringLiteral("P1");

// Plays the modes a device passes through after each upload it accepts: the n-th accepted
// upload plays the n-th list, one mode per timer step.
class ModeScript : public QObject
{
public:
    // A script such as 8,3|8,9,3 becomes two lists, one per accepted upload; an empty script
    // yields none, so requests are still counted but the device keeps its mode.
    ModeScript(KVDevice* device, const QString& script)
        : m_device(device)
    {
        if (!script.isEmpty()) {
            for (const QString& upload : script.split(QLatin1Char('|'))) {
                QList<int> modes;
                for (const QString& m : upload.split(QLatin1Char(','), Qt::SkipEmptyParts))
                    modes << m.toInt();
                m_uploads << modes;
            }
        }
        // Each upload request the handler sends to the device is counted and answered from the
        // script.
        connect(device, &KVDevice::sigDeviceUploadRequested, this, [this] { play(); });
    }
    int accepted() const { return m_accepted; }

private:
    void play()
    {
        // Counted before the range check, so accepted() also counts requests beyond the script.
        const int n = m_accepted++;
        if (n >= m_uploads.size())
            return;
        // Modes follow 2, 4, 6 ms and so on after the request: for 8,9,3 mode 8 comes at 2, 9 at 4
        // and 3 at 6. The timers fire only while the event loop runs, so the upload calls under
        // test must process events while they wait.
        int delay = 2;
        for (const int mode : m_uploads.at(n)) {
            QTimer::singleShot(delay, this, [this, mode] { m_device->setDeviceMode(DevModes(mode), DevErrNone); });
            delay += 2;
        }
    }

    // Not owned: the devices live in m_devices until cleanup, after the stack-held scripts are
    // gone.
    KVDevice* m_device;
    QList<QList<int>> m_uploads;
    int m_accepted = 0;
};

QStringList texts(const QSignalSpy& spy)
{
    QStringList out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).toString();
    return out;
}

// "D" at the start of an expected message stands for the device's part of the text.
QStringList expand(const QStringList& lines, quint16 type, quint8 address, const QString& port = kPort)
{
    // The multi-argument arg fills all place holders in one pass, so a '%' in the type text or
    // port is not taken for a place holder. mid(1) drops only the D and keeps the space: D -
    // Progress becomes the type text, at addr 5 on port P1, then - Progress.
    const QString device = QStringLiteral("%1 at addr %2 on port %3")
                               .arg(UploadHandler::getModuleTypeStr(type), QString::number(address), port);
    QStringList out;
    for (const QString& line : lines)
        out << (line.startsWith(QLatin1String("D ")) ? device + line.mid(1) : line);
    return out;
}

// The failed-device entry in the settings as "type/version/retries"; empty when there is none.
QString failedEntry(const QString& port, quint8 address)
{
    // An entry counts as present when it has Retries; the type prints in hex, so kPicType 0x0021
    // gives 21, and a missing type or version gives 0 and an empty text, as in 0//2.
    DHSettings settings;
    // Joined: the port name may hold '%' signs.
    const QString key = QStringLiteral("UploadHandler/FailedDevices/") + port + QStringLiteral("/DevId-")
        + QString::number(address) + QLatin1Char('/');
    if (!settings.contains(key + QStringLiteral("Retries")))
        return QString();
    return QStringLiteral("%1/%2/%3")
        .arg(settings.value(key + QStringLiteral("DeviceType")).toInt(), 0, 16)
        .arg(settings.value(key + QStringLiteral("Version")).toString())
        .arg(settings.value(key + QStringLiteral("Retries")).toInt());
}

} // namespace

// Runs upload sequences on records entered by hand with no facade and devices driven by
// ModeScript, and on simulated bootloaders behind the ControllerFixture for the end-to-end tests.
class TestUploadSequence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void deviceSequence_data();
    void deviceSequence();
    void modulesBeforeMainboards();
    void singleUpload_data();
    void singleUpload();
    void uploadRequestFromTree();
    void secondSequenceRefused();
    void droppedRecordsEndTheirUpload_data();
    void droppedRecordsEndTheirUpload();
    void statusesResetPerRun();

    void portNameAsItStands_data();
    void portNameAsItStands();
    void failedDeviceRetries();
    void failedDeviceSettingsRoundTrip();
    void failedDevicesOfEarlierVersionsRead();
    void failedDevicesInApplicationSettings();
    void recoveryKeepsEntriesOfAbsentAdapter();

    void endToEndAvrUpload();
    void endToEndPicRecovery();

private:
    void loadFile(const QList<Package>& packages);
    KVDevice* newDevice(quint8 address, quint16 type, const QString& fw, DevModes mode = DevModeNormal);

    QTemporaryDir m_dir;
    // Reader shared by the handler and loadFile; unlike the other upload test there is no facade
    // member.
    std::unique_ptr<FirmwareHandler> m_fw;
    std::unique_ptr<TestableUploadHandler> m_upload;
    std::unique_ptr<KVController> m_controller;
    QList<KVDevice*> m_devices;
};

void TestUploadSequence::initTestCase()
{
    KVHandler::registerMetaTypes();
    QVERIFY(m_dir.isValid());
}

void TestUploadSequence::init()
{
    // Failed-device entries persist in settings, so the group is removed before each test to start
    // from an empty list.
    DHSettings().remove(QStringLiteral("UploadHandler"));
    m_fw.reset(new FirmwareHandler);
    // No facade, so records come only from addDeviceRecord and the tests call the handler's slots
    // directly.
    m_upload.reset(new TestableUploadHandler(nullptr, m_fw.get()));
    // Short limits keep the rows whose device never finishes, such as the silent device, quick;
    // droppedRecordsEndTheirUpload raises the second one.
    m_upload->setTimeLimits(100, 300);
    m_controller.reset(new KVController(nullptr, kPort, true, true));
    m_controller->opened = true;
}

void TestUploadSequence::cleanup()
{
    // Handler first: it holds pointers to the devices, the controller and the reader.
    m_upload.reset();
    qDeleteAll(m_devices);
    m_devices.clear();
    m_controller.reset();
    m_fw.reset();
}

void TestUploadSequence::loadFile(const QList<Package>& packages)
{
    // Every call writes the same file name and loads it into the reader directly, not through
    // LoadHexFile.
    const QString path = m_dir.filePath(QStringLiteral("firmware.fw"));
    QVERIFY(writeLines(path, containerLines(packages)));
    QStringList errors;
    QVERIFY2(m_fw->hexFileLoad(path, errors), qPrintable(errors.join('\n')));
}

KVDevice* TestUploadSequence::newDevice(quint8 address, quint16 type, const QString& fw, DevModes mode)
{
    // Unlike the other upload test, the device also gets bootloader 1.00 with number 100 and its
    // record on kPort at once, before any script is attached.
    auto* device = new KVDevice(address, type, true, true, nullptr);
    device->setDeviceFwVersion(0, fw, true);
    device->setDeviceBlVersion(100, QStringLiteral("1.00"), true);
    device->setDeviceMode(mode, DevErrNone);
    m_devices << device;
    m_upload->addDeviceRecord(kPort, m_controller.get(), device, address);
    return device;
}

void TestUploadSequence::deviceSequence_data()
{
    // statuses is the bootloader status, '|', the application status; messages use expand's D;
    // result is what uploadAll returns.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("fw");         // the device's application version
    QTest::addColumn<int>("mode");           // the device's mode when the upload begins
    QTest::addColumn<QString>("bootloader"); // bootloader version in the file (none when empty)
    QTest::addColumn<QString>("script");     // modes after each accepted upload
    QTest::addColumn<QString>("before");     // failed-device entry before the run
    QTest::addColumn<QString>("statuses");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("after");      // failed-device entry after the run

    const QString started = QStringLiteral("D - Upload started with Application version 2.00");
    const QString completed = QStringLiteral("D - Upload completed with Application version 2.00");
    const QString failed = QStringLiteral("D - Upload failed with Application version 2.00");
    const QString refused = QStringLiteral("D - Failed to start upload with Application version 2.00");
    const QString success = QStringLiteral("Successfully uploaded firmware to 1 module.");
    const QString failure = QStringLiteral("Failed to upload firmware to 1 module.");
    const QString skip = QStringLiteral("Skipped upload to 1 module.");
    // Builds the per-device summary line, bootloader status first.
    auto summary = [](const char* bl, const char* fw) {
        return QStringLiteral("D - Bootloader:%1 - Application:%2").arg(QLatin1String(bl), QLatin1String(fw));
    };

    // No bootloader package, so the bootloader status is No firmware and only the application is
    // uploaded.
    QTest::newRow("application newer, no bootloader in file")
        << int(kAvrType) << "1.00" << 3 << "" << "8,9,1,2,3" << ""
        << "No firmware|Upload done" << QStringList{ started, completed, summary("No firmware", "Upload done"), success }
        << 0 << "";
    // Bootloader 1.10 beats the device's 1.00, so two uploads run, bootloader first, each with its
    // own part of the script.
    QTest::newRow("bootloader then application")
        << int(kAvrType) << "1.00" << 3 << "1.10" << "8,3|8,9,3" << ""
        << "Upload done|Upload done"
        << QStringList{ "D - Upload started with Bootloader version 1.10", "D - Upload completed with Bootloader version 1.10",
                        started, completed, summary("Upload done", "Upload done"), success }
        << 0 << "";
    // No upload is requested, so no script is needed; result 1 goes with the skip summary.
    QTest::newRow("up to date")
        << int(kAvrType) << "2.00" << 3 << "" << "" << "" << "No firmware|No upload needed"
        << QStringList{ summary("No firmware", "No upload needed"), skip } << 1 << "";
    // 10.00 is newer than 2.00 by number, and bootloader 1.00 equals the device's, so neither part
    // is uploaded.
    QTest::newRow("device newer by number")
        << int(kAvrType) << "10.00" << 3 << "1.00" << "" << "" << "No upload needed|No upload needed"
        << QStringList{ summary("No upload needed", "No upload needed"), skip } << 1 << "";
    // The device already asks for power cycling, so nothing is started and no start message is
    // sent; the run fails with 200.
    QTest::newRow("power cycling required at start")
        << int(kAvrType) << "1.00" << 11 << "1.10" << "" << "" << "Powercycling needed|Powercycling needed"
        << QStringList{ summary("Powercycling needed", "Powercycling needed"), failure } << 200 << "";
    // For this AVR device the failure ends it before any completed or failed line; the PIC rows
    // below do send a failed line.
    QTest::newRow("upload error stops the port before its message")
        << int(kAvrType) << "1.00" << 3 << "" << "8,7" << "" << "No firmware|Upload failed"
        << QStringList{ started, summary("No firmware", "Upload failed"), failure } << 200 << "";
    QTest::newRow("downloading log during upload")
        << int(kAvrType) << "1.00" << 3 << "" << "8,4" << "" << "No firmware|Upload failed"
        << QStringList{ started, summary("No firmware", "Upload failed"), failure } << 200 << "";
    // The device never leaves its first scripted mode, so only the time limit ends the upload.
    QTest::newRow("silent device fails at the time limit")
        << int(kAvrType) << "1.00" << 3 << "" << "8" << "" << "No firmware|Upload failed"
        << QStringList{ started, summary("No firmware", "Upload failed"), failure } << 200 << "";
    // The device starts in mode 1 and the upload fails to start; the refused start also sends the
    // failed line.
    QTest::newRow("start refused")
        << int(kAvrType) << "1.00" << 1 << "" << "" << "" << "No firmware|Upload failed to start"
        << QStringList{ refused, failed, summary("No firmware", "Upload failed to start"), failure } << 200 << "";
    // A failed bootloader upload ends the sequence: the application is never attempted and keeps
    // Unknown status.
    QTest::newRow("bootloader failure ends the sequence")
        << int(kAvrType) << "1.00" << 3 << "1.10" << "8,5" << "" << "Upload failed|Unknown status"
        << QStringList{ "D - Upload started with Bootloader version 1.10", summary("Upload failed", "Unknown status"),
                        failure }
        << 200 << "";
    // A failed PIC device reports Powercycling needed and gets a failed entry: type 21 in hex, the
    // file's version 2.00, no retries.
    QTest::newRow("PIC upload error enters the failed list")
        << int(kPicType) << "1.00" << 3 << "" << "8,7" << "" << "No firmware|Powercycling needed"
        << QStringList{ started, failed, summary("No firmware", "Powercycling needed"), failure } << 200
        << "21/2.00/0";
    QTest::newRow("PIC power cycling during upload")
        << int(kPicType) << "1.00" << 3 << "" << "8,11" << "" << "No firmware|Powercycling needed"
        << QStringList{ started, failed, summary("No firmware", "Powercycling needed"), failure } << 200
        << "21/2.00/0";
    QTest::newRow("PIC start refused")
        << int(kPicType) << "1.00" << 1 << "" << "" << "" << "No firmware|Powercycling needed"
        << QStringList{ refused, failed, summary("No firmware", "Powercycling needed"), failure } << 200
        << "21/2.00/0";
    // An existing entry counts one more retry and keeps its own version 1.50 rather than the
    // file's 2.00.
    QTest::newRow("PIC start refused again counts a retry")
        << int(kPicType) << "1.00" << 1 << "" << "" << "21/1.50/3" << "No firmware|Powercycling needed"
        << QStringList{ refused, failed, summary("No firmware", "Powercycling needed"), failure } << 200
        << "21/1.50/4";
    // The retry that would make five removes the entry instead.
    QTest::newRow("PIC fifth refused start gives up the entry")
        << int(kPicType) << "1.00" << 1 << "" << "" << "21/1.50/4" << "No firmware|Powercycling needed"
        << QStringList{ refused, failed, summary("No firmware", "Powercycling needed"), failure } << 200 << "";
    // A failure after the upload started leaves the retry count unchanged.
    QTest::newRow("PIC failure while running counts no retry")
        << int(kPicType) << "1.00" << 3 << "" << "8,5" << "21/1.50/3" << "No firmware|Powercycling needed"
        << QStringList{ started, failed, summary("No firmware", "Powercycling needed"), failure } << 200
        << "21/1.50/3";
    // A successful upload, or one that is not needed, removes the entry.
    QTest::newRow("PIC success clears the entry")
        << int(kPicType) << "1.00" << 3 << "" << "8,9,1,3" << "21/2.00/2" << "No firmware|Upload done"
        << QStringList{ started, completed, summary("No firmware", "Upload done"), success } << 0 << "";
    QTest::newRow("PIC up to date clears the entry")
        << int(kPicType) << "2.00" << 3 << "" << "" << "21/2.00/2" << "No firmware|No upload needed"
        << QStringList{ summary("No firmware", "No upload needed"), skip } << 1 << "";
}

void TestUploadSequence::deviceSequence()
{
    QFETCH(int, type);
    QFETCH(QString, fw);
    QFETCH(int, mode);
    QFETCH(QString, bootloader);
    QFETCH(QString, script);
    QFETCH(QString, before);
    QFETCH(QString, statuses);
    QFETCH(QStringList, messages);
    QFETCH(int, result);
    QFETCH(QString, after);

    // The application package is always 2.00; a bootloader package is added only when the row
    // names one.
    QList<Package> packages{ { quint16(type), 0, 0, "2.00", "" } };
    if (!bootloader.isEmpty())
        packages << Package{ quint16(type), 0, 1, bootloader, "" };
    loadFile(packages);
    if (!before.isEmpty()) {
        // One call without retry writes type and version, then each call with retry adds one;
        // those pass type 0 and no version, and the comparison below proves the entry keeps its
        // first values.
        const QStringList parts = before.split(QLatin1Char('/'));
        m_upload->setFailedDevice(kPort, 5, quint16(parts.at(0).toInt(nullptr, 16)), parts.at(1), false);
        for (int i = 0; i < parts.at(2).toInt(); ++i)
            m_upload->setFailedDevice(kPort, 5, 0, QString(), true);
        QCOMPARE(failedEntry(kPort, 5), before);
    }
    KVDevice* device = newDevice(5, quint16(type), fw, DevModes(mode));
    // The script must be attached before uploadAll, whose upload requests it answers.
    ModeScript modes(device, script);
    // Chooses the file's versions for the record before the run.
    m_upload->refreshDeviceFirmwares();

    QSignalSpy status(m_upload.get(), &UploadHandler::sigStatusMessage);
    QSignalSpy powercycling(m_upload.get(), &UploadHandler::sigPowercyclingNeeded);
    QCOMPARE(m_upload->uploadAll(), result);

    const UploadHandler::tDeviceUploadData* record = m_upload->getDeviceUploadDataRef(device);
    QCOMPARE(UploadHandler::getUploadStatusStr(record->blStatus) + QLatin1Char('|')
                 + UploadHandler::getUploadStatusStr(record->fwStatus),
             statuses);
    QCOMPARE(texts(status), expand(messages, quint16(type), 5));
    // Power cycling is announced exactly once in the rows whose result is 200, and never in the
    // others.
    QCOMPARE(powercycling.count(), result == 200 ? 1 : 0);
    QCOMPARE(failedEntry(kPort, 5), after);
    // The run has ended by the time uploadAll returns.
    QVERIFY(!m_upload->isSequenceRunning());
}

void TestUploadSequence::modulesBeforeMainboards()
{
    loadFile({ { kMainboardType, 0, 0, "2.00", "" }, { kAvrType, 0, 0, "2.00", "" } });
    // The mainboard record is entered first, yet the module at address 5 must start first.
    KVDevice* board = newDevice(1, kMainboardType, QStringLiteral("1.00"));
    KVDevice* module = newDevice(5, kAvrType, QStringLiteral("1.00"));
    ModeScript boardModes(board, QStringLiteral("8,3"));
    ModeScript moduleModes(module, QStringLiteral("8,3"));
    m_upload->refreshDeviceFirmwares();

    QSignalSpy status(m_upload.get(), &UploadHandler::sigStatusMessage);
    QCOMPARE(m_upload->uploadAll(), 0);
    // Only the two start lines are compared, in the order the devices began.
    QStringList starts = texts(status).filter(QStringLiteral("Upload started"));
    QCOMPARE(starts.size(), 2);
    QVERIFY2(starts.at(0).contains(QLatin1String("addr 5")) && starts.at(1).contains(QLatin1String("addr 1")),
             qPrintable(starts.join('\n')));
    QCOMPARE(texts(status).last(), QStringLiteral("Successfully uploaded firmware to 2 modules."));
    QCOMPARE(m_upload->getPortUploadDataRef(kPort)->portStep, int(UploadHandler::PortFinished));
}

void TestUploadSequence::singleUpload_data()
{
    // The device runs 3.00 and the file offers 2.00, 3.50 and bootloader 1.00; a single upload
    // sends the named version even when it is older or equal, and skips the other program type.
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("programType");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("uploads");

    QTest::newRow("older application forced, bootloader skipped")
        << kPort << 5 << 0 << "2.00"
        << QStringList{ "D - Upload started with Application version 2.00",
                        "D - Upload completed with Application version 2.00",
                        "D - Bootloader:Skipped - Application:Upload done", "Successfully uploaded firmware to 1 module." }
        << 0 << 1;
    QTest::newRow("same bootloader forced, application skipped")
        << kPort << 5 << 1 << "1.00"
        << QStringList{ "D - Upload started with Bootloader version 1.00",
                        "D - Upload completed with Bootloader version 1.00",
                        "D - Bootloader:Upload done - Application:Skipped", "Successfully uploaded firmware to 1 module." }
        << 0 << 1;
    // Each refused request sends one message, returns 101 and starts no upload.
    QTest::newRow("version the file lacks")
        << kPort << 5 << 0 << "7.00" << QStringList{ "D - No matching Application found with version 7.00" } << 101 << 0;
    QTest::newRow("no such device")
        << kPort << 9 << 0 << "2.00" << QStringList{ "No matching device found at address 9 on port P1" } << 101 << 0;
    QTest::newRow("no such port") << "P7" << 5 << 0 << "2.00" << QStringList{ "Port name P7 not found" } << 101 << 0;
}

void TestUploadSequence::singleUpload()
{
    QFETCH(QString, port);
    QFETCH(int, address);
    QFETCH(int, programType);
    QFETCH(QString, version);
    QFETCH(QStringList, messages);
    QFETCH(int, result);
    QFETCH(int, uploads);

    loadFile({ { kAvrType, 0, 0, "2.00", "" }, { kAvrType, 0, 0, "3.50", "" }, { kAvrType, 0, 1, "1.00", "" } });
    KVDevice* device = newDevice(5, kAvrType, QStringLiteral("3.00"));
    ModeScript modes(device, QStringLiteral("8,3"));
    m_upload->refreshDeviceFirmwares();

    QSignalSpy status(m_upload.get(), &UploadHandler::sigStatusMessage);
    QCOMPARE(m_upload->uploadSingle(port, quint8(address), kAvrType, eFWPrgTypes(programType), version), result);
    QCOMPARE(texts(status), expand(messages, kAvrType, 5));
    QCOMPARE(modes.accepted(), uploads);
    // The version handed to the device is the one asked for, not the chosen newest 3.50.
    if (uploads)
        QCOMPARE(device->getUploadDetails().versionText, version);
}

void TestUploadSequence::uploadRequestFromTree()
{
    loadFile({ { kAvrType, 0, 0, "2.00", "" }, { kAvrType, 0, 1, "1.20", "" } });
    KVDevice* device = newDevice(5, kAvrType, QStringLiteral("1.00"));
    // The stranger has no record, so its request is ignored without a message.
    KVDevice* stranger = new KVDevice(6, kAvrType, true, true, nullptr);
    m_devices << stranger;
    ModeScript modes(device, QStringLiteral("8,3"));
    m_upload->refreshDeviceFirmwares();

    // The tree's request arrives queued; only the asked part is uploaded.
    QSignalSpy status(m_upload.get(), &UploadHandler::sigStatusMessage);
    tFirmwareDetails request = m_upload->availableBLDetailsList(kAvrType, Qt::DescendingOrder).value(0);
    // Queued calls run only from the event loop that QTRY_VERIFY spins below; the bootloader
    // details ask for the bootloader only.
    QMetaObject::invokeMethod(m_upload.get(), "slotUploadRequested", Qt::QueuedConnection,
                              Q_ARG(KVDevice*, device), Q_ARG(tFirmwareDetails, request));
    QMetaObject::invokeMethod(m_upload.get(), "slotUploadRequested", Qt::QueuedConnection,
                              Q_ARG(KVDevice*, stranger), Q_ARG(tFirmwareDetails, request));
    QTRY_VERIFY(texts(status).contains(QStringLiteral("Successfully uploaded firmware to 1 module.")));
    QCOMPARE(texts(status),
             expand({ "D - Upload started with Bootloader version 1.20", "D - Upload completed with Bootloader version 1.20",
                      "D - Bootloader:Upload done - Application:Skipped", "Successfully uploaded firmware to 1 module." },
                    kAvrType, 5));
    QCOMPARE(modes.accepted(), 1);
}

void TestUploadSequence::secondSequenceRefused()
{
    loadFile({ { kAvrType, 0, 0, "2.00", "" } });
    KVDevice* device = newDevice(5, kAvrType, QStringLiteral("1.00"));
    // The first upload plays seven modes, lasting long enough for the nested calls 1 ms after the
    // request to run during it; the second list serves the upload after the run.
    ModeScript modes(device, QStringLiteral("8,8,8,8,8,8,3|8,3"));
    m_upload->refreshDeviceFirmwares();

    // While the first upload runs, a second upload to all, a single upload, a tree request and
    // a recovery are all turned away.
    QList<int> nested;
    QMetaObject::Connection once;
    // The connection removes itself at the first request, so the nested calls are made once,
    // during the first upload.
    once = connect(device, &KVDevice::sigDeviceUploadRequested, this, [&] {
        disconnect(once);
        QTimer::singleShot(1, this, [&] {
            nested << m_upload->uploadAll();
            nested << m_upload->uploadSingle(kPort, 5, kAvrType, Application, QStringLiteral("2.00"));
            // slotUploadRequested returns nothing, so nested holds three results while four
            // refusals are expected.
            m_upload->slotUploadRequested(device, m_upload->getSelectedFWVersionDetails(device));
            nested << m_upload->recoverFailedPICs(kPort);
        });
    });
    QSignalSpy status(m_upload.get(), &UploadHandler::sigStatusMessage);
    QCOMPARE(m_upload->uploadAll(), 0);
    QCOMPARE(nested, QList<int>({ 101, 101, 101 }));
    // Four refusals: the three counted calls and the tree request.
    QCOMPARE(texts(status).count(QStringLiteral("An upload is already running; the request was refused.")), 4);
    // Only the run's own upload reached the device.
    QCOMPARE(modes.accepted(), 1);
    QCOMPARE(texts(status).last(), QStringLiteral("Successfully uploaded firmware to 1 module."));

    // Once it has ended, the next one runs.
    QVERIFY(!m_upload->isSequenceRunning());
    // Starts the second list of the script.
    QCOMPARE(m_upload->uploadSingle(kPort, 5, kAvrType, Application, QStringLiteral("2.00")), 0);
    QCOMPARE(modes.accepted(), 2);
}

void TestUploadSequence::droppedRecordsEndTheirUpload_data()
{
    // 0 starts a new scan, 1 ends one as aborted, 2 closes the port; each drops the records.
    QTest::addColumn<int>("event");
    QTest::newRow("bus scan started") << 0;
    QTest::newRow("bus scan aborted") << 1;
    QTest::newRow("port closed") << 2;
}

void TestUploadSequence::droppedRecordsEndTheirUpload()
{
    QFETCH(int, event);
    loadFile({ { kAvrType, 0, 0, "2.00", "" } });
    KVDevice* first = newDevice(5, kAvrType, QStringLiteral("1.00"));
    // The second device waits behind the first on the same port and is never started.
    KVDevice* second = newDevice(6, kAvrType, QStringLiteral("1.00"));
    ModeScript firstModes(first, QStringLiteral("8")); // stays uploading
    ModeScript secondModes(second, QStringLiteral("8,3"));
    m_upload->refreshDeviceFirmwares();

    // The records are dropped while the first device uploads.
    connect(first, &KVDevice::sigDeviceModeChanged, this, [&](KVDevice*, DevModes, DevModes mode, DevErrors) {
        if (mode != DevModeUploading)
            return;
        if (event == 0)
            m_upload->slotBusScanningStarted();
        else if (event == 1)
            m_upload->slotBusScanningCompleted(true);
        else
            m_upload->slotControllerClosed(kPort);
    });
    m_upload->setTimeLimits(100, 60000); // the drop, not the time limit, must end it
    QSignalSpy status(m_upload.get(), &UploadHandler::sigStatusMessage);
    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(m_upload->uploadAll(), 200);
    // 30000 is half the limit just set.
    QVERIFY(elapsed.elapsed() < 30000);

    // The run still reports both devices it began with; the dropped port started no further
    // device, and no record is left.
    const QStringList lines = texts(status).filter(QStringLiteral("Bootloader:"));
    // The dropped first device is reported as failed; the second, never started, keeps Unknown
    // status in both parts.
    QCOMPARE(lines, expand({ "D - Bootloader:No firmware - Application:Upload failed" }, kAvrType, 5)
                        + expand({ "D - Bootloader:Unknown status - Application:Unknown status" }, kAvrType, 6));
    QCOMPARE(secondModes.accepted(), 0);
    QVERIFY(!m_upload->getDeviceUploadDataRef(first));
    QVERIFY(!m_upload->getPortUploadDataRef(kPort));
}

void TestUploadSequence::statusesResetPerRun()
{
    loadFile({ { kAvrType, 0, 0, "2.00", "" } });
    // The first device already runs 2.00 and is skipped; the second is uploaded.
    KVDevice* first = newDevice(5, kAvrType, QStringLiteral("2.00"));
    KVDevice* second = newDevice(6, kAvrType, QStringLiteral("1.00"));
    // The first device's script 8,7 is used only by its first accepted upload, which is the forced
    // one of the second run.
    ModeScript firstModes(first, QStringLiteral("8,7"));
    ModeScript secondModes(second, QStringLiteral("8,3"));
    m_upload->refreshDeviceFirmwares();

    QSignalSpy status(m_upload.get(), &UploadHandler::sigStatusMessage);
    QCOMPARE(m_upload->uploadAll(), 0);
    // The last two lines: one success for the second device, one skip for the first.
    QCOMPARE(texts(status).mid(texts(status).size() - 2),
             QStringList({ "Successfully uploaded firmware to 1 module.", "Skipped upload to 1 module." }));

    // Second run: the first device is forced and fails, which stops the port before the
    // second. The second's success of the first run is not counted again.
    status.clear();
    QVERIFY(m_upload->setSelectedFWVersionStr(first, QStringLiteral("2.00"), true));
    QCOMPARE(m_upload->uploadAll(), 200);
    // Statuses are reset at the start of each run: the second device reads Unknown, not its
    // earlier Upload done.
    QCOMPARE(texts(status).filter(QStringLiteral("Bootloader:")),
             expand({ "D - Bootloader:No firmware - Application:Upload failed" }, kAvrType, 5)
                 + expand({ "D - Bootloader:Unknown status - Application:Unknown status" }, kAvrType, 6));
    QCOMPARE(texts(status).last(), QStringLiteral("Failed to upload firmware to 1 module."));
    QVERIFY(!texts(status).contains(QStringLiteral("Successfully uploaded firmware to 1 module.")));
    // Still one: the second device got no request in the second run.
    QCOMPARE(secondModes.accepted(), 1);
}

void TestUploadSequence::portNameAsItStands_data()
{
    QTest::addColumn<QString>("port");
    // Names with '%' signs, digits after them, spaces and brackets, each of which place-holder
    // filling or an encoding would alter.
    QTest::newRow("plain") << QStringLiteral("COM4");
    QTest::newRow("percent and digit") << QStringLiteral("Lab%4");
    QTest::newRow("percent codes") << QStringLiteral("Lab %1 50%");
    QTest::newRow("what an encoding would change") << QStringLiteral("Bench 2 [left]");
}

void TestUploadSequence::portNameAsItStands()
{
    // The port name goes into every text and into the failed-device key as it is: a '%' in it
    // is never taken for a place holder of the text.
    QFETCH(QString, port);
    // Bootloader 1.10 beats the device's 1.00, so the bootloader upload succeeds with 8,3 and the
    // application fails with 8,7, giving both a success and a failure summary and result 200.
    loadFile({ { kPicType, 0, 0, "2.00", "" }, { kPicType, 0, 1, "1.10", "" } });
    auto* device = new KVDevice(5, kPicType, true, true, nullptr);
    m_devices << device;
    device->setDeviceFwVersion(0, QStringLiteral("1.00"), true);
    device->setDeviceBlVersion(100, QStringLiteral("1.00"), true);
    device->setDeviceMode(DevModeNormal, DevErrNone);
    // The record is entered on the row's port while the controller keeps its name P1.
    m_upload->addDeviceRecord(port, m_controller.get(), device, 5);
    ModeScript modes(device, QStringLiteral("8,3|8,7"));
    m_upload->refreshDeviceFirmwares();

    QSignalSpy status(m_upload.get(), &UploadHandler::sigStatusMessage);
    QCOMPARE(m_upload->uploadAll(), 200);
    const QStringList expected = expand(
        { "D - Upload started with Bootloader version 1.10", "D - Upload completed with Bootloader version 1.10",
          "D - Upload started with Application version 2.00", "D - Upload failed with Application version 2.00",
          "D - Bootloader:Upload done - Application:Powercycling needed",
          "Successfully uploaded firmware to 1 module.", "Failed to upload firmware to 1 module." },
        kPicType, 5, port);
    QCOMPARE(texts(status), expected);

    QCOMPARE(failedEntry(port, 5), QStringLiteral("21/2.00/0"));
    DHSettings settings;
    settings.beginGroup(QStringLiteral("UploadHandler/FailedDevices"));
    // The port is one settings group under its own name.
    QCOMPARE(settings.childGroups(), QStringList{ port });
    settings.endGroup();
    TestableUploadHandler other(nullptr, nullptr);
    // A second handler with neither facade nor reader reads the same name back.
    other.loadFailedDevices();
    QCOMPARE(other.failedDevices().keys(), QStringList{ port });
}

void TestUploadSequence::failedDeviceRetries()
{
    m_upload->setFailedDevice(QStringLiteral("COM4"), 12, kPicType, QStringLiteral("2.00"), false);
    QCOMPARE(failedEntry(QStringLiteral("COM4"), 12), QStringLiteral("21/2.00/0"));
    for (int i = 0; i < 3; ++i)
        m_upload->setFailedDevice(QStringLiteral("COM4"), 12, 0x22, QStringLiteral("9.00"), false);
    QCOMPARE(failedEntry(QStringLiteral("COM4"), 12), QStringLiteral("21/2.00/0"));
    for (int i = 1; i <= 4; ++i) {
        m_upload->setFailedDevice(QStringLiteral("COM4"), 12, kPicType, QStringLiteral("2.00"), true);
        QCOMPARE(failedEntry(QStringLiteral("COM4"), 12), QStringLiteral("21/2.00/%1").arg(i));
    }
    // A second entry on the port, so removing 12 must leave the port group in place.
    m_upload->setFailedDevice(QStringLiteral("COM4"), 13, kPicType, QStringLiteral("2.00"), false);
    // Fifth retry: the entry for 12 goes and 13 stays.
    m_upload->setFailedDevice(QStringLiteral("COM4"), 12, kPicType, QStringLiteral("2.00"), true);
    QCOMPARE(failedEntry(QStringLiteral("COM4"), 12), QString());
    QCOMPARE(failedEntry(QStringLiteral("COM4"), 13), QStringLiteral("21/2.00/0"));
    m_upload->clrFailedDevice(QStringLiteral("COM4"), 13, 0, QString());
    QVERIFY(m_upload->failedDevices().isEmpty());
    QCOMPARE(failedEntry(QStringLiteral("COM4"), 13), QString());
    // With the last entry cleared, the whole UploadHandler group is removed from the settings.
    QVERIFY(!DHSettings().childGroups().contains(QStringLiteral("UploadHandler")));
}

void TestUploadSequence::failedDeviceSettingsRoundTrip()
{
    // A device path as port name stays one settings group.
    const QString path = QStringLiteral("/dev/pts/7");
    m_upload->setFailedDevice(QStringLiteral("COM4"), 12, kPicType, QStringLiteral("2.00"), false);
    m_upload->setFailedDevice(path, 3, 0x2F, QStringLiteral("1.05-B2"), false);
    m_upload->setFailedDevice(path, 3, 0, QString(), true);

    TestableUploadHandler other(nullptr, nullptr);
    other.loadFailedDevices();
    const auto list = other.failedDevices();
    // The path keeps its slashes as a key rather than splitting into nested groups, and its entry
    // carries the retry added by the second call.
    QCOMPARE(list.keys(), QStringList({ path, QStringLiteral("COM4") }));
    QCOMPARE(list.value(path).value(3).deviceType, quint16(0x2F));
    QCOMPARE(list.value(path).value(3).version, QStringLiteral("1.05-B2"));
    QCOMPARE(list.value(path).value(3).retries, 1);
    QCOMPARE(list.value(QStringLiteral("COM4")).keys(), QList<quint8>({ 12 }));
    DHSettings settings;
    settings.beginGroup(QStringLiteral("UploadHandler/FailedDevices"));
    QCOMPARE(settings.childGroups().size(), 2);
}

void TestUploadSequence::failedDevicesOfEarlierVersionsRead()
{
    // Earlier versions stored every port name percent-encoded. Such entries are read under the
    // port's own name, and the next save writes them as the name stands.
    {
        DHSettings settings;
        // Lab%201 is the encoded form of Lab 1; the COM4 entry has only Retries, so it reads as
        // type 0 and no version.
        settings.setValue(QStringLiteral("UploadHandler/FailedDevices/Lab%201/DevId-7/DeviceType"), int(kPicType));
        settings.setValue(QStringLiteral("UploadHandler/FailedDevices/Lab%201/DevId-7/Version"), QStringLiteral("2.00"));
        settings.setValue(QStringLiteral("UploadHandler/FailedDevices/Lab%201/DevId-7/Retries"), 2);
        settings.setValue(QStringLiteral("UploadHandler/FailedDevices/COM4/DevId-12/Retries"), 1);
        // A name that only looks encoded in part is a name of its own.
        settings.setValue(QStringLiteral("UploadHandler/FailedDevices/Lab%4/DevId-3/Retries"), 3);
    }
    m_upload->loadFailedDevices();
    const auto list = m_upload->failedDevices();
    QCOMPARE(list.keys(), QStringList({ QStringLiteral("COM4"), QStringLiteral("Lab 1"), QStringLiteral("Lab%4") }));
    QCOMPARE(list.value(QStringLiteral("Lab 1")).value(7).deviceType, kPicType);
    QCOMPARE(list.value(QStringLiteral("Lab 1")).value(7).version, QStringLiteral("2.00"));
    QCOMPARE(list.value(QStringLiteral("Lab 1")).value(7).retries, 2);
    QCOMPARE(list.value(QStringLiteral("Lab%4")).value(3).retries, 3);

    // This save rewrites the list: Lab 1 is now stored under its plain name, and COM4's retries go
    // from 1 to 2.
    m_upload->setFailedDevice(QStringLiteral("COM4"), 12, kPicType, QStringLiteral("2.00"), true);
    QCOMPARE(failedEntry(QStringLiteral("Lab 1"), 7), QStringLiteral("21/2.00/2"));
    QCOMPARE(failedEntry(QStringLiteral("COM4"), 12), QStringLiteral("0//2"));
    QCOMPARE(failedEntry(QStringLiteral("Lab%4"), 3), QStringLiteral("0//3"));
    DHSettings settings;
    settings.beginGroup(QStringLiteral("UploadHandler/FailedDevices"));
    QCOMPARE(settings.childGroups(), QStringList({ QStringLiteral("COM4"), QStringLiteral("Lab 1"), QStringLiteral("Lab%4") }));
}

void TestUploadSequence::failedDevicesInApplicationSettings()
{
    // The list lives in the settings of the application as it names itself.
    const QString organization = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName(QStringLiteral("Maker Test"));
    QCoreApplication::setApplicationName(QStringLiteral("Program Test"));
    // Reads the settings that an application of these names has in INI format under the user
    // scope.
    QSettings own(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Maker Test"),
                  QStringLiteral("Program Test"));
    own.remove(QStringLiteral("UploadHandler"));
    m_upload->setFailedDevice(QStringLiteral("COM4"), 12, kPicType, QStringLiteral("2.00"), false);
    own.sync();
    const int stored = own.value(QStringLiteral("UploadHandler/FailedDevices/COM4/DevId-12/DeviceType")).toInt();
    own.remove(QStringLiteral("UploadHandler"));
    own.sync();
    // Removes the file so the run leaves nothing behind under the borrowed names.
    QFile::remove(own.fileName());
    QCoreApplication::setOrganizationName(organization);
    QCoreApplication::setApplicationName(application);
    QCOMPARE(stored, int(kPicType));
    // Under the restored names no entry exists, so DHSettings followed the names as they were at
    // the call.
    QCOMPARE(failedEntry(QStringLiteral("COM4"), 12), QString());
}

void TestUploadSequence::recoveryKeepsEntriesOfAbsentAdapter()
{
    m_upload->setFailedDevice(QStringLiteral("COM9"), 12, kPicType, QStringLiteral("2.00"), false);
    KVHandler kv;
    TestableUploadHandler upload(&kv, m_fw.get());
    QSignalSpy status(&upload, &UploadHandler::sigStatusMessage);
    // The facade has no COM9, so recovery returns 1 without a message and leaves the entry as it
    // was.
    QCOMPARE(upload.recoverFailedPICs(QStringLiteral("COM9")), 1);
    QCOMPARE(failedEntry(QStringLiteral("COM9"), 12), QStringLiteral("21/2.00/0"));
    QVERIFY(status.isEmpty());
    // No controller was left open or created for the absent port.
    QVERIFY(kv.ControllerGetAll(false).isEmpty());
}

void TestUploadSequence::endToEndAvrUpload()
{
    ControllerFixture fx;
    auto sim = QSharedPointer<SimBootloaderDevice>(new SimAvrBootloader(3, kAvrType));
    sim->addStandardRegisters(); // firmware 3.00
    sim->setNewFirmware(QByteArray::fromHex("E803") + "10.00");
    fx.bus()->addDevice(sim);
    fx.scanOnly(3, 3);
    const QString port = fx.addTcpPort(30, QStringLiteral("P"));
    QVERIFY(!port.isEmpty());

    FirmwareHandler reader;
    // Built on the fixture's facade, so the handler learns of the device through the facade's scan
    // rather than through addDeviceRecord.
    UploadHandler upload(fx.handler(), &reader);
    const QString file = m_dir.filePath(QStringLiteral("e2e.fw"));
    QVERIFY(writeLines(file, containerLines({ { kAvrType, 0, 0, "9.99", "" }, { kAvrType, 0, 0, "10.00", "" } })));
    QStringList errors;
    QVERIFY(upload.LoadHexFile(file, errors));

    fx.openAll({ port });
    KVDevice* device = fx.waitForDevice(port, 3, DevModeNormal);
    QVERIFY(device);
    // Waits until the scan has completed and the handler has chosen 10.00, newer by number than
    // 9.99.
    QTRY_COMPARE(upload.getSelectedFWVersionStr(device), QStringLiteral("10.00"));

    QSignalSpy status(&upload, &UploadHandler::sigStatusMessage);
    QSignalSpy progress(&upload, &UploadHandler::sigProgressMessage);
    QCOMPARE(upload.uploadAll(), 0);
    QCOMPARE(texts(status),
             expand({ "D - Upload started with Application version 10.00",
                      "D - Upload completed with Application version 10.00",
                      "D - Bootloader:No firmware - Application:Upload done",
                      "Successfully uploaded firmware to 1 module." },
                    kAvrType, 3, port));
    QCOMPARE(sim->completedUploads(), 1);
    QVERIFY(texts(progress).last().endsWith(QLatin1String(" - Progress 100%")));
    QTRY_COMPARE(device->deviceFirmwareVersionStr(), QStringLiteral("10.00"));

    // Now up to date: nothing more to do.
    QCOMPARE(upload.uploadAll(), 1);
    QCOMPARE(sim->completedUploads(), 1);
}

void TestUploadSequence::endToEndPicRecovery()
{
    ControllerFixture fx;
    auto sim = QSharedPointer<SimBootloaderDevice>(new SimPicBootloader(5, kPicType));
    sim->addStandardRegisters();
    sim->setNewFirmware(QByteArray::fromHex("C800") + "2.00");
    fx.bus()->addDevice(sim);
    fx.scanOnly(5, 5);
    const QString port = fx.addPtyPort(30);
    // The PIC path runs over a pseudo-terminal, so the test is skipped where none can be made.
    if (port.isEmpty())
        QSKIP("no pseudo-terminal available");

    FirmwareHandler reader;
    UploadHandler upload(fx.handler(), &reader);
    const QString file = m_dir.filePath(QStringLiteral("pic.fw"));
    QVERIFY(writeLines(file, containerLines({ { kPicType, 0, 0, "2.00", "" }, { kPicType, 0, 0, "1.50", "" } })));
    QStringList errors;
    QVERIFY(upload.LoadHexFile(file, errors));
    // Recovery works from the failed list, so the device is entered there first; no port has been
    // opened yet.
    upload.setFailedDevice(port, 5, kPicType, QStringLiteral("2.00"), false);

    QSignalSpy status(&upload, &UploadHandler::sigStatusMessage);
    const int result = upload.recoverFailedPICs(port);
    const QStringList lines = texts(status);
    // On failure the message shows the result, every status line and the facade's pipe names.
    QVERIFY2(result == 0, qPrintable(QStringLiteral("%1: ").arg(result) + lines.join('\n') + "\n" + fx.handler()->GetPipeNames(false).join(',')));
    // Recovery opens the port itself, and its first message is the recovery start.
    QCOMPARE(lines.first(), expand({ "D - Recovering started" }, kPicType, 5, port).first());
    QVERIFY2(lines.contains(expand({ "D - Upload completed with Application version 2.00" }, kPicType, 5, port).first()),
             qPrintable(lines.join('\n')));
    QCOMPARE(lines.last(), QStringLiteral("Successfully uploaded firmware to 1 module."));
    QCOMPARE(sim->completedUploads(), 1);
    // Success clears the entry both in memory and in the settings.
    QVERIFY(upload.failedDevices().isEmpty());
    QCOMPARE(failedEntry(port, 5), QString());
    QVERIFY(fx.handler()->ControllerGetAll(false).isEmpty()); // every port closed again
}

QTEST_MAIN(TestUploadSequence)
#include "tst_uploadsequence.moc"
