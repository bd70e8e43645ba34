// The Lisarn control view on its own: the main panel's preview and accept flow (what follows a held
// handle, whether the hold is taken or given up, and reads during it), the power modes, the script
// bank buttons, the "Sequence" tab, the fluorophore glue on a real store, the Diagnostics and View
// pages and the control lock-out.
#include "diagnosticrunner.h"
#include "fluorophorelist.h"
#include "fluorophoremanager.h"
#include "fluorophoreuifixture.h"
#include "holdends.h"
#include "lisarnplaybutton.h"
#include "lisarnview.h"
#include "pagefit.h"
#include "sequencelistitemwidget.h"
#include "sequencelistwidget.h"
#include "stackwidget.h"

#include <comboboxng.h>
#include <comboslider.h>
#include <indicator.h>
#include <horizontalslider.h>
#include <lineedit.h>
#include <lineeditnumberng.h>
#include <rangedinputsliderng.h>
#include <scrollareang.h>
#include <verticalslider.h>
#include <wavelengthchart.h>

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabBar>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <memory>

namespace {

// The filter band the chart draws: its lower and upper edge and the setpoint's height.
struct Band
{
    // All three stay 0 when chartBand finds no usable filter line, so a comparison against a real
    // band then fails instead of passing by accident.
    double lower = 0;
    double upper = 0;
    double power = 0;
};

// Finds the series named "filterLine" and reads the band from its six points: the lower edge is
// the first point's x, the upper edge is the last point's x, and the power is the height of the
// third point.
Band chartBand(WavelengthChart* chart)
{
    // Only the first series with that name is read; any later one with the same name is never
    // reached.
    for (QtCharts::QAbstractSeries* series : chart->chart()->series()) {
        if (series->objectName() != QLatin1String("filterLine"))
            continue;
        // The cast assumes that a series with this name is a line series; the name is the only
        // check made.
        const QVector<QPointF> points = static_cast<QtCharts::QLineSeries*>(series)->pointsVector();
        // Any other point count gives an all-zero Band, so the fixed indices below are never read
        // out of range.
        if (points.size() != 6)
            return {};
        // Example: a line from x 495 to x 505 whose third point is at height 5 gives {495, 505,
        // 5}.
        return {points.first().x(), points.last().x(), points.at(2).y()};
    }
    return {};
}

// Returns false both when the axis is hidden and when no axis has that name, so the tests cannot
// tell the two cases apart.
bool filterPowerAxisVisible(WavelengthChart* chart)
{
    for (QtCharts::QAbstractAxis* axis : chart->chart()->axes()) {
        if (axis->objectName() == QLatin1String("filterPowerAxis"))
            return axis->isVisible();
    }
    return false;
}

// One step of a drag: the handle moves and reports its moving value, as a mouse drag does.
void dragStep(ScaleSliderNG* slider, int handle, double value)
{
    // The signal carries the value the slider kept after setValue, not the value requested, so any
    // limiting the slider applies is what the view sees.
    if (handle == 0) {
        slider->setValue0(value);
        emit slider->valueChanging0(slider->value0());
    } else {
        slider->setValue1(value);
        emit slider->valueChanging1(slider->value1());
    }
}

// Emits the changed signal with the handle's current value and moves nothing, so the release
// accepts whatever the last drag step left.
void release(ScaleSliderNG* slider, int handle)
{
    if (handle == 0)
        emit slider->valueChanged0(slider->value0());
    else
        emit slider->valueChanged1(slider->value1());
}

// Selecting all first makes the typed text replace the field's content, and Return makes the field
// accept it, just as a user would.
void typeAndAccept(QLineEdit* input, const QString& text)
{
    input->setFocus();
    input->selectAll();
    QTest::keyClicks(input, text);
    QTest::keyClick(input, Qt::Key_Return);
}

// The number editor of a sequence step in the value group with this tool tip.
LineEditNumberNG* stepEditor(QWidget* step, const QString& groupToolTip)
{
    // Walks every descendant of the step and returns the number editor inside the first widget
    // whose tool tip matches; the result is nullptr if no group matches or the group holds no such
    // editor.
    for (QWidget* group : step->findChildren<QWidget*>()) {
        if (group->toolTip() == groupToolTip)
            return group->findChild<LineEditNumberNG*>();
    }
    return nullptr;
}

// Shared by countWarnings and the two style-sheet tests, which reset these globals before
// installing the handler, because the handler only adds to them.
int warnings = 0;
QStringList warningTexts;
// Records only warnings; messages of every other type are dropped, and nothing is passed on to the
// previous handler while this one is installed.
void countWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg) {
        ++warnings;
        warningTexts << text;
    }
}

} // namespace

// QtTest runs init before and cleanup after every test function, and before and after every data
// row, so each row starts with a fresh fixture, window, runner and view.
class TestLisarnView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pagesAndDiagnosticsAccess_data();
    void pagesAndDiagnosticsAccess();
    void centreDragPreviewsAndEmitsOnRelease();
    void edgeDragsSetBandwidthAndCentre_data();
    void edgeDragsSetBandwidthAndCentre();
    void powerDragUsesTheChartScale();
    void cancelledHoldPutsBackItsFollowers_data();
    void cancelledHoldPutsBackItsFollowers();
    void readDuringWavelengthHold_data();
    void readDuringWavelengthHold();
    void cancelledStepPopupDragIsNeverSent_data();
    void cancelledStepPopupDragIsNeverSent();
    void deviceValuesNeverEcho();
    void powerModes();
    void bankButtons();
    void sequenceTabSwitchesPanels();
    void sequenceBuilderRelays();
    void controlLockOut_data();
    void controlLockOut();
    void scriptRunStateInStatusPanel();
    void selfTestStartOpensDiagnostics_data();
    void selfTestStartOpensDiagnostics();
    void fluorophoresAnnouncedInIdOrder();
    void fluorophoresWithoutCurvesOrStore();
    void viewPageTicksAndUserText();
    void styleSheetAndItsImages();
    void missingStyleSheetWarnsOnce();
    void chartTextsWholeInTheRoom_data();
    void chartTextsWholeInTheRoom();

private:
    // Replaces the current view, if any, with a new one on this store; the store may be nullptr,
    // and one test relies on that.
    LisarnView* makeView(LisarnDataHandler* store);
    // Ranges and values as a module reports them: 400-700 nm, bandwidth 1-50 nm, power 0-100.
    void reportModule(double center, double bandwidth, double power);
    // Both filter edges are handles of this one slider: handle 0 is the lower edge and handle 1 is
    // the upper edge.
    ScaleSliderNG* rangeHandles() const { return view->rangeControl()->findChild<ScaleSliderNG*>(); }
    // The view shown in a window of its own and active, beside another window.
    bool showActive();
    // The handle named ("centre", "bandwidth", "power", or an edge: "lower ...", "upper ...") and its
    // index.
    ScaleSliderNG* handleNamed(const QString& name, int* index) const;
    // Checks that every field and chart mark shows this filter setting (run through HOLD_CHECKED).
    void verifyShown(double center, double bandwidth, double power);

    // Created only by showActive, so tests that never call it leave this null, and cleanup resets
    // it harmlessly.
    std::unique_ptr<QWidget> otherWindow;

    std::unique_ptr<UiFixture> fixture;
    std::unique_ptr<QWidget> window;
    // The runner is parented to window, which deletes it; this raw pointer is never freed on its
    // own.
    DiagnosticRunner* runner = nullptr;
    // Reset in cleanup before window, so the view never outlives the runner it was handed.
    std::unique_ptr<LisarnView> view;
};

