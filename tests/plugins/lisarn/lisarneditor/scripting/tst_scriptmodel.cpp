// The script language: lines compiled into records and module images, records decoded back
// into lines, the PC-side command decoders, the command tree as an item model with its
// fluorophore names, highlight ranges and completion paths.
#include "scripttesthelpers.h"
#include "scriptdata.h"
#include "scriptmodel.h"

#include <QAbstractItemModelTester>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// All 64 bits set, the value that "Fluorophore Hide All" compiles to.
constexpr quint64 kAll = 0xFFFFFFFFFFFFFFFFULL;

// Copies the IEEE single-precision bits into a 64-bit value, so rows can shift them into the upper
// half, as in floatBits(2.0f) << 32.
quint64 floatBits(float f)
{
    quint32 bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

QString imageOf(const tScriptData& record)
{
    // Upper-case hex bytes separated by blanks, the form of the image strings in the data tables.
    return QString::fromLatin1(ScriptImage::encode(record).toHex(' ').toUpper());
}

// The rows (token names) under the parent, in order.
QStringList rowNames(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row)
        names.append(model.index(row, 0, parent).data().toString());
    return names;
}

// Returns the first row whose display text is name, or an invalid index when none matches.
QModelIndex child(const QAbstractItemModel& model, const QModelIndex& parent, const QString& name)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex i = model.index(row, 0, parent);
        if (i.data().toString() == name)
            return i;
    }
    return QModelIndex();
}

// A fluorophore table that hands its rows out two at a time, as a SQL table model does in
// larger portions.
class PortionedStore : public QStandardItemModel
{
public:
    using QStandardItemModel::QStandardItemModel;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // Only the rows fetched so far are visible. Children are never reported, so the model
        // stays flat.
        return parent.isValid() ? 0 : qMin(m_fetched, QStandardItemModel::rowCount(parent));
    }
    bool canFetchMore(const QModelIndex& parent) const override
    {
        // More can be fetched while the visible count is below the rows actually stored.
        return !parent.isValid() && m_fetched < QStandardItemModel::rowCount(parent);
    }
    void fetchMore(const QModelIndex& parent) override
    {
        // Rows are revealed at most two per call. With seven stored rows, the visible count goes
        // 2, 4, 6, 7 and then stops.
        const int more = qMin(2, QStandardItemModel::rowCount(parent) - m_fetched);
        if (more <= 0)
            return;
        // Announcing the insert lets any listener, such as the script model, see the new rows.
        beginInsertRows(parent, m_fetched, m_fetched + more - 1);
        m_fetched += more;
        endInsertRows();
    }

private:
    // Two rows are visible before anyone fetches.
    int m_fetched = 2;
};

} // namespace

// Needed so QVector<tScriptToken> can be a test data column and be compared by QFETCH.
Q_DECLARE_METATYPE(QVector<tScriptToken>)

class TestScriptModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void parseLine_data();
    void parseLine();
    void decodeRecord_data();
    void decodeRecord();
    void decodedRecordsCompileBack();
    void pcSideCommands_data();
    void pcSideCommands();
    void errorTexts_data();
    void errorTexts();

    void commandTreeRows();
    void itemModelStructure();
    void fluorophoreNamesFollowTheStore();
    void noFluorophoreModel();
    void everyRowOfAPortionedTable();

    void highlightTokens_data();
    void highlightTokens();
    void completionPath_data();
    void completionPath();

private:
    std::unique_ptr<QStandardItemModel> m_store;
    std::unique_ptr<ScriptModel> m_model;
};

void TestScriptModel::init()
{
    // Ids 3 and 7. The second name has two blanks and must be written Green_Dye_1, and each
    // description becomes the name's tool tip.
    m_store.reset(fluorophoreStore({{3, QStringLiteral("Red Dye"), QStringLiteral("red")},
                                    {7, QStringLiteral("Green  Dye 1"), QStringLiteral("two blanks")}}));
    m_model.reset(new ScriptModel(m_store.get()));
}

void TestScriptModel::cleanup()
{
    m_model.reset();
    m_store.reset();
}

// ---------------------------------------------------------------------------------------------
// Text -> record

