// Firmware upload end to end: KVDevice::startUpload on a device of an open port, the simulated
// AVR and PIC bootloaders on the other end, the frames on the bus, and the progress and result
// as the facade relays them.
#include "controllerfixture.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "simavrbootloader.h"
#include "simbus.h"
#include "simhexrecord.h"
#include "simpicbootloader.h"

#include <QtTest>

#include <atomic>

namespace {

constexpr quint8 kAvrAddress = 3;
constexpr quint16 kAvrType = 0x0062;
constexpr quint8 kPicAddress = 5;
constexpr quint16 kPicType = 0x0021;

const QList<int> kUploadRegisters{ 0x63, 0x68, 0xFC, 0xFD, 0xFE, 0xFF };

// Two data lines and the end-of-file line; as a plain image it goes out as four records.
tFirmwareData package(quint16 moduleType, int mcuType)
{
    tFirmwareData p;
    p.moduleType = moduleType;
    p.mcuType = mcuType;
    p.hexLines = QStringList{ SimHexRecord::line(SimHexRecord::Data, 0x0000, QByteArray::fromHex("0C9434000C945E00")),
                              SimHexRecord::line(SimHexRecord::Data, 0x0008, QByteArray::fromHex("0D0A5E")),
                              SimHexRecord::line(SimHexRecord::EndOfFile, 0, QByteArray()) };
    return p;
}

QStringList recordWrites(const tFirmwareData& p)
{
    QStringList out;
    for (const QString& line : QStringList{ SimHexRecord::line(SimHexRecord::ExtendedSegmentAddress, 0, QByteArray(2, '\0')) } + p.hexLines)
        out << QStringLiteral("W FE ") + line.mid(1);
    return out;
}

// The upload's frames to the address from the first write on, up to the identification that
// follows a successful upload (its first read of the module type).
QStringList uploadFrames(SimBus* bus, quint8 address, int from)
{
    QStringList out;
    const QList<SimFrameRecord> frames = bus->frames();
    for (int i = from; i < frames.size(); ++i) {
        const SimFrameRecord& f = frames.at(i);
        if (f.destination != address)
            continue;
        const bool write = f.type == SimMsg::Write;
        if (out.isEmpty() && !write)
            continue;
        if (f.registerId == 0x61)
            break;
        if (!kUploadRegisters.contains(f.registerId))
            continue;
        const QString id = QString::number(f.registerId, 16).toUpper();
        out << (write ? QStringLiteral("W %1 %2").arg(id, QString::fromLatin1(f.data.toHex().toUpper()))
                      : QStringLiteral("R %1").arg(id));
    }
    return out;
}

QString hex(const QByteArray& b)
{
    return QString::fromLatin1(b.toHex().toUpper());
}

// A PIC module that, after an upload has failed, keeps asking for data (status 1) instead of
// leaving its bootloader, until it is entered again.
class AskingPicBootloader : public SimPicBootloader
{
public:
    using SimPicBootloader::SimPicBootloader;
    std::atomic<bool> asking { false };

protected:
    SimReply handleRequest(const SimRequest& request) override
    {
        if (request.isWrite() && request.registerId == EntryRegister)
            asking = request.data == defaultEntryWord().toLower();
        if (asking && request.isRead() && request.registerId == StatusRegister)
            return SimReply::content(QByteArray(1, char(StatusReady)));
        return SimBootloaderDevice::handleRequest(request);
    }
};

// One module with a bootloader on a TCP port, analysed and ready for an upload.
struct UploadBench {
    ControllerFixture fx;
    QSharedPointer<SimBootloaderDevice> sim;
    QString port;
    KVDevice* device = nullptr;
    quint8 address = 0;
    QStringList appLog;

    bool start(QSharedPointer<SimBootloaderDevice> module)
    {
        sim = module;
        address = module->address();
        sim->addStandardRegisters();
        sim->setNewFirmware(QByteArray::fromHex("2D01") + "3.01");
        fx.bus()->addDevice(sim);
        fx.scanOnly(address, address);
        port = fx.addTcpPort(30, QStringLiteral("P"));
        QObject::connect(fx.handler(), &KVHandler::sigWriteLogMessage, fx.handler(),
                         [this](QString line) { appLog << line; });
        fx.openAll({ port });
        device = fx.waitForDevice(port, address, DevModeNormal);
        return device != nullptr;
    }
};

} // namespace

