// The Feyro view end to end: the built plug-in's view on the simulated "Feyro" module and
// "Wendal" system. User input on the Control page and the status column as frames, values from
// the module on the settings pages, the modulation pages' source and type rules, the front-panel
// page's access, refused network entries, the child-device list and the shared view options.
#include "button.h"
#include "combobox.h"
#include "comboslider.h"
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhextension.h"
#include "dhextsynchronizer.h"
#include "dhsettings.h"
#include "fieldmark.h"
#include "lineedit.h"
#include "mainview.h"
#include "pluginfixture.h"
#include "selector.h"
#include "simbus.h"
#include "simdevice.h"
#include "stackwidget.h"
#include "viewdriver.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Runs the built plug-in's main view against simulated modules and checks what the user's actions
// send and what the module's values show. start() adds one simulated bus per set file, or reuses
// one already added, lets a test change that bus, connects everything and waits until each
// extension is ready and has a view. Tests then drive widgets by object name, or call view slots
// by name, and compare the frames recorded per register through writesOf(). The view options go
// through one synchroniser shared by both modules' views, and that synchroniser writes them into
// DHSettings when the tree is disconnected; cleanup() fails on any connection warning.
const QString kFeyroPort = QStringLiteral("Feyro");
const QString kWendalPort = QStringLiteral("Wendal");
constexpr quint8 kModule = 1;
// Key of the shared synchroniser, and also the name of its group under "Synchronizers/" in the
// settings.
const char kModuleId[] = "9EF95FF8A45A4A9E3837C1F1D1BD3402";

// Settings page index passed to getSettingsPageAccess().
enum { FrontPanelPage = 7 };

// A ComboSlider can hold more than one combo box, such as a unit chooser and a scale chooser. The
// wanted one is found by the text of its first item, and the function returns nullptr when no
// child matches.
ComboBox* unitChooser(ComboSlider* slider, const QString& firstUnit)
{
    for (ComboBox* box : slider->findChildren<ComboBox*>()) {
        if (box->count() > 0 && box->itemText(0) == firstUnit)
            return box;
    }
    return nullptr;
}

bool shown(QWidget* view, const char* name)
{
    // Visibility is judged relative to the view, so a widget counts as shown even when the view's
    // window is not on screen. A missing widget counts as not shown.
    QWidget* w = widgetNamed<QWidget>(view, name);
    return w && w->isVisibleTo(view);
}

} // namespace

// Records the order in which the synchroniser's signals arrive.
class Recorder : public QObject
{
    Q_OBJECT

public:
    QStringList log;

public slots:
    void offset(int index) { log.append(QStringLiteral("offset %1").arg(index)); }
    void amplitude(int index) { log.append(QStringLiteral("amplitude %1").arg(index)); }
};

class TestFeyroView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void controlPageAndResetAsFrames();
    void wendalScalesAndStatusColumn();
    void settingsPagesShowTheModule();
    void sourceAndTypeRules();
    void importedWaveformIsUploaded();
    void frontPanelPageAccess_data();
    void frontPanelPageAccess();
    void networkEntries_data();
    void networkEntries();
    void rowsShowTheirViews();
    void optionsSharedAndKept();

private:
    // Loads the sets (port name and set file), connects and waits until every module is ready.
    bool start(const QList<QPair<QString, QString>>& sets,
               const std::function<void(SimBus*)>& adjust = {});
    MainView* view(const QString& port) const { return fixture->view(port, kModule); }
    QStringList writesOf(const QString& port, quint8 id) const;

    std::unique_ptr<PluginFixture> fixture;
};

void TestFeyroView::initTestCase()
{
    PluginFixture::isolateSettings();
}

void TestFeyroView::init()
{
    PluginFixture::clearSettings();
}

