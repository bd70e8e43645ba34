// Registers a product reads only when it needs them are not polled from their creation on: the
// thread that creates them is held right after each was made, while the port thread polls, and
// none of them may be read then. One row per product and register set, each on its own
// simulated set.
#include "creationhold.h"
#include "pluginfixture.h"
#include "productstart.h"
#include "simdevice.h"

#include <QtTest>

#include <memory>

class TestOnDemandRegisters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void notReadBeforeAsked_data();
    void notReadBeforeAsked();
    void cleanup();

private:
    std::unique_ptr<PluginFixture> fixture;
};

void TestOnDemandRegisters::initTestCase()
{
    PluginFixture::isolateSettings();
}

void TestOnDemandRegisters::cleanup()
{
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    PluginFixture::clearSettings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void TestOnDemandRegisters::notReadBeforeAsked_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("config");
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("registers"); // one byte each
    QTest::addColumn<QByteArray>("firmware");  // the module's firmware register; empty: the set's own

    // The repetition-rate list, read once the laser leaves state 0.
    QTest::newRow("Ulvane rate list") << QStringLiteral(ULVANE_PLUGIN_FILE) << QStringLiteral("ulvane.json") << 1
                                      << hexBytes("04") << QByteArray();
    // The modulation gain, on a module without it.
    QTest::newRow("Tivmo gain") << QStringLiteral(NUVRO_PLUGIN_FILE) << QStringLiteral("tivmo.json") << 4
                                << hexBytes("A1D3") << QByteArray();
    QTest::newRow("Nuvro gain, firmware 1.10") << QStringLiteral(NUVRO_PLUGIN_FILE) << QStringLiteral("nuvro.json")
                                               << 3 << hexBytes("A1D3")
                                               << hexBytes("6E0056312E31302032303236204E3100");
}

void TestOnDemandRegisters::notReadBeforeAsked()
{
    QFETCH(QString, plugin);
    QFETCH(QString, config);
    QFETCH(int, address);
    QFETCH(QByteArray, registers);
    QFETCH(QByteArray, firmware);
    const QList<quint8> ids(registers.cbegin(), registers.cend());

    std::unique_ptr<CreationHold> hold;
    QVERIFY(startProduct(fixture, plugin, { QStringLiteral("Product") }, config, [&](SimBus* bus) {
        if (!firmware.isEmpty())
            bus->device(quint8(address))->setRegister(0x64, firmware);
        hold = std::make_unique<CreationHold>(bus, quint8(address), ids);
    }, true, quint8(address)));
    QCOMPARE(hold->held(), ids);
    QCOMPARE(hold->liveWhenHeld(), QList<quint8>());
    QCOMPARE(hold->readWhileHeld(), QList<quint8>());
}

QTEST_MAIN(TestOnDemandRegisters)
#include "tst_ondemandregisters.moc"
