// The Pyrrun Main-Booster end to end: the built plug-in, loaded by the extension catalogue, runs
// against the product's simulated device set (Main-Booster 1 with system type 0, front panel 2).
#include "combobox.h"
#include "comboslider.h"
#include "combosliderunit.h"
#include "dhextension.h"
#include "dhextensionid.h"
#include "dhsettings.h"
#include "mainview.h"
#include "marvoplugininterface.h"
#include "pluginfixture.h"
#include "productstart.h"
#include "simbus.h"
#include "simdevice.h"

#include <QCheckBox>
#include <QLabel>
#include <QPluginLoader>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The same port name is used to build the simulated bus and to look up items on it. The identifier
// is the one the plug-in must report, and it also keys the settings group.
const QString kPort = QStringLiteral("Pyrrun");
const QString kPyrrunId = QStringLiteral("88B90E6246B00D47657EBE51BB583CF3");

} // namespace

class TestPyrrun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void descriptorIdentifierAndFactory();
    void systemInfoOptionIsKept();
    void systemType1IsNotPyrruns();
    void viewShowsTheModule();
    void controlsBecomeExactWrites_data();
    void controlsBecomeExactWrites();
    void setupBitsSelectTheMode_data();
    void setupBitsSelectTheMode();
    void currentLimitsNeedAWholeParameterSet_data();
    void currentLimitsNeedAWholeParameterSet();

private:
    // prepare may edit the simulated bus before the product connects. waitReady is false where the
    // extension is not expected to become ready. config picks the device set file.
    bool start(const std::function<void(SimBus*)>& prepare = {}, bool waitReady = true,
               const QString& config = QStringLiteral("pyrrun.json"));
    // Both accessors look at address 1 and can return null when no extension was made there.
    DHExtension* ext() const { return fixture->extension(kPort, 1); }
    MainView* view() const { return fixture->view(kPort, 1); }

    std::unique_ptr<PluginFixture> fixture;
};

void TestPyrrun::initTestCase()
{
    // The settings are isolated once for the whole case and cleared before every test. Saved
    // options therefore carry over only within a single test, as systemInfoOptionIsKept needs.
    PluginFixture::isolateSettings();
}

void TestPyrrun::init()
{
    PluginFixture::clearSettings();
}