void TestFeyroView::cleanup()
{
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

bool TestFeyroView::start(const QList<QPair<QString, QString>>& sets, const std::function<void(SimBus*)>& adjust)
{
    // The fixture, and any bus it already holds, are kept across calls. A second call therefore
    // only adds buses for ports it has not seen, though adjust still runs on every listed bus.
    if (!fixture)
        fixture = std::make_unique<PluginFixture>(QStringLiteral(FEYRO_PLUGIN_FILE));
    for (const auto& set : sets) {
        SimBus* bus = fixture->bus(set.first);
        if (!bus)
            bus = fixture->addSimulatedBus(set.first, set.second);
        if (!bus)
            return false;
        if (adjust)
            adjust(bus);
    }
    if (!fixture->connectAll())
        return false;
    // Ready means, for every listed port, that the extension exists, reports ready and has a view.
    // All of this must happen within 20 seconds.
    return QTest::qWaitFor([&] {
        for (const auto& set : sets) {
            DHExtension* e = fixture->extension(set.first, kModule);
            if (!e || !e->extIsReady() || !view(set.first))
                return false;
        }
        return true;
    }, 20000);
}

QStringList TestFeyroView::writesOf(const QString& port, quint8 id) const
{
    QStringList out;
    // Each write becomes space-separated hex, such as "7d 00", so failed comparisons print
    // readable frames.
    for (const QByteArray& data : fixture->writes(port, kModule, id))
        out.append(QString::fromLatin1(data.toHex(' ')));
    return out;
}

void TestFeyroView::controlPageAndResetAsFrames()
{
    QVERIFY(start({{kFeyroPort, QStringLiteral("feyro.json")}}));
    MainView* v = view(kFeyroPort);
    QCOMPARE(v->tinyHeaderLabel()->text(), QStringLiteral("Melqui\nFEYRO"));
    auto* wavelength = widgetNamed<ComboSlider>(v, "wavelengthSlider");
    auto* power = widgetNamed<ComboSlider>(v, "powerSlider");
    QVERIFY(wavelength && power);
    // Kind 0: the offset scale only, no actual values.
    QVERIFY(!shown(v, "actualWavelength"));

    // Clears the frames of the connection phase, so each comparison below sees only the write
    // caused by the entry before it.
    fixture->clearFrames();
    PluginFixture::enterValue(wavelength, 12.5);
    // 12.5 goes out as 125, written low byte first (7d 00).
    QTRY_COMPARE(writesOf(kFeyroPort, 0x2D), QStringList{"7d 00"});
    PluginFixture::pick(unitChooser(power, QStringLiteral("dBm")), 0);
    PluginFixture::enterValue(power, 5);
    // With the dBm unit, 5 goes out as 500 (f4 01) to 0x2E. With the second unit, 20 goes out as
    // 2000 (d0 07) to a different register, 0x2F.
    QTRY_COMPARE(writesOf(kFeyroPort, 0x2E), QStringList{"f4 01"});
    PluginFixture::pick(unitChooser(power, QStringLiteral("dBm")), 1);
    PluginFixture::enterValue(power, 20);
    QTRY_COMPARE(writesOf(kFeyroPort, 0x2F), QStringList{"d0 07"});

    auto* reset = widgetNamed<Button>(v, "resetButton");
    QVERIFY(reset);
    reset->click();
    QTRY_COMPARE(writesOf(kFeyroPort, 0x32), QStringList{"01"});
}

void TestFeyroView::wendalScalesAndStatusColumn()
{
    QVERIFY(start({{kWendalPort, QStringLiteral("wendal.json")}}));
    MainView* v = view(kWendalPort);
    // Unlike the Feyro set, the Wendal set shows the actual wavelength.
    QVERIFY(shown(v, "actualWavelength"));
    auto* slider = widgetNamed<ComboSlider>(v, "wavelengthSlider");
    ComboBox* scales = unitChooser(slider, QStringLiteral("Wavelength offset"));
    QVERIFY(scales);
    QCOMPARE(scales->count(), 2);
    // Each scale shows its own last value when chosen.
    QVERIFY(QMetaObject::invokeMethod(v, "setWavelengthRange", Q_ARG(double, 1540), Q_ARG(double, 1560)));
    QVERIFY(QMetaObject::invokeMethod(v, "setWavelength", Q_ARG(double, 1550.25)));
    QVERIFY(QMetaObject::invokeMethod(v, "setWavelengthOffset", Q_ARG(double, 3.5)));
    QCOMPARE(slider->value(), 3.5);
    PluginFixture::pick(scales, 1);
    QCOMPARE(slider->value(), 1550.25);
    PluginFixture::pick(scales, 0);
    QCOMPARE(slider->value(), 3.5);

    // A range for the unit not shown waits until that unit is chosen.
    auto* power = widgetNamed<ComboSlider>(v, "powerSlider");
    ComboBox* units = unitChooser(power, QStringLiteral("dBm"));
    PluginFixture::pick(units, 0);
    const double dbm = power->value();
    // These values arrive while dBm is shown, so the slider keeps its dBm value. Only after
    // switching to the second unit does it show 7.5.
    QVERIFY(QMetaObject::invokeMethod(v, "setPowerControl_mW", Q_ARG(double, 7.5)));
    QVERIFY(QMetaObject::invokeMethod(v, "setPowerRange_mW", Q_ARG(double, 1), Q_ARG(double, 9), Q_ARG(int, 1),
                                      Q_ARG(QString, QStringLiteral("mW"))));
    QCOMPARE(power->value(), dbm);
    PluginFixture::pick(units, 1);
    QCOMPARE(power->value(), 7.5);

    QVERIFY(QMetaObject::invokeMethod(v, "setSerialNumber", Q_ARG(QString, QString()), Q_ARG(QString, "W-17")));
    QCOMPARE(labelNamedText(v, "serialNumber"), QStringLiteral("W-17"));
    QVERIFY(QMetaObject::invokeMethod(v, "setSystemTemperature", Q_ARG(QString, "System temperature:"),
                                      Q_ARG(double, -5)));
    // The temperature is shown with one decimal and the degree sign.
    QCOMPARE(labelNamedText(v, "systemTemperature"), QStringLiteral("-5.0 \u00B0C"));
    QVERIFY(QMetaObject::invokeMethod(v, "setSubSystemTemperature", Q_ARG(QString, QString()), Q_ARG(double, 1)));
    // An empty label for the sub-system temperature hides that field.
    QVERIFY(!shown(v, "subSystemTemperature"));
}

void TestFeyroView::settingsPagesShowTheModule()
{
    QVERIFY(start({{kFeyroPort, QStringLiteral("feyro.json")}}, [](SimBus* bus) {
        // The user text register holds a terminated string; the field shows only the part before
        // the terminator.
        bus->device(kModule)->setRegister(0x8D, QByteArray("Bench 7") + '\0');
    }));
    MainView* v = view(kFeyroPort);
    // QTRY_COMPARE is used because these values arrive from register reads after the view is
    // ready. The address is shown with every group padded to three digits.
    QTRY_COMPARE(labelNamedText(v, "macAddress"), QStringLiteral("00:1A:2B:3C:4D:BE"));
    QTRY_COMPARE(widgetNamed<LineEdit>(v, "systemIp")->text(), QStringLiteral("192.168.001.010"));
    // Over TCP the module's network settings are shown, not changed.
    QVERIFY(widgetNamed<LineEdit>(v, "systemIp")->isReadOnly());
    QTRY_COMPARE(widgetNamed<LineEdit>(v, "userText")->text(), QStringLiteral("Bench 7"));
    QVERIFY(!labelNamedText(v, "serialNumber").isEmpty());
    QVERIFY(!labelNamedText(v, "firmwareVersion").isEmpty());
}

void TestFeyroView::sourceAndTypeRules()
{
    // The module modulates from its internal source.
    QVERIFY(start({{kFeyroPort, QStringLiteral("feyro.json")}},
                  [](SimBus* bus) { bus->device(kModule)->setRegister(0x3B, QByteArray::fromHex("0004")); }));
    MainView* v = view(kFeyroPort);
    auto* page = v->findChild<QWidget*>(QStringLiteral("wavelengthModulationPage"));
    QVERIFY(page);
    const QStringList valueRows{"frequencySlider", "amplitudeSlider", "offsetSlider"};
    // These checks use isHidden() (hidden on purpose) rather than visibility, so they hold even
    // though the page is not on screen. A missing widget makes both showing and hiding fail.
    const auto showing = [page](const QStringList& names) {
        for (const QString& name : names) {
            QWidget* w = page->findChild<QWidget*>(name);
            if (!w || w->isHidden())
                return false;
        }
        return true;
    };
    const auto hiding = [page](const QStringList& names) {
        for (const QString& name : names) {
            QWidget* w = page->findChild<QWidget*>(name);
            if (!w || !w->isHidden())
                return false;
        }
        return true;
    };
    QSignalSpy source(v, SIGNAL(wavelengthModulationSourceChanged(int)));
    // Choosing source 1 emits the source signal once and hides every value row, the type list, the
    // sample rate and the import button. Source 0 brings back the value rows and the type list
    // only.
    PluginFixture::pick(page->findChild<ComboBox*>(QStringLiteral("sourceList")), 1);
    QCOMPARE(source.count(), 1);
    QVERIFY(hiding(valueRows + QStringList{"signalTypeList", "sampleRateSlider", "importFileButton"}));
    PluginFixture::pick(page->findChild<ComboBox*>(QStringLiteral("sourceList")), 0);
    QVERIFY(showing(valueRows + QStringList{"signalTypeList"}));
    QVERIFY(hiding({"sampleRateSlider", "importFileButton"}));

    // A user-defined waveform reported by the module: sample rate and import instead.
    QVERIFY(QMetaObject::invokeMethod(v, "setWavelengthModulationSignalType", Q_ARG(int, 4)));
    QVERIFY(hiding(valueRows));
    QVERIFY(showing({"sampleRateSlider", "importFileButton"}));
    // Choosing type 1 in the list switches from the user-defined layout back to the value rows.
    PluginFixture::pick(page->findChild<ComboBox*>(QStringLiteral("signalTypeList")), 1);
    QVERIFY(showing(valueRows));
    QVERIFY(hiding({"sampleRateSlider", "importFileButton"}));
}

void TestFeyroView::importedWaveformIsUploaded()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("wave.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("100\n-100\n50\n-50\n");
    file.close();

    QVERIFY(start({{kFeyroPort, QStringLiteral("feyro.json")}}));
    // Without pauses, the upload triggered by the import finishes quickly.
    fixture->extension(kFeyroPort, kModule)->setProperty("uploadPauseMs", 0);
    MainView* v = view(kFeyroPort);
    QVERIFY(QMetaObject::invokeMethod(v, "setWavelengthModulationSignalType", Q_ARG(int, 4)));
    auto* page = v->findChild<QWidget*>(QStringLiteral("wavelengthModulationPage"));
    auto* import = page->findChild<QAbstractButton*>(QStringLiteral("importFileButton"));
    QVERIFY(import && !import->isHidden());
    fixture->clearFrames();
    // Fills in the import dialog: the file path, the newline separator, then Import.
    onNextModal([path](QWidget* window) {
        window->findChild<QLineEdit*>(QStringLiteral("csvPath"))->setText(path);
        clickButton(window, QStringLiteral("Newline separated"));
        clickButton(window, QStringLiteral("Import"));
    });
    import->click();
    // Four samples give the size word 2 (02 00), and the upload still writes all 18 blocks.
    QTRY_COMPARE(writesOf(kFeyroPort, 0x91), QStringList{"02 00"});
    const QList<QByteArray> blocks = fixture->writes(kFeyroPort, kModule, 0x90);
    QCOMPARE(blocks.size(), 18);
    // The samples go out low byte first: 100 as 64 00, -100 as 9c ff, 50 as 32 00 and -50 as ce
    // ff.
    QCOMPARE(blocks.first().left(8), QByteArray::fromHex("64009cff3200ceff"));
}

void TestFeyroView::frontPanelPageAccess_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QByteArray>("setup");
    QTest::addColumn<bool>("access");
    // The value for register 0xE0 is set before connecting. Per the row names, access needs both
    // the firmware of the Wendal set and bit 15.
    QTest::newRow("firmware 108, bit 15") << "feyro.json" << QByteArray::fromHex("0080") << false;
    QTest::newRow("firmware 203, bit 15") << "wendal.json" << QByteArray::fromHex("0280") << true;
    QTest::newRow("firmware 203, no bit 15") << "wendal.json" << QByteArray::fromHex("0200") << false;
}

