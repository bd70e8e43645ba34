// A module is named by its product in the device tree, and keeps that name whenever it is found
// again. Once its extension is ready and the reads its start-up asked for are answered, the
// device's row reads "address: name"; the same after one way of finding the module again:
// - a read of its user-area register (0x8D), and of the register its text comes from, asked for
//   by someone else;
// - the module disabled and enabled again in the device monitor (the device analyses it anew);
// - the module falling silent and answering again (analysed anew as well);
// - a new connection (new devices, new extensions).
// The device's own handler of 0x8D gives the device the module's text on every read asked for
// (each analysis asks for one), before any extension hears it; the product must name the device
// again each time. One row per product that names a module, in a test function for each way of
// finding it again; each row runs against its simulated set with the module's text register
// emptied: the readers' products show their default name, the accessories the fixed name they
// give their module.
#include "devicedata.h"
#include "dhextension.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "pluginfixture.h"
#include "productstart.h"
#include "readheard.h"
#include "simbehaviour.h"
#include "simbus.h"
#include "simdevice.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

#include <memory>

namespace {

const QString kPort = QStringLiteral("Product");
constexpr quint8 kUserArea = 0x8D;
// The device monitor's mode cell, whose menu enables and disables the device.
constexpr int kModeColumn = 11;
// The device selector's name column ("address: user text").
constexpr int kNameColumn = 55;

enum Trigger { ReadAskedFor, DisabledAndEnabled, SilentThenAnswering, NewConnection };

QString pluginFile(const QString& name)
{
    return builtPluginFile(QStringLiteral(HALVIO_PLUGIN_DIR), name);
}

struct Product
{
    const char* row;
    QStringList plugins; // the product's plug-in, after the one serving the laser above it
    const char* config;
    int address;      // the module, served by the product's extension
    int textRegister; // where the module keeps its user text
    const char* name;
    // Whether the device notices the module falling silent. The Lisarn extension's sweep of its
    // filter array retries its index register without end while the module is silent, and the
    // device never leaves mode Normal: no row for that way.
    bool silenceNoticed = true;
};

} // namespace

class TestNamesOfModulesWithoutText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // One table of products; a test function for each way of finding the module again, so that
    // the four run side by side.
    void readAskedFor_data() { products(ReadAskedFor); }
    void readAskedFor() { productNamesTheModule(ReadAskedFor); }
    void disabledAndEnabled_data() { products(DisabledAndEnabled); }
    void disabledAndEnabled() { productNamesTheModule(DisabledAndEnabled); }
    void silentThenAnswering_data() { products(SilentThenAnswering); }
    void silentThenAnswering() { productNamesTheModule(SilentThenAnswering); }
    void newConnection_data() { products(NewConnection); }
    void newConnection() { productNamesTheModule(NewConnection); }

private:
    void products(Trigger trigger);
    void productNamesTheModule(Trigger trigger);

    // Once the extension is ready and the reads of the text register it asked for are answered,
    // the device (and its row in the device selector) is named by the product.
    void namedOnceStarted(quint8 module, quint8 textId, const QString& name);
    void namedInTree(quint8 module, const QString& name);
    // The device monitor's menu entry on the module's mode cell, as a right click offers it.
    void toggleEnabledInMonitor(quint8 module, const QString& entry);
    // Waits until the module has left mode Normal and its extension dropped its ready state.
    void lost(quint8 module);
    // Waits until the module is back in mode Normal, its extension ready again and what the
    // analysis read of 0x8D reported has reached every reader.
    void foundAgain(quint8 module, quint8 textId);

    KVDevice* device(quint8 module) const;

    std::unique_ptr<PluginFixture> fixture;
};

void TestNamesOfModulesWithoutText::initTestCase()
{
    PluginFixture::isolateSettings();
}

void TestNamesOfModulesWithoutText::init()
{
    PluginFixture::clearSettings();
}

