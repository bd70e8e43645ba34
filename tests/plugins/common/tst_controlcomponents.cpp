/*
 * Checks the panel building blocks that a ControlComponentCaptionsAndValues grid adds row by row:
 * caption-and-value rows, caption-and-combo rows, caption-and-slider rows and titles. The tests
 * cover how values are shown, which number a chooser reports, how unit codes map to unit text, how
 * hiding a row acts on its widgets, and which style name ("type" property) each label gets. They
 * also check the grid position of each widget, for the plain style, the panel style
 * (ControlComponentStylesPanel) and the Gateway variant. Each test builds a host widget, hands it
 * a fresh grid as its layout, and adds rows through the grid.
 */
#include "combobox.h"
#include "comboslider.h"
#include "combosliderunit.h"
#include "controlcomponentcaptionandcombobox.h"
#include "controlcomponentcaptionandslider.h"
#include "controlcomponentcaptionandvalue.h"
#include "controlcomponentcaptionsandvalues.h"
#include "controlcomponentslider.h"
#include "controlcomponenttitle.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

class TestControlComponents : public QObject
{
    Q_OBJECT

private slots:
    void floatAndVersionValues_data();
    void floatAndVersionValues();
    void comboItemsWithoutValuesCountFromZero();
    void comboItemsWithDeviceValues();
    void parameterSetUnits_data();
    void parameterSetUnits();
    void rowVisibility();
    void panelStylesAndPlacement();
    void standAloneSlider();
    void gatewayVariant_data();
    void gatewayVariant();
};

void TestControlComponents::floatAndVersionValues_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("unit") << "W" << 2 << 3.14159 << "3.14 W";
    QTest::newRow("no unit") << "" << 2 << 3.14159 << "3.14";
    QTest::newRow("no decimals") << "%" << 0 << 45.6 << "46 %";
}

void TestControlComponents::floatAndVersionValues()
{
    QFETCH(QString, unit);
    QFETCH(int, decimals);
    QFETCH(double, value);
    QFETCH(QString, text);
    QWidget host;
    // The 25 passed here reappears in gatewayVariant as the left and right contents margins.
    auto* grid = new ControlComponentCaptionsAndValues(&host, 25);
    host.setLayout(grid);
    // The unit is passed as a C string pointer into unitBytes, which stays alive for the whole
    // call. An empty unit is passed as null rather than "".
    const QByteArray unitBytes = unit.toUtf8();
    auto* row = grid->addCaptionAndValue("Power", "---", unit.isEmpty() ? nullptr : unitBytes.constData());
    QCOMPARE(row->valueLabel()->text(), QStringLiteral("---"));
    row->setDecimals(decimals)->slotSetFloatValue(value);
    // The value shows with the given number of decimals and rounds, for example 45.6 with 0
    // decimals gives 46. The unit, when there is one, follows after a space.
    QCOMPARE(row->valueLabel()->text(), text);

    row->slotSetU16VersionValue(0x0105);
    QCOMPARE(row->valueLabel()->text(), QStringLiteral("1.5"));
    // The high byte is the major part and the low byte the minor part in decimal, so 0x020A shows
    // as 2.10 and 0x0105 as 1.5.
    row->slotSetU16VersionValue(0x020A);
    QCOMPARE(row->valueLabel()->text(), QStringLiteral("2.10"));
    row->slotSetStringValue(QStringLiteral("as it is"));
    QCOMPARE(row->valueLabel()->text(), QStringLiteral("as it is"));
}

void TestControlComponents::comboItemsWithoutValuesCountFromZero()
{
    QWidget host;
    auto* grid = new ControlComponentCaptionsAndValues(&host, 25);
    host.setLayout(grid);
    auto* row = grid->addCaptionAndComboBox("Power Control");
    row->addItem("Internal");
    row->addItem("External");
    QSignalSpy picked(row, &ControlComponentCaptionAndComboBox::signalIndexChanged);
    // With no values given, items are numbered from 0, so 1 picks "External". Setting the index
    // from code sends no signalIndexChanged, which the count of 0 below confirms.
    row->slotSetIndex(1);
    QCOMPARE(row->combo()->text(), QStringLiteral("External"));
    row->slotSetIndex(5); // unknown value: the first item shows
    QCOMPARE(row->combo()->text(), QStringLiteral("Internal"));
    QCOMPARE(picked.count(), 0);
    // Only a pick through the chooser itself emits, carrying the item's number.
    row->combo()->checkCurrentIndex(1);
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked.at(0).at(0).toInt(), 1);
}

