/*
 * Tests a single-button panel: its emission requests, the modal question it asks when the
 * no-wavelength warning is on, its device reports and its write slots. The question runs its own
 * event loop inside the slot call, so Answerer uses a timer to find the open dialog and answer it.
 * If the answer leaves the dialog open, Answerer rejects it, so no test can block. SignalSpies
 * over kRequestSignals checks that device reports never turn into requests, while the fixture
 * supplies shared signature lists and report rows.
 */
#include "talvexremotecontrol.h"

#include "operatingpanelfixture.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace OperatingPanelFixture;

using PanelAction = std::function<void(TalvexRemoteControl&)>;
// Lets std::function be used as the type of a QTest data column.
Q_DECLARE_METATYPE(PanelAction)

namespace {

// findChild returns the first IndicatorButton child found, so this relies on the emission button
// being the panel's only such child.
IndicatorButton* emissionButton(TalvexRemoteControl& panel)
{
    return panel.findChild<IndicatorButton*>();
}

// Returns nullptr when no Button child of the dialog has exactly this text.
Button* dialogButton(QDialog* dialog, const QString& text)
{
    for (Button* button : dialog->findChildren<Button*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Answers the next question the panel asks, from inside the dialog's own event loop.
// Polls for a bounded time; whatever happens, an open dialog is rejected in the end so a
// failing test cannot hang.
class Answerer : public QObject
{
public:
    // The 5 ms timer starts at once and keeps firing inside the dialog's nested event loop. The
    // Answerer must therefore exist before the call that opens the question.
    Answerer(TalvexRemoteControl* panel, std::function<void(QDialog*)> answer)
        : m_panel(panel), m_answer(std::move(answer))
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    // Counts the dialogs answered. It is at most 1, because the timer stops at the first one.
    int asked = 0;

private:
    // Searches the panel's children for a visible dialog on each tick. After 400 ticks without
    // one, about 2 s at 5 ms, it stops, so tests that expect no question finish with asked at 0.
    void poll()
    {
        ++m_polls;
        // m_panel is a QPointer because an answer may delete the panel.
        QDialog* dialog = m_panel ? m_panel->findChild<QDialog*>() : nullptr;
        if (dialog && dialog->isVisible()) {
            ++asked;
            m_timer.stop();
            // A guarded pointer, because the answer may destroy the dialog, for example by
            // deleting its parent panel.
            QPointer<QDialog> open(dialog);
            m_answer(dialog);
            // A failed check inside the answer must not leave the question open.
            if (open && open->isVisible())
                open->reject();
        } else if (m_polls > 400) {
            m_timer.stop();
        }
    }

    QPointer<TalvexRemoteControl> m_panel;
    std::function<void(QDialog*)> m_answer;
    QTimer m_timer;
    int m_polls = 0;
};

// The signatures of every signal that asks the device to change something. SignalSpies watches
// them by text.
const QByteArrayList kRequestSignals = {
    "sigWriteEmissionState(bool)",
    "sigWriteDWLSFeature(bool)",
    "sigWriteDWLSSetpoints()",
    "sigWriteDynamicWavelength(uchar)",
    "sigWriteLaserPowerSetpoint(double)",
};

} // namespace

class tst_TalvexRemoteControl : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void signalsAndSlotsBySignature();
    void emissionRequest_data();
    void emissionRequest();
    void question();
    void cancelledClickThenAsksOff();
    void panelDestroyedDuringQuestion();
    void emissionReport();
    void deviceSideNeverRequests_data();
    void deviceSideNeverRequests();
    void requestSide();
    void shortcutReachesVisiblePanelOnly();
    void spaceDoesNotSwitchEmission();
};

// A new panel has no emission and a power set-point range of 0 to 100, with 0 decimals and an
// empty unit.
void tst_TalvexRemoteControl::construction()
{
    TalvexRemoteControl panel;
    checkEmissionButton(emissionButton(panel));
    QVERIFY(!panel.getEmission());
    QCOMPARE(panel.getSetpointLaserPowerMin(), 0.0);
    QCOMPARE(panel.getSetpointLaserPowerMax(), 100.0);
    QCOMPARE(panel.getSetpointLaserPowerDec(), 0);
    QCOMPARE(panel.getSetpointLaserPowerUnit(), QString());
}

void tst_TalvexRemoteControl::signalsAndSlotsBySignature()
{
    // The plug-ins connect by signature text: exactly these, no more and no fewer.
    QStringList expected = laserPanelSignalsAndSlots() + harmonicsRelaySignalsAndSlots();
    // Adds the emission request, its write slot, the report slot and the warning switch to the
    // shared laser-panel and harmonics-relay lists. The list is sorted for the ordered comparison.
    expected << "signal sigWriteEmissionState(bool)"
             << "slot slotEmissionChanged(bool)"
             << "slot slotSetNoHarmonicWavelengthWarning(bool)"
             << "slot slotWriteEmissionState(bool)";
    expected.sort();
    QCOMPARE(signalsAndSlots(TalvexRemoteControl::staticMetaObject), expected);
}

void tst_TalvexRemoteControl::emissionRequest_data()
{
    // A question is asked only when the warning is on and emission is being switched on. Closing
    // the dialog counts the same as Cancel: no request is emitted.
    QTest::addColumn<bool>("warning");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("answer"); // OK, Cancel or close
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("emitted");

    QTest::newRow("no warning, on") << false << true << "OK" << 0 << 1;
    QTest::newRow("no warning, off") << false << false << "OK" << 0 << 1;
    QTest::newRow("warning, on, OK") << true << true << "OK" << 1 << 1;
    QTest::newRow("warning, on, Cancel") << true << true << "Cancel" << 1 << 0;
    QTest::newRow("warning, on, closed") << true << true << "close" << 1 << 0;
    QTest::newRow("warning, off is never asked") << true << false << "Cancel" << 0 << 1;
}

void tst_TalvexRemoteControl::emissionRequest()
{
    QFETCH(bool, warning);
    QFETCH(bool, on);
    QFETCH(QString, answer);
    QFETCH(int, asked);
    QFETCH(int, emitted);

    TalvexRemoteControl panel;
    panel.slotSetNoHarmonicWavelengthWarning(warning);
    QSignalSpy spy(&panel, &TalvexRemoteControl::sigWriteEmissionState);
    Answerer answerer(&panel, [answer](QDialog* dialog) {
        if (answer == QLatin1String("close"))
            dialog->close();
        else
            dialogButton(dialog, answer)->click();
    });

    // This call blocks until the question is answered, which the Answerer does from inside the
    // nested loop.
    panel.slotWriteEmissionState(on);
    QCOMPARE(answerer.asked, asked);
    QCOMPARE(spy.count(), emitted);
    if (emitted)
        QCOMPARE(spy.at(0).at(0).toBool(), on);
    // The question leaves nothing behind.
    QVERIFY(!panel.findChild<QDialog*>());
}

// The answer checks the question's layout: parented to the panel, modal, no help button, the two
// labels centred with their style types, and two small dark-grey buttons with Cancel to the left
// of OK.
void tst_TalvexRemoteControl::question()
{
    TalvexRemoteControl panel;
    bool checked = false;
    Answerer answerer(&panel, [&panel, &checked](QDialog* dialog) {
        checked = true;
        QCOMPARE(dialog->parentWidget(), &panel);
        QVERIFY(dialog->isModal());
        QVERIFY(!(dialog->windowFlags() & Qt::WindowContextHelpButtonHint));

        QLabel* title = nullptr;
        QLabel* message = nullptr;
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->text() == QLatin1String("** Attention **"))
                title = label;
            else if (label->text() == QLatin1String("No wavelength selected.\nClick OK to continue."))
                message = label;
        }
        QVERIFY(title && message);
        QCOMPARE(title->property("type").toString(), QStringLiteral("label-header"));
        QCOMPARE(message->property("type").toString(), QStringLiteral("label"));
        QVERIFY(title->alignment() & Qt::AlignHCenter);
        QVERIFY(message->alignment() & Qt::AlignHCenter);

        Button* ok = dialogButton(dialog, QStringLiteral("OK"));
        Button* cancel = dialogButton(dialog, QStringLiteral("Cancel"));
        QVERIFY(ok && cancel);
        for (Button* button : {ok, cancel}) {
            QCOMPARE(button->maximumSize(), QSize(55, 35));
            QCOMPARE(button->property("button-size").toString(), QStringLiteral("small"));
            QCOMPARE(button->property("button-color").toString(), QStringLiteral("dark-grey"));
        }
        // Cancel sits left of OK.
        QVERIFY(cancel->mapTo(dialog, QPoint()).x() < ok->mapTo(dialog, QPoint()).x());
        ok->click();
    });
    QVERIFY(panel.findChild<QDialog*>() == nullptr);
    QVERIFY(panel.warningNoHarmonicWavelength());
    QVERIFY(checked);
}

