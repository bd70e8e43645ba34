// The Nuvro group, which the start-up never attaches: created here through the plug-in's factory
// with the multi identifier on a main item over the "Nuvro" bus (two modules, and a device of
// another family) and the "Tivmo" bus, then started and driven. Its folds are fed reads on the
// modules' own registers; its commands are checked on the wire.
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "devicestreeview.h"
#include "dhextension.h"
#include "dhindicator.h"
#include "dhsettings.h"
#include "extensionscollection.h"
#include "groupreads.h"
#include "kvdevice.h"
#include "maincontrolpanel.h"
#include "maindata.h"
#include "pluginfixture.h"
#include "simbus.h"
#include "simdevice.h"

#include <QAction>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using GroupReads::int16;
using GroupReads::parameterSet;

namespace {

const QString kNuvroPort = QStringLiteral("Nuvro");
const QString kTivmoPort = QStringLiteral("Tivmo");
// Bus addresses passed with a port to deviceItem, simDevice and writes; kNuvro and kOther sit on
// the Nuvro port, kTivmo on the Tivmo port, and kFeyro is added to the Nuvro bus in start().
constexpr quint8 kNuvro = 3;
constexpr quint8 kOther = 5;
constexpr quint8 kTivmo = 4;
constexpr quint8 kFeyro = 7;
// Identifier the plug-in's factory is asked for in start(); it also names the settings group read
// by settingsKey.
const char kMultiId[] = "641F4904F7E420BA5F0D785A215CE4D5";

QString settingsKey(const char* key)
{
    // For example, settingsKey("powerUnitIndex") gives "Extensions/" followed by kMultiId, then
    // "/powerUnitIndex".
    return QStringLiteral("Extensions/%1/%2").arg(QLatin1String(kMultiId), QLatin1String(key));
}

} // namespace

class TestNuvroMultiExt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void groupCreatedDirectly();
    void lamps();
    void limits();
    void settingsReadAndWrittenBack();
    void closedPortIsSkipped();

private:
    bool start();
    KVRegister* reg(const QString& port, quint8 address, quint8 id) const;
    QStringList writesOf(const QString& port, quint8 address, quint8 id) const;

    std::unique_ptr<PluginFixture> fixture;
    QPointer<DHExtension> group;
    QPointer<MainData> main;
};

void TestNuvroMultiExt::initTestCase()
{
    PluginFixture::isolateSettings();
    // QSignalSpy can only record arguments of registered types, so the spies on setInterlock and
    // setStatus need DHIndicator::Color registered first.
    qRegisterMetaType<DHIndicator::Color>("DHIndicator::Color");
}

void TestNuvroMultiExt::init()
{
    // Clearing before every test keeps keys written by an earlier test, such as those in
    // settingsReadAndWrittenBack, from reaching the next group.
    PluginFixture::clearSettings();
}

