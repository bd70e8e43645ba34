// The application's settings file: a file that cannot be written is told once in the
// application log, and saving goes on as soon as it can be written again.
#include "applog.h"
#include "dhsettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestDHSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unwritableFileToldOnce();

private:
    QTemporaryDir home;
};

void TestDHSettings::initTestCase()
{
    QVERIFY(home.isValid());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_dhsettings"));
    _AppLog::GetInstance();
}

void TestDHSettings::unwritableFileToldOnce()
{
    // The settings file's folder cannot be made: a file stands where it belongs. That stops
    // every user, root too.
    const QString folder = home.filePath("config/Orvane");
    QVERIFY(QDir().mkpath(home.filePath("config")));
    {
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    QSignalSpy appLog(_AppLog::GetInstance(), &_AppLog::sigWriteLogLine);
    QString fileName;
    for (int save = 1; save <= 2; ++save) {
        DHSettings settings;
        settings.setValue(QStringLiteral("View/Save%1").arg(save), save);
        fileName = settings.fileName();
    }
    QCOMPARE(appLog.size(), 1);
    QCOMPARE(appLog.at(0).at(0).toString(),
             QStringLiteral("Settings could not be saved to %1").arg(QDir::toNativeSeparators(fileName)));

    // Writable again: saved, without a word.
    QVERIFY(QFile::remove(folder));
    {
        DHSettings settings;
        settings.setValue(QStringLiteral("View/Save3"), 3);
    }
    QCOMPARE(DHSettings().value(QStringLiteral("View/Save3")).toInt(), 3);
    QVERIFY(QFile::exists(fileName));
    QCOMPARE(appLog.size(), 1);
}

QTEST_MAIN(TestDHSettings)
#include "tst_dhsettings.moc"
