/*
 * Checks THGiView using a Fixture that records, in order, every request the view sends. A
 * wavelength pick is checked against the shutter by shutter type. Type 1 needs 0 for OFF and 3 for
 * any wavelength, type 2 needs the position equal to the index, and other types are not checked.
 * The pick is also checked against emission unless dynamic switching is both enabled and
 * available. An accepted pick sends the index, and above OFF also the index minus one. A crystal
 * spot move with emission on requests emission off, sends the spot, waits in a ticker window for
 * the module's stop report and only then requests emission on again.
 */
#include "viewdriver.h"
#include "thgiview.h"

#include "combobox.h"
#include "comboslider.h"
#include "harmonicprogressticker.h"
#include "indicator.h"

#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The view with every request it sends recorded in order, and an extension stand-in that
// reports emission off at once when asked.
struct Fixture
{
    THGiView view;
    // Holds the view's outgoing requests as readable strings, in the order the signals fired.
    QStringList sent;

    Fixture()
    {
        view.show();
        // The connections use the view as context, so they end with the view, which the Fixture
        // owns.
        QObject::connect(&view, &THGiView::setEmissionState, &view, [this](bool on) {
            sent << QStringLiteral("emission %1").arg(on);
        });
        QObject::connect(&view, &THGiView::wavelengthSelectorComboChanged, &view, [this](int index) {
            sent << QStringLiteral("wavelength %1").arg(index);
        });
        QObject::connect(&view, &THGiView::wavelengthSelectorComboChangedZeroBased, &view, [this](int index) {
            sent << QStringLiteral("zero-based %1").arg(index);
        });
        QObject::connect(&view, &THGiView::crystalSpotSliderChanged, &view, [this](double spot) {
            sent << QStringLiteral("spot %1").arg(spot);
        });
    }
    // Adds a second handler on setEmissionState. Recording happens first, because that connection
    // was made in the constructor, and then emission off is reported at once, the way a module
    // would.
    void reportEmissionOffWhenAsked()
    {
        QObject::connect(&view, &THGiView::setEmissionState, &view, [this](bool on) {
            if (!on)
                view.setEmission(false);
        });
    }
    void pick(int index) { part<ComboBox>(view, "wavelengthCombo")->checkCurrentIndex(index); }
    // Emitting the slider's own valueChanged stands for a finished user move of the crystal spot.
    void moveSpotSlider(double spot) { emit part<ComboSlider>(view, "crystalSlider")->valueChanged(spot); }
    int selector() { return part<ComboBox>(view, "wavelengthCombo")->currentIndex(); }
};

} // namespace

class TestTHGiView : public QObject
{
    Q_OBJECT

private slots:
    void twoPositionShutterOpenNeedsNoQuestion();
    void twoPositionShutterOffNeedsPositionZeroBeforeOk();
    void onePositionPerWavelengthShutter();
    void noShutterCheckForOtherTypes_data();
    void noShutterCheckForOtherTypes();
    void wavelengthSignalsZeroBased();
    void dynamicSwitchingSkipsTheEmissionQuestion();
    void zeroBasedSetterAndPowerRows();
    void saveRowRuleAndStoreButton();
    void switchingTableFormats();
    void spotMoveSwitchesEmissionBackOnOnlyAfterStopReport();
    void spotWaitThatEndsWithoutStopLeavesEmissionOff();
    void spotMoveToCurrentSpotOpensNoWindow();
    void spotMoveBeforeFirstReportWaitsAsForOneSpot();
    void emissionThatStaysOnRestoresTheSlider();
    void stopReportOnlyOnFallingEdge();
    void reachableBySignatureText();
};

void TestTHGiView::twoPositionShutterOpenNeedsNoQuestion()
{
    Fixture f;
    f.view.setShutterType(1);
    f.view.setShutterPosition(3);
    for (int index : {1, 2, 3, 4}) {
        f.pick(index);
        QVERIFY(!QApplication::activeModalWidget());
    }
    // Each pick sends two requests: the index, then the zero-based index, which is the index minus
    // one.
    QCOMPARE(f.sent, (QStringList{"wavelength 1", "zero-based 0", "wavelength 2", "zero-based 1",
                                  "wavelength 3", "zero-based 2", "wavelength 4", "zero-based 3"}));
}

