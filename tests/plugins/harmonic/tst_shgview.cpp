/*
 * Checks SHGView from outside, through named child widgets and its slots and signals. Module-side
 * setters fill labels, lamps, the combo and the slider without emitting anything. User actions on
 * the combo, slider, check boxes and oven button emit the matching signal. A wavelength pick is
 * taken only after a confirmation dialog is answered OK. The extension reaches slots and signals
 * by signature text, so those exact signatures are checked too. The viewdriver helpers find parts
 * by object name and answer the next modal window.
 */
#include "viewdriver.h"
#include "shgview.h"

#include "combobox.h"
#include "comboslider.h"
#include "indicator.h"
#include "indicatorbutton.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>

class TestSHGView : public QObject
{
    Q_OBJECT

private slots:
    void valuesAreFormattedWithTheirUnits_data();
    void valuesAreFormattedWithTheirUnits();
    void placeholdersBeforeTheFirstValues();
    void wavelengthChangeNeedsConfirmation();
    void wavelengthReportNeverAsks();
    void setpointRangeReappliesRememberedSetpoint();
    void viewChoicesShowAndHideBlocksWithoutEcho();
    void lampsAndOvenButton();
    void slotsAndSignalsReachableBySignature();
};

// Each row gives a slot called by name, the value passed, the object name of the label and the
// text it must show. Power shows two decimals ("1.50 W"). The oven shows one decimal, built here
// with QString::number so that the expected text uses the same rounding. Humidity has no decimals,
// so 42.6 rounds to "43%".
void TestSHGView::valuesAreFormattedWithTheirUnits_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<QString>("text");
    QTest::newRow("power") << QByteArray("setSHGPowerMonitorValue") << 1.5 << QByteArray("powerLabel") << "1.50 W";
    QTest::newRow("oven") << QByteArray("setOvenTempActual") << 35.25 << QByteArray("ovenTempLabel")
                          << QString::number(35.25, 'f', 1) + QStringLiteral(" °C");
    QTest::newRow("oven negative") << QByteArray("setOvenTempActual") << -4.0 << QByteArray("ovenTempLabel") << "-4.0 °C";
    QTest::newRow("humidity rounds") << QByteArray("setSHGHumidityMonitorValue") << 42.6 << QByteArray("humidityLabel") << "43%";
}

void TestSHGView::valuesAreFormattedWithTheirUnits()
{
    QFETCH(QByteArray, slot);
    QFETCH(double, value);
    QFETCH(QByteArray, label);
    QFETCH(QString, text);
    SHGView view;
    // invokeMethod returns false when no slot with that name takes a double, so a renamed slot
    // fails here rather than the label check.
    QVERIFY(QMetaObject::invokeMethod(&view, slot.constData(), Q_ARG(double, value)));
    QCOMPARE(part<QLabel>(view, label.constData())->text(), text);
}

void TestSHGView::placeholdersBeforeTheFirstValues()
{
    SHGView view;
    // Before any value arrives, the labels hold only their units.
    QCOMPARE(part<QLabel>(view, "powerLabel")->text(), QStringLiteral("mW"));
    QCOMPARE(part<QLabel>(view, "ovenTempLabel")->text(), QStringLiteral("°C"));
    QCOMPARE(view.tinyHeaderLabel()->text(), QStringLiteral("SHG\nmodule"));
    view.setAddress(23);
    QCOMPARE(view.headerLabel()->text(), QStringLiteral("23"));
}

