// The Main-Booster and pulse-picker views on their own: what their slots show and which of
// their signals the user's actions send.
#include "button.h"
#include "combobox.h"
#include "comboslider.h"
#include "fieldmark.h"
#include "lineedit.h"
#include "ombralppview.h"
#include "ombralview.h"
#include "pluginfixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

class TestOmbralViews : public QObject
{
    Q_OBJECT

private slots:
    void boosterSlidersFollowTheMode_data();
    void boosterSlidersFollowTheMode();
    void boosterSetOperatingModeIsSilent();
    void boosterMeasurementsAndOptions();
    void pickerRepRateBlockVisibility();
    void pickerTextsAndLock();
    void boosterEthernetEntries_data();
    void boosterEthernetEntries();
};

// Each row gives a mode index and whether the power slider is the one shown and heard. Only mode 0
// shows the current slider.
void TestOmbralViews::boosterSlidersFollowTheMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("powerSent");
    QTest::newRow("constant current") << 0 << false;
    QTest::newRow("constant power") << 1 << true;
    QTest::newRow("external feedback") << 2 << true;
    QTest::newRow("digital external feedback") << 3 << true;
}

void TestOmbralViews::boosterSlidersFollowTheMode()
{
    QFETCH(int, mode);
    QFETCH(bool, powerSent);
    OmbralView view;
    QSignalSpy modes(&view, SIGNAL(operatingModeChanged(int)));
    QSignalSpy power(&view, SIGNAL(powerChanged(double)));
    QSignalSpy current(&view, SIGNAL(currentChanged(double)));
    // The view starts out as in mode 0. Only the other modes are picked, and a user pick sends
    // exactly one operatingModeChanged.
    if (mode != 0)
        PluginFixture::pick(view.operatingModeChooser(), mode);
    QCOMPARE(modes.size(), mode != 0 ? 1 : 0);
    QCOMPARE(view.powerSlider()->isHidden(), !powerSent);
    QCOMPARE(view.currentSlider()->isHidden(), powerSent);
    // Both sliders get a value, but only the shown slider's signal may arrive; the hidden one
    // sends nothing.
    PluginFixture::enterValue(view.powerSlider(), 40);
    PluginFixture::enterValue(view.currentSlider(), 30);
    QCOMPARE(power.size(), powerSent ? 1 : 0);
    QCOMPARE(current.size(), powerSent ? 0 : 1);
}

void TestOmbralViews::boosterSetOperatingModeIsSilent()
{
    OmbralView view;
    QSignalSpy modes(&view, SIGNAL(operatingModeChanged(int)));
    // Setting the mode in code moves the chooser and swaps the sliders, as a pick does, but emits
    // no operatingModeChanged.
    view.setOperatingMode(2);
    QCOMPARE(view.operatingModeChooser()->currentIndex(), 2);
    QVERIFY(!view.powerSlider()->isHidden());
    QVERIFY(modes.isEmpty());
    view.setAddress(12);
    QCOMPARE(view.headerLabel()->text(), QStringLiteral("12"));
}

