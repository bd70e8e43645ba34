// The extension's script banks: the module's and the stored copy of each bank, the runner's
// reports, the run and edit buttons, and the banks written to the store at the end.

#include "lisarnext.h"

#include "lisarndatahandler.h"
#include "lisarneditor.h"
#include "scriptchooser.h"
#include "scripteditor.h"
#include "scriptrunner.h"
#include "scriptmodel.h"

#include "button.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr quint8 NopCommand = 0x10;

// Treats a record as unused when its command, index and value are all zero; no other field of the
// record is looked at.
bool recordEmpty(const tScriptData& record)
{
    return record.command == 0 && record.index == 0 && record.value == 0;
}

} // namespace

// Maps the runner's numeric state to the text shown in the status read-out. updateRunnerStatus
// passes the eRunnerState cast to int, and any number outside 0..7 gives an empty string, so the
// label goes blank.
QString LisarnExt::runnerStateText(int state)
{
    switch (state) {
    case 0: return QStringLiteral("Stopped");
    case 1: return QStringLiteral("Running");
    case 2: return QStringLiteral("Waiting delay");
    case 3: return QStringLiteral("Waiting trigger");
    case 4: return QStringLiteral("Stopped on breakpoint");
    case 5: return QStringLiteral("Singlestepping");
    case 6: return QStringLiteral("Waiting command");
    case 7: return QStringLiteral("Stopped error");
    default: return QString();
    }
}

// Maps the runner's error code to text. Code 0, meaning no error, and any unlisted code give an
// empty string, which updateRunnerStatus passes on as an empty error message.
QString LisarnExt::scriptErrorText(int errorCode)
{
    switch (errorCode) {
    case 1: return QStringLiteral("Unknown command");
    case 2: return QStringLiteral("Illegal line number");
    case 3: return QStringLiteral("Illegal index");
    case 4: return QStringLiteral("Illegal value");
    case 5: return QStringLiteral("Goto/Gosub same linenumber");
    case 6: return QStringLiteral("To many Gosub");
    case 7: return QStringLiteral("Return without Gosub");
    default: return QString();
    }
}

bool LisarnExt::bankHoldsScript(const tScriptDataBank& bank)
{
    for (int line = 0; line < MAXLINES; ++line) {
        const tScriptData& record = bank[size_t(line)];
        if (line == 0 && record.command == NopCommand)
            continue;
        if (!recordEmpty(record))
            return true;
    }
    return false;
}

// Compares record by record over all MAXLINES lines and stops at the first difference, using
// tScriptData's operator!=.
bool LisarnExt::banksEqual(const tScriptDataBank& a, const tScriptDataBank& b)
{
    for (size_t line = 0; line < size_t(MAXLINES); ++line)
        if (a[line] != b[line])
            return false;
    return true;
}

// Builds the tooltip for a bank's buttons from its title, author and last-edited text; a bank id
// out of range gives an empty string. With a prefix such as the run tip, the result is the prefix,
// a newline, then the three detail lines.
QString LisarnExt::scriptInfoText(int bankId, const QString& prefix) const
{
    if (bankId < 0 || bankId >= ScriptBanks)
        return QString();
    const tScriptBankRecord& bank = m_scriptBanks[bankId];
    // QString::arg with three strings fills the lowest-numbered placeholders in order, so %2, %3
    // and %4 receive title, author and lastEdited.
    const QString details =
        QStringLiteral("Title: %2\nAuthor: %3\nLast edited: %4").arg(bank.title, bank.author, bank.lastEdited);
    return prefix.isEmpty() ? details : prefix + QLatin1Char('\n') + details;
}

// Records what the runner read from the module for one bank. Only moduleScript changes here; the
// has-script and match flags keep their values until priScriptRunnerReady recomputes them.
void LisarnExt::priScriptArrayFromModule(int bankId, tScriptDataBank scriptArray)
{
    if (bankId < 0 || bankId >= ScriptBanks)
        return;
    m_scriptBanks[bankId].moduleScript = scriptArray;
}

