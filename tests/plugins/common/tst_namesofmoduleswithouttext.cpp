// A module that holds no user text of its own is named by its product in the device tree: once
// its extension is ready and the reads its start-up asked for are answered, still after one more
// read of the module's text register that someone asked for, and again after a new connection.
// The device's own handler of the standard user-area register (0x8D) gives the device the
// module's empty text on every such read, before any extension hears it; the product's reader
// must name the device again each time. One row per product whose extension names a module
// without a text, each against its simulated set with the text register emptied.
#include "devicedata.h"
#include "dhextension.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "pluginfixture.h"
#include "productstart.h"
#include "readheard.h"
#include "simbus.h"
#include "simdevice.h"

#include <QtTest>

#include <memory>

namespace {

const QString kPort = QStringLiteral("Product");

QString pluginFile(const QString& name)
{
    return builtPluginFile(QStringLiteral(HALVIO_PLUGIN_DIR), name);
}

} // namespace

class TestNamesOfModulesWithoutText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void productNamesTheModule_data();
    void productNamesTheModule();

private:
    // Once the extension is ready and the reads of the text register it asked for are answered,
    // the device (and its row in the device selector) is named by the product.
    void namedOnceStarted(quint8 module, quint8 textId, const QString& name);
    void namedInTree(quint8 module, const QString& name);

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

void TestNamesOfModulesWithoutText::productNamesTheModule_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("config");
    QTest::addColumn<int>("address");      // the module, served by the product's extension
    QTest::addColumn<int>("textRegister"); // where the module keeps its user text
    QTest::addColumn<QString>("name");

    QTest::newRow("Talvex Main-Booster") << "TalvexPlugin" << "talvex-booster.json" << 1 << 0x8D << "Talvex";
    QTest::newRow("Pyrrun") << "PyrrunPlugin" << "pyrrun.json" << 1 << 0x8D << "Vantor Hexlow";
    QTest::newRow("Talvex main laser") << "TalvexPlugin" << "talvex.json" << 1 << 0x6C << "TALVEX";
    QTest::newRow("Dusmar") << "DusmarPlugin" << "dusmar.json" << 1 << 0x6C << "Dusmar";
    QTest::newRow("Kresto") << "KrestoPlugin" << "kresto.json" << 1 << 0x6C << "KRESTO";
    QTest::newRow("Nembril") << "NembrilPlugin" << "nembril.json" << 1 << 0x6C << "VN NEMBRIL";
    QTest::newRow("Gorvik") << "GorvikPlugin" << "gorvik.json" << 1 << 0x8D << "VN GORVIK";
    QTest::newRow("Talvex G3") << "TalvexG3Plugin" << "talvexg3.json" << 1 << 0x8D << "Talvex G3";
    QTest::newRow("TalvexVU50") << "TalvexVU50Plugin" << "talvexvu50.json" << 1 << 0x8D << "VO-60";
    QTest::newRow("TalvexFS20Alpha") << "TalvexFS20AlphaPlugin" << "talvexfs20alpha.json" << 1 << 0x8D
                                     << "VO-60";
    QTest::newRow("TalvexFS10") << "TalvexFS10Plugin" << "talvexfs10.json" << 1 << 0x6C << "FS-10";
    QTest::newRow("Brannic") << "BrannicPlugin" << "brannic.json" << 1 << 0x8D << "BRANNIC";
    QTest::newRow("Feyro") << "FeyroPlugin" << "feyro.json" << 1 << 0x8D << "FEYRO";
    QTest::newRow("Nuvro") << "NuvroPlugin" << "nuvro.json" << 3 << 0x8D << "NUVRO";
    QTest::newRow("Tivmo") << "NuvroPlugin" << "tivmo.json" << 4 << 0x8D << "TIVMO";
    QTest::newRow("Jurel") << "JurelPlugin" << "jurel.json" << 2 << 0x8D << "A-Jurel";
    QTest::newRow("LarvoxAMP") << "LarvoxAMPPlugin" << "larvox-amplifier.json" << 16 << 0x8D << "LARVOX HP";
    QTest::newRow("LarvoxLC") << "LarvoxLCPlugin" << "larvox-linecard.json" << 3 << 0x8D << "LARVOX";
    QTest::newRow("Ulvane") << "UlvanePlugin" << "ulvane.json" << 1 << 0x8D << "UXP/UXPS System";
    QTest::newRow("Lisarn") << "LisarnPlugin" << "lisarn.json" << 15 << 0x8D << "VN LISARN";
}

void TestNamesOfModulesWithoutText::productNamesTheModule()
{
    QFETCH(QString, plugin);
    QFETCH(QString, config);
    QFETCH(int, address);
    QFETCH(int, textRegister);
    QFETCH(QString, name);
    const auto module = quint8(address);
    const auto textId = quint8(textRegister);

    const auto emptyText = [&](SimBus* bus) { bus->device(module)->setRegister(textId, QByteArray(1, '\0')); };
    QVERIFY(startProduct(fixture, pluginFile(plugin), {kPort}, config, emptyText, true, module));
    namedOnceStarted(module, textId, name);
    if (QTest::currentTestFailed())
        return;

    // One more read of the text register, asked for by someone else.
    KVRegister* text = KVHandler::registerGet(fixture->deviceItem(kPort, module)->deviceKVDevice(), textId);
    text->setReadRequest();
    QVERIFY(waitForReadHeard(text));
    namedInTree(module, name);
    if (QTest::currentTestFailed())
        return;

    // A new connection: new devices, new extensions.
    QVERIFY(fixture->disconnectAll());
    QVERIFY(fixture->connectAll());
    QVERIFY(QTest::qWaitFor([&] {
        DHExtension* ext = fixture->extension(kPort, module);
        return ext && ext->extIsReady();
    }, HALVIO_TEST_WAIT_MS));
    namedOnceStarted(module, textId, name);
}

void TestNamesOfModulesWithoutText::namedOnceStarted(quint8 module, quint8 textId, const QString& name)
{
    DeviceData* item = fixture->deviceItem(kPort, module);
    QVERIFY(item && item->deviceKVDevice());
    KVRegister* text = KVHandler::registerGet(item->deviceKVDevice(), textId);
    QVERIFY(text);
    // The start-up's reads of the text register are answered.
    QVERIFY(waitForReadHeard(text));
    namedInTree(module, name);
}

void TestNamesOfModulesWithoutText::namedInTree(quint8 module, const QString& name)
{
    DeviceData* item = fixture->deviceItem(kPort, module);
    QTRY_COMPARE(item->deviceKVDevice()->deviceUserArea(), name);
    // The device selector's row.
    QCOMPARE(item->columnData(55, Qt::DisplayRole).toString(), QStringLiteral("%1: %2").arg(module).arg(name));
}

QTEST_MAIN(TestNamesOfModulesWithoutText)
#include "tst_namesofmoduleswithouttext.moc"
