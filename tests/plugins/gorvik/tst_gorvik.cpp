// The Gorvik laser end to end: the built plug-in against its simulated device set (main board
// at 1, seed at 2, booster at 3, Ethernet-to-serial module at 4, listed last). Factory, module
// search and start-up reads, status texts, what the view and the operating panel write, and the
// kept view options.
#include "button.h"
#include "combobox.h"
#include "comboslider.h"
#include "combosliderunit.h"
#include "devicedata.h"
#include "devicehandler.h"
#include "dhextension.h"
#include "indicator.h"
#include "kvhandler.h"
#include "lineeditnumber.h"
#include "mainview.h"
#include "marvoplugininterface.h"
#include "pluginfixture.h"
#include "remotecontrol.h"
#include "simbus.h"
#include "simdevice.h"
#include "simframerecord.h"
#include "viewdriver.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPluginLoader>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Name under which the simulated bus is registered; the fixture finds extensions, views and
// recorded frames by this name together with a device address.
const QString kPort = QStringLiteral("Gorvik");
// Bus address of the main board: the extension and view are looked up here, and most expected
// writes go to this address.
constexpr quint8 kBoard = 1;
// Address of the booster, whose place in the selector chain and whose registers 0xE2 and 0xB7 are
// checked.
constexpr quint8 kBooster = 3;

} // namespace

// Each private slot is one Qt test, and the _data slots supply its table rows. The plug-in is
// loaded once in initTestCase. A new PluginFixture is built by the tests that need a device set,
// either through start() or directly. It is destroyed in cleanup(), and init() clears stored
// settings so one test's options cannot shape another's start.
class TestGorvik : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void factoryCreatesByExactIdentifier_data();
    void factoryCreatesByExactIdentifier();
    void readyWithTheModulesUnderTheBoard();
    void withoutTheEthernetModuleItNeverBecomesReady();
    void moduleListLayouts_data();
    void moduleListLayouts();
    void reducedBoosterMaximumIsSafeMode();
    void errorCodeTexts_data();
    void errorCodeTexts();
    void interlockTexts_data();
    void interlockTexts();
    void viewActionsBecomeExactWrites_data();
    void viewActionsBecomeExactWrites();
    void panelSetsEmissionAndNeverToggles();
    void interlockResetClearsTheErrorCodeFirst();
    void clockIsSetToTheComputerClock();
    void operatingModeKeepsTheOtherSetupBits();
    void pulsePickerMovesTheNimDelay();
    void networkSettingsWriteOnlyOverASerialPort_data();
    void networkSettingsWriteOnlyOverASerialPort();
    void viewOptionsSurviveARestart();

private:
    // prepare edits the simulated devices after they exist but before connecting. With waitReady
    // false, start() returns right after connecting, so a test can watch a start-up that is not
    // meant to finish.
    bool start(const std::function<void(SimBus*)>& prepare = {}, bool waitReady = true);
    // Null until the fixture has created the board's extension, which is why the waits check it
    // before any call.
    DHExtension* ext() const { return fixture->extension(kPort, kBoard); }
    MainView* view() const { return fixture->view(kPort, kBoard); }

    // Kept as a member so the loaded library and its instance stay alive for every test.
    QPluginLoader loader;
    // Set in initTestCase; if loading or the cast fails, initTestCase fails and Qt Test runs none
    // of the tests.
    MarvoPluginInterface* plugin = nullptr;
    // Replaced by each start() and reset in cleanup(); resetting it tears down the connection and
    // its views.
    std::unique_ptr<PluginFixture> fixture;
};

void TestGorvik::initTestCase()
{
    // Settings are isolated once for the whole run; init() only empties them between tests.
    PluginFixture::isolateSettings();
    // GORVIK_PLUGIN_FILE is a build macro naming the built library. instance() loads it and
    // returns its root object, or null with the reason in errorString().
    loader.setFileName(QStringLiteral(GORVIK_PLUGIN_FILE));
    QObject* instance = loader.instance();
    QVERIFY2(instance, qPrintable(loader.errorString()));
    // qobject_cast yields null if the root object lacks the interface, so the run stops here
    // instead of crashing inside a test.
    plugin = qobject_cast<MarvoPluginInterface*>(instance);
    QVERIFY(plugin);
}