// Runs when the script runner is ready and takes one of two paths per bank. The first time, the
// stored side is cleared and filled from the data handler, then marked loaded and unchanged.
// Later, if the stored copy holds a script, it is pushed to the module. Either way the three flags
// are recomputed and the buttons refreshed.
void LisarnExt::priScriptRunnerReady()
{
    for (int b = 0; b < ScriptBanks; ++b) {
        tScriptBankRecord& bank = m_scriptBanks[b];
        if (!bank.storedLoaded) {
            // Cleared before loading, so that without a data handler the bank is left empty rather
            // than holding earlier contents.
            bank.breakPoints.clear();
            bank.storedScript = tScriptDataBank();
            bank.scriptText.clear();
            bank.title.clear();
            bank.author.clear();
            bank.lastEdited.clear();
            bank.cursor = QPoint(0, 0);
            if (m_dataHandler)
                m_dataHandler->scriptLoad(m_uniqueId, b, &bank.breakPoints, &bank.storedScript, &bank.scriptText,
                                          &bank.title, &bank.author, &bank.lastEdited, &bank.cursor);
            // Set even when there is no data handler, so the store is read at most once and later
            // ready calls take the other branch.
            bank.storedLoaded = true;
            // A freshly loaded bank equals its stored copy, so storeChangedBanks writes it back
            // only after an edit.
            bank.changed = false;
        } else if (bankHoldsScript(bank.storedScript)) {
            // The module was read again: the computer's copy wins, but a module script without a
            // stored counterpart is never erased unasked.
            ScriptLineDataList list;
            // All MAXLINES records are sent, including empty ones, so module lines past the end of
            // the stored script are overwritten too.
            list.reserve(MAXLINES);
            for (const tScriptData& record : bank.storedScript) {
                ScriptLineData line;
                line.scriptData = record;
                list.append(line);
            }
            emit setModuleScriptData(b, list, true);
            // The module copy is set to the stored one here, without waiting for the module to be
            // read back, so storedMatchModule below comes out true.
            bank.moduleScript = bank.storedScript;
        }
        // Recomputed after either branch. After the first load, storedMatchModule is false when
        // module and store differ, and the edit button then asks which copy to keep.
        bank.storedHasScript = bankHoldsScript(bank.storedScript);
        bank.moduleHasScript = bankHoldsScript(bank.moduleScript);
        bank.storedMatchModule = banksEqual(bank.storedScript, bank.moduleScript);
    }
    updateScriptButtons();
}

// Fills a bank from text lines. Each line is parsed by the script model, and the module and stored
// copies receive the same records. The result goes to the module as forced, an editor showing this
// bank is reloaded, and the bank is marked changed so storeChangedBanks saves it.
void LisarnExt::priScriptInitBank(int bankId, QStringList script, QString scriptTitle, QString scriptAuthor,
                                  QString scriptLastEdited)
{
    if (bankId < 0 || bankId >= ScriptBanks)
        return;
    tScriptBankRecord& bank = m_scriptBanks[bankId];
    bank.scriptText.clear();
    bank.title = scriptTitle;
    bank.author = scriptAuthor;
    bank.lastEdited = scriptLastEdited;
    ScriptLineDataList list;
    // Lines past MAXLINES are ignored. With fewer lines than MAXLINES, records from index given
    // onward stay default-constructed.
    const int given = qMin(script.size(), int(MAXLINES));
    for (int i = 0; i < MAXLINES; ++i) {
        // Past the given text the record stays default. The list sent to the module holds only the
        // given lines, while both copies of the bank are overwritten over all MAXLINES lines.
        tScriptData record;
        if (i < given) {
            ScriptLineData line;
            line.text = script.at(i);
            if (m_scriptModel)
                m_scriptModel->parseLine(script.at(i), &line); // errors go to the module as compiled
            bank.scriptText.append(script.at(i));
            record = line.scriptData;
            list.append(line);
        }
        bank.moduleScript[size_t(i)] = record;
        bank.storedScript[size_t(i)] = record;
    }
    // Here "has script" only means that some text line was given, not bankHoldsScript's test, so a
    // list of blank lines still counts as a script.
    bank.storedHasScript = given > 0;
    bank.moduleHasScript = given > 0;
    bank.storedMatchModule = true;
    // Makes storeChangedBanks write the new text and details to the store.
    bank.changed = true;
    emit setModuleScriptData(bankId, list, true);
    reloadEditorBank(bankId);
    updateScriptButtons();
}

void LisarnExt::priScriptExecuteButtonClicked(int bankId, bool stopRequest)
{
    if (stopRequest)
        emit scriptStop();
    else
        emit scriptStart(bankId, 0);
}

void LisarnExt::priRunningStateChanged(eRunnerState state, int bankId, int lineNmb, int errorCode)
{
    if (state == m_runnerState && bankId == m_runnerBankId) {
        m_runnerLineNmb = lineNmb;
        if (lineNmb == 0 && quint8(errorCode) == 0) {
            m_runnerErrorCode = 0;
            return;
        }
    } else {
        m_runnerState = state;
        m_runnerBankId = bankId;
        m_runnerLineNmb = lineNmb;
    }
    m_runnerErrorCode = quint8(errorCode);
    // Diagnostics are enabled only while the runner is in one of the two stopped states.
    emit setDiagnosticEnable(state == StateStopped || state == StateStoppedError);
    updateRunnerStatus();
}

