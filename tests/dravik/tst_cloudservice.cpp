/*
 * Checks how CloudService keeps boolean consume flags, one per key, in a single JSON object file
 * under the application data folder. init deletes that folder, so each case begins with no file;
 * reads use a fresh service each time and writes are checked by parsing the file back. Cases cover
 * a missing file, round trips, odd content read as false, replacement of content that does not
 * parse, and a write under a file-size limit that must leave the old file intact.
 */
#include "cloudservice.h"

#include <kvappdatafolder.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

// The consume state lives in <application-data>/Orvane/Logs/settings.json, in this test's own
// data folder.
class TestCloudService : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void readBeforeAnyWrite();
    void roundTrip();
    void readOddContent_data();
    void readOddContent();
    void unreadableContentReplacedOnWrite();
    void failedWriteKeepsOldFile();

private:
    static QString path() { return CloudService::settingsFilePath(); }
    // A file that cannot be opened gives an empty object; a parse failure gives an object with a
    // "parse error" member, so a comparison fails showing the reason.
    static QJsonObject fileObject();
    static bool read(const QString& key, QString* error = nullptr);
    static void writeRaw(const QByteArray& bytes);
};

QJsonObject TestCloudService::fileObject()
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    return error.error == QJsonParseError::NoError ? doc.object() : QJsonObject{{"parse error", error.errorString()}};
}

// consume and text start as true and "stale", so a read that leaves either unchanged is noticed.
bool TestCloudService::read(const QString& key, QString* error)
{
    CloudService service;
    bool consume = true;
    QString text = QStringLiteral("stale");
    service.getCloudConsumeState(key, consume, text);
    if (error)
        *error = text;
    return consume;
}

void TestCloudService::writeRaw(const QByteArray& bytes)
{
    // The folder is made first, since init removed it.
    QDir().mkpath(QFileInfo(path()).absolutePath());
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void TestCloudService::init()
{
    QVERIFY(!KVAppDataFolder::path().isEmpty());
    // The whole service folder goes, so no file of an earlier case remains.
    QDir(KVAppDataFolder::path() + QStringLiteral("/Orvane")).removeRecursively();
    QCOMPARE(path(), KVAppDataFolder::path() + QStringLiteral("/Orvane/Logs/settings.json"));
}

void TestCloudService::readBeforeAnyWrite()
{
    QString error;
    QCOMPARE(read(QStringLiteral("device-1"), &error), false);
    // A missing file reads as false with an error naming the path, and reading does not create it.
    QCOMPARE(error, QStringLiteral("Cloud service - Unable to open %1").arg(path()));
    QVERIFY(!QFile::exists(path()));
}

void TestCloudService::roundTrip()
{
    CloudService service;
    QString error = QStringLiteral("stale");

    // The first write makes the folders and the file.
    service.setCloudConsumeState(QStringLiteral("T0060M1"), true, error);
    QCOMPARE(error, QString());
    QCOMPARE(fileObject(), (QJsonObject{{"T0060M1", true}}));

    service.setCloudConsumeState(QStringLiteral("T0072M9"), false, error);
    QCOMPARE(error, QString());
    QCOMPARE(fileObject(), (QJsonObject{{"T0060M1", true}, {"T0072M9", false}}));

    // Flip both, one at a time; every other member stays.
    service.setCloudConsumeState(QStringLiteral("T0060M1"), false, error);
    service.setCloudConsumeState(QStringLiteral("T0072M9"), true, error);
    QCOMPARE(error, QString());
    const QJsonObject expected{{"T0060M1", false}, {"T0072M9", true}};
    QCOMPARE(fileObject(), expected);

    QCOMPARE(read(QStringLiteral("T0060M1"), &error), false);
    QCOMPARE(error, QString());
    QCOMPARE(read(QStringLiteral("T0072M9"), &error), true);
    QCOMPARE(read(QStringLiteral("unknown"), &error), false);
    QCOMPARE(error, QString());

    // Indented, one member per line; no half-written sibling files are left behind.
    QFile file(path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QJsonDocument(expected).toJson(QJsonDocument::Indented));
    // Only the settings file is in the folder.
    QCOMPARE(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files), QStringList{"settings.json"});
}

void TestCloudService::readOddContent_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("consume");

    QTest::newRow("boolean true") << QByteArray("{\"k\": true}") << true;
    QTest::newRow("text true is not a boolean") << QByteArray("{\"k\": \"true\"}") << false;
    QTest::newRow("number 1 is not a boolean") << QByteArray("{\"k\": 1}") << false;
    QTest::newRow("not JSON") << QByteArray("k=true") << false;
    QTest::newRow("array root") << QByteArray("[true]") << false;
    QTest::newRow("empty file") << QByteArray() << false;
    // 19 bytes: the 11-byte object, a zero byte and seven bytes of garbage; only the text before
    // the zero is parsed, so k reads true.
    QTest::newRow("text ends at a zero byte") << QByteArray("{\"k\": true}\0garbage", 19) << true;
}

void TestCloudService::readOddContent()
{
    QFETCH(QByteArray, content);
    writeRaw(content);
    QString error;
    QTEST(read(QStringLiteral("k"), &error), "consume");
    // Odd content reads as false with no error text; only a file that cannot be opened reports
    // one.
    QCOMPARE(error, QString());
}

void TestCloudService::unreadableContentReplacedOnWrite()
{
    writeRaw("not json at all");
    CloudService service;
    QString error;
    // Content that does not parse is replaced without an error.
    service.setCloudConsumeState(QStringLiteral("k"), true, error);
    QCOMPARE(error, QString());
    QCOMPARE(fileObject(), (QJsonObject{{"k", true}}));
}

void TestCloudService::failedWriteKeepsOldFile()
{
#ifdef Q_OS_UNIX
    CloudService service;
    QString error;
    service.setCloudConsumeState(QStringLiteral("kept"), true, error);
    QCOMPARE(error, QString());
    QFile before(path());
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();

    // Files of this process may not grow past 256 bytes while the next write runs, as on a
    // full disk.
    struct rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored, so the oversized write fails with an error instead of ending the test
    // process.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 256;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    // A 1000-character key makes the new file exceed the 256-byte limit.
    service.setCloudConsumeState(QString(1000, QLatin1Char('x')), true, error);
    // Restored straight after the call, before any check that could return early and leave the
    // limit in force.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    // The error names the path, then the reason the write failed.
    QVERIFY2(error.startsWith(QStringLiteral("Cloud service - Unable to write %1 due to ").arg(path())), qPrintable(error));
    QFile after(path());
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), old);
    QCOMPARE(read(QStringLiteral("kept")), true);
    QCOMPARE(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files), QStringList{"settings.json"});
#else
    QSKIP("needs a file-size limit");
#endif
}

QTEST_GUILESS_MAIN(TestCloudService)
#include "tst_cloudservice.moc"