// The fixture must open before the view is built, because the view receives the fixture's store.
void TestLisarnView::init()
{
    fixture = std::make_unique<UiFixture>();
    window = std::make_unique<QWidget>();
    // The window is given as the runner's parent, so resetting window destroys the runner.
    runner = new DiagnosticRunner(window.get(), nullptr, nullptr, nullptr, window.get());
    QVERIFY(fixture->open());
    QVERIFY(makeView(fixture->store.get()));
}

// The order matters: the view goes before the window that owns its runner, and before the fixture
// that owns its store.
void TestLisarnView::cleanup()
{
    otherWindow.reset();
    view.reset();
    window.reset();
    fixture.reset();
}

// The old view is destroyed first, so only one LisarnView exists at a time; the 1400x1000 size
// gives every panel room to lay out.
LisarnView* TestLisarnView::makeView(LisarnDataHandler* store)
{
    view.reset();
    view = std::make_unique<LisarnView>(QStringLiteral("SN-0099"), QStringLiteral("Extensions/Lisarn/"), runner, store);
    view->resize(1400, 1000);
    return view.get();
}

// The ranges are set before the setting, so the setting falls inside them. Example:
// reportModule(500, 10, 5) leaves the edges at 495 and 505.
void TestLisarnView::reportModule(double center, double bandwidth, double power)
{
    view->setWavelengthRange(400, 700);
    view->setBandwidthRange(1, 50);
    view->setPowerRange(0, 100, Converter::mW_3, center, bandwidth);
    view->setWavelengthBandwidthPower(center, bandwidth, power);
}

void TestLisarnView::pagesAndDiagnosticsAccess_data()
{
    QTest::addColumn<bool>("offered");
    QTest::newRow("firmware 104: not offered") << false;
    QTest::newRow("firmware 105: offered") << true;
}

void TestLisarnView::pagesAndDiagnosticsAccess()
{
    QFETCH(bool, offered);
    // Seven pages exist in both rows, so offering Diagnostics or not changes access only, never
    // the number of pages.
    QCOMPARE(view->pageStack()->count(), 7);
    view->setDiagnosticPageVisibility(offered);
    QCOMPARE(view->getSettingsPageAccess(LisarnView::DiagnosticsPage), offered);
    QVERIFY(view->getSettingsPageAccess(LisarnView::ViewPage));

    // The View page keeps its number whether Diagnostics is offered or not.
    view->setControlPage(LisarnView::ViewPage);
    QCOMPARE(view->pageStack()->currentIndex(), int(LisarnView::ViewPage));
    QVERIFY(view->pageStack()->widgetAt(LisarnView::ViewPage)->isAncestorOf(view->systemInfoViewTick()));
    QVERIFY(view->pageStack()->widgetAt(LisarnView::DiagnosticsPage)->isAncestorOf(view->selfTestPanelWidget()));
    QVERIFY(view->pageStack()->widgetAt(LisarnView::DiagnosticsPage)->isAncestorOf(view->selfCalibrationPanelWidget()));

    view->setControlPage(LisarnView::DiagnosticsPage);
    // When Diagnostics is not offered, asking for it leaves the page that was current, ViewPage,
    // still shown.
    QCOMPARE(view->pageStack()->currentIndex(), offered ? int(LisarnView::DiagnosticsPage) : int(LisarnView::ViewPage));
}

// Dragging the centre keeps the bandwidth at 10, so both edges and the chart's band follow at c-5
// and c+5. Nothing is sent until the release, which sends the last position once.
void TestLisarnView::centreDragPreviewsAndEmitsOnRelease()
{
    reportModule(500, 10, 5);
    QSignalSpy accepted(view.get(), &LisarnView::sigWavelengthBandwidthPowerChanged);
    ScaleSliderNG* centre = view->centerControl()->slider;

    // Ten steps of 2 nm from 502 to 520; these whole numbers are exact in double, so the loop ends
    // on 520 and the exact comparisons hold.
    for (double c = 502; c <= 520; c += 2) {
        dragStep(centre, 0, c);
        QCOMPARE(view->rangeControl()->startValue(), c - 5);
        QCOMPARE(view->rangeControl()->stopValue(), c + 5);
        const Band band = chartBand(view->chart());
        QCOMPARE(band.lower, c - 5);
        QCOMPARE(band.upper, c + 5);
    }
    QCOMPARE(accepted.count(), 0);

    release(centre, 0);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(accepted.at(0), (QVariantList{520.0, 10.0, 5.0}));
}

// Moving one edge keeps the other fixed. Lower edge 490 with upper 505 gives bandwidth 15 and
// centre 497.5; upper edge 512 with lower 495 gives bandwidth 17 and centre 503.5.
void TestLisarnView::edgeDragsSetBandwidthAndCentre_data()
{
    QTest::addColumn<int>("handle");
    QTest::addColumn<double>("edge");
    QTest::addColumn<double>("bandwidth");
    QTest::addColumn<double>("centre");
    QTest::newRow("lower edge 495 -> 490") << 0 << 490.0 << 15.0 << 497.5;
    QTest::newRow("upper edge 505 -> 512") << 1 << 512.0 << 17.0 << 503.5;
}

void TestLisarnView::edgeDragsSetBandwidthAndCentre()
{
    QFETCH(int, handle);
    QFETCH(double, edge);
    QFETCH(double, bandwidth);
    QFETCH(double, centre);
    reportModule(500, 10, 5);
    // These check the starting edges, so the expected values in the data rows rest on a known
    // 495-505 band.
    QCOMPARE(view->rangeControl()->startValue(), 495.0);
    QCOMPARE(view->rangeControl()->stopValue(), 505.0);
    QSignalSpy accepted(view.get(), &LisarnView::sigWavelengthBandwidthPowerChanged);

    dragStep(rangeHandles(), handle, edge);
    QCOMPARE(view->bandwidthControl()->slider->value0(), bandwidth);
    QCOMPARE(view->centerControl()->slider->value0(), centre);
    const Band band = chartBand(view->chart());
    QCOMPARE(band.lower, centre - bandwidth / 2);
    QCOMPARE(band.upper, centre + bandwidth / 2);
    QCOMPARE(accepted.count(), 0);

    release(rangeHandles(), handle);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(accepted.at(0), (QVariantList{centre, bandwidth, 5.0}));
}

// The power slider works in the module's scale, while the chart draws the setpoint on the filter
// power range set here. Slider value 5 appears on the chart as 5000, but 5 is what gets sent.
void TestLisarnView::powerDragUsesTheChartScale()
{
    reportModule(500, 10, 1);
    view->setFilterPowerRange(0, 10000, Converter::uW_1, 1000);
    QSignalSpy accepted(view.get(), &LisarnView::sigWavelengthBandwidthPowerChanged);

    dragStep(view->powerControl()->slider, 0, 5.0);
    QCOMPARE(chartBand(view->chart()).power, 5000.0);
    release(view->powerControl()->slider, 0);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(accepted.at(0), (QVariantList{500.0, 10.0, 5.0}));
}

