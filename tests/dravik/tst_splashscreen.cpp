/*
 * Checks that the splash window shows the top-left 646 by 401 pixels of its 949 by 653 resource
 * image unscaled, pixel for pixel, and that the band where the product name sits holds enough
 * near-white pixels.
 */
#include "splashscreen.h"

#include <QImage>
#include <QPixmap>
#include <QtTest>

// The splash window draws its artwork, name included, unscaled from its top-left corner.
class TestSplashScreen : public QObject
{
    Q_OBJECT

private slots:
    void showsArtwork();
};

void TestSplashScreen::showsArtwork()
{
    const QImage artwork(QStringLiteral(":/MainControlPanel/Images/Halvio_software_splash_screen.png"));
    QVERIFY(!artwork.isNull());
    QCOMPARE(artwork.size(), QSize(949, 653));

    SplashScreen splash;
    QCOMPARE(splash.objectName(), QStringLiteral("SplashScreen"));
    QCOMPARE(splash.size(), QSize(646, 401));
    QCOMPARE(splash.windowTitle(), QStringLiteral("Form"));

    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    // Both sides are converted to Format_RGB32 so that a different pixel format or alpha channel
    // in the grab cannot make equal pixels compare unequal.
    const QImage shown = splash.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(646, 401));
    QCOMPARE(shown, artwork.copy(0, 0, 646, 401).convertToFormat(QImage::Format_RGB32));

    // The product name is drawn in near-white over the dark background.
    int light = 0;
    for (int y = 100; y < 190; ++y) {
        for (int x = 250; x < 570; ++x) {
            if (qGray(shown.pixel(x, y)) > 200)
                ++light;
        }
    }
    QVERIFY2(light > 2000, qPrintable(QString::number(light)));
    splash.close();
}

QTEST_MAIN(TestSplashScreen)
#include "tst_splashscreen.moc"