void TestTHGiView::twoPositionShutterOffNeedsPositionZeroBeforeOk()
{
    Fixture f;
    f.view.setShutterType(1);
    f.view.setShutterPosition(3);
    f.view.setWavelengthSelectorCombo(2);

    QString question;
    onNextModal([&question](QWidget* window) {
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->text().startsWith(QLatin1String("Please")))
                question = label->text();
        clickButton(window, QStringLiteral("OK"));
    });
    // With a two-position shutter, OFF needs position 0. OK while the shutter is still at 3 is
    // refused, and the selector keeps the 2 set earlier.
    f.pick(0);
    QCOMPARE(question, QStringLiteral("Please move the shutter to OFF and click OK to continue."));
    QCOMPARE(f.sent, QStringList());
    QCOMPARE(f.selector(), 2);

    onNextModal([&f](QWidget* window) {
        f.view.setShutterPosition(0);
        clickButton(window, QStringLiteral("OK"));
    });
    f.pick(0);
    // OFF sends only the plain index, because it has no zero-based counterpart.
    QCOMPARE(f.sent, QStringList{QStringLiteral("wavelength 0")});
    QCOMPARE(f.view.currentWavelengthIndex(), 0);

    // Back to a wavelength with the shutter closed: it must be opened ("ON", position 3).
    onNextModal([&](QWidget* window) {
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->text().startsWith(QLatin1String("Please")))
                question = label->text();
        // Position 2 is not ON for this shutter type, so OK is refused again and nothing more is
        // sent.
        f.view.setShutterPosition(2); // a position a two-position shutter never holds
        clickButton(window, QStringLiteral("OK"));
    });
    f.pick(2);
    QCOMPARE(question, QStringLiteral("Please move the shutter to ON and click OK to continue."));
    QCOMPARE(f.sent.size(), 1);
    onNextModal([&f](QWidget* window) {
        f.view.setShutterPosition(3);
        clickButton(window, QStringLiteral("OK"));
    });
    f.pick(2);
    QCOMPARE(f.sent.mid(1), (QStringList{"wavelength 2", "zero-based 1"}));
}

void TestTHGiView::onePositionPerWavelengthShutter()
{
    Fixture f;
    f.view.setShutterType(2);
    // Type 2 needs the shutter at the same number as the index: 2 matches pick 2, while pick 3
    // with the shutter at 2 raises a question.
    f.view.setShutterPosition(2);
    f.pick(2);
    QCOMPARE(f.sent, (QStringList{"wavelength 2", "zero-based 1"}));
    answerNextModal(QStringLiteral("Cancel"));
    f.pick(3);
    QCOMPARE(f.sent.size(), 2);
    QCOMPARE(f.selector(), 2);
}

void TestTHGiView::noShutterCheckForOtherTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("0") << 0;
    QTest::newRow("4") << 4;
    QTest::newRow("-1") << -1;
}

void TestTHGiView::noShutterCheckForOtherTypes()
{
    QFETCH(int, type);
    Fixture f;
    f.view.setShutterType(type);
    f.view.setShutterPosition(1);
    // Types other than 1 and 2 never check the shutter, so the shutter at 1 lets both 4 and OFF
    // through without a question.
    f.pick(4);
    f.pick(0);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(f.sent, (QStringList{"wavelength 4", "zero-based 3", "wavelength 0"}));
}

void TestTHGiView::wavelengthSignalsZeroBased()
{
    Fixture f;
    f.pick(2);
    QCOMPARE(f.sent, (QStringList{"wavelength 2", "zero-based 1"}));
    f.pick(0);
    QCOMPARE(f.sent.mid(2), QStringList{QStringLiteral("wavelength 0")});
    // An accepted choice changes no rows; the module's report does.
    QVERIFY(part<QWidget>(f.view, "controlPowerRow0")->isVisibleTo(&f.view));
}