class TestKVHandlerUpload : public QObject
{
    Q_OBJECT

private slots:
    void successfulUpload_data();
    void successfulUpload();
    void failuresEndToEnd_data();
    void failuresEndToEnd();
    void failedPicUploadDoesNotHang();
    void corruptedHexRefusedBeforeAnyFrame();
};

void TestKVHandlerUpload::successfulUpload_data()
{
    QTest::addColumn<bool>("pic");
    QTest::newRow("AVR") << false;
    QTest::newRow("PIC") << true;
}

void TestKVHandlerUpload::successfulUpload()
{
    QFETCH(bool, pic);
    UploadBench b;
    if (pic)
        QVERIFY(b.start(QSharedPointer<SimBootloaderDevice>(new SimPicBootloader(kPicAddress, kPicType))));
    else
        QVERIFY(b.start(QSharedPointer<SimBootloaderDevice>(new SimAvrBootloader(kAvrAddress, kAvrType))));
    HandlerEventLog log(b.fx.handler());
    b.fx.log().clear();
    const int mark = b.fx.bus()->frameCount();

    // The AVR image is for an STM-type loader: a three-byte header and the record count.
    const tFirmwareData p = package(pic ? kPicType : kAvrType, pic ? 1 : 3);
    const quint16 oldVersion = b.device->deviceFirmwareVersion();
    QVERIFY(oldVersion != 0);
    QVERIFY(b.device->startUpload(p));
    const QString a = QString::number(b.address);
    QTRY_VERIFY(log.contains(QStringLiteral("uplEnded P %1 0").arg(a)));
    QCOMPARE(log.withPrefix({ "upl" }),
             QStringList({ "uplStarted P " + a, "uplProgress P " + a + " 25", "uplProgress P " + a + " 50",
                           "uplProgress P " + a + " 75", "uplProgress P " + a + " 100", "uplEnded P " + a + " 0" }));

    // Identified anew with the new firmware (the families encode the version differently).
    QTRY_VERIFY(b.device->deviceFirmwareVersion() != 0 && b.device->deviceFirmwareVersion() != oldVersion);
    QTRY_COMPARE(b.device->deviceMode(), DevModeNormal);
    QVERIFY(b.fx.log().contains(QStringLiteral("mode %1 9>1").arg(a)));
    QCOMPARE(b.sim->completedUploads(), 1);

    QStringList expected;
    if (pic) {
        expected << "W 63 " + hex(SimPicBootloader::defaultEntryWord()) << "W 68 " + hex(SimPicBootloader::commandBytes());
    } else {
        expected << QStringLiteral("W FD 620000") << QStringLiteral("W FC 0400");
    }
    expected << QStringLiteral("R FF");
    for (const QString& record : recordWrites(p))
        expected << record << QStringLiteral("R FF");
    QCOMPARE(uploadFrames(b.fx.bus(), b.address, mark), expected);

    // The entry word never reaches the application log.
    for (const QString& line : qAsConst(b.appLog))
        QVERIFY2(!line.contains(QLatin1String(SimPicBootloader::defaultEntryWord()), Qt::CaseInsensitive),
                 qPrintable(line));
}

void TestKVHandlerUpload::failuresEndToEnd_data()
{
    QTest::addColumn<bool>("pic");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("atRecord");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("exits"); // lower-case entry words written afterwards

    QTest::newRow("AVR header refused") << false << int(SimBootloaderDevice::ModeWriteFails) << 0
                                        << int(UplErrAvrWriteMode) << 0;
    QTest::newRow("AVR record refused") << false << int(SimBootloaderDevice::ModuleError) << 2
                                        << int(UplErrAvrReadStatus) << 0;
    QTest::newRow("AVR sync lost") << false << int(SimBootloaderDevice::SyncLost) << 2 << int(UplErrSync) << 0;
    QTest::newRow("PIC entry ignored") << true << int(SimBootloaderDevice::ModeIgnored) << 0
                                       << int(UplErrPicWriteMode) << 1;
    QTest::newRow("PIC record nacked") << true << int(SimBootloaderDevice::DataWriteNacked) << 1
                                       << int(UplErrPicWriteData) << 1;
}

