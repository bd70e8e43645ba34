// The Cuvelo UV accessory end to end: the built plug-in beside the Talvex plug-in, against the
// simulated Talvex laser with the accessory at address 5. Factory, start-up reads of the
// wavelength limits, centre-wavelength reads and writes, lamps and texts of the status bits and
// error code, the laser's emission panel and the kept view option.
#include "comboslider.h"
#include "combosliderunit.h"
#include "devicedata.h"
#include "dhextension.h"
#include "dhsettings.h"
#include "indicator.h"
#include "kvdevice.h"
#include "mainview.h"
#include "marvoplugininterface.h"
#include "offercheck.h"
#include "pluginfixture.h"
#include "remotecontrol.h"
#include "simbehaviour.h"
#include "simdevice.h"

#include <QCheckBox>
#include <QLabel>
#include <QPluginLoader>
#include <QtTest>

#include <memory>

namespace {

const QString kPort = QStringLiteral("Laser");
constexpr quint8 kAddress = 5;
// Identifier of the extension. It is passed to verifySingleOffer and also names the settings group
// where the view option is kept (Extensions/<identifier>/viewSystemInfo).
const char kIdentifier[] = "C5724E5DB3831592FB853056F1966D3B";

// Returns a readable placeholder such as "<no statusText>" for a missing label, so a failing
// comparison names the missing widget instead of dereferencing null.
QString labelText(QWidget* view, const char* name)
{
    QLabel* label = widgetNamed<QLabel>(view, name);
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// Returns 0 for a missing indicator. That value matches none of the colours the tests compare
// against, so a missing lamp fails the check.
Indicator::Color lamp(QWidget* view, const char* name)
{
    Indicator* indicator = widgetNamed<Indicator>(view, name);
    return indicator ? indicator->color() : 0;
}

} // namespace

// The fixture is built on the first start() and reused by later calls until cleanup or the test
// resets it. The plug-in instance stays loaded for the whole run.
class TestCuvelo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void factoryAndReleaseNotes();
    void readyAfterTheLimitsWithTheLaserPanel();
    void centreWavelengthWritesWithinTheLimits_data();
    void centreWavelengthWritesWithinTheLimits();
    void statusBitsAndErrorCode();
    void failingMaximumReadKeepsItNotReady();
    void systemInfoViewIsKept();

private:
    // With waitForReady false the ready wait is shortened and start() returns once connected. This
    // is for a module that is expected never to get ready.
    bool start(bool waitForReady = true);
    DHExtension* ext() const { return fixture->extension(kPort, kAddress); }
    MainView* view() const { return fixture->view(kPort, kAddress); }

    // The loader lives as long as the test object, so the plugin pointer taken from its instance
    // stays valid in every test.
    QPluginLoader loader;
    MarvoPluginInterface* plugin = nullptr;
    std::unique_ptr<PluginFixture> fixture;
};

// Settings are isolated once for the run and cleared before each test, so a view option kept by
// one test cannot leak into the next.
void TestCuvelo::initTestCase()
{
    PluginFixture::isolateSettings();
    loader.setFileName(QStringLiteral(CUVELO_PLUGIN_FILE));
    QObject* instance = loader.instance();
    QVERIFY2(instance, qPrintable(loader.errorString()));
    plugin = qobject_cast<MarvoPluginInterface*>(instance);
    QVERIFY(plugin);
}

void TestCuvelo::init()
{
    PluginFixture::clearSettings();
}