// Publishes the runner state to the UI and refreshes the buttons, since the running bank decides
// which button becomes a stop button.
void LisarnExt::updateRunnerStatus()
{
    emit setScriptExecutionStatus(m_runnerBankId, m_runnerLineNmb, m_runnerState, runnerStateText(int(m_runnerState)),
                                  scriptErrorText(m_runnerErrorCode));
    updateScriptButtons();
}

// Sets each bank's run and edit buttons from the runner state and the bank's three flags; the
// first matching case wins. The cases, in order, are: the running bank, any other bank while one
// runs, a stored script matching the module, two differing scripts, a script in the module only,
// and no script.
void LisarnExt::updateScriptButtons()
{
    static const QString runTip = QStringLiteral("** Run script **");
    static const QString stopTip = QStringLiteral("** Stop script **");
    static const QString editTip = QStringLiteral("** Edit script **");
    // Every state except the two stopped ones counts as running, including waiting, breakpoint and
    // single-step states, so a paused script still shows its stop tip.
    const bool running = m_runnerState != StateStopped && m_runnerState != StateStoppedError;
    for (int b = 0; b < ScriptBanks; ++b) {
        const tScriptBankRecord& bank = m_scriptBanks[b];
        const bool s = bank.storedHasScript, m = bank.moduleHasScript, x = bank.storedMatchModule;
        // The sequence panel receives the same three flags for its chosen bank, whatever the
        // runner state.
        if (b == m_sequenceScriptBankId)
            emit setSequenceScriptBankStatus(s, m, x);
        // The running bank gets the stop tip on its run button, and its second flag still reports
        // a mismatch between store and module.
        if (running && b == m_runnerBankId) {
            emit setScriptExecButtonStatus(b, true, !x, true, scriptInfoText(b, stopTip));
            emit setScriptEditButtonStatus(b, true, scriptInfoText(b, editTip));
        } else if (running) {
            emit setScriptExecButtonStatus(b, false, !x, false, scriptInfoText(b, QString()));
            emit setScriptEditButtonStatus(b, false, scriptInfoText(b, QString()));
        } else if (s && x) {
            emit setScriptExecButtonStatus(b, true, false, false, scriptInfoText(b, runTip));
            emit setScriptEditButtonStatus(b, true, scriptInfoText(b, editTip));
        } else if (s && m) {
            emit setScriptExecButtonStatus(
                b, true, true, false,
                QStringLiteral("The script in the Laser does not match the script stored on the PC from the last session."));
            emit setScriptEditButtonStatus(b, true, scriptInfoText(b, editTip));
        } else if (m) {
            emit setScriptExecButtonStatus(
                b, true, true, false,
                QStringLiteral("The Laser contains a script, but the PC does not have a stored script for this laser."));
            emit setScriptEditButtonStatus(b, true, scriptInfoText(b, editTip));
        } else {
            emit setScriptExecButtonStatus(b, false, false, false, QStringLiteral("** No script **"));
            emit setScriptEditButtonStatus(b, true, QStringLiteral("** Create script **"));
        }
    }
}

// Writes each bank marked changed through the data handler. A bank with text is saved and, on
// success, counts as present and matching on both sides. A bank without text is deleted from the
// store and its details cleared. A failed save or delete leaves changed set, so a later call tries
// again.
void LisarnExt::storeChangedBanks()
{
    if (!m_dataHandler)
        return;
    for (int b = 0; b < ScriptBanks; ++b) {
        tScriptBankRecord& bank = m_scriptBanks[b];
        if (!bank.changed)
            continue;
        if (!bank.scriptText.isEmpty()) {
            if (m_dataHandler->scriptSave(m_uniqueId, b, bank.breakPoints, bank.storedScript, bank.scriptText,
                                          bank.title, bank.author, bank.lastEdited, bank.cursor)) {
                // After a successful save all three flags are set outright rather than recomputed
                // with bankHoldsScript.
                bank.storedHasScript = true;
                bank.moduleHasScript = true;
                bank.storedMatchModule = true;
                bank.changed = false;
            }
        } else if (m_dataHandler->scriptDelete(m_uniqueId, b)) {
            bank.storedHasScript = false;
            // Only stored-side state is cleared here; moduleScript and moduleHasScript keep their
            // values.
            bank.storedMatchModule = true;
            bank.changed = false;
            bank.title.clear();
            bank.author.clear();
            bank.lastEdited.clear();
            bank.cursor = QPoint(0, 0);
            bank.breakPoints.clear();
        }
    }
}


// Pushes a bank into the editor. With empty set, the editor gets blank text and details, no
// breakpoints and the cursor at 0,0, and the bank record is not read. bankId is not range-checked
// here.
void LisarnExt::loadEditorBank(int bankId, bool empty)
{
    if (!m_editor)
        return;
    if (empty) {
        m_editor->setEditorDetailsText(bankId, QString(), QString(), QString(), QString(), QList<int>(), QPoint(0, 0));
        return;
    }
    const tScriptBankRecord& bank = m_scriptBanks[bankId];
    m_editor->setEditorDetailsText(bankId, bank.scriptText.join(QLatin1Char('\n')), bank.title, bank.author,
                                   bank.lastEdited, bank.breakPoints, bank.cursor);
}

