// The gateway's module topology: decoding register 0x7C, the lookups over its records and the
// trees built from them, including tables whose parents form a loop.
#include "sandrelgwtopology.h"

#include <QtTest>

namespace {

// "parent>address" pairs, flagged unless written "parent>address-".
TopologyList listOf(const QStringList& entries)
{
    // For example "1>3-" gives parent 1, address 3 and a clear flag, while "3>5" gives parent 3,
    // address 5 and a set flag.
    TopologyList list;
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(QLatin1Char('>'));
        TopologyRecord record;
        record.parentAddress = quint8(parts.at(0).toUInt());
        QString address = parts.at(1);
        record.flag = !address.endsWith(QLatin1Char('-'));
        address.remove(QLatin1Char('-'));
        record.address = quint8(address.toUInt());
        list.append(record);
    }
    return list;
}

// A tree as "1(2,3(5),4)"; "-" for none.
QString shape(const TopologyNode* node)
{
    // Each child must point back to the node that holds it; one that does not is reported at once,
    // instead of the shape of the rest.
    if (!node)
        return QStringLiteral("-");
    QString text = QString::number(node->address);
    if (node->children.empty())
        return text;
    QStringList children;
    for (const auto& child : node->children) {
        if (child->parent != node)
            return QStringLiteral("<bad parent below %1>").arg(node->address);
        children << shape(child.get());
    }
    return text + QLatin1Char('(') + children.join(QLatin1Char(',')) + QLatin1Char(')');
}

} // namespace

class TestSandrelGWTopology : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void lookups();
    void buildTree_data();
    void buildTree();
};

void TestSandrelGWTopology::decode_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("records"); // "parent>address" with "-" for a clear flag
    // Each record takes three bytes, parent, address and flag, so "050701" is parent 5, address 7,
    // flag set.
    QTest::newRow("one entry") << QByteArray::fromHex("050701") << QStringLiteral("5>7");
    // Five bytes hold one whole record whose flag byte is 00, hence "5>7-"; the last two bytes
    // make no record.
    QTest::newRow("five bytes") << QByteArray::fromHex("0507000102") << QStringLiteral("5>7-");
    QTest::newRow("two bytes") << QByteArray::fromHex("0507") << QString();
    // Records with parent 0 or address 0 are dropped; the flag byte FF counts as set, like 01.
    QTest::newRow("zero parent or address dropped") << QByteArray::fromHex("000101" "030001" "0304FF")
                                                    << QStringLiteral("3>4");
}

void TestSandrelGWTopology::decode()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, records);
    // The two-byte row decodes to nothing, so the stale "9>9" must be gone for its empty text to
    // match.
    TopologyList list = listOf({QStringLiteral("9>9")}); // replaced, not appended to
    list.decode(reply);
    QStringList texts;
    for (const TopologyRecord& r : list)
        texts << QStringLiteral("%1>%2%3").arg(r.parentAddress).arg(r.address).arg(r.flag ? "" : "-");
    QCOMPARE(texts.join(QLatin1Char(' ')), records);
}

void TestSandrelGWTopology::lookups()
{
    const TopologyList list = listOf({"1>2", "1>3-", "1>4", "3>5", "1>2"});
    // The third argument counts matches from zero: the children of 1 sit at indices 0, 1, 2 and 4,
    // so match 2 is at index 2, and match 4 does not exist.
    QCOMPARE(list.indexOfChild(1, false, 2), 2);
    QCOMPARE(list.indexOfChild(1, true, 1), 2); // the clear flag of 3 hides it
    QCOMPARE(list.indexOfChild(1, false, 4), -1);
    // Only the first record with address 2 is found, index 0, not the duplicate at index 4.
    QCOMPARE(list.indexOfAddress(2, false), 0);
    QCOMPARE(list.indexOfAddress(3, true), -1);
    QCOMPARE(list.indexOfAddress(6, false), -1);
}

void TestSandrelGWTopology::buildTree_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("flaggedOnly");
    QTest::addColumn<QString>("tree");
    const QStringList bus = {"1>2", "1>3", "1>4", "3>5"};
    // Starting from leaf 5, the build climbs to root 1 and then takes in the whole tree, the same
    // as starting from the root.
    QTest::newRow("from a leaf") << bus << 5 << false << QStringLiteral("1(2,3(5),4)");
    QTest::newRow("from the root") << bus << 1 << false << QStringLiteral("1(2,3(5),4)");
    QTest::newRow("unknown address") << bus << 9 << false << QStringLiteral("9");
    // With flaggedOnly the climb from 5 stops at 3, whose own record is unflagged, so 3 becomes
    // the root.
    QTest::newRow("flagged only") << QStringList{"1>2", "1>3-", "3>5"} << 5 << true << QStringLiteral("3(5)");
    // Parents that form a loop give no tree at all.
    QTest::newRow("loop of two") << QStringList{"5>7", "7>5"} << 7 << false << QStringLiteral("-");
    QStringList chain;
    for (int a = 2; a <= 16; ++a)
        chain << QStringLiteral("%1>%2").arg(a - 1).arg(a);
    QTest::newRow("sixteen levels") << chain << 16 << false
                                    << QStringLiteral("1(2(3(4(5(6(7(8(9(10(11(12(13(14(15(16)))))))))))))))");
    // Sixteen levels still build a tree; a seventeenth level gives none. The earlier row took its
    // copy of chain before this append.
    QTest::newRow("seventeen levels") << (chain << QStringLiteral("16>17")) << 17 << false << QStringLiteral("-");
}

void TestSandrelGWTopology::buildTree()
{
    QFETCH(QStringList, records);
    QFETCH(int, address);
    QFETCH(bool, flaggedOnly);
    QFETCH(QString, tree);
    const std::unique_ptr<TopologyNode> root = listOf(records).buildTree(quint8(address), flaggedOnly);
    QCOMPARE(shape(root.get()), tree);
}

QTEST_GUILESS_MAIN(TestSandrelGWTopology)
#include "tst_sandrelgwtopology.moc"
