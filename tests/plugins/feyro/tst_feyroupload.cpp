// The Feyro waveform upload on the simulated module: the frames of a whole upload, the cut at
// 2048 samples, the size register, failures that stop it (index or data not confirmed) and
// the outcome in the message list and the application log.
#include "devicedata.h"
#include "dhextension.h"
#include "pluginfixture.h"
#include "viewdriver.h"
#include "simbehaviour.h"
#include "simbus.h"
#include "simdevice.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Drives a whole waveform upload through the plug-in's extension on a simulated module and checks
// the frames it leaves on the bus. start() loads the plug-in, connects the simulated bus, waits
// for the extension to be ready, lets a test change the simulated device and then empties the
// frame record. After that, writes() returns only the upload's frames to 0x8F (block index), 0x90
// (block data) and 0x91 (size). upload() sets the pause property and calls the import slot by
// name. The call returns only after the upload has ended, so each test checks its results straight
// after it, and cleanup() fails the test on any connection warning.
const QString kPort = QStringLiteral("Feyro");
constexpr quint8 kModule = 1;

// Builds the four bytes expected in one index write: the block number in the first byte and zeros
// after it. The tests only use blocks 0 to 17, so one byte holds the number.
QByteArray indexBytes(int block)
{
    QByteArray bytes(4, '\0');
    bytes[0] = char(block);
    return bytes;
}

} // namespace

class TestFeyroUpload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void uploadsEveryBlockThenTheSize_data();
    void uploadsEveryBlockThenTheSize();
    void failureStopsTheUpload_data();
    void failureStopsTheUpload();
    void oneUploadAtATimeAndStopEndsIt();

private:
    bool start(const std::function<void(SimDevice*)>& adjust = {});
    DHExtension* ext() const { return fixture->extension(kPort, kModule); }
    void upload(QVector<short> samples, int pauseMs);

    std::unique_ptr<PluginFixture> fixture;
};

void TestFeyroUpload::initTestCase()
{
    PluginFixture::isolateSettings();
}

void TestFeyroUpload::init()
{
    PluginFixture::clearSettings();
}

void TestFeyroUpload::cleanup()
{
    // The warnings are taken before the fixture is destroyed, and checked only after reset(). That
    // way a failing check still leaves no fixture behind for the next test.
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

bool TestFeyroUpload::start(const std::function<void(SimDevice*)>& adjust)
{
    fixture = std::make_unique<PluginFixture>(QStringLiteral(FEYRO_PLUGIN_FILE));
    if (!fixture->addSimulatedBus(kPort, QStringLiteral("feyro.json")) || !fixture->connectAll())
        return false;
    // Fails when the extension does not appear or does not become ready within
    // HALVIO_TEST_WAIT_MS.
    if (!QTest::qWaitFor([this] { return ext() && ext()->extIsReady(); }, HALVIO_TEST_WAIT_MS))
        return false;
    // The device is changed only after the module is ready, so the connection phase still runs on
    // the device's default behaviour.
    if (adjust)
        adjust(fixture->simDevice(kPort, kModule));
    // Every frame of an upload is kept: one at the module's own pace takes more than nine
    // seconds of a busy bus, longer on a loaded machine, beyond the record's usual capacity.
    fixture->bus(kPort)->setFrameRecordCapacity(0);
    // Drops the frames of the connection phase, so every writes() call in a test sees only what
    // the upload sent.
    fixture->clearFrames();
    return true;
}

void TestFeyroUpload::upload(QVector<short> samples, int pauseMs)
{
    // The pause has to be set before the call, because the upload reads it while it runs. With 0,
    // the blocks follow each other without waiting.
    ext()->setProperty("uploadPauseMs", pauseMs);
    // The slot runs in this thread and reads the samples through the pointer. The vector is a
    // by-value parameter, so it lives until the call returns.
    QVERIFY(QMetaObject::invokeMethod(ext(), "wavelengthModulationCustomDataChanged", Q_ARG(int, samples.size()),
                                      Q_ARG(short*, samples.data())));
}

void TestFeyroUpload::uploadsEveryBlockThenTheSize_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<QByteArray>("size");
    // One upload at the module's own pace: 18 pauses of 500 ms.
    QTest::newRow("10 samples, real pauses") << 10 << 500 << QByteArray::fromHex("0500");
    QTest::newRow("7 samples") << 7 << 0 << QByteArray::fromHex("0300");
    QTest::newRow("2048 samples") << 2048 << 0 << QByteArray::fromHex("0004");
    QTest::newRow("3000 samples cut") << 3000 << 0 << QByteArray::fromHex("0004");
}