// Reloads only when the editor exists, is shown and has this bank open, so changes to other banks
// do not replace what is being edited.
void LisarnExt::reloadEditorBank(int bankId)
{
    if (m_editor && m_editorEnabled && m_editorBankId == bankId)
        loadEditorBank(bankId, false);
}

// ---- commands the module hands to the computer ----

void LisarnExt::priApplicationCommand(int bankId, int lineNmb, bool isStepping, tScriptData command)
{
    // Handles a command that the running script hands to the computer. The stepping flag and line
    // are kept for the dialog's answer later. Fluorophore commands are answered at once with
    // continue, and the dialog command pauses the script and opens a dialog.
    Q_UNUSED(bankId)
    m_commandIsStepping = isStepping;
    m_commandLineNmb = lineNmb;
    if (!m_scriptModel)
        return;
    int kind = -1;
    quint64 id = 0;
    if (m_scriptModel->decodeFluorophoreCommand(command, &kind, &id)) {
        // Finds a fluorophore's name from the low 32 bits of the decoded id. It fails without a
        // data handler or when the handler returns false, and then no show or hide is emitted.
        auto lookUp = [this, id](QString* name) {
            tFluorophoreDetails details;
            details.FluorophoreId = quint32(id & 0xFFFFFFFFu);
            if (!m_dataHandler || !m_dataHandler->fluorophoreDetails(details))
                return false;
            *name = details.FluorophoreName;
            return true;
        };
        QString name;
        // Kind 0 shows a fluorophore and kind 1 hides one. An id with all 64 bits set hides every
        // fluorophore, with no lookup.
        if (kind == 0) {
            if (lookUp(&name))
                emit sigScriptFluorophoreShow(name);
        } else if (kind == 1) {
            if (id == ~quint64(0))
                emit sigScriptFluorophoreHideAll();
            else if (lookUp(&name))
                emit sigScriptFluorophoreHide(name);
        }
        emit scriptCommandContinue(lineNmb); // also when the fluorophore is gone
        return;
    }
    quint64 value = 0;
    // Only dialog kind 0 is handled. The script is paused first, and the dialog opens 10 ms later
    // from the event loop rather than inside this handler.
    if (m_scriptModel->decodeDialogCommand(command, &kind, &value) && kind == 0) {
        emit scriptCommandPause(lineNmb);
        QTimer::singleShot(10, this, &LisarnExt::showApplicationCmdDialog);
    }
    // Any other command gets no answer: the module waits until the script is stopped.
}

// Shows the pause dialog, which is built on first use and reused afterwards. It is modal and
// parented to the extension's main control. show() returns at once, so the answer arrives through
// finished in priDialogScriptContinueFinished.
void LisarnExt::showApplicationCmdDialog()
{
    if (m_appCommandDialog) {
        m_appCommandDialog->show();
        return;
    }
    auto* dialog = new QDialog(extMainControl);
    m_appCommandDialog = dialog;
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialog->setModal(true);
    dialog->setWindowTitle(QStringLiteral("LISARN"));
    // Connected once at creation, so showing the reused dialog again adds no duplicate connection.
    connect(dialog, &QDialog::finished, this, &LisarnExt::priDialogScriptContinueFinished);

    auto* layout = new QVBoxLayout(dialog);
    auto* header = new QLabel(QStringLiteral("** Attention **"), dialog);
    header->setProperty("type", QStringLiteral("label-header"));
    layout->addWidget(header, 0, Qt::AlignHCenter);
    auto* text = new QLabel(QStringLiteral("Script paused, and waiting for input.\n\nClick Continue or Cancel."), dialog);
    text->setProperty("type", QStringLiteral("label"));
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addStretch();
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* continueButton = new Button(tr("Continue"), dialog);
    continueButton->setObjectName(QStringLiteral("continueButton"));
    continueButton->setSize(Button::Small);
    continueButton->setColor(Button::Red);
    // Continue is the default button, so Enter accepts and resumes the script.
    continueButton->setDefault(true);
    connect(continueButton, &QPushButton::clicked, dialog, &QDialog::accept);
    auto* cancelButton = new Button(tr("Cancel"), dialog);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setSize(Button::Small);
    cancelButton->setColor(Button::DarkGrey);
    connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(continueButton);
    row->addWidget(cancelButton);
    layout->addLayout(row);
    dialog->show();
}

