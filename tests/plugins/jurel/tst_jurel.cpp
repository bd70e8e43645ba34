// The Jurel line-card module end to end: the built plug-in against the simulated set of five
// modules, system types 0 to 4 at addresses 1 to 5. Factory and release notes, readiness,
// decoding, writes, lamps and texts, the module on/off panel, the user text, the tree cells, the
// view by system kind and the view options kept per kind.
#include "button.h"
#include "devicedata.h"
#include "dhextension.h"
#include "dhindicator.h"
#include "dhsettings.h"
#include "indicatorbutton.h"
#include "kvdevice.h"
#include "kvregister.h"
#include "lineedit.h"
#include "mainview.h"
#include "marvoplugininterface.h"
#include "pluginfixture.h"
#include "simbehaviour.h"
#include "simbus.h"
#include "simframerecord.h"
#include "simdevice.h"

#include <QCheckBox>
#include <QLabel>
#include <QPluginLoader>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Name under which the simulated bus is registered; every lookup of an extension, view or
// simulated device goes by this name plus a bus address.
const QString kPort = QStringLiteral("Jurel");
// The factory must accept exactly this identifier, and optionsPerKind builds its settings key from
// it.
const char kIdentifier[] = "93F3973D107FB55E5B783401540A14D0";
constexpr int kRegisterCount = 25;
// The 25 registers that every module must have read before readyInModeNormal passes.
const quint8 kRegisters[kRegisterCount] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x20, 0x21,
                                           0x22, 0x23, 0x24, 0x25, 0x26, 0x30, 0x31, 0x32, 0x33, 0x34, 0x3B, 0x8D};

// The module at the address has system type address - 1.
quint8 addressOf(int systemType)
{
    // Kind 0 is at address 1 and kind 4 is at address 5.
    return quint8(systemType + 1);
}

QByteArray text(const char* s)
{
    // User text register values end in a NUL byte, so text("Bench 2") is 8 bytes long.
    return QByteArray(s) + '\0';
}

// The last value the spy caught, as text; empty when it caught nothing.
QString last(const QSignalSpy& spy, int argument = 0)
{
    // An empty string for an empty spy keeps QTRY_COMPARE retrying instead of indexing past the
    // end.
    return spy.isEmpty() ? QString() : spy.last().at(argument).toString();
}

bool invoke(QObject* target, const char* method, const QVariant& value)
{
    // Builds Q_ARG from the variant's type so the slot signature matches. Doubles such as -5.25,
    // and any other type, go through the default case as double.
    switch (value.type()) {
    case QVariant::Bool: return QMetaObject::invokeMethod(target, method, Q_ARG(bool, value.toBool()));
    case QVariant::Int: return QMetaObject::invokeMethod(target, method, Q_ARG(int, value.toInt()));
    case QVariant::String: return QMetaObject::invokeMethod(target, method, Q_ARG(QString, value.toString()));
    default: return QMetaObject::invokeMethod(target, method, Q_ARG(double, value.toDouble()));
    }
}

// Calls the view's setSystemType with a raw kind value.
bool setKind(QObject* view, int kind)
{
    // Passes the int as a generic argument named after the enum type, so that invokeMethod matches
    // setSystemType and a test can pass 5, which lies outside kinds 0 to 4.
    return QMetaObject::invokeMethod(view, "setSystemType", QGenericArgument("JurelView::tSystemType", &kind));
}

} // namespace

// Each test starts its own fixture with start, and cleanup destroys it. The plug-in is loaded once
// and shared by all tests.
class TestJurel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void factoryAndReleaseNotes();
    void readyInModeNormal();
    void decoding_data();
    void decoding();
    void writes_data();
    void writes();
    void moduleOnOffPanel_data();
    void moduleOnOffPanel();
    void ledLamps_data();
    void ledLamps();
    void statusTexts_data();
    void statusTexts();
    void userText_data();
    void userText();
    void treeCells();
    void viewByKind_data();
    void viewByKind();
    void viewButtonsAndOptions();
    void optionsPerKind();

