#pragma once

// Fixture code shared by the tests of the operating panels: finding, describing and checking
// lamp buttons, spying on groups of signals named by signature, the panels' signal and slot
// signatures, the device-side report rows, and the emission shortcut across two panels.

#include "indicatorbutton.h"

#include <QApplication>
#include <QByteArrayList>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace OperatingPanelFixture {

// The panel's lamp button with this caption, or nullptr.
inline IndicatorButton* lampButton(QWidget& panel, const QString& caption)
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
inline QString describe(IndicatorButton* button)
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

// describe() of the buttons with these captions, in this order, separated by spaces.
// A missing button shows as "missing".
inline QString lampStates(QWidget& panel, const QStringList& captions)
{
    QStringList cells;
    for (const QString& caption : captions) {
        IndicatorButton* button = lampButton(panel, caption);
        cells << (button ? describe(button) : QStringLiteral("missing"));
    }
    return cells.join(QLatin1Char(' '));
}

// The panel's lamp buttons with these captions stand in one column, in this order, at the
// panel's right edge. The panel must be shown.
inline void checkColumnAtRightEdge(QWidget& panel, const QStringList& captions)
{
    int lastY = -1;
    for (const QString& caption : captions) {
        IndicatorButton* button = lampButton(panel, caption);
        QVERIFY2(button, qPrintable(caption));
        const QRect geometry = button->geometry();
        QVERIFY2(geometry.top() > lastY, qPrintable(caption));
        QCOMPARE(geometry.right(), panel.width() - 1);
        lastY = geometry.top();
    }
}

// The emission button of the single-button panels, as built: caption, tool tip, emission
// marking, dark-grey button, red and grey lamp colours, lamp grey.
inline void checkEmissionButton(IndicatorButton* button)
{
    QVERIFY(button);
    QCOMPARE(button->button()->text(), QStringLiteral("Emission\nON / OFF"));
    QCOMPARE(button->button()->toolTip(), QStringLiteral("Toggle Emission"));
    QVERIFY(button->button()->isEmissionButton());
    QCOMPARE(button->button()->property("button-color").toString(), QStringLiteral("dark-grey"));
    QCOMPARE(button->onColor(), Indicator::Color(0xFFFF0000));
    QCOMPARE(button->offColor(), Indicator::Color(0xFF555555));
    QCOMPARE(button->indicator()->currentColor(), Indicator::Color(0xFF555555));
}

// The change signals of the panels that also relay the harmonic modules' requests (the Ulvane
// and the Talvex panel): what the laser's extension reports comes out of these.
inline QByteArrayList harmonicsRelayReportSignals()
{
    return {
        "sigEmissionStateChanged(bool)",
        "sigDWLSFeatureChanged(bool)",
        "sigDWLSSetpointsChanged(double,double,double,double)",
        "sigDynamicWavelengthChanged(uchar)",
        "sigMeasuredLaserPowerChanged(double,double)",
        "sigSetpointLaserPowerChanged(double)",
        "sigSetpointLaserPowerRangeChanged(double,double,int,QString)",
    };
}

// Spies on several signals of one object, each named by its normalized signature
// ("listenChanged(bool)", "sigDynamicWavelengthChanged(uchar)").
class SignalSpies
{
public:
    SignalSpies(QObject* object, const QByteArrayList& signatures)
    {
        for (const QByteArray& signature : signatures)
            m_spies.push_back(std::make_unique<QSignalSpy>(object, QByteArray('2' + signature).constData()));
    }

    // False when one of the signatures names no signal of the object.
    bool isValid() const
    {
        return std::all_of(m_spies.begin(), m_spies.end(),
                           [](const std::unique_ptr<QSignalSpy>& spy) { return spy->isValid(); });
    }

    // The signatures of the signals that were emitted, each as often as it was emitted,
    // in the order the signatures were given.
    QByteArrayList fired() const
    {
        QByteArrayList result;
        for (const auto& spy : m_spies) {
            for (int i = 0; i < spy->count(); ++i)
                result << spy->signal();
        }
        return result;
    }

    int total() const { return fired().size(); }