void tst_TalvexRemoteControl::cancelledClickThenAsksOff()
{
    // With the warning on, the first click asks the question and Cancel suppresses the request.
    TalvexRemoteControl panel;
    panel.slotSetNoHarmonicWavelengthWarning(true);
    QSignalSpy spy(&panel, &TalvexRemoteControl::sigWriteEmissionState);
    {
        Answerer answerer(&panel, [](QDialog* dialog) {
            dialogButton(dialog, QStringLiteral("Cancel"))->click();
        });
        emissionButton(panel)->button()->click();
        QCOMPARE(answerer.asked, 1);
        QCOMPARE(spy.count(), 0);
    }
    // The button's own state flipped with the cancelled click: the next click asks off,
    // without a question.
    emissionButton(panel)->button()->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), false);
}

void tst_TalvexRemoteControl::panelDestroyedDuringQuestion()
{
    // Created on the heap because the answer deletes it. The slot then returns without emitting,
    // even though its object is destroyed inside the question's event loop.
    auto* panel = new TalvexRemoteControl;
    QPointer<TalvexRemoteControl> guard(panel);
    panel->slotSetNoHarmonicWavelengthWarning(true);
    QSignalSpy spy(panel, &TalvexRemoteControl::sigWriteEmissionState);
    Answerer answerer(panel, [panel](QDialog*) { delete panel; });

    panel->slotWriteEmissionState(true);
    QCOMPARE(answerer.asked, 1);
    QVERIFY(guard.isNull());
    QCOMPARE(spy.count(), 0);
}

