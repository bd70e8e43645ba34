#include "ulvaneremotecontrol.h"

#include "indicatorbutton.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

using PanelAction = std::function<void(UlvaneRemoteControl&)>;
Q_DECLARE_METATYPE(PanelAction)

namespace {

const QString kOutput = QStringLiteral("Output\nenable");
const QString kLaserOn = QStringLiteral("Laser On");
const QString kStandby = QStringLiteral("Standby");
const QString kListen = QStringLiteral("Listen");

IndicatorButton* lampButton(QWidget& panel, const QString& caption)
{
    const auto buttons = panel.findChildren<IndicatorButton*>();
    for (IndicatorButton* button : buttons) {
        if (button->button()->text() == caption)
            return button;
    }
    return nullptr;
}

// What a lamp button shows: "-" disabled or "+" enabled, then the lamp: off (grey),
// blink:<colour> (between grey and that colour) or on:<colour>.
QString describe(IndicatorButton* button)
{
    const Indicator* lamp = button->indicator();
    QString text = button->button()->isEnabled() ? QStringLiteral("+") : QStringLiteral("-");
    if (lamp->isBlinking() && lamp->color() == Indicator::Grey)
        text += QStringLiteral("blink:%1").arg(lamp->secondColor(), 8, 16, QLatin1Char('0'));
    else if (lamp->isBlinking())
        text += QStringLiteral("blink?");
    else if (lamp->color() == Indicator::Grey)
        text += QStringLiteral("off");
    else
        text += QStringLiteral("on:%1").arg(lamp->color(), 8, 16, QLatin1Char('0'));
    return text;
}

QString panelState(QWidget& panel)
{
    QStringList cells;
    for (const QString& caption : {kOutput, kLaserOn, kStandby, kListen})
        cells << describe(lampButton(panel, caption));
    return cells.join(QLatin1Char(' '));
}

// Request-side signals: only user clicks and request-side slots may emit them.
const char* const kRequestSignals[] = {
    SIGNAL(outEnableChanged(bool)),   SIGNAL(laserOnChanged(bool)),
    SIGNAL(standbyChanged(bool)),     SIGNAL(listenChanged(bool)),
    SIGNAL(sigWriteDWLSFeature(bool)), SIGNAL(sigWriteDWLSSetpoints()),
    SIGNAL(sigWriteDynamicWavelength(unsigned char)),
    SIGNAL(sigWriteLaserPowerSetpoint(double)),
};

} // namespace

class tst_UlvaneRemoteControl : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void stateTable_data();
    void stateTable();
    void unknownStateKeepsButtons();
    void clicksAreRequests_data();
    void clicksAreRequests();
    void laserOnRouting_data();
    void laserOnRouting();
    void deviceSideNeverRequests_data();
    void deviceSideNeverRequests();
    void requestSide();
    void shortcutReachesVisiblePanelOnly();
    void spaceDoesNotSwitchOutput();
};

void tst_UlvaneRemoteControl::construction()
{
    UlvaneRemoteControl panel;
    QCOMPARE(panel.findChildren<IndicatorButton*>().size(), 4);
    QCOMPARE(panelState(panel), QStringLiteral("-off -off -off -off"));
    QVERIFY(!panel.getEmission());

    IndicatorButton* output = lampButton(panel, kOutput);
    QVERIFY(output->button()->isEmissionButton());
    QCOMPARE(output->button()->toolTip(), QStringLiteral("Toggle output on/off"));
    for (const QString& caption : {kLaserOn, kStandby, kListen}) {
        QVERIFY(!lampButton(panel, caption)->button()->isEmissionButton());
        QVERIFY(lampButton(panel, caption)->button()->toolTip().isEmpty());
    }
    for (IndicatorButton* button : panel.findChildren<IndicatorButton*>()) {
        QCOMPARE(button->button()->property("button-color").toString(), QStringLiteral("dark-grey"));
        QCOMPARE(button->indicator()->currentColor(), Indicator::Color(0xFF555555));
    }
    QCOMPARE(lampButton(panel, kStandby)->onColor(), Indicator::Color(0xFFF58B2E));
    QCOMPARE(lampButton(panel, kListen)->onColor(), Indicator::Color(0xFF95D400));

    // One column at the right edge, in the order output, laser on, standby, listen.
    panel.resize(400, 300);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    int lastY = -1;
    for (const QString& caption : {kOutput, kLaserOn, kStandby, kListen}) {
        const QRect geometry = lampButton(panel, caption)->geometry();
        QVERIFY(geometry.top() > lastY);
        QCOMPARE(geometry.right(), panel.width() - 1);
        lastY = geometry.top();
    }

    QCOMPARE(panel.getSetpointLaserPowerMax(), 0.0);
    QCOMPARE(panel.getSetpointLaserPowerUnit(), QString());
}

