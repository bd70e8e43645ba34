// The extension's script banks: the module's and the stored copy of each bank, the runner's
// reports, the run and edit buttons, and the banks written to the store at the end.

#include "lisarnext.h"

#include "lisarndatahandler.h"
#include "lisarneditor.h"
#include "scriptmodel.h"

#include "button.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr quint8 NopCommand = 0x10;

bool recordEmpty(const tScriptData& record)
{
    return record.command == 0 && record.index == 0 && record.value == 0;
}

} // namespace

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

bool LisarnExt::banksEqual(const tScriptDataBank& a, const tScriptDataBank& b)
{
    for (size_t line = 0; line < size_t(MAXLINES); ++line)
        if (a[line] != b[line])
            return false;
    return true;
}

QString LisarnExt::scriptInfoText(int bankId, const QString& prefix) const
{
    if (bankId < 0 || bankId >= ScriptBanks)
        return QString();
    const tScriptBankRecord& bank = m_scriptBanks[bankId];
    const QString details =
        QStringLiteral("Title: %2\nAuthor: %3\nLast edited: %4").arg(bank.title, bank.author, bank.lastEdited);
    return prefix.isEmpty() ? details : prefix + QLatin1Char('\n') + details;
}

void LisarnExt::priScriptArrayFromModule(int bankId, tScriptDataBank scriptArray)
{
    if (bankId < 0 || bankId >= ScriptBanks)
        return;
    m_scriptBanks[bankId].moduleScript = scriptArray;
}

void LisarnExt::priScriptRunnerReady()
{
    for (int b = 0; b < ScriptBanks; ++b) {
        tScriptBankRecord& bank = m_scriptBanks[b];
        if (!bank.storedLoaded) {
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
            bank.storedLoaded = true;
            bank.changed = false;
        } else if (bankHoldsScript(bank.storedScript)) {
            // The module was read again: the computer's copy wins, but a module script without a
            // stored counterpart is never erased unasked.
            ScriptLineDataList list;
            list.reserve(MAXLINES);
            for (const tScriptData& record : bank.storedScript) {
                ScriptLineData line;
                line.scriptData = record;
                list.append(line);
            }
            emit setModuleScriptData(b, list, true);
            bank.moduleScript = bank.storedScript;
        }
        bank.storedHasScript = bankHoldsScript(bank.storedScript);
        bank.moduleHasScript = bankHoldsScript(bank.moduleScript);
        bank.storedMatchModule = banksEqual(bank.storedScript, bank.moduleScript);
    }
    updateScriptButtons();
}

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
    const int given = qMin(script.size(), int(MAXLINES));
    for (int i = 0; i < MAXLINES; ++i) {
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
    bank.storedHasScript = given > 0;
    bank.moduleHasScript = given > 0;
    bank.storedMatchModule = true;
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
    emit setDiagnosticEnable(state == StateStopped || state == StateStoppedError);
    updateRunnerStatus();
}

void LisarnExt::updateRunnerStatus()
{
    emit setScriptExecutionStatus(m_runnerBankId, m_runnerLineNmb, m_runnerState, runnerStateText(int(m_runnerState)),
                                  scriptErrorText(m_runnerErrorCode));
    updateScriptButtons();
}

void LisarnExt::updateScriptButtons()
{
    static const QString runTip = QStringLiteral("** Run script **");
    static const QString stopTip = QStringLiteral("** Stop script **");
    static const QString editTip = QStringLiteral("** Edit script **");
    const bool running = m_runnerState != StateStopped && m_runnerState != StateStoppedError;
    for (int b = 0; b < ScriptBanks; ++b) {
        const tScriptBankRecord& bank = m_scriptBanks[b];
        const bool s = bank.storedHasScript, m = bank.moduleHasScript, x = bank.storedMatchModule;
        if (b == m_sequenceScriptBankId)
            emit setSequenceScriptBankStatus(s, m, x);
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
                bank.storedHasScript = true;
                bank.moduleHasScript = true;
                bank.storedMatchModule = true;
                bank.changed = false;
            }
        } else if (m_dataHandler->scriptDelete(m_uniqueId, b)) {
            bank.storedHasScript = false;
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

void LisarnExt::reloadEditorBank(int bankId)
{
    if (m_editor && m_editorEnabled && m_editorBankId == bankId)
        loadEditorBank(bankId, false);
}

// ---- commands the module hands to the computer ----

void LisarnExt::priApplicationCommand(int bankId, int lineNmb, bool isStepping, tScriptData command)
{
    Q_UNUSED(bankId)
    m_commandIsStepping = isStepping;
    m_commandLineNmb = lineNmb;
    if (!m_scriptModel)
        return;
    int kind = -1;
    quint64 id = 0;
    if (m_scriptModel->decodeFluorophoreCommand(command, &kind, &id)) {
        auto lookUp = [this, id](QString* name) {
            tFluorophoreDetails details;
            details.FluorophoreId = quint32(id & 0xFFFFFFFFu);
            if (!m_dataHandler || !m_dataHandler->fluorophoreDetails(details))
                return false;
            *name = details.FluorophoreName;
            return true;
        };
        QString name;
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
    if (m_scriptModel->decodeDialogCommand(command, &kind, &value) && kind == 0) {
        emit scriptCommandPause(lineNmb);
        QTimer::singleShot(10, this, &LisarnExt::showApplicationCmdDialog);
    }
    // Any other command gets no answer: the module waits until the script is stopped.
}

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

void LisarnExt::priDialogScriptContinueFinished(int result)
{
    if (result == QDialog::Accepted) {
        if (m_commandIsStepping)
            emit scriptStartSingle(m_runnerBankId, m_commandLineNmb + 1);
        else
            emit scriptCommandContinue(m_runnerLineNmb);
    } else if (result == QDialog::Rejected) {
        emit scriptStop();
    }
}

void LisarnExt::priUserVar16Changed(float value)
{
    emit setSequenceCountVariable(double(value));
}
