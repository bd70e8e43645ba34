// The FS-10 control view: offscreen on its own (status column, main control, pulse stretcher and
// its prompts, settings pages), and wired to its extension on the simulated laser (view options
// shared by two lasers, the operating panel driving the state machine).
#include "button.h"
#include "combobox.h"
#include "comboslider.h"
#include "dhextension.h"
#include "dhsettings.h"
#include "ethernetfieldchecks.h"
#include "fieldmark.h"
#include "indicatorbutton.h"
#include "laserclockpage.h"
#include "laserethernetpage.h"
#include "laserwatchdogpage.h"
#include "lineedit.h"
#include "lineeditnumber.h"
#include "mainview.h"
#include "pluginfixture.h"
#include "simdevice.h"
#include "talvexfs10ext.h"
#include "talvexfs10remotecontrol.h"
#include "talvexfs10view.h"
#include "talvextpsrconfig.h"
#include "timingboardconfig.h"
#include "viewdriver.h"

#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace {

// Bus names of the two simulated lasers; startTwo connects both to the same simulator set, and
// viewOf looks each view up at device address 1 on its bus.
const QString kPort = QStringLiteral("FS-10");
const QString kSecondPort = QStringLiteral("FS-10 B");

// Shorthand for the text of the view's label with that object name, used by most checks of the
// view alone.
QString text(QWidget& view, const char* name)
{
    return part<QLabel>(view, name)->text();
}

// Answers the name dialog with the name, then the dialog that follows (if any) as given.
void answerNameDialog(const QString& name)
{
    // Armed before the slot that opens the name dialog, since that dialog is modal; a window that
    // is not a QInputDialog is left as it is, so a later prompt needs its own handler.
    onNextModal([name](QWidget* window) {
        auto* dialog = qobject_cast<QInputDialog*>(window);
        if (!dialog)
            return;
        dialog->setTextValue(name);
        dialog->accept();
    });
}

} // namespace

// The tests up to timingEditor build a TalvexFS10View by hand with no fixture; the tests from
// viewOptionsSharedByTwoLasers on go through the plug-in on simulated lasers.
class TestTalvexFS10View : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void statusColumn();
    void prrReadoutsWaitForValidReadings();
    void outputRateEnableFollowsTheThreshold_data();
    void outputRateEnableFollowsTheThreshold();
    void modulationAndPowerRange();
    void stretcherModesAndAdvancedPrompt();
    void savingConfigurations_data();
    void savingConfigurations();
    void factoryPromptText_data();
    void factoryPromptText();
    void settingsPages();
    void refusedAddressGivesWay_data();
    void refusedAddressGivesWay();
    void readsReachTheFocusedField_data();
    void readsReachTheFocusedField();
    void timingEditor();
    void viewOptionsSharedByTwoLasers();
    void panelAndStretcherOnTheSimulator();
    void outputRateStaysUsableOnTheSimulator();

private:
    bool startTwo();
    // Views sit at device address 1 on each bus; the QPointer becomes null if the view is
    // destroyed while the test still holds it.
    QPointer<QWidget> viewOf(const QString& port) const { return fixture->view(port, 1); }

    // Null in the tests of the view alone; created by startTwo or
    // outputRateStaysUsableOnTheSimulator, and destroyed in cleanup.
    std::unique_ptr<PluginFixture> fixture;
};

void TestTalvexFS10View::initTestCase()
{
    PluginFixture::isolateSettings();
    // QSignalSpy can only record arguments of registered types; the indicator colour and the
    // stretcher-config pointer appear in spied signals.
    qRegisterMetaType<Indicator::Color>("Indicator::Color");
    qRegisterMetaType<TalvexTPSRConfig*>("TalvexTPSRConfig*");
}

void TestTalvexFS10View::init()
{
    // Each test starts from empty settings; viewOptionsSharedByTwoLasers relies on this for the
    // default options it checks.
    PluginFixture::clearSettings();
}