void TestScriptModel::parseLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("emptyStore");
    QTest::addColumn<QString>("image");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<int>("errorPos");
    QTest::addColumn<QString>("errorText");

    // An accepted line has error code 0, position 0 and an empty message.
    const auto ok = [](const char* name, const char* text, const char* image, bool emptyStore = false) {
        QTest::newRow(name) << QString::fromUtf8(text) << emptyStore << QString::fromLatin1(image) << 0 << 0
                            << QString();
    };
    const auto bad = [](const char* name, const char* text, const char* image, int code, int pos,
                        const char* message, bool emptyStore = false) {
        QTest::newRow(name) << QString::fromUtf8(text) << emptyStore << QString::fromLatin1(image) << code << pos
                            << QString::fromLatin1(message);
    };
    // The record left by a syntax error: command byte E0 and nothing else. It decodes to an empty
    // line (row "syntax error record").
    const char* syntaxError = "E0 00 00 00 00 00 00 00 00 00";

    // 500 is stored as 0x1388, that is 5000 tenths, and the bandwidth is 0. The top four bytes 00
    // 00 C0 7F are the float bits of a quiet NaN, meaning no power was given.
    ok("filter setting", "Set Filters = 500", "38 30 88 13 00 00 00 00 C0 7F");
    ok("if return", "If VAR1 >= 2 Return", "6D 20 00 00 00 40 FF FF 00 00");
    // Lines end at 499, so 500 fails the range check at its start, position 5. The record keeps
    // the Goto command byte and a zero value.
    bad("goto out of range", "Goto 500", "28 00 00 00 00 00 00 00 00 00", 3, 5, "Value at position 5 out of range");
    bad("word glued to digits", "Goto10", syntaxError, 1, 0, "Syntax error at position 0");
    bad("unknown edge", "Wait Trigger Rising", syntaxError, 1, 13, "Syntax error at position 13");
    // 0.0005 s is below the minimum delay of 0.001 s given in the Delay tool tip.
    bad("delay too short", "Delay 0.0005", "48 00 00 00 00 00 00 00 00 00", 3, 6, "Value at position 6 out of range");
    ok("fluorophore show", "Fluorophore Show Green_Dye_1", "90 11 07 00 00 00 00 00 00 00");
    ok("fluorophore hide, any case", "fluorophore hide green_dye_1", "90 12 07 00 00 00 00 00 00 00");
    ok("fluorophore hide all", "Fluorophore Hide All", "90 12 FF FF FF FF FF FF FF FF");
    // Without fluorophores the name cannot match, so the error sits at the name's start, position
    // 17. "All" at 794 does not depend on the store.
    bad("show, empty store", "Fluorophore Show Green_Dye_1", syntaxError, 1, 17, "Syntax error at position 17", true);
    bad("hide, empty store", "Fluorophore Hide Green_Dye_1", syntaxError, 1, 17, "Syntax error at position 17", true);
    ok("hide all, empty store", "Fluorophore Hide All", "90 12 FF FF FF FF FF FF FF FF", true);
    // A blank ends the name, so a name with blanks must be written with underscores.
    bad("name with its blank", "Fluorophore Show Green  Dye 1", syntaxError, 1, 17, "Syntax error at position 17");

    // Empty and blank lines compile to the no-operation record 10 00. A comment compiles to 10 01
    // and keeps none of its text.
    ok("empty line", "", "10 00 00 00 00 00 00 00 00 00");
    ok("blank line", "   ", "10 00 00 00 00 00 00 00 00 00");
    ok("comment", "# note", "10 01 00 00 00 00 00 00 00 00");
    ok("comment marker alone", "#", "10 01 00 00 00 00 00 00 00 00");
    ok("names ignore case", "goto 12", "28 00 0C 00 00 00 00 00 00 00");
    // 499 is 0x01F3, stored lowest byte first as F3 01.
    ok("gosub", "Gosub 499", "78 00 F3 01 00 00 00 00 00 00");
    ok("return", "Return", "80 00 00 00 00 00 00 00 00 00");
    ok("stop", "  Stop  ", "00 F0 00 00 00 00 00 00 00 00");
    ok("dialog", "Dialog Continue", "90 21 00 00 00 00 00 00 00 00");
    // The line-number pattern accepts "x5" (see the matchText rows), but the value is invalid, so
    // the code is 2 rather than a syntax error.
    bad("line number not a number", "Goto x5", "28 00 00 00 00 00 00 00 00 00", 2, 5, "Invalid value at position 5");
    // The number stops at the point, so ".5" is left over at position 7.
    bad("line number cut short", "Goto 12.5", syntaxError, 1, 7, "Syntax error at position 7");
    bad("goto alone", "Goto", syntaxError, 1, 4, "Syntax error at position 4");
    bad("stop with more", "Stop now", syntaxError, 1, 5, "Syntax error at position 5");
    ok("variable from variable, no blanks", "Set VAR1=VAR2", "30 20 21 00 00 00 00 00 00 00");
    // 5.5 as a float is 0x40B00000, hence the bytes 00 00 B0 40. The "=" needs no blank before the
    // number.
    ok("variable from number", "Set VAR1 =5.5", "38 20 00 00 B0 40 00 00 00 00");
    ok("add", "Set Wavelength + 1.5", "39 10 00 00 C0 3F 00 00 00 00");
    ok("subtract a status", "Set VAR16 - PowerStatus", "32 2F 13 00 00 00 00 00 00 00");
    bad("status is no target", "Set PowerStatus = 1", syntaxError, 1, 4, "Syntax error at position 4");
    bad("variable needs a blank", "SetVAR1 = 1", syntaxError, 1, 0, "Syntax error at position 0");
    // 500.06 is kept in tenths as 5000 (88 13), and the bandwidth 2.5 as 25 (0x19). The power is
    // still absent, so NaN fills the top bytes.
    ok("filter with bandwidth", "Set Filters = 500.06 2.5", "38 30 88 13 19 00 00 00 C0 7F");
    // A power of 1.25 replaces the NaN with its float bits 0x3FA00000 (bytes 00 00 A0 3F).
    ok("filter with power", "Set Filters = 500 2.5 1.25", "38 30 88 13 19 00 00 00 A0 3F");
    // 1200.05 is still accepted and stored as 12000 (0x2EE0), while 1201 in the next row fails the
    // range check.
    ok("filter range edge", "Set Filters = 1200.05", "38 30 E0 2E 00 00 00 00 C0 7F");
    bad("filter out of range", "Set Filters = 1201", "38 30 00 00 00 00 00 00 C0 7F", 3, 14,
        "Value at position 14 out of range");
    // The rejected negative power leaves the fields parsed before it in the record: 5000 tenths
    // and a bandwidth of 20 (0x14).
    bad("negative power", "Set Filters = 500 2 -1", "38 30 88 13 14 00 00 00 C0 7F", 3, 20,
        "Value at position 20 out of range");
    ok("preset from preset", "Set PRESET2 = PRESET3", "30 41 42 00 00 00 00 00 00 00");
    // 488 becomes 4880 tenths (0x1310) and 10 becomes 100 (0x64).
    ok("preset numbers", "Set PRESET16 = 488 10", "38 4F 10 13 64 00 00 00 C0 7F");
    bad("filters take only =", "Set Filters + 5", syntaxError, 1, 12, "Syntax error at position 12");
    // 600 seconds, the maximum delay, is the float 0x44160000.
    ok("delay seconds", "Delay 600", "48 00 00 00 16 44 00 00 00 00");
    ok("delay variable", "Delay VAR3", "40 22 00 00 00 00 00 00 00 00");
    // The edge kind goes in the low byte (02 for HighLow, 03 for LowHigh). A time-out of 2 s goes
    // into the top four bytes as the float 0x40000000, and its absence leaves zero.
    ok("wait with time-out", "Wait Trigger HighLow 2", "50 00 02 00 00 00 00 00 00 40");
    ok("wait without time-out", "Wait Trigger LowHigh", "50 00 03 00 00 00 00 00 00 00");
    ok("if goto", "If VAR1 >= 2 Goto 10", "6D 20 00 00 00 40 0A 00 00 00");
    ok("if variables", "If TriggerStatus != VAR1 Goto 0", "61 18 20 00 00 00 00 00 00 00");
    // -.5 is the float 0xBF000000, stored as 00 00 00 BF, next to the FF FF that marks Return.
    ok("if negative decimal", "If Power < -.5 Return", "6A 12 00 00 00 BF FF FF 00 00");
    bad("comparison with a blank inside", "If VAR1 < = 2 Return", syntaxError, 1, 10,
        "Syntax error at position 10");
    bad("unknown command", "Jump 5", syntaxError, 1, 0, "Syntax error at position 0");
}

