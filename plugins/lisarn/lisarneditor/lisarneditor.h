/*
 * Declares the script editor window's interface to the rest of the module. Data comes in through
 * the public slots: setEditorDetailsText or setEditorDetailsData load a bank,
 * slotRunningStateChanged reports the runner, and the value and preset slots carry filter
 * readings. Edits and commands go out as signals: details, bank and folder changes, plus start,
 * single-start, pause, continue, stop and forward requests for the runner. The private fields keep
 * the last bank, breakpoints, cursor line, runner state and undo/redo availability between those
 * calls.
 */
#pragma once

#include "lisarneditorprompts.h"
#include "scriptmodel.h"
#include "scriptdata.h"
#include "scriptrunner.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <array>

class LisarnMenuBar;
class PresetWidget;
class QAction;
class QDockWidget;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class ScriptEditor;
class ScriptModel;
class ScrollAreaNG;
class ValueWidget;

// The script editor window: the text editor of one bank with its title, author and
// last-edited header, script files, printing, run controls for the module's script runner,
// and docks with the module's filter values, variables and presets. It holds no script data of
// its own; the extension feeds it a bank and stores what it reports.
class LisarnEditor : public QMainWindow
{
    Q_OBJECT

public:
    // Matches the twenty-six single-value slots below: six status readings, sixteen user
    // variables, the delay and three configuration values.
    static constexpr int ValueRowCount = 26;
    // Matches the sixteen filter preset slots below, each carrying a wavelength, a bandwidth and a
    // power.
    static constexpr int PresetRowCount = 16;

    // The model is held through a QPointer, so it reads as null rather than dangling if the model
    // is destroyed before the window; settingsPrefix is kept in the member of the same name.
    LisarnEditor(QString settingsPrefix, ScriptModel* model, QWidget* parent = nullptr);
    ~LisarnEditor() override;

    ScriptEditor* scriptEditor() const { return editor; }
    // Copies the whole set; the file and print actions read these members each time they run, so a
    // replacement applies from the next question asked.
    void setPrompts(const LisarnEditorPrompts& prompts) { this->prompts = prompts; }

    // For the extension's glue and the tests.
    int bank() const { return bankId; }
    QString scriptFolder() const { return scriptFoldername; }
    QList<int> breakPointList() const { return breakPoints; }
    bool isEditorEnabled() const { return enabled; }
    QString titleText() const;
    QString authorText() const;
    QString lastEditedText() const;
    QString identifierText() const;
    QString lineText() const;
    QString positionText() const;
    QString statusText() const;
    LisarnMenuBar* lisarnMenuBar() const { return menuBar; }
    ValueWidget* valueRow(int index) const;
    PresetWidget* presetRow(int index) const;

    // ActionCount is not an action: it sizes the actions array and must stay last, with every real
    // id before it.
    enum ActionId { ActLoad, ActSave, ActClear, ActPrint, ActClose, ActRun, ActStep, ActStop, ActUndo, ActRedo,
                    ActResetLayout, ActionCount };
    // Only ids below ActionCount index the array; an entry stays null until an action is stored
    // there.
    QAction* action(ActionId id) const { return actions[size_t(id)]; }

signals:
    void sigEditorVisibilityChanged(bool enabled, bool refresh);
    void sigEditorFinished();
    void sigEditorDetailsChanged(int bankId, QString scriptTitle, QString scriptAuthor, QString lastEdited);
    void sigEditorBankChanged(int bankId);
    void sigScriptFoldernameChanged(QString foldername);
    void sigScriptStart(int bankId, int lineNmb);
    void sigScriptStartSingle(int bankId, int lineNmb);
    void sigScriptPause();
    void sigScriptContinue();
    void sigScriptStop();
    void sigScriptForward();

public slots:
    void slotEditorEnable(bool enabled, bool refresh);
    // The text and data variants take the same bank, header, breakpoints and cursor; they differ
    // only in whether the script arrives as plain text or as a tScriptDataBank.
    void setEditorDetailsText(int bankId, QString scriptContent, QString title, QString author, QString lastEdited,
                              QList<int> breakPoints, QPoint scriptCursor);
    void setEditorDetailsData(int bankId, tScriptDataBank scriptContent, QString title, QString author,
                              QString lastEdited, QList<int> breakPoints, QPoint scriptCursor);
    void setScriptFoldername(QString foldername);
    void slotConnectedStatus(bool connected);
    void slotRunningStateChanged(eRunnerState state, int bankId, int lineNmb, int errorCode);
    void slotFluorophoreRenamed(uint fluorophoreId, QString oldName, QString newName);