void TestNamesOfModulesWithoutText::cleanup()
{
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void TestNamesOfModulesWithoutText::products(Trigger trigger)
{
    QTest::addColumn<QStringList>("plugins");
    QTest::addColumn<QString>("config");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("textRegister");
    QTest::addColumn<QString>("name");

    const QString talvex = QStringLiteral("TalvexPlugin");
    const QString harmonic = QStringLiteral("HarmonicPlugin");
    const Product rows[] = {
        {"Talvex Main-Booster", {talvex}, "talvex-booster.json", 1, 0x8D, "Talvex"},
        {"Pyrrun", {"PyrrunPlugin"}, "pyrrun.json", 1, 0x8D, "Vantor Hexlow"},
        {"Talvex main laser", {talvex}, "talvex.json", 1, 0x6C, "TALVEX"},
        {"Dusmar", {"DusmarPlugin"}, "dusmar.json", 1, 0x6C, "Dusmar"},
        {"Kresto", {"KrestoPlugin"}, "kresto.json", 1, 0x6C, "KRESTO"},
        {"Nembril", {"NembrilPlugin"}, "nembril.json", 1, 0x6C, "VN NEMBRIL"},
        {"Gorvik", {"GorvikPlugin"}, "gorvik.json", 1, 0x8D, "VN GORVIK"},
        {"Talvex G3", {"TalvexG3Plugin"}, "talvexg3.json", 1, 0x8D, "Talvex G3"},
        {"TalvexVU50", {"TalvexVU50Plugin"}, "talvexvu50.json", 1, 0x8D, "VO-60"},
        {"TalvexFS20Alpha", {"TalvexFS20AlphaPlugin"}, "talvexfs20alpha.json", 1, 0x8D, "VO-60"},
        {"TalvexFS10", {"TalvexFS10Plugin"}, "talvexfs10.json", 1, 0x6C, "FS-10"},
        {"Brannic", {"BrannicPlugin"}, "brannic.json", 1, 0x8D, "BRANNIC"},
        {"Feyro", {"FeyroPlugin"}, "feyro.json", 1, 0x8D, "FEYRO"},
        {"Nuvro", {"NuvroPlugin"}, "nuvro.json", 3, 0x8D, "NUVRO"},
        {"Tivmo", {"NuvroPlugin"}, "tivmo.json", 4, 0x8D, "TIVMO"},
        {"Jurel", {"JurelPlugin"}, "jurel.json", 2, 0x8D, "A-Jurel"},
        {"LarvoxAMP", {"LarvoxAMPPlugin"}, "larvox-amplifier.json", 16, 0x8D, "LARVOX HP"},
        {"LarvoxLC", {"LarvoxLCPlugin"}, "larvox-linecard.json", 3, 0x8D, "LARVOX"},
        {"Ulvane", {"UlvanePlugin"}, "ulvane.json", 1, 0x8D, "UXP/UXPS System"},
        {"Lisarn", {"LisarnPlugin"}, "lisarn.json", 15, 0x8D, "VN LISARN", false},
        // Accessories: a fixed name, whatever the module holds.
        {"CUVELO", {talvex, "CuveloPlugin"}, "cuvelo.json", 5, 0x8D, "CUVELO"},
        {"TRESSAN", {"DusmarPlugin", "TressanPlugin"}, "dusmar.json", 6, 0x8D, "TRESSAN"},
        {"SHG", {talvex, harmonic}, "harmonic.json", 5, 0x8D, "SHG"},
        {"SHG-Zephra", {talvex, harmonic}, "harmonic.json", 6, 0x8D, "SHG-Zephra"},
        {"THGi", {talvex, harmonic}, "harmonic.json", 7, 0x8D, "THGi"},
        {"THG", {talvex, harmonic}, "harmonic.json", 8, 0x8D, "THG"},
        {"FHG of an Ulvane", {"UlvanePlugin", harmonic}, "ulvane.json", 3, 0x8D, "FHG"},
        {"Talvex-PP with a laser", {talvex}, "talvex-laser-pp.json", 4, 0x8D, "Talvex-PP"},
        {"Talvex-PP alone", {talvex}, "talvex-pulsepicker.json", 1, 0x8D, "Talvex-PP"},
        {"SANDREL-GW Red SHG", {talvex, "SandrelGWPlugin"}, "sandrelgw.json", 7, 0x8D, "SANDREL-GW - Red SHG"},
        {"SANDREL-GW Green SHG", {talvex, "SandrelGWPlugin"}, "sandrelgw.json", 8, 0x8D,
         "SANDREL-GW - Green SHG"},
    };
    for (const Product& p : rows) {
        if (trigger == SilentThenAnswering && !p.silenceNoticed)
            continue;
        QTest::newRow(p.row) << p.plugins << QString::fromLatin1(p.config) << p.address << p.textRegister
                             << QString::fromLatin1(p.name);
    }
}

void TestNamesOfModulesWithoutText::productNamesTheModule(Trigger trigger)
{
    QFETCH(QStringList, plugins);
    QFETCH(QString, config);
    QFETCH(int, address);
    QFETCH(int, textRegister);
    QFETCH(QString, name);
    const auto module = quint8(address);
    const auto textId = quint8(textRegister);

    QStringList files;
    for (const QString& plugin : plugins)
        files << pluginFile(plugin);
    const auto emptyText = [&](SimBus* bus) { bus->device(module)->setRegister(textId, QByteArray(1, '\0')); };
    QVERIFY(startProduct(fixture, files, {kPort}, config, emptyText, true, module));
    namedOnceStarted(module, textId, name);
    if (QTest::currentTestFailed())
        return;

    switch (trigger) {
    case ReadAskedFor:
        // The text register first, then 0x8D alone (the same register for most products).
        for (quint8 id : {textId, kUserArea}) {
            KVRegister* reg = KVHandler::registerGet(device(module), id);
            QVERIFY(reg);
            reg->setReadRequest();
            QVERIFY(waitForReadHeard(reg));
            namedInTree(module, name);
            if (QTest::currentTestFailed())
                return;
        }
        return;
    case DisabledAndEnabled:
        toggleEnabledInMonitor(module, QStringLiteral("Disable device"));
        lost(module);
        toggleEnabledInMonitor(module, QStringLiteral("Enable device"));
        break;
    case SilentThenAnswering: {
        SimDevice* sim = fixture->simDevice(kPort, module);
        QVERIFY(sim);
        sim->setDefaultBehaviour(SimBehaviour::silence());
        lost(module);
        sim->setDefaultBehaviour(SimBehaviour::answer());
        break;
    }
    case NewConnection:
        QVERIFY(fixture->disconnectAll());
        QVERIFY(fixture->connectAll());
        QVERIFY(QTest::qWaitFor([&] {
            DHExtension* ext = fixture->extension(kPort, module);
            return ext && ext->extIsReady();
        }, HALVIO_TEST_WAIT_MS));
        namedOnceStarted(module, textId, name);
        return;
    }
    if (QTest::currentTestFailed())
        return;
    foundAgain(module, textId);
    if (QTest::currentTestFailed())
        return;
    namedInTree(module, name);
}

KVDevice* TestNamesOfModulesWithoutText::device(quint8 module) const
{
    DeviceData* item = fixture->deviceItem(kPort, module);
    return item ? item->deviceKVDevice() : nullptr;
}

void TestNamesOfModulesWithoutText::namedOnceStarted(quint8 module, quint8 textId, const QString& name)
{
    KVRegister* text = KVHandler::registerGet(device(module), textId);
    QVERIFY(text);
    // The start-up's reads of the text register are answered.
    QVERIFY(waitForReadHeard(text));
    namedInTree(module, name);
}

void TestNamesOfModulesWithoutText::namedInTree(quint8 module, const QString& name)
{
    DeviceData* item = fixture->deviceItem(kPort, module);
    QVERIFY(item && item->deviceKVDevice());
    QTRY_COMPARE(item->deviceKVDevice()->deviceUserArea(), name);
    // The device selector's row.
    QCOMPARE(item->columnData(kNameColumn, Qt::DisplayRole).toString(),
             QStringLiteral("%1: %2").arg(module).arg(name));
}

void TestNamesOfModulesWithoutText::toggleEnabledInMonitor(quint8 module, const QString& entry)
{
    DeviceData* item = fixture->deviceItem(kPort, module);
    QVERIFY(item);
    QMenu menu;
    item->columnContextMenu(StatusChain, item, nullptr, kModeColumn, &menu);
    const QList<QAction*> actions = menu.actions();
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions.first()->text(), entry);
    actions.first()->trigger();
}

void TestNamesOfModulesWithoutText::lost(quint8 module)
{
    QVERIFY(QTest::qWaitFor([&] {
        KVDevice* dev = device(module);
        DHExtension* ext = fixture->extension(kPort, module);
        return dev && dev->deviceMode() != DevModeNormal && ext && !ext->extIsReady();
    }, HALVIO_TEST_WAIT_MS));
}

void TestNamesOfModulesWithoutText::foundAgain(quint8 module, quint8 textId)
{
    QVERIFY(QTest::qWaitFor([&] {
        KVDevice* dev = device(module);
        DHExtension* ext = fixture->extension(kPort, module);
        return dev && dev->deviceMode() == DevModeNormal && ext && ext->extIsReady();
    }, HALVIO_TEST_WAIT_MS));
    // The analysis read 0x8D before the module was Normal again; the start-up that followed may
    // have asked for its text register once more.
    for (quint8 id : {kUserArea, textId})
        QVERIFY(waitForReadHeard(KVHandler::registerGet(device(module), id)));
}

QTEST_MAIN(TestNamesOfModulesWithoutText)
#include "tst_namesofmoduleswithouttext.moc"
