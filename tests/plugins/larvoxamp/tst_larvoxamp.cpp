// The Larvox benchtop amplifier end to end: the built plug-in beside the line-card plug-in,
// against the simulated amplifier at address 16 with its line card at 32 and booster at 48.
// Factory and release notes, the take-over of the internal modules, start-up, writes, texts,
// lamps and tree cells, and the view options shared apart from the line card's.
#include "combobox.h"
#include "comboslider.h"
#include "devicedata.h"
#include "dhextension.h"
#include "dhindicator.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "mainview.h"
#include "marvoplugininterface.h"
#include "offercheck.h"
#include "pluginfixture.h"
#include "remotecontrol.h"
#include "simdevice.h"

#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString kPort = QStringLiteral("Amplifier");
constexpr quint8 kAmp = 16;
constexpr quint8 kLineCard = 32;
constexpr quint8 kBooster = 48;
const char kIdentifier[] = "F95296457A8B996CC4659D868F517E35";

// Finds the named indicator in the view and gives its colour; a missing indicator gives an invalid
// QColor, so a comparison fails rather than dereferencing null.
QColor lampColor(QWidget* view, const char* name)
{
    auto* lamp = widgetNamed<DHIndicator>(view, name);
    return lamp ? QColor::fromRgba(lamp->indicatorColor()) : QColor();
}

// Reads the indicator the extension hands out for a tree column through
// DHIndicator::IndicatorRole; a null QPointer gives an invalid QColor, which never equals a real
// lamp colour.
QColor cellLamp(DHExtension* ext, int column)
{
    const auto lamp = ext->extColumnData(column, DHIndicator::IndicatorRole).value<QPointer<DHIndicator>>();
    return lamp ? QColor::fromRgba(lamp->indicatorColor()) : QColor();
}

// A widget that cannot be found counts as not shown, so tests that expect a hidden widget also
// pass when it is absent.
bool shown(QWidget* view, const char* name)
{
    QWidget* widget = widgetNamed<QWidget>(view, name);
    return widget && !widget->isHidden();
}

} // namespace

class TestLarvoxAMP : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void factoryAndReleaseNotes();
    void takesOverItsLineCardAndBooster();
    void missingLineCardKeepsItNotReady();
    void reservedPositionBoosterReplacesTheFirst();
    void writes_data();
    void writes();
    void powerCurrentMode_data();
    void powerCurrentMode();
    void errorTextsLampsAndCells();
    void emissionFollowsTheRequest();
    void viewOptionsApartFromTheLineCard();

private:
    bool start(const QString& config = QStringLiteral("larvox-amplifier.json"), bool waitForReady = true);
    DHExtension* ext() const { return fixture->extension(kPort, kAmp); }
    MainView* view() const { return fixture->view(kPort, kAmp); }

    // Kept as a member so the plug-in stays loaded for the whole test case; plugin points into
    // that instance.
    QPluginLoader loader;
    MarvoPluginInterface* plugin = nullptr;
    std::unique_ptr<PluginFixture> fixture;
};

void TestLarvoxAMP::initTestCase()
{
    PluginFixture::isolateSettings();
    // Loaded once in initTestCase, unlike the fixture, which each test builds anew.
    loader.setFileName(QStringLiteral(LARVOXAMP_PLUGIN_FILE));
    QObject* instance = loader.instance();
    QVERIFY2(instance, qPrintable(loader.errorString()));
    plugin = qobject_cast<MarvoPluginInterface*>(instance);
    QVERIFY(plugin);
}

void TestLarvoxAMP::init()
{
    PluginFixture::clearSettings();
}