void tst_UlvaneRemoteControl::stateTable_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("emission");

    QTest::newRow("0") << 0 << "-off -off -off -off" << false;
    QTest::newRow("1") << 1 << "-off -off +off +on:ff95d400" << false;
    QTest::newRow("2") << 2 << "-off -off +blink:fff58b2e +off" << false;
    QTest::newRow("3") << 3 << "-off +off +on:fff58b2e +off" << false;
    QTest::newRow("4") << 4 << "-off +blink:ffff0000 +off +off" << false;
    QTest::newRow("5") << 5 << "+off +on:ffff0000 +off +off" << false;
    QTest::newRow("6") << 6 << "+on:ffff0000 +on:ffff0000 +off +off" << true;
}

void tst_UlvaneRemoteControl::stateTable()
{
    QFETCH(int, state);
    QFETCH(QString, shown);
    QFETCH(bool, emission);

    // Every state must look the same whichever state came before it.
    for (int previous = 0; previous <= 6; ++previous) {
        UlvaneRemoteControl panel;
        panel.slotFSMStateChanged(static_cast<unsigned char>(previous));
        QSignalSpy spy(&panel, &UlvaneRemoteControl::sigEmissionStateChanged);
        panel.slotFSMStateChanged(static_cast<unsigned char>(state));
        QCOMPARE(panelState(panel), shown);
        // The buttons' own states follow the lamps, so the next click asks for the opposite.
        const QStringList cells = shown.split(QLatin1Char(' '));
        const QStringList captions = {kOutput, kLaserOn, kStandby, kListen};
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(lampButton(panel, captions.at(i))->isActive(), cells.at(i).contains(QLatin1String("on:")));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), emission);
        QCOMPARE(panel.getEmission(), emission);
    }

    // A blinking lamp alternates between its colour and grey as its timer ticks.
    UlvaneRemoteControl panel;
    panel.slotFSMStateChanged(static_cast<unsigned char>(state));
    for (IndicatorButton* button : panel.findChildren<IndicatorButton*>()) {
        Indicator* lamp = button->indicator();
        if (!lamp->isBlinking())
            continue;
        QCOMPARE(lamp->currentColor(), lamp->secondColor());
        lamp->toggleBlink();
        QCOMPARE(lamp->currentColor(), Indicator::Color(0xFF555555));
    }
}

void tst_UlvaneRemoteControl::unknownStateKeepsButtons()
{
    UlvaneRemoteControl panel;
    panel.slotFSMStateChanged(6);
    const QString before = panelState(panel);
    for (int state : {7, 100, 255}) {
        QSignalSpy spy(&panel, &UlvaneRemoteControl::sigEmissionStateChanged);
        panel.slotFSMStateChanged(static_cast<unsigned char>(state));
        QCOMPARE(panelState(panel), before);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), false);
        QVERIFY(!panel.getEmission());
    }
}

