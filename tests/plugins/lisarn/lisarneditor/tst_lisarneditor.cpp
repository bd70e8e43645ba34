// The script editor window: action table, run controls, header and last-edited text, bank
// loading, showing and hiding, value rows and settings.
#include "editortesthelpers.h"
#include "dhsettings.h"
#include "lisarneditor.h"
#include "lisarnmenubar.h"
#include "presetwidget.h"
#include "valuewidget.h"

#include <QAction>
#include <QDockWidget>
#include <QLineEdit>
#include <QToolBar>

namespace {
// Settings prefix given to the window. settingsUnderPrefix reads its stored keys as kPrefix +
// "LisarnEditor/Geometry" and kPrefix + "LisarnEditor/WindowState".
const QString kPrefix = QStringLiteral("Extensions/ABC/DEV1/");
// Fixed clock, installed through prompts.currentDateTime, so that the last-edited stamp written by
// an edit can be compared as exact text.
const QDateTime kNow(QDate(2025, 1, 2), QTime(3, 4, 5));
} // namespace

// Each slot gets a fresh window from init: a Tool window that is a child of m_parent, working on
// the fixture's model, with prompts that never open a dialog.
class TestLisarnEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void constructedHiddenWithItsParts();
    void actionTable_data();
    void actionTable();
    void runAndStepByState_data();
    void runAndStepByState();
    void bankLoadIsNotAnEdit();
    void headerEditsReportDetails();
    void identifierNamesTheBank();
    void statusLineFollowsCursor();
    void enableShowsAndReportsOnlyOnChange();
    void closingReportsVisibilityThenFinished();
    void followsParentOffAndOnScreen();
    void valueRowsWaitForConnection();
    void valueSlotsFeedTheirRows();
    void clearAsksAndEmptiesEverything();
    void settingsUnderPrefix();
    void resetLayoutRestoresDocksAndToolBars();
    void renameReachesTheText();

private:
    // Owns the model handed to the window; it must outlive the window, so cleanup resets it last.
    std::unique_ptr<ModelFixture> m_fixture;
    // Owns the window through Qt's parent-child deletion; showing and hiding it drives the window
    // in the visibility tests.
    std::unique_ptr<QWidget> m_parent;
    // Non-owning; it goes stale when m_parent is reset, so it is set to null whenever that
    // happens.
    LisarnEditor* m_window = nullptr;
};

// Settings are cleared before the window is built, so a geometry stored by an earlier test
// (settingsUnderPrefix writes one) cannot change what this window restores.
void TestLisarnEditor::init()
{
    DHSettings().clear();
    m_fixture.reset(new ModelFixture);
    m_parent.reset(new QWidget);
    m_window = new LisarnEditor(kPrefix, m_fixture->model.get(), m_parent.get());
    LisarnEditorPrompts prompts;
    // Every edit stamps the last-edited text with kNow instead of the real time.
    prompts.currentDateTime = [] { return kNow; };
    // Clearing is always confirmed, so ActClear never blocks waiting on a message box.
    prompts.confirmClear = [](QWidget*, const QString&, const QString&) { return true; };
    m_window->setPrompts(prompts);
}

// The window is destroyed before the fixture whose model it was given.
void TestLisarnEditor::cleanup()
{
    m_parent.reset(); // deletes the window
    m_window = nullptr;
    m_fixture.reset();
}