void TestFeyroView::frontPanelPageAccess()
{
    QFETCH(QString, set);
    QFETCH(QByteArray, setup);
    QFETCH(bool, access);
    QVERIFY(start({{kFeyroPort, set}}, [&](SimBus* bus) { bus->device(kModule)->setRegister(0xE0, setup); }));
    MainView* v = view(kFeyroPort);
    QTRY_COMPARE(v->getSettingsPageAccess(FrontPanelPage), access);
    // A second check after 300 ms makes sure the access stays at the expected value after first
    // reaching it, and is not changed again by later reads.
    QTest::qWait(300);
    QCOMPARE(v->getSettingsPageAccess(FrontPanelPage), access);
}

void TestFeyroView::networkEntries_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("reg");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("emitted");
    QTest::addColumn<QByteArray>("nextRead"); // the module's next value, after a refused entry
    QTest::addColumn<QString>("nextText");
    QTest::newRow("address") << "systemIp" << 0xB0 << "192.168.1.10" << true << QByteArray() << QString();
    QTest::newRow("group above 255") << "systemIp" << 0xB0 << "300.1.1.1" << false << hexBytes("c0a8010b")
                                     << "192.168.001.011";
    QTest::newRow("port") << "computerPort" << 0xB5 << "10026" << true << QByteArray() << QString();
    QTest::newRow("port above 65535") << "computerPort" << 0xB5 << "70000" << false << hexBytes("1327") << "10003";
    QTest::newRow("negative port") << "computerPort" << 0xB5 << "-0.5" << false << hexBytes("1327") << "10003";
}