// Warnings are taken before the fixture is destroyed. The check comes after the reset so the
// fixture is gone even when QVERIFY2 fails and returns early.
void TestCuvelo::cleanup()
{
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

bool TestCuvelo::start(bool waitForReady)
{
    // A test may build the fixture itself to change the simulated device before connecting
    // (failingMaximumReadKeepsItNotReady does); start() then reuses that fixture instead of
    // replacing it.
    if (!fixture) {
        fixture = std::make_unique<PluginFixture>(
            QStringList{QStringLiteral(TALVEX_PLUGIN_FILE), QStringLiteral(CUVELO_PLUGIN_FILE)});
        if (!fixture->addSimulatedBus(kPort, QStringLiteral("cuvelo.json")))
            return false;
    }
    if (!waitForReady)
        fixture->shortenReadyWait();
    if (!fixture->connectAll())
        return false;
    // Ready means three things hold: the extension reports ready, it has a view, and that view is
    // enabled. A view that exists but is still disabled does not count.
    return !waitForReady || QTest::qWaitFor([this] {
        DHExtension* e = ext();
        return e && e->extIsReady() && e->extMainControl && e->extMainControl->isEnabled();
    }, HALVIO_TEST_WAIT_MS);
}

void TestCuvelo::factoryAndReleaseNotes()
{
    // The expected notes begin and end with an empty line, and a rule of 79 dashes closes the
    // version list.
    const QStringList notes = {
        QString(),
        QStringLiteral("CUVELO plugin release notes"),
        QStringLiteral("    1.3.1   Added support for 16bit moduletypes."),
        QStringLiteral("    1.3.0   Project restructured for new CI/CD pipeline."),
        QStringLiteral("    1.2.1   Modified to meet new index based registers in the communication kernel."),
        QStringLiteral("    1.2.0   Stored settings moved from registry to ini files."),
        QStringLiteral("    1.0.4   Initial release."),
        QString(79, QLatin1Char('-')),
        QString(),
    };
    // The whole offer is compared in one call: identifier, the three numbers as given, version,
    // class name and release notes.
    verifySingleOffer(plugin, {kIdentifier, 8, 0x6B, 0, "1.3.1.1700", "CuveloExt", notes});
}

void TestCuvelo::readyAfterTheLimitsWithTheLaserPanel()
{
    QVERIFY(start());
    MainView* v = view();
    QVERIFY(v);
    // The limits, read in order, become the slider's range; 2535 shows 253.5 nm.
    auto* slider = v->findChild<ComboSlider*>();
    auto* unit = v->findChild<ComboSliderUnit*>();
    QVERIFY(slider && unit);
    // The slider's unit range comes from the limits read at start-up. The value read for the
    // centre wavelength lands inside it.
    QCOMPARE(unit->minValue(), 250.0);
    QCOMPARE(unit->maxValue(), 400.0);
    QTRY_COMPARE(slider->value(), 253.5);
    // An entry on the slider reaches the centre-wavelength register.
    fixture->clearFrames();
    // Entering 300.0 gives 3000 tenths of a nanometre, which is 0x0BB8 and goes out low byte first
    // as b8 0b. Frames are cleared first so this entry is the only write looked at.
    PluginFixture::enterValue(slider, 300.0);
    QTRY_COMPARE(fixture->writes(kPort, kAddress, 0x31), QList<QByteArray>{hexBytes("b80b")});

    // Under the laser, with the laser's emission panel; the user text stays on the module.
    DeviceData* item = fixture->deviceItem(kPort, kAddress);
    // The accessory's item hangs under the laser's item at address 1, and its view carries a
    // RemoteControl emission panel.
    QCOMPARE(item->dhParent(SelectorChain), static_cast<DHDataItem*>(fixture->deviceItem(kPort, 1)));
    QVERIFY(qobject_cast<RemoteControl*>(v->remoteControlWidget()));
    QCOMPARE(item->deviceKVDevice()->deviceUserArea(), QStringLiteral("CUVELO"));
    // No write reaches register 0x8D, and the extension has collected no messages.
    QVERIFY(fixture->writes(kPort, kAddress, 0x8D).isEmpty());
    QVERIFY(ext()->extGetMessages().isEmpty());
}

void TestCuvelo::centreWavelengthWritesWithinTheLimits_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("written"); // empty: nothing
    // 253.46 gives 2534.6 tenths and rounds to 2535 (0x09E7, e7 09). 253.44 gives 2534.4 and
    // rounds to 2534 (0x09E6, e6 09).
    QTest::newRow("253.46 rounds up") << 253.46 << hexBytes("e709");
    QTest::newRow("253.44 rounds down") << 253.44 << hexBytes("e609");
    // The minimum itself is accepted: 250.0 is 2500 tenths (0x09C4, c4 09).
    QTest::newRow("lowest") << 250.0 << hexBytes("c409");
    // Values just outside 250–400 must write nothing. An empty byte array marks that expectation.
    QTest::newRow("below the minimum") << 249.9 << QByteArray();
    QTest::newRow("above the maximum") << 400.1 << QByteArray();
}

void TestCuvelo::centreWavelengthWritesWithinTheLimits()
{
    QFETCH(double, value);
    QFETCH(QByteArray, written);
    QVERIFY(start());
    fixture->clearFrames();
    // What the view reports for an accepted entry.
    QVERIFY(QMetaObject::invokeMethod(view(), "centerWavelengthChanged", Q_ARG(double, value)));
    if (written.isEmpty()) {
        // An absent write cannot be polled for, so the test waits a fixed time before checking
        // that register 0x31 saw nothing.
        QTest::qWait(1500);
        QVERIFY(fixture->writes(kPort, kAddress, 0x31).isEmpty());
    } else {
        QTRY_COMPARE(fixture->writes(kPort, kAddress, 0x31), QList<QByteArray>{written});
    }
}

