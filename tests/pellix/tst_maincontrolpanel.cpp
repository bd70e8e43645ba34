// The containers views are put in: the control panel's two panes and splitter, the widget stack,
// the overlay of GUIWidget, and the fixed-width scroll area.
#include "guioverlay.h"
#include "guiwidget.h"
#include "maincontrolpanel.h"
#include "scrollarea.h"
#include "stackwidget.h"

#include <QtCore/QPointer>
#include <QtTest/QtTest>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QVBoxLayout>

namespace {

using ShowFn = void (MainControlPanel::*)(QWidget*, bool);

// Picks the lower pane's show function, showChildControl, or the upper one's, showMainControl, so
// each test runs for both panes.
ShowFn paneFunction(bool lower)
{
    return lower ? &MainControlPanel::showChildControl : &MainControlPanel::showMainControl;
}

// Frame that goes with the pane chosen by paneFunction.
QFrame* paneFrame(MainControlPanel& p, bool lower)
{
    return lower ? p.lowerFrame() : p.upperFrame();
}

// Presses the splitter handle and drags it by dy with the left button held.
void dragHandle(QSplitterHandle* handle, int dy, int steps)
{
    // The press, moves and release are sent straight to the handle, so no real pointer or window
    // focus is needed.
    const QPoint start = handle->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, start, handle->mapToGlobal(start), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &press);
    for (int i = 1; i <= steps; ++i) {
        // Integer steps toward dy: -120 in 4 steps moves to -30, -60, -90 and -120.
        const QPoint p = start + QPoint(0, dy * i / steps);
        QMouseEvent move(QEvent::MouseMove, p, handle->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
    }
    const QPoint end = start + QPoint(0, dy);
    QMouseEvent release(QEvent::MouseButtonRelease, end, handle->mapToGlobal(end), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &release);
}

// Whether the corner shows grey 100 at alpha 128 over the window's own background.
bool isVeiled(GUIWidget& w)
{
    // Rendering into an image filled white reads what the widget paints, including the overlay on
    // top.
    QImage image(w.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    w.render(&image);
    const QColor c = image.pixelColor(3, 3);
    const int background = w.palette().color(QPalette::Window).red();
    // Expected red after blending grey 100 at 128/255 over the background; a background red of 240
    // gives (240 * 127 + 100 * 128) / 255 = 169.
    const int veiled = (background * 127 + 100 * 128) / 255;
    // A tolerance of 2 allows for rounding in the blend; equal channels require a grey pixel.
    return qAbs(c.red() - veiled) <= 2 && c.red() == c.green() && c.green() == c.blue();
}

} // namespace

class TestMainControlPanel : public QObject
{
    Q_OBJECT

private slots:
    void newWidgetRegistersHidden_data();
    void newWidgetRegistersHidden();
    void showingOneHidesTheOthers_data();
    void showingOneHidesTheOthers();
    void nullHidesThePane_data();
    void nullHidesThePane();
    void deletedViewIsDropped();
    void splitterMovesReportStateAndRestoreIsSilent();

    void stackCurrentIndex_data();
    void stackCurrentIndex();
    void stackRemoval();

    void overlayVeil_data();
    void overlayVeil();
    void overlayFollowsItsParent();
    void guiWidgetReportsVisibility();

