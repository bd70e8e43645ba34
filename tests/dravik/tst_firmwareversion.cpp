/*
 * Checks how FirmwareVersion reads version text such as "2.05-1234" into a major number, a minor
 * number and an optional build, and how it orders versions, using Qt Test's data-driven style.
 * Each `_data` method fills a table of named rows, and the matching slot fetches one row at a time
 * and checks it against the parsed result. Besides parsing, the tests cover comparison in both
 * directions, the packed number from `versionNumber`, and sorting with `listsBefore`. They also
 * cover building a version from a `tFirmwareDetails` record with `fromDetails` and
 * `fullVersionText`, and cutting text into its version and build parts with `split`.
 */
#include "firmwareversion.h"

#include <QtTest>

#include <algorithm>

// Firmware versions are compared by number (major, minor, build), never as text; the text
// stays the label and the key.
class TestFirmwareVersion : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void compare_data();
    void compare();
    void versionNumber_data();
    void versionNumber();
    void listOrder();
    void packageVersion();
};

// Each row gives the input text and what every accessor must return. Invalid rows expect zero
// numbers, an empty build and an empty text.
void TestFirmwareVersion::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<uint>("major");
    QTest::addColumn<uint>("minor");
    QTest::addColumn<QString>("build");
    QTest::addColumn<quint64>("buildNumber");
    QTest::addColumn<QString>("full");

    QTest::newRow("plain") << "2.15" << true << 2u << 15u << "" << quint64(0) << "2.15";
    QTest::newRow("numeric build") << "2.05-1234" << true << 2u << 5u << "1234" << quint64(1234) << "2.05-1234";
    // A build that is not all digits is kept as text, but its number counts as 0.
    QTest::newRow("letter build counts 0") << "2.15-B7" << true << 2u << 15u << "B7" << quint64(0) << "2.15-B7";
    // The minor part is read as hexadecimal when it holds a letter, so "0A" gives 10, the same as
    // the decimal "10" in the row below.
    QTest::newRow("hex minor") << "2.0A" << true << 2u << 10u << "" << quint64(0) << "2.0A";
    QTest::newRow("lower-case hex minor") << "2.0a" << true << 2u << 10u << "" << quint64(0) << "2.0a";
    QTest::newRow("decimal minor 10") << "2.10" << true << 2u << 10u << "" << quint64(0) << "2.10";
    QTest::newRow("two-digit major") << "10.00" << true << 10u << 0u << "" << quint64(0) << "10.00";
    // Parsing stops at the first blank, and `text()` keeps only the parsed part, so the date is
    // dropped from the label.
    QTest::newRow("words after a blank") << "3.01 2024-05-01" << true << 3u << 1u << "" << quint64(0) << "3.01";
    QTest::newRow("build then words") << "2.05-12 beta" << true << 2u << 5u << "12" << quint64(12) << "2.05-12";
    QTest::newRow("starts with a letter") << "V2.05" << false << 0u << 0u << "" << quint64(0) << "";
    QTest::newRow("no minor") << "2." << false << 0u << 0u << "" << quint64(0) << "";
    QTest::newRow("dash without build") << "2.05-" << false << 0u << 0u << "" << quint64(0) << "";
    QTest::newRow("empty") << "" << false << 0u << 0u << "" << quint64(0) << "";
    // The major part does not fit in the number type, so the whole text is invalid.
    QTest::newRow("major too large") << "99999999999.00" << false << 0u << 0u << "" << quint64(0) << "";
}

void TestFirmwareVersion::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const FirmwareVersion v(text);
    QCOMPARE(v.isValid(), valid);
    // QTEST compares against the named column of the current row; the casts make both sides the
    // same type as the column.
    QTEST(uint(v.majorNumber()), "major");
    QTEST(uint(v.minorNumber()), "minor");
    QTEST(v.build(), "build");
    QTEST(v.buildNumber(), "buildNumber");
    QTEST(v.text(), "full");
}

void TestFirmwareVersion::compare_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");

    QTest::newRow("10.00 newer than 9.99") << "10.00" << "9.99" << 1;
    QTest::newRow("9.99 older than 10.00") << "9.99" << "10.00" << -1;
    QTest::newRow("10.00 newer than 9.00") << "10.00" << "9.00" << 1;
    QTest::newRow("1.10 newer than 1.09") << "1.10" << "1.09" << 1;
    QTest::newRow("equal") << "2.05" << "2.05" << 0;
    QTest::newRow("equal, letter case") << "2.0a" << "2.0A" << 0;
    // Both texts have minor 10, one in hex and one in decimal, so they compare equal even though
    // their labels differ.
    QTest::newRow("2.0A as new as 2.10") << "2.0A" << "2.10" << 0;
    QTest::newRow("1.0A newer than 1.09") << "1.0A" << "1.09" << 1;
    QTest::newRow("build newer") << "2.05-12" << "2.05" << 1;
    QTest::newRow("build older") << "2.05" << "2.05-12" << -1;
    QTest::newRow("build 12 newer than build 9") << "2.05-12" << "2.05-9" << 1;
    QTest::newRow("build 100 newer than build 99") << "4.00-100" << "4.00-99" << 1;
    QTest::newRow("letter build counts 0") << "2.05-abc" << "2.05" << 0;
    // Major and minor are compared before the build: 2.06 beats 2.05 whatever the build, even 999.
    QTest::newRow("version before build") << "2.06" << "2.05-999" << 1;
    // Any valid version is newer than an invalid one, even 0.00. Two invalid versions compare
    // equal.
    QTest::newRow("valid newer than invalid") << "0.00" << "unknown" << 1;
    QTest::newRow("invalid older than valid") << "" << "0.01" << -1;
    QTest::newRow("two invalid equal") << "abc" << "" << 0;
}