// 26 value rows are 6 device values (rows 0-5), 16 user variables (rows 6-21), DELAY (row 22) and
// 3 config rows (23-25), the layout traced in valueSlotsFeedTheirRows. There are 16 preset rows,
// one for each slotFilterPresetNNChanged.
void TestLisarnEditor::constructedHiddenWithItsParts()
{
    QVERIFY(m_window->isHidden());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("LISARNSCRIPT Editor"));
    QVERIFY(m_window->windowFlags() & Qt::Tool);
    QVERIFY(!m_window->styleSheet().isEmpty());
    QCOMPARE(m_window->scriptEditor()->objectName(), QStringLiteral("ScriptEditor"));
    // Before any load, the last-edited text is the helper's unknown-time text.
    QCOMPARE(m_window->lastEditedText(), unknownTime());
    QCOMPARE(m_window->lineText(), QStringLiteral("Ln:0"));
    QCOMPARE(m_window->positionText(), QStringLiteral("Pos:0"));
    QCOMPARE(m_window->findChildren<ValueWidget*>().size(), 26);
    QCOMPARE(m_window->findChildren<PresetWidget*>().size(), 16);
    QStringList docks;
    for (const QDockWidget* dock : m_window->findChildren<QDockWidget*>())
        docks.append(dock->objectName());
    // Sorting makes the check independent of the order findChildren returns.
    docks.sort();
    QCOMPARE(docks, (QStringList{"filterPresetsDock", "statusDock", "variablesDock"}));
    // The status and variables docks start out sharing one tab group.
    QVERIFY(m_window->tabifiedDockWidgets(m_window->findChild<QDockWidget*>("statusDock"))
                .contains(m_window->findChild<QDockWidget*>("variablesDock")));
    QCOMPARE(m_window->toolBarArea(m_window->findChild<QToolBar*>("m_toolBarFile")), Qt::TopToolBarArea);
    QCOMPARE(m_window->toolBarArea(m_window->findChild<QToolBar*>("m_toolBarDebug")), Qt::LeftToolBarArea);
    QCOMPARE(m_window->valueRow(22)->nameText(), QStringLiteral("DELAY"));
    QCOMPARE(m_window->valueRow(23)->toolTip().split(QLatin1Char('\n')).size(), 5);
    // Nothing has been typed yet, so both Undo and Redo start off.
    QVERIFY(!m_window->action(LisarnEditor::ActUndo)->isEnabled());
    QVERIFY(!m_window->action(LisarnEditor::ActRedo)->isEnabled());
    QCOMPARE(m_window->action(LisarnEditor::ActRun)->shortcut(), QKeySequence(Qt::Key_F5));
    QVERIFY(!m_window->action(LisarnEditor::ActRun)->icon().isNull());
}

// state is cast to eRunnerState. sameBank decides whether the runner reports the loaded bank 2 or
// bank 5. editing means that the file actions, Undo and text input stay available. A stopped state
// never locks the editor, even for another bank. When another bank is running, the editor stays
// editable, but Run and Step are off and only Stop is on.
void TestLisarnEditor::actionTable_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("sameBank");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("runTip");
    QTest::addColumn<bool>("run");
    QTest::addColumn<bool>("step");
    QTest::addColumn<bool>("stop");
    QTest::newRow("stopped") << 0 << true << true << "Run script" << true << true << false;
    QTest::newRow("stopped error, other bank") << 7 << false << true << "Run script" << true << true << false;
    QTest::newRow("running") << 1 << true << false << "Pause script" << true << false << true;
    QTest::newRow("waiting delay") << 2 << true << false << "Continue script" << true << false << true;
    QTest::newRow("waiting trigger") << 3 << true << false << "Continue script" << true << false << true;
    QTest::newRow("waiting command") << 6 << true << false << "Continue script" << true << false << true;
    QTest::newRow("breakpoint") << 4 << true << false << "Continue script" << true << true << true;
    QTest::newRow("single step") << 5 << true << false << "Continue script" << true << true << true;
    // The Run tip still reads "Continue script" here, although Run itself is disabled.
    QTest::newRow("other bank running") << 1 << false << true << "Continue script" << false << false << true;
    QTest::newRow("other bank at breakpoint") << 4 << false << true << "Continue script" << false << false << true;
}