void TestOmbralViews::boosterMeasurementsAndOptions()
{
    OmbralView view;
    // The power monitor shows whole milliwatts (12.34 gives 12). The pump temperature shows one
    // decimal (25.04 gives 25.0).
    view.setPowerMonitor(12.34);
    view.setPumpTemperature(25.04);
    QCOMPARE(view.findChild<QLabel*>("powerMonitorValue")->text(), QStringLiteral("12 mW"));
    QCOMPARE(view.findChild<QLabel*>("pumpTemperatureValue")->text(),
             QStringLiteral("25.0 ") + QChar(0x00B0) + QStringLiteral("C"));
    auto* panel = view.findChild<QWidget*>("measurementsPanel");
    // Hiding one measurement hides only its row; the panel goes only when none is left.
    // measurementBits is then 0, and the pump temperature alone gives 4.
    view.findChild<QCheckBox*>("powerMonitorViewBox")->setChecked(false);
    QVERIFY(view.findChild<QWidget*>("powerMonitorRow")->isHidden());
    QVERIFY(!panel->isHidden());
    view.findChild<QCheckBox*>("pumpTemperatureViewBox")->setChecked(false);
    QVERIFY(panel->isHidden());
    QCOMPARE(int(view.measurementBits()), 0);
    view.setPumpTemperatureView(true);
    QVERIFY(!panel->isHidden());
    QCOMPARE(int(view.measurementBits()), 4);

    // A programmatic change of the system-info option reports itself as well.
    QSignalSpy info(&view, SIGNAL(systemInfoViewChanged(bool)));
    // Unlike the mode setter, this setter emits its change signal, with the new value.
    view.setSystemInfoView(false);
    QCOMPARE(info.size(), 1);
    QCOMPARE(info.at(0).at(0).toBool(), false);
    QVERIFY(!view.findChild<QCheckBox*>("systemInfoViewBox")->isChecked());

    // Settings page 1 is reachable only while the Ethernet settings are visible.
    QVERIFY(view.getSettingsPageAccess(1));
    view.setEthernetSettingsVisible(false);
    QVERIFY(!view.getSettingsPageAccess(1));
}

void TestOmbralViews::pickerRepRateBlockVisibility()
{
    OmbralPPView view;
    auto* block = view.findChild<QWidget*>("repRateBlock");
    auto* slider = view.findChild<ComboSlider*>("repRateSlider");
    // Disabling the rep-rate features selects scale 1 but keeps the block. Disabling the divider
    // features hides the block; enabling them again shows it with scale 0 hidden.
    view.disableReprateFeatures(true);
    QCOMPARE(slider->scaleIndex(), 1);
    QVERIFY(!block->isHidden());
    view.disableReprateDividerFeatures(true);
    QVERIFY(block->isHidden());
    view.disableReprateDividerFeatures(false);
    QVERIFY(!block->isHidden());
    QVERIFY(!slider->isScaleVisible(0));
    QVERIFY(slider->isScaleVisible(1));
    QCOMPARE(slider->scaleIndex(), 1);

    // Only an accepted value leaves the view, on the scale selected.
    QSignalSpy divider(&view, SIGNAL(repRateDividerChanged(double)));
    QSignalSpy rate(&view, SIGNAL(repRateChanged(double)));
    // A divider set in code sends nothing. Only a value entered on the slider leaves, as
    // repRateDividerChanged because scale 1 is selected, never as repRateChanged.
    view.setRepRateDivider(4);
    QVERIFY(divider.isEmpty());
    PluginFixture::enterValue(slider, 8);
    QCOMPARE(divider.size(), 1);
    QVERIFY(rate.isEmpty());
}

