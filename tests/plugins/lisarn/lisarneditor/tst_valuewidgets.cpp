// The value and preset rows of the editor window's docks.
#include "presetwidget.h"
#include "valuewidget.h"

#include <QLabel>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {
const float kNaN = std::numeric_limits<float>::quiet_NaN();
}

// Each slot builds its own rows. A ValueWidget takes a name and a decimals count. A PresetWidget
// takes a name and three decimals counts, which the cases below show to be for wavelength,
// bandwidth and power in that order.
class TestValueWidgets : public QObject
{
    Q_OBJECT

private slots:
    void newRowsShowDashesWhateverTheyAreFed();
    void connectedValueRow_data();
    void connectedValueRow();
    void connectedPresetRow_data();
    void connectedPresetRow();
    void disconnectReturnsToDashes();
    void namesAndStyles();
};

// A new row starts disconnected and shows "---" in every value label. Values fed before
// setValueState(true) are dropped rather than kept for later.
void TestValueWidgets::newRowsShowDashesWhateverTheyAreFed()
{
    ValueWidget value(QStringLiteral("VAR1"), 3);
    PresetWidget preset(QStringLiteral("PRESET1"), 1, 1, 6);
    QCOMPARE(value.valueText(), QStringLiteral("---"));
    QCOMPARE(preset.wavelengthText(), QStringLiteral("---"));
    // Both setters are called while disconnected, so the dashes must survive them.
    value.setValue(12.5f);
    preset.setValues(500, 20, 1);
    QCOMPARE(value.valueText(), QStringLiteral("---"));
    for (const QString& text : {preset.wavelengthText(), preset.bandwidthText(), preset.powerText()})
        QCOMPARE(text, QStringLiteral("---"));
    // Becoming connected changes no text until the next value.
    value.setValueState(true);
    QCOMPARE(value.valueText(), QStringLiteral("---"));
    value.setValue(12.5f);
    // Three decimals come from the constructor argument 3: 12.5 becomes "12.500".
    QCOMPARE(value.valueText(), QStringLiteral("12.500"));
}

// Each case gives the decimals count, the value fed and the exact text expected. NaN shows "..."
// instead of digits, and 12.34 at one decimal rounds to "12.3".
void TestValueWidgets::connectedValueRow_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("zero") << 1 << 0.0f << "0.0";
    QTest::newRow("nan") << 1 << kNaN << "...";
    QTest::newRow("rounded") << 1 << 12.34f << "12.3";
    QTest::newRow("no decimals") << 0 << 2.0f << "2";
    QTest::newRow("three decimals") << 3 << -1.5f << "-1.500";
}

void TestValueWidgets::connectedValueRow()
{
    QFETCH(int, decimals);
    QFETCH(float, value);
    QFETCH(QString, shown);
    ValueWidget row(QStringLiteral("Wavelength"), decimals);
    // Connecting first is required; without it the text stays "---", as the first test shows.
    row.setValueState(true);
    row.setValue(value);
    QCOMPARE(row.valueText(), shown);
}

// Zero wavelength and zero bandwidth show "...", but zero power is printed with its six decimals.
// A NaN power also shows "...".
void TestValueWidgets::connectedPresetRow_data()
{
    QTest::addColumn<float>("wavelength");
    QTest::addColumn<float>("bandwidth");
    QTest::addColumn<float>("power");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("values") << 532.04f << 10.0f << 0.25f << QStringList{"532.0", "10.0", "0.250000"};
    QTest::newRow("zero wavelength and bandwidth") << 0.0f << 0.0f << 0.0f << QStringList{"...", "...", "0.000000"};
    QTest::newRow("nan power") << 500.0f << 5.0f << kNaN << QStringList{"500.0", "5.0", "..."};
}

void TestValueWidgets::connectedPresetRow()
{
    QFETCH(float, wavelength);
    QFETCH(float, bandwidth);
    QFETCH(float, power);
    QFETCH(QStringList, shown);
    PresetWidget row(QStringLiteral("PRESET3"), 1, 1, 6);
    row.setValueState(true);
    row.setValues(wavelength, bandwidth, power);
    QCOMPARE((QStringList{row.wavelengthText(), row.bandwidthText(), row.powerText()}), shown);
}

// Disconnecting is the reverse of connecting: the dashes come back at once, without waiting for a
// new value.
void TestValueWidgets::disconnectReturnsToDashes()
{
    ValueWidget value(QStringLiteral("DELAY"), 3);
    PresetWidget preset(QStringLiteral("PRESET2"), 1, 1, 6);
    value.setValueState(true);
    preset.setValueState(true);
    value.setValue(1);
    preset.setValues(1, 2, 3);
    value.setValueState(false);
    preset.setValueState(false);
    QCOMPARE(value.valueText(), QStringLiteral("---"));
    QCOMPARE((QStringList{preset.wavelengthText(), preset.bandwidthText(), preset.powerText()}),
             (QStringList{"---", "---", "---"}));
}

// findChildren lists child labels in creation order, so the expected style lists also fix the
// order of the labels. The "style" dynamic property is read from each label.
void TestValueWidgets::namesAndStyles()
{
    ValueWidget value(QStringLiteral("VAR7"), 3);
    PresetWidget preset(QStringLiteral("PRESET7"), 1, 1, 6);
    value.setValueState(true);
    // A value is set only so the row has content; the name label must be unaffected.
    value.setValue(3);
    QCOMPARE(value.nameText(), QStringLiteral("VAR7"));
    QCOMPARE(preset.nameText(), QStringLiteral("PRESET7"));
    QStringList styles;
    for (const QLabel* label : preset.findChildren<QLabel*>())
        styles.append(label->property("style").toString());
    QCOMPARE(styles, (QStringList{"preset_name", "preset_wavelength", "preset_bandwidth", "preset_power"}));
    // The tooltip sits on the first label, the name label, and embeds the preset's name after "#".
    QCOMPARE(preset.findChildren<QLabel*>().at(0)->toolTip(),
             QStringLiteral("Filter preset #PRESET7 - Wavelength in nm - Bandwidth in nm - Power in mW"));
    styles.clear();
    for (const QLabel* label : value.findChildren<QLabel*>())
        styles.append(label->property("style").toString());
    QCOMPARE(styles, (QStringList{"value_name", "value_value"}));
}

QTEST_MAIN(TestValueWidgets)
#include "tst_valuewidgets.moc"