// Loads bank 2 and types a character so that Undo is on, then applies one runner state and checks
// every action against the row.
void TestLisarnEditor::actionTable()
{
    QFETCH(int, state);
    QFETCH(bool, sameBank);
    QFETCH(bool, editing);
    QFETCH(QString, runTip);
    QFETCH(bool, run);
    QFETCH(bool, step);
    QFETCH(bool, stop);
    m_window->setEditorDetailsText(2, QStringLiteral("Stop"), {}, {}, {}, {}, QPoint());
    // The typed character leaves an undo step, so the test can see Undo switched off while running
    // and switched back on once stopped.
    QTest::keyClicks(m_window->scriptEditor(), QStringLiteral("x")); // undo becomes available
    QVERIFY(m_window->action(LisarnEditor::ActUndo)->isEnabled());

    // 2 matches the bank loaded above; 5 stands for some other bank.
    m_window->slotRunningStateChanged(eRunnerState(state), sameBank ? 2 : 5, 0, 0);
    for (auto id : {LisarnEditor::ActLoad, LisarnEditor::ActSave, LisarnEditor::ActClear, LisarnEditor::ActPrint})
        QCOMPARE(m_window->action(id)->isEnabled(), editing);
    QCOMPARE(m_window->action(LisarnEditor::ActUndo)->isEnabled(), editing);
    // Nothing was undone, so Redo has nothing to offer in any row.
    QCOMPARE(m_window->action(LisarnEditor::ActRedo)->isEnabled(), false);
    QCOMPARE(m_window->action(LisarnEditor::ActRun)->statusTip(), runTip);
    // Only the status tip changes with the state; the action's text stays the same in every row.
    QCOMPARE(m_window->action(LisarnEditor::ActRun)->text(), QStringLiteral("Run script"));
    QCOMPARE(m_window->action(LisarnEditor::ActRun)->isEnabled(), run);
    QCOMPARE(m_window->action(LisarnEditor::ActStep)->isEnabled(), step);
    QCOMPARE(m_window->action(LisarnEditor::ActStop)->isEnabled(), stop);
    QCOMPARE(m_window->scriptEditor()->isReadOnly(), !editing);

    // An unknown state changes nothing.
    m_window->slotRunningStateChanged(eRunnerState(9), 2, 0, 0);
    // These still match the row's state, so the earlier settings survived the unknown value 9.
    QCOMPARE(m_window->action(LisarnEditor::ActRun)->statusTip(), runTip);
    QCOMPARE(m_window->action(LisarnEditor::ActStop)->isEnabled(), stop);

    // Stopped again: Undo follows its availability.
    m_window->slotRunningStateChanged(StateStopped, 2, 0, 0);
    // Undo comes back on because the typed character is still on the document's undo stack.
    QVERIFY(m_window->action(LisarnEditor::ActUndo)->isEnabled());
}

void TestLisarnEditor::runAndStepByState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("runSignal");
    QTest::addColumn<QString>("stepSignal");
    QTest::newRow("stopped") << 0 << "start 3 0" << "single 3 4";
    QTest::newRow("stopped error") << 7 << "start 3 0" << "single 3 4";
    QTest::newRow("running") << 1 << "pause" << "single 3 4";
    QTest::newRow("waiting delay") << 2 << "continue" << "single 3 4";
    QTest::newRow("breakpoint") << 4 << "continue" << "forward";
    QTest::newRow("single step") << 5 << "continue" << "forward";
    QTest::newRow("waiting command") << 6 << "continue" << "single 3 4";
}

