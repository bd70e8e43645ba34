// Scripts and sequences in the Lisarn store: the text forms of their columns, the sequence
// document and the rows per device and bank.
#include "lisarndatahandler.h"
#include "storefixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// A device id containing a quote and an SQL fragment. The tests expect it stored verbatim and
// never to match another row, so it must reach SQLite as a bound value.
const QString kQuoteId = QStringLiteral("x' OR '1'='1");


// Gives an empty object when the text is not JSON or its top level is not an object, so the
// lookups chained on it then yield empty values.
QJsonObject parsed(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

// The pure converters are checked without a file. The store tests each open their own fixture.
class TestLisarnScripts : public QObject
{
    Q_OBJECT

private slots:
    void scriptRowRoundTrip();
    void emptyScriptRoundTrip();
    void scriptDataText_data();
    void scriptDataText();
    void breakPointsText_data();
    void breakPointsText();
    void rowsBelongToTheirDeviceAndBank();
    void loopCount_data();
    void loopCount();
    void stepsAreRoundedAndDefaulted();
    void sequenceDocumentErrors();
    void sequenceRowRoundTrip();
};

// Bank items are written as 20 uppercase hex digits each, joined by commas: 2 for command, 2 for
// index and 16 for value. 500 items give 500 × 20 + 499 commas = 10499 characters. Duplicate break
// points are stored once, in no fixed order. The cursor's y goes to CursorLine and its x to
// CursorPos, so QPoint(7, 42) is stored as 42 and 7.
void TestLisarnScripts::scriptRowRoundTrip()
{
    StoreFixture fixture;
    LisarnDataHandler* store = fixture.open();
    QVERIFY(fixture.initResult);

    tScriptDataBank bank{};
    bank[0] = {0x1A, 0x03, 2};
    // Items 0 and 499 are the first and last of the 500 the text holds, so the checks on both ends
    // of the stored text cover the full width.
    bank[499] = {0xFF, 0xFE, 0xFEDCBA9876543210ULL};
    const QStringList lines{"a", "", "b"};
    QVERIFY(store->scriptSave(kQuoteId, 2, {12, 3, 12}, bank, lines, QStringLiteral("Titel \u00e4"),
                              QStringLiteral("Me"), QStringLiteral("2024-05-06 07:08:09"), QPoint(7, 42)));

    const QStringList row = fixture.rawRows("SELECT UniqueId, BankId, BreakPoints, ScriptText, ScriptTitle, ScriptAuthor, "
                                            "ScriptLastEdited, CursorLine, CursorPos, ScriptData FROM scripts");
    QCOMPARE(row.size(), 1);
    const QStringList columns = row.first().split('|');
    QCOMPARE(columns.mid(0, 2), (QStringList{kQuoteId, "2"}));
    QStringList breakPoints = columns.at(2).split(',');
    breakPoints.sort();
    QCOMPARE(breakPoints, (QStringList{"12", "3"}));
    QCOMPARE(columns.at(3), QStringLiteral("a\n\nb"));
    QCOMPARE(columns.mid(4, 5), (QStringList{"Titel \u00e4", "Me", "2024-05-06 07:08:09", "42", "7"}));
    const QString scriptData = columns.at(9);
    QCOMPARE(scriptData.size(), 10499);
    QVERIFY(scriptData.startsWith("1A030000000000000002,00000000000000000000,"));
    QVERIFY(scriptData.endsWith(",FFFEFEDCBA9876543210"));

    QList<int> loadedBreakPoints;
    tScriptDataBank loadedBank{};
    QStringList loadedLines;
    QString title, author, lastEdited;
    QPoint cursor;
    QVERIFY(store->scriptLoad(kQuoteId, 2, &loadedBreakPoints, &loadedBank, &loadedLines, &title, &author,
                              &lastEdited, &cursor));
    std::sort(loadedBreakPoints.begin(), loadedBreakPoints.end());
    QCOMPARE(loadedBreakPoints, (QList<int>{3, 12}));
    QVERIFY(loadedBank == bank);
    QCOMPARE(loadedLines, lines);
    QCOMPARE(title, QStringLiteral("Titel \u00e4"));
    QCOMPARE(author, QStringLiteral("Me"));
    QCOMPARE(lastEdited, QStringLiteral("2024-05-06 07:08:09"));
    QCOMPARE(cursor, QPoint(7, 42));

    // Saving again replaces the row.
    QVERIFY(store->scriptSave(kQuoteId, 2, {}, bank, {"c"}, {}, {}, {}, QPoint()));
    QCOMPARE(fixture.rawRows("SELECT ScriptText FROM scripts"), QStringList{"c"});
}

// An empty script is still stored as 500 zero items with empty BreakPoints and ScriptText. Reading
// the empty text gives one empty line rather than none. A load without a row returns false and
// leaves the outputs as they were.
void TestLisarnScripts::emptyScriptRoundTrip()
{
    StoreFixture fixture;
    LisarnDataHandler* store = fixture.open();
    QVERIFY(fixture.initResult);
    QVERIFY(store->scriptSave("dev", 0, {}, tScriptDataBank{}, {}, {}, {}, {}, QPoint()));
    // Builds the expected text: 500 items of 20 zeros joined by commas.
    const QString zeros = QStringList(QVector<QString>(500, QString(20, '0')).toList()).join(',');
    QCOMPARE(fixture.rawRows("SELECT BreakPoints, ScriptText, ScriptData FROM scripts"), QStringList{"||" + zeros});

    QList<int> breakPoints{1};
    QStringList lines{"x", "y"};
    // Loading replaces the prior contents: the break point list that held 1 comes back empty.
    QVERIFY(store->scriptLoad("dev", 0, &breakPoints, nullptr, &lines, nullptr, nullptr, nullptr, nullptr));
    QVERIFY(breakPoints.isEmpty());
    QCOMPARE(lines, QStringList{QString()});

    // Without a row nothing is touched.
    QString title = QStringLiteral("kept");
    QVERIFY(!store->scriptLoad("dev", 1, &breakPoints, nullptr, &lines, &title, nullptr, nullptr, nullptr));
    QCOMPARE(title, QStringLiteral("kept"));
}

void TestLisarnScripts::scriptDataText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("index");
    QTest::addColumn<quint64>("value");

    QTest::newRow("fewer items: the rest zero") << "1A030000000000000002,0B0C000000000000000F" << 1 << 0x0B << 0x0C
                                                << quint64(15);
    QTest::newRow("line past the items") << "1A030000000000000002" << 1 << 0 << 0 << quint64(0);
    // The command ZZ and the value ending in X read as 0, while the index 03 still reads as 3.
    QTest::newRow("field not hexadecimal") << "ZZ03000000000000000X" << 0 << 0 << 3 << quint64(0);
    QTest::newRow("short item") << "1A" << 0 << 0x1A << 0 << quint64(0);
    QTest::newRow("empty items kept") << ",,0102000000000000FFFF" << 2 << 1 << 2 << quint64(0xFFFF);
    QTest::newRow("items beyond the bank ignored")
        << QStringList(QVector<QString>(501, "01010000000000000001").toList()).join(',') << 499 << 1 << 1 << quint64(1);
}