    // The first argument of the first emission of this signal; invalid when it was not emitted.
    QVariant firstArgument(const QByteArray& signature) const
    {
        for (const auto& spy : m_spies) {
            if (spy->signal() == signature && !spy->isEmpty() && !spy->at(0).isEmpty())
                return spy->at(0).at(0);
        }
        return QVariant();
    }

private:
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

// The signals and public slots of a panel class that other plug-ins reach by signature text,
// each as "signal name(types)" or "slot name(types)", from the class down to QWidget
// (exclusive), sorted.
inline QStringList signalsAndSlots(const QMetaObject& metaObject)
{
    QStringList result;
    for (int i = QWidget::staticMetaObject.methodCount(); i < metaObject.methodCount(); ++i) {
        const QMetaMethod method = metaObject.method(i);
        if (method.methodType() == QMetaMethod::Signal)
            result << QStringLiteral("signal ") + QString::fromLatin1(method.methodSignature());
        else if (method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Public)
            result << QStringLiteral("slot ") + QString::fromLatin1(method.methodSignature());
    }
    result.sort();
    return result;
}

// The signals and slots that every laser operating panel offers, as signalsAndSlots() lists
// them.
inline QStringList laserPanelSignalsAndSlots()
{
    return {
        "signal sigEmissionStateChanged(bool)",
        "signal sigDWLSFeatureChanged(bool)",
        "signal sigMeasuredLaserPowerChanged(double,double)",
        "signal sigSetpointLaserPowerChanged(double)",
        "signal sigSetpointLaserPowerRangeChanged(double,double,int,QString)",
        "signal sigWriteLaserPowerSetpoint(double)",
        "slot slotDWLSFeatureChanged(bool)",
        "slot slotMeasuredPowerChanged(double,double)",
        "slot slotSetpointLaserPowerChanged(double)",
        "slot slotSetpointLaserPowerRangeChanged(double,double,int,QString)",
    };
}

// What the Ulvane and the Talvex panel add for the harmonic modules: the wavelength reports
// and the write relays.
inline QStringList harmonicsRelaySignalsAndSlots()
{
    return {
        "signal sigDWLSSetpointsChanged(double,double,double,double)",
        "signal sigDynamicWavelengthChanged(uchar)",
        "signal sigWriteDWLSFeature(bool)",
        "signal sigWriteDWLSSetpoints()",
        "signal sigWriteDynamicWavelength(uchar)",
        "slot slotDWLSSetpointsChanged(double,double,double,double)",
        "slot slotDynamicWavelengthChanged(uchar)",
        "slot slotWriteDWLSFeature(bool)",
        "slot slotWriteDWLSSetpoints()",
        "slot slotWriteDynamicWavelength(uchar)",
        "slot slotWriteLaserPowerSetpoint(double)",
    };
}

// Rows ("action", "check": std::function<void(Panel&)>) for the device-side reports that
// every laser operating panel takes: the action reports a value, the check reads it back.
template <class Panel>
void addLaserPanelReportRows()
{
    using Action = std::function<void(Panel&)>;
    QTest::newRow("DWLS feature")
        << Action([](Panel& p) { p.slotDWLSFeatureChanged(true); })
        << Action([](Panel& p) { QVERIFY(p.getDWLSFeature()); });
    QTest::newRow("measured power")
        << Action([](Panel& p) { p.slotMeasuredPowerChanged(1.5, 2.0); })
        << Action([](Panel& p) {
               QCOMPARE(p.getMeasuredLaserPower(), 1.5);
               QCOMPARE(p.getMeasuredLaserPowerMaximum(), 2.0);
           });
    QTest::newRow("power set-point")
        << Action([](Panel& p) { p.slotSetpointLaserPowerChanged(0.25); })
        << Action([](Panel& p) { QCOMPARE(p.getSetpointLaserPower(), 0.25); });
    QTest::newRow("set-point range")
        << Action([](Panel& p) { p.slotSetpointLaserPowerRangeChanged(0.1, 8, 2, QStringLiteral("W")); })
        << Action([](Panel& p) {
               QCOMPARE(p.getSetpointLaserPowerMin(), 0.1);
               QCOMPARE(p.getSetpointLaserPowerMax(), 8.0);
               QCOMPARE(p.getSetpointLaserPowerDec(), 2);
               QCOMPARE(p.getSetpointLaserPowerUnit(), QStringLiteral("W"));
           });
}

// The same for the wavelength reports of the Ulvane and the Talvex panel.
template <class Panel>
void addHarmonicsRelayReportRows()
{
    using Action = std::function<void(Panel&)>;
    QTest::newRow("DWLS set-points")
        << Action([](Panel& p) { p.slotDWLSSetpointsChanged(1, 2, 3, 4); })
        << Action([](Panel& p) {
               QCOMPARE(p.getSetpointDWLS_IR(), 1.0);
               QCOMPARE(p.getSetpointDWLS_SHG(), 2.0);
               QCOMPARE(p.getSetpointDWLS_THG(), 3.0);
               QCOMPARE(p.getSetpointDWLS_FHG(), 4.0);
           });
    QTest::newRow("dynamic wavelength")
        << Action([](Panel& p) { p.slotDynamicWavelengthChanged(3); })
        << Action([](Panel& p) { QCOMPARE(p.getDynamicWavelength(), (unsigned char)3); });
}

// Two panels in one window, the second hidden: Ctrl+Shift+E must click the emission button
// of the shown panel only, also after the two swap. prepare (may be empty) brings each panel
// into a state where its emission button is enabled; each click must then request `expected`.
template <class Panel, class Signal>
void checkShortcutReachesVisiblePanelOnly(Signal request,
                                          const std::function<void(Panel&)>& prepare,
                                          bool expected)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new Panel;
    auto* second = new Panel;
    layout->addWidget(first);
    layout->addWidget(second);
    if (prepare) {
        prepare(*first);
        prepare(*second);
    }
    second->hide();
    QSignalSpy firstSpy(first, request);
    QSignalSpy secondSpy(second, request);

    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE_WITH_TIMEOUT(firstSpy.count(), 1, 2000);
    QCOMPARE(firstSpy.at(0).at(0).toBool(), expected);
    QCOMPARE(secondSpy.count(), 0);

    first->hide();
    second->show();
    QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE_WITH_TIMEOUT(secondSpy.count(), 1, 2000);
    QCOMPARE(secondSpy.at(0).at(0).toBool(), expected);
    QCOMPARE(firstSpy.count(), 1);
}

} // namespace OperatingPanelFixture