// Answers the pause dialog. When not stepping, Continue resumes the script at the runner's line;
// when stepping, it starts a single step at the line after the command. Cancel, or Escape, which
// rejects a QDialog, stops the script.
void LisarnExt::priDialogScriptContinueFinished(int result)
{
    if (result == QDialog::Accepted) {
        if (!m_commandIsStepping) {
            emit scriptCommandContinue(m_runnerLineNmb);
        } else if (m_commandLineNmb + 1 < MAXLINES) {
            emit scriptStartSingle(m_runnerBankId, m_commandLineNmb + 1);
        } else {
            // Continuing from the bank's last line ends the script: there is no line after it.
            emit scriptStop();
        }
    } else if (result == QDialog::Rejected) {
        emit scriptStop();
    }
}

void LisarnExt::priUserVar16Changed(float value)
{
    // User variable 16 is kept as the sequence count, widened from float to double, before the
    // sequence panel is told.
    m_sequenceCount = double(value);
    emit setSequenceCountVariable(double(value));
}

// ---- script editor ----

QStringList LisarnExt::moduleScriptText(const tScriptDataBank& bank) const
{
    // Turns a bank's records back into text, one line per record over all MAXLINES records,
    // including empty ones. Without a script model, every line is an empty string.
    QStringList lines;
    lines.reserve(MAXLINES);
    for (const tScriptData& record : bank) {
        ScriptLineData line;
        line.scriptData = record;
        QString text;
        if (m_scriptModel)
            m_scriptModel->recordToText(text, line);
        lines.append(text);
    }
    return lines;
}

