// The main-laser view offscreen: slots show values without emitting, user actions emit the
// signal named like the extension slot that receives them, and the status column and pages
// follow their rules. The view options shared through the synchroniser.
#include "button.h"
#include "combobox.h"
#include "comboslider.h"
#include "dhsettings.h"
#include "lineedit.h"
#include "lineeditnumber.h"
#include "pluginfixture.h"
#include "stackwidget.h"
#include "talvexextsynchronizer.h"
#include "talvexview.h"

#include <QCheckBox>
#include <QLabel>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Spies on every signal the view declares itself (and its page base), so a test can assert
// that nothing at all was emitted.
class AllSignals
{
public:
    // Signals come from two scans of the meta-object: the first starts at MainView's method count,
    // so anything MainView or its bases declare is skipped, and the second looks through every
    // method, inherited ones included, for controlPageChanged(int).
    explicit AllSignals(QObject* object)
    {
        const QMetaObject* mo = object->metaObject();
        for (int i = MainView::staticMetaObject.methodCount();
             i < mo->methodCount(); ++i) {
            const QMetaMethod method = mo->method(i);
            if (method.methodType() == QMetaMethod::Signal)
                spies.emplace_back(new QSignalSpy(object, method));
        }
        // controlPageChanged(int) may be declared below the MainView offset, so the first loop
        // cannot be relied on to catch it.
        for (int i = 0; i < mo->methodCount(); ++i) {
            if (mo->method(i).methodSignature() == "controlPageChanged(int)")
                spies.emplace_back(new QSignalSpy(object, mo->method(i)));
        }
    }
    // Lists, in spy order, each signal with at least one recorded emission; the checks compare
    // against plain signatures such as "systemInfoViewChanged(bool)".
    QStringList emitted() const
    {
        QStringList out;
        for (const auto& spy : spies) {
            if (spy->count() > 0)
                out.append(QString::fromLatin1(spy->signal()));
        }
        return out;
    }
    void clear()
    {
        for (auto& spy : spies)
            spy->clear();
    }

private:
    // Held through pointers because QSignalSpy is a QObject and can be neither copied nor moved
    // into the vector.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
};

} // namespace

// QtTest runs init() before every slot listed below, so each test gets a fresh view and cleared
// settings.
class TestTalvexView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void slotsShowValuesWithoutEmitting();
    void userActionsEmitTheirSignal();
    void operatingModeSwitchesRowsAndSliders();
    void repetitionRateScalesKeepTheirValues();
    void externPageAccessFollowsVisibleRows_data();
    void externPageAccessFollowsVisibleRows();
    void settingsPagesFormatTheirValues();
    void statusColumnTexts();
    void measurementRowsAndPanel();
    void powerlockPanelNeedsItsOperatingMode();
    void synchroniserDefaultsAndOrder();
    void synchroniserSharesOptionsAcrossViews();
    void synchroniserWritesOnDestruction();

private:
    // Replaced in init(), so no widget state carries from one test to the next.
    std::unique_ptr<TalvexView> view;
};

void TestTalvexView::initTestCase()
{
    // Runs once before any test, while clearSettings in init() runs before each one.
    PluginFixture::isolateSettings();
}

void TestTalvexView::init()
{
    // Clearing comes before the view is built; the synchroniser tests rely on it, since a later
    // test must see defaults rather than the values synchroniserWritesOnDestruction stored.
    PluginFixture::clearSettings();
    view = std::make_unique<TalvexView>();
    // A fixed size gives the layout checks the same geometry every run.
    view->resize(900, 700);
}

