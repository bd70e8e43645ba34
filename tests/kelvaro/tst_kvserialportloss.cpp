// A serial port that cannot be opened, through the port controller: the failure is one message
// with its reason, each time the open is asked, and never the report of a lost device.
#include "controllerfixture.h"
#include "kvcontroller.h"
#include "kvhandler.h"
#include "kvserialpipe.h"

#include <QtTest>

class TestKVSerialPortLoss : public QObject
{
    Q_OBJECT

private slots:
    void busyPortFailsWithOneMessage();
};

// Another pipe holds the port. (A port whose path is gone leaves the port list before the
// controller tries it, and is "not found" there.)
void TestKVSerialPortLoss::busyPortFailsWithOneMessage()
{
    ControllerFixture fx;
    const QString port = fx.addPtyPort(30);
    QVERIFY(!port.isEmpty());
    KVSerialPipe holder(port, 30, nullptr);
    QVERIFY(holder.open());
    QStringList logLines;
    QObject::connect(fx.handler(), &KVHandler::sigWriteLogMessage, fx.handler(),
                     [&](QString line) { logLines.append(line); }, Qt::QueuedConnection);

    const QStringList oneFailure {"opening", "openFail " + holder.getErrorMessage(QSerialPort::PermissionError),
                                  "closing", "closed"};
    KVController* controller = fx.start(port);
    QVERIFY(controller);
    QTRY_COMPARE(fx.log().events(), oneFailure);

    // Asked again, the port fails again, once.
    fx.log().clear();
    controller->open();
    QTRY_COMPARE(fx.log().events(), oneFailure);

    // Whatever the port thread had still to report has come once it has ended.
    QVERIFY(fx.stop());
    QCoreApplication::processEvents();
    QVERIFY2(logLines.isEmpty(), qPrintable(logLines.join('\n')));
}

QTEST_GUILESS_MAIN(TestKVSerialPortLoss)
#include "tst_kvserialportloss.moc"
