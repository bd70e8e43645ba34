// The Feyro group end to end: the built plug-in against the simulated "Feyro" module and
// "Wendal" system on two buses, which the device handler gathers under one main item with the
// group extension. Its folds are fed reads on the modules' own registers; its commands are
// checked on the wire of both buses.
#include "comboslider.h"
#include "controllerdata.h"
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "deviceselectormodel.h"
#include "devicestreeview.h"
#include "dhextension.h"
#include "dhsettings.h"
#include "indicator.h"
#include "button.h"
#include "indicatorbutton.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "layoutchecks.h"
#include "maindata.h"
#include "marvomainwindow.h"
#include "groupreads.h"
#include "pluginfixture.h"
#include "scaleslider.h"
#include "simbus.h"
#include "simdevice.h"

#include <QAction>
#include <QHeaderView>
#include <QPixmap>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using GroupReads::int16;
using GroupReads::parameterSet;

namespace {

// Port names under which the fixture registers the two simulated buses; every later lookup of a
// device item, simulated module, extension or frame record names one of them.
const QString kFeyro = QStringLiteral("Feyro");
const QString kWendal = QStringLiteral("Wendal");
// Address of the group's module on each bus; reg(), writesOf() and the simDevice() calls all use
// it, so both buses carry their module at this one address.
constexpr quint8 kModule = 1;
// Compared with the group extension's extensionId(1) and used to build the settings key that
// childList reads back.
const char kMultiId[] = "FBD657072B1DBECBCEF08A7778A9B417";

using Pair = QPair<QByteArray, QByteArray>;
// An empty reply stands for a read that timed out.
const QByteArray kTimeout;

} // namespace

// Lets a pair of replies be a data-table column: in each row the first reply is fed to the Feyro
// module and the second to the Wendal module.
Q_DECLARE_METATYPE(Pair)

class TestFeyroMultiExt : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every test function: settings are isolated for the whole run and the
    // metatypes are registered for QSignalSpy.
    void initTestCase();
    // Runs before each data row, not just each function, so settings are cleared even while rows
    // share one fixture.
    void init();
    // Decides after each row whether the fixture may be kept for the next row.
    void cleanup();

    // Gathering checks: group type, icons, one main item over both ports, and the group's two
    // views.
    void groupOnTheSimulator();
    void nameAndPowerScale();
    void emissionFollowsThePanel();
    void lamps_data();
    void lamps();
    void limits_data();
    void limits();
    void commandsReachBothModules_data();
    void commandsReachBothModules();
    void currentItem();
    void childList();
    void childListColumnsFitTheirTexts();
    void closedPortIsSkipped();

private:
    // Builds a fresh fixture and waits until the group reports ready; with withFarModule a further
    // Feyro module sits at address 130.
    bool start(bool withFarModule = false);
    // One fixture for the rows of the tables that only feed reads: each row first resets what
    // it looks at.
    bool startShared();
    DHExtension* group() const;
    MainData* mainItem() const;
    KVRegister* reg(const QString& port, quint8 id) const;
    // A read of the module's register as the port would report it: a reply, or a time-out.
    void feed(const QString& port, quint8 id, const QByteArray& reply) const;
    QStringList writesOf(const QString& port, quint8 id) const;

    std::unique_ptr<PluginFixture> fixture;
    bool shared = false;
    QByteArray sharedBy; // the test function whose rows share the fixture
};

void TestFeyroMultiExt::initTestCase()
{
    PluginFixture::isolateSettings();
    // QSignalSpy can only record arguments of registered types; lamps reads the color back through
    // value<Indicator::Color>().
    qRegisterMetaType<Indicator::Color>("Indicator::Color");
    qRegisterMetaType<uchar*>("uchar*");
}

void TestFeyroMultiExt::init()
{
    PluginFixture::clearSettings();
}

