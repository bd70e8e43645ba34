// The built program as a process: start-up and normal end, settings migration across a killed
// first session, a plug-ins folder with things that are not plug-ins, and the simulator option.
// Every run gets its own settings, data and cache folders.

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/types.h>
#endif

namespace {

QString programPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Halvio");
}

QString testPluginPath(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../testplugins/dravik"))
        .absoluteFilePath(QStringLiteral("lib%1.so").arg(name));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One user's folders and one run of the program in them.
struct Home
{
    QTemporaryDir dir;
    QProcess process;

    QString config() const { return dir.path() + QStringLiteral("/config"); }
    QString data() const { return dir.path() + QStringLiteral("/data"); }
    QString tmp() const { return dir.path() + QStringLiteral("/tmp"); }
    QString appData() const { return data() + QStringLiteral("/Orvane/Halvio"); }
    QString appIni() const { return config() + QStringLiteral("/Orvane/Halvio.ini"); }
    QString busIni() const { return config() + QStringLiteral("/Orvane/Orvane.ini"); }
    QString nativeStore() const { return config() + QStringLiteral("/Orvane/Halvio.conf"); }
    QString appLog() const { return appData() + QStringLiteral("/Halvio.log"); }
    QString dailyLog() const
    {
        return appData() + QStringLiteral("/applog_") + QDate::currentDate().toString(QStringLiteral("yyMMdd"))
            + QStringLiteral(".log");
    }

    void start(const QStringList& arguments = QStringList())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        env.insert(QStringLiteral("XDG_DATA_HOME"), data());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.path() + QStringLiteral("/cache"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QDir().mkpath(tmp());
        env.insert(QStringLiteral("TMPDIR"), tmp());
        process.setProcessEnvironment(env);
        process.start(programPath(), arguments);
    }

    // The program has written its start-up line `count` times to today's daily log; from then
    // on a termination request closes its window normally.
    bool waitStarted(int count)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000 && process.state() != QProcess::NotRunning) {
            if (readFile(dailyLog()).count("***** Application startup *****") >= count)
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    int closeNormally()
    {
        process.terminate();
        if (!process.waitForFinished(30000))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }
};

} // namespace

class TestMainWindowProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startAndCloseWritesLogsAndSettings();
    void migrationRunsOnceEvenAfterKilledFirstSession();
    void simulatorOptionLeavesUserSettingsAlone();
    void terminationSignalClosesNormally_data();
    void terminationSignalClosesNormally();
};

void TestMainWindowProcess::initTestCase()
{
    QVERIFY2(QFileInfo(programPath()).isExecutable(), qPrintable(programPath()));
}