void tst_UlvaneRemoteControl::clicksAreRequests_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<bool>("value");

    QTest::newRow("output enable at 5 asks on") << 5 << kOutput << QByteArray(SIGNAL(outEnableChanged(bool))) << true;
    QTest::newRow("output enable at 6 asks off") << 6 << kOutput << QByteArray(SIGNAL(outEnableChanged(bool))) << false;
    QTest::newRow("laser on at 3 asks output") << 3 << kLaserOn << QByteArray(SIGNAL(outEnableChanged(bool))) << true;
    QTest::newRow("standby at 2") << 2 << kStandby << QByteArray(SIGNAL(standbyChanged(bool))) << true;
    QTest::newRow("standby at 3 asks off") << 3 << kStandby << QByteArray(SIGNAL(standbyChanged(bool))) << false;
    QTest::newRow("listen at 1 asks off") << 1 << kListen << QByteArray(SIGNAL(listenChanged(bool))) << false;
}

void tst_UlvaneRemoteControl::clicksAreRequests()
{
    QFETCH(int, state);
    QFETCH(QString, caption);
    QFETCH(QByteArray, signal);
    QFETCH(bool, value);

    UlvaneRemoteControl panel;
    panel.slotFSMStateChanged(static_cast<unsigned char>(state));
    const QString before = panelState(panel);

    QList<QSignalSpy*> spies;
    for (const char* request : kRequestSignals)
        spies << new QSignalSpy(&panel, request);
    lampButton(panel, caption)->button()->click();

    int emitted = 0;
    for (QSignalSpy* spy : spies) {
        if (spy->signal() == signal.mid(1)) {
            QCOMPARE(spy->count(), 1);
            QCOMPARE(spy->at(0).at(0).toBool(), value);
        }
        emitted += spy->count();
    }
    qDeleteAll(spies);
    QCOMPARE(emitted, 1);
    // Lamps wait for the next reported state.
    QCOMPARE(panelState(panel), before);
}

void tst_UlvaneRemoteControl::laserOnRouting_data()
{
    QTest::addColumn<bool>("outputShown");
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("signal");

    const QByteArray output(SIGNAL(outEnableChanged(bool)));
    const QByteArray standby(SIGNAL(standbyChanged(bool)));
    QTest::newRow("shown, state 3") << true << 3 << output;
    QTest::newRow("shown, state 5") << true << 5 << output;
    QTest::newRow("hidden, state 0") << false << 0 << output;
    QTest::newRow("hidden, state 3") << false << 3 << output;
    QTest::newRow("hidden, state 4") << false << 4 << standby;
    QTest::newRow("hidden, state 5") << false << 5 << standby;
    QTest::newRow("hidden, state 200") << false << 200 << standby;
}

void tst_UlvaneRemoteControl::laserOnRouting()
{
    QFETCH(bool, outputShown);
    QFETCH(int, state);
    QFETCH(QByteArray, signal);

    UlvaneRemoteControl panel;
    panel.enableOutEnableButton(outputShown);
    QCOMPARE(lampButton(panel, kOutput)->isHidden(), !outputShown);
    panel.slotFSMStateChanged(static_cast<unsigned char>(state));

    QSignalSpy output(&panel, &UlvaneRemoteControl::outEnableChanged);
    QSignalSpy standby(&panel, &UlvaneRemoteControl::standbyChanged);
    QSignalSpy laserOn(&panel, &UlvaneRemoteControl::laserOnChanged);
    panel.laserOnClicked(true);
    QSignalSpy& expected = signal == QByteArray(SIGNAL(outEnableChanged(bool))) ? output : standby;
    QSignalSpy& other = &expected == &output ? standby : output;
    QCOMPARE(expected.count(), 1);
    QCOMPARE(expected.at(0).at(0).toBool(), true);
    QCOMPARE(other.count(), 0);
    QCOMPARE(laserOn.count(), 0);
}

