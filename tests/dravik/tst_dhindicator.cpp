/*
 * Every test builds a fresh device tree over a new key-value handler in init, and cleanup removes
 * both, so devices made in one test never reach the next. A DHIndicator bound to an item and
 * column with delegateSetup emits sigExtColumnDataChanged for that pair when its colour, form or
 * blink phase changes. LampExtension forwards that signal as its own and hands the indicator out
 * through extColumnData under IndicatorRole. This is how a DHIndicatorDelegate in a device tree
 * finds the lamp it paints. The pixel checks grab a widget, a tree viewport or an image painted
 * through delegatePainter, and count runs of lamp-coloured pixels within a small colour tolerance.
 */
#include "testextension.h"

#include "controllerdata.h"
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "deviceselectormodel.h"
#include "devicestatusmodel.h"
#include "devicestreeview.h"
#include "dhindicator.h"
#include "dhindicatordelegate.h"
#include "dhlogdelegate.h"

#include <kvhandler.h>

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

namespace {

// A plug-in extension with one lamp in its own view, offered to the tree in one column.
class LampExtension : public TestExtension
{
public:
    // The constructor binds the indicator to the item and forwards its change signal as the
    // extension's own. A lamp change then travels from the indicator to the extension, on to the
    // item and then to the tree model.
    LampExtension(DHDataItem* item, DHIndicator* indicator, int columnId)
        : TestExtension(descriptorOf(DevicePrimary, QStringLiteral("Lamp")), item)
        , lamp(indicator)
        , lampColumn(columnId)
    {
        indicator->delegateSetup(item, columnId);
        connect(indicator, &DHIndicator::sigExtColumnDataChanged, this, &DHExtension::sigExtColumnDataChanged);
    }

    // The lamp is handed out only for its own column and IndicatorRole, and only while the guarded
    // pointer still holds it. Once the indicator is deleted, the cell gets an invalid value and is
    // drawn as a plain cell.
    QVariant extColumnData(int columnId, int role) override
    {
        if (columnId == lampColumn && role == DHIndicator::IndicatorRole && lamp)
            return QVariant::fromValue(lamp);
        return QVariant();
    }

    // Guarded pointer: it becomes null when the indicator, owned by the plug-in view, is deleted.
    QPointer<DHIndicator> lamp;
    int lampColumn;
};

// Red, green and blue are compared separately and alpha is ignored; with the default 8, a channel
// of 120 matches 128 but 137 does not, and tolerance 0 demands equal channels.
bool near(QRgb pixel, QRgb expected, int tolerance = 8)
{
    return qAbs(qRed(pixel) - qRed(expected)) <= tolerance && qAbs(qGreen(pixel) - qGreen(expected)) <= tolerance
           && qAbs(qBlue(pixel) - qBlue(expected)) <= tolerance;
}

// The x positions in row y whose pixel shows the lamp colour.
QList<int> lampPixels(const QImage& image, int y, QRgb lamp)
{
    QList<int> xs;
    for (int x = 0; x < image.width(); ++x) {
        if (near(image.pixel(x, y), lamp))
            xs << x;
    }
    return xs;
}

QImage drawInto(const DHIndicator& indicator, QSize imageSize, QRectF rect, QSize box)
{
    // The white fill gives a known background, since a new QImage holds uninitialised pixel data.
    QImage image(imageSize, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    indicator.delegatePainter(&painter, rect, box);
    // The painter is ended before the image is returned, so all drawing is finished in it.
    painter.end();
    return image;
}

} // namespace

// The lamp widget (colours, forms, blinking, notifications of its bound cell) and its painting,
// checked on pixels, in its own widget and in a device-tree cell through the indicator delegate;
// which cells a device delegate serves; and the log delegate's button.
class TestDHIndicator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newIndicatorIsGreyCircle();
    void settersNotifyOnlyOnChange();
    void blinkSteps();
    void blinkTimerRuns();
    void unboundIndicatorsStaySilent();
    void delegatePainterShapes_data();
    void delegatePainterShapes();
    void treeCellFollowsIndicator();
    void delegateCells();
    void logDelegateButton();

private:
    // Owned here and replaced for each test; the tree is given its raw pointer, so the tree must
    // go first.
    std::unique_ptr<KVHandler> kvHandler;
    DeviceHandlerData* tree = nullptr;
};

void TestDHIndicator::init()
{
    kvHandler.reset(new KVHandler);
    tree = new DeviceHandlerData(nullptr, kvHandler.get(), nullptr, nullptr);
}

