// The "--simulator" session's product buses: every simulator configuration of a folder becomes
// a simulated bus on its own loopback TCP port, entered as a port of the "Simulator" collection.
#include "dhextension.h"
#include "kvpipelisthandler.h"
#include "mainview.h"
#include "mainwindow.h"
#include "remotecontrol.h"
#include "simulatorsession.h"
#include "startup.h"

#include <QDir>
#include <QLabel>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

// initTestCase runs before every other slot, so the settings folders it sets apply to all later
// cases in this process.
class TestSimulatorSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void productBusesJoinTheCollection();
    void aBrokenConfigurationIsReported();
    void predefinedOnlyWhereTheScanGetsShorter_data();
    void predefinedOnlyWhereTheScanGetsShorter();
    void theMainLaserPanelWorksInTheWindow();

private:
    // Lives as long as the test object, so the settings folders stay in place across all cases.
    QTemporaryDir home;
};

void TestSimulatorSession::initTestCase()
{
    // Settings of this test only, also when run outside ctest.
    QVERIFY(home.isValid());
    // With the XDG variables set, Qt's config and data locations on Unix resolve under home for
    // everything this process creates afterwards.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
}

void TestSimulatorSession::productBusesJoinTheCollection()
{
    QTemporaryDir folder;
    const auto write = [&](const QString& name, const QByteArray& json) {
        QFile f(folder.path() + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(json);
    };
    write(QStringLiteral("alpha.json"), R"({ "name": "Alpha", "devices": [ { "address": 1, "moduleType": "0x71" } ] })");
    // beta.json has no name, so its product is named from the file's base name, Simulator beta;
    // the text file yields no product.
    write(QStringLiteral("beta.json"), R"({ "devices": [ { "address": 2, "moduleType": "0x6A" } ] })");
    write(QStringLiteral("notes.txt"), "not a configuration");

    SimulatorSession session;
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    QVERIFY2(session.startProducts(folder.path(), &error), qPrintable(error));

    const auto products = session.productPorts();
    // Two products in file order, alpha then beta.
    QCOMPARE(products.size(), 2);
    QCOMPARE(products.at(0).first, QStringLiteral("Simulator Alpha"));
    QCOMPARE(products.at(1).first, QStringLiteral("Simulator beta"));

    KVPipeListHandler ports;
    ports.LoadSettings();
    QCOMPARE(ports.GetCollectionPipeNames(QLatin1String(SimulatorSession::CollectionName)),
             QStringList({QStringLiteral("Simulator Alpha"), QStringLiteral("Simulator beta")}));
    for (const auto& product : products) {
        // Each product's pipe records the TCP port the session listens on, and a loopback
        // connection to it must succeed within 3 s.
        QCOMPARE(ports.GetPipe(product.first).pipeClientPort(), int(product.second));
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, product.second);
        QVERIFY(socket.waitForConnected(3000));
    }
    // The plain simulator port stays available on its own.
    QVERIFY(ports.GetPipeNames(false).contains(QLatin1String(SimulatorSession::PortName)));

    // The build's own product folder holds the Talvex main laser.
    SimulatorSession shipped;
    QVERIFY2(shipped.start(&error), qPrintable(error));
    QVERIFY2(shipped.startProducts(SimulatorSession::defaultProductFolder(), &error), qPrintable(error));
    bool talvex = false;
    for (const auto& product : shipped.productPorts())
        talvex = talvex || product.first == QLatin1String("Simulator Talvex");
    QVERIFY(talvex);
}

void TestSimulatorSession::predefinedOnlyWhereTheScanGetsShorter_data()
{
    QTest::addColumn<QList<quint8>>("addresses");
    QTest::addColumn<int>("commonHighest");
    QTest::addColumn<QList<quint8>>("predefined");
    QTest::newRow("one module") << QList<quint8> {4} << 96 << QList<quint8> {4};
    // The compact unsorted set {5, 1, 2, 8, 3} against a common highest of 96 yields only its
    // lowest and highest, {1, 8}; the spread set reaching 96, the common range of 6 and the empty
    // set yield none.
    QTest::newRow("compact set, unsorted") << QList<quint8> {5, 1, 2, 8, 3} << 96 << QList<quint8> {1, 8};
    QTest::newRow("spread set: the common range is cheaper")
        << QList<quint8> {1, 2, 3, 64, 80, 96} << 96 << QList<quint8> {};
    QTest::newRow("the common range is short anyway") << QList<quint8> {1, 2, 3, 4} << 6 << QList<quint8> {};
    QTest::newRow("no module") << QList<quint8> {} << 96 << QList<quint8> {};
}

void TestSimulatorSession::predefinedOnlyWhereTheScanGetsShorter()
{
    QFETCH(QList<quint8>, addresses);
    QFETCH(int, commonHighest);
    QFETCH(QList<quint8>, predefined);
    QCOMPARE(SimulatorSession::addressesToPredefine(addresses, commonHighest), predefined);
}

void TestSimulatorSession::aBrokenConfigurationIsReported()
{
    QTemporaryDir folder;
    QFile f(folder.path() + QStringLiteral("/broken.json"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(R"({ "devices": [ { "address": 1 } ] })");
    f.close();

    SimulatorSession session;
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    QVERIFY(!session.startProducts(folder.path(), &error));
    // The device lacks moduleType, so the error names the file with native separators, then the
    // section and device number.
    QCOMPARE(error, QDir::toNativeSeparators(f.fileName()) + QStringLiteral(": config: device 1: bad moduleType"));
}

void TestSimulatorSession::theMainLaserPanelWorksInTheWindow()
{
    // What "Halvio --simulator" does: the session with the build's product sets, the window,
    // the collection opened at once.
    setApplicationIdentity();
    SimulatorSession session;
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    QVERIFY2(session.startProducts(SimulatorSession::defaultProductFolder(), &error), qPrintable(error));
    MainWindow window;
    window.show();
    session.showIn(&window);
    // Polled for up to 30 s until the window shows the collection as connected.
    QTRY_COMPARE_WITH_TIMEOUT(window.connectStateShown(), DeviceHandler::Connected, 30000);

    // The Talvex view is there, enabled once its laser is ready, and its emission button
    // works the simulated laser once the interlock is reset.
    MainView* view = nullptr;
    // The assignment sits inside the condition, so view is set on the attempt where the panel
    // exists and its parent is enabled.
    QTRY_VERIFY((view = window.findChild<MainView*>()) && view->parentWidget()->isEnabled());
    // The header text ends with a newline.
    QCOMPARE(view->tinyHeaderLabel()->text(), QStringLiteral("Talvex\n"));
    auto* remote = qobject_cast<RemoteControl*>(view->remoteControlWidget());
    QVERIFY(remote);
    QTest::mouseClick(view->findChild<QWidget*>(QStringLiteral("interlockResetButton")), Qt::LeftButton);
    QTRY_VERIFY(view->findChild<QWidget*>(QStringLiteral("interlockResetButton"))->isHidden());
    // Emits the remote's signal as if the remote control had switched emission on, then waits
    // until the laser reports emission.
    emit remote->emissionChangedByRC(true);
    QTRY_VERIFY(remote->getEmission());

    // close() returns true only when the window accepted being closed.
    QVERIFY(window.close());
}

QTEST_MAIN(TestSimulatorSession)
#include "tst_simulatorsession.moc"