void TestTalvexView::slotsShowValuesWithoutEmitting()
{
    // The spies exist before the first setter, so an emission caused by any of the calls below is
    // caught.
    AllSignals spies(view.get());
    view->setAddress(12);
    view->setPowerIndex(1);
    view->setCurrentIndex(1);
    view->setOperatingMode(1);
    view->setPowerPercent(33.3);
    view->setCurrentPercent(44.4);
    view->setPowerRangePercent(0, 90);
    view->setRepRate(40);
    view->setRepRateDivider(2);
    view->setRepRateRange(0.5, 80);
    view->setRepRateDividerSteps({1, 2, 4});
    view->setNimDelayRange(0, 9200);
    view->setNimDelay(25);
    view->setWatchdog(1);
    view->setWatchdogTimeout(7);
    view->setDate(5, 3, 24);
    view->setTime(7, 0, 9);
    view->setUserAreaText(QStringLiteral("TALVEX"));
    view->setExternModulation(1);
    view->setExternTrigger(1);
    view->setExternPowerlockInterval(100);
    // On failure the message names every signal that fired, joined with commas.
    QVERIFY2(spies.emitted().isEmpty(), qPrintable(spies.emitted().join(QLatin1Char(','))));
    // A view-option slot reports only a change of its check box (for the synchroniser).
    view->setSystemInfoView(true);
    // The check box already holds true after construction, so setting true again is no change and
    // nothing is reported.
    QVERIFY(spies.emitted().isEmpty());
    view->setSystemInfoView(false);
    // The list holds exactly one signature, so the change fired nothing else and the earlier
    // setters still count as silent.
    QCOMPARE(spies.emitted(), QStringList{QStringLiteral("systemInfoViewChanged(bool)")});

    // The address shows as plain decimal text.
    QCOMPARE(view->headerLabel()->text(), QStringLiteral("12"));
    QCOMPARE(view->operatingModeChooser()->currentIndex(), 1);
    QCOMPARE(view->currentSlider()->value(), 44.4);
    QCOMPARE(view->watchdogChooser()->currentIndex(), 1);
    QCOMPARE(view->watchdogTimeoutField()->text(), QStringLiteral("7"));
    // Day and month are padded to two digits and the year is offset by 2000: 5, 3, 24 gives
    // "05/03/2024".
    QCOMPARE(view->dateField()->text(), QStringLiteral("05/03/2024"));
    // Each field is padded to two digits: 7, 0, 9 gives "07:00:09".
    QCOMPARE(view->timeField()->text(), QStringLiteral("07:00:09"));
    QCOMPARE(view->externModulationChooser()->currentIndex(), 1);
}

