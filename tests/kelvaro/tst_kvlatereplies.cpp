// Replies that arrive after their request timed out, against the simulator: a module answers
// some of its reads far too late, so each late reply reaches the port while the controller
// waits for the answer to another request. Such a reply must never be taken for that answer:
// no register may ever report another register's bytes, in normal mode (master addresses in
// cycle) and in legacy mode (one master address for every request), and every late reply that
// is turned away is counted and traced as a sync error.
#include "controllerfixture.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "simbus.h"
#include "simdevice.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QtTest>

namespace {

constexpr quint8 kAddress = 1;
constexpr int kPortTimeoutMs = 30;
// Well beyond the response time-out and the retry that follows it, so that the late reply
// lands on one of the next requests.
constexpr int kLateMs = 75;
constexpr int kRunMs = 6000;

// What the port and its registers report, collected from the port thread.
struct Observations {
    QMutex mutex;
    QMap<quint8, QByteArray> expected; // register id -> the module's content
    int successfulReads = 0;
    QStringList wrongValues;           // "reg: got ... expected ..."
    // Counted from the port's first report after the test began to listen: that report also
    // holds errors of the second before, whose traces no one heard (a busy machine may answer
    // later than the time-out even then).
    bool counting = false;
    int reportedSyncErrors = 0;
    int tracedSyncErrors = 0;

