#include "addressfield.h"
#include "fieldmark.h"
#include "lineedit.h"
#include "lineeditnumber.h"

#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(AddressField::Kind)

class tst_AddressField : public QObject
{
    Q_OBJECT

private slots:
    void typedEntries_data();
    void typedEntries();
    void portFieldOnANumberField_data();
    void portFieldOnANumberField();
    void addressBytes_data();
    void addressBytes();
};

void tst_AddressField::typedEntries_data()
{
    QTest::addColumn<AddressField::Kind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason"); // empty: taken

    const QString address = QStringLiteral("Four numbers from 0 to 255, separated by dots");
    const QString port = QStringLiteral("Allowed range: 0 to 65535");
    const QString host = QStringLiteral("The host name cannot be empty");
    QTest::newRow("address typed the usual way") << AddressField::Ipv4 << "10.0.0.5" << QString();
    QTest::newRow("address padded") << AddressField::Ipv4 << "010.000.000.001" << QString();
    QTest::newRow("address largest") << AddressField::Ipv4 << "255.255.255.255" << QString();
    QTest::newRow("address group 300") << AddressField::Ipv4 << "300.1.1.1" << address;
    QTest::newRow("address group 256") << AddressField::Ipv4 << "1.2.256.4" << address;
    QTest::newRow("address three groups") << AddressField::Ipv4 << "10.0.0" << address;
    QTest::newRow("address five groups") << AddressField::Ipv4 << "10.0.0.5.6" << address;
    QTest::newRow("address blank group") << AddressField::Ipv4 << "10..0.5" << address;
    QTest::newRow("address trailing dot") << AddressField::Ipv4 << "10.0.0.5." << address;
    QTest::newRow("address letters") << AddressField::Ipv4 << "10.0.a.5" << address;
    QTest::newRow("address negative") << AddressField::Ipv4 << "-1.0.0.5" << address;
    QTest::newRow("address empty") << AddressField::Ipv4 << "" << address;
    QTest::newRow("port") << AddressField::Port << "8080" << QString();
    QTest::newRow("port zero") << AddressField::Port << "0" << QString();
    QTest::newRow("port largest") << AddressField::Port << "65535" << QString();
    QTest::newRow("port 65536") << AddressField::Port << "65536" << port;
    QTest::newRow("port fraction") << AddressField::Port << "80.5" << QString();
    QTest::newRow("port 65535 and a fraction") << AddressField::Port << "65535.9" << QString();
    QTest::newRow("port letters") << AddressField::Port << "80a" << port;
    QTest::newRow("port negative") << AddressField::Port << "-1" << port;
    QTest::newRow("port empty") << AddressField::Port << "" << port;
    QTest::newRow("host name") << AddressField::HostName << "lab-laser" << QString();
    QTest::newRow("host name empty") << AddressField::HostName << "" << host;
    QTest::newRow("host name blanks") << AddressField::HostName << "   " << host;
}

// Typed into the real field and committed with Return: what fits is saved as typed; what does
// not is not saved, stays for the user to mend and is marked with its reason.
void tst_AddressField::typedEntries()
{
    QFETCH(AddressField::Kind, kind);
    QFETCH(QString, typed);
    QFETCH(QString, reason);

    LineEdit field;
    field.enableTimeout(true);
    field.setInputMask(QStringLiteral("000.000.000.000;_")); // as the fields were built before
    AddressField::apply(&field, kind);
    field.setText(QStringLiteral("device"));
    QSignalSpy saved(&field, &LineEdit::textSaved);

    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClicks(&field, typed);
    QCOMPARE(field.text(), typed);
    QTest::keyClick(&field, Qt::Key_Return);

    if (reason.isEmpty()) {
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.first().at(0).toString(), typed);
        QCOMPARE(field.savedText(), typed);
        QVERIFY(!FieldMark::isMarked(&field));
    } else {
        QCOMPARE(saved.count(), 0);
        QCOMPARE(field.text(), typed);
        QCOMPARE(field.savedText(), QStringLiteral("device"));
        QVERIFY(FieldMark::isMarked(&field));
        QCOMPARE(field.toolTip(), reason);
        // The user's next edit takes the mark away.
        QTest::keyClicks(&field, QStringLiteral("1"));
        QVERIFY(!FieldMark::isMarked(&field));
    }
}

void tst_AddressField::portFieldOnANumberField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    QTest::newRow("8081") << "8081" << true;
    QTest::newRow("70000") << "70000" << false;
    QTest::newRow("fraction") << "8080.9" << true;
    QTest::newRow("65536") << "65536" << false;
}

// A port field that is a number field reports a number only for a port that fits.
void tst_AddressField::portFieldOnANumberField()
{
    QFETCH(QString, typed);
    QFETCH(bool, taken);

    LineEditNumber field;
    AddressField::apply(&field, AddressField::Port);
    field.setNumber(502, 0);
    QSignalSpy saved(&field, &LineEditNumber::numberSaved);
    field.selectAll();
    QTest::keyClicks(&field, typed);
    QTest::keyClick(&field, Qt::Key_Return);
    QCOMPARE(saved.count(), taken ? 1 : 0);
    if (taken)
        QCOMPARE(saved.first().at(0).toDouble(), typed.toDouble());
    QCOMPARE(FieldMark::isMarked(&field), !taken);
}

void tst_AddressField::addressBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<QList<int>>("bytes");
    QTest::newRow("decimal, not octal") << "010.000.000.001" << true << QList<int>{10, 0, 0, 1};
    QTest::newRow("blanks around numbers") << " 192.168 .1. 10 " << true << QList<int>{192, 168, 1, 10};
    QTest::newRow("300 is no byte") << "300.1.1.1" << false << QList<int>();
    QTest::newRow("four digits") << "0001.1.1.1" << false << QList<int>();
}

void tst_AddressField::addressBytes()
{
    QFETCH(QString, text);
    QFETCH(bool, fits);
    QFETCH(QList<int>, bytes);
    quint8 out[4] = {7, 7, 7, 7};
    QCOMPARE(AddressField::ipv4Bytes(text, out), fits);
    const QList<int> got{out[0], out[1], out[2], out[3]};
    QCOMPARE(got, fits ? bytes : (QList<int>{7, 7, 7, 7}));
}

QTEST_MAIN(tst_AddressField)
#include "tst_addressfield.moc"
