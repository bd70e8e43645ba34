// Fluorophore CSV import: separator, header forms, points, scaling and text decoding.
#include "fluorophoreimporter.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <cmath>

using Points = QVector<QPointF>;

namespace {

// Two point lists match when they have the same length and each x and y is within 1e-6. This lets
// the expected data give scaled values such as 63.157895 rounded.
bool closeTo(const Points& actual, const Points& expected)
{
    if (actual.size() != expected.size())
        return false;
    for (int i = 0; i < actual.size(); ++i) {
        if (std::abs(actual.at(i).x() - expected.at(i).x()) > 1e-6 || std::abs(actual.at(i).y() - expected.at(i).y()) > 1e-6)
            return false;
    }
    return true;
}

// Renders points as "(x,y)" items joined by spaces, for the failure text of QVERIFY2.
QString describe(const Points& points)
{
    QStringList items;
    for (const QPointF& p : points)
        items << QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
    return items.join(' ');
}

} // namespace

class TestFluorophoreImporter : public QObject
{
    Q_OBJECT

private slots:
    void importData_data();
    void importData();
    void eachFluorophoreIsScaledOnItsOwn();
    void longLinesAreReadWhole();
    void failureLeavesListAndAppendsMessage();
    void textDecoding_data();
    void textDecoding();
    void importFile();
};

