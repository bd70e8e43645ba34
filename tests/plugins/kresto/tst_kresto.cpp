// The Kresto main laser end to end: the built plug-in, loaded by the extension catalogue, runs
// against the product's simulated device set (main board 1, booster 2, no front panel).
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhextension.h"
#include "dhextensionid.h"
#include "dhextsynchronizer.h"
#include "indicator.h"
#include "mainview.h"
#include "marvoplugininterface.h"
#include "pluginfixture.h"
#include "productstart.h"
#include "remotecontrol.h"
#include "comboslider.h"
#include "simbus.h"
#include "simdevice.h"

#include <QCheckBox>
#include <QLabel>
#include <QPluginLoader>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString kPort = QStringLiteral("Kresto");
const QString kKrestoId = QStringLiteral("6C6172BF28F29DDBF0DDB8C8D6DF4B79");

} // namespace

class TestKresto : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void descriptorIdentifierAndFactory();
    void readyWithoutFrontPanel();
    void outputPowerFollowsSetPointAndDivider_data();
    void outputPowerFollowsSetPointAndDivider();
    void emissionOnWritesThreePlusTheBooster();
    void powerlockChoiceStaysWithItsView();

private:
    // Loads the set on the given number of buses, lets prepare change the first, connects; waits
    // for ready when asked.
    bool start(const std::function<void(SimBus*)>& prepare = {}, bool waitReady = true, int lasers = 1);
    static QString port(int laser) { return laser == 0 ? kPort : kPort + QString::number(laser + 1); }
    DHExtension* ext() const { return fixture->extension(kPort, 1); }
    MainView* view(int laser = 0) const { return fixture->view(port(laser), 1); }

    std::unique_ptr<PluginFixture> fixture;
};

void TestKresto::initTestCase()
{
    PluginFixture::isolateSettings();
}

void TestKresto::init()
{
    PluginFixture::clearSettings();
}

