/*
 * Checks the power-unit helpers of Converter against fixed tables. Each of the twelve pwrType
 * values names a unit and a precision, and getPowerType rescales a value into the row that shows
 * it best. It returns the new row and hands back the multiplier, the decimals and the unit through
 * its reference arguments. Rows run in threes per unit (W, mW, uW, then nW), so type/3 picks the
 * unit and type%3+1 the decimals. Two more tests check that the enum is registered with Qt's
 * meta-type system and can travel through a queued signal.
 */
#include "converter.h"

#include <QtCore/QMetaType>
#include <QtTest/QtTest>

class tst_Converter : public QObject
{
    Q_OBJECT

private slots:
    void unitTable_data();
    void unitTable();
    void autoRanging_data();
    void autoRanging();
    void invalidTypeLeavesResultsAlone();
    void inputDecimalsDoNotMatter();
    void registeredAsMetaType();
    void travelsInQueuedConnection();
};

// Sender for the queued-connection test; its signal carries a pwrType by value, which Qt must copy
// through the meta-type system.
class PowerEmitter : public QObject
{
    Q_OBJECT
signals:
    void typeChanged(Converter::pwrType type);
};

void tst_Converter::unitTable_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("unit");
    const char* units[] = {"W", "mW", "uW", "nW"};
    // Twelve rows; for example t=4 gives decimals 4%3+1=2 and unit units[1], "mW".
    for (int t = 0; t < 12; ++t)
        QTest::addRow("%d", t) << t << (t % 3 + 1) << QString::fromLatin1(units[t / 3]);
    // Types past the last row report one decimal and plain W.
    QTest::newRow("12 falls back") << 12 << 1 << "W";
    QTest::newRow("99 falls back") << 99 << 1 << "W";
}

void tst_Converter::unitTable()
{
    QFETCH(int, type);
    QFETCH(int, decimals);
    QFETCH(QString, unit);
    const auto t = static_cast<Converter::pwrType>(type);
    QCOMPARE(Converter::getPowerTypePrecision(t), decimals);
    QCOMPARE(Converter::getPowerTypeStr(t, QStringLiteral("Power ")), "Power " + unit);
    QCOMPARE(Converter::getPowerTypeStr(t, QString()), unit);
}

void tst_Converter::autoRanging_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("shown");

    // Worked examples.
    QTest::newRow("0.5 mW") << 5 << 0.5 << 6 << 1000.0 << "500.0 uW";
    // Type 3 is mW with one decimal; 2500 mW moves to row 2 (W, three decimals) by the factor
    // 0.001, and 2500*0.001 printed with 3 decimals gives 2.500.
    QTest::newRow("2500 mW") << 3 << 2500.0 << 2 << 0.001 << "2.500 W";
    QTest::newRow("0.02 W") << 0 << 0.02 << 4 << 1000.0 << "20.00 mW";
    QTest::newRow("999.95 uW") << 6 << 999.95 << 5 << 0.001 << "1.000 mW";
    // Boundaries.
    QTest::newRow("mW 1000") << 3 << 1000.0 << 2 << 0.001 << "1.000 W";
    // mW moves up only at 1000 itself, while the uW rows below move up for anything above 999.9.
    QTest::newRow("mW 999.999") << 3 << 999.999 << 3 << 1.0 << "1000.0 mW";
    QTest::newRow("uW 999.9 stays") << 6 << 999.9 << 6 << 1.0 << "999.9 uW";
    QTest::newRow("uW just above 999.9") << 6 << 999.90001 << 5 << 0.001 << "1.000 mW";
    QTest::newRow("uW 100") << 6 << 100.0 << 6 << 1.0 << "100.0 uW";
    QTest::newRow("W 1e-8") << 0 << 1e-8 << 10 << 1e9 << "10.00 nW";
    // Below 1e-8 W the nW row with three decimals is chosen, so 0.9e-8*1e9 prints as 9.000.
    QTest::newRow("W below 1e-8") << 0 << 0.9e-8 << 11 << 1e9 << "9.000 nW";
    QTest::newRow("W 1000") << 0 << 1000.0 << 0 << 1.0 << "1000.0 W";
    QTest::newRow("W 12") << 1 << 12.0 << 1 << 1.0 << "12.00 W";
    QTest::newRow("W 5") << 2 << 5.0 << 2 << 1.0 << "5.000 W";
    QTest::newRow("nW 999.9 stays") << 9 << 999.9 << 9 << 1.0 << "999.9 nW";
    QTest::newRow("nW above 999.9") << 9 << 1000.0 << 8 << 0.001 << "1.000 uW";
    QTest::newRow("nW huge") << 11 << 2e11 << 0 << 1e-9 << "200.0 W";
    QTest::newRow("nW 1e9 W,3") << 10 << 5e9 << 2 << 1e-9 << "5.000 W";
    QTest::newRow("uW 5e7") << 7 << 5e7 << 1 << 1e-6 << "50.00 W";
    QTest::newRow("uW 0.05") << 6 << 0.05 << 10 << 1000.0 << "50.00 nW";
    QTest::newRow("mW 0.00005") << 4 << 0.00005 << 10 << 1e6 << "50.00 nW";
    // Zero and negative values end in the last row.
    QTest::newRow("W zero") << 0 << 0.0 << 11 << 1e9 << "0.000 nW";
    // Zero and negatives fall to row 11, so -5 mW is scaled by 1e6 into nW.
    QTest::newRow("mW negative") << 3 << -5.0 << 11 << 1e6 << "-5000000.000 nW";
    QTest::newRow("nW zero") << 9 << 0.0 << 11 << 1.0 << "0.000 nW";
}