// Each row gives the raw bytes, the expected error text (empty for success), the names in file
// order, and the excitation and emission points of the first fluorophore only.
void TestFluorophoreImporter::importData_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<Points>("excitation");
    QTest::addColumn<Points>("emission");

    // Semicolons with decimal commas. Scaling is per fluorophore, over both curves together: Alexa
    // 488's largest value is 0.50, which becomes 100, so 0.12 gives 24, 0.01 gives 2 and 0.02
    // gives 4.
    QTest::newRow("named columns, decimal commas")
        << QByteArray("Wavelength;Alexa 488 EX;Alexa 488 EM;DAPI EX;DAPI EM\n350;0,12;0,01;0,95;0,4\n"
                      "400;0,50;0,02;0,60;0,8\n")
        << QString() << QStringList{"Alexa 488", "DAPI"} << Points{{350, 24}, {400, 100}} << Points{{350, 2}, {400, 4}};
    // Quoted cells and CR LF line ends. An AB column counts as excitation. The largest value is
    // 1.0, so 0.5 gives 50 and 0.1 gives 10.
    QTest::newRow("quoted cells, absorption for excitation")
        << QByteArray("\"Wavelength\",\"Cy5 AB\",\"Cy5 EM\"\r\n600,0.5,0.1\r\n650,1.0,0.2\r\n") << QString()
        << QStringList{"Cy5"} << Points{{600, 50}, {650, 100}} << Points{{600, 10}, {650, 20}};
    // A "sep=," line sets the separator and is not read as the header. " (norm)" after EM does not
    // hurt the match. The empty emission cell at wavelength 2 drops only that point. The largest
    // value is 100, so nothing is scaled.
    QTest::newRow("sep= line before the header")
        << QByteArray("sep=,\nWavelength,A EX,A EM (norm)\n1,50,100\n2,25,\n") << QString() << QStringList{"A"}
        << Points{{1, 50}, {2, 25}} << Points{{1, 100}};
    // A keyword header names no fluorophore, so the default name is used. The "note" line has no
    // numeric wavelength and is skipped. The largest value is 2, so 1 gives 50 and 0.5 gives 25.
    QTest::newRow("keyword header, default name")
        << QByteArray("Wavelength (nm),Excitation,Emission\n500,1,2\nnote,,\n510,0.5,\n") << QString()
        << QStringList{"default"} << Points{{500, 50}, {510, 25}} << Points{{500, 100}};
    // The header holds two semicolons and two commas, and the expected result is read with
    // semicolons.
    QTest::newRow("tie between semicolon and comma")
        << QByteArray("Wavelength;A EX;A EM,x,y\n1;50;100\n") << QString() << QStringList{"A"} << Points{{1, 50}}
        << Points{{1, 100}};
    // Tabs as separator. The largest value, 250, is 100 or more, so the values are kept as they
    // are.
    QTest::newRow("values of 100 and more stay")
        << QByteArray("Wavelength\tA EX\tA EM\n1\t250\t2\n") << QString() << QStringList{"A"} << Points{{1, 250}}
        << Points{{1, 2}};
    // All values are 0, so there is nothing to scale by and the zeros are kept.
    QTest::newRow("all values 0 stay 0")
        << QByteArray("Wavelength;A EX;A EM\n1;0;0\n2;0;0\n") << QString() << QStringList{"A"}
        << Points{{1, 0}, {2, 0}} << Points{{1, 0}, {2, 0}};
    // With no positive value, the negative values are kept unscaled.
    QTest::newRow("no positive value: unscaled")
        << QByteArray("Wavelength;A EX;A EM\n1;-1;-2\n") << QString() << QStringList{"A"} << Points{{1, -1}}
        << Points{{1, -2}};
    // inf, nan and 1e999, which overflows, count as empty cells and drop only their point. The
    // largest remaining value is 1, so 0.5 gives 50.
    QTest::newRow("values that are not finite are no numbers")
        << QByteArray("Wavelength;A EX;A EM\n1;inf;1\n2;0,5;nan\n3;1e999;0,5\n") << QString() << QStringList{"A"}
        << Points{{2, 50}} << Points{{1, 100}, {3, 50}};
    // The repeated header, the blank line and ";;" give no points. "1;1" still gives an excitation
    // point at wavelength 1 and no emission point. The largest value is 1, so 0.5 gives 50.
    QTest::newRow("repeated header and short lines skipped")
        << QByteArray("Wavelength;A EX;A EM\nWavelength;A EX;A EM\n1;1\n\n;;\n2;0,5;1\n") << QString()
        << QStringList{"A"} << Points{{1, 100}, {2, 50}} << Points{{2, 100}};
    // The header comes after a non-matching line and four blank lines, and it is not found.
    QTest::newRow("header on line 5") << QByteArray("x;y\n\n\n\n\nWavelength;A EX;A EM\n1;2;3\n")
                                      << "Unable to determine csv columns" << QStringList() << Points() << Points();
    // An EM column whose fluorophore has no EX column makes the whole import fail.
    QTest::newRow("emission without its fluorophore")
        << QByteArray("Wavelength;A EX;A EM;B EM\n1;2;3;4\n") << "Unable to determine csv columns" << QStringList()
        << Points() << Points();
    // The named form fails (names compare exactly); the keyword form takes the one fluorophore.
    QTest::newRow("names differing in case") << QByteArray("Wavelength;Alexa EX;alexa EM\n1;2;3\n") << QString()
                                             << QStringList{"default"} << Points{{1, 66.666667}}
                                             << Points{{1, 100}};
    // Space-separated text has none of the separators the importer accepts, so it fails before any
    // columns are looked at.
    QTest::newRow("no separator") << QByteArray("Wavelength A EX A EM\n1 2 3\n") << "Unable to determine csv separator"
                                  << QStringList() << Points() << Points();
    // Empty input fails at the same separator step.
    QTest::newRow("empty") << QByteArray() << "Unable to determine csv separator" << QStringList() << Points() << Points();
}

void TestFluorophoreImporter::importData()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, error);
    QFETCH(QStringList, names);
    QFETCH(Points, excitation);
    QFETCH(Points, emission);

    FluorophoreImporter importer;
    tFluorophoreDataList records;
    QString errorText;
    // The return value must be true exactly when no error is expected.
    QCOMPARE(importer.importData(csv, "https://example.invalid/dyes.csv", "default", &records, &errorText),
             error.isEmpty());
    QCOMPARE(errorText, error);
    QStringList found;
    for (const tFluorophoreData& record : qAsConst(records)) {
        found << record.FluorophoreName;
        // Imported records carry id 0 and excitation peak 0, so import neither stores them nor
        // derives peaks.
        QCOMPARE(record.FluorophoreId, 0u);
        // The origin is stored as given, passed through toNativeSeparators.
        QCOMPARE(record.DataPointsOrigin, QDir::toNativeSeparators("https://example.invalid/dyes.csv"));
        QCOMPARE(record.ExcitationPeakWL, 0.0);
        // No stored point may have an infinite or NaN coordinate.
        for (const Points& points : {record.ExcitationPoints, record.EmissionPoints}) {
            for (const QPointF& point : points)
                QVERIFY(std::isfinite(point.x()) && std::isfinite(point.y()));
        }
    }
    QCOMPARE(found, names);
    // Only the first fluorophore's curves are compared with the row's points.
    if (!records.isEmpty()) {
        QVERIFY2(closeTo(records.first().ExcitationPoints, excitation), qPrintable(describe(records.first().ExcitationPoints)));
        QVERIFY2(closeTo(records.first().EmissionPoints, emission), qPrintable(describe(records.first().EmissionPoints)));
    }
}