// Converts the text to a bank and compares one line's command, index and value.
void TestLisarnScripts::scriptDataText()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(int, command);
    QFETCH(int, index);
    QFETCH(quint64, value);
    const tScriptDataBank bank = LisarnDataHandler::scriptDataFromText(text);
    QCOMPARE(int(bank[line].command), command);
    QCOMPARE(int(bank[line].index), index);
    QCOMPARE(bank[line].value, value);
}

// Items that are not numbers, and empty ones, are skipped. The repeated 3 appears once, " 4" with
// its blank is accepted, and a negative number is kept.
void TestLisarnScripts::breakPointsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("breakPoints");
    QTest::newRow("empty") << "" << QList<int>();
    QTest::newRow("items that are no numbers skipped") << "3,x,,12,3, 4" << QList<int>{3, 4, 12};
    QTest::newRow("negative") << "-1" << QList<int>{-1};
}

// The reader's order is not fixed, so the result is sorted before comparing. An empty list always
// writes as an empty string.
void TestLisarnScripts::breakPointsText()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, breakPoints);
    QList<int> read = LisarnDataHandler::breakPointsFromText(text);
    std::sort(read.begin(), read.end());
    QCOMPARE(read, breakPoints);
    QCOMPARE(LisarnDataHandler::breakPointsToText({}), QString());
}