// Every row is checked both ways round, so `compare` must be antisymmetric and must agree with
// `isNewerThan`, `==`, `<` and `>`.
void TestFirmwareVersion::compare()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    const FirmwareVersion va(a);
    const FirmwareVersion vb(b);
    QCOMPARE(va.compare(vb), expected);
    QCOMPARE(vb.compare(va), -expected);
    QCOMPARE(va.isNewerThan(vb), expected > 0);
    QCOMPARE(va == vb, expected == 0);
    QCOMPARE(va < vb, expected < 0);
    QCOMPARE(va > vb, expected > 0);
}

// The packed number is major × 100 + minor, capped at 65535. For example, "2.0A" gives 2 × 100 +
// 10 = 210, and "999.99" gives 99999, which is cut to 65535.
void TestFirmwareVersion::versionNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");

    QTest::newRow("2.15") << "2.15" << 215;
    QTest::newRow("2.0A hex") << "2.0A" << 210;
    QTest::newRow("2.10 decimal") << "2.10" << 210;
    QTest::newRow("10.00") << "10.00" << 1000;
    QTest::newRow("0.00") << "0.00" << 0;
    QTest::newRow("655.35 largest") << "655.35" << 65535;
    QTest::newRow("999.99 cut") << "999.99" << 65535;
    // Without a dot, or without digits, the result is 0 rather than an error.
    QTest::newRow("no dot") << "215" << 0;
    QTest::newRow("not a number") << "a.bc" << 0;
}

void TestFirmwareVersion::versionNumber()
{
    QFETCH(QString, text);
    QTEST(int(FirmwareVersion::versionNumber(text)), "number");
}

void TestFirmwareVersion::listOrder()
{
    // Numbers first; equal numbers fall back to the text, so the order is the same every time.
    QStringList texts{QStringLiteral("9.99"), QStringLiteral("10.00"), QStringLiteral("2.10"), QStringLiteral("9.00-3"),
                      QStringLiteral("2.0A"), QStringLiteral("9.00"), QStringLiteral("9.00-abc")};
    QList<FirmwareVersion> versions;
    for (const QString& t : qAsConst(texts))
        versions << FirmwareVersion(t);
    // With `listsBefore`, "2.0A" and "2.10" tie at 2.10, so the text decides and '0' sorts before
    // '1'. "9.00-abc" ties with "9.00" because its letter build counts 0, and the shorter text
    // comes first. "9.00-3" then follows both, because build 3 is greater than 0.
    std::sort(versions.begin(), versions.end(), FirmwareVersion::listsBefore);
    QStringList sorted;
    for (const FirmwareVersion& v : qAsConst(versions))
        sorted << v.text();
    QCOMPARE(sorted, (QStringList{QStringLiteral("2.0A"), QStringLiteral("2.10"), QStringLiteral("9.00"), QStringLiteral("9.00-abc"),
                                  QStringLiteral("9.00-3"), QStringLiteral("9.99"), QStringLiteral("10.00")}));
}

void TestFirmwareVersion::packageVersion()
{
    tFirmwareDetails d;
    d.versionText = QStringLiteral("2.15");
    // With an empty build, `fullVersionText` gives the bare version. With a build, it joins the
    // two with a dash.
    QCOMPARE(FirmwareVersion::fullVersionText(d), QStringLiteral("2.15"));
    d.buildText = QStringLiteral("B7");
    QCOMPARE(FirmwareVersion::fullVersionText(d), QStringLiteral("2.15-B7"));

    // A build taken from a device's version record may hold characters a typed version may not.
    d.buildText = QStringLiteral("rc/1");
    const FirmwareVersion v = FirmwareVersion::fromDetails(d);
    QVERIFY(v.isValid());
    QCOMPARE(v.text(), QStringLiteral("2.15-rc/1"));
    // Equality looks only at the numbers: build "rc/1" counts 0, so this version equals plain 2.15
    // even though its text differs.
    QVERIFY(FirmwareVersion::fromDetails(d) == FirmwareVersion(QStringLiteral("2.15")));

    QString version;
    QString build;
    // `split` takes the version and build from the front of the text and ignores what follows the
    // blank.
    QVERIFY(FirmwareVersion::split(QStringLiteral("2.05-1234 and more"), version, build));
    QCOMPARE(version, QStringLiteral("2.05"));
    QCOMPARE(build, QStringLiteral("1234"));
    QVERIFY(!FirmwareVersion::split(QStringLiteral("x2.05"), version, build));
    // When `split` fails, it still writes the out parameter as an empty, non-null string rather
    // than leaving the old value.
    QVERIFY(version.isEmpty() && !version.isNull());
}

QTEST_GUILESS_MAIN(TestFirmwareVersion)
#include "tst_firmwareversion.moc"
