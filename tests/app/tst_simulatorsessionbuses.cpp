// A whole "--simulator" session in the real main window, as "Halvio --simulator" runs it: every
// product's view is ready soon after the start, and while the user looks through every page of
// every view the simulated buses stay free of what a service technician reads as a bus fault
// (nacks, time-outs, CRC and other communication errors in the Device Monitor).
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhextension.h"
#include "kvdevice.h"
#include "mainwindow.h"
#include "simbus.h"
#include "simframe.h"
#include "simulatorsession.h"
#include "startup.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// How long the buses are watched once every view is ready: HALVIO_SIM_WATCH_SECONDS, else 20 s
// (long enough for every polled register to be read many times over).
int watchSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("HALVIO_SIM_WATCH_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 20;
}

// The registers the simulated modules refused or ignored, as "port: device N register 0xNN".
QStringList refusedOnTheBus(const SimulatorSession& session)
{
    QSet<QString> found;
    const auto ports = session.productPorts();
    const auto buses = session.productBuses();
    for (int i = 0; i < buses.size(); ++i) {
        for (const SimFrameRecord& frame : buses.at(i)->frames()) {
            if (frame.handledBy < 0 || (frame.answered && frame.replyType != SimMsg::Nack))
                continue;
            found.insert(QStringLiteral("%1: device %2 register 0x%3 %4")
                             .arg(ports.at(i).first)
                             .arg(frame.handledBy)
                             .arg(frame.registerId, 2, 16, QLatin1Char('0'))
                             .arg(frame.answered ? QStringLiteral("nacked") : QStringLiteral("unanswered")));
        }
    }
    QStringList lines = found.values();
    lines.sort();
    return lines;
}

} // namespace

class TestSimulatorSessionBuses : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyViewIsReadySoonAndNoBusReportsErrors();

private:
    QTemporaryDir home;
};

void TestSimulatorSessionBuses::initTestCase()
{
    QVERIFY(home.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
}

void TestSimulatorSessionBuses::everyViewIsReadySoonAndNoBusReportsErrors()
{
    setApplicationIdentity();
    QElapsedTimer sinceStart;
    sinceStart.start();
    SimulatorSession session;
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    QVERIFY2(session.startProducts(SimulatorSession::defaultProductFolder(), &error), qPrintable(error));
    QVERIFY(session.productPorts().size() >= 6);
    MainWindow window;
    window.show();
    session.showIn(&window);

    // Readiness is checked, not timed: the limits here are generous; the time it took is
    // reported (and measured by the idle benchmark).
    QTRY_VERIFY_WITH_TIMEOUT(session.productsReady(&window), 30000);
    qInfo("every product view ready %lld ms after the start (goal: within 5000 ms)",
          static_cast<long long>(sinceStart.elapsed()));

    // Every view once on screen with each of its pages, so that the registers a page reads
    // only once it is shown are on the buses as well.
    DeviceHandlerData* tree = window.deviceHandlerObject()->deviceHandlerData();
    for (DeviceData* item : tree->dataGetAllDeviceData()) {
        DHExtension* extension = item->extensionGetPri();
        if (!extension)
            continue;
        tree->slotDeviceSelectorCurrentRowChanged(item);
        QTRY_VERIFY(extension->extMainControl && extension->extMainControl->isVisible());
        for (QTabBar* bar : extension->extMainControl->findChildren<QTabBar*>()) {
            if (!bar->isVisible())
                continue;
            for (int i = 0; i < bar->count(); ++i) {
                if (!bar->isTabEnabled(i))
                    continue;
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                QTest::qWait(200);
            }
        }
    }

    QTest::qWait(watchSeconds() * 1000);
    QVERIFY(session.productsReady(&window));

    QStringList faults;
    for (DeviceData* item : tree->dataGetAllDeviceData()) {
        const KVDevice* device = item->deviceKVDevice();
        if (!device)
            continue;
        if (device->nackCount() + device->timeoutCount() + device->crcCount() + device->comCount() > 0)
            faults.append(QStringLiteral("%1 device %2: %3 nacks, %4 time-outs, %5 CRC errors, %6 other errors")
                              .arg(item->devicePipeName())
                              .arg(item->deviceId())
                              .arg(device->nackCount())
                              .arg(device->timeoutCount())
                              .arg(device->crcCount())
                              .arg(device->comCount()));
    }
    // The whole list goes to the log (a failure message is cut short).
    for (const QString& line : faults + refusedOnTheBus(session))
        qWarning("%s", qPrintable(line));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));

    QVERIFY(window.close());
}

QTEST_MAIN(TestSimulatorSessionBuses)
#include "tst_simulatorsessionbuses.moc"