// Rows are keyed by device and bank together. "x", a prefix of kQuoteId, does not match it, and
// deleting one pair leaves the same device's other bank and the other device's row. Deleting a
// missing pair still succeeds.
void TestLisarnScripts::rowsBelongToTheirDeviceAndBank()
{
    StoreFixture fixture;
    LisarnDataHandler* store = fixture.open();
    QVERIFY(fixture.initResult);
    const tScriptDataBank bank{};
    QVERIFY(store->scriptSave(kQuoteId, 1, {}, bank, {"quote"}, {}, {}, {}, QPoint()));
    QVERIFY(store->scriptSave("other", 1, {}, bank, {"other"}, {}, {}, {}, QPoint()));
    QVERIFY(store->scriptSave(kQuoteId, 2, {}, bank, {"bank 2"}, {}, {}, {}, QPoint()));
    QVERIFY(store->scriptExists(kQuoteId, 1));
    QVERIFY(!store->scriptExists("x", 1));

    QVERIFY(store->scriptDelete(kQuoteId, 1));
    QCOMPARE(fixture.rawRows("SELECT UniqueId, BankId FROM scripts ORDER BY UniqueId"),
             (QStringList{"other|1", kQuoteId + "|2"}));
    // Deleting what is not there succeeds.
    QVERIFY(store->scriptDelete(kQuoteId, 1));

    tSequenceData sequence;
    sequence.title = QStringLiteral("S");
    QVERIFY(store->sequenceSave(kQuoteId, 1, sequence));
    QVERIFY(store->sequenceSave("other", 1, sequence));
    QVERIFY(store->sequenceExists(kQuoteId, 1));
    QVERIFY(store->sequenceDelete(kQuoteId, 1));
    QVERIFY(!store->sequenceExists(kQuoteId, 1));
    QVERIFY(store->sequenceExists("other", 1));
}

// LoopCount is read from a string. "inf" in any case gives infinity, number text is parsed, and
// other text, a non-string or a missing member gives 0.
void TestLisarnScripts::loopCount_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<double>("loopCount");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("inf") << QJsonValue("inf") << inf;
    QTest::newRow("INF") << QJsonValue("INF") << inf;
    QTest::newRow("Inf") << QJsonValue("Inf") << inf;
    QTest::newRow("number text") << QJsonValue("3") << 3.0;
    QTest::newRow("fraction") << QJsonValue("2.5") << 2.5;
    QTest::newRow("no number") << QJsonValue("many") << 0.0;
    QTest::newRow("not a string") << QJsonValue(4) << 0.0;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 0.0;
}