// Collects each emitted signal, with its arguments, as text in emission order, so that one
// comparison checks both which signals fired and their order.
void TestLisarnEditor::runAndStepByState()
{
    QFETCH(int, state);
    QFETCH(QString, runSignal);
    QFETCH(QString, stepSignal);
    QStringList emitted;
    connect(m_window, &LisarnEditor::sigScriptStart, this,
            [&](int b, int l) { emitted << QStringLiteral("start %1 %2").arg(b).arg(l); });
    connect(m_window, &LisarnEditor::sigScriptStartSingle, this,
            [&](int b, int l) { emitted << QStringLiteral("single %1 %2").arg(b).arg(l); });
    connect(m_window, &LisarnEditor::sigScriptPause, this, [&] { emitted << QStringLiteral("pause"); });
    connect(m_window, &LisarnEditor::sigScriptContinue, this, [&] { emitted << QStringLiteral("continue"); });
    connect(m_window, &LisarnEditor::sigScriptForward, this, [&] { emitted << QStringLiteral("forward"); });
    connect(m_window, &LisarnEditor::sigScriptStop, this, [&] { emitted << QStringLiteral("stop"); });

    m_window->setEditorDetailsText(3, scriptWith({}, 8), {}, {}, {}, {}, QPoint(0, 4));
    QCOMPARE(m_window->lineText(), QStringLiteral("Ln:4"));
    m_window->slotRunningStateChanged(StateStopped, 3, 0, 0);
    placeCursor(m_window->scriptEditor(), 4, 0);
    // The runner line is also 4, so Step's start line stays 4 even in states that move the cursor
    // to the runner's line.
    m_window->slotRunningStateChanged(eRunnerState(state), 3, 4, 0);
    m_window->action(LisarnEditor::ActRun)->trigger();
    // Step and Stop are switched on by hand so that every row reaches their handlers, even where
    // the state had switched them off.
    m_window->action(LisarnEditor::ActStep)->setEnabled(true);
    m_window->action(LisarnEditor::ActStep)->trigger();
    m_window->action(LisarnEditor::ActStop)->setEnabled(true);
    m_window->action(LisarnEditor::ActStop)->trigger();
    // Stop emits stop whatever the state was.
    QCOMPARE(emitted, (QStringList{runSignal, stepSignal, QStringLiteral("stop")}));
}

// A load reports the bank once and reports no details. The first keystroke afterwards reports the
// details and replaces the stored stamp with kNow.
void TestLisarnEditor::bankLoadIsNotAnEdit()
{
    QSignalSpy details(m_window, &LisarnEditor::sigEditorDetailsChanged);
    QSignalSpy bank(m_window, &LisarnEditor::sigEditorBankChanged);
    m_window->setEditorDetailsText(1, QStringLiteral("Stop\nGoto 0"), QStringLiteral("T"), QStringLiteral("A"),
                                   QStringLiteral("2024-03-05 14:07:09"), {1}, QPoint(0, 1));
    // Waits until the background parser has no lines left, so the keystroke below is the only
    // thing that happens afterwards.
    QTRY_COMPARE(m_window->scriptEditor()->pendingLineCount(), 0);
    QCOMPARE(details.count(), 0);
    QCOMPARE(bank.count(), 1);
    QCOMPARE(bank.at(0).at(0).toInt(), 1);
    QCOMPARE(m_window->lastEditedText(), QStringLiteral("2024-03-05 14:07:09"));
    QCOMPARE(m_window->titleText(), QStringLiteral("T"));
    QCOMPARE(m_window->breakPointList(), QList<int>{1});

    QTest::keyClicks(m_window->scriptEditor(), QStringLiteral("x"));
    QCOMPARE(details.count(), 1);
    // The report carries bank, title, the second header field and kNow in the same text form as
    // the stored stamp.
    QCOMPARE(details.at(0), (QList<QVariant>{1, "T", "A", "2025-01-02 03:04:05"}));
    QCOMPARE(m_window->lastEditedText(), QStringLiteral("2025-01-02 03:04:05"));

    // A second load keeps one connection: one edit, one report.
    m_window->setEditorDetailsText(1, QStringLiteral("Stop"), {}, {}, {}, {}, QPoint());
    // An empty stamp argument shows the unknown-time text rather than keeping the previous stamp.
    QCOMPARE(m_window->lastEditedText(), unknownTime());
    QCOMPARE(details.count(), 1);
    QTest::keyClicks(m_window->scriptEditor(), QStringLiteral("y"));
    // Exactly one more report. If the second load had connected the change handler again, this
    // count would be 3.
    QCOMPARE(details.count(), 2);
}

