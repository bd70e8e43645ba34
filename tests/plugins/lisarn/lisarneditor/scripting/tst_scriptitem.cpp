// The pieces of the script language: the record and its module image, the line data, the
// tokens' text patterns and record tests, and the tree node.
#include "scriptdata.h"
#include "scriptitem.h"
#include "treedataitem.h"

#include <QtTest>

#include <memory>

class TestScriptItem : public QObject
{
    Q_OBJECT

private slots:
    void moduleImage();
    void lineDataDefaults();
    void metaTypes();
    void matchText_data();
    void matchText();
    void matchesRecord_data();
    void matchesRecord();
    void treeNodeLinks();
    void removeChildrenEmptiesTheSubtree();
};

// An image is the command byte, the index byte, then the eight value bytes, lowest first:
// 0x0000000100000002 becomes 02 00 00 00 01 00 00 00, ten bytes in all.
void TestScriptItem::moduleImage()
{
    tScriptData r;
    r.command = 0x38;
    r.index = 0x30;
    r.value = 0x0000000100000002ULL;
    const QByteArray image = ScriptImage::encode(r);
    QCOMPARE(image.size(), SCRIPT_IMAGE_SIZE);
    QCOMPARE(image.toHex(' '), QByteArray("38 30 02 00 00 00 01 00 00 00"));
    QVERIFY(ScriptImage::decode(image) == r);

    QByteArray two = QByteArray(3, 'x');
    // append adds the image after the three existing bytes, so decoding at offset 3 finds it.
    ScriptImage::append(two, r);
    QVERIFY(ScriptImage::decode(two, 3) == r);
    // Bytes past the end read as zero.
    const tScriptData cut = ScriptImage::decode(image.left(4));
    // Only the first four bytes survive, so the value keeps just its low bytes 02 00 and reads as
    // 2.
    QCOMPARE(cut.value, quint64(2));
    // An empty array decodes to the zero record.
    QVERIFY(isZeroRecord(ScriptImage::decode(QByteArray())));

    // Line 499 of bank 7 is the array's last element.
    QCOMPARE(7 * MAXLINES + 499, SCRIPT_ARRAY_ELEMENTS - 1);
}

void TestScriptItem::lineDataDefaults()
{
    // A new line starts marked for parsing, with no breakpoint, no error and a zero record. The
    // copy afterwards shows that every field travels with a plain copy.
    ScriptLineData line;
    QVERIFY(line.parsePending);
    QVERIFY(!line.breakPoint);
    QCOMPARE(line.errorCode, 0);
    QCOMPARE(line.errorPos, 0);
    QVERIFY(line.errorText.isEmpty());
    QVERIFY(isZeroRecord(line.scriptData));

    line.breakPoint = true;
    line.errorCode = 3;
    line.text = QStringLiteral("Goto 500");
    line.scriptData.command = 0x28;
    const ScriptLineData copy = line;
    QVERIFY(copy.breakPoint);
    QCOMPARE(copy.errorCode, 3);
    QCOMPARE(copy.text, line.text);
    QVERIFY(copy.scriptData == line.scriptData);
}

void TestScriptItem::metaTypes()
{
    // Registering twice must be harmless; after that each name must resolve to a known meta type.
    registerScriptMetaTypes();
    registerScriptMetaTypes();
    for (const char* name : {"tScriptData", "tScriptDataBank", "ScriptLineData", "ScriptLineDataList", "QList<int>"})
        QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);
    // Value-initialised, so every record starts at zero. Index 499 is the last line of a bank,
    // which the QVariant round trip must keep.
    tScriptDataBank bank{};
    bank[499].command = 0x80;
    const QVariant v = QVariant::fromValue(bank);
    QCOMPARE(v.value<tScriptDataBank>()[499].command, quint8(0x80));
}

