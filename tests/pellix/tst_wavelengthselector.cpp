// The wavelength selector: clamping setters and marker drags with the mouse.
// Mouse events go through the window system layer, so QTest::mouseMove carries the held button.
#define QTEST_QPA_MOUSE_HANDLING

#include "pellixstyle.h"
#include "wavelengthselector.h"

#include <QtGui/QImage>
#include "widgettestmain.h"

#include <QtTest/QtTest>

// Every test function gets a new selector from init, and cleanup deletes it, so channel state and
// signal spies never carry over from one test to the next.
class tst_WavelengthSelector : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void settersClamp_data();
    void settersClamp();
    void curveDataAppends();
    void dragEmitsEveryMoveAndOneSave();
    void dragBeyondRightEndStaysAtMaximum();
    void moveOntoOutermostPixelIsIgnored();
    void pressWithoutMoveSavesOnce();
    void higherChannelWinsOverlap();
    void disabledMarkerIsNotHit();
    void markerIsDrawnWhite();
    void overdriveNoticeAndCurve();

private:
    // A 500 x 300 selector over 400..800 nm and 0..100 %, painted once so markers have places.
    WavelengthSelector* makeSelector();
    // Computes the pixel centre from the channel's stored values, using the same mapping the
    // selector paints with.
    QPoint markerCentre(int channel) const;
    void move(const QPoint& pos);

    // Owned by the test object: it is created in init, deleted in cleanup and null between tests.
    WavelengthSelector* m_selector = nullptr;
};

void tst_WavelengthSelector::initTestCase()
{
    // Runs once, before init creates the first selector, so every selector is laid out with the
    // application fonts.
    Pellix::loadApplicationFonts();
}

void tst_WavelengthSelector::init()
{
    m_selector = makeSelector();
}

void tst_WavelengthSelector::cleanup()
{
    delete m_selector;
    m_selector = nullptr;
}

WavelengthSelector* tst_WavelengthSelector::makeSelector()
{
    auto* selector = new WavelengthSelector(10);
    selector->resize(500, 300);
    selector->setWavelengthRange(400, 800);
    selector->setPowerRange(0, 100);
    // A failed exposure wait only warns, so the tests still run and their own checks report any
    // problem.
    selector->show();
    if (!QTest::qWaitForWindowExposed(selector))
        qWarning("selector window not exposed");
    return selector;
}

QPoint tst_WavelengthSelector::markerCentre(int channel) const
{
    // The marker square is 20 x 20 around (S.left + px, S.bottom - py).
    const QRect s = m_selector->spectrumRect();
    const int sw = s.width();
    const int sh = s.height();
    // The ranges set in makeSelector are built in here. For example, 600 nm on a 400 pixel wide
    // spectrum gives (600 - 400) * 400 / 400 = 200, so px = 200; flooring after adding 0.5 rounds
    // halves up.
    const int px = qFloor((m_selector->channelWavelength(channel) - 400) * sw / 400.0 + 0.5);
    // Power is measured upward from the bottom edge, so it is subtracted from bottom below; 50 %
    // on a 200 pixel high spectrum gives py = 100.
    const int py = qFloor(m_selector->channelPower(channel) * sh / 100.0 + 0.5);
    return QPoint(s.left() + px, s.bottom() - py);
}

void tst_WavelengthSelector::move(const QPoint& pos)
{
    QTest::mouseMove(m_selector, pos);
}

void tst_WavelengthSelector::settersClamp_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<int>("channel");
    QTest::addColumn<double>("wavelength");
    QTest::addColumn<int>("power");
    QTest::addColumn<double>("expectedWavelength");
    QTest::addColumn<double>("expectedPower");
    // call 0: setChannelWavelength, 1: setChannelPower, 2: setChannel
    QTest::newRow("wavelength above") << 0 << 3 << 1200.0 << 0 << 800.0 << 0.0;
    QTest::newRow("wavelength below") << 0 << 3 << 10.0 << 0 << 400.0 << 0.0;
    QTest::newRow("power below") << 1 << 0 << 0.0 << -5 << 500.0 << 0.0;
    QTest::newRow("power above") << 1 << 0 << 0.0 << 150 << 500.0 << 100.0;
    // 612.5 is kept exactly, so wavelengths are stored without rounding to whole nanometres.
    QTest::newRow("both inside") << 2 << 7 << 612.5 << 40 << 612.5 << 40.0;
    // One setChannel call clamps both values independently: 300 nm becomes 400 and 101 % becomes
    // 100.
    QTest::newRow("both outside") << 2 << 7 << 300.0 << 101 << 400.0 << 100.0;
}