void TestDHIndicator::cleanup()
{
    // Teardown runs in reverse order of creation: the tree is deleted before the handler it was
    // given.
    delete tree;
    tree = nullptr;
    kvHandler.reset();
}

void TestDHIndicator::newIndicatorIsGreyCircle()
{
    DHIndicator indicator;
    QCOMPARE(indicator.size(), QSize(20, 20));
    QCOMPARE(indicator.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(indicator.indicatorColor(), DHIndicator::Grey);
    QCOMPARE(indicator.indicatorForm(), DHIndicator::Circle);
    QVERIFY(!indicator.isBlinking());
    QVERIFY(!indicator.isBound());
    QCOMPARE(indicator.delegateSizeHint(), QSize(16, 16));

    const QImage image = indicator.grab().toImage();
    QCOMPARE(image.size(), QSize(20, 20));
    // An 18-pixel circle in the middle of the widget.
    const QList<int> middle = lampPixels(image, 10, DHIndicator::Grey);
    QCOMPARE(middle.size(), 18);
    QCOMPARE(middle.first(), 1);
    QCOMPARE(middle.last(), 18);
    // The corner lies outside the circle, so it keeps the widget background.
    QVERIFY(!near(image.pixel(0, 0), DHIndicator::Grey));

    // The circle follows the smaller side, less one pixel at each edge: 24 pixels high gives a
    // 22-pixel run across row 12, as 20 gave 18.
    indicator.setSize(30, 24);
    QCOMPARE(indicator.size(), QSize(30, 24));
    QCOMPARE(lampPixels(indicator.grab().toImage(), 12, DHIndicator::Grey).size(), 22);
}

void TestDHIndicator::settersNotifyOnlyOnChange()
{
    DeviceData* device = tree->createDeviceData("P1", 3, 0x61);
    DHIndicator indicator;
    // Bound to the device and column 105, so each report must name that item and id.
    indicator.delegateSetup(device, 105);
    QVERIFY(indicator.isBound());
    QSignalSpy spy(&indicator, &DHIndicator::sigExtColumnDataChanged);

    // Setting the colour and form the lamp already has must emit nothing.
    indicator.setColor(DHIndicator::Grey);
    indicator.setForm(DHIndicator::Circle);
    QCOMPARE(spy.count(), 0);
    indicator.setColor(DHIndicator::Red);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<DHDataItem*>(), static_cast<DHDataItem*>(device));
    QCOMPARE(spy.at(0).at(1).toInt(), 105);
    // Repeating red is silent; only the form change counts, bringing the total to two.
    indicator.setColor(DHIndicator::Red);
    indicator.setForm(DHIndicator::TriangleUp);
    QCOMPARE(spy.count(), 2);

    // Switching blinking off on a steady red lamp: the test is against the lamp's colour, so it
    // counts as a change although the look stays red.
    indicator.setBlink(false, 500, DHIndicator::Grey);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(indicator.shownColor(), QColor(QRgb(DHIndicator::Red)));
    // Steady grey lamp, blinking off with grey: no change.
    indicator.setColor(DHIndicator::Grey);
    spy.clear();
    indicator.setBlink(false, 500, DHIndicator::Grey);
    QCOMPARE(spy.count(), 0);
}

void TestDHIndicator::blinkSteps()
{
    DeviceData* device = tree->createDeviceData("P1", 3, 0x61);
    QWidget pluginView;
    // The indicator is parented to a plug-in view so that the view's enabled state later decides
    // how the lamp is drawn.
    auto* indicator = new DHIndicator(&pluginView);
    indicator->setColor(DHIndicator::Red);
    indicator->delegateSetup(device, 115);
    QSignalSpy spy(indicator, &DHIndicator::sigExtColumnDataChanged);

    // Switching blinking on is itself a change: it is the first of the three reports counted
    // below.
    indicator->setBlink(true, 500, DHIndicator::Grey);
    QCOMPARE(spy.count(), 1);
    QVERIFY(indicator->isBlinking());
    // Blinking starts in the blink phase: grey at once, red after one step, grey again.
    QCOMPARE(indicator->shownColor(), QColor(QRgb(DHIndicator::Grey)));
    QVERIFY(near(indicator->grab().toImage().pixel(10, 10), DHIndicator::Grey, 0));
    // toggleBlink is the step the blink timer takes; calling it directly makes each phase
    // checkable without waiting.
    indicator->toggleBlink();
    QCOMPARE(indicator->shownColor(), QColor(QRgb(DHIndicator::Red)));
    QVERIFY(near(indicator->grab().toImage().pixel(10, 10), DHIndicator::Red, 0));
    indicator->toggleBlink();
    QCOMPARE(indicator->shownColor(), QColor(QRgb(DHIndicator::Grey)));
    // One report for starting the blink and one for each of the two toggles.
    QCOMPARE(spy.count(), 3);

    // A disabled view draws its lamp grey whatever its colour.
    indicator->setBlink(false, 500, DHIndicator::Grey);
    indicator->setColor(DHIndicator::Green);
    QVERIFY(near(indicator->grab().toImage().pixel(10, 10), DHIndicator::Green, 0));
    // The lamp keeps green as its colour; only what it shows and paints turns grey while its
    // parent is disabled.
    pluginView.setEnabled(false);
    QCOMPARE(indicator->shownColor(), QColor(QRgb(DHIndicator::Grey)));
    QVERIFY(near(indicator->grab().toImage().pixel(10, 10), DHIndicator::Grey, 0));
}

