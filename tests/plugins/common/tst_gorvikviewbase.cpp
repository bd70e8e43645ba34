// The view the Gorvik and G3 lasers share, on its own: the repetition-rate slider's two scales,
// the visibility rules of the rate and NIM sliders and of the external-feedback controls, and the
// network fields that report only what fits.
#include "button.h"
#include "combobox.h"
#include "comboslider.h"
#include "gorvikviewbase.h"
#include "laserethernetpage.h"
#include "lineedit.h"
#include "lineeditnumber.h"
#include "pluginfixture.h"
#include "scaleslider.h"
#include "viewdriver.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

class TestGorvikViewBase : public QObject
{
    Q_OBJECT

private slots:
    void rateAndDividerShareOneSlider();
    void rateSliderVisibility();
    void externalFeedbackControls();
    void powerlockIntervalOnALogarithmicScale();
    void addressFieldsReportWhatFits_data();
    void addressFieldsReportWhatFits();
    void statusResetAsksForAPowerCycle();
};

void TestGorvikViewBase::rateAndDividerShareOneSlider()
{
    // The title string and the empty list are used here only to build a view for the test.
    GorvikViewBase view(QStringLiteral("Test\n"), QStringList());
    ComboSlider* slider = view.repRateSlider();
    // Spies on both signals show which of the two scales an entered value was sent on.
    QSignalSpy rates(&view, SIGNAL(repRateChanged(double)));
    QSignalSpy dividers(&view, SIGNAL(repRateDividerChanged(double)));
    // Both scales get their steps and ranges before any value is set. The rate steps are 10,
    // 13.33, 20 and 40; the divider steps are 1 to 4.
    view.setRepRateSteps({10, 40.0 / 3, 20, 40});
    view.setRepRateRange(10, 40);
    view.setRepRateDividerSteps({1, 2, 3, 4});
    view.setRepRateDividerRange(1, 4);
    view.setRepRate(20);
    view.setRepRateDivider(2);
    // The slider starts on the rate scale, so it shows the rate of 20 and not the divider of 2.
    QCOMPARE(slider->value(), 20.0);

    // On the divider scale a rate report waits; the divider shows, entries are dividers.
    PluginFixture::pick(slider->findChildren<ComboBox*>().first(), 1);
    // Entry 1 of the slider's first combo box is the divider scale, so the slider now shows the
    // divider of 2.
    QCOMPARE(slider->value(), 2.0);
    view.setRepRate(10);
    // The reported rate of 10 is held back while the divider scale is shown. It appears only after
    // switching back, at the check for 10.0 below.
    QCOMPARE(slider->value(), 2.0);
    PluginFixture::enterValue(slider, 3);
    QCOMPARE(dividers.size(), 1);
    QCOMPARE(dividers.first().first().toDouble(), 3.0);
    // An entry on the divider scale goes out only as a divider: exactly one divider signal
    // carrying 3.0, and no rate signal.
    QCOMPARE(rates.size(), 0);

    // Back on the rate scale the last reported rate shows.
    PluginFixture::pick(slider->findChildren<ComboBox*>().first(), 0);
    QCOMPARE(slider->value(), 10.0);
    PluginFixture::enterValue(slider, 40);
    // On the rate scale an entry goes out as a rate. The divider spy still holds only the earlier
    // emission.
    QCOMPARE(rates.size(), 1);
}

void TestGorvikViewBase::rateSliderVisibility()
{
    GorvikViewBase view(QStringLiteral("Test\n"), QStringList());
    // The caption is looked up by object name, so a renamed label fails here rather than passing
    // without being checked.
    auto* caption = widgetNamed<QLabel>(&view, "repRateCaption");
    // Without a pulse picker the caption heads the NIM slider.
    view.setRepRateSliderVisibility(false);
    QVERIFY(view.repRateSlider()->isHidden());
    QVERIFY(!view.nimDelaySlider()->isHidden());
    // With the rate slider hidden, the NIM delay slider is shown in its place and the shared
    // caption takes the NIM title.
    QCOMPARE(caption->text(), QStringLiteral("NIM trigger delay"));
    view.setRepRateSliderVisibility(true);
    QCOMPARE(caption->text(), QStringLiteral("Repetition rate"));
    // Hiding the whole repetition-rate row hides the caption and both sliders. This holds even
    // though the rate slider was just made visible.
    view.setRepetitionRateVisibility(false);
    QVERIFY(caption->isHidden());
    QVERIFY(view.repRateSlider()->isHidden());
    QVERIFY(view.nimDelaySlider()->isHidden());
}