// Builds the editor on the first edit click and wires it both ways. Editor events update the bank
// records here, and this object's signals drive the editor. When a script runner exists, the
// editor's run controls and the runner's readings are connected directly to each other.
void LisarnExt::createEditor(QWidget* parentWidget)
{
    // Key prefix handed to the editor, made of the extension id and this instance's unique id, so
    // each instance gets its own prefix.
    const QString prefix = QStringLiteral("Extensions/") + extGetExtensionId().extensionId(1) + QLatin1Char('/')
        + m_uniqueId + QLatin1Char('/');
    auto* editor = new LisarnEditor(prefix, m_scriptModel, parentWidget);
    m_editor = editor;
    editor->setPrompts(m_prompts);
    ScriptEditor* text = editor->scriptEditor();
    // These four carry editor events back into this class; sigEditorEnable, setScriptFoldername
    // and the ready signal go the other way.
    connect(editor, &LisarnEditor::sigEditorVisibilityChanged, this, &LisarnExt::priEditorVisibilityChanged);
    connect(editor, &LisarnEditor::sigEditorFinished, this, &LisarnExt::priEditorFinished);
    connect(editor, &LisarnEditor::sigEditorDetailsChanged, this, &LisarnExt::priEditorDetailsChanged);
    connect(editor, &LisarnEditor::sigScriptFoldernameChanged, this, &LisarnExt::priScriptFoldernameChanged);
    connect(this, &LisarnExt::sigEditorEnable, editor, &LisarnEditor::slotEditorEnable);
    connect(this, &LisarnExt::setScriptFoldername, editor, &LisarnEditor::setScriptFoldername);
    connect(this, &DHExtension::sigExtReadyChanged, editor, &LisarnEditor::slotConnectedStatus);
    // Edits in the text area update the bank as they happen, not when the editor closes.
    connect(text, &ScriptEditor::sigCursorPositionChanged, this, &LisarnExt::priEditorCursorPositionChanged);
    connect(text, &ScriptEditor::sigScriptDataChanged, this, &LisarnExt::priEditorDataChanged);
    connect(text, &ScriptEditor::sigBreakPointsChanged, this, &LisarnExt::priEditorBreakPointsChanged);
    if (ScriptRunner* runner = m_scriptRunner.data()) {
        // The editor's visibility signal also feeds the runner's enableDataMonitor, besides
        // m_editorEnabled here.
        connect(editor, &LisarnEditor::sigEditorVisibilityChanged, runner, &ScriptRunner::enableDataMonitor);
        connect(editor, &LisarnEditor::sigScriptStart, runner, &ScriptRunner::scriptStart);
        connect(editor, &LisarnEditor::sigScriptStartSingle, runner, &ScriptRunner::scriptStartSingle);
        connect(editor, &LisarnEditor::sigScriptPause, runner, &ScriptRunner::scriptPause);
        connect(editor, &LisarnEditor::sigScriptContinue, runner, &ScriptRunner::scriptContinue);
        connect(editor, &LisarnEditor::sigScriptStop, runner, &ScriptRunner::scriptStop);
        connect(editor, &LisarnEditor::sigScriptForward, runner, &ScriptRunner::scriptForward);
        connect(runner, &ScriptRunner::sigRunningStateChanged, editor, &LisarnEditor::slotRunningStateChanged);
    // Each runner reading (wavelength, bandwidth, power, shutter, trigger, user variables, delay,
    // filter presets) goes to the editor slot of the same name.
    connect(runner, &ScriptRunner::sigWavelengthChanged, editor, &LisarnEditor::slotWavelengthChanged);
    connect(runner, &ScriptRunner::sigBandwidthChanged, editor, &LisarnEditor::slotBandwidthChanged);
    connect(runner, &ScriptRunner::sigPowerSetChanged, editor, &LisarnEditor::slotPowerSetChanged);
    connect(runner, &ScriptRunner::sigPowerConfigChanged, editor, &LisarnEditor::slotPowerConfigChanged);
    connect(runner, &ScriptRunner::sigShutterConfigChanged, editor, &LisarnEditor::slotShutterConfigChanged);
    connect(runner, &ScriptRunner::sigTriggerConfigChanged, editor, &LisarnEditor::slotTriggerConfigChanged);
    connect(runner, &ScriptRunner::sigShutterStatusChanged, editor, &LisarnEditor::slotShutterStatusChanged);
    connect(runner, &ScriptRunner::sigTriggerStatusChanged, editor, &LisarnEditor::slotTriggerStatusChanged);
    connect(runner, &ScriptRunner::sigUserVar01Changed, editor, &LisarnEditor::slotUserVar01Changed);
    connect(runner, &ScriptRunner::sigUserVar02Changed, editor, &LisarnEditor::slotUserVar02Changed);
    connect(runner, &ScriptRunner::sigUserVar03Changed, editor, &LisarnEditor::slotUserVar03Changed);
    connect(runner, &ScriptRunner::sigUserVar04Changed, editor, &LisarnEditor::slotUserVar04Changed);
    connect(runner, &ScriptRunner::sigUserVar05Changed, editor, &LisarnEditor::slotUserVar05Changed);
    connect(runner, &ScriptRunner::sigUserVar06Changed, editor, &LisarnEditor::slotUserVar06Changed);
    connect(runner, &ScriptRunner::sigUserVar07Changed, editor, &LisarnEditor::slotUserVar07Changed);
    connect(runner, &ScriptRunner::sigUserVar08Changed, editor, &LisarnEditor::slotUserVar08Changed);
    connect(runner, &ScriptRunner::sigUserVar09Changed, editor, &LisarnEditor::slotUserVar09Changed);
    connect(runner, &ScriptRunner::sigUserVar10Changed, editor, &LisarnEditor::slotUserVar10Changed);
    connect(runner, &ScriptRunner::sigUserVar11Changed, editor, &LisarnEditor::slotUserVar11Changed);
    connect(runner, &ScriptRunner::sigUserVar12Changed, editor, &LisarnEditor::slotUserVar12Changed);
    connect(runner, &ScriptRunner::sigUserVar13Changed, editor, &LisarnEditor::slotUserVar13Changed);
    connect(runner, &ScriptRunner::sigUserVar14Changed, editor, &LisarnEditor::slotUserVar14Changed);
    connect(runner, &ScriptRunner::sigUserVar15Changed, editor, &LisarnEditor::slotUserVar15Changed);
    connect(runner, &ScriptRunner::sigUserVar16Changed, editor, &LisarnEditor::slotUserVar16Changed);
    connect(runner, &ScriptRunner::sigDelayVarChanged, editor, &LisarnEditor::slotDelayVarChanged);
    connect(runner, &ScriptRunner::sigFilterPreset01Changed, editor, &LisarnEditor::slotFilterPreset01Changed);
    connect(runner, &ScriptRunner::sigFilterPreset02Changed, editor, &LisarnEditor::slotFilterPreset02Changed);
    connect(runner, &ScriptRunner::sigFilterPreset03Changed, editor, &LisarnEditor::slotFilterPreset03Changed);
    connect(runner, &ScriptRunner::sigFilterPreset04Changed, editor, &LisarnEditor::slotFilterPreset04Changed);
    connect(runner, &ScriptRunner::sigFilterPreset05Changed, editor, &LisarnEditor::slotFilterPreset05Changed);
    connect(runner, &ScriptRunner::sigFilterPreset06Changed, editor, &LisarnEditor::slotFilterPreset06Changed);
    connect(runner, &ScriptRunner::sigFilterPreset07Changed, editor, &LisarnEditor::slotFilterPreset07Changed);
    connect(runner, &ScriptRunner::sigFilterPreset08Changed, editor, &LisarnEditor::slotFilterPreset08Changed);
    connect(runner, &ScriptRunner::sigFilterPreset09Changed, editor, &LisarnEditor::slotFilterPreset09Changed);
    connect(runner, &ScriptRunner::sigFilterPreset10Changed, editor, &LisarnEditor::slotFilterPreset10Changed);
    connect(runner, &ScriptRunner::sigFilterPreset11Changed, editor, &LisarnEditor::slotFilterPreset11Changed);
    connect(runner, &ScriptRunner::sigFilterPreset12Changed, editor, &LisarnEditor::slotFilterPreset12Changed);
    connect(runner, &ScriptRunner::sigFilterPreset13Changed, editor, &LisarnEditor::slotFilterPreset13Changed);
    connect(runner, &ScriptRunner::sigFilterPreset14Changed, editor, &LisarnEditor::slotFilterPreset14Changed);
    connect(runner, &ScriptRunner::sigFilterPreset15Changed, editor, &LisarnEditor::slotFilterPreset15Changed);
    connect(runner, &ScriptRunner::sigFilterPreset16Changed, editor, &LisarnEditor::slotFilterPreset16Changed);
    }
    // The editor's power read-out follows the spectrometer's total power, in its display unit.
    connect(this, &LisarnExt::setTotalPower, editor,
            [editor](double power, Converter::pwrType) { editor->slotPowerStatusChanged(float(power)); });
    // Brings a new editor up to date on the folder name and ready state, which it would otherwise
    // learn only at their next change.
    editor->setScriptFoldername(m_scriptFoldername);
    editor->slotConnectedStatus(extReady);
}