void TestFeyroUpload::uploadsEveryBlockThenTheSize()
{
    QFETCH(int, count);
    QFETCH(int, pauseMs);
    QFETCH(QByteArray, size);
    QVERIFY(start());
    QVector<short> samples(count);
    for (int i = 0; i < count; ++i)
        samples[i] = short(i + 1);
    QElapsedTimer clock;
    clock.start();
    upload(samples, pauseMs);
    // Only the row with real pauses checks the time: 18 pauses of 500 ms mean upload() cannot
    // return before 9000 ms.
    if (pauseMs > 0)
        QVERIFY(clock.elapsed() >= 18 * pauseMs);

    QList<QByteArray> expectedIndex, expectedData;
    // Every upload writes 18 blocks of 120 samples, which is 2160 slots for at most 2048 samples.
    // Slots past the last kept sample stay zero, so 7 samples fill the first 14 bytes of block 0,
    // and blocks 1 to 17 are all zeros.
    for (int block = 0; block < 18; ++block) {
        expectedIndex.append(indexBytes(block));
        QByteArray data(240, '\0');
        for (int i = block * 120; i < qMin(count, 2048) && i < (block + 1) * 120; ++i) {
            // Sample i carries the value i + 1 and goes out low byte first. For example, i = 2047
            // (value 2048) lands in block 17 at byte offsets 14 and 15 as 00 08.
            data[2 * (i - block * 120)] = char((i + 1) & 0xFF);
            data[2 * (i - block * 120) + 1] = char((i + 1) >> 8);
        }
        expectedData.append(data);
    }
    QCOMPARE(fixture->writes(kPort, kModule, 0x8F), expectedIndex);
    QCOMPARE(fixture->writes(kPort, kModule, 0x90), expectedData);
    if (count >= 2048)
        QCOMPARE(fixture->writes(kPort, kModule, 0x90).at(17).mid(14, 2), QByteArray::fromHex("0008")); // 2048
    QCOMPARE(fixture->writes(kPort, kModule, 0x91), QList<QByteArray>{size});

    const QStringList messages = ext()->extGetMessages();
    QVERIFY2(messages.last().endsWith(QStringLiteral("Waveform uploaded: %1 samples.").arg(qMin(count, 2048))),
             qPrintable(messages.join('\n')));
    // A cut upload leaves one more message before the closing one, so 3000 samples give two
    // messages and the other rows give one.
    QCOMPARE(messages.size(), count > 2048 ? 2 : 1);
    QVERIFY(fixture->appLogLines().join('\n').contains(QStringLiteral("Waveform uploaded")));
}

void TestFeyroUpload::failureStopsTheUpload_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("indexWrites");
    QTest::addColumn<int>("dataWrites");
    QTest::addColumn<QString>("message");
    QTest::newRow("index 3 read back at block 4")
        << "index" << 5 << 4 << QStringLiteral("Waveform upload failed at block 4: block index not confirmed");
    QTest::newRow("empty data read-back")
        << "data" << 1 << 1 << QStringLiteral("Waveform upload failed at block 0: data read back differs");
}

void TestFeyroUpload::failureStopsTheUpload()
{
    QFETCH(QString, fault);
    QFETCH(int, indexWrites);
    QFETCH(int, dataWrites);
    QFETCH(QString, message);
    QVERIFY(start([&](SimDevice* device) {
        if (fault == QLatin1String("index")) {
            // Blocks 0 to 3 go in; the index of block 4 is acknowledged but not taken.
            device->setBehaviour(0x8F, SimBehaviour::answer(4).onWrites());
            device->addBehaviour(0x8F, SimBehaviour::discardWrites(1));
        } else {
            device->setBehaviour(0x90, SimBehaviour::replyWith(QByteArray(), 1));
        }
    }));
    // The failure is also put before the user in a warning box.
    QString shown;
    // The handler is registered before upload(), because the warning box opens while that call is
    // still running. It records the box text and closes the box with OK.
    onNextModal([&shown](QWidget* window) {
        if (auto* box = qobject_cast<QMessageBox*>(window))
            shown = box->text();
        clickButton(window, QStringLiteral("OK"));
    });
    upload(QVector<short>(10, 1), 0);
    QCOMPARE(shown, message);
    QCOMPARE(fixture->writes(kPort, kModule, 0x8F).size(), indexWrites);
    QCOMPARE(fixture->writes(kPort, kModule, 0x90).size(), dataWrites);
    // A failed upload never reaches the size register.
    QVERIFY(fixture->writes(kPort, kModule, 0x91).isEmpty());
    QVERIFY2(ext()->extGetMessages().last().endsWith(message), qPrintable(ext()->extGetMessages().join('\n')));
    QVERIFY(fixture->appLogLines().join('\n').contains(message));
}

void TestFeyroUpload::oneUploadAtATimeAndStopEndsIt()
{
    QVERIFY(start());
    QVector<short> second(5, 7);
    DHExtension* e = ext();
    // During the first upload's pauses: a second import, then the extension is stopped.
    QTimer::singleShot(100, e, [e, &second] {
        QMetaObject::invokeMethod(e, "wavelengthModulationCustomDataChanged", Q_ARG(int, second.size()),
                                  Q_ARG(short*, second.data()));
    });
    QTimer::singleShot(250, e, &DHExtension::extStop);
    // Closes with OK the box that the stop brings up while the upload is still running.
    answerNextModal(QStringLiteral("OK"));
    upload(QVector<short>(10, 1), 100);
    const QStringList messages = e->extGetMessages();
    QCOMPARE(messages.size(), 2);
    QVERIFY(messages.at(0).endsWith(QStringLiteral("Waveform upload refused: an upload is under way.")));
    QVERIFY2(messages.at(1).contains(QStringLiteral("the module is no longer in operation")), qPrintable(messages.at(1)));
    // Only the first waveform went out, and no size.
    const QList<QByteArray> blocks = fixture->writes(kPort, kModule, 0x90);
    // The stop ends the upload before all 18 data blocks have been written.
    QVERIFY(!blocks.isEmpty() && blocks.size() < 18);
    // The first block holds ten samples of value 1 (01 00 each) and then a zero slot, so it comes
    // from the first waveform and not from the second one of sevens.
    QCOMPARE(blocks.first().left(22), QByteArray::fromHex("01000100010001000100010001000100010001000000"));
    QVERIFY(fixture->writes(kPort, kModule, 0x91).isEmpty());
}

QTEST_MAIN(TestFeyroUpload)
#include "tst_feyroupload.moc"