// The second window is shown first, so a test can later move activation away from the view. The
// result is true only if the view is both exposed and active.
bool TestLisarnView::showActive()
{
    otherWindow = std::make_unique<QWidget>();
    otherWindow->resize(200, 100);
    otherWindow->show();
    view->resize(1360, 760);
    view->show();
    return QTest::qWaitForWindowExposed(view.get()) && HoldTest::activate(view.get());
}

// The index is 1 only for names that start with "upper", which includes "upper pushing lower".
// Every name other than centre, bandwidth and power maps to the range slider.
ScaleSliderNG* TestLisarnView::handleNamed(const QString& name, int* index) const
{
    *index = name.startsWith(QLatin1String("upper")) ? 1 : 0;
    if (name == QLatin1String("centre"))
        return view->centerControl()->slider;
    if (name == QLatin1String("bandwidth"))
        return view->bandwidthControl()->slider;
    if (name == QLatin1String("power"))
        return view->powerControl()->slider;
    return rangeHandles();
}

// The fields must show the values with one decimal; for example, a centre of 497.5 must read
// "497.5". The edges and the chart's band must equal centre ± bandwidth/2.
void TestLisarnView::verifyShown(double center, double bandwidth, double power)
{
    QCOMPARE(view->centerControl()->slider->value0(), center);
    QCOMPARE(view->centerControl()->input->text(), QString::number(center, 'f', 1));
    QCOMPARE(view->bandwidthControl()->slider->value0(), bandwidth);
    QCOMPARE(view->bandwidthControl()->input->text(), QString::number(bandwidth, 'f', 1));
    QCOMPARE(view->rangeControl()->startValue(), center - bandwidth / 2);
    QCOMPARE(view->rangeControl()->stopValue(), center + bandwidth / 2);
    QCOMPARE(view->powerControl()->slider->value0(), power);
    const Band band = chartBand(view->chart());
    QCOMPARE(band.lower, center - bandwidth / 2);
    QCOMPARE(band.upper, center + bandwidth / 2);
    QCOMPARE(band.power, power);
}

// Seven handle names, each paired with every end listed in HoldTest::kWindowEnds.
void TestLisarnView::cancelledHoldPutsBackItsFollowers_data()
{
    QTest::addColumn<QString>("handle");
    QTest::addColumn<int>("end");
    for (const char* handle :
         {"centre", "bandwidth", "lower", "upper", "lower pushing upper", "upper pushing lower", "power"})
        HoldTest::addRows(handle, HoldTest::kWindowEnds);
}

void TestLisarnView::cancelledHoldPutsBackItsFollowers()
{
    QFETCH(QString, handle);
    QFETCH(int, end);
    const auto how = HoldTest::End(end);
    reportModule(500, 10, 5);
    QVERIFY(showActive());
    QSignalSpy accepted(view.get(), &LisarnView::sigWavelengthBandwidthPowerChanged);

    int index = 0;
    ScaleSliderNG* slider = handleNamed(handle, &index);
    // Outwards, or (pushing) towards the other edge and past the least bandwidth.
    const int outwards = index == 1 ? 1 : -1;
    const bool pushing = handle.contains(QLatin1String("pushing"));
    // Vertical sliders are dragged 60 px up. Pushing drags 70 px towards the other edge, and plain
    // drags go 25 px outwards. Example: "upper pushing lower" has outwards = 1 and so moves by
    // (-70, 0).
    const QPoint by = slider->orientation() == Qt::Vertical ? QPoint(0, -60)
                      : pushing                            ? QPoint(-outwards * 70, 0)
                                                           : QPoint(outwards * 25, 0);
    // A null point means the press hit no handle, and the checks below would then be meaningless.
    const QPoint at = HoldTest::pressAndDrag(slider, index, by);
    QVERIFY2(!at.isNull(), "the press took no handle");
    if (pushing)
        QVERIFY(view->rangeControl()->startValue() != 495.0 && view->rangeControl()->stopValue() != 505.0);
    // The drag moved what follows it: the edges or the centre and bandwidth, and the chart.
    const Band dragged = chartBand(view->chart());
    // At least one of the chart's three band values must differ from the setting in force,
    // otherwise an end of hold could not be told from no drag at all.
    QVERIFY(dragged.lower != 495.0 || dragged.upper != 505.0 || dragged.power != 5.0);

    HOLD_CHECKED(HoldTest::end(how, slider, at, view.get(), otherWindow.get()));
    // A taken hold sends exactly once, and every field must agree with the values sent, not with
    // the last drag step.
    if (how == HoldTest::End::Taken) {
        // What every field and the chart show is what was sent.
        QCOMPARE(accepted.count(), 1);
        const QVariantList sent = accepted.at(0);
        HOLD_CHECKED(verifyShown(sent.at(0).toDouble(), sent.at(1).toDouble(), sent.at(2).toDouble()));
        return;
    }
    // Given up: everything the drag moved shows the setting in force again, at once, and nothing
    // is sent.
    HOLD_CHECKED(verifyShown(500, 10, 5));
    QCOMPARE(accepted.count(), 0);
    // The same check is repeated after the restore, so bringing the window back must not bring the
    // dropped drag back with it.
    HOLD_CHECKED(HoldTest::restore(how, view.get()));
    HOLD_CHECKED(verifyShown(500, 10, 5));

    // A later act sends the setting in force with its own change.
    typeAndAccept(view->powerControl()->input, QStringLiteral("6"));
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(accepted.at(0), (QVariantList{500.0, 10.0, 6.0}));
}

// Four wavelength handles × two read centres × two ends gives 16 rows. A read centre of 500 equals
// the setting in force, while 520 differs from it.
void TestLisarnView::readDuringWavelengthHold_data()
{
    QTest::addColumn<QString>("handle");
    QTest::addColumn<int>("end");
    QTest::addColumn<double>("readCenter");
    for (const char* handle : {"lower", "upper", "centre", "bandwidth"}) {
        for (double readCenter : {500.0, 520.0}) {
            for (HoldTest::End end : {HoldTest::End::Taken, HoldTest::End::LostRelease}) {
                QTest::addRow("%s, read centre %g, %s", handle, readCenter,
                              end == HoldTest::End::Taken ? "taken" : "release lost")
                    << QString::fromLatin1(handle) << int(end) << readCenter;
            }
        }
    }
}