void TestTalvexView::userActionsEmitTheirSignal()
{
    QSignalSpy percent(view.get(), &TalvexView::powerPercentChanged);
    QSignalSpy mw(view.get(), &TalvexView::powerMwChanged);
    QSignalSpy unit(view.get(), &TalvexView::powerIndexChanged);
    QSignalSpy mode(view.get(), &TalvexView::operatingModeChanged);
    QSignalSpy nim(view.get(), &TalvexView::nimDelayChanged);
    QSignalSpy timeout(view.get(), &TalvexView::watchdogTimeoutChanged);
    QSignalSpy text(view.get(), &TalvexView::userAreaChanged);
    QSignalSpy clock(view.get(), &TalvexView::clockButtonClicked);
    QSignalSpy reset(view.get(), &TalvexView::interlockResetClicked);

    // Power index 1 is the % scale, so an entered value is reported as powerPercentChanged and the
    // mW spy stays at zero.
    view->setPowerIndex(1);
    PluginFixture::enterValue(view->powerSlider(), 12.5);
    QCOMPARE(percent.count(), 1);
    QCOMPARE(percent.at(0).at(0).toDouble(), 12.5);
    QCOMPARE(mw.count(), 0);

    // The user picks the mW unit: only the unit is reported, no stored value is pushed.
    PluginFixture::pick(view->powerSlider()->findChildren<ComboBox*>().last(), 0);
    // The unit signal carries the picked index, 0 for mW.
    QCOMPARE(unit.count(), 1);
    QCOMPARE(unit.at(0).at(0).toInt(), 0);
    // With the mW unit the same slider now reports through powerMwChanged, while the percent count
    // stays at one.
    PluginFixture::enterValue(view->powerSlider(), 250);
    QCOMPARE(mw.count(), 1);
    QCOMPARE(mw.at(0).at(0).toDouble(), 250.0);
    QCOMPARE(percent.count(), 1);

    // The chooser index is passed through unchanged as the mode.
    PluginFixture::pick(view->operatingModeChooser(), 3);
    QCOMPARE(mode.count(), 1);
    QCOMPARE(mode.at(0).at(0).toInt(), 3);

    // The range is set first so that 80 lies inside it and is accepted.
    view->setNimDelayRange(0, 9200);
    PluginFixture::enterValue(view->nimDelaySlider(), 80);
    QCOMPARE(nim.count(), 1);

    view->watchdogTimeoutField()->clear();
    QTest::keyClicks(view->watchdogTimeoutField(), QStringLiteral("12.9"));
    QTest::keyClick(view->watchdogTimeoutField(), Qt::Key_Return);
    QCOMPARE(timeout.count(), 1);
    // The typed 12.9 arrives as 12, so the fraction is dropped rather than rounded to 13.
    QCOMPARE(timeout.at(0).at(0).toInt(), 12);

    view->userTextField()->clear();
    QTest::keyClicks(view->userTextField(), QStringLiteral("Bench 2"));
    QTest::keyClick(view->userTextField(), Qt::Key_Return);
    QCOMPARE(text.count(), 1);
    // The text is reported verbatim, inner space included.
    QCOMPARE(text.at(0).at(0).toString(), QStringLiteral("Bench 2"));

    QTest::mouseClick(view->clockSetButton(), Qt::LeftButton);
    QCOMPARE(clock.count(), 1);
    view->setInterlockResetButtonVisible(true);
    QTest::mouseClick(view->interlockResetButton(), Qt::LeftButton);
    QCOMPARE(reset.count(), 1);
}

void TestTalvexView::operatingModeSwitchesRowsAndSliders()
{
    view->setPowerIndex(1);
    view->setCurrentIndex(1);
    view->setPowerPercent(40);
    view->setCurrentPercent(55);
    view->setOperatingMode(0);
    // Mode 0 shows the power slider and the output power row and hides both current widgets.
    QVERIFY(!view->powerSlider()->isHidden());
    QVERIFY(!view->outputPowerRow()->isHidden());
    QVERIFY(view->currentSlider()->isHidden());
    QVERIFY(view->outputCurrentRow()->isHidden());

    // Mode 1 shows only the current slider; both output rows are hidden.
    view->setOperatingMode(1);
    QVERIFY(view->powerSlider()->isHidden());
    QVERIFY(view->outputPowerRow()->isHidden());
    QVERIFY(!view->currentSlider()->isHidden());
    QVERIFY(view->outputCurrentRow()->isHidden());
    // The current set point stored before the switch, 55, is what the slider shows.
    QCOMPARE(view->currentSlider()->value(), 55.0);

    // The mW set point is only stored while the slider shows %.
    view->setPowerMw(5);
    // Back in mode 0 the slider shows the 40 % value, because the 5 mW set point was only stored.
    view->setOperatingMode(0);
    QCOMPARE(view->powerSlider()->value(), 40.0);
    view->setPowerIndex(0);
    // After the unit switches to mW, reloading mode 0 puts the stored 5 mW on the slider.
    view->newOperationMode(0);
    QCOMPARE(view->powerSlider()->value(), 5.0);
    // setCurrentMa never touches the power slider.
    view->setCurrentMa(3);
    QCOMPARE(view->powerSlider()->value(), 5.0);

    // An index beyond the items selects the last one and changes nothing else.
    view->setOperatingMode(7);
    // Index 7 lands on 4, the last of the five items.
    QCOMPARE(view->operatingModeChooser()->currentIndex(), 4);
    QVERIFY(!view->powerSlider()->isHidden());
}

