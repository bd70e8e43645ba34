// The device-log database handler, the facade's log calls and the port's device-log worker.
#include "controllerfixture.h"
#include "kvappdatafolder.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvdevicelogger.h"
#include "kvhandler.h"
#include "kvloghandler.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

// Each test starts with no log file at the expected path and fails in cleanup if it leaves the
// handler's named connection registered, so every test that opens the database also closes it.
class TestKVControllerLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void handlerOpensAndClosesDatabase();
    void facadeKeepsPathOnlyOnSuccess();
    void saveUnattendedWithoutData();
    void workerOpensOwnConnectionInItsThread();
    void workerOfPortNamedKelvaroLeavesFacadeConnection();

private:
    // The file every successful open is expected to report: devicelog.db in the Orvane folder
    // under the application data folder.
    static QString expectedPath()
    {
        return QDir(KVAppDataFolder::path() + QStringLiteral("/Orvane")).absoluteFilePath("devicelog.db");
    }
};

void TestKVControllerLog::init()
{
    // Removing the file first means a later check that the file exists sees one this test's open
    // created.
    QFile::remove(expectedPath());
}

void TestKVControllerLog::cleanup()
{
    QVERIFY(!QSqlDatabase::contains(KVLogHandler::connectionName()));
}

void TestKVControllerLog::handlerOpensAndClosesDatabase()
{
    KVLogHandler handler;
    QSignalSpy started(&handler, &KVLogHandler::sigStartDeviceLogging);
    QSignalSpy stopped(&handler, &KVLogHandler::sigStopDeviceLogging);
    // Both start with values the successful open must overwrite: the path with the expected file,
    // the error text with an empty string.
    QString path = QStringLiteral("unchanged");
    QString errMsg = QStringLiteral("stale");

    QVERIFY(handler.openDeviceLoggerDatabase(path, errMsg));
    QCOMPARE(path, expectedPath());
    QVERIFY(errMsg.isEmpty());
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(started.count(), 1);
    {
        QSqlDatabase db = QSqlDatabase::database(KVLogHandler::connectionName(), false);
        QVERIFY(db.isOpen());
        QSqlQuery q(db);
        QVERIFY(q.exec("PRAGMA journal_mode") && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
        QVERIFY(q.exec("PRAGMA foreign_keys") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QVERIFY(q.exec("PRAGMA synchronous") && q.next());
        QCOMPARE(q.value(0).toInt(), 2); // FULL
    }

    // Opening again closes first.
    QVERIFY(handler.openDeviceLoggerDatabase(path, errMsg));
    // After two opens: one stop, emitted before the second start, and two starts.
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(started.count(), 2);

    handler.closeDeviceLoggerDatabase();
    QCOMPARE(stopped.count(), 2);
    QVERIFY(!QSqlDatabase::contains(KVLogHandler::connectionName()));
    handler.closeDeviceLoggerDatabase(); // nothing open: nothing happens
    QCOMPARE(stopped.count(), 2);
}

void TestKVControllerLog::facadeKeepsPathOnlyOnSuccess()
{
    QString path;
    QString errMsg;
    {
        KVHandler facade;
        QVERIFY(facade.getLogDatabasePath().isEmpty());
        // The empty path is filled with the opened file's path, which the lines below reuse to put
        // a folder in the file's place.
        QVERIFY(facade.startDeviceLogger(path, errMsg));
        QCOMPARE(facade.getLogDatabasePath(), expectedPath());
        facade.stopDeviceLogger();
        QVERIFY(!QSqlDatabase::contains(KVLogHandler::connectionName()));
        QCOMPARE(facade.getLogDatabasePath(), expectedPath()); // the path stays

        // A database that cannot be opened: false with the open's text, stored path kept.
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path)); // a folder where the file should be
        QString failedPath;
        QVERIFY(!facade.startDeviceLogger(failedPath, errMsg));
        QVERIFY(!errMsg.isEmpty());
        QCOMPARE(facade.getLogDatabasePath(), expectedPath());
        QVERIFY(QDir().rmdir(path));
        // The facade's destructor removes what is left.
    }
}

void TestKVControllerLog::saveUnattendedWithoutData()
{
    KVHandler facade;
    // With no log database open, the save returns the failure text and writes no file.
    QCOMPARE(facade.saveDeviceLogUnattended("T113M1P1C00000000", "out.txt", LogTypeFast),
             QStringLiteral("Saving Fast log T113M1P1C00000000 failed: Failed getting log status from database!"));
    QVERIFY(!QFile::exists("out.txt"));
}

void TestKVControllerLog::workerOpensOwnConnectionInItsThread()
{
    ControllerFixture fx;
    QString path;
    QString errMsg;
    // The facade's database is open before the port is created; the worker's connection, named
    // after the port, then appears with no further call.
    QVERIFY(fx.handler()->startDeviceLogger(path, errMsg));
    const QString port = fx.addPtyPort(20);
    const QString name = KVDeviceLogger::connectionNameFor(port);
    QCOMPARE(name, QStringLiteral("KVDeviceLogger:") + port);

    KVController* c = fx.create(port);
    QTRY_VERIFY(QSqlDatabase::contains(name));
    // A connection is handed out only in the thread that made it: neither this thread nor the
    // port thread made this one.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not belong to the calling thread"));
    QVERIFY(!QSqlDatabase::database(name, false).isValid());
    bool validInPortThread = true;
    // Each expected warning needs its own ignoreMessage, one per lookup.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not belong to the calling thread"));
    // The blocking call runs the lambda in the controller's thread and waits, so the captured flag
    // is set before it is checked.
    QMetaObject::invokeMethod(
        c, [&] { validInPortThread = QSqlDatabase::database(name, false).isValid(); },
        Qt::BlockingQueuedConnection);
    QVERIFY(!validInPortThread);

    // The database going away reaches the worker through the controller.
    QMetaObject::invokeMethod(c, "sigStopDeviceLogging", Qt::QueuedConnection);
    QTRY_VERIFY(!QSqlDatabase::contains(name));
    QMetaObject::invokeMethod(c, "sigStartDeviceLogging", Qt::QueuedConnection);
    QTRY_VERIFY(QSqlDatabase::contains(name));

    // Ending the port ends the worker and its connection.
    QVERIFY(fx.stop());
    // Checked as soon as stop returns, without waiting.
    QVERIFY(!QSqlDatabase::contains(name));
    // Closing the facade's database lets cleanup find its connection gone.
    fx.handler()->stopDeviceLogger();
}

void TestKVControllerLog::workerOfPortNamedKelvaroLeavesFacadeConnection()
{
    ControllerFixture fx;
    QString path;
    QString errMsg;
    QVERIFY(fx.handler()->startDeviceLogger(path, errMsg));
    // A port named Kelvaro gives the worker its own prefixed connection name, so the facade's
    // connection is a separate one that must stay open on the same file.
    fx.create(QStringLiteral("Kelvaro"));
    QTRY_VERIFY(QSqlDatabase::contains(KVDeviceLogger::connectionNameFor("Kelvaro")));
    {
        QSqlDatabase facadeDb = QSqlDatabase::database(KVLogHandler::connectionName(), false);
        QVERIFY(facadeDb.isOpen());
        QCOMPARE(facadeDb.databaseName(), path);
    }
    QVERIFY(fx.stop());
    // Ending the port's worker leaves the facade's connection open.
    QVERIFY(QSqlDatabase::database(KVLogHandler::connectionName(), false).isOpen());
    fx.handler()->stopDeviceLogger();
}

QTEST_GUILESS_MAIN(TestKVControllerLog)
#include "tst_kvcontrollerlog.moc"