void TestGorvik::init()
{
    // Emptied before every test, so the view checkbox stored in viewOptionsSurviveARestart cannot
    // leak into other tests.
    PluginFixture::clearSettings();
}

void TestGorvik::cleanup()
{
    // The warnings are copied before the reset destroys the fixture that holds them. Checking them
    // afterwards means a failing QVERIFY still leaves no fixture alive for the next test.
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

bool TestGorvik::start(const std::function<void(SimBus*)>& prepare, bool waitReady)
{
    // Every call builds a fresh fixture; assigning it destroys any earlier one.
    fixture = std::make_unique<PluginFixture>(QStringLiteral(GORVIK_PLUGIN_FILE));
    // A null bus makes start() return false before anything is connected.
    SimBus* bus = fixture->addSimulatedBus(kPort, QStringLiteral("gorvik.json"));
    if (!bus)
        return false;
    // Runs before connectAll, so any register it sets is what the plug-in reads during start-up.
    if (prepare)
        prepare(bus);
    // A laser that never becomes ready holds the start-up only briefly.
    fixture->deviceHandler()->setWaitLimits(-1, 3000, 2000);
    // A failed connection is logged and returned as false, which callers turn into a QVERIFY
    // failure.
    if (!fixture->connectAll()) {
        qWarning("not connected");
        return false;
    }
    if (!waitReady)
        return true;
    // Ready means three things hold together: the extension exists, reports ready, and has its
    // main control enabled. This is polled for up to 20 seconds.
    if (QTest::qWaitFor([this] { return ext() && ext()->extIsReady() && ext()->extMainControl->isEnabled(); },
                        20000))
        return true;
    // On time-out the extension's messages are logged, showing where start-up stalled.
    qWarning("not ready: %s", ext() ? qPrintable(ext()->extGetMessages().join(QLatin1Char('\n'))) : "no extension");
    return false;
}

void TestGorvik::factoryCreatesByExactIdentifier_data()
{
    // The identifier the plug-in must accept, built from a number, the extension name and the
    // library file name.
    const QString own =
        descriptorIdentifier(3, QStringLiteral("Vantor GORVIK Extension"), QStringLiteral("GorvikPlugin.dll"));
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("creates");
    QTest::newRow("own") << own << true;
    // Matching is case sensitive: the same identifier in lower case must create nothing.
    QTest::newRow("lower case") << own.toLower() << false;
    // Another extension's identifier, which must be refused.
    QTest::newRow("the G3's") << descriptorIdentifier(3, QStringLiteral("Talvex G3 Extension"),
                                              QStringLiteral("TalvexG3Plugin.dll"))
                              << false;
    // An empty identifier creates nothing.
    QTest::newRow("empty") << QString() << false;
}

void TestGorvik::factoryCreatesByExactIdentifier()
{
    QFETCH(QString, id);
    QFETCH(bool, creates);
    // Checked in every row: exactly one extension is offered, for device type 0x88 with sysType 0.
    const QList<DHExtensionId> ids = plugin->extensionIds();
    QCOMPARE(ids.size(), 1);
    QCOMPARE(ids.first().name, QStringLiteral("Vantor GORVIK Extension"));
    QCOMPARE(ids.first().version, QStringLiteral("1.3.14.1700"));
    QCOMPARE(ids.first().deviceTypes.size(), 1);
    QCOMPARE(ids.first().deviceTypes.first().deviceType, quint16(0x88));
    QCOMPARE(ids.first().deviceTypes.first().sysType, quint8(0));

    // Every context pointer is null, so only the identifier decides; a refused identifier yields
    // null. The unique_ptr deletes any extension that was created.
    std::unique_ptr<DHExtension> created(
        plugin->createExtension(id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    QCOMPARE(bool(created), creates);
    if (created)
        QCOMPARE(created->metaObject()->className(), "GorvikExt");

    // The first line of the release notes is a header; the second begins with the first three
    // parts of the version checked above.
    const QStringList notes = plugin->releaseNotes().split(QLatin1Char('\n'));
    QCOMPARE(notes.at(0), QStringLiteral("GORVIK plugin release notes"));
    QVERIFY(notes.at(1).trimmed().startsWith(QStringLiteral("1.3.14 ")));
}

void TestGorvik::readyWithTheModulesUnderTheBoard()
{
    // start() waits for ready, so the module tree and the view are complete from here on.
    QVERIFY(start());
    // Every listed module hangs under the board, the Ethernet module listed last included.
    for (quint8 address : {2, 3, 4})
        QCOMPARE(fixture->deviceItem(kPort, address)->dhParent(SelectorChain),
                 static_cast<DHDataItem*>(fixture->deviceItem(kPort, kBoard)));
    QVERIFY2(ext()->extGetMessages().isEmpty(), qPrintable(ext()->extGetMessages().join(QLatin1Char('\n'))));

    // Seed rate 40 MHz and largest divider 4: four rate steps and dividers 1-4.
    const auto units = widgetNamed<ComboSlider>(view(), "repRateSlider")->findChildren<ComboSliderUnit*>();
    QCOMPARE(units.size(), 2);
    const QList<double> rates = units.at(0)->stepList();
    // The rates are the seed rate divided by 4, 3, 2 and 1: 40/4 = 10, 40/3 ≈ 13.333, 40/2 = 20
    // and 40/1 = 40, in ascending order.
    QCOMPARE(rates.size(), 4);
    QCOMPARE(rates.at(0), 10.0);
    // 40/3 has no exact binary value, so it is compared within a tolerance.
    QVERIFY(qAbs(rates.at(1) - 13.333) < 0.001);
    QCOMPARE(rates.at(2), 20.0);
    QCOMPARE(rates.at(3), 40.0);
    QCOMPARE(units.at(1)->stepList(), (QList<double>{1, 2, 3, 4}));
    QCOMPARE(units.at(0)->minValue(), 10.0);
    QCOMPARE(units.at(0)->maxValue(), 40.0);
    // Divider 2 of 40 MHz; the empty user text reads as the product's name.
    QTRY_COMPARE(widgetNamed<ComboSlider>(view(), "repRateSlider")->value(), 20.0);
    QTRY_COMPARE(widgetNamed<QWidget>(view(), "userTextField")->property("text").toString(),
                 QStringLiteral("VN GORVIK"));
}

void TestGorvik::withoutTheEthernetModuleItNeverBecomesReady()
{
    // The board's module list in 0x79 loses its final 0x81 entry before connecting. Start-up is
    // not expected to finish, so the test does not wait for ready.
    QVERIFY(start([](SimBus* bus) { bus->device(kBoard)->setRegister(0x79, hexBytes("88626A00")); }, false));
    QTRY_VERIFY(ext());
    QVERIFY(!ext()->extIsReady());
    // From here every readiness change is recorded; all of them must be false until the list is
    // restored.
    QSignalSpy readiness(ext(), &DHExtension::sigExtReadyChanged);
    // Every start-up turn reports the missing bridge (after the line's time stamp). Other lines,
    // such as a read that timed out on a busy machine, may come between them.
    const QString expected = QStringLiteral("Unable to detect the \"EthernetToSerial\" module 0x0081");
    // Counts message lines that equal the expected text once their first nine characters are
    // dropped.
    const auto missingBridgeLines = [&] {
        int n = 0;
        for (const QString& line : ext()->extGetMessages())
            n += line.mid(9) == expected;
        return n;
    };
    // Two matching lines prove that the search repeats rather than reporting once.
    QTRY_VERIFY2_WITH_TIMEOUT(missingBridgeLines() >= 2, qPrintable(ext()->extGetMessages().join(QLatin1Char('\n'))),
                              HALVIO_TEST_WAIT_MS);
    QVERIFY(!ext()->extIsReady());
    // qAsConst lets the spy be iterated without detaching its list.
    for (const QList<QVariant>& change : qAsConst(readiness))
        QVERIFY(!change.at(0).toBool());
    // Seed and booster are attached meanwhile.
    QCOMPARE(fixture->deviceItem(kPort, kBooster)->dhParent(SelectorChain),
             static_cast<DHDataItem*>(fixture->deviceItem(kPort, kBoard)));

    // Restoring the 0x81 entry on the running board lets a later start-up turn find the module, so
    // readiness follows without reconnecting.
    fixture->simDevice(kPort, kBoard)->setRegister(0x79, hexBytes("88626A81"));
    QTRY_VERIFY_WITH_TIMEOUT(ext()->extIsReady(), HALVIO_TEST_WAIT_MS);
}

void TestGorvik::moduleListLayouts_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QByteArray>("continuation");
    QTest::addColumn<bool>("ready");

    // Little-endian 16-bit entries with each module in the low byte: 0x0088, 0x0062, 0x006A,
    // 0x0081.
    const QByteArray words = hexBytes("880062006A008100");
    // Padded with zeros to 40 bytes; being longer than 32 bytes, the list is read as words.
    QTest::newRow("16-bit entries above 32 bytes") << words.leftJustified(40, '\0') << QByteArray() << true;
    // 33 bytes, one above 32, already counts as the word layout.
    QTest::newRow("33 bytes are words too") << words.leftJustified(33, '\0') << QByteArray() << true;
    // A full list of 120 words continues in 0x7A at 121: the Ethernet module is listed there.
    const QByteArray full = hexBytes("880062006A00").leftJustified(240, '\0');
    QTest::newRow("240 bytes continued in 0x7A") << full << hexBytes("8100") << true;
    // 238 bytes are 119 words, so the list is not full and 0x7A is not read; the module stays
    // missing and ready never comes.
    QTest::newRow("238 bytes are not continued") << full.left(238) << hexBytes("8100") << false;
}

void TestGorvik::moduleListLayouts()
{
    QFETCH(QByteArray, list);
    QFETCH(QByteArray, continuation);
    QFETCH(bool, ready);

    // The lambda captures by reference, which holds because start() calls it before returning.
    QVERIFY(start([&](SimBus* bus) {
        bus->device(kBoard)->setRegister(0x79, list);
        if (!continuation.isEmpty())
            bus->device(kBoard)->setRegister(0x7A, continuation);
    }, false));
    if (ready) {
        QTRY_VERIFY(ext() && ext()->extIsReady());
        QCOMPARE(fixture->deviceItem(kPort, kBooster)->dhParent(SelectorChain),
                 static_cast<DHDataItem*>(fixture->deviceItem(kPort, kBoard)));
    } else {
        // Waits until at least two messages have been reported before confirming that the
        // extension is still not ready.
        QTRY_VERIFY(ext() && ext()->extGetMessages().size() >= 2);
        QVERIFY(!ext()->extIsReady());
    }
    // 0x7A is asked for only after a full list.
    bool continued = false;
    // Scans every recorded frame for one the board handled on register 0x7A.
    for (const SimFrameRecord& frame : fixture->bus(kPort)->frames())
        continued = continued || (frame.handledBy == kBoard && frame.registerId == 0x7A);
    // Only the full 240-byte row may have asked for the continuation.
    QCOMPARE(continued, list.size() == 240);
}

void TestGorvik::reducedBoosterMaximumIsSafeMode()
{
    // The set's interlock waits for its reset, and its text replaces the start-up's safe-mode
    // text whenever the interlock's first read comes after the booster's limits (a loaded machine
    // can turn the order round within a moment): the texts the extension sent are checked.
    std::unique_ptr<QSignalSpy> statusTexts;
    QVERIFY(start([&](SimBus* bus) {
        // The booster's 0xE2 is given a lowered maximum, which the extension must report as safe
        // mode.
        bus->device(kBooster)->setRegister(0xE2, hexBytes("000000000000E7030000"));
        fixture->whenExtensionExists(kPort, kBoard, [&statusTexts](DHExtension* e) {
            statusTexts = std::make_unique<QSignalSpy>(e, SIGNAL(setStatusText(QString)));
        });
    }));
    QVERIFY(statusTexts);
    // Any text ever sent counts, since a later interlock text may overwrite the safe-mode one.
    QTRY_VERIFY(std::any_of(statusTexts->cbegin(), statusTexts->cend(), [](const QList<QVariant>& texts) {
        return texts.value(0).toString() == QLatin1String("Safe mode...");
    }));
    // The reset button stays visible while safe mode holds.
    QVERIFY(!widgetNamed<Button>(view(), "statusResetButton")->isHidden());

    // The reset goes to the booster's 0xB7 and hides the button.
    fixture->clearFrames();
    // resetClicked is reached through the meta-object by name, so it must remain a slot or
    // invokable.
    QMetaObject::invokeMethod(ext(), "resetClicked");
    // Exactly one write is expected: 0x00 to the booster's 0xB7.
    QTRY_COMPARE(fixture->writes(kPort, kBooster, 0xB7), QList<QByteArray>{hexBytes("00")});
    QVERIFY(widgetNamed<Button>(view(), "statusResetButton")->isHidden());
}

void TestGorvik::errorCodeTexts_data()
{
    QTest::addColumn<int>("boardAddress");
    QTest::addColumn<QByteArray>("errorCode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("lamp");

    // 0x0305: the module at 3 reports error 5; at 3 it is the board's own watchdog time-out.
    QTest::newRow("0x0305 at 3") << 3 << hexBytes("0503") << "Watchdog timeout." << 0xFFFF0000u;
    // The same code with the board at 5: address 3 is another module, so the generic text names
    // the address and the code.
    QTest::newRow("0x0305 at 5") << 5 << hexBytes("0503") << "Error on address 3\nError code 5" << 0xFFFF0000u;
    // 0x0002 from the board at its usual address.
    QTest::newRow("0x0002") << 1 << hexBytes("0200") << "Interlock opened while emission on." << 0xFFFF0000u;
}

void TestGorvik::errorCodeTexts()
{
    QFETCH(int, boardAddress);
    QFETCH(QByteArray, errorCode);
    QFETCH(QString, text);
    QFETCH(quint32, lamp);

    // Captured by value, so the lambda does not depend on the loop's locals.
    const quint8 board = quint8(boardAddress);
    QVERIFY(start([board](SimBus* bus) {
        auto main = bus->device(kBoard);
        if (board == 3) {
            // Board and booster change places; the list follows.
            bus->device(kBooster)->setAddress(kBoard);
            main->setRegister(0x79, hexBytes("6A628881"));
        }
        main->setAddress(board);
        main->setRegister(0x32, hexBytes("0200"));
    }, false));
    // The extension is looked up at the board's new address.
    QTRY_VERIFY(fixture->extension(kPort, board) && fixture->extension(kPort, board)->extIsReady());
    MainView* v = fixture->view(kPort, board);
    // The error code is set on the running board; the view must pick it up on a later read.
    fixture->simDevice(kPort, board)->setRegister(0x67, errorCode);
    QTRY_COMPARE(labelNamedText(v, "statusText"), text);
    QTRY_COMPARE(widgetNamed<Indicator>(v, "statusIndicator")->color(), Indicator::Color(lamp));
}

void TestGorvik::interlockTexts_data()
{
    QTest::addColumn<QByteArray>("interlock");
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("lamp");

    // The bytes are low byte first; each row name is the resulting 16-bit value.
    QTest::newRow("0xFF07") << hexBytes("07FF") << "Interlock: Relay contact failure" << 0xFFFF0000u;
    QTest::newRow("0x0102") << hexBytes("0201") << "Interlock: Off" << 0xFFFF0000u;
    // A value without its own text falls back to the register name and the value in hex.
    QTest::newRow("0x0003") << hexBytes("0300") << "iLockStatus: 0x0003" << 0xFFFF0000u;
    // Only this state has its own lamp colour, and only this state shows the reset button.
    QTest::newRow("0x0001") << hexBytes("0100") << "Interlock: Waiting for reset<br>(Click to reset)" << 0xFFF58B2Eu;
}

void TestGorvik::interlockTexts()
{
    QFETCH(QByteArray, interlock);
    QFETCH(QString, text);
    QFETCH(quint32, lamp);

    // The interlock register is set before connecting; start() then waits for ready.
    QVERIFY(start([&](SimBus* bus) { bus->device(kBoard)->setRegister(0x32, interlock); }));
    QTRY_COMPARE(labelNamedText(view(), "statusText"), text);
    QTRY_COMPARE(widgetNamed<Indicator>(view(), "interlockIndicator")->color(), Indicator::Color(lamp));
    // The reset button must be visible exactly when the lamp shows the waiting-for-reset colour.
    QCOMPARE(!widgetNamed<Button>(view(), "interlockResetButton")->isHidden(), lamp == 0xFFF58B2Eu);
}

void TestGorvik::viewActionsBecomeExactWrites_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("registerId");
    QTest::addColumn<QByteArray>("bytes");

    // Slider entries (number field confirmed with Return), chooser picks (value = index) and
    // number fields; an empty byte row means nothing may be written.
    QTest::newRow("power 42.5 %") << "powerSlider" << 42.5 << 1 << 0x37 << hexBytes("a901");
    // 16 MHz is not one of the steps of a 40 MHz seed; the row expects the word 3 in 0x34.
    QTest::newRow("rate 16 MHz at base 40") << "repRateSlider" << 16.0 << 1 << 0x34 << hexBytes("0300");
    QTest::newRow("NIM 100 ps") << "nimDelaySlider" << 100.0 << 1 << 0x3A << hexBytes("0c00");
    QTest::newRow("watchdog on") << "watchdogChooser" << 1.0 << 1 << 0x36 << hexBytes("05");
    // Entering 12.9 writes 12 (0x0C): the fraction is dropped.
    QTest::newRow("watchdog timeout 12") << "watchdogTimeout" << 12.9 << 1 << 0x36 << hexBytes("0c");
    // 300 is refused, so nothing may be written for it.
    QTest::newRow("watchdog timeout 300 refused") << "watchdogTimeout" << 300.0 << 1 << 0x36 << QByteArray();
    // The interval goes to the booster at 3: 250 = 0x00FA, low byte first.
    QTest::newRow("powerlock interval") << "powerlockIntervalSlider" << 250.0 << 3 << 0xBF << hexBytes("fa00");
}

void TestGorvik::viewActionsBecomeExactWrites()
{
    QFETCH(QString, widget);
    QFETCH(double, value);
    QFETCH(int, address);
    QFETCH(int, registerId);
    QFETCH(QByteArray, bytes);

    QVERIFY(start());
    // Start-up traffic is cleared so that only the action's writes count.
    fixture->clearFrames();
    QWidget* target = view()->findChild<QWidget*>(widget);
    QVERIFY2(target, qPrintable(widget));
    // The input method is chosen by widget class; qobject_cast gives null for any other class.
    if (auto* slider = qobject_cast<ComboSlider*>(target)) {
        PluginFixture::enterValue(slider, value);
    } else if (auto* chooser = qobject_cast<ComboBox*>(target)) {
        // For choosers, the row's value is the index to pick.
        PluginFixture::pick(chooser, int(value));
    } else if (auto* field = qobject_cast<LineEditNumber*>(target)) {
        // The field is emptied, the number is typed and Return confirms it; QString::number(12.9)
        // types "12.9".
        field->clear();
        QTest::keyClicks(field, QString::number(value));
        QTest::keyClick(field, Qt::Key_Return);
        // The refused row then expects 0x0C from a following entry of 12. This shows the refused
        // entry wrote nothing while a fitting entry is still accepted.
        if (bytes.isEmpty()) {
            // Refused: the next entry that fits is the only write.
            bytes = hexBytes("0c");
            field->clear();
            QTest::keyClicks(field, QStringLiteral("12"));
            QTest::keyClick(field, Qt::Key_Return);
        }
    } else {
        QFAIL("unknown widget kind");
    }
    QTRY_COMPARE(fixture->writes(kPort, quint8(address), quint8(registerId)), QList<QByteArray>{bytes});
    // Exactly one write on the whole port, so nothing else goes out alongside the change.
    QCOMPARE(fixture->allWrites(kPort).size(), 1);
}

void TestGorvik::panelSetsEmissionAndNeverToggles()
{
    QVERIFY(start());
    // The panel already built into the view.
    auto* panel = qobject_cast<RemoteControl*>(view()->remoteControlWidget());
    QVERIFY(panel);
    fixture->clearFrames();
    // Off while off stays off; on writes 3.
    emit panel->emissionChangedByRC(false);
    QTRY_COMPARE(fixture->writes(kPort, kBoard, 0x30), QList<QByteArray>{hexBytes("00")});
    emit panel->emissionChangedByRC(true);
    QTRY_COMPARE(fixture->writes(kPort, kBoard, 0x30), (QList<QByteArray>{hexBytes("00"), hexBytes("03")}));
    // The panel's emission state follows the read-back.
    QTRY_VERIFY(panel->getEmission());

    // A second panel is connected alike.
    std::unique_ptr<QWidget> second(ext()->extRemoteControl());
    auto* other = qobject_cast<RemoteControl*>(second.get());
    QVERIFY(other);
    // The new panel starts with the current emission state.
    QVERIFY(other->getEmission());
    fixture->clearFrames();
    // 425 from the panel gives the same bytes as a 42.5 % slider entry.
    emit other->powerChangedByRC(425);
    QTRY_COMPARE(fixture->writes(kPort, kBoard, 0x37), QList<QByteArray>{hexBytes("a901")});
}

void TestGorvik::interlockResetClearsTheErrorCodeFirst()
{
    QVERIFY(start());
    // The simulated set starts with its interlock waiting for reset, so the button appears without
    // any preparation.
    QTRY_VERIFY(!widgetNamed<Button>(view(), "interlockResetButton")->isHidden());
    fixture->clearFrames();
    QTest::mouseClick(widgetNamed<Button>(view(), "interlockResetButton"), Qt::LeftButton);
    // allWrites lists "address:register=hex" in sending order: 0x67 is cleared before 0x32
    // receives 01.
    QTRY_COMPARE(fixture->allWrites(kPort), (QStringList{QStringLiteral("1:67=0000"), QStringLiteral("1:32=01")}));
    // The board closes the interlock: the lamp turns green.
    QTRY_COMPARE(widgetNamed<Indicator>(view(), "interlockIndicator")->color(), Indicator::Color(0xFF95D400u));
}

void TestGorvik::clockIsSetToTheComputerClock()
{
    QVERIFY(start());
    // The board's clock (bytes: s, min, h, day, month, year - 2000) on the Clock page.
    QTRY_COMPARE(widgetNamed<QWidget>(view(), "dateField")->property("text").toString(),
                 QStringLiteral("13/07/2026"));
    fixture->clearFrames();
    // Reading the clock before and after the click brackets it, so the written time matches one of
    // the two even if a second rolls over.
    const QDateTime before = QDateTime::currentDateTime();
    QTest::mouseClick(widgetNamed<Button>(view(), "clockSetButton"), Qt::LeftButton);
    const QDateTime after = QDateTime::currentDateTime();
    QTRY_COMPARE(fixture->writes(kPort, kBoard, 0x33).size(), 1);
    // No access word around it: the clock is the only write.
    QCOMPARE(fixture->allWrites(kPort).size(), 1);
    const QByteArray written = fixture->writes(kPort, kBoard, 0x33).first();
    // One byte each, in this order: second, minute, hour, day, month, year minus 2000.
    const auto encode = [](const QDateTime& t) {
        return QByteArray() + char(t.time().second()) + char(t.time().minute()) + char(t.time().hour())
               + char(t.date().day()) + char(t.date().month()) + char(t.date().year() - 2000);
    };
    QVERIFY2(written == encode(before) || written == encode(after), written.toHex().constData());
    // The board's clock runs on from there.
    QTRY_COMPARE(widgetNamed<QWidget>(view(), "dateField")->property("text").toString(),
                 after.date().toString(QStringLiteral("dd/MM/yyyy")));
}

void TestGorvik::operatingModeKeepsTheOtherSetupBits()
{
    // The setup byte 0x31 starts at 0x81.
    QVERIFY(start([](SimBus* bus) { bus->device(kBoard)->setRegister(0x31, hexBytes("81")); }));
    auto* chooser = widgetNamed<ComboBox>(view(), "operatingModeChooser");
    // Nothing goes out before the bits were read (high priority, right after ready).
    QTest::qWait(500);
    fixture->clearFrames();
    // Index 1 writes 0x85, which is 0x81 with bit 0x04 added and the other bits kept.
    PluginFixture::pick(chooser, 1);
    QTRY_COMPARE(fixture->writes(kPort, kBoard, 0x31), QList<QByteArray>{hexBytes("85")});
    // Read back, the external-feedback mode shows with its powerlock panel when chosen.
    QTRY_COMPARE(chooser->currentIndex(), 1);
}

void TestGorvik::pulsePickerMovesTheNimDelay()
{
    QVERIFY(start([](SimBus* bus) {
        // A device of type 0x64 is added at address 5, and 0x64 is inserted into the list before
        // 0x81.
        bus->addDevice(5, 0x64)->addStandardRegisters();
        bus->device(kBoard)->setRegister(0x79, hexBytes("88626A006481"));
        // 0x39 is given a value so that it can be read.
        bus->device(kBoard)->setRegister(0x39, hexBytes("0000"));
    }));
    // With a pulse picker the rate slider shows and the NIM delay lives in 0x39.
    QVERIFY(!widgetNamed<ComboSlider>(view(), "repRateSlider")->isHidden());
    fixture->clearFrames();
    // 100 gives the same word 0x000C as the view test, but it must land in 0x39 while 0x3A gets
    // nothing.
    PluginFixture::enterValue(widgetNamed<ComboSlider>(view(), "nimDelaySlider"), 100);
    QTRY_COMPARE(fixture->writes(kPort, kBoard, 0x39), QList<QByteArray>{hexBytes("0c00")});
    QVERIFY(fixture->writes(kPort, kBoard, 0x3A).isEmpty());
}

void TestGorvik::networkSettingsWriteOnlyOverASerialPort_data()
{
    QTest::addColumn<bool>("serial");
    QTest::newRow("pseudo-terminal") << true;
    QTest::newRow("TCP") << false;
}

void TestGorvik::networkSettingsWriteOnlyOverASerialPort()
{
    QFETCH(bool, serial);

    // Keeps the bus name for the TCP row; the serial row replaces it with the pseudo-terminal's
    // name.
    QString port = kPort;
    if (serial) {
        // This row bypasses start() so that the bus sits on a pseudo-terminal and the connection
        // is a serial port.
        fixture = std::make_unique<PluginFixture>(QStringLiteral(GORVIK_PLUGIN_FILE));
        QVERIFY(fixture->addSimulatedBusOnPty(QStringLiteral("gorvik.json"), &port));
        QVERIFY(fixture->connectAll());
        // Waits for ready at the port name returned by the pseudo-terminal setup.
        QVERIFY(QTest::qWaitFor(
            [&] { return fixture->extension(port, kBoard) && fixture->extension(port, kBoard)->extIsReady(); },
            HALVIO_TEST_WAIT_MS));
    } else {
        QVERIFY(start());
    }
    MainView* v = fixture->view(port, kBoard);
    // The module's settings as read.
    QTRY_COMPARE(labelNamedText(v, "macAddressLabel"), QStringLiteral("00:1A:2B:3C:4D:5E"));
    QTRY_COMPARE(widgetNamed<QLineEdit>(v, "systemIpEdit")->text(), QStringLiteral("192.168.001.010"));
    QTRY_COMPARE(widgetNamed<QLineEdit>(v, "hostnameEdit")->text(), QStringLiteral("gorvik"));

    fixture->clearFrames();
    typeAndConfirm(widgetNamed<QLineEdit>(v, "hostnameEdit"), QStringLiteral("gorvik-lab"));
    if (serial) {
        // 20 characters and the closing zero.
        QByteArray expected = QByteArray("gorvik-lab").leftJustified(21, '\0');
        // Written to the Ethernet-to-serial module at 4, register 0xB6.
        QTRY_COMPARE(fixture->writes(port, 4, 0xB6), QList<QByteArray>{expected});
    } else {
        // Over the network the module keeps the settings that carry the connection.
        QTest::qWait(500);
        QVERIFY(fixture->writes(port, 4, 0xB6).isEmpty());
    }
}

void TestGorvik::viewOptionsSurviveARestart()
{
    QVERIFY(start());
    auto* info = widgetNamed<QCheckBox>(view(), "systemInfoViewBox");
    // The stored option (false by default) replaces the view's own start.
    QVERIFY(!info->isChecked());
    info->click();
    // Checking the box shows the system-info panel immediately.
    QVERIFY(!widgetNamed<QWidget>(view(), "systemInfoPanel")->isHidden());
    // The option must outlive the fixture: the second start builds a new view that reads it.
    fixture.reset();

    QVERIFY(start());
    QVERIFY(widgetNamed<QCheckBox>(view(), "systemInfoViewBox")->isChecked());
}

// QTEST_MAIN supplies main(), which runs every private slot in declaration order; the moc include
// is needed because the class is declared in this .cpp.
QTEST_MAIN(TestGorvik)
#include "tst_gorvik.moc"
