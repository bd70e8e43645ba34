/*
 * Checks that LineEditPowerNG behaves like the number field: the same defaults, range handling and
 * accepting of entries, with warnings and debug text under its own class name, although it is not
 * a LineEditNumberNG. Setting a base power type only stores it, and unit letters cannot be typed.
 */
#include "lineeditnumberng.h"
#include "lineeditpowerng.h"
#include "testenvironment.h"

#include <QSignalSpy>
#include <QTest>

class tst_LineEditPowerNG : public QObject
{
    Q_OBJECT

private slots:
    void behavesAsNumberField();
    void basePowerTypeIsStoredOnly_data();
    void basePowerTypeIsStoredOnly();
    void unitLettersCannotBeTyped();
};

void tst_LineEditPowerNG::behavesAsNumberField()
{
    LineEditPowerNG field;
    QCOMPARE(field.text(), QStringLiteral("100.00"));
    QCOMPARE(field.value(), 100.0);
    QCOMPARE(QString::fromLatin1(field.metaObject()->className()), QStringLiteral("LineEditPowerNG"));
    // The qobject_cast to LineEditNumberNG fails, while the one to QLineEdit succeeds.
    QVERIFY(!qobject_cast<LineEditNumberNG*>(&field));
    QVERIFY(qobject_cast<QLineEdit*>(&field));
    QCOMPARE(field.property("flat").toBool(), true);

    // An inverted range gives the same warning as in the number field, under this class name, and
    // clamps to 9.
    QTest::ignoreMessage(QtWarningMsg, "LineEditPowerNG::setRange - min: 9 max: 1");
    field.setRange(9.0, 1.0);
    QCOMPARE(field.value(), 9.0);

    field.setRange(0.0, 50.0);
    field.selectAll();
    TestEnvironment::keepDebugOutput(); // the message is checked even where debug output is off
    // Each accepted or edited text is logged at debug level; ignoreMessage also makes the test
    // fail if the message is missing.
    QTest::ignoreMessage(QtDebugMsg, "LineEditPowerNG::textEdited-in 7");
    QSignalSpy changed(&field, &LineEditPowerNG::valueChanged);
    QTest::keyClicks(&field, QStringLiteral("7"));
    QTest::keyClick(&field, Qt::Key_Return);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toDouble(), 7.0);
    QCOMPARE(field.text(), QStringLiteral("7.00"));
}

void tst_LineEditPowerNG::basePowerTypeIsStoredOnly_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("W") << int(Converter::Watt);
    QTest::newRow("mW") << int(Converter::MilliWatt);
    QTest::newRow("uW") << int(Converter::MicroWatt);
    QTest::newRow("nW") << int(Converter::NanoWatt);
}

void tst_LineEditPowerNG::basePowerTypeIsStoredOnly()
{
    QFETCH(int, type);
    LineEditPowerNG field;
    field.setRange(0.0, 10.0);
    field.setValue(2.5);
    QSignalSpy changing(&field, &LineEditPowerNG::valueChanging);
    QSignalSpy changed(&field, &LineEditPowerNG::valueChanged);

    // Each power type is stored and read back, while text, value and range stay as they were and
    // no signal is emitted.
    field.setBasePowerType(Converter::ePwrType(type));
    QCOMPARE(int(field.basePowerType()), type);
    QCOMPARE(field.text(), QStringLiteral("2.50"));
    QCOMPARE(field.value(), 2.5);
    QCOMPARE(field.minimum(), 0.0);
    QCOMPARE(field.maximum(), 10.0);
    QCOMPARE(changing.count() + changed.count(), 0);
}

void tst_LineEditPowerNG::unitLettersCannotBeTyped()
{
    LineEditPowerNG field;
    field.setRange(0.0, 10.0);
    field.selectAll();
    QTest::keyClicks(&field, QStringLiteral("5mW"));
    // Only the 5 gets through; m and W are dropped.
    QCOMPARE(field.text(), QStringLiteral("5"));
}

QTEST_MAIN(tst_LineEditPowerNG)
#include "tst_lineeditpowerng.moc"
