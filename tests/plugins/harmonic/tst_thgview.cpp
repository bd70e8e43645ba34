/*
 * Tests a harmonic-module view by calling its setter slots and checking the labels, widgets and
 * signals that result, with no device behind it. The constructor flag picks one of two editions,
 * and the edition word has to appear in the captions. Where the view asks for the laser to change
 * state, the tests connect a lambda to setEmissionState that reports the new state straight back
 * through setEmission. This lets the view continue at once instead of waiting for a device. Before
 * any action that opens a modal question, onNextModal is armed with a handler that answers it.
 */
#include "viewdriver.h"
#include "thgview.h"

#include "combobox.h"
#include "comboslider.h"
#include "harmonicprogressticker.h"

#include <QDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

// The THG and FHG module view driven through its slots, watched through its signals.
class TestTHGView : public QObject
{
    Q_OBJECT

private slots:
    void captionsOfBothEditions_data();
    void captionsOfBothEditions();
    void wavelengthPicks_data();
    void wavelengthPicks();
    void selectorReportShowsOnlyItsPowerRow();
    void storeRowNeedsFeatureOnAndOffered();
    void spotMoveWithEmissionOnWaitsForStopBeforeSwitchingBackOn();
    void formats();
};

// One row per edition, so a single test body covers both; the word is what the edition's captions
// must carry.
void TestTHGView::captionsOfBothEditions_data()
{
    QTest::addColumn<bool>("fhg");
    QTest::addColumn<QString>("word");
    QTest::newRow("THG") << false << QStringLiteral("THG");
    QTest::newRow("FHG") << true << QStringLiteral("FHG");
}

void TestTHGView::captionsOfBothEditions()
{
    QFETCH(bool, fhg);
    QFETCH(QString, word);
    THGView view(fhg);
    // The small header puts the edition word above "module" on a second line.
    QCOMPARE(view.tinyHeaderLabel()->text(), word + QStringLiteral("\nmodule"));
    QStringList texts;
    for (QLabel* label : view.findChildren<QLabel*>())
        texts << label->text();
    QVERIFY(texts.contains(QStringLiteral("Measured %1 oven temperature").arg(word)));
    QVERIFY(texts.contains(QStringLiteral("%1 crystal spot selection").arg(word)));
    // The SHG oven caption and the switching caption are the same in both editions.
    QVERIFY(texts.contains(QStringLiteral("Measured SHG oven temperature")));
    QVERIFY(texts.contains(QStringLiteral("Dynamic Wl. Switching")));
    auto* selector = part<ComboBox>(view, "wavelengthCombo");
    QCOMPARE(selector->count(), 4);
    QCOMPARE(selector->itemText(0), QStringLiteral("IR"));
    QCOMPARE(selector->itemText(3), QStringLiteral("DUV"));
    // The dynamic-switching parts and the laser power group start hidden in either edition; a
    // failure prints the name of the part.
    for (const char* hidden : {"dwlsControlRow", "laserPowerGroup", "dwlsTable", "dwlsHeading", "dwlsRadioRow"})
        QVERIFY2(part<QWidget>(view, hidden)->isHidden(), hidden);
    QVERIFY(!part<QWidget>(view, "ovenModeRow")->isHidden());
    // With no reading yet, the first output power label shows question marks.
    QCOMPARE(part<QLabel>(view, "outputPowerLabel0")->text(), QStringLiteral("???"));
}

void TestTHGView::wavelengthPicks_data()
{
    QTest::addColumn<bool>("emission");
    QTest::addColumn<bool>("switching");
    QTest::addColumn<QString>("answer"); // empty: no question expected
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<int>("shown");
    // With emission off, or with dynamic switching on, the pick goes straight out and no question
    // is asked.
    QTest::newRow("emission off") << false << false << QString() << QStringList{"wavelength 2"} << 2;
    QTest::newRow("switching on") << true << true << QString() << QStringList{"wavelength 2"} << 2;
    // Cancelling sends nothing, and both the selector and the view go back to index 1, the index
    // set before the pick.
    QTest::newRow("cancelled") << true << false << QStringLiteral("Cancel") << QStringList() << 1;
    // Accepting the question asks for emission off first, and only then reports the new index.
    QTest::newRow("ok, laser goes off") << true << false << QStringLiteral("OK")
                                        << QStringList{"emission 0", "wavelength 2"} << 2;
}

void TestTHGView::wavelengthPicks()
{
    QFETCH(bool, emission);
    QFETCH(bool, switching);
    QFETCH(QString, answer);
    QFETCH(QStringList, sent);
    QFETCH(int, shown);
    THGView view;
    view.show();
    QStringList got;
    // Stands in for the laser by recording each request; an off request is answered at once so
    // that the view can carry on with the pick.
    connect(&view, &THGView::setEmissionState, &view, [&](bool on) {
        got << QStringLiteral("emission %1").arg(on);
        if (!on) // the laser answers at once
            view.setEmission(false);
    });
    connect(&view, &THGView::wavelengthSelectorComboChanged, &view,
            [&](int index) { got << QStringLiteral("wavelength %1").arg(index); });
    // The index, emission and feature state are all set before the pick, because the view decides
    // from them whether to ask.
    view.setWavelengthSelectorCombo(1);
    view.setEmission(emission);
    view.setDynamicWavelengthFeature(switching ? 1 : 0);
    bool asked = false;
    // The handler is armed before the pick because the question blocks inside checkCurrentIndex
    // until it is answered.
    if (!answer.isEmpty())
        onNextModal([&](QWidget* window) {
            asked = true;
            clickButton(window, answer);
        });
    // Acts as a user picking index 2.
    part<ComboBox>(view, "wavelengthCombo")->checkCurrentIndex(2);
    QCOMPARE(asked, !answer.isEmpty());
    QCOMPARE(got, sent);
    QCOMPARE(part<ComboBox>(view, "wavelengthCombo")->currentIndex(), shown);
    // The index the view keeps must match what the selector shows.
    QCOMPARE(view.currentWavelengthIndex(), shown);
}

