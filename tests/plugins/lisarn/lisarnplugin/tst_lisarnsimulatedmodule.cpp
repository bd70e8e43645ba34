// The Lisarn extension and its control view on the combined Lisarn set of the simulator, whose
// filter module runs what the PC starts: a script typed in the editor runs with its state in the
// script-info rows, the filter following the script, a breakpoint halting it until Continue; a
// sequence of two steps built in the sequence builder runs both steps; a self-test ends with its
// results and the last-run time; a self-calibration shows its progress and its run.

#include "lisarnext.h"
#include "lisarnsystemfixture.h"
#include "lisarnview.h"
#include "../sequence/sequencetesthelpers.h"

#include "diagnosticrunner.h"
#include "lisarndatahandler.h"
#include "lisarneditor.h"
#include "lisarneditorprompts.h"
#include "linenmbarea.h"
#include "lisarnplaybutton.h"
#include "maincontrolpanel.h"
#include "scripteditor.h"
#include "scrollareangitem.h"
#include "sequencelistitemwidget.h"
#include "sequencelistwidget.h"
#include "comboboxng.h"
#include "simlisarndevice.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

constexpr quint8 kBooster = 1;
constexpr quint8 kNetwork = 3;
constexpr quint8 kLaser = 5;
constexpr quint8 kFilter = 15;

int centreOf(const QByteArray& filter)
{
    return quint8(filter.at(0)) | (quint8(filter.at(1)) << 8);
}

} // namespace

class TstLisarnSimulatedModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void scriptRunsAndHaltsAtABreakpoint();
    void sequenceRunsBothSteps();
    void selfTestEndsWithResults();
    void selfCalibrationSweepsAndEnds();

private:
    bool startReady();
    LisarnView* view() const;
    int centre() const { return centreOf(m_sys->sim(kFilter)->registerValue(0x32)); }
    // The last reported execution status as (bank, line, state).
    QVariantList lastStatus() const;
    bool labelShows(const QString& text) const;

    std::unique_ptr<LisarnSystemFixture> m_sys;
    std::unique_ptr<MainControlPanel> m_panel;
    std::unique_ptr<LisarnExt> m_ext;
    std::unique_ptr<QSignalSpy> m_status;
};

void TstLisarnSimulatedModule::initTestCase()
{
    LisarnSystemFixture::prepareTestProgram();
    qRegisterMetaType<eRunnerState>("eRunnerState");
    registerScriptMetaTypes();
}

void TstLisarnSimulatedModule::init()
{
    QFile::remove(LisarnDataHandler::databasePath());
    // A busy machine can miss the bus scan's short reply time-outs: one more try then.
    bool opened = false;
    for (int attempt = 0; attempt < 2 && !opened; ++attempt) {
        if (m_sys)
            m_sys->close();
        m_sys.reset(new LisarnSystemFixture);
        QVERIFY(m_sys->load(QStringLiteral(LISARN_COMBINED_SIM_CONFIG), 1, 16));
        opened = m_sys->open({{kBooster, 0x006A}, {kNetwork, 0x0081}, {kLaser, 0x0088}, {kFilter, 0x0099}});
    }
    QVERIFY(opened);
    DeviceData* laser = m_sys->items.value(kLaser);
    for (quint8 address : {kBooster, kNetwork, kFilter})
        m_sys->tree->moveDeviceData(m_sys->port, m_sys->items.value(address), laser);
    m_panel.reset(new MainControlPanel);
    m_ext.reset(new LisarnExt(nullptr, m_panel.get(), m_sys->fx->handler(), m_sys->controller, nullptr,
                              m_sys->items.value(kFilter), nullptr));
    m_ext->extMainLoopTimer->setInterval(50);
    LisarnEditorPrompts prompts;
    prompts.confirmOverwrite = [](QWidget*, const QString&, const QString&) { return true; };
    prompts.currentDateTime = [] { return QDateTime(QDate(2026, 3, 5), QTime(9, 5)); };
    m_ext->setPrompts(prompts);
    m_status.reset(new QSignalSpy(m_ext.get(), &LisarnExt::setScriptExecutionStatus));
    QVERIFY(startReady());
}