void TestTalvexView::repetitionRateScalesKeepTheirValues()
{
    view->setRepRateRange(0.5, 80);
    view->setRepRate(40);
    QCOMPARE(view->repRateSlider()->value(), 40.0);
    // Both the slider's scale and the view's bookkeeping are switched; scale 1 shows the divider,
    // scale 0 the rate.
    view->repRateSlider()->setCurrentScaleIndex(1);
    view->updateRepRateSlider(1);
    view->setRepRate(20); // stored only
    view->setRepRateDivider(4);
    // On the divider scale a new divider shows at once.
    QCOMPARE(view->repRateSlider()->value(), 4.0);
    view->setRepRateRange(1, 40); // range only
    QCOMPARE(view->repRateSlider()->value(), 4.0);
    view->repRateSlider()->setCurrentScaleIndex(0);
    view->updateRepRateSlider(0);
    // Returning to scale 0 shows the rate stored at 20, not the 40 shown before.
    QCOMPARE(view->repRateSlider()->value(), 20.0);

    QSignalSpy rate(view.get(), &TalvexView::repRateChanged);
    QSignalSpy divider(view.get(), &TalvexView::repRateDividerChanged);
    // On the rate scale an entered value is reported as a rate only.
    PluginFixture::enterValue(view->repRateSlider(), 10);
    QCOMPARE(rate.count(), 1);
    QCOMPARE(divider.count(), 0);

    view->setRepetitionRateVisibility(false);
    // Hiding the repetition rate also hides the NIM delay slider and the caption.
    QVERIFY(view->nimDelaySlider()->isHidden());
    QVERIFY(view->repRateCaption()->isHidden());
    view->setRepetitionRateVisibility(true);
    view->setRepRateSliderVisibility(false);
    // Hiding only the slider leaves the NIM delay slider in place.
    QVERIFY(view->repRateSlider()->isHidden());
    QVERIFY(!view->nimDelaySlider()->isHidden());
}

void TestTalvexView::externPageAccessFollowsVisibleRows_data()
{
    QTest::addColumn<bool>("onScreen");
    QTest::addColumn<bool>("modulation");
    QTest::addColumn<bool>("trigger");
    QTest::addColumn<bool>("interval");
    QTest::addColumn<bool>("access");
    // Hidden: the extension sets the rows before the view is first shown.
    QTest::newRow("hidden, no row") << false << false << false << false << false;
    QTest::newRow("hidden, modulation") << false << true << false << false << true;
    QTest::newRow("hidden, trigger") << false << false << true << false << true;
    QTest::newRow("hidden, interval") << false << false << false << true << true;
    QTest::newRow("hidden, all rows") << false << true << true << true << true;
    // On screen with the control page in front (the Extern page itself hidden).
    QTest::newRow("shown, modulation") << true << true << false << false << true;
    QTest::newRow("shown, no row") << true << false << false << false << false;
}

void TestTalvexView::externPageAccessFollowsVisibleRows()
{
    QFETCH(bool, onScreen);
    QFETCH(bool, modulation);
    QFETCH(bool, trigger);
    QFETCH(bool, interval);
    QFETCH(bool, access);
    if (onScreen) {
        // Shown first so the visibility setters act on a widget already on screen.
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }
    view->setExternModulationVisibility(modulation);
    view->setExternTriggerVisibility(trigger);
    view->setExternPowerLockIntervalVisibility(interval);
    QCOMPARE(view->getSettingsPageAccess(TalvexView::ExternPage), access);

    // Once on screen, the page opens exactly when it has a row to show.
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    // The stack switches to the Extern page only when the page grants access; otherwise the
    // current page stays.
    view->setControlPage(TalvexView::ExternPage);
    QCOMPARE(view->pageStack()->currentIndex() == TalvexView::ExternPage, access);
    // isVisible needs every ancestor visible, so the row shows only when the page is in front and
    // the row is enabled.
    QCOMPARE(view->externModulationRow()->isVisible(), access && modulation);
}