void TestPyrrun::cleanup()
{
    // The warnings are copied before the reset destroys the fixture. The check comes after the
    // reset, so a failing check still tears the product down.
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

bool TestPyrrun::start(const std::function<void(SimBus*)>& prepare, bool waitReady, const QString& config)
{
    // startProduct fills the fixture member, so ext() and view() work after a successful start.
    return startProduct(fixture, QStringLiteral(PYRRUN_PLUGIN_FILE), {kPort}, config, prepare, waitReady);
}

void TestPyrrun::descriptorIdentifierAndFactory()
{
    QPluginLoader loader(QStringLiteral(PYRRUN_PLUGIN_FILE));
    // The cast gives null when the loaded object does not implement the interface. The loader's
    // error string then explains the failure.
    auto* plugin = qobject_cast<MarvoPluginInterface*>(loader.instance());
    QVERIFY2(plugin, qPrintable(loader.errorString()));
    QCOMPARE(loader.metaData().value(QStringLiteral("className")).toString(), QStringLiteral("HexlowLib"));
    // The plug-in offers exactly one extension id.
    const QList<DHExtensionId> ids = plugin->extensionIds();
    QCOMPARE(ids.size(), 1);
    QCOMPARE(ids.first().extensionId(1), kPyrrunId);

    // The Talvex plug-in's identifiers create nothing here.
    QVERIFY(createsNothingForTheOthers(plugin, QStringLiteral(TALVEX_PLUGIN_FILE)));
    // The release notes must start with a CRLF line break before the title.
    QVERIFY(plugin->releaseNotes().startsWith(QStringLiteral("\r\nVantor Pyrrun plugin release notes\r\n")));
}

void TestPyrrun::systemType1IsNotPyrruns()
{
    // The Talvex Main-Booster set reports system type 1.
    QVERIFY(start({}, false, QStringLiteral("talvex-booster.json")));
    QTest::qWait(1000);
    // The device item exists, but no extension is attached to it.
    QVERIFY(fixture->deviceItem(kPort, 1));
    QVERIFY(!ext());
}

void TestPyrrun::viewShowsTheModule()
{
    QVERIFY(start());
    QCOMPARE(ext()->metaObject()->className(), "HexlowExt");
    MainView* v = view();
    QCOMPARE(v->tinyHeaderLabel()->text(), QStringLiteral("Vantor\nPyrrun"));
    // Whole milliamperes: 1500 mA within the limits 200-2000.
    ComboSlider* current = widgetNamed<ComboSlider>(v, "currentSlider");
    // The current is read asynchronously, so QTRY polls until the slider shows it. Its single unit
    // carries the limits.
    QTRY_COMPARE(current->value(), 1500.0);
    const QList<ComboSliderUnit*> units = current->findChildren<ComboSliderUnit*>();
    QCOMPARE(units.size(), 1);
    QCOMPARE(units.first()->minValue(), 200.0);
    QCOMPARE(units.first()->maxValue(), 2000.0);
    // Output power 12.6 shows as 13 lm.
    QTRY_COMPARE(widgetNamed<QLabel>(v, "powerMonitorValue")->text(), QStringLiteral("13 lm"));
    QVERIFY(!widgetNamed<ComboSlider>(v, "nimDelaySlider")->isHidden());
    // The text is read through the "text" property, so any widget type that has that property
    // works here.
    QTRY_COMPARE(widgetNamed<QWidget>(v, "userTextField")->property("text").toString(),
                 QStringLiteral("Vantor Hexlow"));
}

void TestPyrrun::controlsBecomeExactWrites_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("registerId");
    QTest::addColumn<QByteArray>("bytes");
    // The current is written as 16-bit whole milliamperes, low byte first: 1234 is 0x04D2, giving
    // d2 04. For 1234.5 the bytes are d3 04, which is 1235, so a half rounds up.
    QTest::newRow("current 1234 mA") << "currentSlider" << 1234.0 << 0x20 << hexBytes("d204");
    QTest::newRow("current 1234.5 mA") << "currentSlider" << 1234.5 << 0x20 << hexBytes("d304");
    // The chosen mode index is written as a 16-bit value, low byte first. Index 1 has no row
    // because it is the mode the chooser starts in.
    QTest::newRow("constant current") << "operatingModeChooser" << 0.0 << 0x31 << hexBytes("0000");
    QTest::newRow("external feedback") << "operatingModeChooser" << 2.0 << 0x31 << hexBytes("0200");
    QTest::newRow("digital external feedback") << "operatingModeChooser" << 3.0 << 0x31 << hexBytes("0300");
    QTest::newRow("NIM 9200 ps") << "nimDelaySlider" << 9200.0 << 0x3B << hexBytes("ff03");
}