// Opens the editor on a bank. When the module holds a script that differs from the stored one, the
// user first chooses which copy to keep, and cancelling that choice returns without opening the
// editor.
void LisarnExt::priScriptEditButtonClicked(int bankId, QWidget* parentWidget)
{
    Q_ASSERT_X(bankId >= 0 && bankId < MAXBANKS, "priScriptEditButtonClicked", "bankId >= 0 && bankId < MAXBANKS");
    Q_ASSERT_X(parentWidget != nullptr, "priScriptEditButtonClicked", "parentWidget != nullptr");
    // Q_ASSERT_X is compiled out in release builds, so the range is checked again here.
    if (bankId < 0 || bankId >= ScriptBanks)
        return;
    if (!m_editor)
        createEditor(parentWidget);
    m_editorBankId = bankId;
    tScriptBankRecord& bank = m_scriptBanks[bankId];
    // The choice is asked only when the module has a script that differs from the store. A bank
    // with no module script, or with matching copies, opens directly.
    if (bank.moduleHasScript && !bank.storedMatchModule) {
        const int source = chooseScriptSource(bankId);
        if (source < 0)
            return;
        // Source 0 keeps the module's copy. The stored records take it, the text is rebuilt from
        // the records, and title, author, cursor and breakpoints are cleared because they belonged
        // to the stored script. Source 1 sets the module side to the stored copy in this object
        // only; this method emits nothing to the module.
        if (source == 0) {
            bank.title.clear();
            bank.author.clear();
            bank.lastEdited.clear();
            bank.cursor = QPoint(0, 0);
            bank.breakPoints.clear();
            bank.storedScript = bank.moduleScript;
            bank.scriptText = moduleScriptText(bank.moduleScript);
        } else {
            bank.moduleScript = bank.storedScript;
            bank.moduleHasScript = true;
        }
        // Choosing the module side means the store now holds a script; choosing the stored side
        // keeps the earlier flag.
        bank.storedHasScript = bank.storedHasScript || source == 0;
        bank.storedMatchModule = true;
        loadEditorBank(bankId, false);
    } else {
        // With no stored script, the editor opens blank, ready for a new script.
        loadEditorBank(bankId, !bank.storedHasScript);
    }
    emit sigEditorEnable(true, true);
    updateScriptButtons();
}

int LisarnExt::chooseScriptSource(int bankId)
{
    const tScriptBankRecord& bank = m_scriptBanks[bankId];
    // The chooser has no parent and is released with deleteLater once its answer and folder name
    // have been read.
    auto* chooser = new ScriptChooser(bankId, m_scriptModel, nullptr);
    chooser->setPrompts(m_prompts);
    chooser->setScriptSection(ScriptChooser::ModuleSide, moduleScriptText(bank.moduleScript), bank.moduleScript);
    chooser->setScriptSection(ScriptChooser::StoredSide, bank.scriptText, bank.storedScript);
    chooser->setScriptFoldername(m_scriptFoldername);
    int result = -1;
    // Returns 0 for the module side, 1 for the stored side, and -1 when the dialog is not
    // accepted.
    if (m_prompts.run(chooser) == QDialog::Accepted)
        result = chooser->selectedSource() == ScriptChooser::ModuleSide ? 0 : 1;
    // A folder name changed in the chooser is kept and passed on, even when the choice was
    // cancelled.
    if (chooser->scriptFoldername() != m_scriptFoldername) {
        m_scriptFoldername = chooser->scriptFoldername();
        emit setScriptFoldername(m_scriptFoldername);
    }
    chooser->deleteLater();
    return result;
}