// Entries typed into the Ethernet fields: one that fits is sent; a refused one is marked, sends
// nothing and gives way to the module's value when its register is read again.
void TestFeyroView::networkEntries()
{
    QFETCH(QString, field);
    QFETCH(int, reg);
    QFETCH(QString, typed);
    QFETCH(bool, emitted);
    QFETCH(QByteArray, nextRead);
    QFETCH(QString, nextText);
    QVERIFY(start({{kFeyroPort, QStringLiteral("feyro.json")}}));
    MainView* v = view(kFeyroPort);
    // Both fields hold the module's values (each is read on its own) before the entry.
    QTRY_COMPARE(widgetNamed<LineEdit>(v, "systemIp")->text(), QStringLiteral("192.168.001.010"));
    QTRY_COMPARE(widgetNamed<LineEdit>(v, "computerPort")->text(), QStringLiteral("10002"));
    QSignalSpy ip(v, SIGNAL(ethernetSystemIpChanged(uchar,uchar,uchar,uchar)));
    QSignalSpy port(v, SIGNAL(ethernetRemotePortChanged(ushort)));
    auto* edit = widgetNamed<LineEdit>(v, field.toLatin1().constData());
    QVERIFY(edit);
    // Over a network port the module's Ethernet settings are read-only; as over a serial port:
    QVERIFY(QMetaObject::invokeMethod(v, "setEthernetSettingsReadOnly", Q_ARG(bool, false)));
    PluginFixture::enterText(edit, typed);
    // An accepted entry emits exactly one of the two signals; a refused one emits neither.
    QCOMPARE(ip.count() + port.count(), emitted ? 1 : 0);
    if (emitted && !ip.isEmpty())
        QCOMPARE(ip.first().at(0).value<uchar>(), uchar(192));
    if (emitted && !port.isEmpty())
        QCOMPARE(port.first().at(0).value<ushort>(), ushort(10026));
    if (emitted)
        return;
    // A refused entry stays in the field as typed, with the field marked, until the module's value
    // comes in.
    QCOMPARE(edit->text(), typed);
    QVERIFY(FieldMark::isMarked(edit));
    // Changing the register makes the next read bring in the module's value. That value replaces
    // the typed text and clears the mark, and nothing is written to that register.
    fixture->simDevice(kFeyroPort, kModule)->setRegister(quint8(reg), nextRead);
    QTRY_COMPARE(edit->text(), nextText);
    QVERIFY(!FieldMark::isMarked(edit));
    QVERIFY(fixture->writes(kFeyroPort, kModule, quint8(reg)).isEmpty());
    QCOMPARE(ip.count() + port.count(), 0);
}