void TestGorvikViewBase::externalFeedbackControls()
{
    GorvikViewBase view(QStringLiteral("Test\n"), QStringList());
    auto* panel = widgetNamed<QWidget>(&view, "powerlockPanel");
    auto* box = widgetNamed<QCheckBox>(&view, "powerlockViewBox");
    // Before external feedback is allowed, settings page 2 is locked and the checkbox is hidden.
    QVERIFY(!view.getSettingsPageAccess(2));
    QVERIFY(box->isHidden());

    view.setAllowExtFeedback(true);
    QVERIFY(view.getSettingsPageAccess(2));
    QVERIFY(!box->isHidden());
    // Operating mode 1 alone does not show the panel while the checkbox is unchecked.
    view.setOperatingMode(1);
    QVERIFY(panel->isHidden());
    box->click();
    // Mode 1 is reported again after the click. With the box checked, the panel now shows.
    view.setOperatingMode(1);
    QVERIFY(!panel->isHidden());
    view.setOperatingMode(0);
    // Mode 0 hides the panel even though the box stays checked.
    QVERIFY(panel->isHidden());

    view.setAllowExtFeedback(false);
    // Withdrawing permission locks page 2 again and hides the box, whatever state it was left in.
    QVERIFY(!view.getSettingsPageAccess(2));
    QVERIFY(box->isHidden());
}

void TestGorvikViewBase::powerlockIntervalOnALogarithmicScale()
{
    GorvikViewBase view(QStringLiteral("Test\n"), QStringList());
    ComboSlider* slider = view.powerlockIntervalSlider();
    // On its own, so that its width is known.
    slider->setParent(nullptr);
    std::unique_ptr<ComboSlider> owner(slider);
    slider->resize(335, slider->sizeHint().height());
    slider->show();
    QVERIFY(QTest::qWaitForWindowExposed(slider));
    auto* track = slider->findChild<ScaleSlider*>();
    QVERIFY(track);
    QCOMPARE(track->scaleType(), ScaleSlider::Logarithmic);
    // This is the handle's travel in pixels as the test reckons it. The offsets below are measured
    // against it.
    const double travel = track->width() - 35 - 2 * track->sideMargins();
    QVERIFY(travel > 100);
    // The offset counts from the left side margin, so the lower end of the scale sits at 0.
    const auto offset = [&] { return track->handlePosition() - track->sideMargins(); };

    // 10 to 10000 ms over three decades of equal length: 100 ms a third of the way along.
    view.setPowerlockInterval(100);
    // Setting 100 and reading it back through the log scale returns 100 to within rounding.
    QVERIFY(qAbs(slider->value() - 100) < 1e-6);
    // log10(100) is 2, and (2 - 1) / 3 places it one third along the travel, within one pixel.
    QVERIFY(qAbs(offset() - travel / 3) <= 1);
    view.setPowerlockInterval(10);
    // 10 ms is the start of the scale, so the handle sits exactly at the margin.
    QCOMPARE(offset(), 0);
    view.setPowerlockInterval(10000);
    QVERIFY(qAbs(offset() - travel) <= 1);
    const QList<ScaleSlider::Label> labels = track->scaleLabels();
    QVERIFY(labels.size() >= 3);
    QCOMPARE(labels.first().second, QStringLiteral("10"));
    QCOMPARE(labels.last().second, QStringLiteral("10000"));
    // Each tick stands where the handle shows its value.
    for (const ScaleSlider::Label& label : labels) {
        // This is the expected pixel position of the tick for each label. For the label "1000":
        // log10 is 3, (3 - 1) / 3 = 2/3, so x = margins + 17 + 2/3 * (travel - 1). A tick may sit
        // up to 2 pixels off.
        const double x = track->sideMargins() + 17 + (std::log10(label.second.toDouble()) - 1) / 3 * (travel - 1);
        QVERIFY2(qAbs(label.first - x) <= 2, qPrintable(label.second));
    }

    // A drag two thirds along asks for about 1000 ms, as a whole number: what the field shows.
    QSignalSpy intervals(&view, SIGNAL(externPowerLockIntervalChanged(double)));
    // The value is set after the spy is attached. The single emission checked below shows that
    // setting it from the device sends nothing.
    view.setPowerlockInterval(100);
    // The press lands on the handle's current position, offset by the same 17 pixels the tick
    // check uses.
    const int from = track->handlePosition() + 17;
    const int to = track->sideMargins() + int(std::lround(2 * travel / 3)) + 17;
    QTest::mousePress(track, Qt::LeftButton, {}, QPoint(from, 17));
    // A hand-built move event carries the held left button in its buttons, so the slider sees it
    // as a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(to, 17), QPointF(track->mapToGlobal(QPoint(to, 17))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(track, &move);
    QTest::mouseRelease(track, Qt::LeftButton, {}, QPoint(to, 17));
    // The whole press, move and release yields exactly one interval request.
    QCOMPARE(intervals.size(), 1);
    const double asked = intervals.first().first().toDouble();
    // Two thirds of three decades is 10^3 ms. Pixel rounding is allowed up to 30 ms either way.
    QVERIFY2(qAbs(asked - 1000) < 30, qPrintable(QString::number(asked)));
    QCOMPARE(asked, std::floor(asked));
    // The number field shows exactly the value that was sent.
    QCOMPARE(slider->findChild<LineEditNumber*>()->text(), QString::number(asked));
}