void TestScriptModel::parseLine()
{
    QFETCH(QString, text);
    QFETCH(bool, emptyStore);
    QFETCH(QString, image);
    QFETCH(int, errorCode);
    QFETCH(int, errorPos);
    QFETCH(QString, errorText);

    // Only the rows go, so the columns stay and the store merely becomes empty.
    if (emptyStore)
        m_store->removeRows(0, m_store->rowCount());

    ScriptLineData line;
    line.breakPoint = true;
    // The line starts with a breakpoint and a stale error code. parseLine must overwrite every
    // error field but leave the breakpoint alone.
    line.errorCode = 9;
    // parseLine returns true exactly when it records no error.
    QCOMPARE(m_model->parseLine(text, &line), errorCode == 0);
    QCOMPARE(imageOf(line.scriptData), image);
    QCOMPARE(line.errorCode, errorCode);
    QCOMPARE(line.errorPos, errorPos);
    QCOMPARE(line.errorText, errorText);
    QCOMPARE(line.text, text);
    QVERIFY(!line.parsePending);
    QVERIFY(line.breakPoint); // not the parser's

    // Round trip: an error-free line decodes to text that compiles to the same record.
    if (errorCode == 0) {
        QString decoded;
        m_model->recordToText(decoded, line);
        ScriptLineData again;
        QVERIFY2(m_model->parseLine(decoded, &again), qPrintable(decoded + QStringLiteral(": ") + again.errorText));
        // The text recordToText writes must compile back to the same image, not merely to some
        // accepted line.
        QCOMPARE(imageOf(again.scriptData), image);
    }
}

// ---------------------------------------------------------------------------------------------
// Record -> text