void TestTHGiView::dynamicSwitchingSkipsTheEmissionQuestion()
{
    Fixture f;
    f.view.setEmission(true);
    f.view.setDynamicWavelengthFeatureVisibility(true);
    f.view.setDynamicWavelengthFeature(1);
    // Emission is on, yet dynamic switching that is enabled and visible skips the emission
    // question.
    f.pick(2);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(f.sent, (QStringList{"wavelength 2", "zero-based 1"}));

    // Enabled but not available: the emission question comes back.
    f.view.setDynamicWavelengthFeatureVisibility(false);
    answerNextModal(QStringLiteral("Cancel"));
    f.pick(3);
    QCOMPARE(f.sent.size(), 2);
    QCOMPARE(f.selector(), 2);
}

void TestTHGiView::zeroBasedSetterAndPowerRows()
{
    Fixture f;
    f.view.setWavelengthSelectorComboZeroBased(0);
    QCOMPARE(f.selector(), 1);
    QCOMPARE(f.view.currentWavelengthIndex(), 1);
    // Each power row belongs to one index above OFF, row = index - 1. After the zero-based report
    // 0 (index 1) only row 0 shows, and OFF hides all four.
    for (int row = 0; row < 4; ++row)
        QCOMPARE(part<QWidget>(f.view, qPrintable(QStringLiteral("controlPowerRow%1").arg(row)))->isVisibleTo(&f.view),
                 row == 0);
    f.view.setWavelengthSelectorCombo(0);
    for (int row = 0; row < 4; ++row)
        QVERIFY(!part<QWidget>(f.view, qPrintable(QStringLiteral("controlPowerRow%1").arg(row)))->isVisibleTo(&f.view));
    QCOMPARE(f.sent, QStringList());
}

void TestTHGiView::saveRowRuleAndStoreButton()
{
    Fixture f;
    QSignalSpy save(&f.view, &THGiView::dynamicWLS_SaveSetpoint);
    auto* row = part<QWidget>(f.view, "dwlsControlRow");
    QVERIFY(!row->isVisibleTo(&f.view));
    QVERIFY(!part<QWidget>(f.view, "dwlsTable")->isVisibleTo(&f.view));

    f.view.setWavelengthSelectorCombo(2);
    f.view.setDynamicWavelengthFeature(1);
    // The store row needs three things at once: the feature enabled, the feature visible, and a
    // wavelength above OFF.
    QVERIFY(!row->isVisibleTo(&f.view)); // not available yet
    f.view.setDynamicWavelengthFeatureVisibility(true);
    QVERIFY(row->isVisibleTo(&f.view));
    QVERIFY(part<QWidget>(f.view, "dwlsTable")->isVisibleTo(&f.view));
    f.view.setWavelengthSelectorCombo(0);
    QVERIFY(!row->isVisibleTo(&f.view));

    // The store button acts only while a wavelength above "OFF" is selected.
    QMetaObject::invokeMethod(&f.view, "priSaveWavelength");
    QCOMPARE(save.count(), 0);
    f.view.setWavelengthSelectorCombo(3);
    QMetaObject::invokeMethod(&f.view, "priSaveWavelength");
    QCOMPARE(save.count(), 1);
}

void TestTHGiView::switchingTableFormats()
{
    Fixture f;
    QCOMPARE(part<QLabel>(f.view, "dwlsWatt0")->text(), QStringLiteral("??W"));
    f.view.setDynamicWLS_IR_W(1.25);
    f.view.setDynamicWLS_IR_Percent(50);
    QCOMPARE(part<QLabel>(f.view, "dwlsWatt0")->text(), QStringLiteral("1.25W"));
    QCOMPARE(part<QLabel>(f.view, "dwlsPercent0")->text(), QStringLiteral("50.00%"));
    QCOMPARE(f.view.tinyHeaderLabel()->text(), QStringLiteral("THGi\nmodule"));
    // This view has no shutter label at all.
    QCOMPARE(f.view.findChild<QLabel*>(QStringLiteral("shutterLabel")), nullptr);
}