void TestLisarnView::readDuringWavelengthHold()
{
    QFETCH(QString, handle);
    QFETCH(int, end);
    QFETCH(double, readCenter);
    reportModule(500, 10, 5);
    QVERIFY(showActive());
    QSignalSpy accepted(view.get(), &LisarnView::sigWavelengthBandwidthPowerChanged);

    int index = 0;
    ScaleSliderNG* slider = handleNamed(handle, &index);
    // The upper edge moves 25 px right and every handle-0 slider moves 25 px left.
    const QPoint at = HoldTest::pressAndDrag(slider, index, QPoint(index == 1 ? 25 : -25, 0));
    QVERIFY2(!at.isNull(), "the press took no handle");
    // What the drag produced is captured here; later checks compare against these values, not
    // against fixed numbers.
    const double center = view->centerControl()->slider->value0();
    const double bandwidth = view->bandwidthControl()->slider->value0();
    QVERIFY(center != 500.0 || bandwidth != 10.0);
    HOLD_CHECKED(verifyShown(center, bandwidth, 5));

    // The device's refresh while the handle is held still: a new power, and the centre as in
    // force or another one. Neither the dragged setting nor what follows it moves.
    view->setWavelengthBandwidthPower(readCenter, 12, 7);
    HOLD_CHECKED(verifyShown(center, bandwidth, 7));

    HOLD_CHECKED(HoldTest::end(HoldTest::End(end), slider, at, view.get(), otherWindow.get()));
    if (HoldTest::End(end) == HoldTest::End::Taken) {
        // The release sends what the handles and fields show, in one write.
        QCOMPARE(accepted.count(), 1);
        // The single write combines the dragged centre and bandwidth with the power read during
        // the hold.
        QCOMPARE(accepted.at(0), (QVariantList{center, bandwidth, 7.0}));
        HOLD_CHECKED(verifyShown(center, bandwidth, 7));
    } else {
        // Given up: the device's setting read during the hold is shown.
        QCOMPARE(accepted.count(), 0);
        // Both the read centre and the read bandwidth of 12 replace the dropped drag.
        HOLD_CHECKED(verifyShown(readCenter, 12, 7));
    }
}

// The tool tips name the value groups of a step; each of the three editors is paired with each of
// the three ends.
void TestLisarnView::cancelledStepPopupDragIsNeverSent_data()
{
    QTest::addColumn<QString>("handle");
    QTest::addColumn<int>("end");
    const QList<HoldTest::End> ends{HoldTest::End::Taken, HoldTest::End::LostRelease, HoldTest::End::PopupClosed};
    for (const char* editor : {"Center wavelength in nm", "Bandwidth in nm", "Power in mW"})
        HoldTest::addRows(editor, ends);
}