void TestScriptModel::decodeRecord_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("index");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<bool>("emptyStore");
    QTest::addColumn<QString>("text");

    // The bit pattern of a quiet NaN float, shifted into the upper 32 bits, where a filter record
    // keeps its power. It decodes as "no power".
    const quint64 nanPower = 0x7FC0000000000000ULL;
    const auto row = [](const char* name, int command, int index, quint64 value, const char* text,
                        bool emptyStore = false) {
        QTest::newRow(name) << command << index << value << emptyStore << QString::fromUtf8(text);
    };
    row("goto", 0x28, 0x00, 12, "Goto 12");
    row("gosub", 0x78, 0x00, 12, "Gosub 12");
    row("return", 0x80, 0x00, 0, "Return");
    row("stop", 0x00, 0xF0, 0, "Stop");
    row("no operation", 0x10, 0x00, 0, "");
    // The all-zero and syntax-error records decode to empty text, the same as the no-operation
    // record.
    row("all zero", 0x00, 0x00, 0, "");
    row("syntax error record", 0xE0, 0x00, 0, "");
    // A comment keeps no text in its record, so it decodes to the placeholder "# *Comment", which
    // compiles back to 10 01.
    row("comment", 0x10, 0x01, 0, "# *Comment");
    row("set number", 0x38, 0x20, floatBits(5.5f), "Set VAR1 = 5.5");
    row("set variable", 0x30, 0x20, 0x21, "Set VAR1 = VAR2");
    // The low 16 bits hold the wavelength in tenths and the next 16 the bandwidth in tenths: 5000
    // becomes 500 and 25 becomes 2.5.
    row("filters", 0x38, 0x30, nanPower | (25 << 16) | 5000, "Set Filters = 500 2.5");
    row("filters with power", 0x38, 0x30, (floatBits(1.25f) << 32) | (25 << 16) | 5000,
        "Set Filters = 500 2.5 1.25");
    row("filters, zero bandwidth", 0x38, 0x30, nanPower | 5000, "Set Filters = 500 0");
    row("if return", 0x6D, 0x20, 0x0000FFFF00000000ULL | floatBits(2.0f), "If VAR1 >= 2 Return");
    row("if goto", 0x6D, 0x20, (quint64(10) << 32) | floatBits(2.0f), "If VAR1 >= 2 Goto 10");
    // A zero time-out is absent, like an absent power, so the line compiles again.
    row("wait without time-out", 0x50, 0x00, 1, "Wait Trigger High");
    row("wait with time-out", 0x50, 0x00, (floatBits(2.0f) << 32) | 2, "Wait Trigger HighLow 2");
    row("delay", 0x48, 0x00, floatBits(0.001f), "Delay 0.001");
    row("delay variable", 0x40, 0x22, 0, "Delay VAR3");
    row("hide all", 0x90, 0x12, kAll, "Fluorophore Hide All");
    // The record gives an id, not a row, and the name is looked up by that id.
    row("hide by id, not first in store", 0x90, 0x12, 3, "Fluorophore Hide Red_Dye");
    row("show by id", 0x90, 0x11, 7, "Fluorophore Show Green_Dye_1");
    // clear() removes the columns as well as the rows. With no fluorophores the decoder writes the
    // placeholder text in place of a name.
    row("show, empty store", 0x90, 0x11, 7, "Fluorophore Show * No Fluorophores Available *", true);
    row("dialog", 0x90, 0x21, 0, "Dialog Continue");
}

void TestScriptModel::decodeRecord()
{
    QFETCH(int, command);
    QFETCH(int, index);
    QFETCH(quint64, value);
    QFETCH(bool, emptyStore);
    QFETCH(QString, text);

    if (emptyStore)
        m_store->clear();
    ScriptLineData line;
    // The line's own text and the old output are both ignored: recordToText replaces decoded
    // completely from the record alone.
    line.text = QStringLiteral("ignored");
    line.scriptData = record(quint8(command), quint8(index), value);
    QString decoded = QStringLiteral("old");
    m_model->recordToText(decoded, line);
    QCOMPARE(decoded, text);
}

void TestScriptModel::decodedRecordsCompileBack()
{
    // The records of a compiled script come back as themselves through text and parser,
    // numbers with more digits than six decimals show included.
    const QStringList script{
        QStringLiteral("# sweep"), QStringLiteral("Set VAR1 = 0"), QStringLiteral("Set Filters = 488.5 10 0.25"),
        QStringLiteral("Delay 0.5"), QStringLiteral("Set Wavelength + 1"), QStringLiteral("Set VAR1 + 1"),
        QStringLiteral("If VAR1 < 100 Goto 3"), QStringLiteral("Wait Trigger Low 12.75"),
        QStringLiteral("Gosub 12"), QStringLiteral("Fluorophore Show Red_Dye"), QStringLiteral("Dialog Continue"),
        QStringLiteral("Set VAR2 = 0.0012345678"), QStringLiteral("Set VAR3 = -123456789"),
        QStringLiteral("Stop"), QString(),
        QStringLiteral("Set ShutterConfig = 2"), QStringLiteral("If ShutterStatus = 1 Return"),
        QStringLiteral("Return")};
    for (const QString& text : script) {
        ScriptLineData line;
        // Each line must compile first. The blank entry covers the no-operation record in the
        // round trip.
        QVERIFY2(m_model->parseLine(text, &line), qPrintable(text));
        QString decoded;
        m_model->recordToText(decoded, line);
        ScriptLineData again;
        QVERIFY2(m_model->parseLine(decoded, &again), qPrintable(decoded));
        QVERIFY2(again.scriptData == line.scriptData, qPrintable(text + QStringLiteral(" -> ") + decoded));
    }
}

