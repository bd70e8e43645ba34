// Which view the control panel shows when an item below a product's own item becomes current in
// the device selector. Products whose view covers the items below their own show it for an item
// without an extension of its own (the sub-modules they took over and blocked, a module no plug-in
// serves); an item with its own extension keeps its own view; products whose view is for their
// own item alone show nothing for the items below. Each row loads the built plug-ins against
// their simulated set.
#include "devicedata.h"
#include "devicehandler.h"
#include "devicehandlerdata.h"
#include "dhextension.h"
#include "marvomainwindow.h"
#include "pluginfixture.h"
#include "productstart.h"
#include "simbus.h"

#include <QDir>
#include <QtTest>

#include <memory>

namespace {

const QString kPort = QStringLiteral("Bus");
// A module type no plug-in serves.
constexpr quint16 kUnservedType = 0x7D;
constexpr quint8 kPlainAddress = 10;

enum Shown { ParentView, OwnView, NoView };

QString pluginFile(const QString& name)
{
    return builtPluginFile(QStringLiteral(HALVIO_PLUGIN_DIR), name);
}

} // namespace

Q_DECLARE_METATYPE(Shown)

class TestViewsOfItemsBelow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    // The sub-modules a product takes over show its view.
    void takenOverSubModules_data();
    void takenOverSubModules();
    // A module without an extension below each product whose view covers the items below it.
    void plainModuleBelow_data();
    void plainModuleBelow();
    // An item with an extension of its own keeps its own view; a view for its own item alone
    // is not shown for the items below.
    void ownViewOrNone_data();
    void ownViewOrNone();

private:
    static void addColumns();
    DHExtension* extensionWithView(quint8 address) const;
    // Starts the row's set, makes the parent and then the child current and checks the view.
    void checkRow();

    std::unique_ptr<PluginFixture> fixture;
};

void TestViewsOfItemsBelow::initTestCase()
{
    PluginFixture::isolateSettings();
}

void TestViewsOfItemsBelow::cleanup()
{
    fixture.reset();
    PluginFixture::clearSettings();
}

DHExtension* TestViewsOfItemsBelow::extensionWithView(quint8 address) const
{
    DHExtension* ext = fixture->extension(kPort, address);
    return ext && ext->extMainControl ? ext : nullptr;
}

void TestViewsOfItemsBelow::addColumns()
{
    QTest::addColumn<QStringList>("plugins");
    QTest::addColumn<QString>("set");
    QTest::addColumn<quint8>("parent");
    // The item made current; kPlainAddress: an unserved module added to the set for the row.
    QTest::addColumn<quint8>("child");
    // Whether the test hangs the child under the parent (otherwise the product did).
    QTest::addColumn<bool>("hang");
    QTest::addColumn<Shown>("shown");
}

void TestViewsOfItemsBelow::takenOverSubModules_data()
{
    addColumns();
    const QStringList amplifier = {QStringLiteral("LarvoxAMPPlugin"), QStringLiteral("LarvoxLCPlugin")};
    const QStringList feyro = {QStringLiteral("FeyroPlugin"), QStringLiteral("NuvroPlugin")};
    QTest::newRow("Larvox amplifier: its line card")
        << amplifier << "larvox-amplifier.json" << quint8(16) << quint8(32) << false << ParentView;
    QTest::newRow("Larvox amplifier: its booster")
        << amplifier << "larvox-amplifier.json" << quint8(16) << quint8(48) << false << ParentView;
    QTest::newRow("Wendal: its Nuvro module")
        << feyro << "wendal.json" << quint8(1) << quint8(2) << false << ParentView;
    QTest::newRow("Wendal: its front panel")
        << feyro << "wendal.json" << quint8(1) << quint8(3) << false << ParentView;
    QTest::newRow("Wendal: its HP amplifier")
        << feyro << "wendal.json" << quint8(1) << quint8(0x40) << false << ParentView;
}

void TestViewsOfItemsBelow::takenOverSubModules()
{
    checkRow();
}