// Typing into the title field reports the whole header at once, with the title changed from T to
// T2 and the stamp set from kNow.
void TestLisarnEditor::headerEditsReportDetails()
{
    m_window->setEditorDetailsText(0, QString(), QStringLiteral("T"), QStringLiteral("A"), QString(), {}, QPoint());
    QSignalSpy details(m_window, &LisarnEditor::sigEditorDetailsChanged);
    auto* title = m_window->findChild<QLineEdit*>(QStringLiteral("TitleLineEdit"));
    QCOMPARE(title->maxLength(), 80);
    QTest::keyClicks(title, QStringLiteral("2"));
    QCOMPARE(details.count(), 1);
    QCOMPARE(details.at(0), (QList<QVariant>{0, "T2", "A", "2025-01-02 03:04:05"}));
}

// The bank is shown counting from one: bank 0 reads "Bank: 1" and bank 7 reads "Bank: 8". Before
// any load, a placeholder is shown.
void TestLisarnEditor::identifierNamesTheBank()
{
    QCOMPARE(m_window->identifierText(), QStringLiteral("Script Unknown - To be set"));
    m_window->setEditorDetailsText(0, QString(), {}, {}, {}, {}, QPoint());
    QCOMPARE(m_window->identifierText(), QStringLiteral("Script Bank: 1"));
    tScriptDataBank bank{};
    // Loads a raw all-zero bank instead of text; bank() still returns the zero-based 7.
    m_window->setEditorDetailsData(7, bank, {}, {}, {}, {}, QPoint());
    QCOMPARE(m_window->identifierText(), QStringLiteral("Script Bank: 8"));
    QCOMPARE(m_window->bank(), 7);
}

void TestLisarnEditor::statusLineFollowsCursor()
{
    m_window->setEditorDetailsText(0, QStringLiteral("Stop\nGoto 5 x"), {}, {}, {}, {}, QPoint());
    QTRY_COMPARE(m_window->scriptEditor()->pendingLineCount(), 0);
    placeCursor(m_window->scriptEditor(), 1, 3);
    QCOMPARE(m_window->lineText(), QStringLiteral("Ln:1"));
    QCOMPARE(m_window->positionText(), QStringLiteral("Pos:3"));
    QVERIFY(m_window->statusText().startsWith(QStringLiteral("Syntax error")));
}

// Only a change of the enabled flag shows or hides the window and reports. The second call keeps
// the flag true, so it emits nothing even though its second argument differs. Each report repeats
// the call's own two arguments.
void TestLisarnEditor::enableShowsAndReportsOnlyOnChange()
{
    // The parent is shown first because the window follows its parent's visibility (see
    // followsParentOffAndOnScreen).
    m_parent->show();
    QSignalSpy visibility(m_window, &LisarnEditor::sigEditorVisibilityChanged);
    m_window->slotEditorEnable(true, true);
    QVERIFY(m_window->isVisible());
    QCOMPARE(visibility.count(), 1);
    QCOMPARE(visibility.at(0), (QList<QVariant>{true, true}));
    m_window->slotEditorEnable(true, false);
    QCOMPARE(visibility.count(), 1);
    m_window->slotEditorEnable(false, true);
    QVERIFY(m_window->isHidden());
    QCOMPARE(visibility.count(), 2);
    QCOMPARE(visibility.at(1), (QList<QVariant>{false, true}));
}