void TestTalvexFS10View::cleanup()
{
    // Warnings are taken before the fixture is destroyed and checked after it, so a failing check
    // still leaves no fixture behind for the next test.
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

// ---- The view on its own ----------------------------------------------------------------------

void TestTalvexFS10View::statusColumn()
{
    TalvexFS10View view;
    view.setAddress(3);
    // Sub-module 2 is reported as the booster; each further report adds a line below the earlier
    // ones, joined with a newline.
    view.slotSubModuleError(2, 12);
    QCOMPARE(text(view, "subModuleErrors"), QStringLiteral(" - Booster module error code: 12"));
    view.slotSubModuleError(8, 1);
    QCOMPARE(text(view, "subModuleErrors"),
             QStringLiteral(" - Booster module error code: 12\n - Ethernet module error code: 1"));
    // Sub-module 10 has no name, so its line keeps the layout with an empty name before the colon.
    view.slotSubModuleError(10, 4);
    QVERIFY(text(view, "subModuleErrors").endsWith(QLatin1String("\n - : 4")));
    // A non-empty status keeps the sub-module lines; an empty status clears both the status and
    // the sub-module labels.
    view.setStatusText(QStringLiteral("Error code 16: Module error present"));
    QVERIFY(!text(view, "subModuleErrors").isEmpty());
    view.setStatusText(QString());
    QCOMPARE(text(view, "statusText"), QString());
    QCOMPARE(text(view, "subModuleErrors"), QString());

    // Peak power is shown rounded to a whole number (1234.6 becomes 1235), the inlet temperature
    // to two decimals (-3.456 becomes -3.46) and the D4 current to one (12 becomes 12.0).
    view.slotSetPeakOutputPower(1234.6);
    QCOMPARE(text(view, "measurementValue4"), QStringLiteral("1235 a.u."));
    view.slotSetAirInletTemp_degC(-3.456);
    QCOMPARE(text(view, "measurementValue6"), QStringLiteral("-3.46 \u00B0C"));
    view.setTPSR_D4_CurrentValue(12);
    QCOMPARE(text(view, "currentValue2"), QStringLiteral("12.0"));

    // The pulse-stretcher label hides when its text is empty and shows again for any other text.
    view.setPulseStretcherText(QString());
    QVERIFY(part<QLabel>(view, "pulseStretcherText")->isHidden());
    view.setPulseStretcherText(QStringLiteral("limit"));
    QVERIFY(!part<QLabel>(view, "pulseStretcherText")->isHidden());

    // Hiding all nine rows hides the group; one row brings it back.
    for (const char* slot : {"setSystemOutputPowerView", "setOutRepRateMonitorView", "setAmplifierOutputPowerView",
                             "setAmpRepRateMonitorView", "setPeakOutputPowerView", "setLaserRuntimeView",
                             "setAirInletTempView", "setControllerInputVoltageView", "setControllerInputPowerView"})
        QVERIFY(QMetaObject::invokeMethod(&view, slot, Q_ARG(bool, false)));
    QVERIFY(part<QWidget>(view, "measurements")->isHidden());
    view.setLaserRuntimeView(true);
    QVERIFY(!part<QWidget>(view, "measurements")->isHidden());
}

void TestTalvexFS10View::prrReadoutsWaitForValidReadings()
{
    TalvexFS10View view;
    // Before the readings are marked valid, values that arrive show N/A in both the readout and
    // the measurement row.
    view.setAmpPrr_MHz(1.0);
    view.setOutputPrr_kHz(200);
    QCOMPARE(text(view, "ampPrrReadout"), QStringLiteral("N/A"));
    QCOMPARE(text(view, "measurementValue1"), QStringLiteral("N/A"));
    view.setPrrReadingsValid(true);
    // Marking the readings valid does not redraw them; the next value does, shown with three
    // decimals as 200.000 kHz.
    view.setOutputPrr_kHz(200);
    QCOMPARE(text(view, "outPrrReadout"), QStringLiteral("200.000 kHz"));
    QCOMPARE(text(view, "measurementValue1"), QStringLiteral("200.000 kHz"));
}

void TestTalvexFS10View::outputRateEnableFollowsTheThreshold_data()
{
    // The threshold is 40 kHz: 0.040 MHz equals it and keeps the slider enabled, while 0.041 MHz
    // is 41 kHz, above it, and disables the slider.
    QTest::addColumn<double>("ampPrrMHz");
    QTest::addColumn<QList<double>>("steps");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("0.040 MHz") << 0.040 << QList<double>() << true;
    QTest::newRow("0.041 MHz") << 0.041 << QList<double>() << false;
    // The handle sits on the nearest step (0.1 MHz); the device's rate decides.
    QTest::newRow("0.040 MHz off the steps") << 0.040 << QList<double>{0.1, 0.2} << true;
}

void TestTalvexFS10View::outputRateEnableFollowsTheThreshold()
{
    QFETCH(double, ampPrrMHz);
    QFETCH(QList<double>, steps);
    QFETCH(bool, enabled);
    TalvexFS10View view;
    if (!steps.isEmpty())
        view.setAmpPrrSteps(steps);
    // The set point comes first; the enable state is only worked out when
    // setOutputPrrRangeUpdate_kHz arrives, as the checks below show.
    view.setAmpPrrSetpoint_MHz(ampPrrMHz);
    view.setOutputPrrThreshold_kHz(40);
    auto* slider = part<ComboSlider>(view, "outPrrSlider");
    // The threshold alone changes nothing until the next range update.
    view.setOutputPrrThreshold_kHz(0);
    QVERIFY(slider->isEnabled());
    view.setOutputPrrThreshold_kHz(40);
    // The range update compares the amplifier rate, in kHz, with the threshold set just before it.
    view.setOutputPrrRangeUpdate_kHz(1, 40);
    QCOMPARE(slider->isEnabled(), enabled);
}

void TestTalvexFS10View::modulationAndPowerRange()
{
    TalvexFS10View view;
    QSignalSpy modulation(&view, SIGNAL(sigExtModulationChanged(bool)));
    // A report from the device switches to external modulation: the power slider is disabled and
    // the combo moves to index 1, but no sigExtModulationChanged is emitted, so the report is not
    // sent back.
    view.slotNewExternalModulation(true);
    QVERIFY(!part<ComboSlider>(view, "outputPowerSlider")->isEnabled());
    QCOMPARE(part<ComboBox>(view, "modulation")->currentIndex(), 1);
    QVERIFY(modulation.isEmpty());
    // A user choice of index 0 emits the change exactly once and enables the power slider again.
    view.slotModulationControlChanged(0);
    QCOMPARE(modulation.size(), 1);
    QVERIFY(part<ComboSlider>(view, "outputPowerSlider")->isEnabled());

    // The set point arrives before its range and still holds 2.5 once the range 0 to 3 is set.
    view.setAmplifierPowerSetpoint_W(2.5);
    view.setAmplifierPowerRange(0, 3);
    QCOMPARE(part<ComboSlider>(view, "ampPowerSlider")->value(), 2.5);
}

void TestTalvexFS10View::stretcherModesAndAdvancedPrompt()
{
    TalvexFS10View view;
    view.show();
    // In the default stretcher mode the manual area is hidden.
    QVERIFY(part<QWidget>(view, "manualArea")->isHidden());
    QSignalSpy buttonView(&view, SIGNAL(sigTPSRbuttonView(bool)));
    // Mode 1 emits sigTPSRbuttonView once, with false, and shows the manual area and both
    // configuration rows.
    view.slotTPSRModeChanged(1);
    QCOMPARE(buttonView.size(), 1);
    QCOMPARE(buttonView.last().at(0).toBool(), false);
    for (const char* name : {"manualArea", "configTitle", "configRow"})
        QVERIFY(!part<QWidget>(view, name)->isHidden());

    // Cancel on the warning leaves the advanced box clear and D3 hidden; the box asks once.
    int prompts = 0;
    // The handler cancels the warning and counts the windows it handled.
    onNextModal([&prompts](QWidget* w) {
        ++prompts;
        clickButton(w, QStringLiteral("Cancel"));
    });
    part<QCheckBox>(view, "advancedStretcher")->click();
    QTRY_VERIFY(!part<QCheckBox>(view, "advancedStretcher")->isChecked());
    // The pause gives a second prompt time to appear before the count is checked.
    QTest::qWait(100);
    QCOMPARE(prompts, 1);
    QVERIFY(part<QWidget>(view, "termD3")->isHidden());
}

void TestTalvexFS10View::savingConfigurations_data()
{
    // The serial is the number in the text: both SN1234 and 1234 give 1234, while X-12 gives 0.
    QTest::addColumn<QString>("serialText");
    QTest::addColumn<int>("serial");
    QTest::newRow("SN1234") << "SN1234" << 1234;
    QTest::newRow("1234") << "1234" << 1234;
    QTest::newRow("X-12") << "X-12" << 0;
}

void TestTalvexFS10View::savingConfigurations()
{
    QFETCH(QString, serialText);
    QFETCH(int, serial);
    TalvexFS10View view;
    view.setSerialNumber(serialText);
    QSignalSpy added(&view, SIGNAL(sigTPSR_newConfig(TalvexTPSRConfig*)));
    // Armed before the save, since the save opens the name dialog itself.
    answerNameDialog(QStringLiteral("A1"));
    view.slotTPSR_saveConfig();
    QCOMPARE(added.size(), 1);
    auto* config = added.last().at(0).value<TalvexTPSRConfig*>();
    QVERIFY(config);
    // The new config carries the serial taken from the text given to setSerialNumber.
    QCOMPARE(int(config->serial), serial);
    // A saved config makes the load button usable.
    QVERIFY(part<Button>(view, "loadButton")->isEnabled());

    // The same name and values again: refused, asked again, cancelled.
    QString refusal;
    answerNameDialog(QStringLiteral("A1"));
    // The refusal handler is armed 300 ms later, after the name dialog has been answered; it
    // records the refusal box's title, confirms it, and then cancels the name dialog that is asked
    // again.
    QTimer::singleShot(300, [&refusal] {
        onNextModal([&refusal](QWidget* w) {
            refusal = w->windowTitle();
            clickButton(w, QStringLiteral("OK"));
            onNextModal([](QWidget* again) { clickButton(again, QStringLiteral("Cancel")); });
        });
    });
    view.slotTPSR_saveConfig();
    QCOMPARE(refusal, QStringLiteral("Name already in use"));
    // The refused name adds nothing: there is still one signal and one entry in the list.
    QCOMPARE(added.size(), 1);
    QCOMPARE(part<ComboBox>(view, "configList")->count(), 1);
}

void TestTalvexFS10View::factoryPromptText_data()
{
    // The wording switches at exactly 1 MHz: 0.999 takes the below-1MHz text, and 1.0 takes the
    // above (and including) text.
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("start");
    QTest::newRow("0.999 MHz") << 0.999 << "Pulse stretcher settings for repetition rates below 1MHz";
    QTest::newRow("1.000 MHz") << 1.0 << "Pulse stretcher settings for repetition rates above (and including) 1MHz";
}

void TestTalvexFS10View::factoryPromptText()
{
    QFETCH(double, rate);
    QFETCH(QString, start);
    TalvexFS10View view;
    view.setAmpPrrSetpoint_MHz(rate);
    QString shown;
    // The prompt's text is kept before Cancel is clicked; a window that is not a QMessageBox still
    // gets Cancel.
    onNextModal([&shown](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w))
            shown = box->text();
        clickButton(w, QStringLiteral("Cancel"));
    });
    QSignalSpy restore(&view, SIGNAL(sigTPSR_restoreFactoryConfig()));
    view.slotTPSR_restoreFactoryConfig();
    QVERIFY2(shown.startsWith(start), qPrintable(shown));
    // Cancel leaves the factory config alone, so no restore signal is emitted.
    QVERIFY(restore.isEmpty());
}