void tst_TalvexRemoteControl::emissionReport()
{
    TalvexRemoteControl panel;
    // Each report emits sigEmissionStateChanged, even a repeated true, which is why the count is
    // 2. The lamp shows 0xFFFF0000 when on and 0xFF555555 when off.
    QSignalSpy spy(&panel, &TalvexRemoteControl::sigEmissionStateChanged);
    panel.slotEmissionChanged(true);
    panel.slotEmissionChanged(true);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toBool(), true);
    QVERIFY(panel.getEmission());
    QCOMPARE(emissionButton(panel)->indicator()->currentColor(), Indicator::Color(0xFFFF0000));
    QVERIFY(emissionButton(panel)->isActive());

    panel.slotEmissionChanged(false);
    QVERIFY(!panel.getEmission());
    QCOMPARE(emissionButton(panel)->indicator()->currentColor(), Indicator::Color(0xFF555555));

    // A click does not touch the lamp; only the next report does.
    emissionButton(panel)->button()->click();
    QCOMPARE(emissionButton(panel)->indicator()->currentColor(), Indicator::Color(0xFF555555));
    QVERIFY(!panel.getEmission());
}

void tst_TalvexRemoteControl::deviceSideNeverRequests_data()
{
    QTest::addColumn<PanelAction>("action");
    QTest::addColumn<PanelAction>("check");

    // Device-side rows, plus the shared laser-panel and harmonics-relay report rows. The warning
    // switch is a setting, not a report.
    QTest::newRow("emission on")
        << PanelAction([](TalvexRemoteControl& p) { p.slotEmissionChanged(true); })
        << PanelAction([](TalvexRemoteControl& p) { QVERIFY(p.getEmission()); });
    addLaserPanelReportRows<TalvexRemoteControl>();
    addHarmonicsRelayReportRows<TalvexRemoteControl>();
    QTest::newRow("warning switch")
        << PanelAction([](TalvexRemoteControl& p) { p.slotSetNoHarmonicWavelengthWarning(true); })
        << PanelAction([](TalvexRemoteControl&) {});
}