void TestTHGiView::spotMoveSwitchesEmissionBackOnOnlyAfterStopReport()
{
    Fixture f;
    f.reportEmissionOffWhenAsked();
    f.view.setCrystalPosition(3);
    f.view.setEmission(true);

    int tickerLimit = 0;
    QStringList sentDuringWait;
    onNextModal([&](QWidget* window) {
        QCOMPARE(window, f.view.crystalSpotWaitWindow());
        // Moving from spot 3 to 5 sets a ticker limit of 40. A move before any position report, in
        // the test below, sets 20.
        tickerLimit = f.view.crystalTicker()->maximum();
        f.view.setCrystalMovingStatus(true);
        // Inside the wait the emission-off request and the spot have gone out, but emission on has
        // not.
        sentDuringWait = f.sent;
        // Only the change from moving to stopped counts as the stop report that lets emission come
        // back.
        f.view.setCrystalMovingStatus(false); // the module reports the crystal stopped
    });
    f.moveSpotSlider(5);
    QCOMPARE(tickerLimit, 40);
    QCOMPARE(sentDuringWait, (QStringList{"emission 0", "spot 5"}));
    QCOMPARE(f.sent, (QStringList{"emission 0", "spot 5", "emission 1"}));
    // Emission came back on, so the notice that emission stays off was not created.
    QVERIFY(!f.view.findChild<QMessageBox*>(QStringLiteral("emissionStaysOffBox")));
}

void TestTHGiView::spotWaitThatEndsWithoutStopLeavesEmissionOff()
{
    Fixture f;
    f.reportEmissionOffWhenAsked();
    f.view.setCrystalPosition(3);
    f.view.setEmission(true);
    // Cancelling the wait before any stop report leaves emission off. The notice appears only
    // later, hence QTRY_VERIFY.
    onNextModal([](QWidget* window) { clickButton(window, QStringLiteral("Cancel")); });
    f.moveSpotSlider(4);
    QCOMPARE(f.sent, (QStringList{"emission 0", "spot 4"}));
    QTRY_VERIFY(f.view.findChild<QMessageBox*>(QStringLiteral("emissionStaysOffBox")));
}

void TestTHGiView::spotMoveToCurrentSpotOpensNoWindow()
{
    Fixture f;
    f.view.setCrystalPosition(3);
    // The view is told the crystal is at 3, and 3.4 opens no window and sends no emission request.
    // The value is sent unchanged.
    f.moveSpotSlider(3.4);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(f.sent, QStringList{QStringLiteral("spot 3.4")});
}

void TestTHGiView::spotMoveBeforeFirstReportWaitsAsForOneSpot()
{
    Fixture f;
    int tickerLimit = 0;
    onNextModal([&](QWidget*) {
        tickerLimit = f.view.crystalTicker()->maximum();
        f.view.setCrystalMovingStatus(true);
        f.view.setCrystalMovingStatus(false);
    });
    f.moveSpotSlider(7);
    // Emission is off by default, so no emission requests are sent. The wait still opens, with a
    // limit of 20.
    QCOMPARE(tickerLimit, 20);
    QCOMPARE(f.sent, QStringList{QStringLiteral("spot 7")});
}

void TestTHGiView::emissionThatStaysOnRestoresTheSlider()
{
    Fixture f;
    f.view.setCrystalPosition(3);
    f.view.setEmission(true);
    // Here emission is never reported off. Cancelling its waiting window keeps the spot from being
    // sent, and the slider returns to the reported spot 3.
    answerNextModal(QStringLiteral("Cancel")); // the emission waiting window
    auto* slider = part<ComboSlider>(f.view, "crystalSlider");
    slider->setValue(6);
    f.moveSpotSlider(6);
    QCOMPARE(f.sent, QStringList{QStringLiteral("emission 0")});
    QCOMPARE(slider->value(), 3.0);
}