void TestTalvexFS10View::settingsPages()
{
    TalvexFS10View view;
    view.show();
    auto* ethernet = view.findChild<LaserEthernetPage*>();
    QVERIFY(ethernet);
    uchar address[4] = {10, 0, 0, 1};
    view.setEthernetSystemIp(address);
    QCOMPARE(ethernet->systemIpEdit()->text(), QStringLiteral("010.000.000.001"));

    QSignalSpy subnet(&view, SIGNAL(ethernetSubnetIpChanged(uchar,uchar,uchar,uchar)));
    // Uses the QLineEdit version of setText, then confirms with Return while the field has focus.
    const auto confirm = [](QLineEdit* field, const QString& typed) {
        field->setFocus();
        field->QLineEdit::setText(typed);
        QTest::keyClick(field, Qt::Key_Return);
    };
    // A group left out is no 0: refused and marked until the address is whole.
    confirm(ethernet->subnetIpEdit(), QStringLiteral("192.168..20"));
    QCOMPARE(subnet.size(), 0);
    QVERIFY(FieldMark::isMarked(ethernet->subnetIpEdit()));
    // The whole address is taken and emitted once, as the four bytes 192, 168, 0 and 20.
    confirm(ethernet->subnetIpEdit(), QStringLiteral("192.168.0.20"));
    QCOMPARE(subnet.size(), 1);
    QList<int> bytes;
    for (const QVariant& v : subnet.last())
        bytes.append(v.value<uchar>());
    QCOMPARE(bytes, (QList<int>{192, 168, 0, 20}));
    // 300 does not fit in a byte, so nothing more is emitted.
    confirm(ethernet->subnetIpEdit(), QStringLiteral("300.1.1.1"));
    QCOMPARE(subnet.size(), 1);
    QSignalSpy port(&view, SIGNAL(ethernetSystemPortChanged(ushort)));
    // 70000 lies above the 16-bit port range, so no port signal is emitted.
    typeAndConfirm(ethernet->systemPortEdit(), QStringLiteral("70000"));
    QVERIFY(port.isEmpty());

    QSignalSpy timeout(&view, SIGNAL(watchdogTimeoutChanged(int)));
    // 12.7 gives 12, cut rather than rounded to 13.
    typeAndConfirm(view.findChild<LaserWatchdogPage*>()->timeoutEdit(), QStringLiteral("12.7"));
    QCOMPARE(timeout.size(), 1);
    QCOMPARE(timeout.last().at(0).toInt(), 12);

    // A two-digit year is read as 20xx, so 99 becomes 2099.
    view.setDate(31, 12, 99);
    QCOMPARE(view.findChild<LaserClockPage*>()->dateEdit()->text(), QStringLiteral("31/12/2099"));
}