void TstLisarnSimulatedModule::cleanup()
{
    m_status.reset();
    m_ext.reset();
    m_panel.reset();
    if (m_sys)
        m_sys->close();
    m_sys.reset();
    LisarnSystemFixture::clearSettings();
    QFile::remove(LisarnDataHandler::databasePath());
}

bool TstLisarnSimulatedModule::startReady()
{
    m_ext->extStart();
    return QTest::qWaitFor([this] { return m_ext->extIsReady() && view() && m_ext->scriptBank(0).storedLoaded; },
                           20000);
}

LisarnView* TstLisarnSimulatedModule::view() const
{
    return m_ext && m_ext->extMainControl ? m_ext->extMainControl->findChild<LisarnView*>() : nullptr;
}

QVariantList TstLisarnSimulatedModule::lastStatus() const
{
    if (m_status->isEmpty())
        return {};
    const QList<QVariant>& last = m_status->last();
    return {last.at(0).toInt(), last.at(1).toInt(), last.at(3).toString()};
}

bool TstLisarnSimulatedModule::labelShows(const QString& text) const
{
    for (QLabel* label : view()->findChildren<QLabel*>())
        if (label->text() == text)
            return true;
    return false;
}

void TstLisarnSimulatedModule::scriptRunsAndHaltsAtABreakpoint()
{
    // The script typed into the editor of bank 2, with a breakpoint on its third line.
    QPushButton* edit = view()->editButton(1);
    QVERIFY(edit);
    edit->click();
    LisarnEditor* editor = m_ext->editor();
    QVERIFY(editor);
    QTRY_VERIFY(editor->isVisible());
    ScriptEditor* text = editor->scriptEditor();
    text->setFocus();
    text->insertPlainText(QStringLiteral("Set Filters = 520 4\nDelay 0.2\nSet Filters = 610.5 6\nDelay 0.2\nStop"));
    SimDevice* module = m_sys->sim(kFilter);
    QTRY_VERIFY(module->elements(0xF2, 500 + 2, 1).at(0) == char(0x38)
                                 && module->elements(0xF2, 500 + 4, 1).at(1) == char(0xF0));
    QTest::mouseClick(text->getLineNmbArea(), Qt::LeftButton, Qt::NoModifier, text->breakPointColumn(2).center());
    QCOMPARE(editor->breakPointList(), QList<int>({2}));
    QTRY_COMPARE(module->registerValue(0xF5).left(4), QByteArray::fromHex("0200FFFF"));

    // Run: the filter follows the first line; the module halts before line 2.
    QAction* run = editor->action(LisarnEditor::ActRun);
    QTRY_VERIFY(run->isEnabled());
    run->trigger();
    QTRY_COMPARE(lastStatus(), (QVariantList{1, 2, QStringLiteral("Stopped on breakpoint")}));
    QCOMPARE(centre(), 5200);
    QVERIFY(labelShows(QStringLiteral("Stopped on breakpoint")));
    QTest::qWait(400);
    QCOMPARE(centre(), 5200);
    QCOMPARE(lastStatus(), (QVariantList{1, 2, QStringLiteral("Stopped on breakpoint")}));

    // Continue runs the rest: the second filter setting, its delay, the end.
    QTRY_VERIFY(run->isEnabled());
    run->trigger();
    QTRY_COMPARE(centre(), 6105);
    QTRY_COMPARE(lastStatus(), (QVariantList{1, 4, QStringLiteral("Stopped")}));
    QVERIFY(labelShows(QStringLiteral("Stopped")));
    bool sawDelay = false;
    for (const QList<QVariant>& call : *m_status)
        sawDelay = sawDelay || call.at(3).toString() == QStringLiteral("Waiting delay");
    QVERIFY(sawDelay);
    editor->close();
}