void TestScriptItem::matchText_data()
{
    QTest::addColumn<QString>("token"); // line, signed, decimal, command, word, operator, comparison, comment, fluorophore
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("pos");
    QTest::addColumn<bool>("matches");
    QTest::addColumn<QString>("matched");

    // matched defaults to empty, since rows that do not match never compare it.
    const auto row = [](const char* tag, const char* token, const char* name, const char* line, int pos,
                        bool matches, const char* matched = "") {
        QTest::newRow(tag) << token << name << line << pos << matches << matched;
    };
    row("line number before ;", "line", "*Line", "12;", 0, true, "12");
    row("line number with sign", "line", "*Line", "+12", 0, true, "+12");
    // The line-number pattern accepts any one leading character before the digits, so "x5" matches
    // whole. The parser later rejects it as an invalid value ("Goto x5" in the model tests).
    row("line number any leading character", "line", "*Line", "x5", 0, true, "x5");
    row("line number stops at a point", "line", "*Line", "12.5", 0, true, "12");
    row("line number needs a digit", "line", "*Line", "ab", 0, false);
    row("signed integer", "signed", "*n", "x-5", 0, true, "x-5");
    row("decimal", "decimal", "*value", "500.55", 0, true, "500.55");
    row("decimal point first", "decimal", "*value", ".5", 0, true, ".5");
    row("decimal point last", "decimal", "*value", "5.", 0, true, "5.");
    // The decimal pattern has no exponent, so "1e3" matches only "1".
    row("no exponent", "decimal", "*value", "1e3", 0, true, "1");
    row("negative point first", "decimal", "*value", "-.5", 0, true, "-.5");
    // The match must start at pos. A blank at position 0 is not skipped, so "a 5" fails.
    row("anchored", "decimal", "*value", "a 5", 0, false);
    row("at a position", "decimal", "*value", "Delay 2.5", 6, true, "2.5");
    row("command any case", "command", "Goto", "goto 5", 0, true, "goto");
    row("word glued to digits", "command", "Goto", "Goto5", 0, false);
    row("comment marker", "command", "#", "#note", 0, true, "#");
    row("variable", "word", "VAR1", "VAR1=2", 0, true, "VAR1");
    // A name must end at a word boundary: VAR1 does not match inside VAR12, and Goto does not
    // match "Goto5".
    row("variable is a whole word", "word", "VAR1", "VAR12", 0, false);
    row("comparison takes all", "comparison", "<=", "<=2", 0, true, "<=");
    row("comparison split by a blank", "comparison", "<=", "< =", 0, false);
    row("other comparison split by a blank", "comparison", "<", "< =", 0, true, "<");
    // A run of comparison characters is taken as one operator, so "<" fails on "<=". The
    // assignment "=" at 486 takes a single character and matches the first of "==".
    row("comparison run is one operator", "comparison", "<", "<=", 0, false);
    row("assignment one character", "operator", "=", "==", 0, true, "=");
    // The comment item matches whatever is left of the line from pos, even nothing.
    row("comment matches the empty rest", "comment", "*Comment", "#", 1, true, "");
    row("comment matches the rest", "comment", "*Comment", "# a b", 2, true, "a b");
    // A fluorophore name ignores case and must cover the whole run up to a blank: "Green" fails on
    // "Green_Dye".
    row("fluorophore up to a blank", "fluorophore", "Green_Dye_1", "green_dye_1 x", 0, true, "green_dye_1");
    row("fluorophore whole run", "fluorophore", "Green", "Green_Dye", 0, false);
}