void TestTalvexFS10View::refusedAddressGivesWay_data()
{
    EthernetFieldChecks::addRows();
}

namespace {

// The view's slot for a read of the field's register, with the device's n-th value.
EthernetFieldChecks::DeviceRead ethernetRead(TalvexFS10View& view)
{
    // Maps each field to the view setter that a device read would call: the port reads 500+n and
    // an address reads 10.0.0.n; any other field name falls through to the system IP.
    return [&view](const QString& field, int n) {
        uchar bytes[4] = {10, 0, 0, uchar(n)};
        if (field == QLatin1String("systemPortEdit"))
            view.setEthernetSystemPort(ushort(500 + n));
        else if (field == QLatin1String("subnetIpEdit"))
            view.setEthernetSubnetIp(bytes);
        else if (field == QLatin1String("gatewayIpEdit"))
            view.setEthernetGatewayIp(bytes);
        else
            view.setEthernetSystemIp(bytes);
    };
}

} // namespace

void TestTalvexFS10View::refusedAddressGivesWay()
{
    TalvexFS10View view;
    EthernetFieldChecks::refusedEntryGivesWay(&view, ethernetRead(view));
}

void TestTalvexFS10View::readsReachTheFocusedField_data()
{
    EthernetFieldChecks::addFocusedFieldRows();
}

