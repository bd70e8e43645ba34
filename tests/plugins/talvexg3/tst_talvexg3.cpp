// The Talvex G3 laser end to end: the built plug-in against its simulated device set (main
// board at 1, seed at 2, booster at 3, THGi at 4, Ethernet-to-serial module at 5, listed last).
// Factory, readiness with and without a harmonic module, booster measurements and the estimated
// power, the harmonic wavelength and its emission question (also beside the harmonic plug-in,
// whose module extension read the wavelength first), the dynamic-wavelength set points, and the
// writes that differ from the Gorvik laser.
#include "button.h"
#include "devicedata.h"
#include "dhextension.h"
#include "indicatorbutton.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "mainview.h"
#include "marvoplugininterface.h"
#include "pluginfixture.h"
#include "simbehaviour.h"
#include "simbus.h"
#include "simdevice.h"
#include "talvexremotecontrol.h"
#include "viewdriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPluginLoader>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString kPort = QStringLiteral("G3");
constexpr quint8 kBoard = 1;
constexpr quint8 kBooster = 3;
constexpr quint8 kThgi = 4;

} // namespace

class TestTalvexG3 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void factoryCreatesByExactIdentifier_data();
    void factoryCreatesByExactIdentifier();
    void readyWithoutAHarmonicModule();
    void boosterMeasurementsAndEstimatedPower();
    void noneWavelengthAsksBeforeEmissionOn();
    void wavelengthReadBeforeTheLaserAttaches_data();
    void wavelengthReadBeforeTheLaserAttaches();
    void harmonicModuleByTypeOrder_data();
    void harmonicModuleByTypeOrder();
    void dynamicWavelengthSetpoints();
    void interlockResetWritesOnlyTheInterlock();
    void measurementOptionsSurviveARestart();

private:
    bool start(const std::function<void(SimBus*)>& prepare = {});
    DHExtension* ext() const { return fixture->extension(kPort, kBoard); }
    MainView* view() const { return fixture->view(kPort, kBoard); }
    TalvexRemoteControl* panel() const { return qobject_cast<TalvexRemoteControl*>(view()->remoteControlWidget()); }

    QPluginLoader loader;
    MarvoPluginInterface* plugin = nullptr;
    std::unique_ptr<PluginFixture> fixture;
};

void TestTalvexG3::initTestCase()
{
    PluginFixture::isolateSettings();
    loader.setFileName(QStringLiteral(TALVEXG3_PLUGIN_FILE));
    QObject* instance = loader.instance();
    QVERIFY2(instance, qPrintable(loader.errorString()));
    plugin = qobject_cast<MarvoPluginInterface*>(instance);
    QVERIFY(plugin);
}

void TestTalvexG3::init()
{
    PluginFixture::clearSettings();
}