void TestScriptItem::matchText()
{
    QFETCH(QString, token);
    QFETCH(QString, name);
    QFETCH(QString, line);
    QFETCH(int, pos);
    QFETCH(bool, matches);
    QFETCH(QString, matched);

    std::unique_ptr<ScriptItem> item;
    // The token column picks the item class. For the numeric kinds, format chooses line number,
    // signed integer or decimal.
    if (token == QLatin1String("line") || token == QLatin1String("signed") || token == QLatin1String("decimal")) {
        const int format = token == QLatin1String("line") ? ScriptItemValue::UnsignedInteger
            : token == QLatin1String("signed")            ? ScriptItemValue::SignedInteger
                                                          : ScriptItemValue::Decimal;
        item.reset(new ScriptItemValue(name, 0, 0, 0, 0, 0, 0xFFFF, QString(), 5, 0, 499, false, format, false, 1.0));
    } else if (token == QLatin1String("command")) {
        item.reset(new ScriptItemCommand(name, 0, 0, 0, 0, 0, 0, QString(), 1));
    } else if (token == QLatin1String("word")) {
        item.reset(new ScriptItemVariable(name, 0, 0, 0, 0, 0, 0, QString(), 7));
    } else if (token == QLatin1String("operator") || token == QLatin1String("comparison")) {
        // The last flag is true only for the "operator" rows. The "=" item built with it matches
        // one character of "==", while the comparison items do not split "<=".
        item.reset(new ScriptItemOperator(name, 0, 0, 0, 0, 0, 0, QString(), 3, token == QLatin1String("operator")));
    } else if (token == QLatin1String("comment")) {
        item.reset(new ScriptItemComment(name, 0, 0, 0, 0, 0, 0, QString(), 2));
    } else {
        // The fluorophore item's matching does not depend on the store. Only name and line are
        // used here.
        item.reset(new ScriptItemFluorophore(name, 0, 0, 7, 0, 0, ~0ULL, QString(), 9));
    }

    int at = pos;
    QString itemText = QStringLiteral("unchanged");
    QString matchedText = QStringLiteral("unchanged");
    // The out-parameters start as "unchanged", so the failure branch can prove that a failed match
    // writes nothing.
    QCOMPARE(item->matchText(line, at, itemText, matchedText), matches);
    if (matches) {
        // itemText gets the item's own name, for example "Goto" for the input "goto". matchedText
        // keeps the line's spelling, and at moves past it.
        QCOMPARE(itemText, name);
        QCOMPARE(matchedText, matched);
        QCOMPARE(at, pos + matched.size());
    } else {
        QCOMPARE(at, pos);
        QCOMPARE(itemText, QStringLiteral("unchanged"));
        QCOMPARE(matchedText, QStringLiteral("unchanged"));
    }
}

void TestScriptItem::matchesRecord_data()
{
    QTest::addColumn<quint64>("valueMask");
    QTest::addColumn<quint64>("valueCode");
    QTest::addColumn<bool>("ifReturn");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<bool>("matches");

    QTest::newRow("field mask ignores the value") << quint64(0xFFFFFFFF) << quint64(0) << false << quint64(0x1234) << true;
    // Under mask 0xF, value 0x12 keeps 0x2: it differs from code 1 but equals code 2 in the next
    // row.
    QTest::newRow("code mask compares") << quint64(0xF) << quint64(1) << false << quint64(0x12) << false;
    QTest::newRow("code mask equal") << quint64(0xF) << quint64(2) << false << quint64(0x12) << true;
    QTest::newRow("whole value is a field") << ~0ULL << ~0ULL << false << quint64(7) << true;
    QTest::newRow("return: line field 0xFFFF") << 0x0000FFFF00000000ULL << 0x0000FFFF00000000ULL << true
                                              << 0x0000FFFF40000000ULL << true;
    QTest::newRow("return: a line number") << 0x0000FFFF00000000ULL << 0x0000FFFF00000000ULL << true
                                          << 0x0000000A40000000ULL << false;
}

void TestScriptItem::matchesRecord()
{
    QFETCH(quint64, valueMask);
    QFETCH(quint64, valueCode);
    QFETCH(bool, ifReturn);
    QFETCH(quint64, value);
    QFETCH(bool, matches);

    std::unique_ptr<ScriptItem> item;
    if (ifReturn)
        item.reset(new ScriptItemIfReturn(QStringLiteral("Return"), 0, 0, valueCode, 0, 0, valueMask, QString(), 1));
    else
        item.reset(new ScriptItemVariable(QStringLiteral("x"), 0x90, 0x01, valueCode, 0xF0, 0x0F, valueMask, QString(), 1));
    // The variable was given 0x90 and 0x01 with the masks 0xF0 and 0x0F. 0x93 masked by 0xF0 gives
    // 0x90, and 0x11 masked by 0x0F gives 0x01. The 0x80 check below fails on the command byte.
    const quint8 command = ifReturn ? 0x6D : 0x93;
    const quint8 index = ifReturn ? 0x20 : 0x11;
    QCOMPARE(item->matchesRecord(command, index, value), matches);
    // The command and index codes always count.
    if (!ifReturn)
        QVERIFY(!item->matchesRecord(0x80, index, value));
}