void TestPyrrun::controlsBecomeExactWrites()
{
    QFETCH(QString, widget);
    QFETCH(double, value);
    QFETCH(int, registerId);
    QFETCH(QByteArray, bytes);
    QVERIFY(start());
    MainView* v = view();
    auto* chooser = widgetNamed<ComboBox>(v, "operatingModeChooser");
    // The chooser starts at index 1. For the current rows the mode is first switched to 0,
    // constant current, and the test waits until the device register holds 0000.
    QTRY_COMPARE(chooser->currentIndex(), 1);
    if (widget == QLatin1String("currentSlider")) {
        PluginFixture::pick(chooser, 0);
        QTRY_COMPARE(fixture->simDevice(kPort, 1)->registerValue(0x31), hexBytes("0000"));
        // The current is written only in constant current, and a read of the mode sent before
        // the write can still bring the old mode back for a moment.
        QVERIFY(fixture->waitForFreshReads(kPort, 1, 0x31));
        QTRY_COMPARE(chooser->currentIndex(), 0);
    }
    // Clearing the frames leaves only the entry's writes. The expected list holds exactly one
    // frame, so a repeated write also fails.
    fixture->clearFrames();

    QWidget* target = v->findChild<QWidget*>(widget);
    QVERIFY2(target, qPrintable(widget));
    if (auto* slider = qobject_cast<ComboSlider*>(target))
        PluginFixture::enterValue(slider, value);
    else
        PluginFixture::pick(qobject_cast<ComboBox*>(target), int(value));
    // The writes are compared against the requested register only, so writes to other registers do
    // not matter.
    QTRY_COMPARE(fixture->writes(kPort, 1, quint8(registerId)), QList<QByteArray>{bytes});
}

void TestPyrrun::setupBitsSelectTheMode_data()
{
    QTest::addColumn<QByteArray>("bits");
    QTest::addColumn<int>("index");
    // The low three bits; 4-7 leave the choice as it was (constant power, 1).
    QTest::newRow("0x0102 external feedback") << hexBytes("0201") << 2;
    QTest::newRow("0x0003 digital") << hexBytes("0300") << 3;
    QTest::newRow("0x0004 unchanged") << hexBytes("0400") << 1;
    QTest::newRow("0x0007 unchanged") << hexBytes("0700") << 1;
}

void TestPyrrun::setupBitsSelectTheMode()
{
    QFETCH(QByteArray, bits);
    QFETCH(int, index);
    QVERIFY(start());
    auto* chooser = widgetNamed<ComboBox>(view(), "operatingModeChooser");
    QTRY_COMPARE(chooser->currentIndex(), 1);
    fixture->simDevice(kPort, 1)->setRegister(0x31, bits);
    // Several polls of the register.
    QTest::qWait(800);
    QTRY_COMPARE(chooser->currentIndex(), index);
}

void TestPyrrun::currentLimitsNeedAWholeParameterSet_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("15 bytes") << 15;
    QTest::newRow("17 bytes") << 17;
}

void TestPyrrun::currentLimitsNeedAWholeParameterSet()
{
    QFETCH(int, length);
    QVERIFY(start(
        [length](SimBus* bus) {
            // Before connecting, the parameter set register is resized to the row's length, so the
            // module reports a set of the wrong size.
            QByteArray set = bus->device(1)->registerValue(0x50);
            set.resize(length);
            bus->device(1)->setRegister(0x50, set);
        },
        false));
    QTRY_VERIFY(ext() && ext()->extGetMessages().size() >= 2);
    QVERIFY(!ext()->extIsReady());
    for (const QString& message : ext()->extGetMessages())
        QVERIFY2(message.contains(QLatin1String("Error reading reg. 0x50 - ")), qPrintable(message));
}

void TestPyrrun::systemInfoOptionIsKept()
{
    // Default false; the View-page box's choice is saved when the extension goes and read by
    // the next one.
    const QString key = DHExtension::extSettingsGroup(kPyrrunId) + QStringLiteral("/viewSystemInfo");
    QVERIFY(start());
    QVERIFY(widgetNamed<QWidget>(view(), "systemInfoPanel")->isHidden());
    widgetNamed<QCheckBox>(view(), "systemInfoViewBox")->click();
    QVERIFY(!widgetNamed<QWidget>(view(), "systemInfoPanel")->isHidden());
    // Destroying the fixture destroys the extension, which saves the option. The settings are read
    // afterwards, and init does not run again before the second start.
    fixture.reset();
    QCOMPARE(DHSettings().value(key).toBool(), true);
    QVERIFY(start());
    QVERIFY(!widgetNamed<QWidget>(view(), "systemInfoPanel")->isHidden());
}

QTEST_MAIN(TestPyrrun)
#include "tst_pyrrun.moc"