void TestDHIndicator::blinkTimerRuns()
{
    DeviceData* device = tree->createDeviceData("P1", 3, 0x61);
    DHIndicator indicator;
    indicator.setColor(DHIndicator::Orange);
    indicator.delegateSetup(device, 104);
    QSignalSpy spy(&indicator, &DHIndicator::sigExtColumnDataChanged);
    QList<QColor> seen;
    // Records what the lamp shows at each report, so the order of phases can be checked after the
    // timer has run.
    connect(&indicator, &DHIndicator::sigExtColumnDataChanged, this,
            [&indicator, &seen] { seen << indicator.shownColor(); });

    // A 10 ms step gives four reports well within QTRY_VERIFY's wait.
    indicator.setBlink(true, 10, DHIndicator::Grey);
    QTRY_VERIFY(spy.count() >= 4);
    // Stopping the blink leaves the lamp on its own colour, whichever phase it was in.
    indicator.setBlink(false, 10, DHIndicator::Grey);
    // Each step alternates the two colours, starting with the blink colour.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(seen.at(i), QColor(QRgb(i % 2 == 0 ? DHIndicator::Grey : DHIndicator::Orange)));
    QCOMPARE(indicator.shownColor(), QColor(QRgb(DHIndicator::Orange)));
}

void TestDHIndicator::unboundIndicatorsStaySilent()
{
    DeviceData* device = tree->createDeviceData("P1", 3, 0x61);
    DHIndicator indicator;
    QSignalSpy spy(&indicator, &DHIndicator::sigExtColumnDataChanged);
    indicator.delegateSetup(device, 105);
    // Binding to null unbinds; after that, neither a colour change nor a blink step is reported.
    indicator.delegateSetup(nullptr, 105);
    indicator.setColor(DHIndicator::Red);
    indicator.toggleBlink();
    QCOMPARE(spy.count(), 0);

    // Bound to an item that is then deleted: unbound silently.
    indicator.delegateSetup(device, 105);
    // The item goes through deferred deletion, so DeferredDelete events are flushed before
    // checking that the binding is gone.
    tree->removeDeviceData("P1", device);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!indicator.isBound());
    indicator.setColor(DHIndicator::Green);
    indicator.setBlink(true, 500, DHIndicator::Grey);
    indicator.toggleBlink();
    QCOMPARE(spy.count(), 0);
    // Changes still apply locally: green, then blinking on (grey phase), then one toggle brings
    // green back.
    QCOMPARE(indicator.shownColor(), QColor(QRgb(DHIndicator::Green)));
}

void TestDHIndicator::delegatePainterShapes_data()
{
    QTest::addColumn<int>("form");
    QTest::newRow("circle") << int(DHIndicator::Circle);
    QTest::newRow("triangle up") << int(DHIndicator::TriangleUp);
    QTest::newRow("triangle down") << int(DHIndicator::TriangleDown);
    // 7 is none of the named forms, and the checks below treat it like the downward triangle.
    QTest::newRow("other form draws down") << 7;
}