void TestScriptItem::treeNodeLinks()
{
    QObject owner;
    // Every node has owner as its QObject parent, so owner's destruction frees them all, including
    // a node taken out of the tree.
    auto* root = new TreeDataItem(false, true, nullptr, &owner);
    QVERIFY(root->data().isEmpty());
    auto* a = root->appendChild(new TreeDataItem(true, false, nullptr, &owner));
    auto* b = new TreeDataItem(false, true, nullptr, &owner);
    // appendChildRow returns the row the new child landed in.
    QCOMPARE(root->appendChildRow(b), 1);
    QCOMPARE(a->parentItem(), root);
    QVERIFY(a->needsSeparator() && !a->isMandatory());

    // Rows below zero or at childCount give a null child, not a crash.
    QVERIFY(!root->child(-1));
    QVERIFY(!root->child(root->childCount()));
    QCOMPARE(root->child(1), b);

    auto* first = new TreeDataItem(false, false, nullptr, &owner);
    QCOMPARE(root->insertChild(0, first), 0);
    auto* last = new TreeDataItem(false, false, nullptr, &owner);
    // A row past the end clamps to the end, here row 3 of four children, and still sets the
    // parent.
    QCOMPARE(root->insertChild(10, last), 3);
    QCOMPARE(last->parentItem(), root);
    QCOMPARE(root->children(), (QList<TreeDataItem*>{first, a, b, last}));
    QCOMPARE(root->indexOf(b), 2);
    QCOMPARE(root->indexOf(root), -1);

    // Swapping exchanges only the two positions; a and b keep their rows.
    root->swapChildren(0, 3);
    QCOMPARE(root->children(), (QList<TreeDataItem*>{last, a, b, first}));

    QCOMPARE(root->takeChild(1), a);
    // takeChild unlinks the child's parent pointer as well as removing it from the list.
    QVERIFY(!a->parentItem());
    QCOMPARE(root->childCount(), 3);

    // Tokens: replacing them leaves the children alone.
    ScriptItemVariable one(QStringLiteral("one"), 0, 0, 0, 0, 0, 0, QString(), 0);
    ScriptItemVariable two(QStringLiteral("two"), 0, 0, 0, 0, 0, 0, QString(), 0);
    root->appendData(&one);
    root->clearData();
    root->appendData(QList<ScriptItem*>{&one, &two});
    QCOMPARE(root->data(), (QList<ScriptItem*>{&one, &two}));
    // appendData and clearData touch only the node's token list; its three children stay.
    QCOMPARE(root->childCount(), 3);
}

void TestScriptItem::removeChildrenEmptiesTheSubtree()
{
    // No QObject parent here, so root must be deleted by hand at the end.
    auto* root = new TreeDataItem(false, true, nullptr);
    QPointer<TreeDataItem> child = root->appendChild(new TreeDataItem(false, true, nullptr));
    QPointer<TreeDataItem> grandChild = child->appendChild(new TreeDataItem(false, true, nullptr));
    root->removeChildren();
    // removeChildren empties the whole subtree at once, and grandchildren lose their parent link
    // too.
    QCOMPARE(root->childCount(), 0);
    QCOMPARE(child->childCount(), 0);
    QVERIFY(!grandChild->parentItem());
    // The removed nodes are freed by deferred deletion: the guarded pointers go null only after
    // the posted DeferredDelete events run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!child);
    QVERIFY(!grandChild);
    delete root;
}

QTEST_MAIN(TestScriptItem)
#include "tst_scriptitem.moc"
