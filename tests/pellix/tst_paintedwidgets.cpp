/*
 * Checks painted widgets through their geometry and rendered pixels: the grid-line shape table, a
 * grid line drawn in its brand colour, the character display's line cutting and sizing, the
 * overlay image's size limits and the column header's show/hide toggle. Each slot builds its own
 * widget, so no state passes between slots. grab() renders each widget into an offscreen image
 * that is then sampled pixel by pixel. Only the column-header slot shows a window, and it waits
 * for exposure before clicking because a mouse click needs a visible target.
 */
#include "colheader.h"
#include "display.h"
#include "gridlineng.h"
#include "overlayimage.h"
#include "showhidebutton.h"

#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtTest/QtTest>

// Grid lines, the character display, the overlay image and the column header.
class tst_PaintedWidgets : public QObject
{
    Q_OBJECT

private slots:
    // Rows pair a line type with the exact segments expected in a 40 by 20 cell; the last row
    // expects no segments at all.
    void gridLineShapes_data();
    void gridLineShapes();
    void gridLinePaintsHorizontal();
    void displayCutsAndReplaces();
    void displayFontSize();
    void overlayImageSizes();
    void colHeaderToggles();
};

void tst_PaintedWidgets::gridLineShapes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVector<QLine>>("lines");
    // 40 x 20 cell: cx 20, cy 10, edge offset 2.
    QTest::newRow("1") << 1 << QVector<QLine>{QLine(20, 10, 40, 10), QLine(20, 10, 20, 20)};
    // Type 3 differs from type 1 only in its horizontal, which starts at the left edge (x 0)
    // instead of the centre (x 20).
    QTest::newRow("3") << 3 << QVector<QLine>{QLine(0, 10, 40, 10), QLine(20, 10, 20, 20)};
    QTest::newRow("6") << 6 << QVector<QLine>{QLine(0, 10, 40, 10)};
    // Types 9 and 10 put their vertical at the edge offset x 2, running from the top down to the
    // centre row (9) or from the centre row to the bottom (10).
    QTest::newRow("9") << 9 << QVector<QLine>{QLine(0, 10, 40, 10), QLine(2, 0, 2, 10)};
    QTest::newRow("10") << 10 << QVector<QLine>{QLine(0, 10, 40, 10), QLine(2, 10, 2, 20)};
    // The single full-height vertical sits at 40 - 2 = 38, the edge offset measured from the
    // right.
    QTest::newRow("14") << 14 << QVector<QLine>{QLine(38, 0, 38, 20)};
    QTest::newRow("18") << 18 << QVector<QLine>{QLine(0, 10, 40, 10), QLine(20, 0, 20, 20)};
    QTest::newRow("19: background only") << 19 << QVector<QLine>{};
}

void tst_PaintedWidgets::gridLineShapes()
{
    QFETCH(int, type);
    QFETCH(QVector<QLine>, lines);
    // linesFor is called statically, so shapes are checked without painting; QCOMPARE needs the
    // same segments in the same order.
    QCOMPARE(GridLineNG::linesFor(type, QSize(40, 20)), lines);
}

void tst_PaintedWidgets::gridLinePaintsHorizontal()
{
    GridLineNG line(GridLineNG::Horizontal);
    QCOMPARE(line.property("type").toString(), QStringLiteral("label"));
    // The cell is resized to exactly this minimum height, so the centre row is y 10.
    QCOMPARE(line.minimumHeight(), 20);
    line.resize(40, 20);
    const QImage image = line.grab().toImage();
    const QRgb brand = qRgb(0x87, 0x21, 0x2E);
    QCOMPARE(image.pixel(20, 10), brand);
    // Rows 9 and 10 both carry the colour because the pen spans more than one row; rows 3 and 17
    // lie outside it.
    QCOMPARE(image.pixel(20, 9), brand);   // 4 px wide pen
    QVERIFY(image.pixel(20, 3) != brand);
    QVERIFY(image.pixel(20, 17) != brand);

    // Changing the type must repaint with the new shape: the centre column is coloured at row 2,
    // and a point left of centre stays clear.
    line.changeLineType(GridLineNG::Vertical);
    QCOMPARE(line.lineType(), GridLineNG::Vertical);
    const QImage vertical = line.grab().toImage();
    QCOMPARE(vertical.pixel(20, 2), brand);
    QVERIFY(vertical.pixel(5, 10) != brand);
}