void tst_UlvaneRemoteControl::deviceSideNeverRequests_data()
{
    QTest::addColumn<PanelAction>("action");
    QTest::addColumn<PanelAction>("check");

    QTest::newRow("state 6")
        << PanelAction([](UlvaneRemoteControl& p) { p.slotFSMStateChanged(6); })
        << PanelAction([](UlvaneRemoteControl& p) { QVERIFY(p.getEmission()); });
    QTest::newRow("DWLS feature")
        << PanelAction([](UlvaneRemoteControl& p) { p.slotDWLSFeatureChanged(true); })
        << PanelAction([](UlvaneRemoteControl& p) { QVERIFY(p.getDWLSFeature()); });
    QTest::newRow("DWLS set-points")
        << PanelAction([](UlvaneRemoteControl& p) { p.slotDWLSSetpointsChanged(1, 2, 3, 4); })
        << PanelAction([](UlvaneRemoteControl& p) {
               QCOMPARE(p.getSetpointDWLS_IR(), 1.0);
               QCOMPARE(p.getSetpointDWLS_SHG(), 2.0);
               QCOMPARE(p.getSetpointDWLS_THG(), 3.0);
               QCOMPARE(p.getSetpointDWLS_FHG(), 4.0);
           });
    QTest::newRow("dynamic wavelength")
        << PanelAction([](UlvaneRemoteControl& p) { p.slotDynamicWavelengthChanged(3); })
        << PanelAction([](UlvaneRemoteControl& p) { QCOMPARE(p.getDynamicWavelength(), (unsigned char)3); });
    QTest::newRow("measured power")
        << PanelAction([](UlvaneRemoteControl& p) { p.slotMeasuredPowerChanged(1.5, 2.0); })
        << PanelAction([](UlvaneRemoteControl& p) {
               QCOMPARE(p.getMeasuredLaserPower(), 1.5);
               QCOMPARE(p.getMeasuredLaserPowerMaximum(), 2.0);
           });
    QTest::newRow("power set-point")
        << PanelAction([](UlvaneRemoteControl& p) { p.slotSetpointLaserPowerChanged(0.25); })
        << PanelAction([](UlvaneRemoteControl& p) { QCOMPARE(p.getSetpointLaserPower(), 0.25); });
    QTest::newRow("set-point range")
        << PanelAction([](UlvaneRemoteControl& p) { p.slotSetpointLaserPowerRangeChanged(0.1, 8, 2, QStringLiteral("W")); })
        << PanelAction([](UlvaneRemoteControl& p) {
               QCOMPARE(p.getSetpointLaserPowerMin(), 0.1);
               QCOMPARE(p.getSetpointLaserPowerMax(), 8.0);
               QCOMPARE(p.getSetpointLaserPowerDec(), 2);
               QCOMPARE(p.getSetpointLaserPowerUnit(), QStringLiteral("W"));
           });
}

void tst_UlvaneRemoteControl::deviceSideNeverRequests()
{
    QFETCH(PanelAction, action);
    QFETCH(PanelAction, check);

    UlvaneRemoteControl panel;
    QList<QSignalSpy*> spies;
    for (const char* request : kRequestSignals)
        spies << new QSignalSpy(&panel, request);

    // Every report is passed on, also when nothing changed.
    int reports = 0;
    const QList<QByteArray> changeSignals = {
        "sigEmissionStateChanged(bool)", "sigDWLSFeatureChanged(bool)",
        "sigDWLSSetpointsChanged(double,double,double,double)",
        "sigDynamicWavelengthChanged(uchar)", "sigMeasuredLaserPowerChanged(double,double)",
        "sigSetpointLaserPowerChanged(double)",
        "sigSetpointLaserPowerRangeChanged(double,double,int,QString)"};
    QList<QSignalSpy*> reportSpies;
    for (const QByteArray& name : changeSignals)
        reportSpies << new QSignalSpy(&panel, QByteArray("2" + name).constData());

    action(panel);
    action(panel);
    check(panel);
    for (QSignalSpy* spy : reportSpies)
        reports += spy->count();
    QCOMPARE(reports, 2);

    for (QSignalSpy* spy : spies)
        QVERIFY2(spy->isEmpty(), spy->signal().constData());
    qDeleteAll(spies);
    qDeleteAll(reportSpies);
}

