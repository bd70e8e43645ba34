/*
 * Checks SHGZView, where picking a wavelength can take two modal steps. With emission on, the user
 * first confirms, the view requests setEmissionState(false), and a waiting window with a ticker
 * holds the choice until the module reports emission off. The shutter must also be reported at the
 * position of the chosen wavelength before OK is taken. SignalRecorder listens to every signal the
 * view declares, to prove that module-side setters emit nothing. Further tests cover label
 * formats, shutter names, the crystal runtime table, dynamic wavelength switching and the
 * visibility of optional groups.
 */
#include "viewdriver.h"
#include "shgzview.h"

#include "combobox.h"
#include "harmonicprogressticker.h"
#include "comboslider.h"
#include "indicator.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Records every signal of a view in emission order, as "name(args)".
class SignalRecorder : public QObject
{
public:
    // Walks only the methods declared beyond QObject, so destroyed and objectNameChanged are not
    // recorded. It makes one spy per signal of the view's class and its bases.
    explicit SignalRecorder(QObject* view)
    {
        const QMetaObject* meta = view->metaObject();
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            // The "2" prefix is the form the SIGNAL() macro gives a signature, which this
            // QSignalSpy constructor expects.
            auto* spy = new QSignalSpy(view, ("2" + method.methodSignature()).constData());
            m_spies.append({QString::fromLatin1(method.name()), spy});
        }
    }
    // The spies are held by raw pointers, so the recorder deletes them itself. It must not outlive
    // the view it spies on.
    ~SignalRecorder() override
    {
        for (const auto& s : m_spies)
            delete s.second;
    }
    int total() const
    {
        int n = 0;
        for (const auto& s : m_spies)
            n += s.second->count();
        return n;
    }
    // Gives one entry per recorded emission, grouped by signal in meta-object order and repeated
    // as often as that signal fired. An empty list means nothing was emitted.
    QStringList names() const
    {
        QStringList out;
        for (const auto& s : m_spies)
            for (int i = 0; i < s.second->count(); ++i)
                out << s.first;
        return out;
    }

private:
    QList<QPair<QString, QSignalSpy*>> m_spies;
};

} // namespace

class TestSHGZView : public QObject
{
    Q_OBJECT

private slots:
    void valuesAreFormattedWithTheirUnits();
    void settersNeverEcho();
    void wavelengthWithEmissionOffAndShutterThereIsEmittedAtOnce();
    void shutterMustBeReportedBeforeOk();
    void emissionGoesOffBeforeTheWavelengthChanges();
    void refusedEmissionOffKeepsTheWavelength();
    void shutterPositionTexts_data();
    void shutterPositionTexts();
    void crystalRuntimesAndAllSpotsTable();
    void dynamicWavelengthSwitching();
    void statusTextShowsOnlyWhenSet();
    void laserPowerSetpointWithoutEcho();
};

void TestSHGZView::valuesAreFormattedWithTheirUnits()
{
    SHGZView view;
    view.setPowerMeasuredGreen_W(1.25);
    // The green and UV powers show three decimals with no space before "W". The measured laser
    // power shows two decimals with a space.
    QCOMPARE(part<QLabel>(view, "controlPowerLabel1")->text(), QStringLiteral("1.250W"));
    view.setOutputPowerUVMeasuredW(1.25);
    QCOMPARE(part<QLabel>(view, "outputPowerLabel2")->text(), QStringLiteral("1.250W"));
    view.setMeasuredLaserPower(0.5, 10.0);
    QCOMPARE(part<QLabel>(view, "measuredLaserPowerLabel")->text(), QStringLiteral("0.50 W"));
    view.setOven1TempActual(45.06);
    // One decimal, so 45.06 shows as 45.1.
    QCOMPARE(part<QLabel>(view, "oven1Label")->text(), QStringLiteral("45.1°C"));
    view.setHumidityMonitor(38);
    QCOMPARE(part<QLabel>(view, "humidityLabel")->text(), QStringLiteral("38%"));
    // One humidity value fills both the measurement and the status label.
    QCOMPARE(part<QLabel>(view, "statusHumidityLabel")->text(), QStringLiteral("38%"));
    view.setDynamicWLS_IR_W(1.25);
    view.setDynamicWLS_IR_Percent(49.6);
    QCOMPARE(part<QLabel>(view, "dwlsWatt0")->text(), QStringLiteral("1.250W"));
    // 49.6 rounds to a whole percent, "50%".
    QCOMPARE(part<QLabel>(view, "dwlsPercent0")->text(), QStringLiteral("50%"));
    // A cell with no value keeps its placeholder text.
    QCOMPARE(part<QLabel>(view, "dwlsWatt1")->text(), QStringLiteral("??µJ"));
    QCOMPARE(view.tinyHeaderLabel()->text(), QStringLiteral("SHG-Zephra\nmodule"));
}