// Closing reports (false, false) before finished, hides the window along with a floating dock, and
// clears the enabled flag. Enabling again reuses the same window and restores the dock as floating
// and visible.
void TestLisarnEditor::closingReportsVisibilityThenFinished()
{
    m_parent->show();
    m_window->slotEditorEnable(true, true);
    auto* variables = m_window->findChild<QDockWidget*>(QStringLiteral("variablesDock"));
    // A floating dock is a separate top-level window, so it has to be hidden and restored on its
    // own.
    variables->setFloating(true);
    QStringList order;
    connect(m_window, &LisarnEditor::sigEditorVisibilityChanged, this,
            [&](bool e, bool r) { order << QStringLiteral("visibility %1 %2").arg(e).arg(r); });
    connect(m_window, &LisarnEditor::sigEditorFinished, this, [&] { order << QStringLiteral("finished"); });
    m_window->action(LisarnEditor::ActClose)->trigger();
    QCOMPARE(order, (QStringList{"visibility 0 0", "finished"}));
    QVERIFY(m_window->isHidden());
    QVERIFY(!m_window->isEditorEnabled());
    QVERIFY(variables->isHidden());

    // The same window comes back with the dock where it was.
    m_window->slotEditorEnable(true, true);
    QVERIFY(m_window->isVisible());
    QVERIFY(variables->isFloating());
    QVERIFY(variables->isVisible());
}

// Hiding and showing the parent hides and shows the window without touching the enabled flag and
// without reporting anything.
void TestLisarnEditor::followsParentOffAndOnScreen()
{
    m_parent->show();
    m_window->slotEditorEnable(true, true);
    QSignalSpy visibility(m_window, &LisarnEditor::sigEditorVisibilityChanged);
    m_parent->hide();
    QVERIFY(m_window->isHidden());
    QVERIFY(m_window->isEditorEnabled());
    m_parent->show();
    QVERIFY(m_window->isVisible());
    QCOMPARE(visibility.count(), 0);

    // Disabled while hidden: the flag clears and the report goes out, nothing is hidden.
    m_window->slotEditorEnable(false, false);
    // The parent's next show must not bring back a window that was disabled while hidden.
    m_parent->hide();
    m_parent->show();
    QVERIFY(m_window->isHidden());
}

// Until a connection is reported, values are dropped and rows show "---". A disconnect resets
// every row, presets included, to "---". Wavelengths show one decimal (532.0), while preset power
// shows six decimals (1.000000).
void TestLisarnEditor::valueRowsWaitForConnection()
{
    m_window->slotWavelengthChanged(532.0f);
    // Preset 16 lands in row 15: wavelength 500, second value 10, power 1.
    m_window->slotFilterPreset16Changed(500, 10, 1);
    QCOMPARE(m_window->valueRow(0)->valueText(), QStringLiteral("---"));
    QCOMPARE(m_window->presetRow(15)->wavelengthText(), QStringLiteral("---"));
    m_window->slotConnectedStatus(true);
    m_window->slotWavelengthChanged(532.0f);
    m_window->slotFilterPreset16Changed(500, 10, 1);
    QCOMPARE(m_window->valueRow(0)->valueText(), QStringLiteral("532.0"));
    QCOMPARE(m_window->presetRow(15)->powerText(), QStringLiteral("1.000000"));
    m_window->slotConnectedStatus(false);
    QCOMPARE(m_window->valueRow(0)->valueText(), QStringLiteral("---"));
    QCOMPARE(m_window->presetRow(15)->powerText(), QStringLiteral("---"));
}

