// Start-up replies that several products read with the same shared code, each product's built
// plug-in against its simulated set: which device items a main board's module list takes under
// the laser, an empty module list, a user text without a byte and an empty repetition-rate
// ratio.
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhextension.h"
#include "mainview.h"
#include "pluginfixture.h"
#include "productstart.h"
#include "simbus.h"
#include "simdevice.h"

#include <QtTest>

#include <memory>

namespace {

const QString kPort = QStringLiteral("Startup");

// A module type no product plug-in serves.
constexpr quint16 kUnservedType = 0x55;

} // namespace

class TestStartupReplies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyListedAddressHangsUnderTheLaser_data();
    void everyListedAddressHangsUnderTheLaser();
    void emptyMainBoosterModuleList_data();
    void emptyMainBoosterModuleList();
    void userTextWithoutAByteShowsTheProductName_data();
    void userTextWithoutAByteShowsTheProductName();
    void repetitionRateRatioFailsOnlyOnABadStatus_data();
    void repetitionRateRatioFailsOnlyOnABadStatus();

private:
    DHExtension* ext() const { return fixture->extension(kPort, 1); }
    bool underTheLaser(quint8 address) const;

    std::unique_ptr<PluginFixture> fixture;
};

void TestStartupReplies::initTestCase()
{
    PluginFixture::isolateSettings();
    // Every verdict here is the list of start-up messages, so no start-up read may fail on the
    // bus. A start-up read gets no second try when another register of its module already
    // waits for one after a time-out: a simulator thread held for two 60 ms time-outs on a busy
    // machine would end a turn with a time-out message of its own.
    PluginFixture::setReplyTimeoutMs(PluginFixture::LongestReplyTimeoutMs);
}

void TestStartupReplies::init()
{
    PluginFixture::clearSettings();
}

void TestStartupReplies::cleanup()
{
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

bool TestStartupReplies::underTheLaser(quint8 address) const
{
    DeviceData* item = fixture->deviceItem(kPort, address);
    return item && item->dhParent(SelectorChain) == static_cast<DHDataItem*>(fixture->deviceItem(kPort, 1));
}

void TestStartupReplies::everyListedAddressHangsUnderTheLaser_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("config");
    QTest::addColumn<int>("listRegister");
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("typed");   // an address the list gives a module type
    QTest::addColumn<int>("zero");    // an address the list gives type 0
    QTest::addColumn<int>("outside"); // an address past the list's end
    // The list covers the addresses 0 to its length; a device at one of them hangs under the
    // laser whatever type the list gives it. Devices missing from a set are added.
    QTest::newRow("Talvex") << TALVEX_PLUGIN_FILE << "talvex.json" << 0x71 << hexBytes("716A616400") << 2 << 5
                            << 6;
    QTest::newRow("Dusmar, a module at a zero entry")
        << DUSMAR_PLUGIN_FILE << "dusmar.json" << 0x71 << hexBytes("8061006A") << 4 << 3 << 6;
    QTest::newRow("Dusmar, an address without a module")
        << DUSMAR_PLUGIN_FILE << "dusmar.json" << 0x71 << hexBytes("80616A640068") << 4 << 5 << 7;
    QTest::newRow("Kresto") << KRESTO_PLUGIN_FILE << "kresto.json" << 0x71 << hexBytes("776A00") << 2 << 3 << 4;
    QTest::newRow("Nembril") << NEMBRIL_PLUGIN_FILE << "nembril.json" << 0x71 << hexBytes("6061006A") << 4 << 3
                             << 5;
    QTest::newRow("Talvex Main-Booster")
        << TALVEX_PLUGIN_FILE << "talvex-booster.json" << 0x79 << hexBytes("786100") << 2 << 3 << 4;
    QTest::newRow("Pyrrun") << PYRRUN_PLUGIN_FILE << "pyrrun.json" << 0x79 << hexBytes("786100") << 2 << 3 << 4;
}

void TestStartupReplies::everyListedAddressHangsUnderTheLaser()
{
    QFETCH(QString, plugin);
    QFETCH(QString, config);
    QFETCH(int, listRegister);
    QFETCH(QByteArray, list);
    QFETCH(int, typed);
    QFETCH(int, zero);
    QFETCH(int, outside);
    // The start-up need not succeed (a list may name a booster where the set has none): the
    // items are moved by its first step. The fixture enters the devices as predefined devices,
    // so that each has its item before that step, however slowly a scan would find them.
    QVERIFY(startProduct(
        fixture, plugin, {kPort}, config,
        [&](SimBus* bus) {
            bus->device(1)->setRegister(quint8(listRegister), list);
            for (int address : {zero, outside}) {
                if (!bus->device(quint8(address)))
                    bus->addDevice(quint8(address), kUnservedType)->addStandardRegisters();
            }
        },
        false));
    for (int address : {typed, zero, outside})
        QVERIFY2(fixture->deviceItem(kPort, quint8(address)), qPrintable(QString::number(address)));
    // All items move in one pass, in address order.
    QTRY_VERIFY(underTheLaser(quint8(typed)));
    QVERIFY2(underTheLaser(quint8(zero)), "the module at a zero entry stayed outside the laser");
    QVERIFY(!underTheLaser(quint8(outside)));
}