// The record starts at 77, so a result of 0 for a missing member shows the reader always
// overwrites loopCount. A written value then reads back as itself.
void TestLisarnScripts::loopCount()
{
    QFETCH(QJsonValue, stored);
    QFETCH(double, loopCount);
    QJsonObject details;
    if (!stored.isUndefined())
        details.insert("LoopCount", stored);
    const QString text = QString::fromUtf8(QJsonDocument(QJsonObject{{"SequenceDetails", details}}).toJson());
    tSequenceData sequence;
    sequence.loopCount = 77;
    QString error;
    QVERIFY(LisarnDataHandler::sequenceFromJson(text, &sequence, &error));
    QCOMPARE(sequence.loopCount, loopCount);

    // Written back, every value reads as itself.
    QString written;
    LisarnDataHandler::sequenceToJson(sequence, &written, QJsonDocument::Compact);
    tSequenceData again;
    QVERIFY(LisarnDataHandler::sequenceFromJson(written, &again, &error));
    QCOMPARE(again.loopCount, loopCount);

    tSequenceData endless;
    // Negative infinity is written as "inf", losing the sign. NaN is written as "nan" and reads
    // back as NaN.
    endless.loopCount = -std::numeric_limits<double>::infinity();
    LisarnDataHandler::sequenceToJson(endless, &written, QJsonDocument::Compact);
    QCOMPARE(parsed(written)["SequenceDetails"].toObject()["LoopCount"].toString(), QStringLiteral("inf"));
    endless.loopCount = std::nan("");
    LisarnDataHandler::sequenceToJson(endless, &written, QJsonDocument::Compact);
    QCOMPARE(parsed(written)["SequenceDetails"].toObject()["LoopCount"].toString(), QStringLiteral("nan"));
    QVERIFY(LisarnDataHandler::sequenceFromJson(written, &again, &error));
    QVERIFY(std::isnan(again.loopCount));
}

// Writing rounds RunDelay, Wavelength and Bandwidth to one decimal, Power to six and ExposureTime
// to three, e.g. 2.26 to 2.3 and 1.23456 to 1.235. The step object has exactly seven members.
void TestLisarnScripts::stepsAreRoundedAndDefaulted()
{
    tSequenceData sequence;
    sequence.steps << step("one", 2, 2.26, 550.04, 10.06, 0.1234567, 1.23456);
    QString text;
    LisarnDataHandler::sequenceToJson(sequence, &text, QJsonDocument::Compact);
    const QJsonObject stepObject = parsed(text)["StepDetails"].toArray().first().toObject();
    QCOMPARE(stepObject["Title"].toString(), QStringLiteral("one"));
    QCOMPARE(stepObject["RunCondition"].toInt(), 2);
    QCOMPARE(stepObject["RunDelay"].toDouble(), 2.3);
    QCOMPARE(stepObject["Wavelength"].toDouble(), 550.0);
    QCOMPARE(stepObject["Bandwidth"].toDouble(), 10.1);
    QCOMPARE(stepObject["Power"].toDouble(), 0.123457);
    QCOMPARE(stepObject["ExposureTime"].toDouble(), 1.235);
    QCOMPARE(stepObject.size(), 7);

    // A step without RunDelay, one with values of the wrong type, one that is no object.
    const QString document = QStringLiteral(
        "{\"StepDetails\":[{\"Title\":\"t\",\"Wavelength\":500},"
        "{\"Title\":5,\"RunCondition\":2.5,\"Power\":\"1\",\"RunDelay\":null},7]}");
    // Reading appends to the existing steps and keeps the title when SequenceDetails is absent. A
    // missing RunDelay becomes 1. A null RunDelay and members of the wrong type become 0 or empty,
    // and a non-object element becomes a default entry.
    tSequenceData loaded;
    loaded.title = QStringLiteral("kept");
    loaded.steps << step("existing", 0, 1, 0, 0, 0, 0);
    QString error;
    QVERIFY(LisarnDataHandler::sequenceFromJson(document, &loaded, &error));
    QCOMPARE(loaded.title, QStringLiteral("kept"));
    QCOMPARE(loaded.steps.size(), 4);
    QCOMPARE(loaded.steps.at(1), step("t", 0, 1.0, 500, 0, 0, 0));
    QCOMPARE(loaded.steps.at(2), step(QString(), 0, 0.0, 0, 0, 0, 0));
    QCOMPARE(loaded.steps.at(3), tStepDataEntry());

    // Without StepDetails no step is added.
    QVERIFY(LisarnDataHandler::sequenceFromJson("{\"SequenceDetails\":{\"Title\":\"new\"}}", &loaded, &error));
    QCOMPARE(loaded.title, QStringLiteral("new"));
    QCOMPARE(loaded.steps.size(), 4);
}

