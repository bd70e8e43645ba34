// A whole "--simulator" session in the real main window writes to the simulated modules only
// what each product writes on purpose when it is connected (its clock, the access words that
// guard it, the user text it names itself with, ...). Every other register write that reaches a
// simulated bus in the session's first seconds is something nobody asked for: typically a value
// the program read and showed, sent back as if the user had chosen it.
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhextension.h"
#include "mainwindow.h"
#include "simbus.h"
#include "simdevice.h"
#include "simframe.h"
#include "simulatorsession.h"
#include "startup.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The writes a product makes by itself when it is connected, by module type and register; with a
// product set's name, only on that set's bus.
struct StartupWrite
{
    quint16 moduleType;
    quint8 registerId;
    const char* productSet;
};

const StartupWrite kStartupWrites[] = {
    // Talvex pulse picker: the stretcher's set values take over the active set points read at
    // start-up (nothing is applied).
    {0x007B, 0xB7, nullptr},
    {0x007B, 0xB8, nullptr},
    {0x007B, 0xB9, nullptr},
    {0x007B, 0xBA, nullptr},
    // VU-50 main board: the stretcher's auto-calibration reset, once per connection.
    {0x008B, 0xE7, nullptr},
    // SHG module: the oven switched on, once per connection.
    {0x0086, 0x30, nullptr},
    // Lisarn filter: the script breakpoints cleared while no script editor watches.
    {0x0099, 0xF5, nullptr},
    // Wendal system: the front panel's button brightness carried over to the HP amplifier's lamps.
    {0x003A, 0x35, "Wendal"},
};

// The index register: the index of an index register's element is written to it before that
// element is read or written. It holds no setting; the element's own write is checked.
constexpr quint8 kIndexRegister = 0x8F;

bool isStartupWrite(const QString& productSet, quint16 moduleType, quint8 registerId)
{
    for (const StartupWrite& write : kStartupWrites) {
        if (write.moduleType == moduleType && write.registerId == registerId
            && (!write.productSet || productSet == QLatin1String(write.productSet)))
            return true;
    }
    return false;
}

bool isWrite(quint8 type)
{
    return type == SimMsg::Write || type == SimMsg::Write6 || type == SimMsg::Write7 || type == SimMsg::Write9;
}

// How long the session is watched once every view is ready.
constexpr int kWindowMs = 10000;

} // namespace

class TestSimulatorSessionStartWrites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void connectingWritesOnlyTheStartupWrites();

private:
    QTemporaryDir home;
};

void TestSimulatorSessionStartWrites::initTestCase()
{
    QVERIFY(home.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
}

void TestSimulatorSessionStartWrites::connectingWritesOnlyTheStartupWrites()
{
    setApplicationIdentity();
    SimulatorSession session;
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    QVERIFY2(session.startProducts(SimulatorSession::defaultProductFolder(), &error), qPrintable(error));
    QVERIFY(session.productPorts().size() >= 6);
    // Every frame of the session is kept, not only the newest.
    for (SimBus* bus : session.productBuses())
        bus->setFrameRecordCapacity(0);
    MainWindow window;
    window.show();
    session.showIn(&window);

    QTRY_VERIFY_WITH_TIMEOUT(session.productsReady(&window), 60000);

    // The measuring window: every view shown once (showing a view is no request either), then
    // the session left alone until the window is over.
    QElapsedTimer sinceReady;
    sinceReady.start();
    DeviceHandlerData* tree = window.deviceHandlerObject()->deviceHandlerData();
    for (DeviceData* item : tree->dataGetAllDeviceData()) {
        DHExtension* extension = item->extensionGetPri();
        if (!extension)
            continue;
        tree->slotDeviceSelectorCurrentRowChanged(item);
        QTRY_VERIFY(extension->extMainControl && extension->extMainControl->isVisible());
    }
    QTest::qWait(int(qMax<qint64>(0, kWindowMs - sinceReady.elapsed())));

    QStringList unexpected;
    const auto ports = session.productPorts();
    const auto buses = session.productBuses();
    const QString prefix = QStringLiteral("Simulator ");
    for (int i = 0; i < buses.size(); ++i) {
        const QString productSet = ports.at(i).first.mid(prefix.size());
        for (const SimFrameRecord& frame : buses.at(i)->frames()) {
            if (!frame.crcOk || !isWrite(frame.type) || frame.registerId == kIndexRegister)
                continue;
            const QSharedPointer<SimDevice> device = buses.at(i)->device(frame.destination);
            const quint16 moduleType = device ? device->moduleType() : 0;
            if (device && isStartupWrite(productSet, moduleType, frame.registerId))
                continue;
            unexpected.append(QStringLiteral("%1: device %2 (module 0x%3) register 0x%4%5 = %6")
                                  .arg(ports.at(i).first)
                                  .arg(frame.destination)
                                  .arg(moduleType, 4, 16, QLatin1Char('0'))
                                  .arg(frame.registerId, 2, 16, QLatin1Char('0'))
                                  .arg(frame.index >= 0 ? QStringLiteral(" [%1]").arg(frame.index) : QString())
                                  .arg(QString::fromLatin1(frame.data.toHex(' '))));
        }
    }
    // The whole list goes to the log (a failure message is cut short).
    for (const QString& line : unexpected)
        qWarning("%s", qPrintable(line));
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));

    QVERIFY(window.close());
}

QTEST_MAIN(TestSimulatorSessionStartWrites)
#include "tst_simulatorsessionstartwrites.moc"