void TestSHGZView::settersNeverEcho()
{
    SHGZView view;
    SignalRecorder signalsSeen(&view);
    view.setWavelengthSelectorCombo(2);
    view.setOvenMode(1);
    view.setOven1TempSetpoint(40.0);
    view.setOven2TempSetpoint(50.0);
    view.setOven1TempSetpointRange(20.0, 80.0);
    view.setCrystalPositionRange(1, 10);
    view.setDynamicWavelengthFeature(1);
    view.setLaserPowerSetpointRange(0.0, 5.0, 1, QStringLiteral("W"));
    view.setLaserPowerSetpoint(2.5);
    view.setSystemInfoView(false);
    view.setHumidityView(false);
    view.setShutterPosition(2);
    view.setEmission(true);
    // Every setter above, including the wavelength, shutter and emission, changed the view without
    // a single signal.
    QCOMPARE(signalsSeen.names(), QStringList());
    QCOMPARE(view.currentWavelengthIndex(), 2);
    QCOMPARE(part<ComboBox>(view, "wavelengthCombo")->currentIndex(), 2);

    // setCrystalPosition announces that a crystal wait (if any) may close, and nothing else.
    view.setCrystalPosition(4);
    // setCrystalPosition is the only setter here that emits, and it emits just
    // closeCrystalSpotWarningWindow.
    QCOMPARE(signalsSeen.names(), QStringList{QStringLiteral("closeCrystalSpotWarningWindow")});
}

void TestSHGZView::wavelengthWithEmissionOffAndShutterThereIsEmittedAtOnce()
{
    SHGZView view;
    view.show();
    QSignalSpy changed(&view, &SHGZView::wavelengthSelectorComboChanged);
    // With emission off by default and the shutter already at the picked position 2, the choice
    // goes out without any window.
    view.setShutterPosition(2);
    part<ComboBox>(view, "wavelengthCombo")->checkCurrentIndex(2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 2);
    QCOMPARE(view.currentWavelengthIndex(), 2);

    // "OFF" with the shutter at 0 needs no question either.
    view.setShutterPosition(0);
    // Index 0 is OFF, and its shutter position is 0.
    part<ComboBox>(view, "wavelengthCombo")->checkCurrentIndex(0);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).toInt(), 0);
}

void TestSHGZView::shutterMustBeReportedBeforeOk()
{
    SHGZView view;
    view.show();
    auto* combo = part<ComboBox>(view, "wavelengthCombo");
    QSignalSpy changed(&view, &SHGZView::wavelengthSelectorComboChanged);

    QString question;
    // The question text is found through the label that begins with "Please", since the window is
    // not a QMessageBox here.
    onNextModal([&question](QWidget* window) {
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->text().startsWith(QLatin1String("Please")))
                question = label->text();
        clickButton(window, QStringLiteral("OK"));
    });
    // OK alone is refused: the shutter never left 0, so the combo falls back to 0 and nothing is
    // emitted.
    combo->checkCurrentIndex(3); // UV, shutter still at 0: OK alone is not enough
    QCOMPARE(question, QStringLiteral("Please move the shutter to UV and click OK to continue."));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(combo->currentIndex(), 0);

    onNextModal([&view](QWidget* window) {
        // Reporting shutter position 3 while the question is open is what lets the following OK
        // pass.
        view.setShutterPosition(3); // the module reports the move while the question is open
        clickButton(window, QStringLiteral("OK"));
    });
    combo->checkCurrentIndex(3);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 3);
    QCOMPARE(view.currentWavelengthIndex(), 3);
}