void TestMainWindowProcess::startAndCloseWritesLogsAndSettings()
{
    Home home;
    QVERIFY(home.dir.isValid());

    // A plug-ins folder with a text file, a library that is no plug-in and a real plug-in.
    const QString plugins = home.appData() + QStringLiteral("/Plugins");
    QVERIFY(QDir().mkpath(plugins));
    {
        QFile text(plugins + QStringLiteral("/readme.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a library\n");
    }
    const QString notAPlugin = testPluginPath(QStringLiteral("dravik_notaplugin"));
    const QString plugin = testPluginPath(QStringLiteral("dravik_testplugin_a"));
    QVERIFY2(QFile::exists(notAPlugin) && QFile::exists(plugin), "the dravik test plug-ins are not built");
    QVERIFY(QFile::copy(notAPlugin, plugins + QStringLiteral("/libnotaplugin.so")));
    QVERIFY(QFile::copy(plugin, plugins + QStringLiteral("/libtestplugin.so")));

    home.start();
    QVERIFY2(home.waitStarted(1), home.process.readAllStandardError().constData());
    QCOMPARE(home.closeNormally(), 0);

    const QByteArray daily = readFile(home.dailyLog());
    QVERIFY(daily.contains("main.cpp"));
    QCOMPARE(daily.count("***** Application startup *****"), 1);

    const QByteArray errors = home.process.readAllStandardError();
    QVERIFY2(!errors.contains("font") && !errors.contains("Font"), errors.constData());
    QVERIFY2(!errors.contains("stylesheet") && !errors.contains("style sheet"), errors.constData());
    QVERIFY2(!errors.contains("QObject::connect"), errors.constData());

    QSettings app(home.appIni(), QSettings::IniFormat);
    QVERIFY(!app.value(QStringLiteral("MainWindow/Geometry")).toByteArray().isEmpty());
    QVERIFY(!app.value(QStringLiteral("MainWindow/WindowState")).toByteArray().isEmpty());
    QVERIFY(QFile::exists(home.busIni()));

    // The application log: the run's start-up lines, then its own shutdown line at the end.
    const QByteArray log = readFile(home.appLog()).trimmed();
    QVERIFY(log.contains("***** Application startup *****"));
    QVERIFY(log.contains(QStringLiteral("***** Application startup %1  *****")
                             .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")))
                             .toLatin1()));
    QVERIFY(log.endsWith("***** Application shutdown *****"));

    // A second start reads the saved log and appends to it.
    home.start();
    QVERIFY(home.waitStarted(2));
    QCOMPARE(home.closeNormally(), 0);
    QCOMPARE(readFile(home.appLog()).count("***** Application shutdown *****"), 2);
}

void TestMainWindowProcess::migrationRunsOnceEvenAfterKilledFirstSession()
{
    Home home;
    QVERIFY(home.dir.isValid());
    {
        QSettings old(home.nativeStore(), QSettings::NativeFormat);
        old.setValue(QStringLiteral("Communication/Timeout"), 75);
        old.setValue(QStringLiteral("communication/Port"), QStringLiteral("COM3"));
        old.setValue(QStringLiteral("Communication/Pipes/COM3/Baud"), 115200);
        old.setValue(QStringLiteral("Extensions/ABC/x"), 1);
        old.setValue(QStringLiteral("Communication"), QStringLiteral("root key"));
        old.sync();
        QCOMPARE(old.status(), QSettings::NoError);
    }

    home.start();
    // The migration records itself before the first session has saved any geometry.
    QTRY_VERIFY_WITH_TIMEOUT(readFile(home.appIni()).contains("NativeSettingsMigrated=true"), 20000);
    home.process.kill();
    QVERIFY(home.process.waitForFinished(10000));

    {
        QSettings bus(home.busIni(), QSettings::IniFormat);
        QSettings app(home.appIni(), QSettings::IniFormat);
        QCOMPARE(bus.value(QStringLiteral("Communication/Timeout")).toInt(), 75);
        QCOMPARE(bus.value(QStringLiteral("communication/Port")).toString(), QStringLiteral("COM3"));
        QCOMPARE(bus.value(QStringLiteral("Communication/Pipes/COM3/Baud")).toInt(), 115200);
        QVERIFY(!bus.contains(QStringLiteral("Extensions/ABC/x")));
        QCOMPARE(app.value(QStringLiteral("Extensions/ABC/x")).toInt(), 1);
        // Keys at the root stay with the application, whatever their name.
        QCOMPARE(app.value(QStringLiteral("Communication")).toString(), QStringLiteral("root key"));
        QVERIFY(!app.contains(QStringLiteral("Communication/Timeout")));
        QVERIFY(app.value(QStringLiteral("MainWindow/Geometry")).toByteArray().isEmpty());
    }
    // Values are never written to the program's output.
    const QByteArray output = home.process.readAllStandardError() + home.process.readAllStandardOutput();
    QVERIFY(!output.contains("115200"));

    // The old store changes; the killed session left no geometry, yet nothing is copied again.
    {
        QSettings old(home.nativeStore(), QSettings::NativeFormat);
        old.setValue(QStringLiteral("Extensions/ABC/x"), 2);
        old.setValue(QStringLiteral("Extensions/ABC/y"), 3);
        old.sync();
    }
    home.start();
    QVERIFY(home.waitStarted(2));
    QCOMPARE(home.closeNormally(), 0);
    QSettings app(home.appIni(), QSettings::IniFormat);
    QCOMPARE(app.value(QStringLiteral("Extensions/ABC/x")).toInt(), 1);
    QVERIFY(!app.contains(QStringLiteral("Extensions/ABC/y")));
}

void TestMainWindowProcess::simulatorOptionLeavesUserSettingsAlone()
{
    Home home;
    QVERIFY(home.dir.isValid());
    QVERIFY(QDir().mkpath(home.config()));
    QVERIFY(QDir().mkpath(home.data()));

    home.start({QStringLiteral("--simulator")});
    QTRY_VERIFY_WITH_TIMEOUT(home.process.canReadLine() || home.process.state() == QProcess::NotRunning, 20000);
    const QByteArray line = home.process.readLine();
    QVERIFY2(line.startsWith("Device simulator on 127.0.0.1:"), line.constData());
    // The throwaway folder lives under the temporary folder while the session runs.
    const QDir temp(home.tmp());
    QCOMPARE(temp.entryList({QStringLiteral("halvio-simulator-*")}, QDir::Dirs).size(), 1);
    QCOMPARE(home.closeNormally(), 0);

    // Nothing went to the user's folders, and the throwaway folder is gone.
    QVERIFY(QDir(home.config()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    QVERIFY(QDir(home.data()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    QVERIFY(temp.entryList({QStringLiteral("halvio-simulator-*")}, QDir::Dirs).isEmpty());
}

void TestMainWindowProcess::terminationSignalClosesNormally_data()
{
#ifdef Q_OS_UNIX
    QTest::addColumn<int>("signal");
    // What a desktop session sends as it ends, and Ctrl+C in a terminal.
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
#endif
}

void TestMainWindowProcess::terminationSignalClosesNormally()
{
#ifndef Q_OS_UNIX
    QSKIP("termination signals are Unix's");
#else
    QFETCH(int, signal);
    Home home;
    QVERIFY(home.dir.isValid());
    QVERIFY(QDir().mkpath(home.tmp()));

    // The signal comes as the simulator session starts and opens its ports: the window closes,
    // shutting down what is open, and the program ends as after the user's Quit, its throwaway
    // folder removed.
    home.start({QStringLiteral("--simulator")});
    QTRY_VERIFY_WITH_TIMEOUT(home.process.canReadLine() || home.process.state() == QProcess::NotRunning, 20000);
    QVERIFY2(home.process.readLine().startsWith("Device simulator on 127.0.0.1:"),
             home.process.readAllStandardError().constData());
    QCOMPARE(::kill(pid_t(home.process.processId()), signal), 0);
    const bool ended = home.process.waitForFinished(30000);
    if (!ended)
        home.process.kill();
    QVERIFY2(ended, "the program did not end");
    QCOMPARE(home.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(home.process.exitCode(), 0);
    QVERIFY(QDir(home.tmp()).entryList({QStringLiteral("halvio-simulator-*")}, QDir::Dirs).isEmpty());
#endif
}

QTEST_GUILESS_MAIN(TestMainWindowProcess)
#include "tst_mainwindowprocess.moc"