void TestLisarnView::cancelledStepPopupDragIsNeverSent()
{
    QFETCH(QString, handle);
    QFETCH(int, end);
    const auto how = HoldTest::End(end);
    // The Sequence tab is made current before steps are added, so the builder is the visible
    // panel.
    view->controlPageTabBar()->setCurrentIndex(1);
    reportModule(500, 10, 5);
    view->setSequenceScriptBankId(0);
    SequenceListWidget* builder = view->sequenceList();
    QPushButton* add = nullptr;
    // The add button is found through its "type" property; if several match, the last one found is
    // used.
    for (QPushButton* button : builder->findChildren<QPushButton*>()) {
        if (button->property("type").toString() == QLatin1String("step-add-button"))
            add = button;
    }
    QVERIFY(add);
    // Two clicks make two steps. Item 1 is the one dragged, and item 0 serves later to move the
    // selection away and back.
    add->click();
    add->click();
    auto* list = builder->findChild<ScrollAreaNG*>();
    auto* step = qobject_cast<SequenceListItemWidget*>(list->listItemAt(1));
    auto* other = qobject_cast<SequenceListItemWidget*>(list->listItemAt(0));
    QVERIFY(step && other);
    QVERIFY(showActive());
    // The spy is made only after this selection, so whatever making the step current sends is not
    // counted.
    list->listItemSetCurrent(step);
    const tStepDataEntry before = step->stepData();
    // A new step starts from the setting the module reported, 500 and 10.
    QCOMPARE(before.wavelength, 500.0);
    QCOMPARE(before.bandwidth, 10.0);
    const Band shownBefore = chartBand(view->chart());
    QSignalSpy accepted(view.get(), &LisarnView::sigWavelengthBandwidthPowerChanged);

    // The editor's pop-up slider, opened by its button; the user drags its handle.
    LineEditNumberNG* editor = stepEditor(step, handle);
    QVERIFY(editor);
    const QList<QAction*> actions = editor->actions();
    QVERIFY(!actions.isEmpty());
    // The editor's last action is the pop-up button, so triggering it opens the slider found just
    // below.
    actions.last()->trigger();
    auto* popup = editor->findChild<ScaleSliderNG*>();
    QVERIFY(popup && popup->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    const QString shownText = editor->text();
    // The drag goes towards the middle of the range: right if the handle sits in the lower half,
    // otherwise left, so the 60 px move has room and really changes the value.
    const int towards = popup->value0() < (popup->minimum() + popup->maximum()) / 2 ? 1 : -1;
    const QPoint at = HoldTest::pressAndDrag(popup, 0, QPoint(towards * 60, 0));
    QVERIFY2(!at.isNull(), "the press took no handle");
    // The drag must change the text, the step's record and the chart, so that a restore of each
    // one is visible afterwards.
    QVERIFY(editor->text() != shownText);
    const tStepDataEntry dragged = step->stepData();
    QVERIFY(dragged.wavelength != before.wavelength || dragged.bandwidth != before.bandwidth
            || dragged.power != before.power);
    QVERIFY(chartBand(view->chart()).lower != shownBefore.lower || chartBand(view->chart()).power != shownBefore.power);

    HOLD_CHECKED(HoldTest::end(how, popup, at, view.get(), otherWindow.get()));
    // Only the filter fields are compared; the exposure changed later is left out on purpose.
    const auto same = [](const tStepDataEntry& a, const tStepDataEntry& b) {
        return a.wavelength == b.wavelength && a.bandwidth == b.bandwidth && a.power == b.power;
    };
    tStepDataEntry inForce = before;
    if (how == HoldTest::End::Taken) {
        QCOMPARE(accepted.count(), 1);
        inForce = step->stepData();
        QVERIFY(same(inForce, dragged));
        // The sent values must be exactly the dragged record, in wavelength, bandwidth, power
        // order.
        QCOMPARE(accepted.at(0), (QVariantList{dragged.wavelength, dragged.bandwidth, dragged.power}));
    } else {
        // Given up: the field, the step's record and the chart are back at once; nothing is sent.
        QCOMPARE(editor->text(), shownText);
        QVERIFY(same(step->stepData(), before));
        QCOMPARE(chartBand(view->chart()).lower, shownBefore.lower);
        QCOMPARE(chartBand(view->chart()).upper, shownBefore.upper);
        QCOMPARE(chartBand(view->chart()).power, shownBefore.power);
        QCOMPARE(accepted.count(), 0);
    }
    const QVariantList expected{inForce.wavelength, inForce.bandwidth, inForce.power};
    // The spy is cleared so the counts below cover only the later acts.
    accepted.clear();

    // Later acts send the step's record: never the dropped drag.
    LineEditNumberNG* exposure = stepEditor(step, QStringLiteral("Exposure time in seconds\nI.e. Shutter open time"));
    QVERIFY(exposure);
    // Changing the exposure sends the step's filter setting once, and it must be the setting in
    // force, not the dropped drag.
    exposure->changeValue(2.5);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(accepted.at(0), expected);
    // Selecting the other step and then this one sends twice. Entry 1 is the other step's setting
    // and is left unchecked; entry 2 must again be the record in force.
    list->listItemSetCurrent(other);
    list->listItemSetCurrent(step);
    QCOMPARE(accepted.count(), 3);
    QCOMPARE(accepted.at(2), expected);
}

// Values coming from the device update every control, even in the middle of a drag, and never emit
// the accept signal or the power-mode signal.
void TestLisarnView::deviceValuesNeverEcho()
{
    reportModule(500, 10, 5);
    QSignalSpy accepted(view.get(), &LisarnView::sigWavelengthBandwidthPowerChanged);
    QSignalSpy mode(view.get(), &LisarnView::sigPowerConfigChanged);

    // Also while the user is dragging: the module's value wins and nothing is sent.
    dragStep(view->centerControl()->slider, 0, 530);
    view->setWavelengthBandwidthPower(600, 20, 7.5);
    QCOMPARE(view->centerControl()->slider->value0(), 600.0);
    QCOMPARE(view->bandwidthControl()->slider->value0(), 20.0);
    QCOMPARE(view->rangeControl()->startValue(), 590.0);
    QCOMPARE(view->rangeControl()->stopValue(), 610.0);
    QCOMPARE(view->powerControl()->slider->value0(), 7.5);
    const Band band = chartBand(view->chart());
    QCOMPARE(band.lower, 590.0);
    QCOMPARE(band.upper, 610.0);

    // A new setpoint moves only the power slider; the chart keeps the 7.5 from the last full
    // update.
    view->setSetpointPowerValue(3);
    QCOMPARE(view->powerControl()->slider->value0(), 3.0);
    QCOMPARE(chartBand(view->chart()).power, 7.5);
    // After the power range shrinks to 0..2, the slider shows 2, above the limit of the earlier 3,
    // still without sending anything.
    view->setWavelengthRange(450, 650);
    view->setBandwidthRange(2, 40);
    view->setPowerRange(0, 2, Converter::mW_3, 600, 20);
    QCOMPARE(view->powerControl()->slider->value0(), 2.0);
    view->setPowerConfig(2);
    QCOMPARE(accepted.count(), 0);
    QCOMPARE(mode.count(), 0);
}

void TestLisarnView::powerModes()
{
    ComboBoxNG* box = view->powerModeControl();
    QSignalSpy mode(view.get(), &LisarnView::sigPowerConfigChanged);
    QCOMPARE(box->count(), 5);
    QCOMPARE(box->currentText(), QStringLiteral("Manual"));
    // Entry 0 starts hidden and disabled, although the text shows Manual.
    QVERIFY(!box->isItemVisible(0));
    QVERIFY(!box->isItemEnabled(0));
    QCOMPARE(box->itemTooltip(2), QStringLiteral("2: Module makes a \"best guess\" for the ND filter position."));

    view->setPowerConfig(3);
    QCOMPARE(box->currentText(), QStringLiteral("Active"));
    QVERIFY(!box->isItemVisible(0));
    view->setPowerConfig(0);
    QCOMPARE(box->currentText(), QStringLiteral("Manual"));
    // Entry 0 becomes visible only while config 0 is in force, and it stays disabled, so the user
    // can never pick it.
    QVERIFY(box->isItemVisible(0));
    QVERIFY(!box->isItemEnabled(0));
    view->setPowerConfig(3);
    QVERIFY(!box->isItemVisible(0));
    // None of the setPowerConfig calls above emitted anything.
    QCOMPARE(mode.count(), 0);

    // A change of the box's own index, unlike setPowerConfig, is reported, and it carries the new
    // index.
    box->setCurrentIndex(4);
    QCOMPARE(mode.count(), 1);
    QCOMPARE(mode.at(0).at(0).toInt(), 4);
}

void TestLisarnView::bankButtons()
{
    // All eight banks start with edit and run disabled, run shown and stop hidden.
    for (int bank = 0; bank < 8; ++bank) {
        QVERIFY(!view->editButton(bank)->isEnabled());
        QVERIFY(!view->runButton(bank)->isEnabled());
        QVERIFY(!view->runButton(bank)->isHidden());
        QVERIFY(view->stopButton(bank)->isHidden());
    }
    QCOMPARE(view->runButton(0)->property("type").toString(), QStringLiteral("script-playbutton"));
    QCOMPARE(view->stopButton(0)->property("type").toString(), QStringLiteral("script-stopbutton"));

    // For bank 2, this switches the run button for an enabled, checked stop button carrying the
    // given tool tip.
    view->setScriptExecButtonStatus(2, true, true, true, QStringLiteral("Stop bank 3"));
    QVERIFY(view->runButton(2)->isHidden());
    QVERIFY(!view->stopButton(2)->isHidden());
    QVERIFY(view->stopButton(2)->isEnabled());
    QVERIFY(view->stopButton(2)->isChecked());
    QCOMPARE(view->stopButton(2)->toolTip(), QStringLiteral("Stop bank 3"));
    // Bank 8 lies past the eight banks; the test only needs these calls to return.
    view->setScriptExecButtonStatus(8, true, true, true, QStringLiteral("none"));
    view->setScriptEditButtonStatus(8, true, QStringLiteral("none"));
    view->setScriptEditButtonStatus(2, true, QStringLiteral("Edit bank 3"));
    view->setScriptExecButtonStatus(5, true, false, false, QString());

    QSignalSpy edit(view.get(), &LisarnView::sigScriptEditButtonClicked);
    QSignalSpy exec(view.get(), &LisarnView::sigScriptExecuteButtonClicked);
    // A press alone must emit each signal, as the counts below require; no release is sent.
    QTest::mousePress(view->editButton(2), Qt::LeftButton);
    QTest::mousePress(view->stopButton(2), Qt::LeftButton);
    QTest::mousePress(view->runButton(5), Qt::LeftButton);
    QCOMPARE(edit.count(), 1);
    QCOMPARE(edit.at(0).at(0).toInt(), 2);
    // Besides the bank index, the edit signal carries the script panel widget.
    QCOMPARE(edit.at(0).at(1).value<QWidget*>(), view->scriptPanelWidget());
    QCOMPARE(exec.count(), 2);
    // Stop on bank 2 sends (2, true), and run on bank 5 sends (5, false).
    QCOMPARE(exec.at(0), (QVariantList{2, true}));
    QCOMPARE(exec.at(1), (QVariantList{5, false}));
}

void TestLisarnView::sequenceTabSwitchesPanels()
{
    QTabBar* tabs = view->controlPageTabBar();
    // Index 1 is the Sequence tab, and the builder is hidden while the Main tab is current.
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(1), QStringLiteral("Sequence"));
    QVERIFY(view->sequenceList());
    QVERIFY(view->sequenceList()->isHidden());
    QVERIFY(!filterPowerAxisVisible(view->chart()));

    tabs->setCurrentIndex(1);
    QCOMPARE(view->masterPanel(), 1);
    QVERIFY(view->wavelengthPanelWidget()->isHidden());
    QVERIFY(view->scriptPanelWidget()->isHidden());
    QVERIFY(view->powerPanelWidget()->isHidden());
    QVERIFY(!view->sequenceList()->isHidden());
    QVERIFY(!view->chartPanelWidget()->isHidden());
    // The filter's power axis is shown only while the Sequence tab is current.
    QVERIFY(filterPowerAxisVisible(view->chart()));

    // A step's preview moves the chart's band, not the main panel's sliders.
    reportModule(500, 10, 5);
    // The band's lower edge becomes 600 - 20/2 = 590 on the chart, while the centre slider keeps
    // the module's 500.
    emit view->sequenceList()->sigWavelengthBandwidthPowerChanging(600, 20, 3);
    QCOMPARE(chartBand(view->chart()).lower, 590.0);
    QCOMPARE(view->centerControl()->slider->value0(), 500.0);

    tabs->setCurrentIndex(0);
    QCOMPARE(view->masterPanel(), 0);
    QVERIFY(!view->wavelengthPanelWidget()->isHidden());
    QVERIFY(!view->scriptPanelWidget()->isHidden());
    QVERIFY(!view->powerPanelWidget()->isHidden());
    QVERIFY(view->sequenceList()->isHidden());
    QVERIFY(!filterPowerAxisVisible(view->chart()));
}