void tst_Converter::autoRanging()
{
    QFETCH(int, type);
    QFETCH(double, value);
    QFETCH(int, expected);
    QFETCH(double, factor);
    QFETCH(QString, shown);

    // Seeded with -1 so that a call writing neither output fails the compares below.
    double f = -1;
    int decimals = -1;
    QString unit;
    const auto result =
        Converter::getPowerType(static_cast<Converter::pwrType>(type), value, f, decimals, unit);
    QCOMPARE(int(result), expected);
    QCOMPARE(f, factor);
    // The decimals handed back always match the precision of the returned row, as in the unit
    // table.
    QCOMPARE(decimals, expected % 3 + 1);
    QCOMPARE(QString::number(value * f, 'f', decimals) + ' ' + unit, shown);
}

void tst_Converter::invalidTypeLeavesResultsAlone()
{
    // These are values no valid call would produce, so any write by getPowerType for type 12 would
    // show.
    double factor = 42.0;
    int decimals = 7;
    QString unit = QStringLiteral("untouched");
    const auto result =
        Converter::getPowerType(static_cast<Converter::pwrType>(12), 5.0, factor, decimals, unit);
    QCOMPARE(int(result), 0);
    QCOMPARE(factor, 42.0);
    QCOMPARE(decimals, 7);
    QCOMPARE(unit, QStringLiteral("untouched"));
}

void tst_Converter::inputDecimalsDoNotMatter()
{
    const double values[] = {0.0005, 0.5, 7.0, 120.0, 4500.0, 250000.0};
    for (double v : values) {
        double f3 = 0, f4 = 0, f5 = 0;
        int d3 = 0, d4 = 0, d5 = 0;
        QString u3, u4, u5;
        // mW_1, mW_2 and mW_3 differ only in decimals; the chosen row and the outputs must not
        // depend on which one is passed.
        const auto r3 = Converter::getPowerType(Converter::mW_1, v, f3, d3, u3);
        const auto r4 = Converter::getPowerType(Converter::mW_2, v, f4, d4, u4);
        const auto r5 = Converter::getPowerType(Converter::mW_3, v, f5, d5, u5);
        QCOMPARE(r3, r4);
        QCOMPARE(r4, r5);
        QCOMPARE(f3, f5);
        QCOMPARE(d3, d5);
        QCOMPARE(u3, u5);
    }
}

void tst_Converter::registeredAsMetaType()
{
    // Registered by the library itself, before anything in this test touched the type's id.
    const int byName = QMetaType::type("pwrType");
    QVERIFY(byName != QMetaType::UnknownType);
    QCOMPARE(byName, qMetaTypeId<Converter::pwrType>());
    // The qualified name must resolve to the same id, so either spelling finds the type.
    QCOMPARE(QMetaType::type("Converter::pwrType"), byName);
}

void tst_Converter::travelsInQueuedConnection()
{
    PowerEmitter emitter;
    // Starts at W_1 so that a missed or wrong delivery differs from uW_2.
    Converter::pwrType received = Converter::W_1;
    int calls = 0;
    connect(&emitter, &PowerEmitter::typeChanged, this,
            [&](Converter::pwrType t) {
                received = t;
                ++calls;
            },
            Qt::QueuedConnection);
    // With a queued connection the lambda runs only once control returns to the event loop, which
    // QTRY_COMPARE spins until calls reaches 1.
    emit emitter.typeChanged(Converter::uW_2);
    QTRY_COMPARE(calls, 1);
    QCOMPARE(received, Converter::uW_2);
}

// A core application suffices here; the queued connection needs only its event loop.
QTEST_GUILESS_MAIN(tst_Converter)
#include "tst_converter.moc"