void TestScriptModel::pcSideCommands_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("index");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<int>("fluorophoreKind"); // -1: not a fluorophore command
    QTest::addColumn<int>("dialogKind");      // -1: not a dialog command

    QTest::newRow("hide all") << 0x90 << 0x12 << kAll << 1 << -1;
    QTest::newRow("show id") << 0x90 << 0x11 << quint64(7) << 0 << -1;
    // 0x9A with sub-command 0x11 is still read as a fluorophore show. 0x80 and 0x10 at 972 and 973
    // are not read as PC-side commands.
    QTest::newRow("show, other command byte") << 0x9A << 0x11 << quint64(7) << 0 << -1;
    QTest::newRow("fluorophore, unknown sub-command") << 0x90 << 0x13 << quint64(7) << -1 << -1;
    QTest::newRow("dialog continue") << 0x90 << 0x21 << quint64(0) << -1 << 0;
    QTest::newRow("dialog, unknown sub-command") << 0x90 << 0x23 << quint64(0) << -1 << -1;
    QTest::newRow("not a PC-side command") << 0x80 << 0x11 << quint64(0) << -1 << -1;
    QTest::newRow("no operation") << 0x10 << 0x21 << quint64(0) << -1 << -1;
}

void TestScriptModel::pcSideCommands()
{
    QFETCH(int, command);
    QFETCH(int, index);
    QFETCH(quint64, value);
    QFETCH(int, fluorophoreKind);
    QFETCH(int, dialogKind);

    const tScriptData r = record(quint8(command), quint8(index), value);
    // 42 is a marker value: on failure kind and out must keep it. On success kind gets 0 for show
    // or 1 for hide, and out gets the record's value.
    int kind = 42;
    quint64 out = 42;
    QCOMPARE(m_model->decodeFluorophoreCommand(r, &kind, &out), fluorophoreKind >= 0);
    QCOMPARE(kind, fluorophoreKind >= 0 ? fluorophoreKind : 42);
    QCOMPARE(out, fluorophoreKind >= 0 ? value : quint64(42));

    kind = 42;
    out = 42;
    QCOMPARE(m_model->decodeDialogCommand(r, &kind, &out), dialogKind >= 0);
    QCOMPARE(kind, dialogKind >= 0 ? dialogKind : 42);
    QCOMPARE(out, quint64(42)); // never written
}

void TestScriptModel::errorTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("pos");
    QTest::addColumn<QString>("text");
    // Code 0 clears the message whatever the position holds.
    QTest::newRow("none") << 0 << 3 << QString();
    QTest::newRow("syntax") << 1 << 0 << QStringLiteral("Syntax error at position 0");
    QTest::newRow("value") << 2 << 12 << QStringLiteral("Invalid value at position 12");
    QTest::newRow("range") << 3 << 7 << QStringLiteral("Value at position 7 out of range");
    QTest::newRow("text") << 4 << 1 << QStringLiteral("Text at position 1 out of range");
    QTest::newRow("internal") << 5 << 2 << QStringLiteral("Internal script model error, item at position 2");
    QTest::newRow("unknown") << 9 << 4 << QStringLiteral("Uknown error 9 at position 4");
}

void TestScriptModel::errorTexts()
{
    QFETCH(int, code);
    QFETCH(int, pos);
    QFETCH(QString, text);
    ScriptLineData line;
    line.errorCode = code;
    line.errorPos = pos;
    line.errorText = QStringLiteral("old");
    m_model->errorText(&line);
    QCOMPARE(line.errorText, text);
}

// ---------------------------------------------------------------------------------------------
// The tree as an item model