void TstLisarnSimulatedModule::sequenceRunsBothSteps()
{
    SequenceListWidget* sequence = view()->sequenceList();
    QVERIFY(sequence);
    ComboBoxNG* bankBox = sequence->findChild<ComboBoxNG*>();
    auto* addStep = childOfType<QPushButton>(sequence, "step-add-button");
    auto* runSequence = childOfType<QPushButton>(sequence, "exec-sequence-button");
    QVERIFY(bankBox && addStep && runSequence);
    QVERIFY(bankBox->toolTip().startsWith(QStringLiteral("Select destination script bank")));
    bankBox->setCurrentIndex(3);
    addStep->click();
    addStep->click();
    QList<SequenceListItemWidget*> steps = sequence->findChildren<SequenceListItemWidget*>();
    QCOMPARE(steps.size(), 2);
    const int wavelengths[] = {480, 640};
    for (int i = 0; i < 2; ++i) {
        tStepDataEntry data = steps.at(i)->stepData();
        data.wavelength = wavelengths[i];
        data.exposureTime = 0.4;
        steps.at(i)->setStepData(data);
    }
    QVERIFY(runSequence->isEnabled());
    runSequence->click();

    // Each step in turn: the module's filter at its wavelength, the step marked as running.
    QList<int> centres;
    QList<SequenceListItemWidget*> marked;
    QVERIFY(QTest::qWaitFor(
        [&] {
            const int c = centre();
            if (centres.isEmpty() || centres.last() != c)
                centres.append(c);
            for (SequenceListItemWidget* step : steps)
                if (step->isChecked() && (marked.isEmpty() || marked.last() != step))
                    marked.append(step);
            return centres.contains(6400) && !lastStatus().isEmpty()
                && lastStatus().at(2).toString() == QStringLiteral("Stopped");
        },
        HALVIO_TEST_WAIT_MS));
    QStringList seen;
    for (int c : centres)
        seen << QString::number(c);
    QVERIFY2(centres.indexOf(4800) >= 0 && centres.indexOf(4800) < centres.indexOf(6400), qPrintable(seen.join(' ')));
    QCOMPARE(marked, (QList<SequenceListItemWidget*>{steps.at(0), steps.at(1)}));
    QCOMPARE(lastStatus().at(0).toInt(), 3);
}

void TstLisarnSimulatedModule::selfTestEndsWithResults()
{
    DiagnosticRunner* runner = m_ext->diagnosticRunner();
    QVERIFY(runner);
    QSignalSpy lastRun(runner, &DiagnosticRunner::sigSetDiagnosticLastRunDateTime);
    QSignalSpy lastResult(runner, &DiagnosticRunner::sigSetDiagnosticLastRunResult);
    QSignalSpy continueShown(runner, &DiagnosticRunner::sigSetDiagnosticContButtonVisible);
    runner->slotDiagnosticStart();

    // The sub-tests appear one by one; the trigger test waits for the user.
    QTRY_VERIFY(!continueShown.isEmpty() && continueShown.last().at(0).toBool());
    const int waiting = runner->rowCount() - 1;
    QCOMPARE(runner->data(runner->index(waiting, 2)).toString(),
             QStringLiteral("Waiting for user to confirm trigger cable mounted"));
    QCOMPARE(runner->data(runner->index(0, 2)).toString(), QStringLiteral("OK"));
    lastRun.clear();
    runner->slotDiagnosticContinue();

    QTRY_VERIFY(!lastRun.isEmpty());
    QTRY_COMPARE(runner->rowCount(), 11);
    for (int row = 0; row < 10; ++row)
        QCOMPARE(runner->data(runner->index(row, 2)).toString(), QStringLiteral("OK"));
    QCOMPARE(runner->data(runner->index(10, 2)).toString(), QStringLiteral("Test finished"));
    const QString when = lastRun.last().at(0).toString();
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/20\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(when).hasMatch(),
             qPrintable(when));
    QVERIFY(QDateTime::fromString(when, QStringLiteral("dd/MM/yyyy hh:mm:ss")).isValid());
    QCOMPARE(lastResult.last().at(0).toString(), QStringLiteral("OK"));
}