void TestFeyroMultiExt::cleanup()
{
    // Warnings are taken before the fixture may be dropped, because they come from the fixture
    // itself.
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    // A shared fixture survives into the next row only when this row passed and the fixture logged
    // no connection warnings; otherwise the next startShared() builds a new one.
    if (!shared || QTest::currentTestFailed() || !warnings.isEmpty()) {
        fixture.reset();
        shared = false;
    }
    // QVERIFY2 returns on failure, so the reset above has to happen first for a warning to still
    // drop the fixture.
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

bool TestFeyroMultiExt::start(bool withFarModule)
{
    // Clearing shared first means a failed start can never be reused by the next row's
    // startShared().
    shared = false;
    // The old fixture is destroyed before the new one is built, so two fixtures never exist at
    // once.
    fixture.reset();
    fixture = std::make_unique<PluginFixture>(QStringLiteral(FEYRO_PLUGIN_FILE));
    // Either bus failing to come up makes start() return false, which every caller checks with
    // QVERIFY.
    SimBus* feyro = fixture->addSimulatedBus(kFeyro, QStringLiteral("feyro.json"));
    if (!feyro || !fixture->addSimulatedBus(kWendal, QStringLiteral("wendal.json")))
        return false;
    if (withFarModule) {
        // A second Feyro module beyond the device list's address range.
        QSharedPointer<SimDevice> far = feyro->addDevice(130, 0x34);
        // The far module gets a copy of each register of the module at kModule, so it answers
        // reads the same way.
        const QMap<quint8, QByteArray> registers = fixture->simDevice(kFeyro, kModule)->registers();
        for (auto it = registers.cbegin(); it != registers.cend(); ++it)
            far->setRegister(it.key(), it.value());
    }
    // The Wendal system's modules reach address 96: the known modules are not probed (the
    // fixture enters them), and an empty address between them is asked once.
    fixture->kvHandler()->setScanProbeRepeats(0);
    // Polls for up to 15 s; group() stays null until exactly one main item exists, and readiness
    // is then left to the extension's extIsReady().
    return fixture->connectAll() && QTest::qWaitFor([this] {
        DHExtension* g = group();
        return g && g->extIsReady();
    }, 15000);
}

bool TestFeyroMultiExt::startShared()
{
    // Shared by the rows of one test function only: writes another function left on their way
    // must not reach this one's frame record.
    const QByteArray function = QTest::currentTestFunction();
    // Reuse needs all three: the last start succeeded, the fixture is still there, and it was
    // started by the same test function.
    if (shared && fixture && sharedBy == function)
        return true;
    const bool started = start();
    // A failed start is not marked shared, so the next row tries again.
    shared = started;
    sharedBy = function;
    return started;
}

MainData* TestFeyroMultiExt::mainItem() const
{
    const QList<MainData*> mains = fixture->tree()->dataGetAllMainData();
    // Zero or several main items give nullptr, which makes group() null and the callers' checks
    // fail.
    return mains.size() == 1 ? mains.first() : nullptr;
}

DHExtension* TestFeyroMultiExt::group() const
{
    MainData* main = mainItem();
    // The main item's primary extension is the group extension; the modules keep their own
    // extensions on their device items.
    return main ? main->extensionGetPri() : nullptr;
}

KVRegister* TestFeyroMultiExt::reg(const QString& port, quint8 id) const
{
    // Each step passes nullptr on instead of dereferencing it, so a missing item or device reaches
    // GroupReads::feed as a null register.
    DeviceData* item = fixture->deviceItem(port, kModule);
    KVDevice* device = item ? item->deviceKVDevice() : nullptr;
    return device ? device->registerGet(id) : nullptr;
}

void TestFeyroMultiExt::feed(const QString& port, quint8 id, const QByteArray& reply) const
{
    // QVERIFY in a helper only returns from feed(); the failure is recorded, but the calling test
    // carries on.
    QVERIFY(GroupReads::feed(group(), reg(port, id), reply));
}

QStringList TestFeyroMultiExt::writesOf(const QString& port, quint8 id) const
{
    QStringList out;
    // Each frame written to register id of the module on port becomes one string in hex with
    // spaces; bytes 0x7b, 0x00 become "7b 00", the form the tables use.
    for (const QByteArray& data : fixture->writes(port, kModule, id))
        out.append(QString::fromLatin1(data.toHex(' ')));
    return out;
}

// ---- Gathering --------------------------------------------------------------------------------

void TestFeyroMultiExt::groupOnTheSimulator()
{
    QVERIFY(start());
    MainData* main = mainItem();
    QVERIFY(main);
    DHExtension* g = group();
    QCOMPARE(g->metaObject()->className(), "FEYROMultiExt");
    QCOMPARE(g->extGetExtensionId().extensionId(1), QString::fromLatin1(kMultiId));
    QVERIFY(!main->getIconH16().isNull());
    QVERIFY(!main->getIconH32().isNull());
    QCOMPARE(main->getIconH16().width(), 16);
    QCOMPARE(main->getIconH32().width(), 32);

    // Both ports sit under the main item, and each module keeps its own extension.
    QCOMPARE(fixture->tree()->dataGetAllMainControllerData(main).size(), 2);
    for (const QString& port : {kFeyro, kWendal}) {
        DHExtension* module = fixture->extension(port, kModule);
        QVERIFY(module);
        QCOMPARE(module->metaObject()->className(), "FEYROModuleExt");
    }
    QVERIFY(g->extMainControl);
    QVERIFY(g->extMainControl->isEnabled());
    QStringList classes;
    // Only direct children are searched, so the view has to sit right under the group's main
    // control.
    for (QWidget* w : g->extMainControl->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        classes.append(QString::fromLatin1(w->metaObject()->className()));
    QVERIFY2(classes.contains(QStringLiteral("FeyroWendalView")), qPrintable(classes.join(QLatin1Char(' '))));
    QVERIFY(g->extChildControl);
    QVERIFY(g->extGetMessages().isEmpty());
}

void TestFeyroMultiExt::nameAndPowerScale()
{
    QVERIFY(start());
    MainData* main = mainItem();
    QVERIFY(main);
    // The selector's row of the system names it beside its icon.
    DeviceSelectorModel selector(fixture->tree(), 0, 0);
    const QModelIndex row = selector.indexForItem(main, 0);
    QVERIFY(row.isValid());
    QCOMPARE(row.data(Qt::DisplayRole).toString(), QStringLiteral("FEYRO multi"));
    QVERIFY(!row.data(Qt::DecorationRole).value<QPixmap>().isNull());

    // The power scale spans the modules' common range: dBm 10 (Wendal) to 16.99 (Feyro), mW 1
    // to 50 (Feyro); its end labels carry no trailing zeros.
    fixture->mainWindow()->show();
    // Making the main item current is what shows the group's view in the shown window.
    fixture->tree()->slotDeviceSelectorCurrentRowChanged(main);
    DHExtension* g = group();
    QTRY_VERIFY(g->extMainControl->isVisible());
    auto* power = widgetNamed<ComboSlider>(g->extMainControl, "powerSlider");
    QVERIFY(power);
    auto* scale = power->findChild<ScaleSlider*>();
    QVERIFY(scale);
    const auto labelTexts = [scale] {
        QStringList texts;
        for (const ScaleSlider::Label& label : scale->scaleLabels())
            texts.append(label.second);
        return texts;
    };
    QCOMPARE(power->unitIndex(), 0);
    // QTRY waits for the limit reads; 10 is Wendal's lower bound and 16.99 Feyro's upper one, the
    // overlap of both modules' dBm ranges.
    QTRY_COMPARE(scale->lowerLimit(), 10.0);
    QTRY_COMPARE(scale->upperLimit(), 16.99);
    QTRY_VERIFY(labelTexts().size() > 1);
    QCOMPARE(labelTexts().first(), QStringLiteral("10"));
    QCOMPARE(labelTexts().last(), QStringLiteral("16.99"));
    // A plain "0" label would mean an end was printed as a bare number instead of its value.
    QVERIFY(!labelTexts().contains(QStringLiteral("0")));

    // Unit index 1 is the mW scale; its limits come from Feyro alone, as the comment above states.
    power->setCurrentUnitIndex(1);
    QTRY_COMPARE(scale->lowerLimit(), 1.0);
    QTRY_COMPARE(scale->upperLimit(), 50.0);
    QCOMPARE(labelTexts().first(), QStringLiteral("1"));
    QCOMPARE(labelTexts().last(), QStringLiteral("50"));
}

void TestFeyroMultiExt::emissionFollowsThePanel()
{
    QVERIFY(start());
    DHExtension* g = group();
    // The group view's modulation panel.
    QWidget* panel = nullptr;
    // The panel is found by class name; if several match, the last one found is used.
    for (QWidget* w : g->extMainControl->findChildren<QWidget*>()) {
        if (QByteArray(w->metaObject()->className()) == "ModulationRemoteControl")
            panel = w;
    }
    QVERIFY(panel);
    IndicatorButton* emissionButton = nullptr;
    // The emission button is the panel's button that carries neither modulation label; the last
    // such button wins.
    for (IndicatorButton* b : panel->findChildren<IndicatorButton*>()) {
        const QString text = b->button()->text();
        if (text != QStringLiteral("WL mod") && text != QStringLiteral("Amp mod"))
            emissionButton = b;
    }
    QVERIFY(emissionButton);

    QSignalSpy emission(g, SIGNAL(setEmission(bool)));
    // With Feyro on and Wendal off the group must report on, so one emitting module is enough for
    // the combined state.
    fixture->simDevice(kFeyro, kModule)->setRegister(0x30, hexBytes("01"));
    fixture->simDevice(kWendal, kModule)->setRegister(0x30, hexBytes("00"));
    QTRY_VERIFY_WITH_TIMEOUT(!emission.isEmpty() && emission.last().at(0).toBool(), 10000);
    QVERIFY(emissionButton->isActive());
    // Frames are cleared so that only the writes the click causes are compared.
    fixture->clearFrames();
    QTest::mouseClick(emissionButton->button(), Qt::LeftButton);
    // Clicking while the group reads on sends 00 to register 0x30 of both modules, each as a
    // single frame.
    QTRY_COMPARE_WITH_TIMEOUT(writesOf(kFeyro, 0x30), QStringList{QStringLiteral("00")}, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(writesOf(kWendal, 0x30), QStringList{QStringLiteral("00")}, 5000);
    // Both modules read back off; the next click asks for on, written to both.
    QTRY_VERIFY_WITH_TIMEOUT(!emission.last().at(0).toBool(), 10000);
    // Cleared again so the off writes don't show up in the next comparison.
    fixture->clearFrames();
    QTest::mouseClick(emissionButton->button(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(writesOf(kFeyro, 0x30), QStringList{QStringLiteral("01")}, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(writesOf(kWendal, 0x30), QStringList{QStringLiteral("01")}, 5000);
}

// ---- Folds ------------------------------------------------------------------------------------

void TestFeyroMultiExt::lamps_data()
{
    // Register the rows feed; 0x32 drives the interlock lamp and 0x6A the status lamp.
    QTest::addColumn<quint8>("id");
    QTest::addColumn<Pair>("replies");
    QTest::addColumn<QString>("signal");
    // Expected lamp color as a uint, compared with the Indicator::Color the signal carries.
    QTest::addColumn<uint>("color");
    QTest::addColumn<bool>("blink");
    QTest::addColumn<int>("resetShown"); // -1: not emitted

    const QString interlock = QStringLiteral("setInterlock");
    const QString status = QStringLiteral("setStatus");
    // Both modules reading 2 hides the reset button (0); modules that disagree, as in 2 and 1,
    // show it (1).
    QTest::newRow("interlock 2 and 2") << quint8(0x32) << Pair(int16(2), int16(2)) << interlock << 0xFF95D400u
                                       << false << 0;
    QTest::newRow("interlock 2 and 1") << quint8(0x32) << Pair(int16(2), int16(1)) << interlock << 0xFFFF0000u
                                       << false << 1;
    // A timed-out read gives the same lamp and reset button as a disagreeing module.
    QTest::newRow("interlock time-out") << quint8(0x32) << Pair(int16(2), kTimeout) << interlock << 0xFFFF0000u
                                        << false << 1;
    // Status rows leave the reset button alone, hence -1; here 1 and 7 ask for a blinking lamp.
    QTest::newRow("status 1 and 7") << quint8(0x6A) << Pair(hexBytes("01"), hexBytes("07")) << status
                                    << 0xFFF58B2Eu << true << -1;
    QTest::newRow("status 4 and 0") << quint8(0x6A) << Pair(hexBytes("04"), hexBytes("00")) << status
                                    << 0xFF555555u << false << -1;
    QTest::newRow("status 2 and 5") << quint8(0x6A) << Pair(hexBytes("02"), hexBytes("05")) << status
                                    << 0xFFFF0000u << false << -1;
    // Same color as the row with 2 and 5, but this pair blinks: 6 decides the blink whichever
    // module reports it.
    QTest::newRow("status 6 outranks") << quint8(0x6A) << Pair(hexBytes("06"), hexBytes("02")) << status
                                       << 0xFFFF0000u << true << -1;
}

void TestFeyroMultiExt::lamps()
{
    QFETCH(quint8, id);
    QFETCH(Pair, replies);
    QFETCH(QString, signal);
    QFETCH(uint, color);
    QFETCH(bool, blink);
    QFETCH(int, resetShown);
    QVERIFY(startShared());
    DHExtension* g = group();
    // The spy needs the signal's signature string, so the row's name picks one of two literal
    // SIGNAL() forms.
    QSignalSpy lamp(g, signal == QStringLiteral("setStatus") ? SIGNAL(setStatus(Indicator::Color,bool))
                                                              : SIGNAL(setInterlock(Indicator::Color,bool)));
    QSignalSpy reset(g, SIGNAL(setResetButtonVisibility(bool)));
    // No wait follows the feeds, so the group has to emit before feed() returns.
    feed(kFeyro, id, replies.first);
    feed(kWendal, id, replies.second);
    QVERIFY(!lamp.isEmpty());
    QCOMPARE(uint(lamp.last().at(0).value<Indicator::Color>()), color);
    QCOMPARE(lamp.last().at(1).toBool(), blink);
    // -1 means the row expects no setResetButtonVisibility at all.
    if (resetShown < 0) {
        QVERIFY(reset.isEmpty());
    } else {
        QVERIFY(!reset.isEmpty());
        QCOMPARE(reset.last().at(0).toBool(), resetShown == 1);
    }
}

void TestFeyroMultiExt::limits_data()
{
    QTest::addColumn<quint8>("id");
    QTest::addColumn<Pair>("replies");
    // The group's offset is in pm; the parameter sets below are in tenths of a pm, e.g. -1000 is
    // -100 pm.
    QTest::addColumn<double>("offset"); // the group's offset before the reads (pm); NaN: none
    QTest::addColumn<QString>("expected");

    const double none = qQNaN();
    // Feyro allows -100..200 pm and Wendal -50..300 pm, so the common range is -50..200; the
    // offset of 300 is above it and moves to 200.
    QTest::newRow("offset ranges overlap") << quint8(0x5D) << Pair(parameterSet(-1000, 2000), parameterSet(-500, 3000)) << 300.0
                                           << QStringLiteral("range -50 200; offset 200; visible 1");
    // Feyro 0..10 and Wendal 20..30 give a lower end of 20 above an upper end of 10; the offset of
    // 5 moves to 10 and the features stay visible.
    QTest::newRow("offset ranges apart") << quint8(0x5D) << Pair(parameterSet(0, 100), parameterSet(200, 300)) << 5.0
                                         << QStringLiteral("range 20 10; offset 10; visible 1");
    // An offset of 10 lies within -50..200, so no setWavelengthOffset is emitted and the string
    // has no offset part.
    QTest::newRow("offset inside") << quint8(0x5D) << Pair(parameterSet(-1000, 2000), parameterSet(-500, 3000)) << 10.0
                                   << QStringLiteral("range -50 200; visible 1");
    // With Wendal timed out only Feyro's -200..400, i.e. -20..40 pm, is left.
    QTest::newRow("offset limit read fails") << quint8(0x5D) << Pair(parameterSet(-200, 400), kTimeout) << none
                                             << QStringLiteral("range -20 40; visible 1");
    // Feyro's 5..5 and Wendal's 0..10 leave 5..5; the offset of 0 moves to 5 and the wavelength
    // features are hidden.
    QTest::newRow("offset collapsed") << quint8(0x5D) << Pair(parameterSet(50, 50), parameterSet(0, 100)) << none
                                      << QStringLiteral("range 5 5; offset 5; visible 0");
    // 65535 must be read as unsigned, not as -1, for the mW range to stay open and the power
    // features visible.
    QTest::newRow("mW unsigned") << quint8(0x5F) << Pair(parameterSet(100, 65535), parameterSet(200, 50000)) << none
                                 << QStringLiteral("power 1");
    // Both modules pinned at 100 leave no room to set the power, so its features are hidden.
    QTest::newRow("mW collapsed") << quint8(0x5F) << Pair(parameterSet(100, 100), parameterSet(100, 100)) << none
                                  << QStringLiteral("power 0");
    // A failed dBm read on Wendal leaves Feyro's range alone and the power features stay visible.
    QTest::newRow("dBm limit read fails") << quint8(0x5E) << Pair(parameterSet(-1000, 1699), kTimeout) << none
                                          << QStringLiteral("power 1");
}

void TestFeyroMultiExt::limits()
{
    QFETCH(quint8, id);
    QFETCH(Pair, replies);
    QFETCH(double, offset);
    QFETCH(QString, expected);
    QVERIFY(startShared());
    DHExtension* g = group();
    // Both modules' ranges open first; the group's offset as the row wants it.
    feed(kFeyro, id, kTimeout);
    feed(kWendal, id, kTimeout);
    // NaN rows still set the offset, to 0.0, so a row never starts from the previous row's offset.
    QVERIFY(QMetaObject::invokeMethod(g, "wavelengthOffsetChanged", Qt::DirectConnection,
                                      Q_ARG(double, qIsNaN(offset) ? 0.0 : offset)));

    QStringList seen;
    QSignalSpy range(g, SIGNAL(setWavelengthOffsetRange(double,double)));
    QSignalSpy moved(g, SIGNAL(setWavelengthOffset(double)));
    QSignalSpy visible(g, SIGNAL(setWavelengthFeaturesVisible(bool)));
    QSignalSpy power(g, SIGNAL(setPowerFeaturesVisible(bool)));
    feed(kFeyro, id, replies.first);
    feed(kWendal, id, replies.second);

    // Parts join in a fixed order and only for signals that fired, so "range -50 200; visible 1"
    // also says that no offset was emitted.
    if (!range.isEmpty())
        seen.append(QStringLiteral("range %1 %2").arg(range.last().at(0).toDouble()).arg(range.last().at(1).toDouble()));
    if (!moved.isEmpty())
        seen.append(QStringLiteral("offset %1").arg(moved.last().at(0).toDouble()));
    if (!visible.isEmpty())
        seen.append(QStringLiteral("visible %1").arg(int(visible.last().at(0).toBool())));
    if (!power.isEmpty())
        seen.append(QStringLiteral("power %1").arg(int(power.last().at(0).toBool())));
    QCOMPARE(seen.join(QStringLiteral("; ")), expected);
}

// ---- Commands ---------------------------------------------------------------------------------

void TestFeyroMultiExt::commandsReachBothModules_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<double>("value");
    QTest::addColumn<quint8>("id");
    QTest::addColumn<QString>("bytes");

    // 12.34 pm is sent in tenths of a pm, 123 as a little-endian 16-bit value: "7b 00".
    QTest::newRow("offset 12.34 pm") << QStringLiteral("wavelengthOffsetChanged") << 12.34 << quint8(0x2D)
                                     << QStringLiteral("7b 00");
    // -0.25 pm gives -2 tenths, 0xfffe as little-endian bytes "fe ff".
    QTest::newRow("offset -0.25 pm") << QStringLiteral("wavelengthOffsetChanged") << -0.25 << quint8(0x2D)
                                     << QStringLiteral("fe ff");
    // dBm goes in hundredths: 0.125 gives 13 ("0d 00") and -0.125 gives -12 ("f4 ff").
    QTest::newRow("0.125 dBm") << QStringLiteral("power_dBm_Changed") << 0.125 << quint8(0x2E)
                               << QStringLiteral("0d 00");
    QTest::newRow("-0.125 dBm") << QStringLiteral("power_dBm_Changed") << -0.125 << quint8(0x2E)
                                << QStringLiteral("f4 ff");
    // mW also goes in hundredths: 1.0 mW is 100, "64 00".
    QTest::newRow("1.0 mW") << QStringLiteral("power_mW_Changed") << 1.0 << quint8(0x2F) << QStringLiteral("64 00");
    // Values the register cannot hold are refused, not wrapped.
    QTest::newRow("-1 mW") << QStringLiteral("power_mW_Changed") << -1.0 << quint8(0x2F) << QString();
    // 4000 pm would be 40000 tenths, more than a signed 16-bit value holds; -1 mW is below the
    // unsigned mW register.
    QTest::newRow("offset 4000 pm") << QStringLiteral("wavelengthOffsetChanged") << 4000.0 << quint8(0x2D)
                                    << QString();
}

void TestFeyroMultiExt::commandsReachBothModules()
{
    QFETCH(QString, slot);
    QFETCH(double, value);
    QFETCH(quint8, id);
    QFETCH(QString, bytes);
    QVERIFY(startShared());
    // Frames from the previous row and from startup are dropped so each module's record holds only
    // this row's writes.
    fixture->clearFrames();
    // The slot name is looked up at run time, and DirectConnection runs it before invokeMethod
    // returns.
    QVERIFY(QMetaObject::invokeMethod(group(), slot.toLatin1().constData(), Qt::DirectConnection,
                                      Q_ARG(double, value)));
    // The interlock reset goes along as a marker that the writes were sent.
    QVERIFY(QMetaObject::invokeMethod(group(), "interlockResetPressed", Qt::DirectConnection));
    for (const QString& port : {kFeyro, kWendal}) {
        // Once the reset's 01 has reached register 0x32, the row's register must hold exactly the
        // expected frame, or none for a refused value.
        QTRY_COMPARE_WITH_TIMEOUT(writesOf(port, 0x32), QStringList{QStringLiteral("01")}, 5000);
        QCOMPARE(writesOf(port, id), bytes.isEmpty() ? QStringList() : QStringList{bytes});
    }
}

// ---- Current item and device list -------------------------------------------------------------

void TestFeyroMultiExt::currentItem()
{
    QVERIFY(start());
    DHExtension* g = group();
    QWidget* upper = g->extMainControl;
    QWidget* lower = g->extChildControl;
    QVERIFY(upper && lower);
    // Before any item is current both of the group's views are hidden.
    QVERIFY(upper->isHidden());
    QVERIFY(lower->isHidden());

    DHDataItem::ExtCurrentFlags flags;
    // Making the main item current on StatusChain sets no flags and shows neither view.
    g->extItemCurrent(StatusChain, mainItem(), flags);
    QCOMPARE(int(flags), 0);
    QVERIFY(upper->isHidden());

    // A module whose own view was shown: only the list below is added.
    flags = DHDataItem::MainControlShown;
    g->extItemCurrent(SelectorChain, fixture->deviceItem(kWendal, kModule), flags);
    // The group sets flags to 7 here as well as for the main item below; only the part of the view
    // it shows differs.
    QCOMPARE(int(flags), 7);
    QVERIFY(upper->isHidden());
    QVERIFY(!lower->isHidden());

    flags = {};
    g->extItemCurrent(SelectorChain, mainItem(), flags);
    QCOMPARE(int(flags), 7);
    QVERIFY(!upper->isHidden());
    QVERIFY(!lower->isHidden());
}

void TestFeyroMultiExt::childList()
{
    QVERIFY(start(true));
    DHExtension* g = group();
    auto* list = g->extChildControl->findChild<DevicesTreeView*>();
    QVERIFY(list);
    QAbstractItemModel* model = list->model();
    const QModelIndex root = list->rootIndex();
    // The list's root holds one row per port.
    QCOMPARE(model->rowCount(root), 2);
    // The far module at 130 is served (it belongs to the group) but not listed.
    QVERIFY(fixture->extension(kFeyro, 130));
    int listed = 0;
    // Counts the module rows under each port row.
    for (int p = 0; p < model->rowCount(root); ++p)
        listed += model->rowCount(model->index(p, 0, root));
    int present = 0;
    for (const QString& port : {kFeyro, kWendal}) {
        for (DeviceData* item : fixture->tree()->dataGetAllDeviceData(port)) {
            // Counted like the list: addresses 1 to 128 with an extension and filed under the
            // port's controller item, so the module at 130 is left out.
            if (item->deviceId() >= 1 && item->deviceId() <= 128 && item->extensionGetPri()
                && item->dhParent(SelectorChain) == static_cast<DHDataItem*>(fixture->tree()->dataGetControllerData(port)))
                ++present;
        }
    }
    QCOMPARE(listed, present);
    // Auto-resize starts off, since init() cleared the stored settings.
    QVERIFY(!list->isAutoResize());

    // Hiding a column and turning auto-resize on are stored and come back with the next start.
    QAction* autoResize = list->autoResizeMenuAction();
    QVERIFY(autoResize);
    autoResize->trigger();
    QVERIFY(list->isAutoResize());
    const QList<QAction*> columns = list->columnActions();
    QVERIFY(columns.size() > 3);
    // Hides the third column through its menu action, the state checked again after the restart.
    columns.at(2)->trigger();
    const int hidden = 2;
    QVERIFY(list->header()->isSectionHidden(hidden));
    fixture.reset();

    QVERIFY(start());
    list = group()->extChildControl->findChild<DevicesTreeView*>();
    QVERIFY(list);
    QVERIFY(list->isAutoResize());
    QVERIFY(list->header()->isSectionHidden(hidden));
    DHSettings settings;
    // The stored key is built from the group's id, so the setting belongs to the group and not to
    // a module.
    QVERIFY(settings.value(QStringLiteral("Extensions/%1/childViewAutoResize").arg(QLatin1String(kMultiId))).toBool());
}

void TestFeyroMultiExt::childListColumnsFitTheirTexts()
{
    // The list as the main window shows it below the group's view on a 1366 px screen: every
    // header and every entry whole, the columns wider than the list reached by its own
    // horizontal scroll bar.
    QVERIFY(start());
    QWidget* lower = group()->extChildControl;
    auto* list = lower->findChild<DevicesTreeView*>();
    QVERIFY(list);
    // Waits for both port rows, so the widths below cover the filled list.
    QTRY_VERIFY(list->model()->rowCount(list->rootIndex()) == 2);
    QWidget window;
    // Zero margins leave the whole window's width to the list.
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* formerParent = lower->parentWidget();
    layout->addWidget(lower);
    lower->show();
    // The lower view is moved into this plain window at the width the main window would give it.
    window.resize(1098, 190);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList cut = LayoutChecks::cutTexts(list->header());
    const auto* view = static_cast<const QAbstractItemView*>(list);
    int total = 0;
    for (int column = 0; column < list->header()->count(); ++column) {
        if (list->header()->isSectionHidden(column))
            continue;
        total += list->columnWidth(column);
        // The header's own room for its text, its padding and the sort arrow.
        if (list->header()->sectionSize(column) < list->header()->sectionSizeHint(column))
            cut << QStringLiteral("header %1: %2 px of %3 px")
                       .arg(list->model()->headerData(column, Qt::Horizontal).toString())
                       .arg(list->header()->sectionSize(column))
                       .arg(list->header()->sectionSizeHint(column));
        // An entry is cut when its column is narrower than the widest text the view measures for
        // it.
        if (list->columnWidth(column) < view->sizeHintForColumn(column))
            cut << QStringLiteral("column %1: %2 px for entries of %3 px")
                       .arg(list->model()->headerData(column, Qt::Horizontal).toString())
                       .arg(list->columnWidth(column))
                       .arg(view->sizeHintForColumn(column));
    }
    // Either all visible columns fit into the viewport, or the view must show its horizontal
    // scroll bar.
    const bool scrollBarShown = total <= list->viewport()->width() || list->horizontalScrollBar()->isVisible();
    // The view goes back to its former parent before the checks return, since the stack window
    // would otherwise delete it as its child.
    lower->setParent(formerParent);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    QVERIFY(scrollBarShown);
}

// ---- A port that closes -----------------------------------------------------------------------

void TestFeyroMultiExt::closedPortIsSkipped()
{
    QVERIFY(start());
    DHExtension* g = group();
    // QPointer turns null once the register object is deleted, which shows when the closed port's
    // module is gone.
    QPointer<KVRegister> gone = reg(kFeyro, 0x30);
    QVERIFY(gone);
    // The module that goes away emits: the group's combined state is on until it is gone.
    QSignalSpy combined(g, SIGNAL(setEmission(bool)));
    fixture->simDevice(kFeyro, kModule)->setRegister(0x30, hexBytes("01"));
    QTRY_VERIFY_WITH_TIMEOUT(!combined.isEmpty() && combined.last().at(0).toBool(), 10000);
    // Closing the Feyro port removes its module from the group.
    fixture->kvHandler()->ControllerCloseAll({kFeyro});
    QTRY_VERIFY_WITH_TIMEOUT(!gone, 10000);
    fixture->clearFrames();
    // A new spy, so only signals after the close are looked at.
    QSignalSpy emission(g, SIGNAL(setEmission(bool)));
    // The remaining module reports emission off: the button switches the group on.
    QVERIFY(QMetaObject::invokeMethod(g, "slotEmissionButtonClicked", Qt::DirectConnection));
    // An offset of 1.0 pm becomes 10 tenths, "0a 00", on the Wendal module.
    QVERIFY(QMetaObject::invokeMethod(g, "wavelengthOffsetChanged", Qt::DirectConnection, Q_ARG(double, 1.0)));
    QTRY_COMPARE_WITH_TIMEOUT(writesOf(kWendal, 0x30), QStringList{QStringLiteral("01")}, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(writesOf(kWendal, 0x2D), QStringList{QStringLiteral("0a 00")}, 5000);
    // The closed Feyro port gets no write.
    QVERIFY(writesOf(kFeyro, 0x30).isEmpty());
    // The remaining module's read-back still folds.
    QTRY_VERIFY_WITH_TIMEOUT(!emission.isEmpty() && emission.last().at(0).toBool(), 10000);
}

QTEST_MAIN(TestFeyroMultiExt)
#include "tst_feyromultiext.moc"