    void scrollAreaFixedWidth();
};

void TestMainControlPanel::newWidgetRegistersHidden_data()
{
    QTest::addColumn<bool>("lower");
    QTest::newRow("main control") << false;
    QTest::newRow("child control") << true;
}

void TestMainControlPanel::newWidgetRegistersHidden()
{
    QFETCH(bool, lower);
    MainControlPanel panel;
    panel.show();
    QFrame* frame = paneFrame(panel, lower);
    // Both panes start hidden, even after the panel is shown.
    QVERIFY(frame->isHidden());

    auto* view = new QLabel(QStringLiteral("view"));
    (panel.*paneFunction(lower))(view, false);
    // Registering puts the view into the pane's frame but leaves the view and the frame hidden
    // when the flag is false.
    QCOMPARE(view->parentWidget(), frame);
    QVERIFY(view->isHidden());
    QVERIFY(frame->isHidden());

    (panel.*paneFunction(lower))(view, true);
    (panel.*paneFunction(lower))(view, true);
    QVERIFY(!view->isHidden());
    QVERIFY(!frame->isHidden());
    QCOMPARE(frame->layout()->count(), 1); // not added twice
}

void TestMainControlPanel::showingOneHidesTheOthers_data()
{
    // The same two rows, upper and lower pane.
    newWidgetRegistersHidden_data();
}

void TestMainControlPanel::showingOneHidesTheOthers()
{
    QFETCH(bool, lower);
    MainControlPanel panel;
    auto* a = new QLabel();
    auto* b = new QLabel();
    (panel.*paneFunction(lower))(a, true);
    (panel.*paneFunction(lower))(b, true);
    // Showing b hides a, which was shown before.
    QVERIFY(a->isHidden());
    QVERIFY(!b->isHidden());

    // false leaves the visibility of a registered widget as it is.
    (panel.*paneFunction(lower))(a, false);
    QVERIFY(a->isHidden());
    QVERIFY(!b->isHidden());
    (panel.*paneFunction(lower))(a, true);
    QVERIFY(!a->isHidden());
    QVERIFY(b->isHidden());
    // Both views keep their place in the frame's layout; showing only switches visibility.
    QCOMPARE(paneFrame(panel, lower)->layout()->count(), 2);
}

void TestMainControlPanel::nullHidesThePane_data()
{
    QTest::addColumn<bool>("lower");
    QTest::addColumn<bool>("showState");
    QTest::newRow("main, false") << false << false;
    QTest::newRow("main, true") << false << true;
    QTest::newRow("child, false") << true << false;
    QTest::newRow("child, true") << true << true;
}

void TestMainControlPanel::nullHidesThePane()
{
    QFETCH(bool, lower);
    QFETCH(bool, showState);
    MainControlPanel panel;
    auto* a = new QLabel();
    auto* other = new QLabel();
    (panel.*paneFunction(lower))(a, true);
    (panel.*paneFunction(!lower))(other, true);

    (panel.*paneFunction(lower))(nullptr, showState);
    // A null view hides the current view and the whole pane whatever the flag.
    QVERIFY(a->isHidden());
    QVERIFY(paneFrame(panel, lower)->isHidden());
    // The other pane is not touched.
    QVERIFY(!other->isHidden());
    QVERIFY(!paneFrame(panel, !lower)->isHidden());
}

void TestMainControlPanel::deletedViewIsDropped()
{
    MainControlPanel panel;
    QPointer<QLabel> a = new QLabel();
    auto* b = new QLabel();
    panel.showMainControl(a, true);
    // b is registered hidden beside a.
    panel.showMainControl(b, false);
    delete a.data();
    QVERIFY(a.isNull());
    // After a is deleted, the panel still shows b and hides the rest without touching the dead
    // pointer.
    panel.showMainControl(b, true);
    QVERIFY(!b->isHidden());
    panel.showMainControl(nullptr, false);
    QVERIFY(b->isHidden());
    // A new view takes a free row of the grid and is shown alone.
    auto* c = new QLabel();
    panel.showMainControl(c, true);
    QVERIFY(!c->isHidden());
    QVERIFY(b->isHidden());
    // Two entries remain, b and c; a is gone from the layout.
    QCOMPARE(panel.upperFrame()->layout()->count(), 2);
}

void TestMainControlPanel::splitterMovesReportStateAndRestoreIsSilent()
{
    MainControlPanel panel;
    panel.resize(400, 600);
    panel.showMainControl(new QLabel(QStringLiteral("main")), true);
    panel.showChildControl(new QLabel(QStringLiteral("child")), true);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    QSignalSpy moved(panel.splitter(), &QSplitter::splitterMoved);
    QSignalSpy states(&panel, &MainControlPanel::splitterStateChanged);
    const QList<int> before = panel.splitter()->sizes();
    // Dragging the handle between the panes up by 120 in 4 moves gives several splitterMoved
    // signals.
    dragHandle(panel.splitter()->handle(1), -120, 4);
    QVERIFY(moved.count() >= 2);
    // Every splitterMoved is passed on as one splitterStateChanged.
    QCOMPARE(states.count(), moved.count());
    const QList<int> after = panel.splitter()->sizes();
    QVERIFY(after != before);
    const QByteArray state = states.last().at(0).toByteArray();
    // The reported state is the splitter's saveState, so it can be restored later.
    QCOMPARE(state, panel.splitter()->saveState());

    MainControlPanel restored;
    restored.resize(400, 600);
    restored.showMainControl(new QLabel(QStringLiteral("main")), true);
    restored.showChildControl(new QLabel(QStringLiteral("child")), true);
    restored.show();
    QVERIFY(QTest::qWaitForWindowExposed(&restored));
    QSignalSpy restoredStates(&restored, &MainControlPanel::splitterStateChanged);
    // Restoring the state gives the same sizes, and a state that cannot be read leaves them;
    // neither emits splitterStateChanged.
    restored.setSplitterState(state);
    QCOMPARE(restored.splitter()->sizes(), after);
    restored.setSplitterState(QByteArray("garbage"));
    QCOMPARE(restored.splitter()->sizes(), after);
    QCOMPARE(restoredStates.count(), 0);
}

void TestMainControlPanel::stackCurrentIndex_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("expectedIndex");
    QTest::addColumn<int>("expectedSignals");
    QTest::newRow("switch") << 0 << 2 << 2 << 2;
    QTest::newRow("same index again") << 1 << 1 << 1 << 1;
    QTest::newRow("negative") << 1 << -1 << 1 << 1;
    QTest::newRow("past the end") << 1 << 3 << 1 << 1;
}