void TestLarvoxAMP::cleanup()
{
    // Warnings are taken before the reset because they live in the fixture; the reset comes before
    // the check so the fixture is torn down even when QVERIFY2 fails and returns.
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

// Builds the fixture only if the test has not already made one; a test that made its own keeps it,
// and then config is ignored, which is why those tests pass QString().
bool TestLarvoxAMP::start(const QString& config, bool waitForReady)
{
    if (!fixture) {
        fixture = std::make_unique<PluginFixture>(
            QStringList{QStringLiteral(LARVOXAMP_PLUGIN_FILE), QStringLiteral(LARVOXLC_PLUGIN_FILE)});
        if (!fixture->addSimulatedBus(kPort, config))
            return false;
    }
    // The line card and booster sit at high addresses: the known modules are not probed (the
    // fixture enters them), and an empty address between them is asked once.
    fixture->kvHandler()->setScanProbeRepeats(0);
    if (!waitForReady) {
        // An amplifier that is not meant to become ready holds the start-up hardly at all, and
        // its attempts come in short turns.
        fixture->shortenReadyWait();
        if (!fixture->connectAll())
            return false;
        // The extension may not exist yet when ready is not awaited; the 100 ms timer only applies
        // when it does.
        if (ext())
            ext()->extMainLoopTimer->setInterval(100);
        return true;
    }
    // Ready means three things at once: the extension exists, reports ready and has an enabled
    // main control; all must hold within 15 s or start() returns false.
    return fixture->connectAll() && QTest::qWaitFor([this] {
        DHExtension* e = ext();
        return e && e->extIsReady() && e->extMainControl && e->extMainControl->isEnabled();
    }, 15000);
}

void TestLarvoxAMP::factoryAndReleaseNotes()
{
    // Expected release notes line by line, including the empty first and last lines and a rule of
    // 79 dashes.
    const QStringList notes = {
        QString(),
        QStringLiteral("LARVOX Benchtop Amplifier plugin release notes"),
        QStringLiteral("    1.0.1   Fixed Interlock indicator wrong status issue."),
        QStringLiteral("    1.0.0   Initial release."),
        QString(79, QLatin1Char('-')),
        QString(),
    };
    verifySingleOffer(plugin, {kIdentifier, 4, 0x3A, 0, "1.0.1.1700", "LarvoxAMPModuleExt", notes});
}

void TestLarvoxAMP::takesOverItsLineCardAndBooster()
{
    QVERIFY(start());
    DeviceData* amp = fixture->deviceItem(kPort, kAmp);
    for (quint8 address : {kLineCard, kBooster}) {
        DeviceData* item = fixture->deviceItem(kPort, address);
        QVERIFY(item);
        // The amplifier's device item must be the parent of each internal module in the selector
        // chain.
        QCOMPARE(item->dhParent(SelectorChain), static_cast<DHDataItem*>(amp));
        QVERIFY(item->extensionsBlocked);
        // The line card's own plug-in is loaded, yet the card keeps no extension.
        QVERIFY(!fixture->extension(kPort, address));
    }
    MainView* v = view();
    // The detail labels give the module addresses: amplifier 16, line card 32, booster 48.
    QTRY_COMPARE(labelNamedText(v, "detail22"), QStringLiteral("32"));
    QVERIFY(!labelNamedText(v, "detail21").isEmpty());
    QCOMPARE(labelNamedText(v, "detail32"), QStringLiteral("48"));
    QCOMPARE(labelNamedText(v, "detail12"), QStringLiteral("16"));

    // The line card's input power (0x10 = 125) and the booster's current (0x1A = 1400).
    QTRY_COMPARE(ext()->extColumnData(106, Qt::DisplayRole).toString(), QStringLiteral("12.50 mW"));
    QCOMPARE(labelNamedText(v, "inputPower"), QStringLiteral("12.5 mW"));
    QTRY_COMPARE(labelNamedText(v, "pumpCurrent"), QStringLiteral("1400 mA"));
    // The wavelength range from 0x5B, the defaults for the user text.
    QTRY_COMPARE(labelNamedText(v, "wavelengthRange"), QStringLiteral("1530-1565 nm"));
    QCOMPARE(ext()->extColumnData(100, Qt::DisplayRole).toString(), QStringLiteral("1530-1565 nm"));
    QTRY_COMPARE(amp->deviceKVDevice()->deviceUserArea(), QStringLiteral("LARVOX HP"));
    // No write to 0x8D at start-up: the default user text must come from reading, not from the
    // plug-in writing one.
    QVERIFY(fixture->writes(kPort, kAmp, 0x8D).isEmpty());
    QVERIFY(ext()->extGetMessages().isEmpty());

    // A second start-up with the same devices: the same registers, nothing new to read from.
    KVDevice* lineCard = fixture->deviceItem(kPort, kLineCard)->deviceKVDevice();
    // Calling the slot with normal mode on the amplifier's own device forces a new start-up; ready
    // must drop at once and come back, and the line card's KVDevice must be the same object
    // afterwards.
    QMetaObject::invokeMethod(ext(), "onDeviceModeChanged", Q_ARG(KVDevice*, amp->deviceKVDevice()),
                              Q_ARG(DevModes, DevModeNormal), Q_ARG(DevModes, DevModeNormal),
                              Q_ARG(DevErrors, DevErrors(0)));
    QVERIFY(!ext()->extIsReady());
    QTRY_VERIFY(ext()->extIsReady());
    QCOMPARE(fixture->deviceItem(kPort, kLineCard)->deviceKVDevice(), lineCard);
    QTRY_COMPARE(ext()->extColumnData(106, Qt::DisplayRole).toString(), QStringLiteral("12.50 mW"));
}

void TestLarvoxAMP::missingLineCardKeepsItNotReady()
{
    fixture = std::make_unique<PluginFixture>(
        QStringList{QStringLiteral(LARVOXAMP_PLUGIN_FILE), QStringLiteral(LARVOXLC_PLUGIN_FILE)});
    QVERIFY(fixture->addSimulatedBus(kPort, QStringLiteral("larvox-amplifier.json")));
    // With 0x72 set to this value before connecting, every message must name the line card missing
    // at address 32 and the amplifier must stay not ready.
    fixture->simDevice(kPort, kAmp)->setRegister(0x72, hexBytes("000001000000"));
    // Not waiting for ready, since this start-up is expected to fail; at least three messages are
    // awaited within 10 s.
    QVERIFY(start(QString(), false));
    QTRY_VERIFY_WITH_TIMEOUT(ext() && ext()->extGetMessages().size() >= 3, 10000);
    for (const QString& line : ext()->extGetMessages())
        QVERIFY2(line.endsWith(QLatin1String("Larvox linecard not found at address 32")), qPrintable(line));
    QVERIFY(!ext()->extIsReady());
}

void TestLarvoxAMP::reservedPositionBoosterReplacesTheFirst()
{
    // The simulated amplifier with all three positions listed and a booster-type module at the
    // reserved position (own address + 48).
    QFile file(PluginFixture::simulatorConfigFolder() + QStringLiteral("/larvox-amplifier.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
    QJsonArray devices = config.value(QStringLiteral("devices")).toArray();
    QJsonObject amp = devices.at(0).toObject();
    QJsonObject registers = amp.value(QStringLiteral("registers")).toObject();
    // 0x72 is rewritten to list three positions before the extra module is added.
    registers.insert(QStringLiteral("0x72"), QStringLiteral("010001000100"));
    amp.insert(QStringLiteral("registers"), registers);
    devices.replace(0, amp);
    // Address 64 is the amplifier's 16 plus 48; its 0x1A value D007 is little-endian 2000, shown
    // as "2000 mA", which proves this module replaced the booster at 48.
    devices.append(QJsonObject{{QStringLiteral("address"), 64},
                               {QStringLiteral("moduleType"), QStringLiteral("0x6A")},
                               {QStringLiteral("registers"), QJsonObject{{QStringLiteral("0x1A"), QStringLiteral("D007")}}}});
    config.insert(QStringLiteral("devices"), devices);
    // The temporary folder must outlive start(), since the fixture reads the changed file from it;
    // it is removed when the test function returns.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile changed(folder.filePath(QStringLiteral("amplifier-three.json")));
    QVERIFY(changed.open(QIODevice::WriteOnly));
    changed.write(QJsonDocument(config).toJson());
    changed.close();

    QVERIFY(start(changed.fileName()));
    MainView* v = view();
    QTRY_COMPARE(labelNamedText(v, "detail32"), QStringLiteral("64"));
    QTRY_COMPARE(labelNamedText(v, "pumpCurrent"), QStringLiteral("2000 mA"));
    for (quint8 address : {kBooster, quint8(64)}) {
        DeviceData* item = fixture->deviceItem(kPort, address);
        QCOMPARE(item->dhParent(SelectorChain), static_cast<DHDataItem*>(fixture->deviceItem(kPort, kAmp)));
        QVERIFY(item->extensionsBlocked);
    }
}

void TestLarvoxAMP::writes_data()
{
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("reg");
    QTest::addColumn<QByteArray>("written");
    // Power in dBm is written as a little-endian int16 in hundredths: -3.456 gives -345.6, rounded
    // to -346, which is FEA6, sent as A6 FE.
    QTest::newRow("dBm") << QByteArray("powerdBmChanged") << -3.456 << 0x2E << hexBytes("A6FE");
    // Halves round upward: -0.125 gives -12.5, rounded to -12 (FFF4), not -13.
    QTest::newRow("dBm, halves up") << QByteArray("powerdBmChanged") << -0.125 << 0x2E << hexBytes("F4FF");
    // Watts use the same hundredths: 0.125 gives 12.5, rounded up to 13 (0x000D).
    QTest::newRow("W, halves up") << QByteArray("powerWChanged") << 0.125 << 0x2F << hexBytes("0D00");
    // Current is written in whole mA: 1500.4 rounds to 1500, which is 0x05DC.
    QTest::newRow("current") << QByteArray("currentmAChanged") << 1500.4 << 0x2A << hexBytes("DC05");
    // An empty expected write means none may happen; the test then waits a fixed second and checks
    // the register was never written.
    QTest::newRow("negative W refused") << QByteArray("powerWChanged") << -0.5 << 0x2F << QByteArray();
}

void TestLarvoxAMP::writes()
{
    QFETCH(QByteArray, signal);
    QFETCH(double, value);
    QFETCH(int, reg);
    QFETCH(QByteArray, written);
    QVERIFY(start());
    fixture->clearFrames();
    // The view's signal is invoked by name with a double, so each row picks the signal and
    // register it checks.
    QVERIFY(QMetaObject::invokeMethod(view(), signal.constData(), Q_ARG(double, value)));
    if (written.isEmpty()) {
        QTest::qWait(1000);
        QVERIFY(fixture->writes(kPort, kAmp, quint8(reg)).isEmpty());
    } else {
        QTRY_COMPARE(fixture->writes(kPort, kAmp, quint8(reg)), QList<QByteArray>{written});
    }
}

void TestLarvoxAMP::powerCurrentMode_data()
{
    QTest::addColumn<QByteArray>("setup");
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("pageOpen");
    QTest::addColumn<bool>("powerSlider");
    QTest::addColumn<bool>("currentSlider");
    // In these rows, setup bit 0 set selects mode 0 and clear selects mode 1; which sliders show
    // and whether settings page 1 opens also depend on 0x7B.
    QTest::newRow("power, both offered") << hexBytes("0100") << hexBytes("0300") << 0 << true << true << false;
    QTest::newRow("current, current offered") << hexBytes("0000") << hexBytes("0100") << 1 << false << false << true;
    QTest::newRow("power, current offered") << hexBytes("0100") << hexBytes("0100") << 0 << false << false << false;
}

void TestLarvoxAMP::powerCurrentMode()
{
    QFETCH(QByteArray, setup);
    QFETCH(QByteArray, config);
    QFETCH(int, mode);
    QFETCH(bool, pageOpen);
    QFETCH(bool, powerSlider);
    QFETCH(bool, currentSlider);
    QVERIFY(start());
    SimDevice* sim = fixture->simDevice(kPort, kAmp);
    sim->setRegister(0x31, setup);
    sim->setRegister(0x7B, config);
    MainView* v = view();
    QTRY_COMPARE(widgetNamed<ComboBox>(v, "modeBox")->currentIndex(), mode);
    QTRY_COMPARE(v->getSettingsPageAccess(1), pageOpen);
    QTRY_COMPARE(shown(v, "powerSlider"), powerSlider);
    QTRY_COMPARE(shown(v, "currentSlider"), currentSlider);

    // Mode choices keep the other setup bits.
    sim->setRegister(0x31, hexBytes("0400"));
    QTest::qWait(1200);
    fixture->clearFrames();
    QVERIFY(QMetaObject::invokeMethod(v, "powerCurrentModeChanged", Q_ARG(int, 0)));
    QTRY_COMPARE(fixture->writes(kPort, kAmp, 0x31).size(), 1);
    QVERIFY(QMetaObject::invokeMethod(v, "powerCurrentModeChanged", Q_ARG(int, 1)));
    // Mode 0 sets bit 0 (0400 becomes 0500), mode 1 clears it again (0400); bit 2 survives both
    // writes.
    QTRY_COMPARE(fixture->writes(kPort, kAmp, 0x31), (QList<QByteArray>{hexBytes("0500"), hexBytes("0400")}));
}

void TestLarvoxAMP::errorTextsLampsAndCells()
{
    QVERIFY(start());
    MainView* v = view();
    SimDevice* sim = fixture->simDevice(kPort, kAmp);
    // In 0x67 the first byte is the code and the second the address: 05 with 32 names the line
    // card, 05 with 16 (the amplifier) gives the watchdog text, code 0 clears the text, and an
    // unlisted code 99 falls back to "Error code 99".
    const QPair<const char*, QString> codes[] = {
        {"0520", QStringLiteral("Error on address 32\nError code 5")},
        {"0510", QStringLiteral("Watchdog timeout.")},
        {"0020", QString()},
        {"6300", QStringLiteral("Error code 99")},
        {"3200", QStringLiteral("Input wavelength out of range.")},
    };
    for (const auto& c : codes) {
        sim->setRegister(0x67, hexBytes(c.first));
        QTRY_COMPARE(labelNamedText(v, "statusText"), c.second);
    }

    const QColor red = QColor::fromRgba(DHIndicator::Red), green = QColor::fromRgba(DHIndicator::Green),
                 grey = QColor::fromRgba(DHIndicator::Grey), orange = QColor::fromRgba(DHIndicator::Orange);
    // Register 0x66 drives the view lamps and tree cell lamps together; each pattern is checked on
    // both.
    sim->setRegister(0x66, hexBytes("02060000"));
    QTRY_COMPARE(lampColor(v, "interlockLamp"), red);
    QCOMPARE(lampColor(v, "inputPowerLamp"), grey);
    QCOMPARE(lampColor(v, "inputWavelengthLamp"), grey);
    QCOMPARE(lampColor(v, "statusLamp"), green);
    QCOMPARE(cellLamp(ext(), 116), red);
    QCOMPARE(cellLamp(ext(), 104), green);
    sim->setRegister(0x66, hexBytes("11080000"));
    QTRY_COMPARE(lampColor(v, "statusLamp"), orange);
    QCOMPARE(cellLamp(ext(), 115), red);
    // Writing 0x66 back to this pattern must return the status lamp to green, so orange is not
    // latched.
    sim->setRegister(0x66, hexBytes("00080000"));
    QTRY_COMPARE(lampColor(v, "statusLamp"), green);

    // Cells: 1.50 W as mW, a negative temperature, the user text cut to 20 characters.
    sim->setRegister(0x2F, hexBytes("9600"));
    sim->setRegister(0x90, hexBytes("E7FF"));
    const QString longText = QStringLiteral("Benchtop amplifier in lab 3");
    // The 27-character text is null-terminated; the cell shows the first 20 characters and the
    // tooltip keeps all of it.
    sim->setRegister(0x8D, longText.toLatin1() + QByteArray(1, '\0'));
    QTRY_COMPARE(ext()->extColumnData(107, Qt::DisplayRole).toString(), QStringLiteral("1500.00 mW"));
    QTRY_COMPARE(ext()->extColumnData(117, Qt::DisplayRole).toString(), QStringLiteral("-2.5 \u00B0C"));
    QTRY_COMPARE(ext()->extColumnData(118, Qt::ToolTipRole).toString(), longText);
    QCOMPARE(ext()->extColumnData(118, Qt::DisplayRole).toString(), longText.left(20));
    // Column 117 gives no alignment and column 104 no display text: these roles are left unset
    // rather than empty.
    QVERIFY(!ext()->extColumnData(117, Qt::TextAlignmentRole).isValid());
    QVERIFY(!ext()->extColumnData(104, Qt::DisplayRole).isValid());
}

void TestLarvoxAMP::emissionFollowsTheRequest()
{
    QVERIFY(start());
    auto* panel = qobject_cast<RemoteControl*>(view()->remoteControlWidget());
    QVERIFY(panel);
    fixture->clearFrames();
    // Off while off writes 0, never 1; on writes 1.
    QVERIFY(QMetaObject::invokeMethod(panel, "emissionChangedByRC", Q_ARG(bool, false)));
    QTRY_COMPARE(fixture->writes(kPort, kAmp, 0x30).size(), 1);
    QVERIFY(QMetaObject::invokeMethod(panel, "emissionChangedByRC", Q_ARG(bool, true)));
    QTRY_COMPARE(fixture->writes(kPort, kAmp, 0x30), (QList<QByteArray>{hexBytes("00"), hexBytes("01")}));
}

void TestLarvoxAMP::viewOptionsApartFromTheLineCard()
{
    fixture = std::make_unique<PluginFixture>(
        QStringList{QStringLiteral(LARVOXAMP_PLUGIN_FILE), QStringLiteral(LARVOXLC_PLUGIN_FILE)});
    const QString cards = QStringLiteral("Line card");
    QVERIFY(fixture->addSimulatedBus(kPort, QStringLiteral("larvox-amplifier.json")));
    // A second bus carries separate line cards, whose views appear at addresses 3 and 5; both are
    // awaited before the options are checked.
    QVERIFY(fixture->addSimulatedBus(cards, QStringLiteral("larvox-linecard.json")));
    QVERIFY(start());
    QVERIFY(QTest::qWaitFor([&] { return fixture->view(cards, 3) && fixture->view(cards, 5); }, 15000));
    MainView* amp = view();
    // A fresh installation hides both panels.
    QVERIFY(!shown(amp, "systemInfoPanel"));
    QVERIFY(!shown(amp, "measurementsPanel"));
    QVERIFY(!widgetNamed<QCheckBox>(amp, "systemInfoBox")->isChecked());

    // mW on one line card switches the other card, never the amplifier.
    ComboBox* unitChooser = nullptr;
    // The unit chooser is found by its second item being "mW" among the power slider's combo
    // boxes, not by object name.
    for (ComboBox* box : widgetNamed<ComboSlider>(fixture->view(cards, 3), "powerSlider")->findChildren<ComboBox*>()) {
        if (box->count() > 1 && box->itemText(1) == QLatin1String("mW"))
            unitChooser = box;
    }
    QVERIFY(unitChooser);
    PluginFixture::pick(unitChooser, 1);
    // The unit choice is shared between line cards through settings, so card 5 follows card 3
    // while the amplifier's slider stays at index 0.
    QTRY_COMPARE(widgetNamed<ComboSlider>(fixture->view(cards, 5), "powerSlider")->unitIndex(), 1);
    QCOMPARE(widgetNamed<ComboSlider>(amp, "powerSlider")->unitIndex(), 0);

    // The amplifier's own choice is its own.
    QVERIFY(QMetaObject::invokeMethod(amp, "outputPowerUnitChanged", Q_ARG(int, 1)));
    QCOMPARE(widgetNamed<ComboBox>(amp, "outputReadout")->currentIndex(), 1);
    QCOMPARE(widgetNamed<ComboBox>(fixture->view(cards, 3), "outputReadout")->currentIndex(), 0);
}

QTEST_MAIN(TestLarvoxAMP)
#include "tst_larvoxamp.moc"