void TestLisarnView::sequenceBuilderRelays()
{
    SequenceListWidget* builder = view->sequenceList();
    // The builder keeps a minimum height of 350 px, and the bank id set on the view reaches it.
    QCOMPARE(builder->minimumHeight(), 350);
    view->setSequenceScriptBankId(3);
    QCOMPARE(builder->sequenceScriptBankId(), 3);

    QSignalSpy filter(view.get(), &LisarnView::sigWavelengthBandwidthPowerChanged);
    QSignalSpy initBank(view.get(), &LisarnView::sigScriptInitBank);
    QSignalSpy execute(view.get(), &LisarnView::sigScriptExecuteButtonClicked);
    QSignalSpy shutter(view.get(), &LisarnView::sigSequenceCloseShutter);
    QSignalSpy bank(view.get(), &LisarnView::sigSequenceScriptBankIdChanged);
    QSignalSpy folder(view.get(), &LisarnView::sigSequenceFoldernameChanged);

    // Each signal of the builder must come out of the view exactly once with the same arguments;
    // sigScriptExecute leaves as sigScriptExecuteButtonClicked.
    emit builder->sigWavelengthBandwidthPowerChanged(480, 12, 4);
    const QStringList script{QStringLiteral("Wavelength 480")};
    emit builder->sigScriptInitBank(6, script, QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("e"));
    emit builder->sigScriptExecute(6, true);
    emit builder->sigSequenceCloseShutter();
    emit builder->sigSequenceScriptBankIdChanged(6);
    emit builder->sigSequenceFoldernameChanged(QStringLiteral("/seq"));

    QCOMPARE(filter.count(), 1);
    QCOMPARE(filter.at(0), (QVariantList{480.0, 12.0, 4.0}));
    QCOMPARE(initBank.count(), 1);
    QCOMPARE(initBank.at(0).at(1).toStringList(), script);
    QCOMPARE(execute.count(), 1);
    QCOMPARE(execute.at(0), (QVariantList{6, true}));
    QCOMPARE(shutter.count(), 1);
    QCOMPARE(bank.count(), 1);
    QCOMPARE(folder.count(), 1);
    QCOMPARE(folder.at(0).at(0).toString(), QStringLiteral("/seq"));
}

// scriptFirst reports a script state before the diagnostic status. testEnds adds a second status
// that clears both tests. The last three columns are the expected enabled state of the filter
// controls, the script controls and the diagnostics panels.
void TestLisarnView::controlLockOut_data()
{
    QTest::addColumn<bool>("scriptFirst");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("test");
    QTest::addColumn<bool>("calibration");
    QTest::addColumn<bool>("testEnds");
    QTest::addColumn<bool>("filter");
    QTest::addColumn<bool>("scripts");
    QTest::addColumn<bool>("diagnostics");

    QTest::newRow("idle") << false << 0 << false << false << false << true << true << true;
    // States 1 and 4 lock the filter and diagnostics but leave the scripts enabled; state 7 locks
    // nothing.
    QTest::newRow("script running") << true << 1 << false << false << false << false << true << false;
    QTest::newRow("script on breakpoint") << true << 4 << false << false << false << false << true << false;
    QTest::newRow("script stopped on error") << true << 7 << false << false << false << true << true << true;
    QTest::newRow("self-test") << false << 0 << true << false << false << false << false << true;
    QTest::newRow("self-calibration") << false << 0 << false << true << false << false << false << true;
    // When the test ends, the filter stays locked, because the script reported first is still
    // running.
    QTest::newRow("test ends while a script runs") << true << 1 << true << false << true << false << true << false;
}

void TestLisarnView::controlLockOut()
{
    QFETCH(bool, scriptFirst);
    QFETCH(int, state);
    QFETCH(bool, test);
    QFETCH(bool, calibration);
    QFETCH(bool, testEnds);
    QFETCH(bool, filter);
    QFETCH(bool, scripts);
    QFETCH(bool, diagnostics);

    if (scriptFirst)
        view->setScriptExecutionStatus(0, 3, eRunnerState(state), QStringLiteral("state"), QString());
    // The diagnostic status is always set, even in rows where both flags are false.
    view->setDiagnosticStatus(test, calibration, false);
    if (testEnds)
        view->setDiagnosticStatus(false, false, false);

    // The fluorophore list is counted among the filter controls and is locked with them.
    const QList<QWidget*> filterControls{view->centerControl(), view->bandwidthControl(), view->rangeControl(),
                                         view->powerControl(), view->powerModeControl(), view->fluorophores()};
    for (QWidget* control : filterControls)
        QCOMPARE(control->isEnabled(), filter);
    QCOMPARE(view->scriptPanelWidget()->isEnabled(), scripts);
    QCOMPARE(view->sequenceList()->isEnabled(), scripts);
    QCOMPARE(view->selfTestPanelWidget()->isEnabled(), diagnostics);
    QCOMPARE(view->selfCalibrationPanelWidget()->isEnabled(), diagnostics);

    // The laser's controls follow the filter's; the watchdog and clock pages are never locked.
    for (int page : {int(LisarnView::OperatingModePage), int(LisarnView::EthernetPage)}) {
        const QList<QWidget*> laserControls = view->pageStack()->widgetAt(page)->findChildren<QWidget*>();
        int locked = 0;
        for (QWidget* control : laserControls) {
            if (qobject_cast<ComboSlider*>(control) || qobject_cast<ComboBoxNG*>(control)
                || qobject_cast<LineEdit*>(control)) {
                QCOMPARE(control->isEnabled(), filter);
                ++locked;
            }
        }
        QVERIFY(locked > 0);
    }
    // In every row, the line edits on these two pages stay enabled.
    for (int page : {int(LisarnView::WatchdogPage), int(LisarnView::ClockPage)}) {
        for (QWidget* control : view->pageStack()->widgetAt(page)->findChildren<LineEdit*>())
            QVERIFY(control->isEnabled());
    }
}