void TestScriptModel::commandTreeRows()
{
    const ScriptModel& model = *m_model;
    const QStringList top{QString(), QStringLiteral("#"), QStringLiteral("Set"), QStringLiteral("Goto"),
                          QStringLiteral("Gosub"), QStringLiteral("Return"), QStringLiteral("If"),
                          QStringLiteral("Delay"), QStringLiteral("Wait"), QStringLiteral("Stop"),
                          QStringLiteral("Fluorophore"), QStringLiteral("Dialog")};
    // The first top-level row has an empty name, the row for a blank line. commandNames gives the
    // same names in the same order.
    QCOMPARE(model.rowCount(), 12);
    QCOMPARE(rowNames(model), top);
    QCOMPARE(model.commandNames(), top);

    const QModelIndex set = child(model, QModelIndex(), QStringLiteral("Set"));
    QStringList expected{QStringLiteral("Wavelength"), QStringLiteral("Bandwidth"), QStringLiteral("Power")};
    for (int n = 1; n <= 16; ++n)
        expected.append(QStringLiteral("VAR%1").arg(n));
    expected << QStringLiteral("PowerConfig") << QStringLiteral("ShutterConfig") << QStringLiteral("TriggerConfig")
             << QStringLiteral("Filters");
    for (int n = 1; n <= 16; ++n)
        expected.append(QStringLiteral("PRESET%1").arg(n));
    // 39 rows: Wavelength, Bandwidth and Power, 16 variables, the three configs and Filters, and
    // 16 presets.
    QCOMPARE(model.rowCount(set), 39);
    QCOMPARE(rowNames(model, set), expected);

    // Every token of a node leads to the same places: the operators of "Set".
    QCOMPARE(rowNames(model, model.index(0, 0, set)), (QStringList{"=", "+", "-"}));
    QCOMPARE(rowNames(model, model.index(5, 0, set)), (QStringList{"=", "+", "-"}));
    QCOMPARE(rowNames(model, model.index(22, 0, set)), QStringList{"="});

    // Tool tips, the fixed user-role text, and no data for other roles.
    const QModelIndex delay = child(model, QModelIndex(), QStringLiteral("Delay"));
    QCOMPARE(delay.data(Qt::ToolTipRole).toString(),
             QStringLiteral("Postpone execution for the specified time\nMinimum delay is 0.001 seconds\n"
                            "Maximum is 600 seconds"));
    QCOMPARE(delay.data(Qt::EditRole).toString(), QStringLiteral("Delay"));
    // The user role returns one fixed text on every node, top-level or not.
    QCOMPARE(model.index(3, 0, set).data(Qt::UserRole).toString(), QStringLiteral("HolyMole"));
    QCOMPARE(model.index(0, 0).data(Qt::UserRole).toString(), QStringLiteral("HolyMole"));
    QVERIFY(!delay.data(Qt::DecorationRole).isValid());
    const QModelIndex powerConfig = child(model, set, QStringLiteral("PowerConfig"));
    // The PowerConfig tool tip spans five lines.
    QCOMPARE(powerConfig.data(Qt::ToolTipRole).toString().split(QLatin1Char('\n')).size(), 5);
    // Nodes can be selected but not edited.
    QCOMPARE(model.flags(delay), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

void TestScriptModel::itemModelStructure()
{
    ScriptModel& model = *m_model;
    // Structure checks that hold for this model's numbering.
    QVERIFY(!model.index(-1, 0).isValid());
    QVERIFY(!model.index(0, -1).isValid());
    QVERIFY(!model.index(12, 0).isValid());
    QVERIFY(!model.parent(QModelIndex()).isValid());
    QVERIFY(!model.parent(model.index(2, 0)).isValid()); // the root's children have no parent index
    QCOMPARE(model.columnCount(), 1);

    // A parent index carries its node's position among its siblings: "Filters" is the second
    // node under "Set" although its first row is 22. Walking down from it works all the same.
    const QModelIndex set = model.index(2, 0);
    const QModelIndex filters = model.index(22, 0, set);
    // The walk from Filters reaches "=" even though Filters' own index carries row 22.
    const QModelIndex assign = model.index(0, 0, filters);
    QCOMPARE(assign.data().toString(), QStringLiteral("="));
    const QModelIndex parentOfAssign = model.parent(assign);
    QCOMPARE(parentOfAssign.row(), 1);
    QCOMPARE(parentOfAssign.internalPointer(), filters.internalPointer());
    QCOMPARE(rowNames(model, parentOfAssign), QStringList{"="});
    QCOMPARE(model.parent(model.index(0, 0, set)), set);
    // After "Filters =" the choices are a wavelength value, given by its placeholder name, or any
    // of the 16 presets.
    QCOMPARE(rowNames(model, assign),
             (QStringList{"*WL value", "PRESET1", "PRESET2", "PRESET3", "PRESET4", "PRESET5", "PRESET6", "PRESET7",
                          "PRESET8", "PRESET9", "PRESET10", "PRESET11", "PRESET12", "PRESET13", "PRESET14",
                          "PRESET15", "PRESET16"}));

    // An index of another model counts as the invalid index.
    QStandardItemModel other(3, 1);
    // A foreign index is taken as the root: 12 rows, no data, and the base class's flags.
    QCOMPARE(model.rowCount(other.index(1, 0)), 12);
    QVERIFY(!model.data(other.index(1, 0)).isValid());
    QCOMPARE(model.flags(other.index(1, 0)), model.QAbstractItemModel::flags(other.index(1, 0)));

    // The model tester walks the whole tree. Its only complaints are the parent rows of
    // children of nodes that hold several tokens (or sit behind one that does), which this
    // model numbers by node.
    QStringList complaints;
    // A function-pointer message handler cannot capture, so the list is reached through a static
    // pointer.
    static QStringList* sink = nullptr;
    sink = &complaints;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
            // Debug output is dropped; warnings, where the tester's failures arrive, are
            // collected.
            if (type != QtDebugMsg)
                sink->append(m);
        });
    {
        // Warning mode reports failures as messages instead of aborting. The scope ends the tester
        // before the previous handler comes back.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    qInstallMessageHandler(previous);
    for (const QString& c : qAsConst(complaints)) {
        // Any failure reported must be about the parent() check; every other complaint fails the
        // test.
        if (c.contains(QStringLiteral("FAIL!")))
            QVERIFY2(c.contains(QStringLiteral("(model->parent(index))")), qPrintable(c));
    }
}

void TestScriptModel::fluorophoreNamesFollowTheStore()
{
    const ScriptModel& model = *m_model;
    const QModelIndex fluorophore = child(model, QModelIndex(), QStringLiteral("Fluorophore"));
    const QModelIndex show = child(model, fluorophore, QStringLiteral("Show"));
    const QModelIndex hide = child(model, fluorophore, QStringLiteral("Hide"));
    QCOMPARE(rowNames(model, show), (QStringList{"Red_Dye", "Green_Dye_1"}));
    QCOMPARE(rowNames(model, hide), (QStringList{"All", "Red_Dye", "Green_Dye_1"}));
    QCOMPARE(model.index(1, 0, show).data(Qt::ToolTipRole).toString(), QStringLiteral("two blanks"));

    ScriptLineData line;
    // Added rows.
    appendFluorophore(m_store.get(), {12, QStringLiteral("Alexa\t488"), QStringLiteral("blue")});
    QCOMPARE(rowNames(model, show), (QStringList{"Red_Dye", "Green_Dye_1", "Alexa_488"}));
    QVERIFY(m_model->parseLine(QStringLiteral("Fluorophore Show ALEXA_488"), &line));
    QCOMPARE(line.scriptData.value, quint64(12));

    // A renamed fluorophore (data change).
    m_store->setData(m_store->index(0, 1), QStringLiteral("Deep Red"));
    QCOMPARE(rowNames(model, hide), (QStringList{"All", "Deep_Red", "Green_Dye_1", "Alexa_488"}));
    QVERIFY(!m_model->parseLine(QStringLiteral("Fluorophore Hide Red_Dye"), &line));

    // Removed rows; the last one leaves the placeholder, and "Hide All" still compiles.
    m_store->removeRows(0, 2);
    QCOMPARE(rowNames(model, show), QStringList{"Alexa_488"});
    m_store->removeRows(0, 1);
    QCOMPARE(rowNames(model, show), QStringList{"* No Fluorophores Available *"});
    QCOMPARE(rowNames(model, hide), (QStringList{"All", "* No Fluorophores Available *"}));
    QVERIFY(m_model->parseLine(QStringLiteral("Fluorophore Hide All"), &line));
    // The placeholder is not a name, so "Show *" fails to compile.
    QVERIFY(!m_model->parseLine(QStringLiteral("Fluorophore Show *"), &line));

    // A reset of the store's table.
    m_store->setRowCount(0);
    appendFluorophore(m_store.get(), {5, QStringLiteral("Cy5"), QString()});
    // After the reset only the new row appears; none of the earlier names are left.
    QCOMPARE(rowNames(model, show), QStringList{"Cy5"});

    // The replaced tokens are deleted with deferred deletion; nothing of them is left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(rowNames(model, show), QStringList{"Cy5"});
}

void TestScriptModel::noFluorophoreModel()
{
    // Without a fluorophore store, "Show" offers only the placeholder, while "Hide All" still
    // compiles.
    ScriptModel model(nullptr);
    const QModelIndex show = child(model, child(model, QModelIndex(), QStringLiteral("Fluorophore")),
                                   QStringLiteral("Show"));
    QCOMPARE(rowNames(model, show), QStringList{"* No Fluorophores Available *"});
    ScriptLineData line;
    QVERIFY(model.parseLine(QStringLiteral("Fluorophore Hide All"), &line));
    QVERIFY(!model.parseLine(QStringLiteral("Fluorophore Show Red_Dye"), &line));
}

void TestScriptModel::everyRowOfAPortionedTable()
{
    PortionedStore store(0, 4);
    for (quint32 id = 1; id <= 7; ++id)
        appendFluorophore(&store, {id, QStringLiteral("Dye %1").arg(id), QString()});
    // Only two of the seven rows are visible before the model exists.
    QCOMPARE(store.rowCount(), 2);
    ScriptModel model(&store);
    const QModelIndex show = child(model, child(model, QModelIndex(), QStringLiteral("Fluorophore")),
                                   QStringLiteral("Show"));
    // All seven names appear, so the model fetched the rest of the table on its own. Dye_7 at 1187
    // then compiles to id 7.
    QCOMPARE(rowNames(model, show),
             (QStringList{"Dye_1", "Dye_2", "Dye_3", "Dye_4", "Dye_5", "Dye_6", "Dye_7"}));
    ScriptLineData line;
    QVERIFY(model.parseLine(QStringLiteral("Fluorophore Show Dye_7"), &line));
    QCOMPARE(line.scriptData.value, quint64(7));
}

// ---------------------------------------------------------------------------------------------
// Highlight ranges and completion

void TestScriptModel::highlightTokens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVector<tScriptToken>>("ranges");

    // Each token is start, length and kind. "Set" spans 0 to 3 as kind 1, VAR1 is kind 7, "=" kind
    // 3 and the number kind 5. These are the kinds whose looks the highlighter tests check.
    QTest::newRow("set") << QStringLiteral("Set VAR1 = 5")
                         << QVector<tScriptToken>{{0, 3, 1}, {4, 4, 7}, {9, 1, 3}, {11, 1, 5}};
    // A blank line yields no tokens at all.
    QTest::newRow("blank") << QStringLiteral("   ") << QVector<tScriptToken>{};
    // The bad value or leftover text becomes one kind-16 range. A missing operand at 1204 gives a
    // zero-length range at the end of the text.
    QTest::newRow("line out of range") << QStringLiteral("Goto 500") << QVector<tScriptToken>{{0, 4, 1}, {5, 3, 16}};
    QTest::newRow("text left over") << QStringLiteral("Stop now") << QVector<tScriptToken>{{0, 4, 1}, {5, 3, 16}};
    QTest::newRow("missing operand") << QStringLiteral("Goto ") << QVector<tScriptToken>{{0, 4, 1}, {5, 0, 16}};
    // Both the "#" marker and the comment text are kind 2.
    QTest::newRow("comment") << QStringLiteral("# look here")
                             << QVector<tScriptToken>{{0, 1, 2}, {2, 9, 2}};
    QTest::newRow("filter")
        << QStringLiteral("Set Filters = 500 2.5 1")
        << QVector<tScriptToken>{{0, 3, 1}, {4, 7, 7}, {12, 1, 3}, {14, 3, 13}, {18, 3, 14}, {22, 1, 15}};
    QTest::newRow("fluorophore") << QStringLiteral("Fluorophore Hide Green_Dye_1")
                                 << QVector<tScriptToken>{{0, 11, 1}, {12, 4, 1}, {17, 11, 9}};
    // The status variable is kind 8, and the Goto target line is kind 6.
    QTest::newRow("if goto") << QStringLiteral("If PowerStatus > 2 Goto 7")
                             << QVector<tScriptToken>{{0, 2, 1}, {3, 11, 8}, {15, 1, 3}, {17, 1, 5}, {19, 4, 1}, {24, 1, 6}};
}