void TestTalvexG3::cleanup()
{
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

bool TestTalvexG3::start(const std::function<void(SimBus*)>& prepare)
{
    fixture = std::make_unique<PluginFixture>(QStringLiteral(TALVEXG3_PLUGIN_FILE));
    SimBus* bus = fixture->addSimulatedBus(kPort, QStringLiteral("talvexg3.json"));
    if (!bus)
        return false;
    if (prepare)
        prepare(bus);
    fixture->deviceHandler()->setWaitLimits(-1, 3000, 2000);
    if (!fixture->connectAll()) {
        qWarning("not connected");
        return false;
    }
    if (QTest::qWaitFor([this] { return ext() && ext()->extIsReady() && ext()->extMainControl->isEnabled(); },
                        20000))
        return true;
    qWarning("not ready: %s", ext() ? qPrintable(ext()->extGetMessages().join(QLatin1Char('\n'))) : "no extension");
    return false;
}

void TestTalvexG3::factoryCreatesByExactIdentifier_data()
{
    const QString own =
        descriptorIdentifier(3, QStringLiteral("Talvex G3 Extension"), QStringLiteral("TalvexG3Plugin.dll"));
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("creates");
    QTest::newRow("own") << own << true;
    QTest::newRow("lower case") << own.toLower() << false;
    QTest::newRow("the Gorvik's") << descriptorIdentifier(3, QStringLiteral("Vantor GORVIK Extension"),
                                                  QStringLiteral("GorvikPlugin.dll"))
                                  << false;
    QTest::newRow("empty") << QString() << false;
}

void TestTalvexG3::factoryCreatesByExactIdentifier()
{
    QFETCH(QString, id);
    QFETCH(bool, creates);
    const QList<DHExtensionId> ids = plugin->extensionIds();
    QCOMPARE(ids.size(), 1);
    QCOMPARE(ids.first().version, QStringLiteral("1.0.8.1700"));
    QCOMPARE(ids.first().deviceTypes.first().deviceType, quint16(0x9D));
    QCOMPARE(ids.first().deviceTypes.first().sysType, quint8(0));

    std::unique_ptr<DHExtension> created(
        plugin->createExtension(id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    QCOMPARE(bool(created), creates);
    if (created)
        QCOMPARE(created->metaObject()->className(), "TalvexG3Ext");

    const QStringList notes = plugin->releaseNotes().split(QLatin1Char('\n'));
    QCOMPARE(notes.at(0), QStringLiteral("TalvexG3 plugin release notes"));
    QVERIFY(notes.at(1).trimmed().startsWith(QStringLiteral("1.0.8 ")));
}

void TestTalvexG3::readyWithoutAHarmonicModule()
{
    QVERIFY(start([](SimBus* bus) { bus->device(kBoard)->setRegister(0x79, hexBytes("9D626A0081")); }));
    QVERIFY2(ext()->extGetMessages().isEmpty(), qPrintable(ext()->extGetMessages().join(QLatin1Char('\n'))));
    QVERIFY(widgetNamed<QWidget>(view(), "wavelengthRow")->isHidden());
    QTRY_COMPARE(widgetNamed<QWidget>(view(), "userTextField")->property("text").toString(),
                 QStringLiteral("Talvex G3"));
}

void TestTalvexG3::boosterMeasurementsAndEstimatedPower()
{
    QVERIFY(start());
    MainView* v = view();
    // 50 % of 20 W at half the standard rate.
    QTRY_COMPARE(labelNamedText(v, "estimatedPowerValue"), QStringLiteral("5.0 W"));
    QTRY_COMPARE(labelNamedText(v, "outputPowerValue"), QStringLiteral("1.5 W"));
    QTRY_COMPARE(labelNamedText(v, "pumpTemperatureValue"),
                 QStringLiteral("25.3 ") + QChar(0x00B0) + QStringLiteral("C"));
    QTRY_COMPARE(labelNamedText(v, "pumpCurrentValue"), QStringLiteral("1.2 A"));
    QTRY_COMPARE(labelNamedText(v, "runtimeValue"), QStringLiteral("1.50 hours"));
    QTRY_COMPARE(labelNamedText(v, "reflectionPowerValue"), QStringLiteral("12 mW"));

    // At the standard rate, and above it, the whole power.
    fixture->simDevice(kPort, kBooster)->setRegister(0x33, hexBytes("00B4C404"));
    QTRY_COMPARE(labelNamedText(v, "estimatedPowerValue"), QStringLiteral("10.0 W"));
    fixture->simDevice(kPort, kBooster)->setRegister(0x33, hexBytes("00688909"));
    fixture->simDevice(kPort, kBoard)->setRegister(0x37, hexBytes("2C01"));
    QTRY_COMPARE(labelNamedText(v, "estimatedPowerValue"), QStringLiteral("6.0 W"));
    // A standard rate of 0 counts as ratio 1, never as a division by zero.
    fixture->simDevice(kPort, kBooster)->setRegister(0x34, hexBytes("00000000"));
    fixture->simDevice(kPort, kBooster)->setRegister(0x33, hexBytes("00000000"));
    QTest::qWait(300);
    QCOMPARE(labelNamedText(v, "estimatedPowerValue"), QStringLiteral("6.0 W"));
}

void TestTalvexG3::noneWavelengthAsksBeforeEmissionOn()
{
    QVERIFY(start());
    QTRY_COMPARE(labelNamedText(view(), "wavelengthValue"), QStringLiteral("None"));
    QVERIFY(!widgetNamed<QWidget>(view(), "wavelengthRow")->isHidden());
    fixture->clearFrames();

    // The user declines: nothing is written; then confirms: emission on is 4.
    answerNextModal(QStringLiteral("Cancel"));
    panel()->slotWriteEmissionState(true);
    answerNextModal(QStringLiteral("OK"));
    panel()->slotWriteEmissionState(true);
    QTRY_COMPARE(fixture->writes(kPort, kBoard, 0x30), QList<QByteArray>{hexBytes("04")});

    // A selected wavelength ends the question; off is never asked.
    fixture->simDevice(kPort, 4)->setRegister(0x32, hexBytes("02"));
    QTRY_COMPARE(labelNamedText(view(), "wavelengthValue"), QStringLiteral("Green"));
    panel()->slotWriteEmissionState(false);
    QTRY_COMPARE(fixture->writes(kPort, kBoard, 0x30).size(), 2);
    panel()->slotWriteEmissionState(true);
    QTRY_COMPARE(fixture->writes(kPort, kBoard, 0x30),
                 (QList<QByteArray>{hexBytes("04"), hexBytes("00"), hexBytes("04")}));
}

void TestTalvexG3::wavelengthReadBeforeTheLaserAttaches_data()
{
    QTest::addColumn<QByteArray>("wavelength"); // the THGi's 0x32
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("asks");
    QTest::newRow("none selected") << hexBytes("00") << "None" << true;
    QTest::newRow("UV selected") << hexBytes("03") << "UV" << false;
}

// Beside the harmonic plug-in, the THGi's own extension polls the module's wavelength register
// and has heard its value, which never changes, before the laser attaches to the module: the
// laser's start-up is held at its module list (the main board refuses 0x79) until the module's
// extension is ready and the read it then asked for is stored. The laser still shows the
// wavelength; with none selected, emission on is asked first and, declined, writes nothing.
void TestTalvexG3::wavelengthReadBeforeTheLaserAttaches()
{
    QFETCH(QByteArray, wavelength);
    QFETCH(QString, text);
    QFETCH(bool, asks);

    fixture = std::make_unique<PluginFixture>(
        QStringList{QStringLiteral(TALVEXG3_PLUGIN_FILE), QStringLiteral(HARMONIC_PLUGIN_FILE)});
    SimBus* bus = fixture->addSimulatedBus(kPort, QStringLiteral("talvexg3.json"));
    QVERIFY(bus);
    bus->device(kThgi)->setRegister(0x32, wavelength);
    bus->device(kBoard)->setBehaviour(0x79, SimBehaviour::nack());
    // The laser is not ready while the connection starts: after a short wait for it the start-up
    // goes on to the modules' extensions.
    fixture->shortenReadyWait();
    QVERIFY(fixture->connectAll());

    DHExtension* module = fixture->extension(kPort, kThgi);
    QVERIFY(module);
    QCOMPARE(module->metaObject()->className(), "THGiExt");
    KVRegister* reg = KVHandler::registerGet(fixture->deviceItem(kPort, kThgi)->deviceKVDevice(), 0x32);
    QVERIFY(reg);
    // Ready, the module's extension has asked for a read of each of its registers; once that read
    // is stored, the port reports it before it serves any other request, such as the laser's.
    QTRY_VERIFY(module->extIsReady() && !reg->hasReadRequest() && reg->getReadStatus() == RegGetSuccessful
                && reg->getReadContent() == wavelength);
    QVERIFY(!ext()->extIsReady());

    bus->device(kBoard)->clearBehaviours();
    QTRY_VERIFY(ext()->extIsReady() && ext()->extMainControl->isEnabled());
    QTRY_COMPARE(labelNamedText(view(), "wavelengthValue"), text);
    QVERIFY(!widgetNamed<QWidget>(view(), "wavelengthRow")->isHidden());

    // Emission on by the panel's button; a question is answered "Cancel".
    TalvexRemoteControl* p = panel();
    QVERIFY(p);
    IndicatorButton* button = p->findChild<IndicatorButton*>();
    QVERIFY(button);
    fixture->clearFrames();
    int asked = 0;
    QTimer answerer;
    answerer.setInterval(10);
    QObject::connect(&answerer, &QTimer::timeout, [&asked] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && clickButton(modal, QStringLiteral("Cancel")))
            ++asked;
    });
    answerer.start();
    button->button()->click();
    answerer.stop();
    QCOMPARE(asked, asks ? 1 : 0);
    if (asks) {
        // Nothing reaches the laser or its modules, also while the emission is read twice more.
        QVERIFY(fixture->waitForFreshReads(kPort, kBoard, 0x30));
        QCOMPARE(fixture->allWrites(kPort), QStringList());
    } else {
        QTRY_COMPARE(fixture->writes(kPort, kBoard, 0x30), QList<QByteArray>{hexBytes("04")});
    }
}

void TestTalvexG3::harmonicModuleByTypeOrder_data()
{
    QTest::addColumn<bool>("thgiListed");
    QTest::addColumn<int>("moduleType");
    QTest::addColumn<int>("registerId");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("text");

    // A module of the type given at 4; the set's THGi moves to 6 and reports 2 ("Green").
    QTest::newRow("THG at 4, THGi at 6: the THGi") << true << 0x8D << 0x30 << hexBytes("00") << "Green";
    QTest::newRow("THG reporting 0") << false << 0x8D << 0x30 << hexBytes("00") << "IR";
    QTest::newRow("SHG reporting 1") << false << 0x86 << 0x19 << hexBytes("01") << "Green";
    QTest::newRow("SHG reporting 2") << false << 0x86 << 0x19 << hexBytes("02") << "";
    QTest::newRow("SHG-Zephra reporting 4") << false << 0x90 << 0x32 << hexBytes("04") << "DUV";
}

void TestTalvexG3::harmonicModuleByTypeOrder()
{
    QFETCH(bool, thgiListed);
    QFETCH(int, moduleType);
    QFETCH(int, registerId);
    QFETCH(QByteArray, value);
    QFETCH(QString, text);

    QVERIFY(start([&](SimBus* bus) {
        QByteArray list = hexBytes("9D626A008100");
        list[3] = char(moduleType);
        list[5] = char(thgiListed ? 0x93 : 0x00);
        bus->device(kBoard)->setRegister(0x79, list);
        auto thgi = bus->device(4);
        thgi->setRegister(0x32, hexBytes("02"));
        thgi->setAddress(6);
        auto module = bus->addDevice(4, quint16(moduleType));
        module->addStandardRegisters();
        module->setRegister(quint8(registerId), value);
    }));
    if (text.isEmpty()) {
        QTest::qWait(500);
        QVERIFY(widgetNamed<QWidget>(view(), "wavelengthRow")->isHidden());
    } else {
        QTRY_COMPARE(labelNamedText(view(), "wavelengthValue"), text);
        QVERIFY(!widgetNamed<QWidget>(view(), "wavelengthRow")->isHidden());
    }
}

void TestTalvexG3::dynamicWavelengthSetpoints()
{
    QVERIFY(start([](SimBus* bus) { bus->device(kBoard)->setRegister(0x37, hexBytes("A901")); }));
    TalvexRemoteControl* p = panel();
    QTRY_COMPARE(p->getSetpointDWLS_FHG(), 100.0);
    QCOMPARE(p->getSetpointDWLS_IR(), 30.0);
    QCOMPARE(p->getSetpointDWLS_SHG(), 50.0);
    QCOMPARE(p->getSetpointDWLS_THG(), 0.0);
    QVERIFY(p->getDWLSFeature());
    QTRY_COMPARE(p->getSetpointLaserPower(), 42.5);
    QCOMPARE(p->getDynamicWavelength(), uchar(1));

    // The current power becomes the SHG set point; the others stay as read.
    fixture->clearFrames();
    p->slotWriteDWLSSetpoints();
    QTRY_COMPARE(fixture->writes(kPort, kBoard, 0xB3), QList<QByteArray>{hexBytes("2C01A9010000E803")});
    p->slotWriteDynamicWavelength(2);
    p->slotWriteDWLSFeature(false);
    p->slotWriteLaserPowerSetpoint(12.5);
    QTRY_COMPARE(fixture->writes(kPort, kBoard, 0xB2), QList<QByteArray>{hexBytes("02")});
    QTRY_COMPARE(fixture->writes(kPort, kBoard, 0xB1), QList<QByteArray>{hexBytes("00")});
    QTRY_COMPARE(fixture->writes(kPort, kBoard, 0x37), QList<QByteArray>{hexBytes("7D00")});
}

void TestTalvexG3::interlockResetWritesOnlyTheInterlock()
{
    QVERIFY(start());
    QTRY_VERIFY(!widgetNamed<Button>(view(), "interlockResetButton")->isHidden());
    fixture->clearFrames();
    QTest::mouseClick(widgetNamed<Button>(view(), "interlockResetButton"), Qt::LeftButton);
    QTRY_COMPARE(fixture->allWrites(kPort), QStringList{QStringLiteral("1:32=01")});
    QTest::qWait(300);
    QCOMPARE(fixture->allWrites(kPort), QStringList{QStringLiteral("1:32=01")});
}

void TestTalvexG3::measurementOptionsSurviveARestart()
{
    QVERIFY(start());
    // Nothing stored: every measurement row is off, and so is the panel.
    QVERIFY(widgetNamed<QWidget>(view(), "measurementsPanel")->isHidden());
    widgetNamed<QCheckBox>(view(), "reflectionPowerViewBox")->click();
    QVERIFY(!widgetNamed<QWidget>(view(), "measurementsPanel")->isHidden());
    QVERIFY(!widgetNamed<QWidget>(view(), "reflectionPowerRow")->isHidden());
    QVERIFY(widgetNamed<QWidget>(view(), "pumpTemperatureRow")->isHidden());
    fixture.reset();

    QVERIFY(start());
    QVERIFY(widgetNamed<QCheckBox>(view(), "reflectionPowerViewBox")->isChecked());
    QVERIFY(!widgetNamed<QWidget>(view(), "reflectionPowerRow")->isHidden());
    QVERIFY(!widgetNamed<QCheckBox>(view(), "runtimeViewBox")->isChecked());
}

QTEST_MAIN(TestTalvexG3)
#include "tst_talvexg3.moc"