void TestFeyroView::rowsShowTheirViews()
{
    QVERIFY(start({{kFeyroPort, QStringLiteral("feyro.json")}, {kWendalPort, QStringLiteral("wendal.json")}}));
    DHExtension* feyro = fixture->extension(kFeyroPort, kModule);
    DHExtension* wendal = fixture->extension(kWendalPort, kModule);
    // Of the two modules, only the Feyro extension has a child-device control.
    QVERIFY(feyro->extChildControl);
    QVERIFY(!wendal->extChildControl);
    // The child list's sort arrows are there.
    QVERIFY(!QPixmap(QStringLiteral(":/Widgets/Images/triangleDn_16.png")).isNull());
    QVERIFY(!QPixmap(QStringLiteral(":/Widgets/Images/triangleUp_16.png")).isNull());
    QCOMPARE(view(kWendalPort)->tinyHeaderLabel()->text(), QStringLiteral("Melqui\nWENDAL"));

    DHDataItem::ExtCurrentFlags flags;
    // The same selector event gives different raw flag values for the two modules.
    feyro->extItemCurrent(SelectorChain, fixture->deviceItem(kFeyroPort, kModule), flags);
    QCOMPARE(int(flags), 6);
    flags = {};
    wendal->extItemCurrent(SelectorChain, fixture->deviceItem(kWendalPort, kModule), flags);
    QCOMPARE(int(flags), 2);
}

