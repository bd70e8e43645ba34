// A reader that the kit connects to a register hears the register's current value once, on a
// live bus: when the register's first read was stored before the reader was connected, and when
// the register was already read for another reader. The value never changes, so no later read
// reports it again. The loaded plug-in's extension (the Talvex Main-Booster at address 1) gives
// the port and the module.
#include "dhextension.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "pluginfixture.h"
#include "simdevice.h"
#include "talvexextkit.h"

#include <QDeadlineTimer>
#include <QSemaphore>

#include <QtTest>

#include <memory>

namespace {

const QString kPort = QStringLiteral("Booster");
constexpr quint8 kAddress = 1;
// A register no extension of the set reads, holding a value that never changes.
constexpr quint8 kRegister = 0xC6;
const QByteArray kValue = QByteArray::fromHex("2A07");

// Holds the creator of the watched register right after the device's thread made it, until the
// port has stored the register's first read: what a busy creating thread meets by chance.
class FirstReadHold
{
public:
    FirstReadHold()
    {
        KVHandler::setRegisterCreatedHook([this](KVRegister* reg) {
            if (reg->registerId() != kRegister)
                return;
            // Released in the port thread, which may still be in the call once the hold ended.
            const auto stored = std::make_shared<QSemaphore>();
            const QMetaObject::Connection watch =
                QObject::connect(reg, &KVRegister::sigRegisterRead, [stored] { stored->release(); });
            const QDeadlineTimer deadline(HALVIO_TEST_WAIT_MS);
            while (reg->getReadContent() != kValue && stored->tryAcquire(1, int(deadline.remainingTime()))) {
            }
            held = reg->getReadContent() == kValue;
            QObject::disconnect(watch);
        });
    }
    ~FirstReadHold() { KVHandler::setRegisterCreatedHook(nullptr); }
    FirstReadHold(const FirstReadHold&) = delete;
    FirstReadHold& operator=(const FirstReadHold&) = delete;

    bool held = false; // the read was stored before the creator went on
};

} // namespace

class Reader : public QObject
{
    Q_OBJECT

public:
    QList<QByteArray> heard;

public slots:
    void onProbeRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, quint32, bool)
    {
        if (status == RegGetSuccessful)
            heard << data;
    }
};

class TestKitRegisterReaders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void firstReadStoredBeforeTheReader();
    void registerReadForAnotherReader();

private:
    KVDevice* connectModule();
    // After two more reads of the register have reached the module, the reader has heard the
    // value once and nothing else.
    void checkHeardOnce(const Reader& reader);

    std::unique_ptr<PluginFixture> fixture;
};

void TestKitRegisterReaders::initTestCase()
{
    PluginFixture::isolateSettings();
}

void TestKitRegisterReaders::cleanup()
{
    fixture.reset();
    PluginFixture::clearSettings();
}

KVDevice* TestKitRegisterReaders::connectModule()
{
    fixture = std::make_unique<PluginFixture>(QStringLiteral(TALVEX_PLUGIN_FILE));
    if (!fixture->addSimulatedBus(kPort, QStringLiteral("talvex-booster.json")))
        return nullptr;
    fixture->simDevice(kPort, kAddress)->setRegister(kRegister, kValue);
    if (!fixture->connectAll())
        return nullptr;
    DHExtension* ext = nullptr;
    if (!QTest::qWaitFor([&] { return (ext = fixture->extension(kPort, kAddress)) != nullptr; }, HALVIO_TEST_WAIT_MS))
        return nullptr;
    return ext->extKVHandler->deviceGet(ext->extKVController, kAddress);
}

void TestKitRegisterReaders::checkHeardOnce(const Reader& reader)
{
    QTRY_COMPARE(reader.heard, QList<QByteArray>{ kValue });
    QVERIFY(fixture->waitForFreshReads(kPort, kAddress, kRegister));
    QCoreApplication::processEvents();
    QCOMPARE(reader.heard, QList<QByteArray>{ kValue });
}

void TestKitRegisterReaders::firstReadStoredBeforeTheReader()
{
    KVDevice* device = connectModule();
    QVERIFY(device);
    Reader reader;
    KVRegister* reg = nullptr;
    {
        FirstReadHold hold;
        reg = TalvexExtKit::createRegister(&reader, device, kRegister, PriorityHigh, "onProbeRead");
        QVERIFY(hold.held);
    }
    QVERIFY(reg);
    checkHeardOnce(reader);
}

void TestKitRegisterReaders::registerReadForAnotherReader()
{
    KVDevice* device = connectModule();
    QVERIFY(device);
    Reader first;
    KVRegister* reg = TalvexExtKit::createRegister(&first, device, kRegister, PriorityHigh, "onProbeRead");
    QVERIFY(reg);
    QTRY_COMPARE(first.heard, QList<QByteArray>{ kValue });

    Reader second;
    QCOMPARE(TalvexExtKit::createRegister(&second, device, kRegister, PriorityLow, "onProbeRead"), reg);
    checkHeardOnce(second);
    QCOMPARE(first.heard, QList<QByteArray>{ kValue });
}

QTEST_MAIN(TestKitRegisterReaders)
#include "tst_kitregisterreaders.moc"