void TestFluorophoreImporter::eachFluorophoreIsScaledOnItsOwn()
{
    FluorophoreImporter importer;
    tFluorophoreDataList records;
    QString errorText;
    QVERIFY(importer.importData("Wavelength;Alexa 488 EX;Alexa 488 EM;DAPI EX;DAPI EM\n350;0,12;0,01;0,95;0,4\n"
                                "400;0,50;0,02;0,60;0,8\n",
                                "C:/dyes/table.csv", "table", &records, &errorText));
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(1).FluorophoreName, QStringLiteral("DAPI"));
    // DAPI's own largest value, 0.95, becomes 100, so 0.60 gives 63.157895, 0.4 gives 42.105263
    // and 0.8 gives 84.210526. Alexa 488's 0.50 plays no part.
    QVERIFY2(closeTo(records.at(1).ExcitationPoints, Points{{350, 100}, {400, 63.157895}}),
             qPrintable(describe(records.at(1).ExcitationPoints)));
    QVERIFY2(closeTo(records.at(1).EmissionPoints, Points{{350, 42.105263}, {400, 84.210526}}),
             qPrintable(describe(records.at(1).EmissionPoints)));
}

void TestFluorophoreImporter::longLinesAreReadWhole()
{
    QStringList header{"Wavelength"};
    QStringList values{"500"};
    // 60 dyes make both the header and the data line longer than 1000 characters, checked below,
    // so a reader that stopped at a fixed line length would lose columns.
    for (int dye = 0; dye < 60; ++dye) {
        header << QStringLiteral("Dye number %1 EX").arg(dye, 2, 10, QLatin1Char('0'))
               << QStringLiteral("Dye number %1 EM").arg(dye, 2, 10, QLatin1Char('0'));
        // Excitation values run from 0,000010 to 0,000069, and emission is 0,000005. Dye 59's
        // largest value is its excitation 0,000069, which becomes 100 at both wavelengths.
        values << QStringLiteral("0,%1").arg(dye + 10, 6, 10, QLatin1Char('0')) << QStringLiteral("0,000005");
    }
    // The second data line repeats the first at wavelength 510.
    const QString text = header.join(';') + '\n' + values.join(';') + '\n' + values.join(';').replace("500;", "510;") + '\n';
    QVERIFY(header.join(';').size() > 1000);
    QVERIFY(values.join(';').size() > 1000);

    FluorophoreImporter importer;
    tFluorophoreDataList records;
    QString errorText;
    QVERIFY2(importer.importData(text.toUtf8(), "x", "x", &records, &errorText), qPrintable(errorText));
    QCOMPARE(records.size(), 60);
    QCOMPARE(records.last().FluorophoreName, QStringLiteral("Dye number 59"));
    QVERIFY(closeTo(records.last().ExcitationPoints, Points{{500, 100}, {510, 100}}));
    QCOMPARE(records.last().EmissionPoints.size(), 2);
    QCOMPARE(records.last().EmissionPoints.last().x(), 510.0);
}

void TestFluorophoreImporter::failureLeavesListAndAppendsMessage()
{
    FluorophoreImporter importer;
    // The list starts with one record, so the test shows a failure adds nothing and a success
    // appends rather than replacing.
    tFluorophoreDataList records{tFluorophoreData()};
    QString errorText = QStringLiteral("earlier");
    QVERIFY(!importer.importData("no separator here", "o", "n", &records, &errorText));
    QCOMPARE(records.size(), 1);
    // The error is added on a new line after the text already there.
    QCOMPARE(errorText, QStringLiteral("earlier\nUnable to determine csv separator"));

    QVERIFY(importer.importData("Wavelength;A EX;A EM\n1;2;3\n", "o", "n", &records, &errorText));
    QCOMPARE(records.size(), 2);
    // A successful import leaves the error text unchanged.
    QCOMPARE(errorText, QStringLiteral("earlier\nUnable to determine csv separator"));
}

