// Halvio in a simulator session whose only product is the combined Lisarn system: the window
// loads the plug-in and the extension's control view comes up enabled and shown in the device
// control panel. The Gorvik plug-in serves the laser mainboard and hangs the filter module below
// it, so the view comes up with the laser pages of the laser it takes over.

#include "mainview.h"
#include "mainwindow.h"
#include "simulatorsession.h"
#include "startup.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

class TstLisarnWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void viewComesUpOnTheCombinedSystem();

private:
    QTemporaryDir home;
};

void TstLisarnWindow::initTestCase()
{
    // Settings of this test only, also when run outside ctest.
    QVERIFY(home.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
}

void TstLisarnWindow::viewComesUpOnTheCombinedSystem()
{
    QTemporaryDir products;
    QVERIFY(products.isValid());
    QVERIFY(QFile::copy(QStringLiteral(LISARN_COMBINED_SIM_CONFIG), products.filePath(QStringLiteral("lisarn.json"))));

    setApplicationIdentity();
    SimulatorSession session;
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    QVERIFY2(session.startProducts(products.path(), &error), qPrintable(error));
    MainWindow window;
    window.show();
    session.showIn(&window);
    QTRY_COMPARE_WITH_TIMEOUT(window.connectStateShown(), DeviceHandler::Connected, 30000);

    // The view is a plug-in class: found by its frame's class and its name.
    MainView* view = nullptr;
    auto findView = [&] {
        for (MainView* candidate : window.findChildren<MainView*>())
            if (QByteArray(candidate->metaObject()->className()) == "LisarnView")
                view = candidate;
        return view && view->parentWidget() && view->parentWidget()->isEnabled();
    };
    QTRY_VERIFY_WITH_TIMEOUT(findView(), 30000);
    QCOMPARE(view->headerLabel()->text(), QStringLiteral("15"));
    QCOMPARE(view->tinyHeaderLabel()->text(), QStringLiteral("Vantor\nLISARN"));
    QVERIFY(view->remoteControlWidget());
    QTRY_VERIFY(view->isVisible());
    // The Gorvik plug-in beside it serves the laser mainboard and hangs the filter under it,
    // so the filter's extension takes the laser over and opens its four laser pages.
    for (int page = 1; page <= 4; ++page)
        QTRY_VERIFY2_WITH_TIMEOUT(view->getSettingsPageAccess(page), qPrintable(QString::number(page)), 15000);

    QVERIFY(window.close());
}

QTEST_MAIN(TstLisarnWindow)
#include "tst_lisarnwindow.moc"