void TestNuvroMultiExt::cleanup()
{
    // The warnings are taken before the fixture is destroyed, and the check runs after reset, so a
    // failing QVERIFY2 still leaves the fixture torn down.
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

// Returns false at the first failed step, so each test guards its call with QVERIFY; group and
// main are left as set so far.
bool TestNuvroMultiExt::start()
{
    fixture = std::make_unique<PluginFixture>(QStringLiteral(NUVRO_PLUGIN_FILE));
    SimBus* nuvro = fixture->addSimulatedBus(kNuvroPort, QStringLiteral("nuvro.json"));
    if (!nuvro || !fixture->addSimulatedBus(kTivmoPort, QStringLiteral("tivmo.json")))
        return false;
    // A module of another family on a group port.
    QSharedPointer<SimDevice> feyro = nuvro->addDevice(kFeyro, 0x34);
    feyro->addStandardRegisters();
    // The other-family device gets ten zero bytes on the same registers the group reads and
    // writes, so it answers like a module and only the group's own filtering can exclude it.
    for (quint8 id : {0x30, 0x6A, 0x2A, 0x5A, 0xA0, 0xD0, 0x22, 0x52, 0xB5, 0xB6})
        feyro->setRegister(id, QByteArray(10, '\0'));
    if (!fixture->connectAll())
        return false;

    DeviceHandlerData* tree = fixture->tree();
    main = tree->createMainData();
    // Both controllers are placed under the new main item before the extension is created, so the
    // group sees every device on both ports.
    tree->moveControllerData(kNuvroPort, main);
    tree->moveControllerData(kTivmoPort, main);
    group = fixture->collection()->GetExtension(QString::fromLatin1(kMultiId), fixture->mainWindow(),
                                                tree->controlPanel.data(), fixture->kvHandler(), nullptr,
                                                fixture->deviceHandler(), main, nullptr);
    if (!group)
        return false;
    main->extensionSetPri(group);
    group->extStart();
    // group is tested as well because the QPointer turns null if the extension is deleted while
    // waiting.
    return QTest::qWaitFor([this] { return group && group->extIsReady(); }, HALVIO_TEST_WAIT_MS);
}

// Yields nullptr when the port has no item at that address or the item has no KV device; the loop
// in limits relies on this to skip absent pairs.
KVRegister* TestNuvroMultiExt::reg(const QString& port, quint8 address, quint8 id) const
{
    DeviceData* item = fixture->deviceItem(port, address);
    KVDevice* device = item ? item->deviceKVDevice() : nullptr;
    return device ? device->registerGet(id) : nullptr;
}

QStringList TestNuvroMultiExt::writesOf(const QString& port, quint8 address, quint8 id) const
{
    QStringList out;
    for (const QByteArray& data : fixture->writes(port, address, id))
        out.append(QString::fromLatin1(data.toHex(' ')));
    return out;
}

void TestNuvroMultiExt::groupCreatedDirectly()
{
    QVERIFY(start());
    // Checks that the factory built the multi class itself, not just some extension behind the
    // identifier.
    QCOMPARE(group->metaObject()->className(), "NUVROMultiExt");
    QVERIFY(!main->getIconH16().isNull());
    QVERIFY(!main->getIconH32().isNull());
    QVERIFY(group->extMainControl && group->extMainControl->isEnabled());
    QStringList classes;
    // Only direct children are listed, so the view must be placed straight on the main control.
    for (QWidget* w : group->extMainControl->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        classes.append(QString::fromLatin1(w->metaObject()->className()));
    QVERIFY2(classes.contains(QStringLiteral("NuvroView")), qPrintable(classes.join(QLatin1Char(' '))));
    QVERIFY(group->extChildControl);

    // One command reaches the three Nuvro modules, never the other family's device.
    fixture->clearFrames();
    // The slots are invoked by name and run synchronously, so the writes they queue are in flight
    // when the QTRY checks begin polling.
    QVERIFY(QMetaObject::invokeMethod(group, "emissionChanged", Qt::DirectConnection, Q_ARG(bool, true)));
    QVERIFY(QMetaObject::invokeMethod(group, "powerMwChanged", Qt::DirectConnection, Q_ARG(double, 1.0)));
    QTRY_COMPARE(writesOf(kTivmoPort, kTivmo, 0x30), QStringList{QStringLiteral("01")});
    QTRY_COMPARE(writesOf(kNuvroPort, kNuvro, 0x30), QStringList{QStringLiteral("01")});
    QTRY_COMPARE(writesOf(kNuvroPort, kOther, 0x30), QStringList{QStringLiteral("01")});
    // The bytes 64 00 are 100 read low byte first, which is the 1.0 passed in scaled by 100. That
    // is the same scale by which 0x52 limits of 200 and 50000 become 2.0 and 500.0 in limits.
    QTRY_COMPARE(writesOf(kNuvroPort, kOther, 0x22), QStringList{QStringLiteral("64 00")});
    QVERIFY(fixture->writes(kNuvroPort, kFeyro, 0x30).isEmpty());
    QVERIFY(fixture->writes(kNuvroPort, kFeyro, 0x22).isEmpty());
}

void TestNuvroMultiExt::lamps()
{
    QVERIFY(start());
    QSignalSpy interlock(group, SIGNAL(setInterlock(DHIndicator::Color,bool)));
    QSignalSpy status(group, SIGNAL(setStatus(DHIndicator::Color,bool)));
    // Two Nuvro-port modules report 0x0014 and the Tivmo module 0x0004; this mix alone gives a
    // green interlock and an orange status.
    QVERIFY(GroupReads::feed(group, reg(kNuvroPort, kNuvro, 0x6A), int16(0x0014)));
    QVERIFY(GroupReads::feed(group, reg(kNuvroPort, kOther, 0x6A), int16(0x0014)));
    QVERIFY(GroupReads::feed(group, reg(kTivmoPort, kTivmo, 0x6A), int16(0x0004)));
    QCOMPARE(uint(interlock.last().at(0).value<DHIndicator::Color>()), uint(DHIndicator::Green));
    QCOMPARE(uint(status.last().at(0).value<DHIndicator::Color>()), uint(DHIndicator::Orange));

    // All green, then a time-out on one module.
    QVERIFY(GroupReads::feed(group, reg(kTivmoPort, kTivmo, 0x6A), int16(0x0014)));
    QCOMPARE(uint(interlock.last().at(0).value<DHIndicator::Color>()), uint(DHIndicator::Green));
    QCOMPARE(uint(status.last().at(0).value<DHIndicator::Color>()), uint(DHIndicator::Green));
    QVERIFY(GroupReads::feed(group, reg(kNuvroPort, kOther, 0x6A), QByteArray()));
    QCOMPARE(uint(interlock.last().at(0).value<DHIndicator::Color>()), uint(DHIndicator::Red));
    QCOMPARE(uint(status.last().at(0).value<DHIndicator::Color>()), uint(DHIndicator::Orange));
    // The second argument of the latest interlock emission is false once a module has timed out.
    QVERIFY(!interlock.last().at(1).toBool());
}

void TestNuvroMultiExt::limits()
{
    QVERIFY(start());
    // The offset is requested before any limits arrive, so the later range must clamp it.
    QVERIFY(QMetaObject::invokeMethod(group, "wavelengthOffsetChanged", Qt::DirectConnection, Q_ARG(double, 25.0)));
    QSignalSpy range(group, SIGNAL(setWavelengthOffsetRange(double,double)));
    QSignalSpy offset(group, SIGNAL(setWavelengthOffset(double)));
    QSignalSpy slider(group, SIGNAL(setWavelengthSliderVisible(bool)));
    QSignalSpy power(group, SIGNAL(setPowerFeaturesVisible(bool)));
    QSignalSpy mwRange(group, SIGNAL(setPowerRangeMw(double,double)));
    // Limits come in tenths. The group keeps the larger low and the smaller high: max(-30, -50) is
    // -30 and min(50, 20) is 20. The requested 25 is therefore clamped to 20, emitted exactly
    // once.
    QVERIFY(GroupReads::feed(group, reg(kNuvroPort, kNuvro, 0x5A), parameterSet(-300, 500)));
    QVERIFY(GroupReads::feed(group, reg(kTivmoPort, kTivmo, 0x5A), parameterSet(-500, 200)));
    // The third module's read fails: it no longer narrows the range.
    QVERIFY(GroupReads::feed(group, reg(kNuvroPort, kOther, 0x5A), QByteArray()));
    QCOMPARE(range.last().at(0).toDouble(), -30.0);
    QCOMPARE(range.last().at(1).toDouble(), 20.0);
    QCOMPARE(offset.size(), 1);
    QCOMPARE(offset.last().at(0).toDouble(), 20.0);
    QVERIFY(slider.last().at(0).toBool());

    // mW limits compare unsigned.
    QVERIFY(GroupReads::feed(group, reg(kNuvroPort, kNuvro, 0x52), parameterSet(100, 65535)));
    QVERIFY(GroupReads::feed(group, reg(kTivmoPort, kTivmo, 0x52), parameterSet(200, 50000)));
    QVERIFY(GroupReads::feed(group, reg(kNuvroPort, kOther, 0x52), QByteArray()));
    QCOMPARE(mwRange.last().at(0).toDouble(), 2.0);
    QCOMPARE(mwRange.last().at(1).toDouble(), 500.0);

    // Collapsed mW ranges hide the power group; an open dBm range shows it again.
    for (const QString& port : {kNuvroPort, kTivmoPort}) {
        for (quint8 address : {kNuvro, kOther, kTivmo}) {
            // Pairs with no device, such as the Tivmo port at kNuvro, return nullptr and are
            // skipped.
            if (KVRegister* r = reg(port, address, 0x52))
                QVERIFY(GroupReads::feed(group, r, parameterSet(0, 0)));
        }
    }
    QCOMPARE(mwRange.last().at(0).toDouble(), 0.0);
    QCOMPARE(mwRange.last().at(1).toDouble(), 0.0);
    QVERIFY(!power.last().at(0).toBool());
    // A failed 0xD0 read on a single module is enough to make the power features visible again.
    QVERIFY(GroupReads::feed(group, reg(kNuvroPort, kNuvro, 0xD0), QByteArray()));
    QVERIFY(power.last().at(0).toBool());
}

void TestNuvroMultiExt::settingsReadAndWrittenBack()
{
    {
        DHSettings settings;
        settings.setValue(settingsKey("powerUnitIndex"), 1);
        settings.setValue(settingsKey("childViewAutoResize"), true);
    }
    QVERIFY(start());
    auto* list = group->extChildControl->findChild<DevicesTreeView*>();
    QVERIFY(list);
    QVERIFY(list->isAutoResize());
    // The stored keys go; the extension writes back what it read, and what the list changed.
    DHSettings().remove(settingsKey("powerUnitIndex"));
    list->autoResizeMenuAction()->trigger();
    QVERIFY(!list->isAutoResize());
    // Deleting the extension is what triggers the write-back checked below.
    delete group.data();
    DHSettings settings;
    QCOMPARE(settings.value(settingsKey("powerUnitIndex")).toInt(), 1);
    QCOMPARE(settings.value(settingsKey("childViewAutoResize")).toBool(), false);
}

void TestNuvroMultiExt::closedPortIsSkipped()
{
    QVERIFY(start());
    // A QPointer is used because closing the port destroys the register, and the pointer then
    // turns null.
    QPointer<KVRegister> gone = reg(kTivmoPort, kTivmo, 0x30);
    QVERIFY(gone);
    QSignalSpy combined(group, SIGNAL(setEmission(bool)));
    // The Tivmo module alone reports emission on, which the group's combined emission must follow.
    fixture->simDevice(kTivmoPort, kTivmo)->setRegister(0x30, hexBytes("01"));
    QTRY_VERIFY(!combined.isEmpty() && combined.last().at(0).toBool());
    fixture->kvHandler()->ControllerCloseAll({kTivmoPort});
    QTRY_VERIFY(!gone);

    // The module that emitted is gone: the button switches the rest of the group on.
    fixture->clearFrames();
    QVERIFY(QMetaObject::invokeMethod(group, "slotEmissionButtonClicked", Qt::DirectConnection));
    QTRY_COMPARE(writesOf(kNuvroPort, kNuvro, 0x30), QStringList{QStringLiteral("01")});
    QTRY_COMPARE(writesOf(kNuvroPort, kOther, 0x30), QStringList{QStringLiteral("01")});
    // The closed Tivmo module receives nothing, since its controller is gone.
    QVERIFY(fixture->writes(kTivmoPort, kTivmo, 0x30).isEmpty());
}

QTEST_MAIN(TestNuvroMultiExt)
#include "tst_nuvromultiext.moc"