void TestDHIndicator::delegatePainterShapes()
{
    QFETCH(int, form);
    DHIndicator indicator;
    indicator.setColor(DHIndicator::Red);
    indicator.setForm(DHIndicator::Form(form));
    // A 40 x 20 cell with a 16 x 16 box: the box spans x 12..27, y 2..17.
    const QImage image = drawInto(indicator, QSize(40, 20), QRectF(0, 0, 40, 20), QSize(16, 16));
    const QRgb red = DHIndicator::Red;

    if (form == DHIndicator::Circle) {
        const QList<int> middle = lampPixels(image, 10, red);
        // The circle is inset one pixel inside the 16-pixel box: 14 pixels from x 13 to 26 in the
        // middle row, and none on the box's top row.
        QCOMPARE(middle.size(), 14);
        QCOMPARE(middle.first(), 13);
        QCOMPARE(middle.last(), 26);
        QVERIFY(lampPixels(image, 2, red).isEmpty());
        return;
    }
    const bool up = form == DHIndicator::TriangleUp;
    // Up puts the wide base on row 16 near the bottom of the box; down mirrors it, with the base
    // on row 3 near the top.
    const int wideRow = up ? 16 : 3;
    const int narrowRow = up ? 5 : 14; // 3.5 pixels from the apex
    const QList<int> wide = lampPixels(image, wideRow, red);
    const QList<int> narrow = lampPixels(image, narrowRow, red);
    // The base row must span at least 13 pixels, yet stay inside the box's x range 12 to 27.
    QVERIFY2(wide.size() >= 13, qPrintable(QString::number(wide.size())));
    QVERIFY(wide.first() >= 12 && wide.last() <= 27);
    // The apex sits on the middle of the box (x 20).
    QVERIFY2(!narrow.isEmpty() && narrow.size() <= 4, qPrintable(QString::number(narrow.size())));
    QVERIFY(narrow.contains(19) && narrow.contains(20));
    // Rows 0 and 19 lie outside the box and must stay unpainted.
    QVERIFY(lampPixels(image, 0, red).isEmpty());
    QVERIFY(lampPixels(image, 19, red).isEmpty());
}

void TestDHIndicator::treeCellFollowsIndicator()
{
    DeviceData* lampDevice = tree->createDeviceData("P1", 3, 0x61);
    DeviceData* plainDevice = tree->createDeviceData("P1", 4, 0x61);
    QWidget pluginView;
    auto* indicator = new DHIndicator(&pluginView);
    // Each device gets its extension as the primary one; only the lamp device's extension offers
    // an indicator, in column 105.
    lampDevice->extensionSetPri(new LampExtension(lampDevice, indicator, 105));
    plainDevice->extensionSetPri(new TestExtension(descriptorOf(DevicePrimary, QStringLiteral("Plain")), plainDevice));

    DevicesTreeView view(false, false, false, false);
    DeviceStatusModel model(tree);
    // In the third list, used here for device rows, ids 3 and 105 take view columns 0 and 1; only
    // column 1 gets an indicator delegate.
    model.setColumnIds({}, {2}, {3, 105});
    view.setModel(&model);
    QVERIFY(qobject_cast<DHIndicatorDelegate*>(view.itemDelegateForColumn(1)));
    QVERIFY(!view.itemDelegateForColumn(0));
    view.resize(320, 200);
    view.setColumnWidth(0, 120);
    view.setColumnWidth(1, 60);
    view.expandAll();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QRect lampCell = view.visualRect(model.indexForItem(lampDevice, 1));
    const QRect plainCell = view.visualRect(model.indexForItem(plainDevice, 1));
    QVERIFY(lampCell.isValid() && plainCell.isValid());
    // The viewport is grabbed afresh on each call, so every check sees the latest painting.
    auto pixelAt = [&view](const QRect& cell) { return view.viewport()->grab().toImage().pixel(cell.center()); };

    QVERIFY(near(pixelAt(lampCell), DHIndicator::Grey, 0));
    // The plain device's extension offers no indicator, so its cell shows no lamp grey.
    QVERIFY(!near(pixelAt(plainCell), DHIndicator::Grey));

    // The lamp's change reaches the cell through the extension, the item and the model.
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    indicator->setColor(DHIndicator::Green);
    // Exactly one dataChanged, for the lamp device's column-1 index, and the repaint that follows
    // shows green.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).value<QModelIndex>(), model.indexForItem(lampDevice, 1));
    QVERIFY(near(pixelAt(lampCell), DHIndicator::Green, 0));

    // Disabling the plug-in's view greys the lamp in the tree as well.
    pluginView.setEnabled(false);
    QVERIFY(near(pixelAt(lampCell), DHIndicator::Grey, 0));

    // Once the lamp is gone the cell is a plain cell.
    pluginView.setEnabled(true);
    // Deleting the indicator empties the extension's guarded pointer, so extColumnData returns
    // nothing and the cell shows neither lamp colour.
    delete indicator;
    QVERIFY(!near(pixelAt(lampCell), DHIndicator::Grey));
    QVERIFY(!near(pixelAt(lampCell), DHIndicator::Green));
}