void TestFeyroView::optionsSharedAndKept()
{
    QVERIFY(start({{kFeyroPort, QStringLiteral("feyro.json")}, {kWendalPort, QStringLiteral("wendal.json")}}));
    MainView* feyro = view(kFeyroPort);
    MainView* wendal = view(kWendalPort);
    // A fresh settings file: first scale and unit, page 0, both status groups hidden.
    QCOMPARE(widgetNamed<ComboSlider>(wendal, "wavelengthSlider")->scaleIndex(), 0);
    QCOMPARE(widgetNamed<ComboSlider>(feyro, "powerSlider")->unitIndex(), 0);
    QCOMPARE(feyro->pageStack()->currentIndex(), 0);
    QVERIFY(!shown(feyro, "systemInfo"));
    QVERIFY(!widgetNamed<QCheckBox>(wendal, "measurementsBox")->isChecked());

    // A unit chosen in one module's view is chosen in the other's.
    PluginFixture::pick(unitChooser(widgetNamed<ComboSlider>(feyro, "powerSlider"), QStringLiteral("dBm")), 1);
    QTRY_COMPARE(widgetNamed<ComboSlider>(wendal, "powerSlider")->unitIndex(), 1);
    widgetNamed<QCheckBox>(wendal, "systemInfoBox")->setChecked(true);
    QVERIFY(shown(feyro, "systemInfo"));

    // One key serves the offset and amplitude scales of the wavelength modulation.
    QObject* shared = fixture->tree()->extSynchronizerGet(QLatin1String(kModuleId));
    QVERIFY(shared);
    Recorder recorder;
    connect(shared, SIGNAL(sigWavelengthModulationOffsetScaleIndex(int)), &recorder, SLOT(offset(int)));
    connect(shared, SIGNAL(sigWavelengthModulationAmplitudeScaleIndex(int)), &recorder, SLOT(amplitude(int)));
    QVERIFY(QMetaObject::invokeMethod(shared, "setWavelengthModulationOffsetScaleIndex", Q_ARG(int, 2)));
    // One call emits both scale signals, offset first and then amplitude, with the same index.
    QCOMPARE(recorder.log, (QStringList{"offset 2", "amplitude 2"}));

    // Written when the tree lets the synchroniser go.
    QVERIFY(fixture->disconnectAll());
    DHSettings settings;
    settings.beginGroup(QStringLiteral("Synchronizers/") + QLatin1String(kModuleId));
    QCOMPARE(settings.childKeys().size(), 14);
    // The offset and amplitude scales share a single key, so the index set on the offset side is
    // what gets stored.
    QCOMPARE(settings.value(QStringLiteral("wavelengthModulationAmplitudeOffsetScaleIndex")).toInt(), 2);
    QCOMPARE(settings.value(QStringLiteral("powerUnitIndex")).toInt(), 1);
    QCOMPARE(settings.value(QStringLiteral("systemInfoView")).toBool(), true);
}

QTEST_MAIN(TestFeyroView)
#include "tst_feyroview.moc"