void TestTalvexFS10View::readsReachTheFocusedField()
{
    TalvexFS10View view;
    EthernetFieldChecks::readsReachTheFocusedField(&view, ethernetRead(view));
}

void TestTalvexFS10View::timingEditor()
{
    TalvexFS10View view;
    auto* editor = view.findChild<TimingBoardConfig*>();
    QVERIFY(editor);
    auto* drawing = editor->findChild<TimingBoardSvgView*>();
    QVERIFY(drawing);
    // The timing drawing's scene starts at -10,-10 and spans 1423 by 523.
    QCOMPARE(drawing->sceneRect(), QRectF(-10, -10, 1423, 523));

    auto* amplitude = part<TimingBoardLineEdit>(*editor, "timingField2");
    QSignalSpy intValues(amplitude, &TimingBoardLineEdit::sigNewIntValue);
    // A value above the range is not taken: leaving the field shows 4095 again.
    amplitude->field()->setText(QStringLiteral("5000"));
    amplitude->slotEditingFinished();
    QCOMPARE(amplitude->field()->text(), QStringLiteral("4095"));
    QVERIFY(intValues.isEmpty());
    amplitude->field()->setText(QStringLiteral("1000"));
    // Return takes 1000 and emits it once; the editingFinished that follows, with the same text,
    // emits nothing more.
    QTest::keyClick(amplitude->field(), Qt::Key_Return);
    QCOMPARE(intValues.size(), 1);
    QCOMPARE(intValues.last().at(0).toInt(), 1000);
    amplitude->slotEditingFinished();
    QCOMPARE(intValues.size(), 1);

    auto* burst = part<TimingBoardLineEdit>(*editor, "timingField5");
    // Once text changes, the field's tooltip gives its valid range, 0 to 60 for this field.
    burst->slotTextChanged(QStringLiteral("7"));
    QCOMPARE(burst->field()->toolTip(), QStringLiteral("Valid range: 0 - 60"));

    auto* prr = part<TimingBoardLineEdit>(*editor, "timingField4");
    QSignalSpy doubles(prr, &TimingBoardLineEdit::sigNewDoubleValue);
    // The double goes out at full precision, 1.234, while the field shows two decimals, 1.23.
    prr->field()->setText(QStringLiteral("1.234"));
    prr->slotEditingFinished();
    QCOMPARE(doubles.size(), 1);
    QCOMPARE(doubles.last().at(0).toDouble(), 1.234);
    QCOMPARE(prr->field()->text(), QStringLiteral("1.23"));
}