void TestDHIndicator::delegateCells()
{
    DeviceData* device = tree->createDeviceData("P1", 3, 0x61);
    device->extensionSetPri(new TestExtension(descriptorOf(DevicePrimary, QStringLiteral("Dev")), device));
    // The port's controller row is a row of another level, used below as a row whose column 2 is
    // no lamp cell.
    ControllerData* port = tree->dataGetControllerData("P1");

    DevicesTreeView statusView(false, false, false, false);
    DeviceStatusModel status(tree);
    // Device ids 104, 105 and 116 sit in view columns 1 to 3, with id 3 in column 0.
    status.setColumnIds({}, {2, 7, 8}, {3, 104, 105, 116});
    statusView.setModel(&status);
    DevicesTreeView selectorView(false, false, false, false);
    DeviceSelectorModel selector(tree, 0, 0);
    // In the selector the lamp id 115 comes first, so its delegate sits on column 0.
    selector.setColumnIds({}, {2}, {115, 3});
    selectorView.setModel(&selector);

    // Every lamp column gets its own delegate; other ids none.
    for (int c = 1; c <= 3; ++c) {
        auto* delegate = qobject_cast<DHIndicatorDelegate*>(statusView.itemDelegateForColumn(c));
        QVERIFY(delegate);
        QCOMPARE(delegate->parent(), &statusView);
        QVERIFY(!delegate->hasPersistentEditor());
        // Whatever the option or index, the delegate asks for 16 by 16, the lamp's delegate size.
        QCOMPARE(delegate->sizeHint(QStyleOptionViewItem(), QModelIndex()), QSize(16, 16));
    }
    auto* lamp105 = qobject_cast<DHIndicatorDelegate*>(statusView.itemDelegateForColumn(2));
    // A cell qualifies only in its delegate's column on a device row; another column, the port row
    // or an invalid index does not.
    QVERIFY(lamp105->isDelegateCell(status.indexForItem(device, 2)));
    QVERIFY(!lamp105->isDelegateCell(status.indexForItem(device, 1)));
    QVERIFY(!lamp105->isDelegateCell(status.indexForItem(port, 2)));
    QVERIFY(!lamp105->isDelegateCell(QModelIndex()));

    auto* lamp115 = qobject_cast<DHIndicatorDelegate*>(selectorView.itemDelegateForColumn(0));
    QVERIFY(lamp115);
    QVERIFY(lamp115->isDelegateCell(selector.indexForItem(device, 0)));
    QVERIFY(!lamp115->isDelegateCell(selector.indexForItem(device, 1)));
    QVERIFY(!lamp115->isDelegateCell(selector.indexForItem(port, 0)));

    // Without a view parent, or over a model of another kind, nothing is a delegate cell.
    DHIndicatorDelegate orphan(105, nullptr);
    QVERIFY(!orphan.isDelegateCell(status.indexForItem(device, 2)));
    QStandardItemModel plain(2, 4);
    DevicesTreeView plainView(false, false, false, false);
    plainView.setModel(&plain);
    DHIndicatorDelegate foreign(105, &plainView);
    QVERIFY(!foreign.isDelegateCell(plain.index(0, 2)));
}

void TestDHIndicator::logDelegateButton()
{
    DHLogDelegate delegate;
    QCOMPARE(delegate.button()->text(), QStringLiteral("Save log"));
    // A click starts saving and relabels the button; a second click cancels and restores the
    // label.
    QTest::mouseClick(delegate.button(), Qt::LeftButton);
    QVERIFY(delegate.isSaving());
    QCOMPARE(delegate.button()->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(delegate.button(), Qt::LeftButton);
    QVERIFY(!delegate.isSaving());
    QCOMPARE(delegate.button()->text(), QStringLiteral("Save log"));
    // Cells are sized to the row widget's own size hint.
    QCOMPARE(delegate.sizeHint(QStyleOptionViewItem(), QModelIndex()), delegate.rowWidget()->sizeHint());
}

QTEST_MAIN(TestDHIndicator)
#include "tst_dhindicator.moc"