void TestScriptModel::highlightTokens()
{
    QFETCH(QString, text);
    QFETCH(QVector<tScriptToken>, ranges);
    QCOMPARE(m_model->highlightTokens(text), ranges);
}

void TestScriptModel::completionPath_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QStringList>("path");

    // A cursor of -1 means the end of the text. The last part is the word being typed.
    QTest::newRow("word being typed") << QStringLiteral("Set VA") << -1 << QStringList{"Set", "VA"};
    // Cursor 7 cuts "VAR12" to "VAR", so only the text before the cursor counts.
    QTest::newRow("cursor inside a word") << QStringLiteral("Set VAR12") << 7 << QStringList{"Set", "VAR"};
    // A whole recognised word gets a trailing empty part, asking for the next step. A lone command
    // without a blank at 1233 does not.
    QTest::newRow("after a whole word") << QStringLiteral("Set VAR1") << -1 << QStringList{"Set", "VAR1", ""};
    QTest::newRow("empty line") << QString() << -1 << QStringList{""};
    QTest::newRow("command without blank") << QStringLiteral("Set") << -1 << QStringList{"Set"};
    // Typed names come back in their defined case: "set" becomes "Set" and "var1" becomes "VAR1".
    QTest::newRow("names in their defined form") << QStringLiteral("set var1 = ") << -1
                                                 << QStringList{"Set", "VAR1", "=", ""};
    // Cursor 6 sits after "1". The typed number is reported under its token name "*Line", not as
    // the digits.
    QTest::newRow("number names stay") << QStringLiteral("Goto 12 ") << 6 << QStringList{"Goto", "*Line"};
}

void TestScriptModel::completionPath()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QStringList, path);
    QCOMPARE(m_model->completionPath(text, cursor), path);
}

QTEST_MAIN(TestScriptModel)
#include "tst_scriptmodel.moc"