// Rows 0-5 show the device values with one decimal (value 1 gives "1.0"). User variable n goes to
// row 5 + n with three decimals, and preset n goes to preset row n - 1. DELAY (row 22) has three
// decimals, and the three config rows show integers.
void TestLisarnEditor::valueSlotsFeedTheirRows()
{
    m_window->slotConnectedStatus(true);
    const char* slotNames[] = {"slotWavelengthChanged", "slotBandwidthChanged", "slotPowerSetChanged",
                           "slotPowerStatusChanged", "slotShutterStatusChanged", "slotTriggerStatusChanged"};
    const QStringList names{"Wavelength", "Bandwidth", "Power", "PowerStatus", "Shutterstatus", "Triggerstatus"};
    for (int i = 0; i < 6; ++i) {
        // invokeMethod returns false unless a slot with exactly this name and a float argument
        // exists, so each QVERIFY also checks the slot's name.
        QVERIFY(QMetaObject::invokeMethod(m_window, slotNames[i], Q_ARG(float, float(i + 1))));
        QCOMPARE(m_window->valueRow(i)->nameText(), names.at(i));
        QCOMPARE(m_window->valueRow(i)->valueText(), QString::number(i + 1) + QStringLiteral(".0"));
    }
    for (int n = 1; n <= 16; ++n) {
        // Two-digit numbering: n = 3 gives "slotUserVar03Changed".
        const QByteArray slot = QStringLiteral("slotUserVar%1Changed").arg(n, 2, 10, QLatin1Char('0')).toLatin1();
        QVERIFY(QMetaObject::invokeMethod(m_window, slot.constData(), Q_ARG(float, float(n))));
        // For n = 1, the row is 6 and is named VAR1.
        QCOMPARE(m_window->valueRow(5 + n)->nameText(), QStringLiteral("VAR%1").arg(n));
        QCOMPARE(m_window->valueRow(5 + n)->valueText(), QStringLiteral("%1.000").arg(n));
        const QByteArray preset = QStringLiteral("slotFilterPreset%1Changed").arg(n, 2, 10, QLatin1Char('0')).toLatin1();
        QVERIFY(QMetaObject::invokeMethod(m_window, preset.constData(), Q_ARG(float, 400.0f + n), Q_ARG(float, 2.0f),
                                          Q_ARG(float, 0.5f)));
        QCOMPARE(m_window->presetRow(n - 1)->nameText(), QStringLiteral("PRESET%1").arg(n));
        // 400 + n with one decimal: n = 1 gives "401.0".
        QCOMPARE(m_window->presetRow(n - 1)->wavelengthText(), QStringLiteral("%1.0").arg(400 + n));
    }
    m_window->slotDelayVarChanged(0.5f);
    m_window->slotPowerConfigChanged(3);
    m_window->slotShutterConfigChanged(1);
    m_window->slotTriggerConfigChanged(2);
    QCOMPARE(m_window->valueRow(22)->valueText(), QStringLiteral("0.500"));
    QCOMPARE(m_window->valueRow(23)->valueText(), QStringLiteral("3"));
    QCOMPARE(m_window->valueRow(24)->valueText(), QStringLiteral("1"));
    QCOMPARE(m_window->valueRow(25)->valueText(), QStringLiteral("2"));
}

// A refused confirmation changes nothing. An accepted one asks with a fixed title and text,
// empties the script and undo history, clears the header, resets the stamp to unknown, and reports
// that empty state for the loaded bank 4.
void TestLisarnEditor::clearAsksAndEmptiesEverything()
{
    m_window->setEditorDetailsText(4, QStringLiteral("Stop\nStop"), QStringLiteral("T"), QStringLiteral("A"),
                                   QStringLiteral("2024-03-05 14:07:09"), {}, QPoint());
    // The typed character puts a step on the undo stack, so the later check shows that the clear
    // also dropped the history.
    QTest::keyClicks(m_window->scriptEditor(), QStringLiteral("x"));
    QSignalSpy details(m_window, &LisarnEditor::sigEditorDetailsChanged);

    LisarnEditorPrompts refuse;
    refuse.confirmClear = [](QWidget*, const QString&, const QString&) { return false; };
    m_window->setPrompts(refuse);
    m_window->action(LisarnEditor::ActClear)->trigger();
    QCOMPARE(m_window->titleText(), QStringLiteral("T"));

    QString asked;
    LisarnEditorPrompts accept;
    accept.confirmClear = [&](QWidget*, const QString& title, const QString& text) {
        asked = title + QLatin1Char('|') + text;
        return true;
    };
    // The accepting set carries the fixed clock as well, as init's did.
    accept.currentDateTime = [] { return kNow; };
    m_window->setPrompts(accept);
    // Drops reports from before the clear, so last() is the clear's own report.
    details.clear();
    m_window->action(LisarnEditor::ActClear)->trigger();
    QCOMPARE(asked, QStringLiteral("Warning|Are you sure you want to clear all script content."));
    QVERIFY(m_window->scriptEditor()->toPlainText().isEmpty());
    QVERIFY(!m_window->scriptEditor()->document()->isUndoAvailable());
    QCOMPARE(m_window->titleText(), QString());
    QCOMPARE(m_window->lastEditedText(), unknownTime());
    // The report after a clear carries the unknown-time text, not kNow.
    QCOMPARE(details.last(), (QList<QVariant>{4, "", "", unknownTime()}));
}