    void slotWavelengthChanged(float value);
    void slotBandwidthChanged(float value);
    void slotPowerSetChanged(float value);
    void slotPowerStatusChanged(float value);
    void slotShutterStatusChanged(float value);
    void slotTriggerStatusChanged(float value);
    void slotUserVar01Changed(float value);
    void slotUserVar02Changed(float value);
    void slotUserVar03Changed(float value);
    void slotUserVar04Changed(float value);
    void slotUserVar05Changed(float value);
    void slotUserVar06Changed(float value);
    void slotUserVar07Changed(float value);
    void slotUserVar08Changed(float value);
    void slotUserVar09Changed(float value);
    void slotUserVar10Changed(float value);
    void slotUserVar11Changed(float value);
    void slotUserVar12Changed(float value);
    void slotUserVar13Changed(float value);
    void slotUserVar14Changed(float value);
    void slotUserVar15Changed(float value);
    void slotUserVar16Changed(float value);
    void slotDelayVarChanged(float value);
    void slotPowerConfigChanged(float value);
    void slotShutterConfigChanged(float value);
    void slotTriggerConfigChanged(float value);
    void slotFilterPreset01Changed(float wavelength, float bandwidth, float power);
    void slotFilterPreset02Changed(float wavelength, float bandwidth, float power);
    void slotFilterPreset03Changed(float wavelength, float bandwidth, float power);
    void slotFilterPreset04Changed(float wavelength, float bandwidth, float power);
    void slotFilterPreset05Changed(float wavelength, float bandwidth, float power);
    void slotFilterPreset06Changed(float wavelength, float bandwidth, float power);
    void slotFilterPreset07Changed(float wavelength, float bandwidth, float power);
    void slotFilterPreset08Changed(float wavelength, float bandwidth, float power);
    void slotFilterPreset09Changed(float wavelength, float bandwidth, float power);
    void slotFilterPreset10Changed(float wavelength, float bandwidth, float power);
    void slotFilterPreset11Changed(float wavelength, float bandwidth, float power);
    void slotFilterPreset12Changed(float wavelength, float bandwidth, float power);
    void slotFilterPreset13Changed(float wavelength, float bandwidth, float power);
    void slotFilterPreset14Changed(float wavelength, float bandwidth, float power);
    void slotFilterPreset15Changed(float wavelength, float bandwidth, float power);
    void slotFilterPreset16Changed(float wavelength, float bandwidth, float power);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void slotUndoAvailable(bool available);
    void slotRedoAvailable(bool available);
    void slotBreakPointsChanged(int bankId, QList<int> breakPoints);
    void slotCursorPositionChanged(int bankId, QPoint scriptCursor, QString status);
    void slotHeaderChanged();
    void slotDocumentChanged();
    void newScriptFile();
    void saveScriptFile();
    void loadScriptFile();
    void printScript();
    void restoreLayout();
    void scriptRunPauseCont();
    void scriptStop();
    void scriptSingleStep();
    void undoEditorChanges();
    void redoEditorChanges();
    void refreshScriptCommandActions();

private:
    void createActions();
    void createDocks();
    // Fills the title, author and last-edited fields; loadScriptFile calls it with the file's
    // header and then reports what the fields hold through sigEditorDetailsChanged.
    void setHeaderFields(const QString& title, const QString& author, const QString& lastEdited);
    // loadScriptFile calls this with the current bank and an empty breakpoint list before it
    // replaces the editor text.
    void beginBankLoad(int bankId, const QList<int>& breakPoints);
    void endBankLoad(const QString& title, const QString& author, const QString& lastEdited);
    void showWithState();
    void hideWithState();
    void adoptFolder(const QString& folder);
    QString askScriptFileName(bool forSaving);
    // loadScriptFile hands now() to ScriptFile::read when it parses a loaded file.
    QDateTime now() const;
    QString nowText() const;
    void setValueRow(int index, float value);
    void setPresetRow(int index, float wavelength, float bandwidth, float power);

    // The window starts disabled; isEditorEnabled reads this flag.
    bool enabled = false;
    int bankId = 0;
    QString settingsPrefix;
    // The file dialogs open in this folder; adoptFolder updates it and emits
    // sigScriptFoldernameChanged only when the new folder differs.
    QString scriptFoldername;
    // breakPointList hands this list out by value.
    QList<int> breakPoints;
    int cursorLine = 0;
    int runnerBankId = 0;
    eRunnerState runnerState = StateStopped;
    int runnerLineNmb = 0;
    int runnerErrorCode = 0;
    // Both start false, so undo and redo begin unavailable until the editor reports otherwise.
    bool undoAvailable = false;
    bool redoAvailable = false;

    LisarnMenuBar* menuBar = nullptr;
    QLabel* lineLabel = nullptr;
    QLabel* positionLabel = nullptr;
    QLabel* statusLabel = nullptr;
    QWidget* mainWidget = nullptr;
    QMenu* menuFile = nullptr;
    QMenu* menuDebug = nullptr;
    QMenu* menuEdit = nullptr;
    QMenu* menuView = nullptr;
    QToolBar* toolBarFile = nullptr;
    QToolBar* toolBarDebug = nullptr;
    QToolBar* toolBarEdit = nullptr;
    // Indexed by ActionId; the empty braces value-initialize it, so every entry is nullptr before
    // an action is stored.
    std::array<QAction*, ActionCount> actions{};
    QLineEdit* titleEdit = nullptr;
    QLineEdit* authorEdit = nullptr;
    QLabel* lastEditedLabel = nullptr;
    QPointer<ScriptModel> model;
    ScriptEditor* editor = nullptr;
    QDockWidget* statusDock = nullptr;
    QDockWidget* variablesDock = nullptr;
    QDockWidget* filterPresetsDock = nullptr;
    ScrollAreaNG* statusList = nullptr;
    ScrollAreaNG* variablesList = nullptr;
    ScrollAreaNG* filterPresetsList = nullptr;
    // Both row arrays start with nullptr entries and take their sizes from the row counts above,
    // so changing a count resizes its array too.
    std::array<ValueWidget*, ValueRowCount> valueRows{};
    std::array<PresetWidget*, PresetRowCount> presetRows{};
    QByteArray savedWindowState;

    LisarnEditorPrompts prompts;
};
