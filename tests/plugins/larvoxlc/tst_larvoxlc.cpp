// The Larvox amplifier line card end to end: the built plug-in against the simulated line
// cards (system type 0 at address 3, the pulsed card at address 5). Factory and release notes,
// start-up parameter sets, control access from firmware, setup and configuration bits, writes,
// read-outs and tree cells, LED lamps, error texts, the emission panel and the shared view
// options.
#include "combobox.h"
#include "comboslider.h"
#include "combosliderunit.h"
#include "devicedata.h"
#include "dhextension.h"
#include "dhindicator.h"
#include "kvdevice.h"
#include "lineedit.h"
#include "mainview.h"
#include "marvoplugininterface.h"
#include "pluginfixture.h"
#include "remotecontrol.h"
#include "simbehaviour.h"
#include "selector.h"
#include "simdevice.h"
#include "stackwidget.h"

#include <QCheckBox>
#include <QPluginLoader>
#include <QtTest>

#include <memory>

namespace {

// Port name under which the simulated bus is added; every extension, view, simulated device and
// write record is looked up through it.
const QString kPort = QStringLiteral("Line card");
constexpr quint8 kCard = 3;   // system type 0
constexpr quint8 kPulsed = 5; // system type 1
// Only this exact spelling creates an extension: factoryAndReleaseNotes shows that its lower-case
// form and an empty id both give none.
const char kIdentifier[] = "DBA90FD02E8BC53C276009111D9DB44A";

QColor lampColor(DHExtension* ext, int column)
{
    // The indicator role carries a guarded pointer, so a lamp that was never set or has been
    // deleted reads as null here.
    const QPointer<DHIndicator> lamp = ext->extColumnData(column, DHIndicator::IndicatorRole).value<QPointer<DHIndicator>>();
    // An invalid QColor stands for no lamp; comparing it with any indicator colour then fails the
    // test instead of dereferencing null.
    return lamp ? QColor::fromRgba(lamp->indicatorColor()) : QColor();
}

bool shown(QWidget* view, const char* name)
{
    // A widget that does not exist counts as not shown, so a check expecting a hidden control also
    // passes when the name is absent.
    QWidget* widget = widgetNamed<QWidget>(view, name);
    // isHidden rather than isVisible, so the answer depends only on the widget's own hide state
    // and not on whether the view is on screen.
    return widget && !widget->isHidden();
}

// The power slider's unit chooser (the one that offers dBm).
ComboBox* unitChooser(ComboSlider* slider)
{
    // A slider may hold several combo boxes; the unit chooser is told apart by its first entry
    // being dBm, and index 1 is the mW entry that viewOptionsAreShared picks.
    for (ComboBox* box : slider->findChildren<ComboBox*>()) {
        if (box->count() > 0 && box->itemText(0) == QLatin1String("dBm"))
            return box;
    }
    return nullptr;
}

} // namespace

// Each test either reuses a fixture it built itself or lets start build one, and cleanup destroys
// it, so simulated registers and recorded writes never carry over to the next test.
class TestLarvoxLC : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void factoryAndReleaseNotes();
    void readyWithTheParameterSets();
    void failingParameterSetAddsALineEachTick();
    void firmware100KeepsTheModePageLocked();
    void controlAccess_data();
    void controlAccess();
    void writes_data();
    void writes();
    void readingsCellsAndLamps();
    void errorTexts();
    void emissionFollowsTheRequest();
    void viewOptionsAreShared();

private:
    // Connects the bus, building the fixture first if the test has not already made one; without
    // the ready wait it returns as soon as the connect succeeds.
    bool start(bool waitForReady = true);
    DHExtension* ext(quint8 address) const { return fixture->extension(kPort, address); }
    MainView* view(quint8 address) const { return fixture->view(kPort, address); }
    // A card counts as ready only when the extension reports ready and its main control is
    // enabled; a failing parameter set leaves both false.
    bool ready(quint8 address) const
    {
        DHExtension* e = ext(address);
        return e && e->extIsReady() && e->extMainControl && e->extMainControl->isEnabled();
    }

    // Kept as a member so the plug-in stays loaded for the whole run; plugin points into the
    // instance it holds.
    QPluginLoader loader;
    MarvoPluginInterface* plugin = nullptr;
    // Owns the simulated bus and the views; replaced by tests that must change the simulation
    // before connecting, and reset in cleanup.
    std::unique_ptr<PluginFixture> fixture;
};