    void read(KVRegister* reg, RegGetStatusTypes status, const QByteArray& data)
    {
        if (status != RegGetSuccessful)
            return;
        QMutexLocker locker(&mutex);
        ++successfulReads;
        const quint8 id = reg->registerId();
        if (data != expected.value(id)) {
            wrongValues.append(QStringLiteral("%1: got %2, expected %3")
                                   .arg(QString::number(id, 16), QString::fromLatin1(data.toHex()),
                                        QString::fromLatin1(expected.value(id).toHex())));
        }
    }
};

template <typename F> void inPortThread(KVController* c, F&& f)
{
    QMetaObject::invokeMethod(c, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

} // namespace

class TestKVLateReplies : public QObject
{
    Q_OBJECT

private slots:
    void lateRepliesNeverStored_data();
    void lateRepliesNeverStored();
};

void TestKVLateReplies::lateRepliesNeverStored_data()
{
    QTest::addColumn<bool>("legacy");
    QTest::newRow("normal mode") << false;
    QTest::newRow("legacy mode") << true;
}

void TestKVLateReplies::lateRepliesNeverStored()
{
    QFETCH(bool, legacy);
    ControllerFixture fx;
    fx.scanOnly(kAddress, kAddress);
    fx.handler()->SetLegacyScanningStatus(legacy);

    QSharedPointer<SimDevice> sim = fx.bus()->addDevice(kAddress, 0x0071);
    sim->addStandardRegisters();
    // Contents that tell the registers apart: a reply taken for the wrong register shows.
    sim->setRegister(0x62, QByteArray::fromHex("07"));
    sim->setRegister(0x63, QByteArray::fromHex("03"));
    sim->setRegister(0x8D, QByteArray("user area"));
    const QList<quint8> plugIn{ 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47 };
    for (const quint8 id : plugIn)
        sim->setRegister(id, QByteArray(1 + id % 4, char(id)) + QByteArray::number(id));

    const QString port = fx.addTcpPort(kPortTimeoutMs);
    QVERIFY(!port.isEmpty());
    KVController* c = fx.start(port);
    QVERIFY(c);
    QTRY_VERIFY(fx.log().contains("mode 1 2>3"));
    KVDevice* device = c->deviceGet(kAddress);
    QVERIFY(device);
    QCOMPARE(int(device->devicePCBVersion()), 7);

    Observations seen;
    seen.expected = sim->registers();
    inPortThread(c, [&] {
        for (int i = 0; i < plugIn.size(); ++i)
            device->registerCreate(plugIn.at(i), i % 2 ? PriorityHigh : PriorityLow, RegDataRaw, true);
        for (KVRegister* reg : device->registerGetAll()) {
            QObject::connect(reg, &KVRegister::sigRegisterRead, reg,
                             [&seen](KVRegister* r, RegGetStatusTypes s, RegDataTypes, QByteArray d, quint32, bool) {
                                 seen.read(r, s, d);
                             },
                             Qt::DirectConnection);
        }
        QObject::connect(c, &KVController::sigServiceReport, c,
                         [&seen](QString, int, int, int, int, int, int, int, int, int sync) {
                             QMutexLocker locker(&seen.mutex);
                             if (seen.counting)
                                 seen.reportedSyncErrors += sync;
                             seen.counting = true;
                         },
                         Qt::DirectConnection);
        QObject::connect(c, &KVController::sigKelvaroMessageData, c,
                         [&seen](QString, QString header, QString) {
                             if (header == QLatin1String("ERROR: sync.")) {
                                 QMutexLocker locker(&seen.mutex);
                                 if (seen.counting)
                                     ++seen.tracedSyncErrors;
                             }
                         },
                         Qt::DirectConnection);
    });

    QTRY_VERIFY([&seen] {
        QMutexLocker locker(&seen.mutex);
        return seen.counting;
    }());

    // Every third read of a plug-in register is answered long after the time-out.
    for (const quint8 id : plugIn)
        sim->setBehaviour(id, SimBehaviour::late(kLateMs, 3));
    fx.bus()->setFrameRecordCapacity(0); // every request of the run is counted
    fx.bus()->clearFrames();
    QTest::qWait(kRunMs);
    for (const quint8 id : plugIn)
        sim->setBehaviour(id, SimBehaviour::answer());
    // Let the last report of the port arrive.
    QTest::qWait(1100);

    inPortThread(c, [&] {
        for (KVRegister* reg : device->registerGetAll())
            QObject::disconnect(reg, &KVRegister::sigRegisterRead, reg, nullptr);
        QObject::disconnect(c, &KVController::sigServiceReport, c, nullptr);
        QObject::disconnect(c, &KVController::sigKelvaroMessageData, c, nullptr);
    });

    // The module's late replies went out, and the controller really went on polling meanwhile.
    int lateReplies = 0;
    int requests = 0;
    for (const SimFrameRecord& f : fx.bus()->frames()) {
        if (f.destination != kAddress)
            continue;
        ++requests;
        if (plugIn.contains(f.registerId))
            ++lateReplies;
    }
    lateReplies /= 3;
    QVERIFY2(lateReplies > 20, qPrintable(QString::number(lateReplies)));
    QVERIFY2(requests > 500, qPrintable(QString::number(requests)));

    QMutexLocker locker(&seen.mutex);
    QVERIFY2(seen.wrongValues.isEmpty(),
             qPrintable(QStringLiteral("%1 wrong values, first: ").arg(seen.wrongValues.size())
                        + QStringList(seen.wrongValues.mid(0, 5)).join(QLatin1String("; "))));
    QVERIFY2(seen.successfulReads > 0, "no register reported a value");
    // Late replies that reached a waiting request were turned away as sync errors.
    QVERIFY2(seen.reportedSyncErrors > 0, qPrintable(QString::number(seen.reportedSyncErrors)));
    QVERIFY2(seen.tracedSyncErrors >= seen.reportedSyncErrors,
             qPrintable(QStringLiteral("%1 traced, %2 reported")
                            .arg(seen.tracedSyncErrors)
                            .arg(seen.reportedSyncErrors)));
    // The identity read in the analysis stays the module's own.
    QCOMPARE(int(device->devicePCBVersion()), 7);
    QCOMPARE(device->deviceType(), quint16(0x0071));
}

QTEST_GUILESS_MAIN(TestKVLateReplies)
#include "tst_kvlatereplies.moc"