void TestViewsOfItemsBelow::plainModuleBelow_data()
{
    addColumns();
    const QStringList harmonic = {QStringLiteral("TalvexPlugin"), QStringLiteral("HarmonicPlugin")};
    const quint8 plain = kPlainAddress;
    QTest::newRow("SHG") << harmonic << "harmonic.json" << quint8(5) << plain << true << ParentView;
    QTest::newRow("SHG-Zephra") << harmonic << "harmonic.json" << quint8(6) << plain << true << ParentView;
    QTest::newRow("THGi") << harmonic << "harmonic.json" << quint8(7) << plain << true << ParentView;
    QTest::newRow("Jurel") << QStringList{QStringLiteral("JurelPlugin")} << "jurel.json" << quint8(1) << plain << true
                           << ParentView;
    QTest::newRow("Nuvro") << QStringList{QStringLiteral("NuvroPlugin")} << "nuvro.json" << quint8(3) << plain << true
                           << ParentView;
    QTest::newRow("Larvox line card") << QStringList{QStringLiteral("LarvoxLCPlugin")} << "larvox-linecard.json"
                                      << quint8(3) << plain << true << ParentView;
    QTest::newRow("Sandrel gateway") << QStringList{QStringLiteral("TalvexPlugin"), QStringLiteral("SandrelGWPlugin")}
                                     << "sandrelgw.json" << quint8(7) << plain << true << ParentView;
    QTest::newRow("Cuvelo") << QStringList{QStringLiteral("TalvexPlugin"), QStringLiteral("CuveloPlugin")}
                            << "cuvelo.json" << quint8(5) << plain << true << ParentView;
    QTest::newRow("Tressan") << QStringList{QStringLiteral("DusmarPlugin"), QStringLiteral("TressanPlugin")}
                             << "dusmar.json" << quint8(6) << plain << true << ParentView;
    QTest::newRow("pulse picker") << QStringList{QStringLiteral("TalvexPlugin")} << "talvex-pulsepicker.json"
                                  << quint8(1) << plain << true << ParentView;
}

void TestViewsOfItemsBelow::plainModuleBelow()
{
    checkRow();
}

void TestViewsOfItemsBelow::ownViewOrNone_data()
{
    addColumns();
    const QStringList harmonic = {QStringLiteral("TalvexPlugin"), QStringLiteral("HarmonicPlugin")};
    const QStringList jurel = {QStringLiteral("JurelPlugin")};
    QTest::newRow("SHG: the SHG-Zephra below") << harmonic << "harmonic.json" << quint8(5) << quint8(6) << true
                                               << OwnView;
    QTest::newRow("Jurel: another Jurel below") << jurel << "jurel.json" << quint8(1) << quint8(2) << true << OwnView;
    QTest::newRow("Talvex laser: its booster")
        << QStringList{QStringLiteral("TalvexPlugin")} << "talvex.json" << quint8(1) << quint8(2) << false << NoView;
}

void TestViewsOfItemsBelow::ownViewOrNone()
{
    checkRow();
}

void TestViewsOfItemsBelow::checkRow()
{
    QFETCH(QStringList, plugins);
    QFETCH(QString, set);
    QFETCH(quint8, parent);
    QFETCH(quint8, child);
    QFETCH(bool, hang);
    QFETCH(Shown, shown);

    QStringList files;
    for (const QString& name : qAsConst(plugins))
        files.append(pluginFile(name));
    fixture = std::make_unique<PluginFixture>(files);
    SimBus* bus = fixture->addSimulatedBus(kPort, set);
    QVERIFY(bus);
    if (child == kPlainAddress)
        QVERIFY(bus->addDevice(kPlainAddress, kUnservedType));
    fixture->deviceHandler()->setWaitLimits(-1, 3000, 2000);
    QVERIFY(fixture->connectAll());
    QTRY_VERIFY_WITH_TIMEOUT(extensionWithView(parent), HALVIO_TEST_WAIT_MS);
    if (shown == OwnView)
        QTRY_VERIFY_WITH_TIMEOUT(extensionWithView(child), HALVIO_TEST_WAIT_MS);

    DeviceData* parentItem = fixture->deviceItem(kPort, parent);
    DeviceData* childItem = fixture->deviceItem(kPort, child);
    QVERIFY(parentItem && childItem);
    if (hang)
        fixture->tree()->moveDeviceData(kPort, childItem, parentItem);
    QTRY_COMPARE(childItem->dhParent(SelectorChain), static_cast<DHDataItem*>(parentItem));
    QCOMPARE(childItem->extensionGetPri() != nullptr, shown == OwnView);

    QWidget* parentView = fixture->extension(kPort, parent)->extMainControl;
    fixture->mainWindow()->show();
    fixture->selectItem(parentItem);
    QTRY_VERIFY(parentView->isVisible());

    fixture->selectItem(childItem);
    switch (shown) {
    case ParentView:
        QTRY_VERIFY(parentView->isVisible());
        break;
    case OwnView: {
        QWidget* ownView = fixture->extension(kPort, child)->extMainControl;
        QTRY_VERIFY(ownView->isVisible());
        QVERIFY(!parentView->isVisible());
        break;
    }
    case NoView:
        QTRY_VERIFY(!parentView->isVisible());
        break;
    }
    QVERIFY2(fixture->connectionWarnings().isEmpty(), qPrintable(fixture->connectionWarnings().join('\n')));
}

QTEST_MAIN(TestViewsOfItemsBelow)
#include "tst_viewsofitemsbelow.moc"