void TestControlComponents::comboItemsWithDeviceValues()
{
    QWidget host;
    auto* grid = new ControlComponentCaptionsAndValues(&host, 25);
    host.setLayout(grid);
    auto* row = grid->addCaptionAndComboBox("Gate");
    row->addItem("Off", 3);
    row->addItem("On", 7);
    QSignalSpy picked(row, &ControlComponentCaptionAndComboBox::signalIndexChanged);
    row->combo()->checkCurrentIndex(1);
    QCOMPARE(picked.count(), 1);
    // With device values the signal carries the item's value (7), not its position (1).
    QCOMPARE(picked.at(0).at(0).toInt(), 7);
    // slotSetIndex takes a device value rather than a position: 3 selects "Off". The spy count
    // stays at 1, so setting from code is silent here too.
    row->slotSetIndex(3);
    QCOMPARE(row->combo()->text(), QStringLiteral("Off"));
    QCOMPARE(row->currentValue(), 3);
    QCOMPARE(picked.count(), 1);
    QCOMPARE(row->combo()->property("type").toString(), QStringLiteral("label"));
}

void TestControlComponents::parameterSetUnits_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("unit");
    // Code -1 keeps the unit the slider was built with. Codes outside 0 to 20 show "?".
    QTest::newRow("-1 keeps") << -1 << "kHz";
    QTest::newRow("0 none") << 0 << "";
    QTest::newRow("3 micro amps") << 3 << QStringLiteral("\u00B5A");
    QTest::newRow("10 W") << 10 << "W";
    QTest::newRow("13 d°C") << 13 << QStringLiteral("d°C");
    QTest::newRow("18 per mille") << 18 << QStringLiteral("\u2030");
    QTest::newRow("20 dmA") << 20 << "dmA";
    QTest::newRow("21 unknown") << 21 << "?";
    QTest::newRow("25 unknown") << 25 << "?";
    QTest::newRow("-2 unknown") << -2 << "?";
}

void TestControlComponents::parameterSetUnits()
{
    QFETCH(int, code);
    QFETCH(QString, unit);
    QWidget host;
    auto* grid = new ControlComponentCaptionsAndValues(&host, 25);
    host.setLayout(grid);
    auto* row = grid->addCaptionAndSlider("Repetition rate", ScaleSlider::Linear, "kHz", 0, 100, 1);
    // Only the unit code and the first two numbers (the minimum and maximum) are checked here. The
    // step tick count is expected to be 10.
    row->slotSetParameterSet(code, 10.0, 40.0, 25.0, 30.0);
    QCOMPARE(row->unit->text(), unit);
    QCOMPARE(row->unit->minValue(), 10.0);
    QCOMPARE(row->unit->maxValue(), 40.0);
    QCOMPARE(row->unit->maxStepTicks(), 10);
}

void TestControlComponents::rowVisibility()
{
    QWidget host;
    auto* grid = new ControlComponentCaptionsAndValues(&host, 25);
    host.setLayout(grid);
    auto* value = grid->addCaptionAndValue("Current", "", "A");
    auto* combo = grid->addCaptionAndComboBox("Trigger");
    auto* slider = grid->addCaptionAndSlider("Rate", ScaleSlider::Linear, "kHz", 0, 100, 1);
    host.show();

    // Hiding a value row hides only its caption, and the value label stays visible.
    value->setVisible(false);
    QVERIFY(!value->captionLabel()->isVisible());
    QVERIFY(value->valueLabel()->isVisible());
    combo->setVisible(false);
    QVERIFY(!combo->captionLabel()->isVisible());
    QVERIFY(!combo->combo()->isVisible());
    slider->setVisible(false);
    QVERIFY(!slider->slider->isVisible());
    // slotSetVisible(true) shows the slider again after setVisible(false) hid it.
    slider->slotSetVisible(true);
    QVERIFY(slider->slider->isVisible());
    // A slider row's own caption is empty: it is the scale's title and never placed.
    QVERIFY(slider->captionLabel()->text().isEmpty());
    QVERIFY(!slider->captionLabel()->parent());
}