void TestFluorophoreImporter::textDecoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    // The name holds characters beyond ASCII that all exist in Windows-1252, so every encoding
    // below can carry it.
    const QString name = QStringLiteral("Gr\u00fcn \u20ac");
    const QString csv = QStringLiteral("Wavelength;%1 EX;%1 EM\r\n1;2;3\r\n").arg(name);
    QTest::newRow("UTF-8 without mark") << csv.toUtf8() << name;
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + csv.toUtf8() << name;
    QTest::newRow("UTF-16 LE with mark") << QTextCodec::codecForName("UTF-16LE")->fromUnicode(QChar(0xFEFF) + csv)
                                         << name;
    QTest::newRow("UTF-16 BE with mark") << QTextCodec::codecForName("UTF-16BE")->fromUnicode(QChar(0xFEFF) + csv)
                                         << name;
    // No byte-order mark, and the bytes are not valid UTF-8, so the expected name comes back only
    // if an 8-bit code page is used to decode them.
    QTest::newRow("8-bit code page") << QTextCodec::codecForName("Windows-1252")->fromUnicode(csv) << name;
}

void TestFluorophoreImporter::textDecoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    FluorophoreImporter importer;
    tFluorophoreDataList records;
    QString errorText;
    QVERIFY2(importer.importData(bytes, "o", "n", &records, &errorText), qPrintable(errorText));
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().FluorophoreName, name);
    // The single emission value 3 is the largest value, so it becomes 100.
    QCOMPARE(records.first().EmissionPoints, (Points{{1, 100}}));
}

void TestFluorophoreImporter::importFile()
{
    QTemporaryDir folder;
    // The file name holds more than one dot, and the expected name "alexa" is the part before the
    // first one.
    const QString path = folder.filePath("alexa.488.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The keyword header names no fluorophore, so the name comes from the file. The largest value
    // is 100, so the values stay as written.
    file.write("Wavelength,Excitation,Emission\r\n500,50,100\r\n");
    file.close();

    FluorophoreImporter importer;
    tFluorophoreDataList records;
    QString errorText;
    QVERIFY(importer.importFile(path, &records, &errorText));
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().FluorophoreName, QStringLiteral("alexa"));
    QCOMPARE(records.first().DataPointsOrigin, QDir::toNativeSeparators(path));
    QCOMPARE(records.first().ExcitationPoints, (Points{{500, 50}}));

    // A spreadsheet's "Unicode text": UTF-16 with tabs and CR LF line ends.
    const QString unicodePath = folder.filePath("unicode.txt");
    QFile unicodeFile(unicodePath);
    QVERIFY(unicodeFile.open(QIODevice::WriteOnly));
    // UTF-16 little-endian with a mark, tabs and CR LF. The largest value is 2, so emission 2
    // gives 100 and 1 gives 50.
    unicodeFile.write(QTextCodec::codecForName("UTF-16LE")->fromUnicode(
        QStringLiteral("\uFEFFWavelength\tCy\u0104 EX\tCy\u0104 EM\r\n500\t1\t2\r\n510\t2\t1\r\n")));
    unicodeFile.close();
    QVERIFY2(importer.importFile(unicodePath, &records, &errorText), qPrintable(errorText));
    // importFile appends to the same list, which now holds 2 records.
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.last().FluorophoreName, QStringLiteral("Cy\u0104"));
    QCOMPARE(records.last().EmissionPoints, (Points{{500, 100}, {510, 50}}));

    errorText = QStringLiteral("kept");
    // A file that cannot be read returns false, and both the error text and the list stay as they
    // were.
    QVERIFY(!importer.importFile(folder.filePath("missing.csv"), &records, &errorText));
    QCOMPARE(errorText, QStringLiteral("kept"));
    QCOMPARE(records.size(), 2);
}

QTEST_GUILESS_MAIN(TestFluorophoreImporter)
#include "tst_fluorophoreimporter.moc"