void TestLisarnView::scriptRunStateInStatusPanel()
{
    auto* lamp = view->findChild<Indicator*>(QStringLiteral("scriptRunningIndicator"));
    QVERIFY(lamp);
    auto text = [this](const char* name) { return view->findChild<QLabel*>(QLatin1String(name))->text(); };

    // The bank is shown one-based, so bank 2 reads "3". Without an error, both error labels hold a
    // single space.
    view->setScriptExecutionStatus(2, 14, StateStoppedOnBreakpoint, QStringLiteral("Stopped on breakpoint"), QString());
    QCOMPARE(lamp->color(), Indicator::Color(0xFF95D400));
    QCOMPARE(text("scriptBankLabel"), QStringLiteral("3"));
    QCOMPARE(text("scriptLineLabel"), QStringLiteral("14"));
    QCOMPARE(text("scriptStateLabel"), QStringLiteral("Stopped on breakpoint"));
    QCOMPARE(text("scriptErrorCaptionLabel"), QStringLiteral(" "));
    QCOMPARE(text("scriptErrorLabel"), QStringLiteral(" "));

    // An error state gives the lamp a different colour, fills in the caption and shows the error
    // text.
    view->setScriptExecutionStatus(2, 20, StateStoppedError, QStringLiteral("Stopped error"), QStringLiteral("Syntax"));
    QCOMPARE(lamp->color(), Indicator::Color(0xFF555555));
    QCOMPARE(text("scriptErrorCaptionLabel"), QStringLiteral("Error:"));
    QCOMPARE(text("scriptErrorLabel"), QStringLiteral("Syntax"));

    // The View page's ticks show and hide the status panel's two sections.
    view->systemInfoViewTick()->click();
    QVERIFY(view->findChild<QWidget*>(QStringLiteral("systemInfoPanel"))->isHidden());
    view->setScriptInfoView(false);
    QVERIFY(view->findChild<QWidget*>(QStringLiteral("scriptInfoPanel"))->isHidden());
    view->setScriptInfoView(true);
    QVERIFY(!view->findChild<QWidget*>(QStringLiteral("scriptInfoPanel"))->isHidden());
}

// Diagnostics opens only when a self-test is starting and the laser pages are accessible;
// otherwise the Control page stays.
void TestLisarnView::selfTestStartOpensDiagnostics_data()
{
    QTest::addColumn<bool>("laserPages");
    QTest::addColumn<bool>("starting");
    QTest::addColumn<int>("page");
    QTest::newRow("laser pages shown, starting") << true << true << int(LisarnView::DiagnosticsPage);
    QTest::newRow("laser pages shown, running on") << true << false << int(LisarnView::ControlPage);
    QTest::newRow("no laser pages") << false << true << int(LisarnView::ControlPage);
}

void TestLisarnView::selfTestStartOpensDiagnostics()
{
    QFETCH(bool, laserPages);
    QFETCH(bool, starting);
    QFETCH(int, page);
    view->setDiagnosticPageVisibility(true);
    view->setSettingsPageAccess(LisarnView::OperatingModePage, laserPages);
    view->setControlPage(LisarnView::ControlPage);

    // The third argument decides whether the page changes. Once the test ends the page stays where
    // it is, and the filter controls are enabled again.
    view->setDiagnosticStatus(true, false, starting);
    QCOMPARE(view->pageStack()->currentIndex(), page);
    view->setDiagnosticStatus(false, false, false);
    QCOMPARE(view->pageStack()->currentIndex(), page);
    QVERIFY(view->centerControl()->isEnabled());
}

void TestLisarnView::fluorophoresAnnouncedInIdOrder()
{
    QMap<QString, quint32> ids;
    // Seven dyes are stored one by one; the check below proves that a later dye got a larger id.
    for (int i = 1; i <= 7; ++i) {
        tFluorophoreData data = sampleFluorophore(QStringLiteral("Dye%1").arg(i));
        QVERIFY(fixture->store->fluorophoreUpdate(data));
        ids.insert(data.FluorophoreName, data.FluorophoreId);
    }
    QVERIFY(ids.value(QStringLiteral("Dye7")) > ids.value(QStringLiteral("Dye3")));
    QSignalSpy announced(view.get(), &LisarnView::sigFluorophoreListChanged);

    view->slotScriptFluorophoreShow(QStringLiteral("Dye7"));
    // The lower-case name still finds "Dye3". It is announced under its stored name and, in id
    // order, before Dye7, although it was shown second.
    view->slotScriptFluorophoreShow(QStringLiteral("dye3"));
    QCOMPARE(announced.count(), 2);
    QCOMPARE(announced.at(0).at(0).toStringList(), QStringList{QStringLiteral("Dye7")});
    QCOMPARE(announced.at(1).at(0).toStringList(), (QStringList{QStringLiteral("Dye3"), QStringLiteral("Dye7")}));
    QList<tFluorophoreData> drawn;
    view->chart()->getFluorophores(drawn);
    QCOMPARE(drawn.size(), 2);
    // The chart receives the curves read from the store; the first record has two excitation
    // points.
    QCOMPARE(drawn.at(0).ExcitationPoints.size(), 2);

    view->slotScriptFluorophoreHideAll();
    // Hiding all may announce more than once, so only the last announcement must be empty.
    QVERIFY(announced.count() >= 3);
    QCOMPARE(announced.last().at(0).toStringList(), QStringList());
    QVERIFY(view->shownFluorophoreRecords().isEmpty());
    view->chart()->getFluorophores(drawn);
    QVERIFY(drawn.isEmpty());
}

void TestLisarnView::fluorophoresWithoutCurvesOrStore()
{
    tFluorophoreData stored = sampleFluorophore(QStringLiteral("Dye1"));
    QVERIFY(fixture->store->fluorophoreUpdate(stored));
    tFluorophoreDetails unknown;
    // Id 99 is not in the store, so the view cannot read curves for it.
    unknown.FluorophoreId = 99;
    unknown.FluorophoreName = QStringLiteral("NotStored");
    QList<tFluorophoreData> drawn;

    // A record the store cannot read draws and announces nothing; deleting it announces nothing.
    QSignalSpy announced(view.get(), &LisarnView::sigFluorophoreListChanged);
    emit view->fluorophores()->sigFluorophoreAdded(unknown);
    emit view->fluorophores()->sigFluorophoreDeleted(unknown);
    view->chart()->getFluorophores(drawn);
    QVERIFY(drawn.isEmpty());
    QCOMPARE(announced.count(), 0);

    // Without a store, additions are ignored, deletions still clear the chart and the list.
    makeView(nullptr);
    QSignalSpy withoutStore(view.get(), &LisarnView::sigFluorophoreListChanged);
    emit view->fluorophores()->sigFluorophoreAdded(stored);
    view->chart()->getFluorophores(drawn);
    QVERIFY(drawn.isEmpty());
    // The fluorophore is put on the chart directly, since without a store an addition draws
    // nothing; the deletion must still remove it.
    view->chart()->addFluorophore(stored);
    emit view->fluorophores()->sigFluorophoreDeleted(stored);
    view->chart()->getFluorophores(drawn);
    QVERIFY(drawn.isEmpty());
    QCOMPARE(withoutStore.count(), 0);
}