void TestGorvikViewBase::addressFieldsReportWhatFits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("sent");
    // Each row gives the typed address and whether a system-address signal is expected.
    QTest::newRow("192.168.1.20") << "192.168.1.20" << true;
    QTest::newRow("a group above 255") << "192.168.1.300" << false;
}

void TestGorvikViewBase::addressFieldsReportWhatFits()
{
    QFETCH(QString, typed);
    QFETCH(bool, sent);
    GorvikViewBase view(QStringLiteral("Test\n"), QStringList());
    QSignalSpy ips(&view, SIGNAL(ethernetSystemIpChanged(uchar,uchar,uchar,uchar)));
    view.setEthernetSystemIp(10, 0, 0, 7);
    QCOMPARE(view.ethernetPage()->systemIpEdit()->text(), QStringLiteral("010.000.000.007"));
    // DHCP makes the address read-only.
    view.setEthernetIPAssignment(GorvikViewBase::DHCP);
    QVERIFY(view.ethernetPage()->systemIpEdit()->isReadOnly());
    // Static again, so the rows below test the entry checks rather than the DHCP lock.
    view.setEthernetIPAssignment(GorvikViewBase::Static);

    view.ethernetPage()->systemIpEdit()->setText(typed);
    // Emitting the field's textSaved with its text is how the view learns of a confirmed entry.
    emit view.ethernetPage()->systemIpEdit()->textSaved(view.ethernetPage()->systemIpEdit()->text());
    // A group above 255 sends nothing; a valid address sends one signal with its four bytes.
    QCOMPARE(ips.size(), sent ? 1 : 0);
    if (sent)
        QCOMPARE(ips.first(), (QList<QVariant>{QVariant::fromValue(uchar(192)), QVariant::fromValue(uchar(168)),
                                               QVariant::fromValue(uchar(1)), QVariant::fromValue(uchar(20))}));
}

void TestGorvikViewBase::statusResetAsksForAPowerCycle()
{
    GorvikViewBase view(QStringLiteral("Test\n"), QStringList());
    QSignalSpy resets(&view, SIGNAL(resetClicked()));
    // The -1 makes the check fail if the modal box never opens.
    int resetsBeforeTheBox = -1;
    onNextModal([&](QWidget* box) {
        // This is counted when the box opens. A count of 1 means resetClicked went out before the
        // box asking for a power cycle appeared, not after it closed.
        resetsBeforeTheBox = resets.size();
        clickButton(box, QStringLiteral("OK"));
    });
    widgetNamed<Button>(&view, "statusResetButton")->click();
    QCOMPARE(resetsBeforeTheBox, 1);
}

QTEST_MAIN(TestGorvikViewBase)
#include "tst_gorvikviewbase.moc"