// ---- Wired to the extension -------------------------------------------------------------------

bool TestTalvexFS10View::startTwo()
{
    // Both buses use the same simulator set, so both lasers get the same extension identifier and
    // share one settings group.
    fixture = std::make_unique<PluginFixture>(QStringLiteral(TALVEXFS10_PLUGIN_FILE));
    if (!fixture->addSimulatedBus(kPort, QStringLiteral("talvexfs10.json"))
        || !fixture->addSimulatedBus(kSecondPort, QStringLiteral("talvexfs10.json")) || !fixture->connectAll())
        return false;
    // Waits until both extensions report ready and each has built its view; returns false on a
    // failed connection or when the wait runs out.
    return QTest::qWaitFor([this] {
        for (const QString& port : {kPort, kSecondPort}) {
            DHExtension* e = fixture->extension(port, 1);
            if (!e || !e->extIsReady() || !fixture->view(port, 1))
                return false;
        }
        return true;
    }, HALVIO_TEST_WAIT_MS);
}

void TestTalvexFS10View::viewOptionsSharedByTwoLasers()
{
    QVERIFY(startTwo());
    QWidget* first = viewOf(kPort);
    QWidget* second = viewOf(kSecondPort);
    // An empty settings file: eleven options on, amplifier power control and timing off.
    for (QWidget* view : {first, second}) {
        QVERIFY(!part<QWidget>(*view, "systemInfo")->isHidden());
        QVERIFY(!part<QWidget>(*view, "measurementRow5")->isHidden());
        QVERIFY(part<ComboSlider>(*view, "ampPowerSlider")->isHidden());
        QVERIFY(!part<QTabWidget>(*view, "controlTabs")->isTabVisible(2));
    }
    // The view is built once, with the extension's own operating panel.
    QCOMPARE(fixture->extension(kPort, 1)->extMainControl->findChildren<MainView*>().size(), 1);

    QCheckBox* runtime = nullptr;
    // The option box is found by its label; if several boxes carried that text, the last one would
    // be used.
    for (QCheckBox* box : first->findChildren<QCheckBox*>()) {
        if (box->text() == QLatin1String("Laser runtime"))
            runtime = box;
    }
    QVERIFY(runtime && runtime->isChecked());
    // Unchecking the box on the first laser hides the runtime row on the second laser at once,
    // with no wait.
    runtime->click();
    QVERIFY(part<QWidget>(*second, "measurementRow5")->isHidden());

    // The settings are read only after both lasers are disconnected.
    QVERIFY(fixture->disconnectAll());
    const QString group = QStringLiteral("Synchronizers/") + TalvexFS10Ext::buildExtensionId().extensionId(1);
    DHSettings settings;
    settings.beginGroup(group);
    // The group holds 14 keys, with laserRuntimeView now false; the stretcher key is spelt
    // pulseStrecherInfoView as it is stored.
    QCOMPARE(settings.childKeys().size(), 14);
    QCOMPARE(settings.value(QStringLiteral("laserRuntimeView")).toBool(), false);
    QVERIFY(settings.contains(QStringLiteral("pulseStrecherInfoView")));
}