void tst_WavelengthSelector::settersClamp()
{
    QFETCH(int, call);
    QFETCH(int, channel);
    QFETCH(double, wavelength);
    QFETCH(int, power);
    QFETCH(double, expectedWavelength);
    QFETCH(double, expectedPower);
    // Setting values in code must stay silent; the drag tests show that only mouse moves emit
    // channelChanged.
    QSignalSpy changed(m_selector, &WavelengthSelector::channelChanged);
    if (call == 0)
        m_selector->setChannelWavelength(channel, wavelength);
    else if (call == 1)
        m_selector->setChannelPower(channel, power);
    else
        m_selector->setChannel(channel, wavelength, power);
    QCOMPARE(m_selector->channelWavelength(channel), expectedWavelength);
    QCOMPARE(m_selector->channelPower(channel), expectedPower);
    QCOMPARE(changed.count(), 0);

    // Channel numbers outside 0..7 change nothing.
    m_selector->setChannel(8, 600, 50);
    m_selector->enableChannel(-1, true);
    // The loop also shows that every channel starts disabled.
    for (int i = 0; i < 8; ++i)
        QVERIFY(!m_selector->channelEnabled(i));
    QVERIFY(!m_selector->isAboveChannel(9, QPoint(1, 1)));

    // enableChannel clamps a marker that a later range left outside.
    m_selector->setChannel(1, 790, 90);
    // Narrowing the range leaves the stored 790 nm untouched; it is clamped only once the channel
    // is enabled.
    m_selector->setWavelengthRange(400, 700);
    QCOMPARE(m_selector->channelWavelength(1), 790.0);
    m_selector->enableChannel(1, true);
    QCOMPARE(m_selector->channelWavelength(1), 700.0);
}

void tst_WavelengthSelector::curveDataAppends()
{
    // Values append across calls while the start wavelength is replaced: 450 then 470 leaves {1,
    // 2, 3} starting at 470.
    m_selector->setCurveData(450, {1, 2});
    m_selector->setCurveData(470, {3});
    QCOMPARE(m_selector->curveData(), (QList<int>{1, 2, 3}));
    QCOMPARE(m_selector->curveStartWavelength(), 470);
}

void tst_WavelengthSelector::dragEmitsEveryMoveAndOneSave()
{
    m_selector->enableChannel(2, true);
    m_selector->setChannel(2, 600, 50);
    // Painting once gives the marker its square, which the hit test needs.
    m_selector->grab();
    const QPoint start = markerCentre(2) + QPoint(3, -2);   // off-centre: the offset is kept
    QVERIFY(m_selector->isAboveChannel(2, start));

    QSignalSpy changed(m_selector, &WavelengthSelector::channelChanged);
    QSignalSpy saved(m_selector, &WavelengthSelector::channelSaved);
    QTest::mousePress(m_selector, Qt::LeftButton, Qt::NoModifier, start);
    // Because the grab offset is kept, the marker moves by exactly the mouse delta: on a 400 pixel
    // wide spectrum, 20 pixels is 20 nm, so 620 nm. The checks allow one pixel's worth of
    // rounding.
    move(start + QPoint(20, 0));
    // Moving up 30 pixels raises power by 30 * 100 / height percent; with a height of 200 that is
    // 15, so 65 %.
    move(start + QPoint(40, -30));
    // Release emits channelSaved once, carrying the last emitted values. Its arguments are in the
    // same order as channelChanged: channel, wavelength, power.
    QTest::mouseRelease(m_selector, Qt::LeftButton, Qt::NoModifier, start + QPoint(40, -30));

    const QRect s = m_selector->spectrumRect();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(saved.count(), 1);
    const double nmPerPixel = 400.0 / s.width();
    QCOMPARE(changed.at(0).at(0).toInt(), 2);
    QVERIFY(qAbs(changed.at(0).at(1).toDouble() - (600 + 20 * nmPerPixel)) <= nmPerPixel);
    QCOMPARE(changed.at(0).at(2).toInt(), 50);
    const double finalWavelength = changed.at(1).at(1).toDouble();
    QVERIFY(qAbs(finalWavelength - (600 + 40 * nmPerPixel)) <= nmPerPixel);
    // Power travels as a whole number, so a rounding difference of one percent is allowed.
    QVERIFY(qAbs(changed.at(1).at(2).toInt() - (50 + qRound(30 * 100.0 / s.height()))) <= 1);
    QCOMPARE(saved.at(0).at(0).toInt(), 2);
    QCOMPARE(saved.at(0).at(1).toDouble(), finalWavelength);
    QCOMPARE(saved.at(0).at(2).toInt(), changed.at(1).at(2).toInt());

    // After the release the drag is over: moves emit nothing, another release saves nothing.
    move(start);
    QTest::mouseRelease(m_selector, Qt::LeftButton, Qt::NoModifier, start);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(saved.count(), 1);
}