private:
    using Setup = std::function<void(PluginFixture&)>;
    bool start(const Setup& setup = {});
    DHExtension* ext(quint8 address) const { return fixture->extension(kPort, address); }
    MainView* view(quint8 address) const { return fixture->view(kPort, address); }
    SimDevice* sim(quint8 address) const { return fixture->simDevice(kPort, address); }
    // Ready means the extension reports ready and has an enabled main control; a missing extension
    // or control counts as not ready.
    bool ready(quint8 address) const
    {
        DHExtension* e = ext(address);
        return e && e->extIsReady() && e->extMainControl && e->extMainControl->isEnabled();
    }

    QPluginLoader loader;
    MarvoPluginInterface* plugin = nullptr;
    // Created by start and reset in cleanup or optionsPerKind; any earlier fixture is replaced.
    std::unique_ptr<PluginFixture> fixture;
};

void TestJurel::initTestCase()
{
    // Settings are isolated before the plug-in is loaded, so that nothing the tests store reaches
    // real settings.
    PluginFixture::isolateSettings();
    loader.setFileName(QStringLiteral(JUREL_PLUGIN_FILE));
    QObject* instance = loader.instance();
    QVERIFY2(instance, qPrintable(loader.errorString()));
    plugin = qobject_cast<MarvoPluginInterface*>(instance);
    QVERIFY(plugin);
}

void TestJurel::init()
{
    // Settings are cleared before every test, so that an option saved in one test does not change
    // the defaults in the next; optionsPerKind counts on these defaults.
    PluginFixture::clearSettings();
}