void TestTalvexView::settingsPagesFormatTheirValues()
{
    view->setDate(31, 12, 99);
    // Year 99 becomes 2099.
    QCOMPARE(view->dateField()->text(), QStringLiteral("31/12/2099"));
    view->setTime(23, 59, 5);
    // Seconds are padded: 5 becomes "05".
    QCOMPARE(view->timeField()->text(), QStringLiteral("23:59:05"));
    QSignalSpy timeout(view.get(), &TalvexView::watchdogTimeoutChanged);
    view->newWatchdogTimeoutValue(12.9);
    // Outside the register's byte, a fraction below zero included: refused, nothing sent.
    view->newWatchdogTimeoutValue(-0.5);
    view->newWatchdogTimeoutValue(1e12);
    // Of the three values only 12.9 is accepted, and it is sent as 12.
    QCOMPARE(timeout.size(), 1);
    QCOMPARE(timeout.at(0).at(0).toInt(), 12);
    // The refused values leave the field showing the last accepted value.
    QCOMPARE(view->watchdogTimeoutField()->text(), QStringLiteral("12"));
}

void TestTalvexView::statusColumnTexts()
{
    view->setPumpTemperature(21.24);
    // One decimal is kept: 21.24 shows as "21.2 °C".
    QCOMPARE(view->measurementValue(TalvexView::PumpTemperature)->text(),
             QStringLiteral("21.2 ") + QChar(0x00B0) + QStringLiteral("C"));
    view->setRuntime(1234.6);
    // Runtime rounds to whole hours: 1234.6 gives 1235.
    QCOMPARE(view->measurementValue(TalvexView::Runtime)->text(), QStringLiteral("1235 hours"));
    view->setReflection(0.4);
    // Reflection shows no decimals: 0.4 gives "0 mW".
    QCOMPARE(view->measurementValue(TalvexView::Reflection)->text(), QStringLiteral("0 mW"));
    view->setExtFeedback(1.234);
    // Two decimals: 1.234 gives "1.23 V".
    QCOMPARE(view->extFeedbackLabel()->text(), QStringLiteral("1.23 V"));
    view->setOutputPowerMw(5);
    QCOMPARE(view->outputPowerChooser()->itemText(0), QStringLiteral("5.0 W"));
    view->setOutputCurrentMa(2.5);
    // Two decimals: 2.5 gives "2.50 mA".
    QCOMPARE(view->outputCurrentChooser()->itemText(0), QStringLiteral("2.50 mA"));

    view->setInterlockIndicator(Indicator::Orange, true);
    QVERIFY(view->interlockIndicator()->isBlinking());
    // Leaving out the blink flag stops the blinking.
    view->setInterlockIndicator(Indicator::Red);
    QVERIFY(!view->interlockIndicator()->isBlinking());
    QCOMPARE(view->interlockIndicator()->color(), Indicator::Red);

    // The interlock row keeps its height without its button.
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    view->setInterlockResetButtonVisible(true);
    // Processing events lets the layout settle before the height is read.
    QApplication::processEvents();
    const int withButton = view->interlockIndicator()->parentWidget()->height();
    view->setInterlockResetButtonVisible(false);
    QApplication::processEvents();
    QCOMPARE(view->interlockIndicator()->parentWidget()->height(), withButton);
}

void TestTalvexView::measurementRowsAndPanel()
{
    // After construction: all rows but the output power on, bit 0 clear.
    QCOMPARE(int(view->measurementBits()), 0x7E);
    for (int m = 0; m < TalvexView::MeasurementCount; ++m)
        view->measurementViewBox(TalvexView::Measurement(m))->setChecked(false);
    view->setPowerMonitorView(false);
    // The power monitor option also has to be turned off before the mask reaches zero.
    QCOMPARE(int(view->measurementBits()), 0);
    // With no row to show, the whole panel hides.
    QVERIFY(view->measurementsPanel()->isHidden());

    QSignalSpy runtime(view.get(), &TalvexView::runtimeViewChanged);
    view->measurementViewBox(TalvexView::Runtime)->click();
    // A user click on a box reports its option signal once.
    QCOMPARE(runtime.count(), 1);
    // One visible row is enough to bring the panel back.
    QVERIFY(!view->measurementsPanel()->isHidden());
    for (int m = 0; m < TalvexView::MeasurementCount; ++m)
        QCOMPARE(view->measurementRow(TalvexView::Measurement(m))->isHidden(), m != TalvexView::Runtime);
}