void TestTHGiView::stopReportOnlyOnFallingEdge()
{
    Fixture f;
    QSignalSpy close(&f.view, &THGiView::closeCrystalSpotWarningWindow);
    // A false while already stopped is no falling edge, and setCrystalPosition emits nothing in
    // this view.
    f.view.setCrystalMovingStatus(false);
    f.view.setCrystalPosition(4);
    QCOMPARE(close.count(), 0);
    f.view.setCrystalMovingStatus(true);
    // A repeated true is also ignored. Only the following false emits
    // closeCrystalSpotWarningWindow, exactly once.
    f.view.setCrystalMovingStatus(true);
    QCOMPARE(close.count(), 0);
    f.view.setCrystalMovingStatus(false);
    QCOMPARE(close.count(), 1);
    QVERIFY(!f.view.crystalMoving());
}

// The extension wires the view by signature text, partly with queued calls.
void TestTHGiView::reachableBySignatureText()
{
    THGiView view;
    const QMetaObject* meta = view.metaObject();
    const char* const slotNames[] = {
        "setAddress(int)", "setWavelengthSelectorCombo(int)", "setWavelengthSelectorComboZeroBased(int)",
        "setWavelengthSelectorComboItemVisibility(int,bool)", "setShutterPosition(int)", "setShutterType(int)",
        "setEmission(bool)", "setCrystalPosition(int)", "setCrystalMovingStatus(bool)",
        "setCrystalAllRuntimes(QMap<int,quint64>)", "setCrystalCurRuntime(qulonglong)",
        "setInterlockIndicator(Indicator::Color,bool)", "setInterlockIndicator(Indicator::Color)",
        "setHumidityStatusIndicator(Indicator::Color)", "setDynamicWavelengthFeature(int)",
        "setDynamicWavelengthFeatureVisibility(bool)", "setLaserPowerSetpointRange(double,double,int,QString)",
        "setMeasuredLaserPower(double,double)", "setDynamicWLS_DUV_Percent(double)", "setHumidityMonitor(int)",
        "setOven2TempSetpointRange(double,double)", "setStatusText(QString)"};
    for (const char* name : slotNames)
        QVERIFY2(meta->indexOfSlot(QMetaObject::normalizedSignature(name)) >= 0, name);
    const char* const signalNames[] = {
        "setEmissionState(bool)", "wavelengthSelectorComboChanged(int)", "wavelengthSelectorComboChangedZeroBased(int)",
        "ovenModeComboChanged(int)", "oven1SetpointChanged(double)", "oven2SetpointChanged(double)",
        "crystalSpotSliderChanged(double)", "dynamicWavelengthFeature(int)", "laserPowerSliderChanged(double)",
        "dynamicWLS_SaveSetpoint()", "systemInfoViewChanged(bool)", "humidityViewChanged(bool)",
        "closeCrystalSpotWarningWindow()", "closeEmissionWaitingWindow()"};
    for (const char* name : signalNames)
        QVERIFY2(meta->indexOfSignal(QMetaObject::normalizedSignature(name)) >= 0, name);

    // Both queued calls need their argument types known by these exact names, Indicator::Color and
    // QMap<int,quint64>, or invokeMethod returns false.
    QVERIFY(QMetaObject::invokeMethod(&view, "setInterlockIndicator", Qt::QueuedConnection,
                                      QArgument<Indicator::Color>("Indicator::Color", Indicator::Red),
                                      Q_ARG(bool, true)));
    QMap<int, quint64> runtimes{{1, 7200}};
    QVERIFY(QMetaObject::invokeMethod(&view, "setCrystalAllRuntimes", Qt::QueuedConnection,
                                      QArgument<QMap<int, quint64>>("QMap<int,quint64>", runtimes)));
    // QTRY_COMPARE runs the event loop until the interlock call has been delivered. The colour and
    // the blinking flag both arrived.
    QTRY_COMPARE(part<Indicator>(view, "interlockLamp")->color(), Indicator::Red);
    QVERIFY(part<Indicator>(view, "interlockLamp")->isBlinking());
    // The table opens, which shows the runtime map from the second queued call reached the view.
    QMetaObject::invokeMethod(&view, "showAllSpotsButtonClicked");
    auto* table = view.findChild<QDialog*>(QStringLiteral("allSpotsDialog"));
    QVERIFY(table);
    table->close();
}

QTEST_MAIN(TestTHGiView)
#include "tst_thgiview.moc"