void TestJurel::cleanup()
{
    // Warnings are taken before the reset but checked after it, so the fixture is destroyed even
    // when the check fails and returns early.
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

bool TestJurel::start(const Setup& setup)
{
    fixture = std::make_unique<PluginFixture>(QStringLiteral(JUREL_PLUGIN_FILE));
    if (!fixture->addSimulatedBus(kPort, QStringLiteral("jurel.json")))
        return false;
    // Setup runs after the bus exists and before connecting, so register values and behaviours are
    // already in place for the first reads.
    if (setup)
        setup(*fixture);
    if (!fixture->connectAll())
        return false;
    // Returns false if the five modules are not all ready within 15 s.
    return QTest::qWaitFor(
        [this] {
            for (int kind = 0; kind <= 4; ++kind) {
                if (!ready(addressOf(kind)))
                    return false;
            }
            return true;
        },
        15000);
}

// ---- Plug-in ----------------------------------------------------------------------------------

void TestJurel::factoryAndReleaseNotes()
{
    const QString identifier = QString::fromLatin1(kIdentifier);
    const QList<DHExtensionId> ids = plugin->extensionIds();
    // Exactly one descriptor, listing device type 0x9E with system types 0 to 4 in order.
    QCOMPARE(ids.size(), 1);
    const DHExtensionId& descriptor = ids.first();
    QCOMPARE(descriptor.extensionId(1), identifier);
    QCOMPARE(descriptor.type, 6);
    QCOMPARE(descriptor.version, QStringLiteral("1.0.2.1700"));
    QCOMPARE(descriptor.deviceTypes.size(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(descriptor.deviceTypes.at(i).deviceType, quint16(0x9E));
        QCOMPARE(int(descriptor.deviceTypes.at(i).sysType), i);
    }
    // Only the exact identifier creates an extension; the lowercase form and the empty string give
    // none, so the match is case-sensitive.
    for (const QString& id : {identifier, identifier.toLower(), QString()}) {
        std::unique_ptr<DHExtension> created(
            plugin->createExtension(id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
        QCOMPARE(bool(created), id == identifier);
        if (created) {
            QCOMPARE(created->metaObject()->className(), "JURELModuleExt");
            // The settings group carries the factory's identifier.
            QVERIFY(created->extGetExtensionId().extensionId(1) == identifier);
        }
    }
    const QString notes = plugin->releaseNotes();
    // The notes use CRLF line ends and end with a line of 79 dashes.
    QVERIFY(notes.startsWith(QStringLiteral("\r\nJurel plugin release notes\r\n")));
    QVERIFY(notes.contains(QStringLiteral("    1.0.2   PD Output scale changed to high priority.\r\n")));
    QVERIFY(notes.endsWith(QString(79, QLatin1Char('-')) + QStringLiteral("\r\n")));
}

// ---- Readiness --------------------------------------------------------------------------------

void TestJurel::readyInModeNormal()
{
    QVERIFY(start());
    // Every kind asked each of its 25 registers.
    for (int kind = 0; kind <= 4; ++kind) {
        const quint8 address = addressOf(kind);
        // Collects the register ids of reads from this address that have a good CRC, and passes
        // once all 25 listed registers appear.
        const auto askedAll = [&] {
            QSet<quint8> read;
            for (const SimFrameRecord& frame : fixture->bus(kPort)->frames()) {
                if (frame.crcOk && frame.handledBy == address && frame.type == SimMsg::Read)
                    read.insert(frame.registerId);
            }
            for (quint8 id : kRegisters) {
                if (!read.contains(id))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(askedAll(), 15000);
        // After the reads, the extension has no messages to report.
        QVERIFY(ext(address)->extGetMessages().isEmpty());
    }
    // The set holds every register the session asks for.
    for (const SimFrameRecord& frame : fixture->bus(kPort)->frames())
        QVERIFY2(frame.replyType != SimMsg::Nack, qPrintable(QString::number(frame.registerId, 16)));

    const quint8 address = addressOf(2);
    // A QPointer is used so that a deleted container reads as null in the later checks.
    QPointer<QWidget> container = ext(address)->extMainControl.data();
    KVDevice* device = fixture->deviceItem(kPort, address)->deviceKVDevice();
    QSignalSpy readiness(ext(address), SIGNAL(sigExtReadyChanged(bool)));
    // Leaving normal mode for mode 5 drops readiness at once, with exactly one signal, and
    // disables the container.
    emit device->sigDeviceModeChanged(device, DevModeNormal, DevModes(5), DevErrNone);
    QCOMPARE(readiness.count(), 1);
    QVERIFY(!ext(address)->extIsReady());
    QTRY_VERIFY(!container->isEnabled());
    // Back in normal mode, readiness does not return at once, only later; the same container
    // widget is reused.
    emit device->sigDeviceModeChanged(device, DevModes(5), DevModeNormal, DevErrNone);
    QVERIFY(!ext(address)->extIsReady());
    QTRY_VERIFY(ready(address));
    QCOMPARE(ext(address)->extMainControl.data(), container.data());
}

// ---- Decoding ---------------------------------------------------------------------------------

void TestJurel::decoding_data()
{
    QTest::addColumn<int>("registerId");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QString>("sent");
    // Raw values are little-endian: 38FF is 0xFF38, which is -200 and is sent as -2.00.
    QTest::addColumn<QByteArray>("label"); // view label showing it; empty: none
    QTest::addColumn<QString>("shown");
    QTest::newRow("0x10 signed") << 0x10 << hexBytes("38FF") << QByteArray(SIGNAL(setMainboardTemperature(QString)))
                                 << "-2.00" << QByteArray("mainboardTemperature") << "-2.00";
    // 0CFE is 0xFE0C, which is -500 and is sent as -5. The view label is not checked for this
    // register.
    QTest::newRow("0x21 signed") << 0x21 << hexBytes("0CFE") << QByteArray(SIGNAL(setTECSetpointTemperature(double)))
                                 << "-5" << QByteArray() << QString();
    // D204 is 1234. It is sent as a bare number, and the label adds mA.
    QTest::newRow("0x17 in mA") << 0x17 << hexBytes("D204") << QByteArray(SIGNAL(set12VTECInputCurrent(QString)))
                                << "1234" << QByteArray("moduleCurrent") << "1234 mA";
    QTest::newRow("power product") << 0x16 << hexBytes("E02E")
                                   << QByteArray(SIGNAL(setRFAmpModulePowerValue(QString))) << "14.81"
                                   << QByteArray("power") << "14.81";
}

void TestJurel::decoding()
{
    QFETCH(int, registerId);
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, signal);
    QFETCH(QString, sent);
    QFETCH(QByteArray, label);
    QFETCH(QString, shown);
    QVERIFY(start());
    const quint8 address = addressOf(0);
    QSignalSpy spy(ext(address), signal.constData());
    sim(address)->setRegister(quint8(registerId), raw);
    // The longer timeout leaves time for the changed register to be read again.
    QTRY_COMPARE_WITH_TIMEOUT(last(spy), sent, 10000);
    if (!label.isEmpty())
        QTRY_COMPARE(labelNamedText(view(address), label.constData()), shown);
}

// ---- Writes -----------------------------------------------------------------------------------

void TestJurel::writes_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("registerId");
    QTest::addColumn<QByteArray>("written"); // empty: nothing
    // Bytes are little-endian: -5.25 is written as 0xFDF3, which is -525 in hundredths.
    QTest::newRow("TEC set point") << QByteArray("slotTECTempSetpointChanged") << QVariant(-5.25) << 0x21
                                   << hexBytes("F3FD");
    // 12.34 is written as 123, in tenths with the rest dropped; 2.5 for P is written as 25.
    QTest::newRow("PD scale") << QByteArray("slotPDOutputSetpointChanged") << QVariant(12.34) << 0x25
                              << hexBytes("7B00");
    QTest::newRow("P") << QByteArray("slotPIDParam_P_Changed") << QVariant(2.5) << 0x22 << hexBytes("1900");
    // Narrow and wide tuning share register 0x33: narrow on writes 02, wide on writes 01, and off
    // writes 00.
    QTest::newRow("narrow on") << QByteArray("slotSHGConvNarrowTuneChanged") << QVariant(true) << 0x33
                               << hexBytes("02");
    QTest::newRow("narrow off") << QByteArray("slotSHGConvNarrowTuneChanged") << QVariant(false) << 0x33
                                << hexBytes("00");
    QTest::newRow("wide on") << QByteArray("slotSHGConvWideTuneChanged") << QVariant(true) << 0x33 << hexBytes("01");
    QTest::newRow("TEC on") << QByteArray("slotTECOnOffStateChanged") << QVariant(1) << 0x30 << hexBytes("01");
    QTest::newRow("user text") << QByteArray("slotUserAreaChanged") << QVariant(QStringLiteral("Bench 2")) << 0x8D
                               << text("Bench 2");
    // Values the register cannot hold are refused, not wrapped.
    QTest::newRow("negative P") << QByteArray("slotPIDParam_P_Changed") << QVariant(-1.0) << 0x22 << QByteArray();
    QTest::newRow("TEC set point too low") << QByteArray("slotTECTempSetpointChanged") << QVariant(-400.0) << 0x21
                                          << QByteArray();
}

void TestJurel::writes()
{
    QFETCH(QByteArray, slot);
    QFETCH(QVariant, value);
    QFETCH(int, registerId);
    QFETCH(QByteArray, written);
    QVERIFY(start());
    const quint8 address = addressOf(4);
    // Frames are cleared so that only writes caused by this call are counted.
    fixture->clearFrames();
    QVERIFY(invoke(ext(address), slot.constData(), value));
    if (written.isEmpty()) {
        // A refused value gets 500 ms for any write to show up before the test asserts that none
        // did.
        QTest::qWait(500);
        QVERIFY(fixture->writes(kPort, address, quint8(registerId)).isEmpty());
    } else {
        // Exactly one write to the register, with these bytes.
        QTRY_COMPARE(fixture->writes(kPort, address, quint8(registerId)), QList<QByteArray>{written});
    }
}

// ---- Module on/off ----------------------------------------------------------------------------

void TestJurel::moduleOnOffPanel_data()
{
    QTest::addColumn<QByteArray>("enableModule");
    QTest::addColumn<QByteArray>("statusBits");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("on");
    // Register 0x31 at 2 locks the button, and bit 4 of the status register decides whether the
    // button shows on. At 3 the button is enabled and on; at 0 it is enabled and off.
    QTest::newRow("2, bit 4 set") << hexBytes("02") << hexBytes("10000000") << false << false;
    QTest::newRow("2, bit 4 clear") << hexBytes("02") << hexBytes("00000000") << false << true;
    QTest::newRow("3") << hexBytes("03") << hexBytes("10000000") << true << true;
    QTest::newRow("0") << hexBytes("00") << hexBytes("00000000") << true << false;
}

void TestJurel::moduleOnOffPanel()
{
    QFETCH(QByteArray, enableModule);
    QFETCH(QByteArray, statusBits);
    QFETCH(bool, enabled);
    QFETCH(bool, on);
    QVERIFY(start());
    const quint8 address = addressOf(1);
    auto* button = widgetNamed<IndicatorButton>(view(address), "moduleOnOffButton");
    QVERIFY(button);
    // The set starts with the module on.
    QTRY_VERIFY(button->isActive());

    sim(address)->setRegister(0x66, statusBits);
    sim(address)->setRegister(0x31, enableModule);
    QTRY_COMPARE_WITH_TIMEOUT(button->button()->isEnabledTo(button), enabled, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(button->isActive(), on, 10000);

    if (enabled) {
        // A click asks for the other state; the module follows and the lamp shows it.
        fixture->clearFrames();
        button->button()->click();
        // A click from on writes 00 and a click from off writes 01; the simulated module takes the
        // value, and the button follows it.
        QTRY_COMPARE(fixture->writes(kPort, address, 0x31), QList<QByteArray>{on ? hexBytes("00") : hexBytes("01")});
        QTRY_COMPARE_WITH_TIMEOUT(button->isActive(), !on, 10000);
        button->button()->click();
        // The second click writes the opposite value, making two writes in all.
        QTRY_COMPARE(fixture->writes(kPort, address, 0x31).size(), 2);
        QCOMPARE(fixture->writes(kPort, address, 0x31).last(), on ? hexBytes("01") : hexBytes("00"));
    }
}

// ---- Lamps and texts --------------------------------------------------------------------------

void TestJurel::ledLamps_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<uint>("color");
    QTest::addColumn<int>("interval");
    // Codes 0, 13 and 255 give the same colour with no blinking. Code 1 is steady, code 5 blinks
    // at 1000, and codes 10 and 12 blink at 100.
    QTest::newRow("0") << 0 << 0xFF555555u << 0;
    QTest::newRow("1") << 1 << 0xFF95D400u << 0;
    QTest::newRow("5") << 5 << 0xFF95D400u << 1000;
    QTest::newRow("10") << 10 << 0xFFFF0000u << 100;
    QTest::newRow("12") << 12 << 0xFFFFFF00u << 100;
    QTest::newRow("13") << 13 << 0xFF555555u << 0;
    QTest::newRow("255") << 255 << 0xFF555555u << 0;
}

void TestJurel::ledLamps()
{
    QFETCH(int, code);
    QFETCH(uint, color);
    QFETCH(int, interval);
    QVERIFY(start());
    const quint8 address = addressOf(3);
    QSignalSpy power(ext(address), SIGNAL(setPowerLed(DHIndicator::Color,int)));
    QSignalSpy status(ext(address), SIGNAL(setStatusLed(DHIndicator::Color,int)));
    // Power from byte 0, status from byte 1; the status byte keeps a known code.
    QByteArray bytes = hexBytes("00030000");
    // Only byte 0, the power code, comes from the row.
    bytes[0] = char(code);
    sim(address)->setRegister(0x3B, bytes);
    // A reading of the new bytes: the set's own 0x3B (01 05) already shows code 1 on the power
    // lamp, and a reading of it may still arrive after the spies were made. Code 3 on the status
    // lamp tells the new reading apart.
    const auto shown = [&] {
        return !power.isEmpty() && !status.isEmpty()
               && uint(status.last().at(0).value<DHIndicator::Color>()) == 0xFFF58B2Eu
               && power.last().at(0).value<DHIndicator::Color>() == color && power.last().at(1).toInt() == interval;
    };
    QTRY_VERIFY(shown());
    auto* lamp = widgetNamed<DHIndicator>(view(address), "powerLamp");
    // The view's power lamp takes the same colour, and blinks only when the interval is not zero.
    QTRY_COMPARE(uint(lamp->indicatorColor()), color);
    QCOMPARE(lamp->isBlinking(), interval != 0);
}

void TestJurel::statusTexts_data()
{
    QTest::addColumn<QByteArray>("errorCode");
    QTest::addColumn<QString>("shown");
    // The first byte is the error code and the second is the address. A code from another address
    // gives a two-line text that names both.
    QTest::newRow("other address") << hexBytes("0207") << "Error on address 7\nError code 2";
    // Code 0 at the module's own address, 5, clears the text.
    QTest::newRow("own address, no code") << hexBytes("0005") << "";
    QTest::newRow("2") << hexBytes("0200") << "Interlock opened while module enabled.";
    QTest::newRow("12") << hexBytes("0C00") << "Module overcurrent.";
    // A code with no text of its own shows as "Error code" plus the number.
    QTest::newRow("9") << hexBytes("0900") << "Error code 9";
}

void TestJurel::statusTexts()
{
    QFETCH(QByteArray, errorCode);
    QFETCH(QString, shown);
    QVERIFY(start());
    const quint8 address = addressOf(4); // bus address 5
    // A text first, so that an empty one shows a change.
    sim(address)->setRegister(0x67, hexBytes("0300"));
    QTRY_COMPARE_WITH_TIMEOUT(labelNamedText(view(address), "statusText"), QStringLiteral("Supply voltage out off range."),
                              10000);
    sim(address)->setRegister(0x67, errorCode);
    QTRY_COMPARE_WITH_TIMEOUT(labelNamedText(view(address), "statusText"), shown, 10000);
}

// ---- User text and cells ----------------------------------------------------------------------

void TestJurel::userText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("shown");
    // An empty stored text shows the kind's default name, and kind 0 shows the unknown-type text.
    QTest::newRow("empty, Sandrel") << 4 << text("") << false << "Sandrel LC";
    QTest::newRow("empty, kind 0") << 0 << text("") << false << "Unknown system type";
    QTest::newRow("own text") << 1 << text("Line A") << false << "Line A";
    // A read that keeps answering busy never delivers the stored text, so the default name for
    // kind 3 shows.
    QTest::newRow("busy read") << 3 << text("Line B") << true << "E-Jurel";
}

void TestJurel::userText()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, stored);
    QFETCH(bool, busy);
    QFETCH(QString, shown);
    const quint8 address = addressOf(kind);
    QVERIFY(start([&](PluginFixture& f) {
        // Set before connecting, so the first read already sees the value.
        f.simDevice(kPort, address)->setRegister(0x8D, stored);
        if (busy)
            f.simDevice(kPort, address)->setBehaviour(0x8D, SimBehaviour::busy());
    }));
    auto* field = widgetNamed<LineEdit>(view(address), "userText");
    QTRY_COMPARE_WITH_TIMEOUT(field->text(), shown, 10000);
    // Tree cell 118 holds the same text as the field.
    QCOMPARE(ext(address)->extColumnData(118, Qt::DisplayRole).toString(), shown);
    // The wait gives any write of the shown text time to arrive; showing the text must not write
    // it back to the module.
    QTest::qWait(300);
    QVERIFY(fixture->writes(kPort, address, 0x8D).isEmpty());
}

void TestJurel::treeCells()
{
    // 25 letters plus the NUL byte.
    const QByteArray longText = text("ABCDEFGHIJKLMNOPQRSTUVWXY");
    QVERIFY(start([&](PluginFixture& f) {
        for (int kind = 0; kind <= 4; ++kind) {
            // Every module gets 1234 in 0x13 and -150 in 0x10.
            f.simDevice(kPort, addressOf(kind))->setRegister(0x13, hexBytes("D204"));
            f.simDevice(kPort, addressOf(kind))->setRegister(0x10, hexBytes("6AFF")); // -150
        }
        f.simDevice(kPort, addressOf(2))->setRegister(0x8D, longText);
    }));
    DHExtension* lineCard = ext(addressOf(4));
    // 1234 in tenths shows as 123.40 mW. Only kind 4 fills cells 106 and 108.
    QTRY_COMPARE_WITH_TIMEOUT(lineCard->extColumnData(106, Qt::DisplayRole).toString(), QStringLiteral("123.40 mW"),
                              10000);
    // 2 is Qt::AlignRight.
    QCOMPARE(lineCard->extColumnData(106, Qt::TextAlignmentRole).toInt(), 2);
    QTRY_VERIFY(lineCard->extColumnData(108, Qt::DisplayRole).toString().endsWith(QStringLiteral(" mW")));
    for (int kind = 0; kind <= 3; ++kind) {
        // The other kinds return an invalid variant for these cells, not an empty string.
        QVERIFY(!ext(addressOf(kind))->extColumnData(106, Qt::DisplayRole).isValid());
        QVERIFY(!ext(addressOf(kind))->extColumnData(108, Qt::DisplayRole).isValid());
    }
    // -150 hundredths shows with one decimal as -1.5 °C.
    QTRY_COMPARE(ext(addressOf(0))->extColumnData(117, Qt::DisplayRole).toString(),
                 QStringLiteral("-1.5 \u00B0C"));

    DHExtension* named = ext(addressOf(2));
    QTRY_COMPARE_WITH_TIMEOUT(named->extColumnData(118, Qt::ToolTipRole).toString(),
                              QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"), 10000);
    // The display text is cut to the first 20 characters, while the tooltip keeps all 25.
    QCOMPARE(named->extColumnData(118, Qt::DisplayRole).toString(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));

    // The lamps of cells 104 and 105 are the view's.
    const auto lamp = named->extColumnData(104, DHIndicator::IndicatorRole).value<QPointer<DHIndicator>>();
    QCOMPARE(lamp.data(), widgetNamed<DHIndicator>(view(addressOf(2)), "powerLamp"));
    QVERIFY(lamp->isBound());
    // The lamp cell gives the lamp itself and has no display text.
    QVERIFY(!named->extColumnData(104, Qt::DisplayRole).isValid());
}

// ---- View -------------------------------------------------------------------------------------

void TestJurel::viewByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("settings");
    QTest::addColumn<bool>("groups"); // power and conversion groups
    QTest::addColumn<bool>("tec");
    QTest::addColumn<QString>("boardCaption");
    // Settings page 1 is open to kinds 0, 2 and 4, and page 2 is open to every kind. The power and
    // conversion groups show only for kinds 0 and 4, and the TEC group for 0, 2 and 4.
    QTest::newRow("0") << 0 << true << true << true << "TEC/DC-DC Board temperature";
    QTest::newRow("1") << 1 << false << false << false << "DC-DC Board temperature";
    QTest::newRow("2") << 2 << true << false << true << "TEC Board temperature";
    QTest::newRow("3") << 3 << false << false << false << "DC-DC Board temperature";
    QTest::newRow("4") << 4 << true << true << true << "TEC Board temperature";
}

void TestJurel::viewByKind()
{
    QFETCH(int, kind);
    QFETCH(bool, settings);
    QFETCH(bool, groups);
    QFETCH(bool, tec);
    QFETCH(QString, boardCaption);
    QVERIFY(start());
    MainView* v = view(addressOf(kind));
    QCOMPARE(v->getSettingsPageAccess(1), settings);
    QVERIFY(v->getSettingsPageAccess(2));
    QCOMPARE(!widgetNamed<QWidget>(v, "powerGroup")->isHidden(), groups);
    QCOMPARE(!widgetNamed<QWidget>(v, "conversionGroup")->isHidden(), groups);
    QCOMPARE(!widgetNamed<QWidget>(v, "tecGroup")->isHidden(), tec);
    QVERIFY(!widgetNamed<QWidget>(v, "mainboardTemperatureRow")->isHidden());
    QCOMPARE(labelNamedText(v, "boardTemperatureCaption"), boardCaption);
    // The module on/off button exists in every kind's view.
    QVERIFY(widgetNamed<QWidget>(v, "moduleOnOffButton"));

    // A kind above 4 leaves the layout as it is.
    QVERIFY(setKind(v, 5));
    QCOMPARE(v->getSettingsPageAccess(1), settings);
    QCOMPARE(labelNamedText(v, "boardTemperatureCaption"), boardCaption);
    QCOMPARE(!widgetNamed<QWidget>(v, "powerGroup")->isHidden(), groups);
}

void TestJurel::viewButtonsAndOptions()
{
    QVERIFY(start());
    MainView* v = view(addressOf(0));
    auto* full = widgetNamed<IndicatorButton>(v, "wideTuneButton");
    auto* fine = widgetNamed<IndicatorButton>(v, "narrowTuneButton");
    QSignalSpy wide(v, SIGNAL(sigSHGConvWideTuneChanged(bool)));
    QSignalSpy narrow(v, SIGNAL(sigSHGConvNarrowTuneChanged(bool)));
    // Auto-tune state 4 shows the fine scan running and disables the full scan; state 0 shows both
    // idle and enabled. Neither change emits a tune signal.
    QVERIFY(invoke(v, "setSHGConvAutoTuneState", 4));
    QCOMPARE(full->button()->text(), QStringLiteral("Full scan\nStart"));
    QVERIFY(!full->button()->isEnabledTo(full));
    QCOMPARE(fine->button()->text(), QStringLiteral("Fine scan\nStop"));
    QVERIFY(fine->isActive());
    QVERIFY(invoke(v, "setSHGConvAutoTuneState", 0));
    QCOMPARE(full->button()->text(), QStringLiteral("Full scan\nStart"));
    QCOMPARE(fine->button()->text(), QStringLiteral("Fine scan\nStart"));
    QVERIFY(full->button()->isEnabledTo(full) && fine->button()->isEnabledTo(fine));
    QVERIFY(!fine->isActive());
    QVERIFY(wide.isEmpty() && narrow.isEmpty());

    auto* autoScale = widgetNamed<IndicatorButton>(v, "autoScaleButton");
    // Auto-scale state 2 shows the scan as running, with a Stop caption.
    QVERIFY(invoke(v, "setPDAutoScaleState", 2));
    QCOMPARE(autoScale->button()->text(), QStringLiteral("Autoscale\nStop"));
    QVERIFY(autoScale->isActive());

    // The measurements block stays while either of its rows is chosen.
    auto* current = widgetNamed<QCheckBox>(v, "moduleCurrentBox");
    auto* mcu = widgetNamed<QCheckBox>(v, "mcuVoltageBox");
    QWidget* measurements = widgetNamed<QWidget>(v, "measurements");
    QVERIFY(current->isChecked() && mcu->isChecked());
    current->setChecked(false);
    QVERIFY(!measurements->isHidden());
    // Unticking a box hides only its own row.
    QVERIFY(widgetNamed<QWidget>(v, "moduleCurrentRow")->isHidden());
    mcu->setChecked(false);
    QVERIFY(measurements->isHidden());

    // The TEC box follows the module without reporting a pick.
    QSignalSpy pick(v, SIGNAL(sigTECOnOffStateChanged(int)));
    QVERIFY(invoke(v, "setTECEnableOnOff", false));
    QVERIFY(pick.isEmpty());
}

void TestJurel::optionsPerKind()
{
    // %1 is filled with the identifier now; %2 stays open for the kind through key.arg(kind).
    const QString key = QStringLiteral("Extensions/%1/%2/ModuleCurrentView").arg(QLatin1String(kIdentifier));
    QVERIFY(start());
    widgetNamed<QCheckBox>(view(addressOf(2)), "moduleCurrentBox")->setChecked(false);
    {
        DHSettings settings;
        // Nothing is saved while the module runs: the key is either absent or still true.
        QVERIFY(!settings.contains(key.arg(2)) || settings.value(key.arg(2)).toBool());
    }
    QStringList warnings = fixture->connectionWarnings();
    // Destroying the fixture saves the options: false for kind 2, and the default true for kind 1.
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    {
        DHSettings settings;
        QCOMPARE(settings.value(key.arg(2)).toBool(), false);
        QCOMPARE(settings.value(key.arg(1)).toBool(), true);
    }
    // After a restart each kind gets back its own saved choice: only kind 2 stays unticked.
    QVERIFY(start());
    QVERIFY(!widgetNamed<QCheckBox>(view(addressOf(2)), "moduleCurrentBox")->isChecked());
    QVERIFY(widgetNamed<QCheckBox>(view(addressOf(1)), "moduleCurrentBox")->isChecked());
    QVERIFY(widgetNamed<QCheckBox>(view(addressOf(3)), "moduleCurrentBox")->isChecked());
}

QTEST_MAIN(TestJurel)
#include "tst_jurel.moc"