void TestTalvexView::powerlockPanelNeedsItsOperatingMode()
{
    view->setPowerLockOperatingModeVisibility(false);
    view->setPowerlockView(true);
    // A powerlock view option without its operating mode shows neither the panel nor its box.
    QVERIFY(view->powerlockPanel()->isHidden());
    QVERIFY(view->powerlockViewBox()->isHidden());
    view->setPowerLockOperatingModeVisibility(true);
    // Revealing the mode brings both back, since the option is still set.
    QVERIFY(!view->powerlockPanel()->isHidden());
    QVERIFY(!view->powerlockViewBox()->isHidden());
    view->powerlockViewBox()->click();
    QVERIFY(view->powerlockPanel()->isHidden());
    view->setPowerLockOperatingModeVisibility(false);
    view->setPowerLockOperatingModeVisibility(true);
    // Hiding and revealing the mode again keeps the user's unticked choice rather than restoring
    // the panel.
    QVERIFY(view->powerlockPanel()->isHidden());
}

void TestTalvexView::synchroniserDefaultsAndOrder()
{
    TalvexExtSynchronizer sync(QStringLiteral("ABC"));
    sync.readSettings();
    QStringList order;
    connect(&sync, &TalvexExtSynchronizer::sigControlPage, [&order](int page) {
        order.append(QStringLiteral("sigControlPage=%1").arg(page));
    });
    // Builds one recording slot per option name; each name is a string literal, so the captured
    // pointer stays valid.
    const auto record = [&order](const char* name) {
        return [&order, name](bool view) {
            order.append(QLatin1String(name) + (view ? QStringLiteral("=true") : QStringLiteral("=false")));
        };
    };
    connect(&sync, &TalvexExtSynchronizer::setPowerlockView, record("setPowerlockView"));
    connect(&sync, &TalvexExtSynchronizer::setSystemInfoView, record("setSystemInfoView"));
    connect(&sync, &TalvexExtSynchronizer::setPowerMonitorView, record("setPowerMonitorView"));
    connect(&sync, &TalvexExtSynchronizer::setPumpCurrentView, record("setPumpCurrentView"));
    connect(&sync, &TalvexExtSynchronizer::setPumpTemperatureView, record("setPumpTemperatureView"));
    connect(&sync, &TalvexExtSynchronizer::setReflectionView, record("setReflectionView"));
    connect(&sync, &TalvexExtSynchronizer::setInputMonitorView, record("setInputMonitorView"));
    connect(&sync, &TalvexExtSynchronizer::setRuntimeView, record("setRuntimeView"));
    connect(&sync, &TalvexExtSynchronizer::setServiceCounterView, record("setServiceCounterView"));
    sync.applySettings();
    // With cleared settings the control page comes first as 0, then powerlock and system info as
    // true and every measurement option as false, in this fixed order.
    QCOMPARE(order, QStringList({"sigControlPage=0", "setPowerlockView=true", "setSystemInfoView=true",
                                 "setPowerMonitorView=false", "setPumpCurrentView=false",
                                 "setPumpTemperatureView=false", "setReflectionView=false",
                                 "setInputMonitorView=false", "setRuntimeView=false", "setServiceCounterView=false"}));
}