void tst_TalvexRemoteControl::deviceSideNeverRequests()
{
    QFETCH(PanelAction, action);
    QFETCH(PanelAction, check);

    TalvexRemoteControl panel;
    SignalSpies requests(&panel, kRequestSignals);
    SignalSpies reports(&panel, harmonicsRelayReportSignals());
    QVERIFY(requests.isValid());
    QVERIFY(reports.isValid());

    // Run twice. Every row except the warning switch expects two emissions among the
    // harmonics-relay report signals, one per call, and no row may emit a request.
    action(panel);
    action(panel);
    check(panel);

    // Every report is passed on, changed or not; the warning switch reports nothing.
    QCOMPARE(reports.total(), QByteArray(QTest::currentDataTag()) == "warning switch" ? 0 : 2);
    QCOMPARE(requests.fired(), QByteArrayList());
}

void tst_TalvexRemoteControl::requestSide()
{
    TalvexRemoteControl panel;
    QSignalSpy feature(&panel, &TalvexRemoteControl::sigWriteDWLSFeature);
    QSignalSpy setpoints(&panel, &TalvexRemoteControl::sigWriteDWLSSetpoints);
    QSignalSpy wavelength(&panel, &TalvexRemoteControl::sigWriteDynamicWavelength);
    QSignalSpy power(&panel, &TalvexRemoteControl::sigWriteLaserPowerSetpoint);
    QSignalSpy reports(&panel, &TalvexRemoteControl::sigDynamicWavelengthChanged);

    // Each write slot emits its request and stores the value, so the getter reads it back.
    // slotWriteDWLSSetpoints emits without changing the SHG set-point.
    panel.slotWriteDWLSSetpoints();
    QCOMPARE(setpoints.count(), 1);
    QCOMPARE(panel.getSetpointDWLS_SHG(), 0.0);
    panel.slotWriteDWLSFeature(true);
    QCOMPARE(feature.at(0).at(0).toBool(), true);
    QVERIFY(panel.getDWLSFeature());
    panel.slotWriteDynamicWavelength(1);
    QCOMPARE(wavelength.at(0).at(0).value<unsigned char>(), (unsigned char)1);
    QCOMPARE(panel.getDynamicWavelength(), (unsigned char)1);
    panel.slotWriteLaserPowerSetpoint(12.5);
    QCOMPARE(power.at(0).at(0).toDouble(), 12.5);
    QCOMPARE(panel.getSetpointLaserPower(), 12.5);
    // Writing the dynamic wavelength emits only the request, never sigDynamicWavelengthChanged.
    QCOMPARE(reports.count(), 0);
}

void tst_TalvexRemoteControl::shortcutReachesVisiblePanelOnly()
{
    // Uses the fixture's shortcut check on sigWriteEmissionState, with no setup action.
    checkShortcutReachesVisiblePanelOnly<TalvexRemoteControl>(
        &TalvexRemoteControl::sigWriteEmissionState, {}, true);
}

void tst_TalvexRemoteControl::spaceDoesNotSwitchEmission()
{
    TalvexRemoteControl panel;
    QSignalSpy spy(&panel, &TalvexRemoteControl::sigWriteEmissionState);
    // A Space key press on the emission button must not emit a request.
    QTest::keyClick(emissionButton(panel)->button(), Qt::Key_Space);
    QCOMPARE(spy.count(), 0);
}

QTEST_MAIN(tst_TalvexRemoteControl)
#include "tst_talvexremotecontrol.moc"