void tst_UlvaneRemoteControl::requestSide()
{
    UlvaneRemoteControl panel;
    QSignalSpy feature(&panel, &UlvaneRemoteControl::sigWriteDWLSFeature);
    QSignalSpy setpoints(&panel, &UlvaneRemoteControl::sigWriteDWLSSetpoints);
    QSignalSpy wavelength(&panel, &UlvaneRemoteControl::sigWriteDynamicWavelength);
    QSignalSpy power(&panel, &UlvaneRemoteControl::sigWriteLaserPowerSetpoint);
    QSignalSpy featureReport(&panel, &UlvaneRemoteControl::sigDWLSFeatureChanged);

    panel.slotDWLSSetpointsChanged(1, 2, 3, 4);
    panel.slotWriteDWLSSetpoints();
    QCOMPARE(setpoints.count(), 1);
    QCOMPARE(panel.getSetpointDWLS_IR(), 1.0);
    QCOMPARE(panel.getSetpointDWLS_FHG(), 4.0);

    panel.slotWriteDWLSFeature(true);
    QCOMPARE(feature.count(), 1);
    QVERIFY(panel.getDWLSFeature());
    panel.slotWriteDynamicWavelength(2);
    QCOMPARE(wavelength.count(), 1);
    QCOMPARE(wavelength.at(0).at(0).value<unsigned char>(), (unsigned char)2);
    QCOMPARE(panel.getDynamicWavelength(), (unsigned char)2);
    panel.slotWriteLaserPowerSetpoint(4.5);
    QCOMPARE(power.at(0).at(0).toDouble(), 4.5);
    QCOMPARE(panel.getSetpointLaserPower(), 4.5);
    // Requests are not reports.
    QCOMPARE(featureReport.count(), 0);
}

void tst_UlvaneRemoteControl::shortcutReachesVisiblePanelOnly()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new UlvaneRemoteControl;
    auto* second = new UlvaneRemoteControl;
    layout->addWidget(first);
    layout->addWidget(second);
    first->slotFSMStateChanged(5);
    second->slotFSMStateChanged(5);
    second->hide();
    QSignalSpy firstSpy(first, &UlvaneRemoteControl::outEnableChanged);
    QSignalSpy secondSpy(second, &UlvaneRemoteControl::outEnableChanged);

    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE_WITH_TIMEOUT(firstSpy.count(), 1, 2000);
    QCOMPARE(firstSpy.at(0).at(0).toBool(), true);
    QCOMPARE(secondSpy.count(), 0);

    first->hide();
    second->show();
    QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE_WITH_TIMEOUT(secondSpy.count(), 1, 2000);
    QCOMPARE(firstSpy.count(), 1);
}

void tst_UlvaneRemoteControl::spaceDoesNotSwitchOutput()
{
    UlvaneRemoteControl panel;
    panel.slotFSMStateChanged(5);
    QSignalSpy spy(&panel, &UlvaneRemoteControl::outEnableChanged);
    QTest::keyClick(lampButton(panel, kOutput)->button(), Qt::Key_Space);
    QCOMPARE(spy.count(), 0);
    // Space still works on the other buttons.
    QSignalSpy listen(&panel, &UlvaneRemoteControl::listenChanged);
    QTest::keyClick(lampButton(panel, kListen)->button(), Qt::Key_Space);
    QCOMPARE(listen.count(), 1);
}

QTEST_MAIN(tst_UlvaneRemoteControl)
#include "tst_ulvaneremotecontrol.moc"