void TestSHGZView::emissionGoesOffBeforeTheWavelengthChanges()
{
    SHGZView view;
    view.show();
    view.setEmission(true);
    view.setShutterPosition(1);
    QStringList order;
    connect(&view, &SHGZView::setEmissionState, this, [&](bool on) {
        order << QStringLiteral("emission %1").arg(on);
    });
    connect(&view, &SHGZView::wavelengthSelectorComboChanged, this, [&](int index) {
        order << QStringLiteral("wavelength %1").arg(index);
    });

    // Emission goes off only a while after the request: the waiting window holds the change.
    QElapsedTimer clock;
    // The first window asks to switch emission off, and OK sends setEmissionState(false). The
    // nested handler then gets the waiting window, whose ticker limit is 20, and reports emission
    // off from inside it.
    onNextModal([&](QWidget* window) {
        clickButton(window, QStringLiteral("OK"));
        onNextModal([&](QWidget* waiting) {
            QCOMPARE(waiting, view.emissionWaitingWindow());
            QCOMPARE(view.emissionTicker()->maximum(), 20);
            clock.start();
            view.setEmission(false);
        });
    });
    part<ComboBox>(view, "wavelengthCombo")->checkCurrentIndex(1);
    // The emission request goes out before the wavelength, and the wavelength only after emission
    // was reported off.
    QCOMPARE(order, (QStringList{"emission 0", "wavelength 1"}));
    // clock.isValid shows the nested handler ran. Under 2500 ms shows the window closed on a tick
    // soon after the report, not when its ticker ran out.
    QVERIFY(clock.isValid() && clock.elapsed() < 2500); // closed at the next tick
    QVERIFY(!view.emissionWaitingWindow()->isVisible());
}