// Disabling the window stores its geometry and window state under the prefix. A new editor, built
// with the prefix missing its trailing slash, restores the 640x480 size when it is enabled.
void TestLisarnEditor::settingsUnderPrefix()
{
    m_parent->show();
    m_window->slotEditorEnable(true, false);
    m_window->resize(640, 480);
    m_window->slotEditorEnable(false, false); // captures the state
    // Deleting the parent deletes the window, so the pointer is cleared before cleanup runs.
    m_parent.reset();
    m_window = nullptr;
    {
        DHSettings settings;
        QVERIFY(!settings.value(kPrefix + QStringLiteral("LisarnEditor/Geometry")).toByteArray().isEmpty());
        QVERIFY(!settings.value(kPrefix + QStringLiteral("LisarnEditor/WindowState")).toByteArray().isEmpty());
    }
    // A prefix without the closing "/" names the same keys.
    LisarnEditor again(kPrefix.chopped(1), m_fixture->model.get(), nullptr);
    again.slotEditorEnable(true, false);
    // The stack editor is destroyed when this function returns, which is before cleanup resets the
    // fixture it uses.
    QCOMPARE(again.size(), QSize(640, 480));
}

// After the status dock is floated and the debug toolbar is moved right, Reset Layout docks the
// status dock at the bottom, returns the toolbar to the left, and tabs the status dock with the
// variables dock again.
void TestLisarnEditor::resetLayoutRestoresDocksAndToolBars()
{
    m_parent->show();
    m_window->slotEditorEnable(true, false);
    auto* status = m_window->findChild<QDockWidget*>(QStringLiteral("statusDock"));
    auto* debug = m_window->findChild<QToolBar*>(QStringLiteral("m_toolBarDebug"));
    status->setFloating(true);
    m_window->addToolBar(Qt::RightToolBarArea, debug);
    m_window->action(LisarnEditor::ActResetLayout)->trigger();
    QVERIFY(!status->isFloating());
    QCOMPARE(m_window->dockWidgetArea(status), Qt::BottomDockWidgetArea);
    QCOMPARE(m_window->toolBarArea(debug), Qt::LeftToolBarArea);
    QVERIFY(m_window->tabifiedDockWidgets(status).contains(m_window->findChild<QDockWidget*>("variablesDock")));
}

// The window forwards a rename to its editor. The spaces in the names become underscores in the
// script text, so "Green Dye" matches Green_Dye.
void TestLisarnEditor::renameReachesTheText()
{
    m_window->setEditorDetailsText(0, QStringLiteral("Fluorophore Show Green_Dye"), {}, {}, {}, {}, QPoint());
    m_window->slotFluorophoreRenamed(7, QStringLiteral("Green Dye"), QStringLiteral("Blue Dye"));
    QCOMPARE(m_window->scriptEditor()->toPlainText(), QStringLiteral("Fluorophore Show Blue_Dye"));
}

QTEST_MAIN(TestLisarnEditor)
#include "tst_lisarneditor.moc"
