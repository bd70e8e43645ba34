// A value the module already held when the product's view was built reaches that view, also when
// it never changes. As in the simulator session, the module is in mode Normal and its registers
// are polled before its extension starts: here a second extension of the product is made for the
// running module, takes a new value of the register while it has no view, and is started only
// then, so that the value has surely gone to no view and does not change again. One row per
// product and register, each against the product's own simulated set.
#include "devicedata.h"
#include "dhextension.h"
#include "combobox.h"
#include "extensionscollection.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "mainview.h"
#include "pluginfixture.h"
#include "productstart.h"
#include "simdevice.h"

#include <QComboBox>
#include <QtTest>

#include <memory>

namespace {

const QString kPort = QStringLiteral("Product");

// What a label, a field or a chooser shows.
QString shownText(const QWidget* widget)
{
    if (const auto* chooser = qobject_cast<const ComboBox*>(widget))
        return chooser->currentText();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->currentText();
    return widget->property("text").toString();
}

QString degrees(const char* number)
{
    return QLatin1String(number) + QLatin1Char(' ') + QChar(0x00B0) + QLatin1Char('C');
}

} // namespace

class TestFirstValuesAtReady : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void valueTakenBeforeTheViewIsShown_data();
    void valueTakenBeforeTheViewIsShown();

private:
    std::unique_ptr<DHExtension> second;
    std::unique_ptr<PluginFixture> fixture;
};

void TestFirstValuesAtReady::initTestCase()
{
    PluginFixture::isolateSettings();
}

void TestFirstValuesAtReady::init()
{
    PluginFixture::clearSettings();
}

void TestFirstValuesAtReady::cleanup()
{
    second.reset();
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void TestFirstValuesAtReady::valueTakenBeforeTheViewIsShown_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("config");
    QTest::addColumn<int>("address"); // the module, and the extensions' own item
    QTest::addColumn<int>("registerId");
    QTest::addColumn<QByteArray>("content"); // the register's new content, other than the set's own
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("shown");

    // Module temperature 0x0101: 25.7 degrees.
    QTest::newRow("Pyrrun module temperature")
        << PYRRUN_PLUGIN_FILE << "pyrrun.json" << 1 << 0x17 << hexBytes("0101") << "pumpTemperatureValue"
        << degrees("25.7");
    QTest::newRow("Talvex Main-Booster module temperature")
        << TALVEX_PLUGIN_FILE << "talvex-booster.json" << 1 << 0x17 << hexBytes("0101") << "pumpTemperatureValue"
        << degrees("25.7");
    QTest::newRow("Pyrrun user text") << PYRRUN_PLUGIN_FILE << "pyrrun.json" << 1 << 0x8D
                                      << QByteArray("Line 4", 7) << "userTextField"
                                      << "Line 4";
    // Wavelength index 1: green.
    QTest::newRow("SHG wavelength") << HARMONIC_PLUGIN_FILE << "harmonic.json" << 5 << 0x19 << hexBytes("0100")
                                    << "wavelengthCombo" << "Green";
    // Watchdog on, 30 s.
    QTest::newRow("Brannic watchdog") << BRANNIC_PLUGIN_FILE << "brannic.json" << 1 << 0x35 << hexBytes("1E")
                                      << "watchdogCombo" << "ON";
    // Run time 7696 s.
    QTest::newRow("G3 run time") << TALVEXG3_PLUGIN_FILE << "talvexg3.json" << 1 << 0x80 << hexBytes("101E0000")
                                 << "runtimeValue" << "2.14 hours";
    // Peak hold ended: peak power too low.
    QTest::newRow("VU-50 peak hold") << TALVEXVU50_PLUGIN_FILE << "talvexvu50.json" << 1 << 0xED << hexBytes("05")
                                     << "peakHoldStatusLabel" << "Error:\nPeak power low";
}

void TestFirstValuesAtReady::valueTakenBeforeTheViewIsShown()
{
    QFETCH(QString, plugin);
    QFETCH(QString, config);
    QFETCH(int, address);
    QFETCH(int, registerId);
    QFETCH(QByteArray, content);
    QFETCH(QString, widget);
    QFETCH(QString, shown);
    const auto module = quint8(address);

    QVERIFY(startProduct(fixture, plugin, {kPort}, config, {}, true, module));
    DHExtension* first = fixture->extension(kPort, module);
    DeviceData* item = fixture->deviceItem(kPort, module);
    KVRegister* reg = KVHandler::registerGet(item->deviceKVDevice(), quint8(registerId));
    QVERIFY(reg);

    // A second extension of the product for the polled module: its registers are the first one's.
    second.reset(fixture->collection()->GetExtension(first->extGetExtensionId().extensionId(1),
                                                     fixture->mainWindow(), first->extControlPanel,
                                                     fixture->kvHandler(), first->extKVController,
                                                     fixture->deviceHandler(), item, nullptr));
    QVERIFY(second);
    // Read after the extension's own slots were connected, this slot runs after them.
    bool taken = false;
    QObject watcher;
    connect(reg, &KVRegister::sigRegisterRead, &watcher,
            [&](KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, quint32, bool) {
                taken = taken || (status == RegGetSuccessful && data == content);
            });
    fixture->simDevice(kPort, module)->setRegister(quint8(registerId), content);
    QTRY_VERIFY(taken);
    QVERIFY(!second->extMainControl);

    second->extStart();
    QTRY_VERIFY(second->extIsReady() && second->extMainControl && second->extMainControl->isEnabled());
    auto* shownIn = widgetNamed<QWidget>(second->extMainControl->findChild<MainView*>(), qPrintable(widget));
    QVERIFY2(shownIn, qPrintable(widget));
    QTRY_COMPARE(shownText(shownIn), shown);
}

QTEST_MAIN(TestFirstValuesAtReady)
#include "tst_firstvaluesatready.moc"