void TestSHGZView::refusedEmissionOffKeepsTheWavelength()
{
    SHGZView view;
    view.show();
    view.setEmission(true);
    QSignalSpy emission(&view, &SHGZView::setEmissionState);
    QSignalSpy changed(&view, &SHGZView::wavelengthSelectorComboChanged);
    // Cancel on the first question sends neither request and puts the combo back.
    answerNextModal(QStringLiteral("Cancel"));
    part<ComboBox>(view, "wavelengthCombo")->checkCurrentIndex(2);
    QCOMPARE(emission.count(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(part<ComboBox>(view, "wavelengthCombo")->currentIndex(), 0);

    // Emission that stays on: the user gives up waiting.
    onNextModal([&](QWidget* window) {
        clickButton(window, QStringLiteral("OK"));
        answerNextModal(QStringLiteral("Cancel"));
    });
    part<ComboBox>(view, "wavelengthCombo")->checkCurrentIndex(2);
    QCOMPARE(emission.count(), 1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(part<ComboBox>(view, "wavelengthCombo")->currentIndex(), 0);
}

void TestSHGZView::shutterPositionTexts_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    // Positions 1 to 4 have names. 0 and any value outside 1..4, such as 7 or -1, show "Off".
    QTest::newRow("0") << 0 << "Off";
    QTest::newRow("IR") << 1 << "IR";
    QTest::newRow("Green") << 2 << "Green";
    QTest::newRow("UV") << 3 << "UV";
    QTest::newRow("DUV") << 4 << "DUV";
    QTest::newRow("7") << 7 << "Off";
    QTest::newRow("-1") << -1 << "Off";
}

void TestSHGZView::shutterPositionTexts()
{
    QFETCH(int, position);
    QFETCH(QString, text);
    SHGZView view;
    view.setShutterPosition(position);
    QCOMPARE(part<QLabel>(view, "shutterLabel")->text(), text);
    // The getter returns the raw reported position even when the label shows "Off".
    QCOMPARE(view.shutterPosition(), position);
}

void TestSHGZView::crystalRuntimesAndAllSpotsTable()
{
    SHGZView view;
    view.show();
    view.setCrystalCurRuntime(7199);
    view.setCrystalMaxRuntime(36000);
    // Whole hours only: 7199 s gives 7199/3600 = 1 hour, and 36000 s gives 10.
    QCOMPARE(part<QLabel>(view, "crystalRunLabel")->text(), QStringLiteral("1 hours of 10"));

    // Nothing to show: no table.
    QMetaObject::invokeMethod(&view, "showAllSpotsButtonClicked");
    // Without any runtimes the button opens no table at all.
    QVERIFY(!view.findChild<QDialog*>(QStringLiteral("allSpotsDialog")));

    // The rows are ordered by spot number, not by the order given. Spot 1 is row 1 and spot 2 is
    // row 2, below the header in row 0.
    view.setCrystalAllRuntimes({{2, 3725}, {1, 0}});
    QMetaObject::invokeMethod(&view, "showAllSpotsButtonClicked");
    auto* table = view.findChild<QDialog*>(QStringLiteral("allSpotsDialog"));
    QVERIFY(table && table->isVisible());
    auto* grid = qobject_cast<QGridLayout*>(table->layout());
    auto cell = [grid](int row, int column) {
        return qobject_cast<QLabel*>(grid->itemAtPosition(row, column)->widget())->text();
    };
    QCOMPARE(cell(0, 0), QStringLiteral("Spot"));
    QCOMPARE(cell(2, 0), QStringLiteral("2"));
    // 3725 s is 1 hour with 125 s left over, which shows as 2 minutes. Column 2 repeats the
    // maximum, 36000 s as 10 hours 0 minutes.
    QCOMPARE(cell(2, 1), QStringLiteral("1 hours 2 minutes"));
    QCOMPARE(cell(2, 2), QStringLiteral("10 hours 0 minutes"));
    QCOMPARE(cell(1, 1), QStringLiteral("0 hours 0 minutes"));
    table->close();
}

void TestSHGZView::dynamicWavelengthSwitching()
{
    SHGZView view;
    view.show();
    QSignalSpy feature(&view, &SHGZView::dynamicWavelengthFeature);
    auto* lamp = part<Indicator>(view, "dwlsLamp");
    view.setDynamicWavelengthFeature(1);
    QCOMPARE(lamp->color(), Indicator::Green);
    QVERIFY(part<QRadioButton>(view, "enableRadio")->isChecked());
    QVERIFY(view.dynamicWavelengthEnabled());
    // Only 0 and 1 are taken. Any other value leaves the lamp, radio buttons and state as they
    // were.
    view.setDynamicWavelengthFeature(2); // unknown: nothing changes
    QCOMPARE(lamp->color(), Indicator::Green);
    QVERIFY(view.dynamicWavelengthEnabled());
    QCOMPARE(feature.count(), 0);

    // The user's click is a request; the lamp waits for the module's answer.
    part<QRadioButton>(view, "disableRadio")->click();
    QCOMPARE(feature.count(), 1);
    QCOMPARE(feature.at(0).at(0).toInt(), 0);
    QCOMPARE(lamp->color(), Indicator::Green);

    // Hiding the feature hides its table, control row and radio row together.
    view.setDynamicWavelengthFeatureVisibility(false);
    QVERIFY(!part<QWidget>(view, "dwlsTable")->isVisibleTo(&view));
    QVERIFY(!part<QWidget>(view, "dwlsControlRow")->isVisibleTo(&view));
    QVERIFY(!part<QWidget>(view, "dwlsRadioRow")->isVisibleTo(&view));
}

void TestSHGZView::statusTextShowsOnlyWhenSet()
{
    SHGZView view;
    view.show();
    auto* text = part<QLabel>(view, "statusText");
    // The status line is hidden while empty. Setting text shows it, and an empty QString hides it
    // again.
    QVERIFY(!text->isVisibleTo(&view));
    view.setStatusText(QStringLiteral("Oven error"));
    QVERIFY(text->isVisibleTo(&view));
    view.setStatusText(QString());
    QVERIFY(!text->isVisibleTo(&view));
}

void TestSHGZView::laserPowerSetpointWithoutEcho()
{
    SHGZView view;
    view.show();
    // The laser power group stays hidden until setLaserPowerVisibility(true), even after its range
    // and set point are given.
    QVERIFY(!part<QWidget>(view, "laserPowerGroup")->isVisibleTo(&view));
    QSignalSpy power(&view, &SHGZView::laserPowerSliderChanged);
    view.setLaserPowerSetpointRange(0.0, 8.0, 1, QStringLiteral("%"));
    view.setLaserPowerSetpoint(3.5);
    QCOMPARE(part<ComboSlider>(view, "laserPowerSlider")->value(), 3.5);
    // The range and set point from the module move the slider without emitting
    // laserPowerSliderChanged.
    QCOMPARE(power.count(), 0);
    view.setLaserPowerVisibility(true);
    QVERIFY(part<QWidget>(view, "laserPowerGroup")->isVisibleTo(&view));
}

QTEST_MAIN(TestSHGZView)
#include "tst_shgzview.moc"