void TestTalvexView::synchroniserSharesOptionsAcrossViews()
{
    TalvexView other;
    TalvexExtSynchronizer sync(QStringLiteral("ABC"));
    sync.readSettings();
    for (TalvexView* v : {view.get(), &other}) {
        const char* const options[] = {"powerlock", "systemInfo", "powerMonitor", "pumpCurrent", "pumpTemperature",
                                       "reflection", "inputMonitor", "runtime", "serviceCounter"};
        // The control page of both views feeds the same synchroniser slot.
        connect(v, SIGNAL(controlPageChanged(int)), &sync, SLOT(setControlPage(int)));
        for (const char* option : options) {
            QByteArray capital(option);
            // Capitalising the first letter forms the setter name: "runtime" becomes
            // "setRuntimeView(bool)"; the leading "2" and "1" are the prefixes the SIGNAL and SLOT
            // macros produce.
            capital[0] = char(QChar::toUpper(uint(capital.at(0))));
            // Wrapping connect in QVERIFY fails the test at once if a built name matches no signal
            // or slot.
            QVERIFY(connect(v, ("2" + QByteArray(option) + "ViewChanged(bool)").constData(), &sync,
                            ("1" + QByteArray(option) + "ViewChanged(bool)").constData()));
            QVERIFY(connect(&sync, ("2set" + capital + "View(bool)").constData(), v,
                            ("1set" + capital + "View(bool)").constData()));
        }
    }
    sync.applySettings();
    // The runtime default is false, so after applying settings the second view has no row and
    // hides its panel.
    QVERIFY(other.measurementsPanel()->isHidden());

    // Unticking in one view hides the row in both; the exchange ends after one echo.
    QSignalSpy fromSync(&sync, &TalvexExtSynchronizer::setRuntimeView);
    view->measurementViewBox(TalvexView::Runtime)->click();
    QVERIFY(!other.measurementRow(TalvexView::Runtime)->isHidden());
    QVERIFY(other.measurementViewBox(TalvexView::Runtime)->isChecked());
    QVERIFY(!other.measurementsPanel()->isHidden());
    // Each view change reaches the synchroniser, whose setter goes to both views; at most two
    // emissions show the views settle.
    QVERIFY(fromSync.count() <= 2);
    other.measurementViewBox(TalvexView::Runtime)->click();
    QVERIFY(view->measurementRow(TalvexView::Runtime)->isHidden());
    // Runtime was the only ticked row, so unticking it in the second view also hides the first
    // view's panel.
    QVERIFY(view->measurementsPanel()->isHidden());
}

void TestTalvexView::synchroniserWritesOnDestruction()
{
    {
        TalvexExtSynchronizer sync(QStringLiteral("ABC"));
        sync.readSettings();
        sync.setControlPage(4);
        sync.reflectionViewChanged(true);
        sync.systemInfoViewChanged(false);
    }
    DHSettings settings;
    QCOMPARE(settings.value(QStringLiteral("Synchronizers/ABC/controlPage")).toInt(), 4);
    QCOMPARE(settings.value(QStringLiteral("Synchronizers/ABC/reflectionView")).toBool(), true);
    QCOMPARE(settings.value(QStringLiteral("Synchronizers/ABC/systemInfoView")).toBool(), false);
    // Values the synchroniser never changed are written too; powerlock keeps its default true.
    QCOMPARE(settings.value(QStringLiteral("Synchronizers/ABC/powerlockView")).toBool(), true);

    TalvexExtSynchronizer again(QStringLiteral("ABC"));
    again.readSettings();
    // A new synchroniser under the same name reads back what the first one stored.
    QCOMPARE(again.controlPage(), 4);
    // A slot stores and emits even when the value is unchanged.
    QSignalSpy spy(&again, &TalvexExtSynchronizer::setReflectionView);
    again.reflectionViewChanged(true);
    QCOMPARE(spy.count(), 1);
}

// Creates the application and runs the private slots in declaration order; the .moc include is
// needed because Q_OBJECT classes sit in this .cpp file.
QTEST_MAIN(TestTalvexView)
#include "tst_talvexview.moc"