void TestMainControlPanel::stackCurrentIndex()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, expectedIndex);
    QFETCH(int, expectedSignals);

    stackWidget stack;
    QList<QWidget*> pages;
    for (int i = 0; i < 3; ++i) {
        pages.append(new QLabel(QString::number(i)));
        // addWidget returns the new page's index, counting up from 0.
        QCOMPARE(stack.addWidget(pages.last()), i);
    }
    QCOMPARE(stack.currentIndex(), -1);
    QCOMPARE(stack.currentWidget(), nullptr);
    // Adding pages leaves their visibility alone; no page is current yet.
    QVERIFY(!pages.at(0)->isHidden() && !pages.at(2)->isHidden()); // untouched until chosen

    QSignalSpy changed(&stack, &stackWidget::currentChanged);
    stack.setCurrentIndex(first);
    stack.setCurrentIndex(second);
    // A repeated index emits nothing, and an index below 0 or past the end is ignored, so only the
    // first call counts in those rows.
    QCOMPARE(changed.count(), expectedSignals);
    QCOMPARE(stack.currentIndex(), expectedIndex);
    QCOMPARE(stack.currentWidget(), pages.at(expectedIndex));
    // Only the current page is shown; every other page is hidden.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(pages.at(i)->isHidden(), i != expectedIndex);
}

void TestMainControlPanel::stackRemoval()
{
    stackWidget stack;
    auto* a = new QLabel();
    auto* b = new QLabel();
    auto* c = new QLabel();
    stack.addWidget(a);
    stack.addWidget(b);
    QSignalSpy removed(&stack, &stackWidget::widgetRemoved);

    // Nothing made current yet: removal by index does nothing.
    stack.removeWidgetAt(0);
    // With no current page yet, removal by index changes nothing and emits nothing.
    QCOMPARE(stack.count(), 2);
    QCOMPARE(removed.count(), 0);

    // Inserting c at 0 moves a to 1 and b to 2.
    QCOMPARE(stack.insertWidget(0, c), 0);
    QCOMPARE(stack.indexOf(a), 1);
    stack.setCurrentWidget(b);
    QCOMPARE(stack.currentIndex(), 2);

    // Removing the current widget keeps the index and neither deletes nor hides the widget.
    QPointer<QLabel> guardB(b);
    stack.removeWidget(b);
    QCOMPARE(removed.count(), 1);
    // widgetRemoved carries the index the widget had.
    QCOMPARE(removed.last().at(0).toInt(), 2);
    QCOMPARE(stack.currentIndex(), 2);
    // The current index stays 2, but no widget is there any more.
    QCOMPARE(stack.currentWidget(), nullptr);
    QVERIFY(guardB && !b->isHidden());
    stack.removeWidget(b); // no longer there
    QCOMPARE(removed.count(), 1);

    // An index past the end is ignored; index 0 removes c and moves a to 0.
    stack.removeWidgetAt(5);
    QCOMPARE(removed.count(), 1);
    stack.removeWidgetAt(0);
    QCOMPARE(removed.count(), 2);
    QCOMPARE(stack.widgetAt(0), a);
    QCOMPARE(stack.widgetAt(1), nullptr);

    // A page deleted elsewhere reads as null.
    delete a;
    // A page deleted from outside reads as null but still counts as an entry.
    QCOMPARE(stack.widgetAt(0), nullptr);
    QCOMPARE(stack.count(), 1);
    // b and c are no longer in the stack; the test deletes them itself.
    delete b;
    delete c;
}