// Closing the editor only refreshes the buttons, because the bank data was already updated as the
// editor changed it.
void LisarnExt::priEditorFinished() { updateScriptButtons(); }

// Tracks whether the editor is shown; reloadEditorBank checks this before replacing the editor's
// contents.
void LisarnExt::priEditorVisibilityChanged(bool enabled, bool refresh)
{
    Q_UNUSED(refresh)
    m_editorEnabled = enabled;
}

// Detail edits mark the bank changed so that storeChangedBanks saves them, and refresh the buttons
// because the tooltips show title, author and date.
void LisarnExt::priEditorDetailsChanged(int bankId, QString scriptTitle, QString scriptAuthor, QString lastEdited)
{
    if (bankId < 0 || bankId >= ScriptBanks)
        return;
    tScriptBankRecord& bank = m_scriptBanks[bankId];
    bank.title = scriptTitle;
    bank.author = scriptAuthor;
    bank.lastEdited = lastEdited;
    bank.changed = true;
    updateScriptButtons();
}

// The cursor is kept with the bank and saved with it, so moving the cursor alone marks the bank
// changed.
void LisarnExt::priEditorCursorPositionChanged(int bankId, QPoint scriptCursor, QString status)
{
    Q_UNUSED(status)
    if (bankId < 0 || bankId >= ScriptBanks)
        return;
    m_scriptBanks[bankId].cursor = scriptCursor;
    m_scriptBanks[bankId].changed = true;
}

// Takes the editor's compiled lines for a bank. Both copies are replaced over all MAXLINES lines,
// with default records past the editor's lines, and the list goes to the runner for the module.
// The flags then mark the copies as matching.
void LisarnExt::priEditorDataChanged(int bankId, ScriptLineDataList scriptData, bool forced)
{
    if (bankId < 0 || bankId >= ScriptBanks)
        return;
    tScriptBankRecord& bank = m_scriptBanks[bankId];
    // Kept so that lines with errors can be compared against the text the bank held before.
    const QStringList previousText = bank.scriptText;
    bank.scriptText.clear();
    bank.changed = true;
    // One empty line is an empty editor, not a script.
    const bool empty = scriptData.size() == 1 && scriptData.first().text.isEmpty();
    // Counts the lines the editor supplied. A lone empty line gives 0 and an all-default bank; two
    // lines, even blank ones, give 2 and count as a script.
    int taken = 0;
    for (int i = 0; i < MAXLINES; ++i) {
        tScriptData record;
        if (!empty && i < scriptData.size()) {
            ScriptLineData& line = scriptData[i];
            // A line that no longer compiles (a fluorophore gone from the store, say) while its
            // text is the one the bank holds was only opened or shown, not edited: it keeps its
            // record, so that no error record replaces a working line in the module.
            if (line.errorCode != 0 && i < previousText.size() && previousText.at(i) == line.text)
                line.scriptData = bank.storedScript[size_t(i)];
            record = line.scriptData;
            bank.scriptText.append(line.text);
            ++taken;
        }
        bank.storedScript[size_t(i)] = record;
        bank.moduleScript[size_t(i)] = record;
    }
    bank.storedHasScript = taken > 0;
    bank.moduleHasScript = taken > 0;
    bank.storedMatchModule = true;
    // The runner writes the lines that differ from the module's; an empty editor is an empty
    // bank there too (not a lone empty line).
    emit setModuleScriptData(bankId, empty ? ScriptLineDataList() : scriptData, forced);
    updateScriptButtons();
}

// Breakpoints are kept with the bank, marked for saving, and sent on to the module side at once.
void LisarnExt::priEditorBreakPointsChanged(int bankId, QList<int> breakPoints)
{
    if (bankId < 0 || bankId >= ScriptBanks)
        return;
    m_scriptBanks[bankId].changed = true;
    m_scriptBanks[bankId].breakPoints = breakPoints;
    emit setModuleBreakPoints(bankId, breakPoints);
}

// Renames a fluorophore in the text of every loaded bank. A bank is marked changed only when
// renameFluorophoreInLine reports a change to one of its lines. Only the text is touched here; the
// compiled records keep their values.
void LisarnExt::renameInStoredTexts(const QString& oldName, const QString& newName)
{
    // The store has renamed its own copies of every bank already; these are the banks loaded.
    for (tScriptBankRecord& bank : m_scriptBanks) {
        for (QString& line : bank.scriptText) {
            if (LisarnDataHandler::renameFluorophoreInLine(&line, oldName, newName))
                bank.changed = true;
        }
    }
}

// Returns the editor, or null until createEditor has run.
LisarnEditor* LisarnExt::editor() const
{
    return m_editor.data();
}