void TestControlComponents::panelStylesAndPlacement()
{
    QWidget host;
    auto* grid = new ControlComponentCaptionsAndValues(&host, 25, new ControlComponentStylesPanel);
    host.setLayout(grid);
    auto* title = grid->addTitle("Measurements");
    auto* value = grid->addCaptionAndValue("Current", "?", "A");
    auto* empty = grid->addTitle("");
    auto* slider = grid->addCaptionAndSlider("Rate", ScaleSlider::Linear, "kHz", 0, 100, 1);
    grid->addSpacer();
    // With the styles panel, titles get "panel-label" and both labels of a value row get
    // "panel-text". The plain grid below gets "title" and "label" instead.
    QCOMPARE(title->captionLabel()->property("type").toString(), QStringLiteral("panel-label"));
    QCOMPARE(value->captionLabel()->property("type").toString(), QStringLiteral("panel-text"));
    QCOMPARE(value->valueLabel()->property("type").toString(), QStringLiteral("panel-text"));
    QVERIFY(!empty->captionLabel()->parent()); // an empty title places nothing
    // The grid's rows() reports 4 after four add calls and one spacer.
    QCOMPARE(grid->rows().size(), 4);

    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(grid->indexOf(value->valueLabel()), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(column, 1);
    // The value label sits in column 1, aligned right, next to its caption in column 0.
    QVERIFY(grid->itemAtPosition(row, 1)->alignment() & Qt::AlignRight);
    grid->getItemPosition(grid->indexOf(slider->slider), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(column, 0);
    // A slider spans both columns from column 0, because its caption is never placed as a label.
    QCOMPARE(columnSpan, 2);
    // addSpacer leaves a stretch factor of 1 on the grid's last row.
    QCOMPARE(grid->rowStretch(grid->rowCount() - 1), 1);

    QWidget plain;
    auto* plainGrid = new ControlComponentCaptionsAndValues(&plain, 25);
    plain.setLayout(plainGrid);
    QCOMPARE(plainGrid->addTitle("T")->captionLabel()->property("type").toString(), QStringLiteral("title"));
    QCOMPARE(plainGrid->addCaptionAndValue("C", "", nullptr)->captionLabel()->property("type").toString(),
             QStringLiteral("label"));
}

void TestControlComponents::standAloneSlider()
{
    ControlComponentSlider slider(25, nullptr, "Drive current", "%", 0.0, 100.0, 1);
    // A slider built on its own, outside a grid, carries the "light-grey" colour property.
    QCOMPARE(slider.property("widget-color").toString(), QStringLiteral("light-grey"));
    // Code 17 and the -1 call both expect "%", the unit the slider was built with. Neither check
    // can tell a mapped unit apart from a kept one.
    slider.slotSetParameterSet(17, 5.0, 95.0, 0, 0);
    QCOMPARE(slider.unit()->text(), QStringLiteral("%"));
    QCOMPARE(slider.unit()->minValue(), 5.0);
    slider.slotSetParameterSet(-1, 0.0, 50.0, 0, 0);
    QCOMPARE(slider.unit()->text(), QStringLiteral("%"));
    QCOMPARE(slider.unit()->maxValue(), 50.0);
}

void TestControlComponents::gatewayVariant_data()
{
    QTest::addColumn<bool>("panel");
    QTest::addColumn<QString>("valueStyle");
    QTest::addColumn<QString>("titleStyle");
    QTest::newRow("plain") << false << "heading" << "title";
    QTest::newRow("panel") << true << "panel-text" << "panel-label";
}

void TestControlComponents::gatewayVariant()
{
    QFETCH(bool, panel);
    QFETCH(QString, valueStyle);
    QFETCH(QString, titleStyle);
    QWidget host;
    auto* grid = new ControlComponentCaptionsAndValues(&host, 25, panel ? new ControlComponentStylesPanel : nullptr,
                                                       ControlComponentCaptionsAndValues::Variant::Gateway);
    host.setLayout(grid);
    // The Gateway variant keeps 25 on the left and right and none on the top and bottom.
    QCOMPARE(grid->contentsMargins(), QMargins(25, 0, 25, 0));
    QCOMPARE(grid->addTitle("Runtime")->captionLabel()->property("type").toString(), titleStyle);
    auto* value = grid->addCaptionAndValue("Operation time", "?", "h");
    // In the plain Gateway variant both labels of a value row are styled "heading". With the
    // panel, both are "panel-text".
    QCOMPARE(value->captionLabel()->property("type").toString(), valueStyle);
    QCOMPARE(value->valueLabel()->property("type").toString(), valueStyle);

    // An empty caption still takes column 0; the value stays in column 1.
    auto* unnamed = grid->addCaptionAndValue("", "", "");
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(grid->indexOf(unnamed->captionLabel()), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(column, 0);
    grid->getItemPosition(grid->indexOf(unnamed->valueLabel()), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(column, 1);
    // The value label takes only column 1 and does not spread over the empty caption's column.
    QCOMPARE(columnSpan, 1);
}

QTEST_MAIN(TestControlComponents)
#include "tst_controlcomponents.moc"