void tst_WavelengthSelector::dragBeyondRightEndStaysAtMaximum()
{
    m_selector->enableChannel(0, true);
    m_selector->setChannel(0, 780, 20);
    m_selector->grab();
    QSignalSpy changed(m_selector, &WavelengthSelector::channelChanged);
    const QPoint start = markerCentre(0);
    QTest::mousePress(m_selector, Qt::LeftButton, Qt::NoModifier, start);
    // Both points lie right of the spectrum but not on the widget's last column. Each move still
    // emits, with the wavelength held at 800, even when nothing changed.
    move(QPoint(m_selector->width() - 3, start.y()));
    move(QPoint(m_selector->width() - 2, start.y()));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(1).toDouble(), 800.0);
    QCOMPARE(changed.at(1).at(1).toDouble(), 800.0);
}

void tst_WavelengthSelector::moveOntoOutermostPixelIsIgnored()
{
    m_selector->enableChannel(0, true);
    m_selector->setChannel(0, 420, 95);
    m_selector->grab();
    QSignalSpy changed(m_selector, &WavelengthSelector::channelChanged);
    const QPoint start = markerCentre(0);
    QTest::mousePress(m_selector, Qt::LeftButton, Qt::NoModifier, start);
    // Moves onto the widget's outermost row or column on any side are dropped entirely, so no
    // signal is emitted.
    move(QPoint(start.x(), 0));
    move(QPoint(0, start.y()));
    move(QPoint(m_selector->width() - 1, start.y()));
    move(QPoint(start.x(), m_selector->height() - 1));
    QCOMPARE(changed.count(), 0);
    // One row in from the top is accepted, and the power, dragged up from 95 %, is clamped to 100.
    move(QPoint(start.x(), 1));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(2).toInt(), 100);
}

void tst_WavelengthSelector::pressWithoutMoveSavesOnce()
{
    m_selector->enableChannel(5, true);
    m_selector->setChannel(5, 555.5, 33);
    m_selector->grab();
    QSignalSpy changed(m_selector, &WavelengthSelector::channelChanged);
    QSignalSpy saved(m_selector, &WavelengthSelector::channelSaved);
    // A click is a press and a release with no move between: no change signal, but one save
    // carrying the unchanged values, with 555.5 exactly. The offset stays inside the 20 x 20
    // square.
    QTest::mouseClick(m_selector, Qt::LeftButton, Qt::NoModifier, markerCentre(5) + QPoint(-4, 4));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.at(0).at(0).toInt(), 5);
    QCOMPARE(saved.at(0).at(1).toDouble(), 555.5);
    QCOMPARE(saved.at(0).at(2).toInt(), 33);

    // A press beside every marker selects nothing.
    QTest::mouseClick(m_selector, Qt::LeftButton, Qt::NoModifier, markerCentre(5) + QPoint(40, 40));
    QCOMPARE(saved.count(), 1);
}

void tst_WavelengthSelector::higherChannelWinsOverlap()
{
    m_selector->enableChannel(1, true);
    m_selector->enableChannel(4, true);
    m_selector->setChannel(1, 600, 50);
    m_selector->setChannel(4, 600, 50);
    m_selector->grab();
    QSignalSpy saved(m_selector, &WavelengthSelector::channelSaved);
    // Both markers share one square. The press saves channel 4, not 1, so the higher-numbered
    // enabled channel takes it.
    QTest::mouseClick(m_selector, Qt::LeftButton, Qt::NoModifier, markerCentre(1));
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.at(0).at(0).toInt(), 4);
}