void TestTHGView::selectorReportShowsOnlyItsPowerRow()
{
    THGView view;
    QSignalSpy picked(&view, &THGView::wavelengthSelectorComboChanged);
    // A report from the device shows only the power row of the reported output, row 3, and is not
    // echoed back as a pick signal.
    view.setWavelengthSelectorCombo(3);
    for (int row = 0; row < 4; ++row)
        QCOMPARE(part<QWidget>(view, qPrintable(QStringLiteral("controlPowerRow%1").arg(row)))->isHidden(), row != 3);
    // Index 7 has no output row, so the rows keep their current visibility.
    view.setWavelengthSelectorCombo(7); // no output: the rows stay
    QVERIFY(!part<QWidget>(view, "controlPowerRow3")->isHidden());
    QVERIFY(picked.isEmpty());
}

void TestTHGView::storeRowNeedsFeatureOnAndOffered()
{
    THGView view;
    QSignalSpy stored(&view, &THGView::dynamicWLS_SaveSetpoint);
    QWidget* row = part<QWidget>(view, "dwlsControlRow");
    // Turning the feature on checks the enable radio, but the store row stays hidden until the
    // feature is offered.
    view.setDynamicWavelengthFeature(1);
    QVERIFY(row->isHidden());
    QVERIFY(part<QAbstractButton>(view, "enableRadio")->isChecked());
    view.setDynamicWavelengthFeatureVisibility(true);
    QVERIFY(!row->isHidden());
    QVERIFY(!part<QWidget>(view, "dwlsTable")->isHidden());
    // Turning the feature off hides the row again, even while it is offered.
    view.setDynamicWavelengthFeature(0);
    QVERIFY(row->isHidden());
    view.setDynamicWavelengthFeature(1);
    // With the feature on and offered, one click on save gives exactly one save signal.
    part<QAbstractButton>(view, "dwlsSaveButton")->click();
    QCOMPARE(stored.count(), 1);
}

void TestTHGView::spotMoveWithEmissionOnWaitsForStopBeforeSwitchingBackOn()
{
    THGView view;
    view.show();
    QStringList got;
    // Echoes each emission request back, so the view sees the laser follow at once.
    connect(&view, &THGView::setEmissionState, &view, [&](bool on) {
        got << QStringLiteral("emission %1").arg(on);
        view.setEmission(on);
    });
    // Reports the crystal as moving as soon as a spot is asked for, so the view has to wait for
    // the move to end.
    connect(&view, &THGView::crystalSpotSliderChanged, &view, [&](double spot) {
        got << QStringLiteral("spot %1").arg(spot);
        view.setCrystalMovingStatus(true);
    });
    view.setCrystalPositionRange(1, 6);
    view.setCrystalPosition(3);
    view.setEmission(true);
    // The wait window is modal. The handler checks that it is the view's own wait window, then
    // ends the move, which lets the view switch emission back on.
    onNextModal([&](QWidget* window) {
        QCOMPARE(window, view.crystalSpotWaitWindow());
        view.setCrystalMovingStatus(false);
    });
    // Emitting the slider's signal directly stands in for a drag to 6, the top of the range 1 to
    // 6.
    emit part<ComboSlider>(view, "crystalSlider")->valueChanged(6);
    // Emission goes off before the move and comes back on only after the move has stopped.
    QCOMPARE(got, (QStringList{"emission 0", "spot 6", "emission 1"}));
}

void TestTHGView::formats()
{
    THGView view;
    view.setMeasuredLaserPower(2.4, 5);
    // This label uses two decimals and a space before the unit; the control row uses three
    // decimals and no space.
    QCOMPARE(part<QLabel>(view, "measuredLaserPowerLabel")->text(), QStringLiteral("2.40 W"));
    view.setPowerMeasuredIR_W(2.4);
    QCOMPARE(part<QLabel>(view, "controlPowerLabel0")->text(), QStringLiteral("2.400W"));
    view.setDynamicWLS_UV_W(0.5);
    view.setDynamicWLS_UV_Percent(12);
    QCOMPARE(part<QLabel>(view, "dwlsWatt2")->text(), QStringLiteral("0.50W"));
    QCOMPARE(part<QLabel>(view, "dwlsPercent2")->text(), QStringLiteral("12.00%"));
    // Runtimes are given in seconds and shown in whole hours, cut down rather than rounded: 7199 s
    // is 1.9997 h and shows as 1, and 36000 s shows as 10.
    view.setCrystalMaxRuntime(36000);
    view.setCrystalCurRuntime(7199);
    QCOMPARE(part<QLabel>(view, "crystalRunLabel")->text(), QStringLiteral("1 hours of 10"));
    view.setHumidityMonitor(45);
    QCOMPARE(part<QLabel>(view, "humidityLabel")->text(), QStringLiteral("45%"));
    view.setOven2TempActual(41.54);
    // One decimal: 41.54 shows as 41.5.
    QCOMPARE(part<QLabel>(view, "oven2Label")->text(), QStringLiteral("41.5°C"));
}

QTEST_MAIN(TestTHGView)
#include "tst_thgview.moc"