// Text that is not JSON, a top-level array and empty text each fail with an error message. The
// record's fields stay as they were.
void TestLisarnScripts::sequenceDocumentErrors()
{
    tSequenceData sequence;
    sequence.title = QStringLiteral("kept");
    sequence.loopCount = 3;
    for (const QString& text : {QStringLiteral("no json"), QStringLiteral("[1,2]"), QString()}) {
        QString error;
        QVERIFY(!LisarnDataHandler::sequenceFromJson(text, &sequence, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(sequence.title, QStringLiteral("kept"));
        QCOMPARE(sequence.loopCount, 3.0);
    }
}

// A sequence is stored as compact JSON with "inf" for an endless loop, and it loads back with
// every field and step intact. The indented file form, compacted again, equals the stored text, so
// only white space separates the two.
void TestLisarnScripts::sequenceRowRoundTrip()
{
    StoreFixture fixture;
    LisarnDataHandler* store = fixture.open();
    QVERIFY(fixture.initResult);

    tSequenceData sequence;
    sequence.title = QStringLiteral("Gr\u00fcn \"quoted\" \u6ce2");
    sequence.author = QStringLiteral("A");
    sequence.lastEdited = QStringLiteral("2024-01-01 10:00:00");
    sequence.loopCount = std::numeric_limits<double>::infinity();
    sequence.steps << step("s1", 3, 1.5, 488, 10, 1.5, 0.25) << step("s2", 7, 1, 561.5, 5, 0.000001, 2);
    QVERIFY(store->sequenceSave(kQuoteId, 4, sequence));

    const QStringList content = fixture.rawRows("SELECT SequenceContent FROM sequences");
    QCOMPARE(content.size(), 1);
    QVERIFY(!content.first().contains('\n'));
    // Compact output has no blank after a colon, so ": " would show indentation leaking into the
    // stored column.
    QVERIFY(!content.first().contains(": "));
    QCOMPARE(parsed(content.first())["SequenceDetails"].toObject()["LoopCount"].toString(), QStringLiteral("inf"));

    // The file form differs from the stored one in white space only.
    QString fileText;
    LisarnDataHandler::sequenceToJson(sequence, &fileText, QJsonDocument::Indented);
    QVERIFY(fileText.contains('\n'));
    QCOMPARE(QString::fromUtf8(QJsonDocument::fromJson(fileText.toUtf8()).toJson(QJsonDocument::Compact)),
             content.first());
    tSequenceData fromFile;
    QString error;
    QVERIFY(LisarnDataHandler::sequenceFromJson(QString::fromUtf8(fileText.toUtf8()), &fromFile, &error));
    QCOMPARE(fromFile.title, sequence.title);

    tSequenceData loaded;
    QVERIFY(store->sequenceLoad(kQuoteId, 4, &loaded));
    QCOMPARE(loaded.title, sequence.title);
    QCOMPARE(loaded.author, sequence.author);
    QCOMPARE(loaded.lastEdited, sequence.lastEdited);
    QVERIFY(std::isinf(loaded.loopCount));
    QCOMPARE(loaded.steps, sequence.steps);

    // No row: false, the record untouched. A row that is no JSON: true, the record untouched.
    tSequenceData fresh;
    QVERIFY(!store->sequenceLoad(kQuoteId, 5, &fresh));
    QCOMPARE(fresh.loopCount, 1.0);
    // Three values fit the current three-column sequences table.
    QCOMPARE(fixture.rawExec({"INSERT INTO sequences VALUES ('dev', 0, 'not json')"}), QStringList());
    QVERIFY(store->sequenceLoad("dev", 0, &fresh));
    QCOMPARE(fresh.loopCount, 1.0);
    QVERIFY(fresh.steps.isEmpty());
}

QTEST_GUILESS_MAIN(TestLisarnScripts)
#include "tst_lisarnscripts.moc"