void TestOmbralViews::pickerTextsAndLock()
{
    OmbralPPView view;
    view.setAddress(12);
    QCOMPARE(view.headerLabel()->text(), QStringLiteral("12"));
    auto* text = view.findChild<QLabel*>("stretcherText");
    // An empty text hides its label and a non-empty one shows it again; the PS firmware label
    // follows the same rule.
    view.setPulseStretcherText(QString());
    QVERIFY(text->isHidden());
    view.setPulseStretcherText(QStringLiteral("busy"));
    QVERIFY(!text->isHidden());
    view.setPSFirmwareVersion(QString());
    QVERIFY(view.findChild<QLabel*>("psFirmwareValue")->isHidden());
    view.setPSFirmwareVersion(QStringLiteral("PS 1.02"));
    QVERIFY(!view.findChild<QLabel*>("psFirmwareValue")->isHidden());
    view.setTPSR_D3_CurrentValue(1.25);
    QCOMPARE(view.findChild<QLabel*>("D3ActualValue")->text(), QString::number(1.25, 'f', 1));

    // While an invalid profile is shown, the profile and step controls are locked. Only the
    // stretcher reset and the rep-rate slider stay usable, and clearing it restores them.
    view.setPulseStretcherInvalidProfileResetButtonVisible(true);
    QVERIFY(!view.findChild<QWidget*>("invalidProfileBlock")->isHidden());
    QVERIFY(!view.findChild<QWidget*>("D2Row")->isEnabled());
    QVERIFY(!view.findChild<QWidget*>("setAllButton")->isEnabled());
    QVERIFY(!view.findChild<QWidget*>("recallUser1Button")->isEnabled());
    QVERIFY(view.findChild<QWidget*>("stretcherResetButton")->isEnabled());
    QVERIFY(view.findChild<QWidget*>("repRateSlider")->isEnabled());
    view.setPulseStretcherInvalidProfileResetButtonVisible(false);
    QVERIFY(view.findChild<QWidget*>("D2Row")->isEnabled());
    QVERIFY(view.findChild<QWidget*>("saveUser3Button")->isEnabled());

    // Step buttons send on press; the step field on every change.
    QSignalSpy add(&view, SIGNAL(stretcher_D2_AddClicked()));
    // The step signal fires on the press; the release adds nothing, so the count stays 1.
    QTest::mousePress(view.findChild<QWidget*>("D2Up"), Qt::LeftButton);
    QCOMPARE(add.size(), 1);
    QTest::mouseRelease(view.findChild<QWidget*>("D2Up"), Qt::LeftButton);
    QCOMPARE(add.size(), 1);
}

void TestOmbralViews::boosterEthernetEntries_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent"); // the signal's arguments; empty: nothing sent

    // Each row gives the field's object name, the text typed, and the expected signal arguments
    // joined by spaces.
    QTest::newRow("address") << "systemIpField" << "10.0.0.5" << "10 0 0 5";
    QTest::newRow("host address") << "hostIpField" << "192.168.1.20" << "192 168 1 20";
    // A group or a port that does not fit is never cut to its low bits (300 is no 44).
    QTest::newRow("group 300") << "systemIpField" << "300.1.1.1" << QString();
    // Three groups are not an address and are refused, not padded.
    QTest::newRow("three groups") << "hostIpField" << "10.0.0" << QString();
    QTest::newRow("port") << "systemPortField" << "8080" << "8080";
    // 70000 is beyond 65535, the largest ushort; -0.5 is neither whole nor positive.
    QTest::newRow("port 70000") << "hostPortField" << "70000" << QString();
    QTest::newRow("port -0.5") << "hostPortField" << "-0.5" << QString();
}

// Typed into the real fields: what fits leaves as its signal, what does not is marked and sends
// nothing.
void TestOmbralViews::boosterEthernetEntries()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, sent);

    OmbralView view;
    QStringList emitted;
    // The system and remote signals share these lambdas, so every emission lands in one list,
    // whichever field was typed into.
    const auto address = [&](uchar a, uchar b, uchar c, uchar d) {
        emitted << QStringLiteral("%1 %2 %3 %4").arg(a).arg(b).arg(c).arg(d);
    };
    const auto port = [&](ushort p) { emitted << QString::number(p); };
    connect(&view, &OmbralView::ethernetSystemIpChanged, this, address);
    connect(&view, &OmbralView::ethernetRemoteIpChanged, this, address);
    connect(&view, &OmbralView::ethernetSystemPortChanged, this, port);
    connect(&view, &OmbralView::ethernetRemotePortChanged, this, port);

    auto* edit = view.findChild<LineEdit*>(field);
    QVERIFY(edit);
    PluginFixture::enterText(edit, typed);
    // An accepted entry sends exactly one signal. A refused one sends none and leaves the field
    // marked, so marking and sending never happen together.
    QCOMPARE(emitted, sent.isEmpty() ? QStringList() : QStringList{sent});
    QCOMPARE(FieldMark::isMarked(edit), sent.isEmpty());
}

QTEST_MAIN(TestOmbralViews)
#include "tst_ombralviews.moc"