void TestSHGView::wavelengthChangeNeedsConfirmation()
{
    SHGView view;
    view.show();
    auto* combo = part<ComboBox>(view, "wavelengthCombo");
    QSignalSpy changed(&view, &SHGView::wavelengthChanged);

    QString question;
    onNextModal([&question](QWidget* window) {
        if (auto* box = qobject_cast<QMessageBox*>(window))
            question = box->windowTitle() + QLatin1Char('|') + box->text();
        clickButton(window, QStringLiteral("Cancel"));
    });
    // Cancel leaves everything as accepted before: the combo returns to 0, the accepted index
    // stays 0 and no signal leaves.
    combo->checkCurrentIndex(1); // the user picks "Green"
    // The question is compared exactly, including its typographic quote marks around OK.
    QCOMPARE(question, QStringLiteral("Attention|Turn the laser power off and open the output shutter, "
                                      "then press \u2018OK\u2019"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(view.acceptedWavelengthIndex(), 0);

    // After OK the pick becomes the accepted index and is emitted once, with the new index 1.
    answerNextModal(QStringLiteral("OK"));
    combo->checkCurrentIndex(1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 1);
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(view.acceptedWavelengthIndex(), 1);
}

void TestSHGView::wavelengthReportNeverAsks()
{
    SHGView view;
    view.show();
    QSignalSpy changed(&view, &SHGView::wavelengthChanged);
    // A wavelength reported by the module moves the combo and the accepted index directly, with no
    // question and no signal.
    view.setWavelength(1);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(part<ComboBox>(view, "wavelengthCombo")->currentIndex(), 1);
    QCOMPARE(view.acceptedWavelengthIndex(), 1);
    QCOMPARE(changed.count(), 0);

    // A report during the question wins: Cancel restores the reported index.
    onNextModal([&view](QWidget* window) {
        // The module reports index 0 while the user is being asked about index 0. After Cancel the
        // combo shows the reported 0, not the 1 that was accepted before, and nothing is emitted.
        view.setWavelength(0);
        clickButton(window, QStringLiteral("Cancel"));
    });
    part<ComboBox>(view, "wavelengthCombo")->checkCurrentIndex(0);
    QCOMPARE(part<ComboBox>(view, "wavelengthCombo")->currentIndex(), 0);
    QCOMPARE(changed.count(), 0);
}

void TestSHGView::setpointRangeReappliesRememberedSetpoint()
{
    SHGView view;
    auto* slider = part<ComboSlider>(view, "setpointSlider");
    QSignalSpy changed(&view, &SHGView::ovenTempSetpointChanged);

    // Before any set point the remembered one is 0.0.
    view.setOvenTempSetpointRange(-10.0, 50.0);
    // The default remembered set point of 0.0 lies inside -10..50, so the slider shows it as is.
    QCOMPARE(slider->value(), 0.0);

    view.setOvenTempSetpoint(45.0);
    QCOMPARE(view.rememberedSetpoint(), 45.0);
    view.setOvenTempSetpointRange(40.0, 60.0);
    QCOMPARE(slider->value(), 45.0);
    // The remembered 45.0 is clamped for display only, to 30.0 for the range 10..30. A later wider
    // range would show 45.0 again, because the remembered value is untouched.
    view.setOvenTempSetpointRange(10.0, 30.0); // outside: shown at the nearer end
    QCOMPARE(slider->value(), 30.0);
    QCOMPARE(view.rememberedSetpoint(), 45.0);
    QCOMPARE(changed.count(), 0);

    // The user's choice leaves as the slider's accepted value.
    emit slider->valueChanged(25.5);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toDouble(), 25.5);
}

void TestSHGView::viewChoicesShowAndHideBlocksWithoutEcho()
{
    SHGView view;
    view.show();
    QSignalSpy systemInfo(&view, &SHGView::systemInfoViewChanged);
    QSignalSpy humidity(&view, &SHGView::humidityViewChanged);
    auto* measurements = part<QWidget>(view, "measurementsBlock");
    auto* humidityRow = part<QWidget>(view, "humidityRow");

    // Turning the humidity view off hides both the measurements block and the humidity row, and
    // unticks the box without emitting humidityViewChanged.
    view.setHumidityView(false);
    QVERIFY(!measurements->isVisibleTo(&view));
    QVERIFY(!humidityRow->isVisibleTo(&view));
    QVERIFY(!part<QCheckBox>(view, "humidityCheck")->isChecked());
    view.setHumidityView(true);
    QVERIFY(measurements->isVisibleTo(&view));
    QVERIFY(part<QCheckBox>(view, "humidityCheck")->isChecked());
    view.setSystemInfoView(false);
    QVERIFY(!part<QWidget>(view, "systemInfoBlock")->isVisibleTo(&view));
    // None of the setters above emitted either view signal.
    QCOMPARE(systemInfo.count() + humidity.count(), 0);

    // The user's tick both applies and reports the choice.
    part<QCheckBox>(view, "systemInfoCheck")->click();
    QVERIFY(part<QWidget>(view, "systemInfoBlock")->isVisibleTo(&view));
    QCOMPARE(systemInfo.count(), 1);
    QCOMPARE(systemInfo.at(0).at(0).toBool(), true);

    // The serial number row never shows.
    view.setSerialNumber(QStringLiteral("SN-1"));
    QCOMPARE(part<QLabel>(view, "serialLabel")->text(), QStringLiteral("SN-1"));
    // The serial number reaches the label text, but the label stays hidden while the firmware
    // label shows.
    QVERIFY(!part<QLabel>(view, "serialLabel")->isVisibleTo(&view));
    view.setFirmwareVersion(QStringLiteral("1.07"));
    QVERIFY(part<QLabel>(view, "firmwareLabel")->isVisibleTo(&view));
}

void TestSHGView::lampsAndOvenButton()
{
    SHGView view;
    QSignalSpy oven(&view, &SHGView::ovenControlChanged);
    // The two-argument form sets colour and blinking. The one-argument form at the next call turns
    // blinking off.
    view.setStatusIndicator(Indicator::Orange, true);
    QCOMPARE(part<Indicator>(view, "statusLamp")->color(), Indicator::Orange);
    QVERIFY(part<Indicator>(view, "statusLamp")->isBlinking());
    view.setStatusIndicator(Indicator::Green);
    QVERIFY(!part<Indicator>(view, "statusLamp")->isBlinking());
    view.setOvenStatusIndicator(Indicator::Red);
    QCOMPARE(part<Indicator>(view, "ovenStatusLamp")->color(), Indicator::Red);
    // The interlock has no lamp here: the status lamp keeps the green set just before.
    view.setInterlockIndicator(Indicator::Red, true); // no lamp of its own: nothing changes
    QCOMPARE(part<Indicator>(view, "statusLamp")->color(), Indicator::Green);
    view.setStatusText(QStringLiteral("Error code 3"));
    QCOMPARE(part<QLabel>(view, "statusText")->text(), QStringLiteral("Error code 3"));

    auto* button = part<IndicatorButton>(view, "ovenButton");
    // Setting the oven state from the module lights the button but emits nothing. Only the
    // button's own toggle emits ovenControlChanged.
    view.setOvenControl(true);
    QVERIFY(button->isActive());
    QCOMPARE(oven.count(), 0);
    button->toggleState();
    QCOMPARE(oven.count(), 1);
}

// The extension connects by signature text; every slot and signal it names must be there, and
// a queued call with a lamp colour must arrive.
void TestSHGView::slotsAndSignalsReachableBySignature()
{
    SHGView view;
    const QMetaObject* meta = view.metaObject();
    const char* const slotNames[] = {
        "setWavelength(int)", "setWavelengthVisibility(bool)", "setAddress(int)",
        "setSHGPowerMonitorValue(double)", "setOvenTempActual(double)", "setOvenTempSetpoint(double)",
        "setOvenTempSetpointRange(double,double)", "setSHGHumidityMonitorValue(double)",
        "setInterlockIndicator(Indicator::Color,bool)", "setInterlockIndicator(Indicator::Color)",
        "setStatusIndicator(Indicator::Color,bool)", "setStatusIndicator(Indicator::Color)",
        "setStatusText(QString)", "setOvenStatusIndicator(Indicator::Color,bool)",
        "setOvenStatusIndicator(Indicator::Color)", "setOvenControl(bool)", "setSerialNumber(QString)",
        "setFirmwareVersion(QString)", "setSystemInfoView(bool)", "setHumidityView(bool)"};
    // normalizedSignature removes spacing differences before the lookup. indexOfSlot returns -1
    // for a missing slot, and QVERIFY2 then names the signature that failed.
    for (const char* name : slotNames)
        QVERIFY2(meta->indexOfSlot(QMetaObject::normalizedSignature(name)) >= 0, name);
    const char* const signalNames[] = {"wavelengthChanged(int)", "ovenTempSetpointChanged(double)",
                                       "ovenControlChanged(bool)", "systemInfoViewChanged(bool)",
                                       "humidityViewChanged(bool)"};
    for (const char* name : signalNames)
        QVERIFY2(meta->indexOfSignal(QMetaObject::normalizedSignature(name)) >= 0, name);

    // A queued call carries Indicator::Color by its type name, so the type must be known to the
    // meta-type system. The lamp changes only once the event loop delivers the call, hence
    // QTRY_COMPARE.
    QVERIFY(QMetaObject::invokeMethod(&view, "setOvenStatusIndicator", Qt::QueuedConnection,
                                      QArgument<Indicator::Color>("Indicator::Color", Indicator::Orange)));
    QTRY_COMPARE(part<Indicator>(view, "ovenStatusLamp")->color(), Indicator::Orange);
}

QTEST_MAIN(TestSHGView)
#include "tst_shgview.moc"