void TestLarvoxLC::initTestCase()
{
    // Settings are isolated once for the run and cleared before each test, so the shared view
    // options start from their defaults every time.
    PluginFixture::isolateSettings();
    loader.setFileName(QStringLiteral(LARVOXLC_PLUGIN_FILE));
    QObject* instance = loader.instance();
    // On failure the loader's error text becomes the message.
    QVERIFY2(instance, qPrintable(loader.errorString()));
    // The loaded instance must implement the plug-in interface; any other QObject fails here.
    plugin = qobject_cast<MarvoPluginInterface*>(instance);
    QVERIFY(plugin);
}

void TestLarvoxLC::init()
{
    PluginFixture::clearSettings();
}

void TestLarvoxLC::cleanup()
{
    // Warnings live in the fixture, so they are taken before the reset; the check comes after it
    // so the fixture is destroyed even when the check fails.
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

bool TestLarvoxLC::start(bool waitForReady)
{
    // A test may already have built the fixture to set registers or behaviour before the first
    // connect; the bus is then not added again, and viewOptionsAreShared reconnects the same
    // fixture this way.
    if (!fixture) {
        fixture = std::make_unique<PluginFixture>(QStringLiteral(LARVOXLC_PLUGIN_FILE));
        if (!fixture->addSimulatedBus(kPort, QStringLiteral("larvox-linecard.json")))
            return false;
    }
    // Tests that expect a card never to get ready ask the fixture to shorten its own ready wait.
    if (!waitForReady)
        fixture->shortenReadyWait();
    // Both cards must be ready within HALVIO_TEST_WAIT_MS; a single card that never gets ready
    // makes start fail.
    return fixture->connectAll()
           && (!waitForReady || QTest::qWaitFor([this] { return ready(kCard) && ready(kPulsed); }, HALVIO_TEST_WAIT_MS));
}

void TestLarvoxLC::factoryAndReleaseNotes()
{
    const QList<DHExtensionId> ids = plugin->extensionIds();
    QCOMPARE(ids.size(), 1);
    const DHExtensionId& descriptor = ids.first();
    QCOMPARE(descriptor.extensionId(1), QString::fromLatin1(kIdentifier));
    QCOMPARE(descriptor.type, 6);
    QCOMPARE(descriptor.version, QStringLiteral("1.0.13.1700"));
    // System type 0 first, then the pulsed card; system type 2 is not served.
    QCOMPARE(descriptor.deviceTypes.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(descriptor.deviceTypes.at(i).deviceType, quint16(0x35));
        QCOMPARE(int(descriptor.deviceTypes.at(i).sysType), i);
    }

    // The exact identifier, its lower-case form and an empty string: only the first may yield an
    // extension, so matching is case-sensitive.
    for (const QString& id : {QString::fromLatin1(kIdentifier), QString::fromLatin1(kIdentifier).toLower(), QString()}) {
        std::unique_ptr<DHExtension> created(
            plugin->createExtension(id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
        QCOMPARE(bool(created), id == QLatin1String(kIdentifier));
        if (created)
            QCOMPARE(created->metaObject()->className(), "LarvoxLCModuleExt");
    }

    // The notes are joined with CRLF; splitting on it gives 18 lines, the first and the last
    // empty.
    const QStringList lines = plugin->releaseNotes().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 18);
    QCOMPARE(lines.at(0), QString());
    QCOMPARE(lines.at(1), QStringLiteral("LARVOX Linecard plugin release notes"));
    QCOMPARE(lines.at(2), QStringLiteral("   1.0.13   Changed name for SystemType 1."));
    QCOMPARE(lines.at(9), QStringLiteral("    1.0.6   Adjusted input readout calculation."));
    QCOMPARE(lines.at(15), QStringLiteral("    1.0.0   Initial release."));
    QCOMPARE(lines.at(16), QString(79, QLatin1Char('-')));
    QCOMPARE(lines.at(17), QString());
}

void TestLarvoxLC::readyWithTheParameterSets()
{
    QVERIFY(start());
    MainView* v = view(kPulsed);
    QVERIFY(v);
    // 0xD0: 10.00 dBm of -10.00 to 23.00 on the power slider (dBm first).
    auto* power = widgetNamed<ComboSlider>(v, "powerSlider");
    QVERIFY(power);
    // Index 0 is dBm, the unit a fresh installation starts with.
    QCOMPARE(power->unitIndex(), 0);
    // Polled because the set-point arrives with the parameter reads and not at the moment the card
    // becomes ready.
    QTRY_COMPARE(power->value(), 10.0);
    // 0x54: stage 2, 800 mA of 0 to 1500.
    auto* stage2 = widgetNamed<ComboSlider>(v, "currentSlider");
    QVERIFY(stage2);
    QCOMPARE(stage2->value(), 800.0);
    // The tiny header tells the pulsed card.
    QCOMPARE(v->tinyHeaderLabel()->text(), QStringLiteral("Melqui\nPulsed LARVOX"));
    QCOMPARE(view(kCard)->tinyHeaderLabel()->text(), QStringLiteral("Melqui\nLARVOX"));
    // The large header shows the bus address.
    QCOMPARE(v->headerLabel()->text(), QStringLiteral("5"));

    // An empty user text shows the default, kept on the bus device and never written.
    DeviceData* item = fixture->deviceItem(kPort, kPulsed);
    // Column 118 holds the same user text that readingsCellsAndLamps later sets through register
    // 0x8D.
    QTRY_COMPARE(ext(kPulsed)->extColumnData(118, Qt::DisplayRole).toString(), QStringLiteral("LARVOX"));
    QCOMPARE(widgetNamed<LineEdit>(v, "userText")->text(), QStringLiteral("LARVOX"));
    QCOMPARE(item->deviceKVDevice()->deviceUserArea(), QStringLiteral("LARVOX"));
    QVERIFY(fixture->writes(kPort, kPulsed, 0x8D).isEmpty());
    QVERIFY(ext(kPulsed)->extGetMessages().isEmpty());
    // Neither card receives any write during start-up.
    QVERIFY(fixture->allWrites(kPort).isEmpty());
}

void TestLarvoxLC::failingParameterSetAddsALineEachTick()
{
    // Built here so the NACK on 0xD0 is in place before the first connect; start then reuses this
    // fixture.
    fixture = std::make_unique<PluginFixture>(QStringLiteral(LARVOXLC_PLUGIN_FILE));
    QVERIFY(fixture->addSimulatedBus(kPort, QStringLiteral("larvox-linecard.json")));
    fixture->simDevice(kPort, kCard)->setBehaviour(0xD0, SimBehaviour::nack());
    // false because waiting for both cards would time out: the card at address 3 is meant never to
    // get ready.
    QVERIFY(start(false));
    // The pulsed card is unaffected by the failure and must still get ready.
    QVERIFY(QTest::qWaitFor([this] { return ready(kPulsed); }, HALVIO_TEST_WAIT_MS));
    // Every tick retries from 0x52 and stops at 0xD0, one line each time.
    QTRY_VERIFY(ext(kCard)->extGetMessages().size() >= 3);
    // Every line names 0xD0, so no retry ever gets past that register.
    for (const QString& line : ext(kCard)->extGetMessages())
        QVERIFY2(line.contains(QLatin1String("Error reading reg. 0xD0 - ")), qPrintable(line));
    QVERIFY(!ext(kCard)->extIsReady());
    QVERIFY(!ext(kCard)->extMainControl->isEnabled());
}

void TestLarvoxLC::firmware100KeepsTheModePageLocked()
{
    fixture = std::make_unique<PluginFixture>(QStringLiteral(LARVOXLC_PLUGIN_FILE));
    QVERIFY(fixture->addSimulatedBus(kPort, QStringLiteral("larvox-linecard.json")));
    // The card at address 3 gets firmware text 1.00 after two leading bytes, and every
    // configuration bit in 0xB2 is set.
    fixture->simDevice(kPort, kCard)->setRegister(0x64, QByteArray::fromHex("6400") + "1.00");
    fixture->simDevice(kPort, kCard)->setRegister(0xB2, hexBytes("FFFF"));
    QVERIFY(start());
    // A fixed wait rather than polling, because the check is that access stays locked, which
    // polling cannot prove.
    QTest::qWait(1500);
    // Page 1 stays locked even with all configuration bits set, while page 2 stays open.
    QVERIFY(!view(kCard)->getSettingsPageAccess(1));
    QVERIFY(view(kCard)->getSettingsPageAccess(2));
    // Firmware 1.01 with bits 3 and 15 opens it.
    QVERIFY(view(kPulsed)->getSettingsPageAccess(1));
}

void TestLarvoxLC::controlAccess_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("setup");
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<bool>("pageOpen");
    QTest::addColumn<bool>("powerSlider");
    QTest::addColumn<bool>("stage1");
    QTest::addColumn<bool>("stage2");
    // The first setup byte is the index the mode box must show; going by the row names, 01 is
    // current mode and 00 power mode.
    QTest::newRow("card, current mode") << int(kCard) << hexBytes("0100") << hexBytes("0880") << true << false
                                        << false << false;
    QTest::newRow("card, bit 15 clear") << int(kCard) << hexBytes("0000") << hexBytes("0800") << false << true
                                        << false << false;
    QTest::newRow("pulsed, current, bits 0 1 3") << int(kPulsed) << hexBytes("0100") << hexBytes("0B00") << false
                                                 << false << true << true;
    QTest::newRow("pulsed, current, bit 3 clear") << int(kPulsed) << hexBytes("0100") << hexBytes("0380") << false
                                                  << false << false << false;
    QTest::newRow("pulsed, power, bit 15 clear") << int(kPulsed) << hexBytes("0000") << hexBytes("0B00") << false
                                                 << false << false << false;
    // Among the pulsed rows, only power mode with bit 15 opens page 1 and shows the power slider.
    QTest::newRow("pulsed, power, bit 15") << int(kPulsed) << hexBytes("0000") << hexBytes("0B80") << true << true
                                           << false << false;
}

void TestLarvoxLC::controlAccess()
{
    QFETCH(int, address);
    QFETCH(QByteArray, setup);
    QFETCH(QByteArray, config);
    QFETCH(bool, pageOpen);
    QFETCH(bool, powerSlider);
    QFETCH(bool, stage1);
    QFETCH(bool, stage2);
    // The registers are changed after start, so the views must follow a later read and not just
    // the start-up values.
    QVERIFY(start());
    SimDevice* sim = fixture->simDevice(kPort, quint8(address));
    sim->setRegister(0x31, setup);
    sim->setRegister(0xB2, config);
    MainView* v = view(quint8(address));
    auto* mode = widgetNamed<ComboBox>(v, "modeBox");
    // The mode box follows the first setup byte, 0 or 1 in these rows.
    QTRY_COMPARE(mode->currentIndex(), int(setup.at(0)));
    // Every check polls, since a register change reaches the view only with a later read.
    QTRY_COMPARE(v->getSettingsPageAccess(1), pageOpen);
    QTRY_COMPARE(shown(v, "powerSlider"), powerSlider);
    QTRY_COMPARE(shown(v, "currentSliderSt1"), stage1);
    QTRY_COMPARE(shown(v, "currentSlider"), stage2);
}

void TestLarvoxLC::writes_data()
{
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("reg");
    QTest::addColumn<QByteArray>("written");
    // -1.125 dBm is written as 90 FF, low byte first: a signed -112 in hundredths, which is -112.5
    // rounded up.
    QTest::newRow("dBm, halves up") << QByteArray("powerDbmChanged") << -1.125 << 0xA0 << hexBytes("90FF");
    // 12.25 mW gives 7B 00, 123 in tenths, which is 122.5 rounded up.
    QTest::newRow("mW, halves up") << QByteArray("powerMwChanged") << 12.25 << 0x22 << hexBytes("7B00");
    // 249.5 mA gives FA 00, that is 250.
    QTest::newRow("stage 1") << QByteArray("currentmAChangedSt1") << 249.5 << 0x20 << hexBytes("FA00");
    // 1200 mA gives B0 04, low byte first.
    QTest::newRow("stage 2") << QByteArray("currentmAChanged") << 1200.0 << 0x24 << hexBytes("B004");
}

void TestLarvoxLC::writes()
{
    QFETCH(QByteArray, signal);
    QFETCH(double, value);
    QFETCH(int, reg);
    QFETCH(QByteArray, written);
    QVERIFY(start());
    // Start-up frames are dropped so the comparison sees only the write caused by this signal.
    fixture->clearFrames();
    // The view's signal is emitted by name with one double; a misspelt name makes invokeMethod
    // return false.
    QVERIFY(QMetaObject::invokeMethod(view(kPulsed), signal.constData(), Q_ARG(double, value)));
    // Exactly one frame to the register is expected; a repeated or split write also fails.
    QTRY_COMPARE(fixture->writes(kPort, kPulsed, quint8(reg)), QList<QByteArray>{written});
}

void TestLarvoxLC::readingsCellsAndLamps()
{
    QVERIFY(start());
    DHExtension* e = ext(kCard);
    MainView* v = view(kCard);
    SimDevice* sim = fixture->simDevice(kPort, kCard);
    // Values from the simulated defaults: cell 106 shows two decimals, while the inputReadout
    // label shows the same reading with one.
    QTRY_COMPARE(e->extColumnData(106, Qt::DisplayRole).toString(), QStringLiteral("12.50 mW"));
    QCOMPARE(e->extColumnData(106, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight));
    // Column 117 shows the temperature with a degree sign.
    QTRY_COMPARE(e->extColumnData(117, Qt::DisplayRole).toString(), QStringLiteral("23.4 \u00B0C"));
    QTRY_COMPARE(labelNamedText(v, "inputReadout"), QStringLiteral("12.5 mW"));

    // 38 FF, low byte first, is -200, shown as -2.00 dBm both in cell 110 and as the first entry
    // of the output readout box.
    sim->setRegister(0x90, hexBytes("38FF"));
    QTRY_COMPARE(e->extColumnData(110, Qt::DisplayRole).toString(), QStringLiteral("-2.00 dBm"));
    QCOMPARE(widgetNamed<ComboBox>(v, "outputReadout")->itemText(0), QStringLiteral("-2.00 dBm"));

    // 10 01 11 01: emission red, status green, interlock orange, power green.
    sim->setRegister(0x6A, hexBytes("9D"));
    // Columns 115, 104, 116 and 105 take the four bit pairs in the order the comment above lists
    // them.
    QTRY_COMPARE(lampColor(e, 115), QColor::fromRgba(DHIndicator::Red));
    QCOMPARE(lampColor(e, 104), QColor::fromRgba(DHIndicator::Green));
    QCOMPARE(lampColor(e, 116), QColor::fromRgba(DHIndicator::Orange));
    QCOMPARE(lampColor(e, 105), QColor::fromRgba(DHIndicator::Green));

    const QString longText = QStringLiteral("Line card in rack 12, slot 4");
    // Stored with its terminating zero, as it is written to the register.
    sim->setRegister(0x8D, longText.toLatin1() + QByteArray(1, '\0'));
    // The tool tip keeps all 28 characters; the cell itself shows only the first 20.
    QTRY_COMPARE(e->extColumnData(118, Qt::ToolTipRole).toString(), longText);
    QCOMPARE(e->extColumnData(118, Qt::DisplayRole).toString(), longText.left(20));
}

void TestLarvoxLC::errorTexts()
{
    QVERIFY(start());
    struct Case
    {
        const char* code;
        QString atCard;
        QString atPulsed;
    };
    // Each code is two bytes, an error number and then an address. 07 at 05 gives its text only on
    // the card at address 5, and 42 (66) at 03 only on the card at address 3; elsewhere the
    // address and the number are shown. Number 1 at address 0 shows only the number on both cards,
    // and number 0 clears the text.
    const Case cases[] = {
        {"0705", QStringLiteral("Error on address 5\nError code 7"), QStringLiteral("Temperature out off range.")},
        {"0005", QString(), QString()},
        {"0100", QStringLiteral("Error code 1"), QStringLiteral("Error code 1")},
        {"4203", QStringLiteral("Stage2 high current."), QStringLiteral("Error on address 3\nError code 66")},
    };
    for (const Case& c : cases) {
        // Both cards get the same code, so each case checks the own-address and the
        // foreign-address text at once.
        fixture->simDevice(kPort, kCard)->setRegister(0x67, hexBytes(c.code));
        fixture->simDevice(kPort, kPulsed)->setRegister(0x67, hexBytes(c.code));
        QTRY_COMPARE(labelNamedText(view(kCard), "statusText"), c.atCard);
        QTRY_COMPARE(labelNamedText(view(kPulsed), "statusText"), c.atPulsed);
    }
}

void TestLarvoxLC::emissionFollowsTheRequest()
{
    QVERIFY(start());
    // The emission panel is reached through the view; a widget of any other type fails the cast.
    auto* panel = qobject_cast<RemoteControl*>(view(kCard)->remoteControlWidget());
    QVERIFY(panel);
    // Start-up frames are dropped so only the two emission writes are compared.
    fixture->clearFrames();
    // Off while off writes 0, never 1; on writes 1.
    QVERIFY(QMetaObject::invokeMethod(panel, "emissionChangedByRC", Q_ARG(bool, false)));
    QTRY_COMPARE(fixture->writes(kPort, kCard, 0x30), QList<QByteArray>{hexBytes("00")});
    QVERIFY(QMetaObject::invokeMethod(panel, "emissionChangedByRC", Q_ARG(bool, true)));
    // The earlier 00 is still recorded, so register 0x30 must have received exactly one 00
    // followed by one 01.
    QTRY_COMPARE(fixture->writes(kPort, kCard, 0x30), (QList<QByteArray>{hexBytes("00"), hexBytes("01")}));
    // The card's LED follows: the Emission lamp turns red.
    QTRY_COMPARE(lampColor(ext(kCard), 115), QColor::fromRgba(DHIndicator::Red));
}

void TestLarvoxLC::viewOptionsAreShared()
{
    QVERIFY(start());
    MainView* card = view(kCard);
    MainView* pulsed = view(kPulsed);
    // A fresh installation hides both panels.
    QVERIFY(!shown(card, "moduleInfoPanel"));
    QVERIFY(!shown(pulsed, "measurementsPanel"));
    QVERIFY(!widgetNamed<QCheckBox>(pulsed, "moduleInfoBox")->isChecked());

    // mW on one slider switches the other view's slider, which shows its own mW set-point.
    PluginFixture::pick(unitChooser(widgetNamed<ComboSlider>(card, "powerSlider")), 1);
    auto* pulsedSlider = widgetNamed<ComboSlider>(pulsed, "powerSlider");
    QTRY_COMPARE(pulsedSlider->unitIndex(), 1);
    QCOMPARE(pulsedSlider->value(), 10.0);

    // The check box is in the pulsed view, while the panel it controls is checked in the card's
    // view.
    widgetNamed<QCheckBox>(pulsed, "moduleInfoBox")->setChecked(true);
    // Not polled: the option reaches the other view synchronously.
    QVERIFY(shown(card, "moduleInfoPanel"));

    // A page chosen in one view is shown in the other.
    emit card->pageChooser()->itemSelected(2);
    QCOMPARE(pulsed->pageStack()->currentIndex(), 2);

    // Saved when the tree lets the synchroniser go, read back after the next connect; the page
    // is not sent to new views.
    QVERIFY(fixture->disconnectAll());
    // start reuses the same fixture, so this connect reads back what the disconnect saved.
    QVERIFY(start());
    QCOMPARE(widgetNamed<ComboSlider>(view(kCard), "powerSlider")->unitIndex(), 1);
    QVERIFY(shown(view(kPulsed), "moduleInfoPanel"));
    QCOMPARE(view(kPulsed)->pageStack()->currentIndex(), 0);
}

QTEST_MAIN(TestLarvoxLC)
#include "tst_larvoxlc.moc"