void TestCuvelo::statusBitsAndErrorCode()
{
    QVERIFY(start());
    MainView* v = view();
    SimDevice* sim = fixture->simDevice(kPort, kAddress);
    // The colours are given as ARGB values and compared exactly against what each indicator
    // reports.
    const Indicator::Color red = 0xFFFF0000u, green = 0xFF95D400u, grey = 0xFF555555u, orange = 0xFFF58B2Eu;

    sim->setRegister(0x66, hexBytes("04010000")); // one interlock bit, UV shutter
    QTRY_COMPARE(labelText(v, "statusText"), QStringLiteral("Interlock: Off in module"));
    QTRY_COMPARE(lamp(v, "uvShutterLamp"), green);
    QCOMPARE(lamp(v, "irShutterLamp"), grey);
    QCOMPARE(lamp(v, "interlockLamp"), green);

    sim->setRegister(0x66, hexBytes("0C000000")); // both interlock bits: no text
    QTRY_COMPARE(labelText(v, "statusText"), QString());
    QTRY_COMPARE(lamp(v, "uvShutterLamp"), grey);

    sim->setRegister(0x66, hexBytes("02100000")); // interlock open, warning
    QTRY_COMPARE(lamp(v, "interlockLamp"), red);
    QTRY_COMPARE(lamp(v, "statusLamp"), orange);

    sim->setRegister(0x66, hexBytes("04800000")); // bit 15: red, the text is not sent
    QTRY_COMPARE(lamp(v, "statusLamp"), red);
    // Only a fixed wait can show that no text arrives. A QTRY on an empty label would pass before
    // any update had the chance to come.
    QTest::qWait(1000);
    QCOMPARE(labelText(v, "statusText"), QString());

    // D2 04 read low byte first is 0x04D2, which is 1234, the number in the expected text.
    sim->setRegister(0x67, hexBytes("D204"));
    QTRY_COMPARE(labelText(v, "statusText"), QStringLiteral("Error code 1234."));
    QCOMPARE(lamp(v, "statusLamp"), red);
}

void TestCuvelo::failingMaximumReadKeepsItNotReady()
{
    // The fixture is built here so the maximum-limit register can be silenced before the first
    // connection; start(false) then reuses it.
    fixture = std::make_unique<PluginFixture>(
        QStringList{QStringLiteral(TALVEX_PLUGIN_FILE), QStringLiteral(CUVELO_PLUGIN_FILE)});
    QVERIFY(fixture->addSimulatedBus(kPort, QStringLiteral("cuvelo.json")));
    // From now on register 0x32 gets no answer at all, rather than a refusal.
    fixture->simDevice(kPort, kAddress)->setBehaviour(0x32, SimBehaviour::silence());
    QVERIFY(start(false));
    // One line per turn, each for the maximum; never ready, the view stays disabled.
    QTRY_VERIFY_WITH_TIMEOUT(ext() && ext()->extGetMessages().size() >= 2, 30000);
    for (const QString& line : ext()->extGetMessages())
        QVERIFY2(line.mid(9).startsWith(QLatin1String("Error reading reg. 0x32 - ")), qPrintable(line));
    QVERIFY(!ext()->extIsReady());
    QVERIFY(ext()->extMainControl && !ext()->extMainControl->isEnabled());
    // A module that never got ready must not have sent a centre wavelength.
    QVERIFY(fixture->writes(kPort, kAddress, 0x31).isEmpty());
}

void TestCuvelo::systemInfoViewIsKept()
{
    QVERIFY(start());
    // With settings cleared in init(), the system-information box starts checked and its panel
    // shown.
    auto* box = widgetNamed<QCheckBox>(view(), "systemInfoBox");
    QVERIFY(box && box->isChecked());
    box->click();
    QVERIFY(widgetNamed<QWidget>(view(), "systemInfo")->isHidden());
    // The fixture is destroyed before the settings are read, so the check sees what is stored, not
    // live view state.
    fixture.reset();
    {
        DHSettings settings;
        QCOMPARE(settings.value(QStringLiteral("Extensions/%1/viewSystemInfo").arg(QLatin1String(kIdentifier)))
                     .toBool(),
                 false);
    }
    // With the fixture gone, start() builds a new one. The new view must take the stored option,
    // unchecked box and hidden panel.
    QVERIFY(start());
    QVERIFY(!widgetNamed<QCheckBox>(view(), "systemInfoBox")->isChecked());
    QVERIFY(widgetNamed<QWidget>(view(), "systemInfo")->isHidden());
}

QTEST_MAIN(TestCuvelo)
#include "tst_cuvelo.moc"