void TestStartupReplies::emptyMainBoosterModuleList_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("config");
    QTest::addColumn<bool>("fails");
    // The Pyrrun edition needs a module list; the Talvex Main-Booster takes an empty one as a
    // list of no modules.
    QTest::newRow("Pyrrun") << PYRRUN_PLUGIN_FILE << "pyrrun.json" << true;
    QTest::newRow("Talvex Main-Booster") << TALVEX_PLUGIN_FILE << "talvex-booster.json" << false;
}

void TestStartupReplies::emptyMainBoosterModuleList()
{
    QFETCH(QString, plugin);
    QFETCH(QString, config);
    QFETCH(bool, fails);
    QVERIFY(startProduct(
        fixture, plugin, {kPort}, config, [](SimBus* bus) { bus->device(1)->setRegister(0x79, QByteArray()); },
        !fails));
    if (!fails) {
        QVERIFY(ext()->extGetMessages().isEmpty());
        return;
    }
    // Turn after turn the start-up ends at the module list, and says so.
    QTRY_VERIFY(ext() && ext()->extGetMessages().size() >= 2);
    QVERIFY(!ext()->extIsReady());
    for (const QString& line : ext()->extGetMessages())
        QVERIFY2(line.endsWith(QLatin1String(" Error reading reg. 0x79 - Register read was successfull")),
                 qPrintable(line));
    QCOMPARE(fixture->reads(kPort, 1).value(0x51), 0);
}

void TestStartupReplies::userTextWithoutAByteShowsTheProductName_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("name");
    QTest::newRow("Pyrrun") << PYRRUN_PLUGIN_FILE << "pyrrun.json" << "Vantor Hexlow";
    QTest::newRow("Talvex Main-Booster") << TALVEX_PLUGIN_FILE << "talvex-booster.json" << "Talvex";
}

void TestStartupReplies::userTextWithoutAByteShowsTheProductName()
{
    QFETCH(QString, plugin);
    QFETCH(QString, config);
    QFETCH(QString, name);
    QVERIFY(startProduct(fixture, plugin, {kPort}, config,
                         [](SimBus* bus) { bus->device(1)->setRegister(0x8D, QByteArray("Line 4", 7)); }));
    MainView* view = fixture->view(kPort, 1);
    QWidget* field = widgetNamed<QWidget>(view, "userTextField");
    QVERIFY(field);
    QTRY_COMPARE(field->property("text").toString(), QStringLiteral("Line 4"));

    // A successful reply of no byte: the module holds no text.
    fixture->simDevice(kPort, 1)->setRegister(0x8D, QByteArray());
    QTRY_COMPARE(field->property("text").toString(), name);
    QCOMPARE(fixture->writes(kPort, 1, 0x8D), QList<QByteArray>());
}

void TestStartupReplies::repetitionRateRatioFailsOnlyOnABadStatus_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("config");
    QTest::addColumn<bool>("readFails");
    QTest::addColumn<QString>("message");
    const QString nacked = QStringLiteral("Error reading Mainboard reg. 0x3D - Register read was nacked");
    // An empty reply reads as ratio 0: not ready, and nothing for the message list.
    QTest::newRow("Gorvik, empty reply") << GORVIK_PLUGIN_FILE << "gorvik.json" << false << QString();
    QTest::newRow("G3, empty reply") << TALVEXG3_PLUGIN_FILE << "talvexg3.json" << false << QString();
    QTest::newRow("Gorvik, read fails") << GORVIK_PLUGIN_FILE << "gorvik.json" << true << nacked;
    QTest::newRow("G3, read fails") << TALVEXG3_PLUGIN_FILE << "talvexg3.json" << true << nacked;
}

void TestStartupReplies::repetitionRateRatioFailsOnlyOnABadStatus()
{
    QFETCH(QString, plugin);
    QFETCH(QString, config);
    QFETCH(bool, readFails);
    QFETCH(QString, message);
    QVERIFY(startProduct(
        fixture, plugin, {kPort}, config,
        [readFails](SimBus* bus) {
            if (readFails)
                bus->device(1)->removeRegister(0x3D); // nacked
            else
                bus->device(1)->setRegister(0x3D, QByteArray());
        },
        false));
    // Three turns end at the ratio.
    QTRY_VERIFY_WITH_TIMEOUT(fixture->reads(kPort, 1).value(0x3D) >= 3, 10000);
    QVERIFY(!ext()->extIsReady());
    const QStringList lines = ext()->extGetMessages();
    if (message.isEmpty()) {
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join(QLatin1String("; "))));
        return;
    }
    QVERIFY(lines.size() >= 2);
    for (const QString& line : lines)
        QVERIFY2(line.endsWith(QLatin1Char(' ') + message), qPrintable(line));
}

QTEST_MAIN(TestStartupReplies)
#include "tst_startupreplies.moc"
