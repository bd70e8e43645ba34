// A check box that shows a state the extension read from the module is no request: the product's
// view ticks or clears it and nothing is written; the user's own click writes once. One row per
// product whose view has such a box, each on its own simulated set.
#include "dhextension.h"
#include "mainview.h"
#include "pluginfixture.h"
#include "simdevice.h"

#include <QCheckBox>
#include <QtTest>

#include <memory>

class TestShownStatesNotRequested : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shownStateIsNotWrittenAndAClickIs_data();
    void shownStateIsNotWrittenAndAClickIs();
    void cleanup();

private:
    std::unique_ptr<PluginFixture> fixture;
};

void TestShownStatesNotRequested::initTestCase()
{
    PluginFixture::isolateSettings();
}

void TestShownStatesNotRequested::cleanup()
{
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    PluginFixture::clearSettings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void TestShownStatesNotRequested::shownStateIsNotWrittenAndAClickIs_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("config");
    QTest::addColumn<int>("viewAddress");   // the extension whose view holds the box
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("address");       // the module the box's register sits on
    QTest::addColumn<int>("registerId");
    QTest::addColumn<QByteArray>("content"); // the register's content at the start; empty: the set's own
    QTest::addColumn<QByteArray>("clicked"); // what the user's click writes

    // The timing board's pulse picker at a count of 9: "Enable output pulse picker" ticked.
    QTest::newRow("FS-10 pulse picker") << QStringLiteral(TALVEXFS10_PLUGIN_FILE) << QStringLiteral("talvexfs10.json")
                                        << 1 << QStringLiteral("pulsePicker") << 2 << 0x34 << QByteArray()
                                        << hexBytes("0000");
    // Setup bits with auto-start (bit 10) on: "Auto-start" ticked.
    QTest::newRow("Nuvro auto-start") << QStringLiteral(NUVRO_PLUGIN_FILE) << QStringLiteral("nuvro.json") << 3
                                      << QStringLiteral("autoStart") << 3 << 0x31 << hexBytes("1004")
                                      << hexBytes("1000");
}

void TestShownStatesNotRequested::shownStateIsNotWrittenAndAClickIs()
{
    QFETCH(QString, plugin);
    QFETCH(QString, config);
    QFETCH(int, viewAddress);
    QFETCH(QString, box);
    QFETCH(int, address);
    QFETCH(int, registerId);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, clicked);
    const QString port = QStringLiteral("Product");
    const auto reg = quint8(registerId);

    fixture = std::make_unique<PluginFixture>(plugin);
    QVERIFY(fixture->addSimulatedBus(port, config));
    if (!content.isEmpty())
        fixture->simDevice(port, quint8(address))->setRegister(reg, content);
    QVERIFY(fixture->connectAll());
    QTRY_VERIFY_WITH_TIMEOUT(fixture->extension(port, quint8(viewAddress))
                                 && fixture->extension(port, quint8(viewAddress))->extIsReady()
                                 && fixture->view(port, quint8(viewAddress)),
                             HALVIO_TEST_WAIT_MS);
    auto* check = fixture->view(port, quint8(viewAddress))->findChild<QCheckBox*>(box);
    QVERIFY(check);
    QTRY_VERIFY(check->isChecked());
    // Read again after the box was ticked: still nothing sent back.
    QVERIFY(fixture->waitForFreshReads(port, quint8(address), reg));
    QCOMPARE(fixture->writes(port, quint8(address), reg), QList<QByteArray>());

    QVERIFY(check->isEnabled());
    check->click();
    QTRY_COMPARE(fixture->writes(port, quint8(address), reg), QList<QByteArray>{clicked});
    QVERIFY(fixture->waitForFreshReads(port, quint8(address), reg));
    QCOMPARE(fixture->writes(port, quint8(address), reg).size(), 1);
    QVERIFY(!check->isChecked());
}

QTEST_MAIN(TestShownStatesNotRequested)
#include "tst_shownstatesnotrequested.moc"