void TestLisarnView::viewPageTicksAndUserText()
{
    // Default ticks: both status sections are shown, while the fluorophores and the powerlock are
    // hidden.
    QVERIFY(view->systemInfoViewTick()->isChecked());
    QVERIFY(view->scriptInfoViewTick()->isChecked());
    QVERIFY(!view->fluorophoresViewTick()->isChecked());
    QVERIFY(!view->powerlockViewTick()->isChecked());

    QSignalSpy systemInfo(view.get(), &LisarnView::sigSystemInfoViewChanged);
    view->setSystemInfoView(false);
    // The second call changes nothing, so only one signal is sent.
    view->setSystemInfoView(false);
    QCOMPARE(systemInfo.count(), 1);
    QCOMPARE(systemInfo.at(0).at(0).toBool(), false);

    QSignalSpy fluorophores(view.get(), &LisarnView::sigFluorophoreOnOffViewChanged);
    view->fluorophoresViewTick()->click();
    // Each click toggles the list's visibility and emits once, which makes two signals for two
    // clicks.
    QVERIFY(!view->fluorophores()->isHidden());
    view->fluorophoresViewTick()->click();
    QVERIFY(view->fluorophores()->isHidden());
    QCOMPARE(fluorophores.count(), 2);

    QSignalSpy powerlock(view.get(), &LisarnView::sigLaserPowerlockViewChanged);
    // The slot both ticks the box and emits.
    view->slotLaserSetPowerlockView(true);
    QCOMPARE(powerlock.count(), 1);
    QVERIFY(view->powerlockViewTick()->isChecked());

    QSignalSpy userText(view.get(), &LisarnView::sigUserAreaChanged);
    // Text set from outside is not reported; only the user's Return is. Clearing the field and
    // pressing Return reports an empty string.
    view->setUserAreaText(QStringLiteral("bench 4"));
    QCOMPARE(view->userTextField()->text(), QStringLiteral("bench 4"));
    QCOMPARE(userText.count(), 0);
    view->userTextField()->setFocus();
    view->userTextField()->clear();
    QTest::keyClick(view->userTextField(), Qt::Key_Return);
    QCOMPARE(userText.count(), 1);
    QCOMPARE(userText.at(0).at(0).toString(), QString());
}

void TestLisarnView::styleSheetAndItsImages()
{
    // The sheet the view applied must be exactly the one loadStyleSheet returns.
    const QString sheet = LisarnView::loadStyleSheet();
    QVERIFY(sheet.contains(QStringLiteral("script-playbutton")));
    QCOMPARE(view->styleSheet(), sheet);
    warningTexts.clear();
    // Warnings are collected only while the view is shown and painted, and the earlier handler is
    // put back right after.
    const QtMessageHandler previous = qInstallMessageHandler(countWarnings);
    view->show();
    const bool exposed = QTest::qWaitForWindowExposed(view.get());
    const bool painted = !view->grab().isNull();
    qInstallMessageHandler(previous);
    QVERIFY(exposed && painted);
    // QStringList::filter is case-sensitive by default, so only texts containing "parse" in lower
    // case count here.
    QCOMPARE(warningTexts.filter(QStringLiteral("parse")), QStringList());

    // Group 1 is the resource path of each image and group 2 is the digits that end its file name.
    // The lazy letter match leaves all trailing digits to group 2.
    const QRegularExpression url(QStringLiteral("url\\(\"(:/Lisarn/images/[A-Za-z]+?(\\d*)\\.png)\"\\)"));
    int images = 0;
    for (auto it = url.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QImage image(match.captured(1));
        QVERIFY2(!image.isNull(), qPrintable(match.captured(1)));
        // Trailing digits give the image's side in pixels; for example, a name ending in 16 must
        // be 16x16. A name without digits must be 34x34.
        const int side = match.captured(2).isEmpty() ? 34 : match.captured(2).toInt();
        QCOMPARE(image.size(), QSize(side, side));
        ++images;
    }
    // Every url() in the sheet is counted, including repeats of the same image.
    QCOMPARE(images, 44);
}

void TestLisarnView::missingStyleSheetWarnsOnce()
{
    const int pages = view->pageStack()->count();
    // Unregistering the resource makes the style sheet impossible to open while the new view is
    // built.
    Q_CLEANUP_RESOURCE(lisarnview);
    warnings = 0;
    warningTexts.clear();
    const QtMessageHandler previous = qInstallMessageHandler(countWarnings);
    makeView(fixture->store.get());
    qInstallMessageHandler(previous);
    // The resource is registered again at once, so later tests load the sheet normally.
    Q_INIT_RESOURCE(lisarnview);

    // Exactly one message mentions the stylesheet, and it must be this one.
    QCOMPARE(warningTexts.filter(QStringLiteral("stylesheet")),
             QStringList{QStringLiteral("Failed to open the stylesheet.qss, check the resource path")});
    QVERIFY(view->styleSheet().isEmpty());
    // Without a style sheet the view still builds all its pages and its chart.
    QCOMPARE(view->pageStack()->count(), pages);
    QVERIFY(view->chart());
}

void TestLisarnView::chartTextsWholeInTheRoom_data()
{
    // The room the main window gives the control page's scroll area on a 1366x768 screen,
    // without and with the Device Monitor docked; the Main and the Sequence tab (the latter
    // shows the setpoint axis on the right); power in nW, the longest axis titles.
    QTest::addColumn<QSize>("room");
    QTest::addColumn<int>("tab");
    QTest::addRow("1366x768, Main") << QSize(805, 517) << 0;
    QTest::addRow("1366x768, Sequence") << QSize(805, 517) << 1;
    QTest::addRow("1366x768 with the Device Monitor, Main") << QSize(805, 370) << 0;
    QTest::addRow("1366x768 with the Device Monitor, Sequence") << QSize(805, 370) << 1;
}

void TestLisarnView::chartTextsWholeInTheRoom()
{
    QFETCH(QSize, room);
    QFETCH(int, tab);
    // Power in nW and the ranges given here make the axis titles as long as they get, which is the
    // hardest case for fitting the texts.
    view->setSpectrumPowerRange(0, 1, Converter::nW_3);
    view->setFilterPowerRange(0, 2, Converter::mW_3, 1.0);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    auto* chart = view->findChild<WavelengthChart*>();
    QVERIFY(chart);
    for (QTabBar* bar : view->findChildren<QTabBar*>()) {
        for (int i = 0; i < bar->count(); ++i) {
            // The tab is chosen by its text on every tab bar in the view, not only on the control
            // page's bar.
            if (bar->tabText(i) == (tab == 0 ? QStringLiteral("Main") : QStringLiteral("Sequence")))
                bar->setCurrentIndex(i);
        }
    }
    QScrollArea* scroll = nullptr;
    // Walks up from the chart to the nearest scroll area, which is the control page's.
    for (QWidget* up = chart->parentWidget(); up && !scroll; up = up->parentWidget())
        scroll = qobject_cast<QScrollArea*>(up);
    QVERIFY(scroll);
    // The viewport must take exactly the room from the data row, otherwise the checks below would
    // measure another size.
    PageFit::sizeViewportTo(scroll, room);
    QCOMPARE(scroll->viewport()->size(), room);
    scroll->ensureWidgetVisible(chart);
    PageFit::settle();

    // Every fault is collected first and then reported together, so one run names all the
    // problems.
    QStringList faults = PageFit::chartTextsOutOfSight(scroll);
    if (chart->height() < chart->minimumHeight())
        faults << QStringLiteral("chart %1 px high, below its minimum of %2 px").arg(chart->height()).arg(chart->minimumHeight());
    // A page taller than its room passes only if the vertical scroll bar is shown.
    if (scroll->widget()->height() > room.height() && !scroll->verticalScrollBar()->isVisible())
        faults << QStringLiteral("the page is taller than its room and shows no scroll bar");
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// QTEST_MAIN supplies main(). The moc include after it is needed because TestLisarnView's Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestLisarnView)
#include "tst_lisarnview.moc"