void TstLisarnSimulatedModule::selfCalibrationSweepsAndEnds()
{
    DiagnosticRunner* runner = m_ext->diagnosticRunner();
    QVERIFY(runner);
    // The module's sweep runs on its own clock; the test moves that clock, so each stage of
    // the sweep is seen however slowly the polls come on a busy machine.
    auto* filter = dynamic_cast<SimLisarnDevice*>(m_sys->sim(kFilter));
    QVERIFY(filter);
    const int sweepMs = filter->procedureSettings().sweepMs;
    auto now = std::make_shared<std::atomic<qint64>>(0);
    filter->setClock([now] { return now->load(); });

    QSignalSpy progress(runner, &DiagnosticRunner::sigSetCalibrationProgress);
    QSignalSpy lastRun(runner, &DiagnosticRunner::sigSetCalibrationRunDateTime);
    QSignalSpy result(runner, &DiagnosticRunner::sigSetCalibrationRunResult);
    QSignalSpy count(runner, &DiagnosticRunner::sigSetCalibrationRunCount);
    QSignalSpy spectral(runner, &DiagnosticRunner::sigSetCalibrationSpectralStatusText);
    const int before = centre();
    runner->slotCalibrationStart();
    // The sweep starts when the module takes the command.
    QTRY_COMPARE_WITH_TIMEOUT(filter->registerValue(SimLisarnProcedures::CalibrationStatusRegister),
                              QByteArray::fromHex("0100"), 20000);

    // The progress bar follows the filter through the sweep; at the end the filter is back and
    // the panel shows the run.
    for (int percent : {30, 60, 95}) {
        now->store(qint64(sweepMs) * percent / 100);
        QTRY_VERIFY2_WITH_TIMEOUT(!progress.isEmpty() && progress.last().at(0).toInt() >= percent - 2,
                                  qPrintable(QStringLiteral("%1: %2 reports, the last %3, filter %4")
                                                 .arg(percent)
                                                 .arg(progress.size())
                                                 .arg(progress.isEmpty() ? -1 : progress.last().at(0).toInt())
                                                 .arg(centre())),
                                  20000);
    }
    now->store(sweepMs);
    QTRY_VERIFY_WITH_TIMEOUT(!count.isEmpty() && count.last().at(0).toString() == QStringLiteral("1"), 20000);
    QList<int> steps;
    for (const QList<QVariant>& call : progress)
        steps << call.at(0).toInt();
    QStringList seen;
    for (int p : steps)
        seen << QString::number(p);
    // Rising through the sweep (the filter's return at the end may still count once).
    const auto top = std::max_element(steps.cbegin(), steps.cend());
    QVERIFY2(top != steps.cend() && *top >= 90 && std::is_sorted(steps.cbegin(), top + 1), qPrintable(seen.join(' ')));
    QVERIFY2(std::any_of(steps.cbegin(), top, [](int p) { return p > 10 && p < 90; }), qPrintable(seen.join(' ')));
    QCOMPARE(centre(), before);
    QVERIFY(QDateTime::fromString(lastRun.last().at(0).toString(), QStringLiteral("dd/MM/yyyy hh:mm:ss")).isValid());
    QCOMPARE(result.last().at(0).toString(), QStringLiteral("OK"));
    QTRY_COMPARE(spectral.isEmpty() ? QString() : spectral.last().at(0).toString(), QStringLiteral("OK"));
}

QTEST_MAIN(TstLisarnSimulatedModule)
#include "tst_lisarnsimulatedmodule.moc"