void TestKVHandlerUpload::failuresEndToEnd()
{
    QFETCH(bool, pic);
    QFETCH(int, fault);
    QFETCH(int, atRecord);
    QFETCH(int, result);
    QFETCH(int, exits);

    UploadBench b;
    auto* picModule = pic ? new SimPicBootloader(kPicAddress, kPicType) : nullptr;
    if (pic)
        QVERIFY(b.start(QSharedPointer<SimBootloaderDevice>(picModule)));
    else
        QVERIFY(b.start(QSharedPointer<SimBootloaderDevice>(new SimAvrBootloader(kAvrAddress, kAvrType))));
    b.sim->setFault(SimBootloaderDevice::Fault(fault), atRecord, SimBehaviour::Always);
    HandlerEventLog log(b.fx.handler());
    b.fx.log().clear();

    QVERIFY(b.device->startUpload(package(pic ? kPicType : kAvrType, pic ? 1 : 2)));
    const QString a = QString::number(b.address);
    QTRY_VERIFY(!log.withPrefix({ "uplEnded" }).isEmpty());
    QCOMPARE(log.withPrefix({ "uplEnded" }), QStringList({ QStringLiteral("uplEnded P %1 %2").arg(a).arg(result) }));
    QTRY_VERIFY(b.fx.log().events().join(QLatin1Char(',')).contains(QRegularExpression(QStringLiteral("mode %1 \\d+>11").arg(a))));
    if (picModule)
        QTRY_COMPARE(picModule->exits(), exits);
    QCOMPARE(b.sim->completedUploads(), 0);
}

void TestKVHandlerUpload::failedPicUploadDoesNotHang()
{
    UploadBench b;
    auto* module = new AskingPicBootloader(kPicAddress, kPicType);
    QVERIFY(b.start(QSharedPointer<SimBootloaderDevice>(module)));
    module->setFault(SimBootloaderDevice::DataWriteNacked, 1, SimBehaviour::Always);
    HandlerEventLog log(b.fx.handler());
    b.fx.log().clear();

    QVERIFY(b.device->startUpload(package(kPicType, 1)));
    QTRY_VERIFY(log.contains(QStringLiteral("uplEnded P 5 %1").arg(int(UplErrPicWriteData))));
    // After the failure the module asks for data again (status 1): the device does not stay in
    // the upload start mode without a package, it goes to the upload error mode...
    QTRY_COMPARE(b.device->deviceMode(), DevModeUploadError);
    // The log hears the mode changes queued, after the device has taken them.
    QTRY_VERIFY2(b.fx.log().withPrefix("mode 5").join(QLatin1Char(',')).contains(QLatin1String("mode 5 11>6,mode 5 6>7")),
                 qPrintable(b.fx.log().withPrefix("mode 5").join(',')));

    // ...from which a new upload starts and succeeds.
    module->clearFault();
    QVERIFY(b.device->startUpload(package(kPicType, 1)));
    QTRY_VERIFY(log.contains("uplEnded P 5 0"));
    QTRY_COMPARE(b.device->deviceMode(), DevModeNormal);
}

void TestKVHandlerUpload::corruptedHexRefusedBeforeAnyFrame()
{
    UploadBench b;
    QVERIFY(b.start(QSharedPointer<SimBootloaderDevice>(new SimAvrBootloader(kAvrAddress, kAvrType))));
    HandlerEventLog log(b.fx.handler());
    const int mark = b.fx.bus()->frameCount();

    tFirmwareData p = package(kAvrType, 2);
    QString& line = p.hexLines[1];
    line[line.size() - 1] = line.endsWith(QLatin1Char('0')) ? QLatin1Char('1') : QLatin1Char('0'); // checksum off
    QVERIFY(!b.device->startUpload(p));
    QCOMPARE(b.device->deviceMode(), DevModeNormal);

    // A blocking read goes through the port after any request the refused upload might have
    // queued.
    QByteArray out;
    KVController* c = b.fx.handler()->ControllerGet(b.port);
    QCOMPARE(b.fx.handler()->registerRead(c, kAvrAddress, 0x62, &out), RegGetSuccessful);
    QCOMPARE(uploadFrames(b.fx.bus(), kAvrAddress, mark), QStringList());
    QVERIFY(log.withPrefix({ "upl" }).isEmpty());
    QCOMPARE(b.device->deviceMode(), DevModeNormal);
}

QTEST_GUILESS_MAIN(TestKVHandlerUpload)
#include "tst_kvhandlerupload.moc"