void TestKresto::cleanup()
{
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

bool TestKresto::start(const std::function<void(SimBus*)>& prepare, bool waitReady, int lasers)
{
    QStringList ports;
    for (int i = 0; i < lasers; ++i)
        ports.append(port(i));
    return startProduct(fixture, QStringLiteral(KRESTO_PLUGIN_FILE), ports, QStringLiteral("kresto.json"), prepare, waitReady);
}

void TestKresto::descriptorIdentifierAndFactory()
{
    QPluginLoader loader(QStringLiteral(KRESTO_PLUGIN_FILE));
    auto* plugin = qobject_cast<MarvoPluginInterface*>(loader.instance());
    QVERIFY2(plugin, qPrintable(loader.errorString()));
    QCOMPARE(loader.metaData().value(QStringLiteral("className")).toString(), QStringLiteral("KrestoLib"));
    const QList<DHExtensionId> ids = plugin->extensionIds();
    QCOMPARE(ids.size(), 1);
    QCOMPARE(ids.first().extensionId(1), kKrestoId);
    QCOMPARE(ids.first().deviceTypes.first().deviceType, quint16(0x77));

    // The Talvex plug-in's identifiers create nothing here.
    QVERIFY(createsNothingForTheOthers(plugin, QStringLiteral(TALVEX_PLUGIN_FILE)));
    QVERIFY(plugin->releaseNotes().startsWith(QStringLiteral("\r\nKRESTO plugin release notes\r\n")));
}

void TestKresto::readyWithoutFrontPanel()
{
    QVERIFY(start());
    QCOMPARE(ext()->metaObject()->className(), "KrestoExt");
    QVERIFY2(ext()->extGetMessages().isEmpty(), qPrintable(ext()->extGetMessages().join(QLatin1Char('\n'))));
    MainView* v = view();
    QCOMPARE(v->tinyHeaderLabel()->text(), QStringLiteral("Vantor\nKresto"));
    // Nothing gives a rate range: rate and NIM sliders stay hidden, whatever is read.
    QTRY_COMPARE(widgetNamed<QLabel>(v, "runtimeValue")->text(), QStringLiteral("2 hours"));
    for (const char* name : {"repRateSlider", "repRateCaption", "nimDelaySlider"})
        QVERIFY2(widgetNamed<QWidget>(v, name)->isHidden(), name);
    QTRY_COMPARE(widgetNamed<QWidget>(v, "userTextField")->property("text").toString(), QStringLiteral("KRESTO"));
}

void TestKresto::outputPowerFollowsSetPointAndDivider_data()
{
    QTest::addColumn<QByteArray>("divider");
    QTest::addColumn<double>("dividerValue");
    QTest::addColumn<double>("power");
    // 20000 / 100 x 50.0 % / 100 / divider.
    QTest::newRow("4") << hexBytes("0400") << 4.0 << 25.0;
    QTest::newRow("1") << hexBytes("0100") << 1.0 << 100.0;
    QTest::newRow("one byte 8") << hexBytes("08") << 8.0 << 12.5;
    QTest::newRow("00 01 is 256") << hexBytes("0001") << 256.0 << 100.0 / 256;
    QTest::newRow("0 gives no power") << hexBytes("0000") << 0.0 << 0.0;
}

void TestKresto::outputPowerFollowsSetPointAndDivider()
{
    QFETCH(QByteArray, divider);
    QFETCH(double, dividerValue);
    QFETCH(double, power);
    // Watched from the extension's creation on: the values may well be shown before the start
    // is over.
    std::unique_ptr<QSignalSpy> powers;
    std::unique_ptr<QSignalSpy> dividers;
    QVERIFY(start([&](SimBus* bus) {
        bus->device(1)->setRegister(0x34, divider);
        fixture->whenExtensionExists(port(0), 1, [&](DHExtension* e) {
            powers = std::make_unique<QSignalSpy>(e, SIGNAL(setOutputPowerMw(double)));
            dividers = std::make_unique<QSignalSpy>(e, SIGNAL(setRepRateDivider(double)));
        });
    }));
    QTRY_VERIFY(powers && dividers && !dividers->isEmpty());
    QTRY_COMPARE(dividers->last().at(0).toDouble(), dividerValue);
    // The power is shown again with each of the values it is made of: until the set point, the
    // percentage and the divider have all been read, a value shown may be an earlier one.
    QTRY_COMPARE(powers->isEmpty() ? -1.0 : powers->last().at(0).toDouble(), power);
}

void TestKresto::emissionOnWritesThreePlusTheBooster()
{
    QVERIFY(start());
    auto* remote = qobject_cast<RemoteControl*>(view()->remoteControlWidget());
    QVERIFY(remote);
    fixture->clearFrames();
    emit remote->emissionChangedByRC(true);
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x30), QList<QByteArray>{hexBytes("04")});
}

void TestKresto::powerlockChoiceStaysWithItsView()
{
    QVERIFY(start({}, true, 2));
    const QList<DHExtSynchronizer*> synchronizers = fixture->tree()->findChildren<DHExtSynchronizer*>();
    QCOMPARE(synchronizers.size(), 1);
    QCOMPARE(synchronizers.first()->name, kKrestoId);
    // The booster offers powerlock: panel and box shown.
    for (int laser : {0, 1})
        QTRY_VERIFY(!widgetNamed<QWidget>(view(laser), "powerlockPanel")->isHidden());
    widgetNamed<QCheckBox>(view(0), "powerlockViewBox")->click();
    QVERIFY(widgetNamed<QWidget>(view(0), "powerlockPanel")->isHidden());
    QVERIFY(!widgetNamed<QCheckBox>(view(0), "powerlockViewBox")->isHidden());
    QVERIFY(!widgetNamed<QWidget>(view(1), "powerlockPanel")->isHidden());
    QVERIFY(widgetNamed<QCheckBox>(view(1), "powerlockViewBox")->isChecked());
    // The other options are shared as before.
    widgetNamed<QCheckBox>(view(0), "runtimeViewBox")->click();
    QVERIFY(widgetNamed<QCheckBox>(view(1), "runtimeViewBox")->isChecked());
}

QTEST_MAIN(TestKresto)
#include "tst_kresto.moc"