void tst_PaintedWidgets::displayCutsAndReplaces()
{
    Display display(2, 8);
    QCOMPARE(display.minimumSize(), QSize(200, 80));
    display.addReplacement(QChar('.'), QChar(','));
    // The replacement applies to every '.', and the text is cut into 8-character lines with the
    // surplus beyond two lines dropped: "12.5 mW." becomes "12,5 mW,", "ABCDEFGH" follows and
    // "IJKL" is lost.
    display.setText(QStringLiteral("12.5 mW.ABCDEFGHIJKL"));
    QCOMPARE(display.lines(), (QStringList{"12,5 mW,", "ABCDEFGH"}));
    display.setText(QStringLiteral("short"));
    // Short text fills only the first line, but every remaining line is still listed, as an empty
    // string.
    QCOMPARE(display.lines(), (QStringList{"short", ""}));
}

void tst_PaintedWidgets::displayFontSize()
{
    Display display(2, 10);
    QVERIFY(display.aspect() > 0);
    display.setFontSize(20);
    QCOMPARE(display.pixelSize(), 20);
    // Equal minimum and maximum fix the height at 60 for pixel size 20.
    QCOMPARE(display.minimumHeight(), 60);
    QCOMPARE(display.maximumHeight(), 60);
    // The width is 10 columns of pixelSize / aspect each, plus 20; aspect is checked positive
    // above so this division is defined.
    QCOMPARE(display.minimumWidth(), int(10 * (20 / display.aspect()) + 20));
}

void tst_PaintedWidgets::overlayImageSizes()
{
    OverlayImage overlay;
    QVERIFY(overlay.hasHeightForWidth());
    QCOMPARE(overlay.heightForWidth(300), 0);
    QPixmap image(400, 200);
    image.fill(Qt::red);
    overlay.setImage(image);
    QCOMPARE(overlay.maximumSize(), QSize(400, 200));
    // A 400 by 200 pixmap caps the widget at the image size and floors it at half that;
    // heightForWidth keeps the 2:1 ratio, so width 300 gives 150.
    QCOMPARE(overlay.minimumSize(), QSize(200, 100));
    QCOMPARE(overlay.heightForWidth(300), 150);
}

void tst_PaintedWidgets::colHeaderToggles()
{
    ColHeader header;
    QCOMPARE(header.text(), QStringLiteral("Modules"));
    QSignalSpy state(&header, &ColHeader::sigShowStateChanged);
    QSignalSpy menu(&header, &ColHeader::sigCustomContextMenuRequested);
    header.setShowState(true);
    // Setting the state the header already has emits nothing.
    QCOMPARE(state.count(), 0);

    header.resize(200, 32);
    header.show();
    QVERIFY(QTest::qWaitForWindowExposed(&header));
    ShowHideButton* button = header.button();
    // Point 0 lying above point 2 means the apex points up while the header is shown.
    QVERIFY(button->triangle().at(0).y() < button->triangle().at(2).y()); // apex up
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(state.count(), 1);
    QCOMPARE(state.at(0).at(0).toBool(), false);
    QVERIFY(!button->showState());
    QVERIFY(button->triangle().at(2).y() > button->triangle().at(0).y()); // apex down
    // When hidden, points 0 and 1 share a y, forming the flat top of a downward triangle.
    QCOMPARE(button->triangle().at(0).y(), button->triangle().at(1).y());

    header.setShowState(true);
    // A programmatic change to a different state emits, unlike the repeated one at the start.
    QCOMPARE(state.count(), 2);
    QVERIFY(button->showState());

    emit header.customContextMenuRequested(QPoint(3, 4));
    QCOMPARE(menu.count(), 1);
    // The relayed signal carries the header as its widget argument, followed by the requested
    // point.
    QCOMPARE(menu.at(0).at(0).value<QWidget*>(), &header);
    QCOMPARE(menu.at(0).at(1).toPoint(), QPoint(3, 4));
}

QTEST_MAIN(tst_PaintedWidgets)
#include "tst_paintedwidgets.moc"
