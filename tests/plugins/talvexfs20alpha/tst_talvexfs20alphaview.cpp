// The RI-20 Alpha panel offscreen, driven through its slots: the enable and output-power rules of
// the Main control tab, the pulse interval and energies of its diagrams, and its signal list.
#include "talvexfs20alphaview.h"

#include "dropdownng.h"
#include "pulsesview.h"
#include "subpulsesview.h"
#include "triggeractionview.h"
#include "verticalslider.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <QtTest>

class TstTalvexFS20AlphaView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void signalsInDeclarationOrder();
    void enableRule();
    void outputPowerFollowsSeedAndRate();
    void pulseIntervalAndEnergy_data();
    void pulseIntervalAndEnergy();
    void slidersRelayAcceptedValues();

private:
    template <typename T>
    T* child(const char* name) const
    {
        return view->findChild<T*>(QLatin1String(name));
    }
    bool enabled(const char* name) const { return child<QWidget>(name)->isEnabled(); }

    TalvexFS20AlphaView* view = nullptr;
};

void TstTalvexFS20AlphaView::init()
{
    view = new TalvexFS20AlphaView();
}

void TstTalvexFS20AlphaView::cleanup()
{
    delete view;
    view = nullptr;
}

void TstTalvexFS20AlphaView::signalsInDeclarationOrder()
{
    QStringList own;
    const QMetaObject* meta = view->metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).methodType() == QMetaMethod::Signal)
            own.append(QString::fromLatin1(meta->method(i).methodSignature()));
    }
    QCOMPARE(own.size(), 66);
    QCOMPARE(own.first(), QStringLiteral("controlModeChanged(int)"));
    QCOMPARE(own.at(8), QStringLiteral("subPulsesPerBurstChanged(double)"));
    QCOMPARE(own.at(35), QStringLiteral("saveStartupClicked()"));
    QCOMPARE(own.at(48), QStringLiteral("ethernetSystemIPAssignmentChanged(TalvexFS20AlphaView::DHCPState)"));
    QCOMPARE(own.at(50), QStringLiteral("ethernetSystemIpChanged(uchar,uchar,uchar,uchar)"));
    QCOMPARE(own.at(54), QStringLiteral("systemInfoViewChanged(bool)"));
    QCOMPARE(own.last(), QStringLiteral("safeModeResetClicked()"));
    QCOMPARE(view->findChild<QWidget*>(QStringLiteral("burstSlider"))->isVisibleTo(view), false);
    QCOMPARE(view->findChild<QWidget*>(QStringLiteral("subPulsesView"))->isVisibleTo(view), false);
}

void TstTalvexFS20AlphaView::enableRule()
{
    view->setControlMode(1);
    for (const char* name : {"powerSlider", "triggerSlider", "burstSlider", "outPwrSlider"})
        QVERIFY2(!enabled(name), name);
    QVERIFY(enabled("repRateSlider"));
    QVERIFY(enabled("triggerModeDropDown"));

    view->setTriggerMode(0);
    view->setControlMode(0);
    QVERIFY(enabled("powerSlider"));
    QVERIFY(enabled("outPwrSlider"));
    QVERIFY(!enabled("triggerSlider"));

    view->setTriggerMode(2);
    QVERIFY(enabled("triggerSlider"));

    // An unknown trigger mode leaves every control as it was.
    view->setControlMode(1);
    view->setTriggerMode(3);
    view->setControlMode(0);
    QVERIFY(!enabled("powerSlider"));
    QVERIFY(!enabled("triggerSlider"));
}

void TstTalvexFS20AlphaView::outputPowerFollowsSeedAndRate()
{
    view->setSeedFrequency(40);
    view->setRepRate(40);
    QVERIFY(!enabled("outPwrSlider"));
    view->setRepRate(39.9);
    QVERIFY(enabled("outPwrSlider"));
}

void TstTalvexFS20AlphaView::pulseIntervalAndEnergy_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("interval");
    QTest::newRow("40 kHz") << 40.0 << 25.0;
    QTest::newRow("3 kHz") << 3.0 << 333.0;
    QTest::newRow("0.005 kHz") << 0.005 << 200000.0;
    QTest::newRow("no rate") << 0.0 << 0.0;
}

void TstTalvexFS20AlphaView::pulseIntervalAndEnergy()
{
    QFETCH(double, rate);
    QFETCH(double, interval);
    view->setRepRate(rate);
    QCOMPARE(child<PulsesView>("pulsesView")->pulseInterval(), interval);

    auto* pulses = child<PulsesView>("pulsesView");
    auto* subPulses = child<SubPulsesView>("subPulsesView");
    view->setBoosterStage2PwrLevel(1000);
    view->setPulsePickerAOM1RepRateHz(200000);
    QCOMPARE(pulses->pulseEnergy(), 50.0);
    view->setPulsesPerBurst(5);
    view->setBurstMode(1);
    view->setPulsesPerBurst(5);
    QCOMPARE(subPulses->subPulseEnergy(), 10.0);
    view->setBurstMode(0);
    view->setPulsesPerBurst(5);
    QCOMPARE(subPulses->subPulseEnergy(), 50.0);
    view->setPulsePickerAOM1RepRateHz(0);
    QCOMPARE(pulses->pulseEnergy(), 0.0);
}

void TstTalvexFS20AlphaView::slidersRelayAcceptedValues()
{
    QSignalSpy rate(view, SIGNAL(repRateChanged(double)));
    QSignalSpy power(view, SIGNAL(powerPercentChanged(double)));
    auto* rateSlider = child<VerticalSlider>("repRateSlider");
    emit rateSlider->valueChanged(20.0);
    QCOMPARE(rate.size(), 1);
    QCOMPARE(rate.first().at(0).toDouble(), 20.0);
    QCOMPARE(child<PulsesView>("pulsesView")->pulseInterval(), 50.0);
    // Values the extension sets are shown without a signal.
    view->setPowerPercent(12.5);
    QVERIFY(power.isEmpty());
    QCOMPARE(child<VerticalSlider>("powerSlider")->input->value(), 12.5);
}

QTEST_MAIN(TstTalvexFS20AlphaView)
#include "tst_talvexfs20alphaview.moc"