void TestTalvexFS10View::panelAndStretcherOnTheSimulator()
{
    QVERIFY(startTwo());
    QWidget* view = viewOf(kPort);
    // The operating panel sits inside the view.
    auto* panel = view->findChild<TalvexFS10RemoteControl*>();
    QVERIFY(panel);
    // The frame record is cleared so that only the writes caused by the click are compared.
    fixture->clearFrames();
    // The device reports standby (3): "Laser On" asks for 5 and the lamps follow 0x9D.
    IndicatorButton* laserOn = nullptr;
    // The button whose text starts with Laser On; it becomes enabled once the device's state has
    // been read.
    for (IndicatorButton* b : panel->findChildren<IndicatorButton*>()) {
        if (b->button()->text().startsWith(QLatin1String("Laser On")))
            laserOn = b;
    }
    QVERIFY(laserOn);
    QTRY_VERIFY(laserOn->button()->isEnabled());
    laserOn->button()->click();
    // The click writes the single byte 05 to register 0x30 of device 1.
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x30), QList<QByteArray>{hexBytes("05")});
    QTRY_VERIFY(laserOn->indicator()->color() != Indicator::Grey);

    // A stored configuration loaded from the list goes to 0x22-0x25.
    auto* config = new TalvexTPSRConfig(QStringLiteral("B"), 1, 1.0, 2.0, 3.0, 4.0, view);
    // Added through the slot, looked up by name, so that the config enters the list the load
    // button uses.
    QVERIFY(QMetaObject::invokeMethod(view, "slotTPSR_addConfig", Q_ARG(TalvexTPSRConfig*, config)));
    fixture->clearFrames();
    part<Button>(*view, "loadButton")->click();
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x22), QList<QByteArray>{hexBytes("0A00")});
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x25), QList<QByteArray>{hexBytes("2800")});
}

// The amplifier runs at 1 MHz, below the timing board's 2 MHz limit, while its step list starts at
// 10 MHz: the output rate control stays usable after it was used.
void TestTalvexFS10View::outputRateStaysUsableOnTheSimulator()
{
    // Only one laser is connected; the second bus of startTwo is not needed here.
    fixture = std::make_unique<PluginFixture>(QStringLiteral(TALVEXFS10_PLUGIN_FILE));
    QVERIFY(fixture->addSimulatedBus(kPort, QStringLiteral("talvexfs10.json")));
    QVERIFY(fixture->connectAll());
    QTRY_VERIFY_WITH_TIMEOUT(fixture->extension(kPort, 1) && fixture->extension(kPort, 1)->extIsReady()
                                 && fixture->view(kPort, 1),
                             HALVIO_TEST_WAIT_MS);
    auto* outPrr = part<ComboSlider>(*viewOf(kPort), "outPrrSlider");
    // Waits for new reads of register 0x21 on device 1, so that the slider's state rests on
    // current values.
    QVERIFY(fixture->waitForFreshReads(kPort, 1, 0x21));
    QTRY_VERIFY(!outPrr->isHidden() && outPrr->isEnabled());
    PluginFixture::enterValue(outPrr, 50);
    // Entering 50 writes 0x0000C350 to register 0x33 of device 2, which is 50000 (a thousand times
    // the entry) in little-endian order.
    QTRY_COMPARE(fixture->writes(kPort, 2, 0x33), QList<QByteArray>{hexBytes("50C30000")});
    // After new reads of register 0xBA from device 2, the slider must still be enabled.
    QVERIFY(fixture->waitForFreshReads(kPort, 2, 0xBA));
    QVERIFY(outPrr->isEnabled());
}

QTEST_MAIN(TestTalvexFS10View)
#include "tst_talvexfs10view.moc"
