// The trigger panel: the VU-50 strip and the compact look; its buttons relay clicks, its lamps
// show only what is reported.
#include "button.h"
#include "indicator.h"
#include "indicatorbutton.h"
#include "triggerremotecontrol.h"

#include <QSignalSpy>
#include <QtTest>

// Each test builds its own strip, so no state passes between them.
class TstTriggerRemoteControl : public QObject
{
    Q_OBJECT

private slots:
    void startsWithEmissionOnly();
    void shutterClickAsksForTheOppositeState();
    void triggerClickAndEnabling();
    void emissionReportDrivesTheBase();
    void compactLook();
};

void TstTriggerRemoteControl::startsWithEmissionOnly()
{
    TriggerRemoteControl strip;
    // Shown so that isVisible reflects each button's own flag.
    strip.show();
    QVERIFY(!strip.triggerButton()->isVisible());
    QVERIFY(!strip.shutterButton()->isVisible());
    // The shutter button starts enabled and follows the emission report after that.
    QVERIFY(strip.shutterButton()->button()->isEnabled());
    strip.setEmissionLS(false);
    QVERIFY(!strip.shutterButton()->button()->isEnabled());
    strip.setEmissionLS(true);
    QVERIFY(strip.shutterButton()->button()->isEnabled());
    strip.setSoftwareTriggerVisible(true);
    strip.slotSafetyShutterIsVisible(true);
    QVERIFY(strip.triggerButton()->isVisible());
    QVERIFY(strip.shutterButton()->isVisible());
}

void TstTriggerRemoteControl::shutterClickAsksForTheOppositeState()
{
    TriggerRemoteControl strip;
    strip.show();
    strip.slotSafetyShutterIsVisible(true);
    QSignalSpy asked(&strip, &TriggerRemoteControl::signalSetShutterOpen);

    strip.slotSafetyShutterIsOpen(true);
    QCOMPARE(asked.count(), 0);
    // A reported open shutter lights the lamp red.
    QCOMPARE(strip.shutterButton()->indicator()->color(), Indicator::Red);

    QTest::mouseClick(strip.shutterButton()->button(), Qt::LeftButton);
    QCOMPARE(asked.count(), 1);
    // The click asks for the opposite of the reported state: open reported, so false is requested.
    QCOMPARE(asked.at(0).at(0).toBool(), false);
    // The lamp waits for the device.
    QCOMPARE(strip.shutterButton()->indicator()->color(), Indicator::Red);
    strip.slotSafetyShutterIsOpen(false);
    // Only the device report changes the lamp; closed shows grey.
    QCOMPARE(strip.shutterButton()->indicator()->color(), Indicator::Grey);

    // Two clicks without a report: open, then close.
    QTest::mouseClick(strip.shutterButton()->button(), Qt::LeftButton);
    QTest::mouseClick(strip.shutterButton()->button(), Qt::LeftButton);
    // The second click asks for the opposite of the first click's request, not of the last report.
    QCOMPARE(asked.count(), 3);
    QCOMPARE(asked.at(1).at(0).toBool(), true);
    QCOMPARE(asked.at(2).at(0).toBool(), false);
    // No report came in, so the lamp stays grey.
    QCOMPARE(strip.shutterButton()->indicator()->color(), Indicator::Grey);
}

void TstTriggerRemoteControl::triggerClickAndEnabling()
{
    TriggerRemoteControl strip;
    strip.show();
    strip.setSoftwareTriggerVisible(true);
    QSignalSpy triggered(&strip, &TriggerRemoteControl::softwareTriggerClicked);
    QTest::mouseClick(strip.triggerButton(), Qt::LeftButton);
    QCOMPARE(triggered.count(), 1);
    strip.setSoftwareTriggerEnabled(false);
    QTest::mouseClick(strip.triggerButton(), Qt::LeftButton);
    // A disabled trigger button's click is not relayed.
    QCOMPARE(triggered.count(), 1);
}

void TstTriggerRemoteControl::emissionReportDrivesTheBase()
{
    TriggerRemoteControl strip;
    QSignalSpy byLS(&strip, &RemoteControl::emissionChangedByLS);
    strip.setEmissionLS(true);
    QCOMPARE(byLS.count(), 1);
    // setEmissionLS emits the RemoteControl signal and also sets the emission state returned by
    // getEmission.
    QVERIFY(strip.getEmission());
}

void TstTriggerRemoteControl::compactLook()
{
    TriggerRemoteControl panel(nullptr, TriggerRemoteControl::Compact);
    panel.resize(200, 200);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // Only the emission button shows, at the bottom right.
    QList<QWidget*> shown;
    // Only direct children are counted, so widgets nested inside the buttons are left out.
    for (QWidget* w : panel.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isVisible())
            shown.append(w);
    }
    QCOMPARE(shown.size(), 1);
    QVERIFY(qobject_cast<IndicatorButton*>(shown.first()));
    // Right and bottom edges are flush with the panel's own rectangle.
    QCOMPARE(shown.first()->geometry().right(), panel.rect().right());
    QCOMPARE(shown.first()->geometry().bottom(), panel.rect().bottom());
    // The trigger button has its fixed size even while hidden.
    QCOMPARE(panel.triggerButton()->size(), QSize(55, 35));

    // Each click of the trigger button is one trigger, whatever it carries.
    QSignalSpy triggered(&panel, &TriggerRemoteControl::softwareTriggerClicked);
    // Emits the button's clicked signal directly with a true flag and an empty string to check
    // that these arguments are ignored.
    QVERIFY(QMetaObject::invokeMethod(panel.triggerButton(), "clicked", Q_ARG(bool, true), Q_ARG(QString, QString())));
    QCOMPARE(triggered.count(), 1);

    // Shown, it stands 15 above the emission button.
    panel.setSoftwareTriggerVisible(true);
    QTRY_VERIFY(panel.triggerButton()->isVisible());
    // geometry().bottom() is inclusive, hence the minus one: a trigger bottom at 134 with the
    // emission top at 150 gives a gap of 15; QTRY waits for the layout to settle.
    QTRY_COMPARE(shown.first()->geometry().top() - panel.triggerButton()->geometry().bottom() - 1, 15);
}

QTEST_MAIN(TstTriggerRemoteControl)
#include "tst_triggerremotecontrol.moc"