void TestMainControlPanel::overlayVeil_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("veiled");
    QTest::newRow("enabled, no message") << true << QString() << false;
    QTest::newRow("disabled shows Unavailable") << false << QString() << true;
    QTest::newRow("enabled with message") << true << QStringLiteral("Warming up") << true;
    QTest::newRow("disabled with message") << false << QStringLiteral("Warming up") << true;
}

void TestMainControlPanel::overlayVeil()
{
    QFETCH(bool, enabled);
    QFETCH(QString, message);
    QFETCH(bool, veiled);

    GUIWidget w;
    w.resize(300, 200);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.setEnabled(enabled);
    w.setOverlayMessage(message);
    QCOMPARE(w.overlay()->overlayMessage(), message);
    QCOMPARE(w.overlay()->disabledMessage(), QStringLiteral("Unavailable"));
    // The veil shows when the widget is disabled or a message is set; disabled with no message
    // uses the default text "Unavailable".
    QCOMPARE(isVeiled(w), veiled);
    // The overlay covers the whole widget.
    QCOMPARE(w.overlay()->geometry(), w.rect());

    // Switching the message off and enabling the widget removes the veil.
    w.setOverlayMessage(QString());
    w.setEnabled(true);
    QVERIFY(!isVeiled(w));
}

void TestMainControlPanel::overlayFollowsItsParent()
{
    GUIWidget w;
    w.resize(200, 100);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    GUIOverlay* overlay = w.overlay();
    QCOMPARE(overlay->geometry(), QRect(0, 0, 200, 100));
    // The overlay lets mouse events through to the widgets below.
    QVERIFY(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    w.resize(320, 240);
    QCOMPARE(overlay->geometry(), QRect(0, 0, 320, 240));

    // Children added later stay below the overlay.
    auto* layout = new QVBoxLayout(&w);
    auto* child = new QLabel(QStringLiteral("content"), &w);
    layout->addWidget(child);
    // The overlay stays the last child, so it is painted above children added later.
    QCOMPARE(w.children().last(), overlay);

    // Moved to another parent, it follows that one.
    QWidget other;
    other.resize(50, 60);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    overlay->setParent(&other);
    // After setParent, the overlay takes the new parent's size and follows its resizes, while the
    // old parent's resize no longer moves it.
    QCOMPARE(overlay->size(), QSize(50, 60));
    other.resize(70, 80);
    QCOMPARE(overlay->geometry(), QRect(0, 0, 70, 80));
    w.resize(400, 400);
    QCOMPARE(overlay->size(), QSize(70, 80));
    // The overlay is moved back so that it is inside w again before the test ends.
    overlay->setParent(&w);
}

void TestMainControlPanel::guiWidgetReportsVisibility()
{
    GUIWidget w;
    QSignalSpy spy(&w, &GUIWidget::visibilityStateChanged);
    w.show();
    w.hide();
    // Each show and hide is reported with the new state, true then false.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
}

void TestMainControlPanel::scrollAreaFixedWidth()
{
    // The true argument selects the fixed-width mode: a flat area with no horizontal scroll bar.
    ScrollArea area(true);
    QCOMPARE(area.property("flat").toBool(), true);
    QCOMPARE(area.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(area.widget(), area.innerWidget());
    QCOMPARE(area.innerWidget()->property("widget-color").toString(), QStringLiteral("white"));
    // setWidgetProperty sets a property on the inner widget, not on the area.
    area.setWidgetProperty("widget-color", QStringLiteral("red"));
    QCOMPARE(area.innerWidget()->property("widget-color").toString(), QStringLiteral("red"));

    auto* layout = new QVBoxLayout();
    auto* wide = new QLabel(QStringLiteral("wide content"));
    wide->setMinimumWidth(350);
    layout->addWidget(wide);
    area.setLayout(layout);
    QCOMPARE(area.innerWidget()->layout(), layout);
    // setLayout puts the layout on the inner widget and leaves the area's own layout apart.
    QVERIFY(area.layout() != layout);
    area.resize(200, 300);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    // The area widens to fit content 350 wide; the extra width is at most what a vertical scroll
    // bar needs.
    QTRY_VERIFY(area.minimumWidth() >= 350);
    QVERIFY(area.minimumWidth() < 350 + 100); // one scroll bar width, not more
    QVERIFY(!area.horizontalScrollBar()->isVisible());

    // With false, the horizontal scroll bar appears as needed.
    ScrollArea free(false);
    QCOMPARE(free.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

QTEST_MAIN(TestMainControlPanel)
#include "tst_maincontrolpanel.moc"