void tst_WavelengthSelector::disabledMarkerIsNotHit()
{
    m_selector->enableChannel(3, true);
    m_selector->setChannel(3, 500, 50);
    m_selector->grab();
    const QPoint centre = markerCentre(3);
    QVERIFY(m_selector->isAboveChannel(3, centre));
    // The repaint after disabling removes the marker, and a click on its old centre then saves
    // nothing.
    m_selector->enableChannel(3, false);
    m_selector->grab();
    QSignalSpy saved(m_selector, &WavelengthSelector::channelSaved);
    QTest::mouseClick(m_selector, Qt::LeftButton, Qt::NoModifier, centre);
    QCOMPARE(saved.count(), 0);
}

void tst_WavelengthSelector::markerIsDrawnWhite()
{
    // Channel 6 has a position but is not enabled, so nothing white is drawn there until
    // enableChannel below.
    m_selector->setChannel(6, 500, 50);
    const QImage hidden = m_selector->grab().toImage();
    const QPoint centre = markerCentre(6);
    QVERIFY(hidden.pixel(centre + QPoint(-6, -6)) != qRgb(255, 255, 255));
    m_selector->enableChannel(6, true);
    const QImage shown = m_selector->grab().toImage();
    QCOMPARE(shown.pixel(centre + QPoint(-6, -6)), qRgb(255, 255, 255));
    // The stem runs from the marker down to the bottom of the spectrum.
    QCOMPARE(shown.pixel(centre.x(), m_selector->spectrumRect().bottom() - 3), qRgb(255, 255, 255));
    // Border pixels of the marker square do not count as inside.
    const QPoint corner = centre - QPoint(10, 10);
    // The corner lies exactly on the square's border, 10 pixels from the centre on both axes, and
    // one pixel further in it counts as inside.
    QVERIFY(!m_selector->isAboveChannel(6, corner));
    QVERIFY(m_selector->isAboveChannel(6, corner + QPoint(1, 1)));
}

void tst_WavelengthSelector::overdriveNoticeAndCurve()
{
    const QRgb curveGrey = qRgb(0xCC, 0xCC, 0xCC);
    // Counts pixels exactly equal to the colour, so antialiased shades of the curve are not
    // counted.
    auto count = [](const QImage& image, QRgb colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == colour;
        }
        return n;
    };
    const QImage plain = m_selector->grab().toImage();
    QList<int> curve;
    // 451 values covering 375..825 nm, beyond the 400..800 range on both sides.
    for (int nm = 375; nm <= 825; ++nm)
        curve.append(50);
    m_selector->setCurveData(375, curve);
    QCOMPARE(m_selector->grab().toImage(), plain);   // stored, not drawn while hidden
    m_selector->setCurveVisibility(true);
    const QImage withCurve = m_selector->grab().toImage();
    // More grey pixels than the spectrum is wide, so the curve spans at least the whole width.
    QVERIFY(count(withCurve, curveGrey) > m_selector->spectrumRect().width());
    // A value of 50 lies half way between 10 pixels below the top and 10 above the bottom.
    const QRect s = m_selector->spectrumRect();
    // For example, with bottom 250 and height 200: (250 - 10) - 180 / 100 * 50 = 240 - 90 = 150.
    QCOMPARE(withCurve.pixel(s.center().x(), qFloor((s.bottom() - 10) - (s.height() - 20) / 100.0 * 50 + 0.5)), curveGrey);

    m_selector->setCurveVisibility(false);
    m_selector->setOverdriveVisibility(true);
    const QImage notice = m_selector->grab().toImage();
    // The notice box is centred at the top of the spectrum, over the band.
    QVERIFY(notice.pixel(s.center().x(), s.top() + 8) != plain.pixel(s.center().x(), s.top() + 8));
    // Near the bottom the band is unchanged, so the notice does not cover the whole spectrum.
    QCOMPARE(notice.pixel(s.center().x(), s.bottom() - 5), plain.pixel(s.center().x(), s.bottom() - 5));
}

HALVIO_WIDGET_TEST_MAIN(tst_WavelengthSelector)
#include "tst_wavelengthselector.moc"
