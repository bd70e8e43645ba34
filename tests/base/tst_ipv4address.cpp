/*
 * Checks Ipv4Address::read against a table of texts, in both its overloads. The first writes four
 * bytes into an array and the second writes one packed 32-bit number. Each row gives a text, the
 * bytes it must yield and the packed value. An empty byte list marks a text the reader must
 * refuse. An accepted address is exactly four dotted decimal numbers from 0 to 255. Leading zeros
 * still count as decimal, blanks may stand around a number but not inside it, and a number of four
 * digits is refused.
 */
#include "ipv4address.h"

#include <QtTest>

class tst_Ipv4Address : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
};

void tst_Ipv4Address::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("bytes"); // empty: not an address
    QTest::addColumn<uint>("value");

    // For rows that use this list, fits is false, so read() never compares the value column, which
    // stays 0.
    const QList<int> none;
    // The packed value puts the first number in the top byte: 192, 168, 1 and 20 are 0xC0, 0xA8,
    // 0x01 and 0x14, giving 0xC0A80114.
    QTest::newRow("plain") << "192.168.1.20" << QList<int>{192, 168, 1, 20} << 0xC0A80114u;
    QTest::newRow("zero-padded is decimal") << "127.000.000.010" << QList<int>{127, 0, 0, 10} << 0x7F00000Au;
    QTest::newRow("009 is nine") << "127.000.000.009" << QList<int>{127, 0, 0, 9} << 0x7F000009u;
    QTest::newRow("four digits") << "0377.0.0.1" << none << 0u;
    // A value of 0 is still a fit, so success is judged by the return value, not by a nonzero
    // result.
    QTest::newRow("all zeros") << "000.000.000.000" << QList<int>{0, 0, 0, 0} << 0u;
    QTest::newRow("largest") << "255.255.255.255" << QList<int>{255, 255, 255, 255} << 0xFFFFFFFFu;
    QTest::newRow("blanks around numbers") << " 10 .0. 0 .1 " << QList<int>{10, 0, 0, 1} << 0x0A000001u;
    QTest::newRow("blank inside a number") << "1 0.0.0.1" << none << 0u;
    QTest::newRow("hexadecimal number") << "0x7f.0.0.1" << none << 0u;
    QTest::newRow("hexadecimal whole") << "0x7f000001" << none << 0u;
    QTest::newRow("two numbers") << "127.1" << none << 0u;
    QTest::newRow("three numbers") << "127.0.1" << none << 0u;
    QTest::newRow("one number") << "2130706433" << none << 0u;
    QTest::newRow("five numbers") << "1.2.3.4.5" << none << 0u;
    QTest::newRow("trailing dot") << "1.2.3.4." << none << 0u;
    QTest::newRow("empty number") << "1..3.4" << none << 0u;
    QTest::newRow("256") << "1.2.3.256" << none << 0u;
    QTest::newRow("sign") << "+1.2.3.4" << none << 0u;
    QTest::newRow("negative") << "1.2.-3.4" << none << 0u;
    QTest::newRow("other digits") << QString::fromUtf8("\xd9\xa1.2.3.4") << none << 0u; // Arabic-Indic one
    QTest::newRow("with prefix length") << "10.0.0.1/8" << none << 0u;
    QTest::newRow("IPv6") << "::1" << none << 0u;
    QTest::newRow("host name") << "localhost" << none << 0u;
    QTest::newRow("empty") << "" << none << 0u;
}

// Both forms read the same addresses; a text that does not fit leaves the output untouched.
void tst_Ipv4Address::read()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, bytes);
    const bool fits = !bytes.isEmpty();

    // Sevens that no accepted row yields in this slot pattern, so a refused text that wrote
    // anything would show up.
    quint8 out[4] = {7, 7, 7, 7};
    QCOMPARE(Ipv4Address::read(text, out), fits);
    const QList<int> got{out[0], out[1], out[2], out[3]};
    // The braced list is wrapped in parentheses because its commas would otherwise split the
    // QCOMPARE macro's arguments.
    QCOMPARE(got, fits ? bytes : (QList<int>{7, 7, 7, 7}));

    QFETCH(uint, value);
    // A marker value that a failing read must leave as it was.
    quint32 number = 0xDEADBEEF;
    QCOMPARE(Ipv4Address::read(text, &number), fits);
    QCOMPARE(number, fits ? quint32(value) : quint32(0xDEADBEEF));
}

QTEST_GUILESS_MAIN(tst_Ipv4Address)
#include "tst_ipv4address.moc"
