#include "lisarneditor.h"

#include "marvomainwindow.h"

#include "dhsettings.h"
#include "lisarnmenubar.h"
#include "presetwidget.h"
#include "scripteditor.h"
#include "scrollareang.h"
#include "valuewidget.h"

#include <QAction>
#include <QCloseEvent>
#include <QDebug>
#include <QDockWidget>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

static void initLisarnEditorResources()
{
    Q_INIT_RESOURCE(lisarneditor);
}

namespace {

// "????-??-?? ??:??:??", spelled so that no trigraph is read.
const QString kUnknownTime = QStringLiteral("\?\?\?\?-\?\?-\?\? \?\?:\?\?:\?\?");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QIcon editorIcon(const char* name)
{
    const QPixmap pixmap(QStringLiteral(":/Lisarn/images/") + QLatin1String(name));
    return QIcon(pixmap.isNull() ? pixmap : pixmap.scaledToHeight(20, Qt::SmoothTransformation));
}

struct ValueRowSpec
{
    QString name;
    int decimals;
    QString toolTip;
};

QList<ValueRowSpec> valueRowSpecs()
{
    QList<ValueRowSpec> rows{
        {QStringLiteral("Wavelength"), 1, QStringLiteral("Wavelength in nm")},
        {QStringLiteral("Bandwidth"), 1, QStringLiteral("Bandwidth in nm")},
        {QStringLiteral("Power"), 1, QStringLiteral("Power setpoint in mW")},
        {QStringLiteral("PowerStatus"), 1, QStringLiteral("Power status in mW")},
        {QStringLiteral("Shutterstatus"), 1, QStringLiteral("0: Shutter is closed\n1: Shutter is open")},
        {QStringLiteral("Triggerstatus"), 1,
         QStringLiteral("0: Input trigger signal is low\n1: Input trigger signal is high")},
    };
    for (int n = 1; n <= 16; ++n)
        rows.append({QStringLiteral("VAR%1").arg(n), 3, QStringLiteral("User variable #%1").arg(n)});
    rows.append({QStringLiteral("DELAY"), 3, QStringLiteral("Delay in seconds\nMinimum delay is 0.001s\nMaximum is 600s.")});
    rows.append({QStringLiteral("PowerConfig"), 0,
                 QStringList{
                     QStringLiteral("0: Manual mode - Power output is controlled by the ND filter alone."),
                     QStringLiteral("1: Maximum power - ND filter turns to maximum open position - Power setpoint is ignored."),
                     QStringLiteral("2: Passive mode - Module makes a \"best guess\" for the ND filter position."),
                     QStringLiteral("3: Active mode - Module makes active feedback adjustments, until power is correct."),
                     QStringLiteral("4: Continuous active mode - Module makes continuous ND filter adjustments, whenever necessary."),
                 }.join(QLatin1Char('\n'))});
    rows.append({QStringLiteral("ShutterConfig"), 0,
                 QStringLiteral("0: Close shutter\n1: Open shutter\n2: Shutter opens and closes automatically")});
    rows.append({QStringLiteral("TriggerConfig"), 0,
                 QStringLiteral("0: Set trigger output low\n1: Set trigger output high\n2: Set trigger output automatically")});
    return rows;
}

constexpr int kStatusRows = 6;

} // namespace

LisarnEditor::LisarnEditor(QString settingsPrefix, ScriptModel* model, QWidget* parent)
    : QMainWindow(parent)
{
    initLisarnEditorResources();
    hide();
    QFile style(QStringLiteral(":/Lisarn/images/editorstyle.qss"));
    if (style.open(QIODevice::ReadOnly)) {
        setStyleSheet(QString::fromUtf8(style.readAll()));
    } else {
        qWarning() << "Failed to open the stylesheet.qss, check the resource path";
        setStyleSheet(QString());
    }
    setWindowFlag(Qt::Tool);
    setWindowTitle(QStringLiteral("LISARNSCRIPT Editor"));
    if (parent)
        parent->installEventFilter(this);

    if (!settingsPrefix.endsWith(QLatin1Char('/')))
        settingsPrefix.append(QLatin1Char('/'));
    this->settingsPrefix = settingsPrefix;
    this->model = model;
    undoAvailable = false;
    redoAvailable = false;

    editor = new ScriptEditor(model, false, nullptr);
    editor->setObjectName(QStringLiteral("ScriptEditor"));
    editor->verticalScrollBar()->setProperty("type", QStringLiteral("scrollbar-flat-rounded-grey"));
    editor->horizontalScrollBar()->setProperty("type", QStringLiteral("scrollbar-flat-rounded-grey"));
    connect(editor, &QPlainTextEdit::undoAvailable, this, &LisarnEditor::slotUndoAvailable);
    connect(editor, &QPlainTextEdit::redoAvailable, this, &LisarnEditor::slotRedoAvailable);
    connect(editor, &ScriptEditor::sigBreakPointsChanged, this, &LisarnEditor::slotBreakPointsChanged);
    connect(editor, &ScriptEditor::sigCursorPositionChanged, this, &LisarnEditor::slotCursorPositionChanged);

    // Header.
    auto* details = new QWidget;
    details->setObjectName(QStringLiteral("EditorDetailsWidget"));
    auto* grid = new QGridLayout(details);
    grid->setContentsMargins(5, 5, 5, 5);
    auto headerLabel = [](const QString& text) {
        auto* label = new QLabel(text);
        label->setProperty("type", QStringLiteral("headerlabel"));
        return label;
    };
    QLabel* titleCaption = headerLabel(tr("Title:"));
    QLabel* authorCaption = headerLabel(tr("Author:"));
    QLabel* lastEditedCaption = headerLabel(tr("Last edited:"));
    titleEdit = new QLineEdit;
    titleEdit->setObjectName(QStringLiteral("TitleLineEdit"));
    titleEdit->setMaxLength(80);
    authorEdit = new QLineEdit;
    authorEdit->setObjectName(QStringLiteral("AuthorLineEdit"));
    authorEdit->setMaxLength(80);
    lastEditedLabel = headerLabel(kUnknownTime);
    grid->addWidget(titleCaption, 0, 0, Qt::AlignRight);
    grid->addWidget(titleEdit, 0, 1, 1, 3);
    grid->addWidget(authorCaption, 1, 0, Qt::AlignRight);
    grid->addWidget(authorEdit, 1, 1);
    grid->addWidget(lastEditedCaption, 1, 2);
    grid->addWidget(lastEditedLabel, 1, 3);
    grid->setColumnStretch(1, 3);
    connect(titleEdit, &QLineEdit::textEdited, this, &LisarnEditor::slotHeaderChanged);
    connect(authorEdit, &QLineEdit::textEdited, this, &LisarnEditor::slotHeaderChanged);

    // Status line.
    auto* statusWidget = new QWidget;
    statusWidget->setObjectName(QStringLiteral("EditorStatusWidget"));
    auto* statusLayout = new QHBoxLayout(statusWidget);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    lineLabel = new QLabel;
    positionLabel = new QLabel;
    statusLabel = new QLabel;
    statusLayout->addWidget(lineLabel);
    statusLayout->addWidget(positionLabel);
    statusLayout->addWidget(new QLabel(QStringLiteral("|")));
    statusLayout->addWidget(statusLabel);
    statusLayout->setStretch(3, 3);

    auto* editorWidget = new QWidget;
    editorWidget->setObjectName(QStringLiteral("EditorWidget"));
    auto* editorLayout = new QVBoxLayout(editorWidget);
    editorLayout->setContentsMargins(5, 5, 5, 5);
    editorLayout->setSpacing(0);
    editorLayout->addWidget(editor);
    editorLayout->addWidget(statusWidget);

    mainWidget = new QWidget;
    mainWidget->setObjectName(QStringLiteral("MainWidget"));
    auto* mainLayout = new QVBoxLayout(mainWidget);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    mainLayout->addWidget(details);
    mainLayout->addWidget(editorWidget);
    mainWidget->setMinimumSize(300, 250);
    mainWidget->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    setCentralWidget(mainWidget);

    menuBar = new LisarnMenuBar;
    menuBar->setObjectName(QStringLiteral("m_menubar"));
    setMenuBar(menuBar);

    createActions();
    createDocks();

    menuBar->setScriptIdentifier(QStringLiteral("Script Unknown - To be set"));
    setHeaderFields(titleEdit->text(), authorEdit->text(), lastEditedLabel->text());
    DHSettings settings;
    // The first time: room for about thirty lines, centred over the main window.
    if (!restoreGeometry(settings.value(this->settingsPrefix + QStringLiteral("LisarnEditor/Geometry")).toByteArray()))
        MarvoMainWindow::placeOverApplicationWindow(this, QSize(960, 780));
    savedWindowState = settings.value(this->settingsPrefix + QStringLiteral("LisarnEditor/WindowState")).toByteArray();
    slotCursorPositionChanged(bankId, QPoint(0, 0), QString());
}

LisarnEditor::~LisarnEditor()
{
    qDebug() << "~LisarnEditor()";
    DHSettings settings;
    settings.setValue(settingsPrefix + QStringLiteral("LisarnEditor/Geometry"), saveGeometry());
    settings.setValue(settingsPrefix + QStringLiteral("LisarnEditor/WindowState"), savedWindowState);
}

void LisarnEditor::createActions()
{
    menuFile = menuBar->addMenu(tr("&File"));
    menuFile->setObjectName(QStringLiteral("m_menuFile"));
    menuDebug = menuBar->addMenu(tr("&Debug"));
    menuDebug->setObjectName(QStringLiteral("m_menuDebug"));
    menuEdit = menuBar->addMenu(tr("&Edit"));
    menuEdit->setObjectName(QStringLiteral("m_menuEdit"));
    menuView = menuBar->addMenu(tr("&View"));
    menuView->setObjectName(QStringLiteral("m_menuView"));

    toolBarFile = new QToolBar(tr("File Toolbar"), this);
    toolBarFile->setObjectName(QStringLiteral("m_toolBarFile"));
    addToolBar(Qt::TopToolBarArea, toolBarFile);
    toolBarDebug = new QToolBar(tr("Debug Toolbar"), this);
    toolBarDebug->setObjectName(QStringLiteral("m_toolBarDebug"));
    addToolBar(Qt::LeftToolBarArea, toolBarDebug);
    toolBarEdit = new QToolBar(tr("Edit Toolbar"), this);
    toolBarEdit->setObjectName(QStringLiteral("m_toolBarEdit"));
    addToolBar(Qt::LeftToolBarArea, toolBarEdit);

    auto make = [this](ActionId id, const QString& text, const char* icon, const QKeySequence& key,
                       const QString& tip) {
        auto* a = new QAction(editorIcon(icon), text, this);
        if (!key.isEmpty())
            a->setShortcut(key);
        a->setStatusTip(tip);
        actions[size_t(id)] = a;
        return a;
    };
    QAction* load = make(ActLoad, tr("&Load from disk"), "OpenFile.png", QKeySequence::Open, tr("Load script from disk"));
    QAction* save = make(ActSave, tr("&Save to disk"), "SaveFile.png", QKeySequence::Save, tr("Save script to disk"));
    QAction* clear = make(ActClear, tr("&Clear script"), "New.png", QKeySequence::New, tr("Clear all script content"));
    QAction* print = make(ActPrint, tr("&Print..."), "Printer.png", QKeySequence::Print, tr("Print the current script"));
    menuFile->addAction(load);
    menuFile->addAction(save);
    menuFile->addAction(clear);
    menuFile->addSeparator();
    menuFile->addAction(print);
    menuFile->addSeparator();
    QAction* close = menuFile->addAction(editorIcon("Close.png"), tr("&Close"));
    close->setShortcut(QKeySequence::Close);
    close->setStatusTip(tr("Close the script editor"));
    actions[ActClose] = close;
    toolBarFile->addAction(load);
    toolBarFile->addAction(save);
    toolBarFile->addAction(clear);
    toolBarFile->addSeparator();
    toolBarFile->addAction(print);
    toolBarFile->addSeparator();

    QAction* run = make(ActRun, tr("Run script"), "Play.png", QKeySequence(Qt::Key_F5), tr("Run script"));
    QAction* step = make(ActStep, tr("Run current script line"), "Next.png", QKeySequence(Qt::Key_F6),
                         tr("Run current script line"));
    QAction* stop = make(ActStop, tr("Stop script"), "Stop.png", QKeySequence(Qt::Key_F8), tr("Stop script"));
    for (QAction* a : {run, step, stop}) {
        menuDebug->addAction(a);
        toolBarDebug->addAction(a);
    }

    QAction* undo = make(ActUndo, tr("&Undo"), "Undo.png", QKeySequence::Undo, tr("Undo the last editing action"));
    QAction* redo = make(ActRedo, tr("&Redo"), "Redo.png", QKeySequence::Redo, tr("Redo the last undo action"));
    undo->setEnabled(false);
    redo->setEnabled(false);
    for (QAction* a : {undo, redo}) {
        menuEdit->addAction(a);
        toolBarEdit->addAction(a);
    }

    QAction* reset = make(ActResetLayout, tr("Reset layout"), "Restore.png", QKeySequence(), tr("Reset layout to default"));

    connect(load, &QAction::triggered, this, &LisarnEditor::loadScriptFile);
    connect(save, &QAction::triggered, this, &LisarnEditor::saveScriptFile);
    connect(clear, &QAction::triggered, this, &LisarnEditor::newScriptFile);
    connect(print, &QAction::triggered, this, &LisarnEditor::printScript);
    connect(close, &QAction::triggered, this, &QWidget::close);
    connect(run, &QAction::triggered, this, &LisarnEditor::scriptRunPauseCont);
    connect(step, &QAction::triggered, this, &LisarnEditor::scriptSingleStep);
    connect(stop, &QAction::triggered, this, &LisarnEditor::scriptStop);
    connect(undo, &QAction::triggered, this, &LisarnEditor::undoEditorChanges);
    connect(redo, &QAction::triggered, this, &LisarnEditor::redoEditorChanges);
    connect(reset, &QAction::triggered, this, &LisarnEditor::restoreLayout);
}

void LisarnEditor::createDocks()
{
    auto makeDock = [this](const QString& title, const char* name, ScrollAreaNG** list) {
        auto* dock = new QDockWidget(title, this);
        dock->setObjectName(QLatin1String(name));
        dock->setMinimumSize(125, 125);
        dock->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        dock->setAllowedAreas(Qt::AllDockWidgetAreas);
        *list = new ScrollAreaNG(ScrollAreaNG::Flow, ScrollAreaNG::Grey, 2, 2, Qt::ScrollBarAsNeeded, nullptr);
        dock->setWidget(*list);
        addDockWidget(Qt::BottomDockWidgetArea, dock);
        return dock;
    };
    statusDock = makeDock(tr("Status View"), "statusDock", &statusList);
    variablesDock = makeDock(tr("Variables View"), "variablesDock", &variablesList);
    filterPresetsDock = makeDock(tr("Filter presets View"), "filterPresetsDock", &filterPresetsList);

    const QList<ValueRowSpec> specs = valueRowSpecs();
    for (int i = 0; i < specs.size() && i < ValueRowCount; ++i) {
        auto* row = new ValueWidget(specs.at(i).name, specs.at(i).decimals, nullptr);
        row->setToolTip(specs.at(i).toolTip);
        valueRows[size_t(i)] = row;
        (i < kStatusRows ? statusList : variablesList)->listItemAppend(row);
    }
    for (int i = 0; i < PresetRowCount; ++i) {
        auto* row = new PresetWidget(QStringLiteral("PRESET%1").arg(i + 1), 1, 1, 6, nullptr);
        presetRows[size_t(i)] = row;
        filterPresetsList->listItemAppend(row);
    }
    tabifyDockWidget(variablesDock, filterPresetsDock);
    tabifyDockWidget(statusDock, variablesDock);

    menuView->addAction(toolBarFile->toggleViewAction());
    menuView->addAction(toolBarEdit->toggleViewAction());
    menuView->addAction(toolBarDebug->toggleViewAction());
    menuView->addSeparator();
    menuView->addAction(statusDock->toggleViewAction());
    menuView->addAction(variablesDock->toggleViewAction());
    menuView->addAction(filterPresetsDock->toggleViewAction());
    menuView->addSeparator();
    menuView->addAction(actions[ActResetLayout]);
}

// ---- queries ------------------------------------------------------------------------------

QString LisarnEditor::titleText() const { return titleEdit->text(); }
QString LisarnEditor::authorText() const { return authorEdit->text(); }
QString LisarnEditor::lastEditedText() const { return lastEditedLabel->text(); }
QString LisarnEditor::identifierText() const { return menuBar->scriptIdentifier(); }
QString LisarnEditor::lineText() const { return lineLabel->text(); }
QString LisarnEditor::positionText() const { return positionLabel->text(); }
QString LisarnEditor::statusText() const { return statusLabel->text(); }

ValueWidget* LisarnEditor::valueRow(int index) const
{
    return index >= 0 && index < ValueRowCount ? valueRows[size_t(index)] : nullptr;
}

PresetWidget* LisarnEditor::presetRow(int index) const
{
    return index >= 0 && index < PresetRowCount ? presetRows[size_t(index)] : nullptr;
}

QDateTime LisarnEditor::now() const
{
    return prompts.now();
}

QString LisarnEditor::nowText() const
{
    return now().toString(kTimeFormat);
}

// ---- banks and header ---------------------------------------------------------------------

void LisarnEditor::setHeaderFields(const QString& title, const QString& author, const QString& lastEdited)
{
    const bool titleBlocked = titleEdit->blockSignals(true);
    const bool authorBlocked = authorEdit->blockSignals(true);
    titleEdit->setText(title);
    authorEdit->setText(author);
    titleEdit->blockSignals(titleBlocked);
    authorEdit->blockSignals(authorBlocked);
    lastEditedLabel->setText(lastEdited.isEmpty() ? kUnknownTime : lastEdited);
}

void LisarnEditor::beginBankLoad(int bankId, const QList<int>& breakPoints)
{
    this->bankId = bankId;
    this->breakPoints = breakPoints;
    undoAvailable = false;
    redoAvailable = false;
    disconnect(editor, &QPlainTextEdit::textChanged, this, &LisarnEditor::slotDocumentChanged);
}

void LisarnEditor::endBankLoad(const QString& title, const QString& author, const QString& lastEdited)
{
    connect(editor, &QPlainTextEdit::textChanged, this, &LisarnEditor::slotDocumentChanged, Qt::UniqueConnection);
    menuBar->setScriptIdentifier(tr("Script Bank: %1").arg(bankId + 1));
    setHeaderFields(title, author, lastEdited);
    refreshScriptCommandActions();
    emit sigEditorBankChanged(bankId);
}

void LisarnEditor::setEditorDetailsText(int bankId, QString scriptContent, QString title, QString author,
                                        QString lastEdited, QList<int> breakPoints, QPoint scriptCursor)
{
    beginBankLoad(bankId, breakPoints);
    editor->setEditorText(bankId, scriptContent, breakPoints, scriptCursor);
    endBankLoad(title, author, lastEdited);
}

void LisarnEditor::setEditorDetailsData(int bankId, tScriptDataBank scriptContent, QString title, QString author,
                                        QString lastEdited, QList<int> breakPoints, QPoint scriptCursor)
{
    beginBankLoad(bankId, breakPoints);
    editor->setEditorData(bankId, scriptContent, breakPoints, scriptCursor);
    endBankLoad(title, author, lastEdited);
}

void LisarnEditor::setScriptFoldername(QString foldername)
{
    scriptFoldername = foldername;
}

void LisarnEditor::slotHeaderChanged()
{
    lastEditedLabel->setText(nowText());
    emit sigEditorDetailsChanged(bankId, titleEdit->text(), authorEdit->text(), lastEditedLabel->text());
}

void LisarnEditor::slotDocumentChanged()
{
    slotHeaderChanged();
}

void LisarnEditor::slotUndoAvailable(bool available)
{
    undoAvailable = available;
    actions[ActUndo]->setEnabled(available);
}

void LisarnEditor::slotRedoAvailable(bool available)
{
    redoAvailable = available;
    actions[ActRedo]->setEnabled(available);
}

void LisarnEditor::slotBreakPointsChanged(int bankId, QList<int> breakPoints)
{
    Q_UNUSED(bankId)
    this->breakPoints = breakPoints;
}

void LisarnEditor::slotCursorPositionChanged(int bankId, QPoint scriptCursor, QString status)
{
    Q_UNUSED(bankId)
    cursorLine = scriptCursor.y();
    lineLabel->setText(QStringLiteral("Ln:%1").arg(scriptCursor.y()));
    positionLabel->setText(QStringLiteral("Pos:%1").arg(scriptCursor.x()));
    statusLabel->setText(status);
}

void LisarnEditor::slotFluorophoreRenamed(uint fluorophoreId, QString oldName, QString newName)
{
    editor->slotFluorophoreRenamed(fluorophoreId, oldName, newName);
}

void LisarnEditor::newScriptFile()
{
    const QString title = QStringLiteral("Warning");
    const QString text = QStringLiteral("Are you sure you want to clear all script content.");
    const bool ok = prompts.confirmClear
        ? prompts.confirmClear(this, title, text)
        : QMessageBox::warning(this, title, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
            == QMessageBox::Ok;
    if (!ok)
        return;
    QTextCursor cursor(editor->document());
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    editor->document()->clearUndoRedoStacks();
    setHeaderFields(QString(), QString(), QString());
    emit sigEditorDetailsChanged(bankId, QString(), QString(), kUnknownTime);
}

void LisarnEditor::undoEditorChanges()
{
    editor->undoChanges();
}

void LisarnEditor::redoEditorChanges()
{
    editor->redoChanges();
}

// ---- run controls -------------------------------------------------------------------------

void LisarnEditor::slotRunningStateChanged(eRunnerState state, int bankId, int lineNmb, int errorCode)
{
    runnerState = state;
    runnerBankId = bankId;
    runnerLineNmb = lineNmb;
    runnerErrorCode = errorCode;
    refreshScriptCommandActions();
}

void LisarnEditor::scriptRunPauseCont()
{
    switch (runnerState) {
    case StateStopped:
    case StateStoppedError: emit sigScriptStart(bankId, 0); break;
    case StateRunning: emit sigScriptPause(); break;
    case StateWaitingDelay:
    case StateWaitingTrigger:
    case StateStoppedOnBreakpoint:
    case StateSinglestepping:
    case StateWaitingCommand: emit sigScriptContinue(); break;
    default: break;
    }
}

void LisarnEditor::scriptSingleStep()
{
    if (runnerState == StateStoppedOnBreakpoint || runnerState == StateSinglestepping)
        emit sigScriptForward();
    else
        emit sigScriptStartSingle(bankId, cursorLine);
}

void LisarnEditor::scriptStop()
{
    emit sigScriptStop();
}

void LisarnEditor::refreshScriptCommandActions()
{
    const bool sameBank = runnerBankId == bankId;
    const int state = int(runnerState);
    struct Look
    {
        bool editing;
        const char* icon;
        QString tip;
        bool run, step, stop;
    };
    const QString runTip = tr("Run script");
    const QString pauseTip = tr("Pause script");
    const QString continueTip = tr("Continue script");
    Look look{};
    if (state == StateStopped || state == StateStoppedError) {
        look = {true, "Play.png", runTip, true, true, false};
    } else if (state >= StateRunning && state <= StateWaitingCommand) {
        if (!sameBank)
            look = {true, "Continue.png", continueTip, false, false, true};
        else if (state == StateRunning)
            look = {false, "Pause.png", pauseTip, true, false, true};
        else if (state == StateStoppedOnBreakpoint || state == StateSinglestepping)
            look = {false, "Continue.png", continueTip, true, true, true};
        else
            look = {false, "Continue.png", continueTip, true, false, true};
    } else {
        editor->setRunnerState(runnerState, runnerBankId, runnerLineNmb, runnerErrorCode);
        return;
    }
    for (ActionId id : {ActLoad, ActSave, ActClear, ActPrint})
        actions[size_t(id)]->setEnabled(look.editing);
    actions[ActUndo]->setEnabled(look.editing && undoAvailable);
    actions[ActRedo]->setEnabled(look.editing && redoAvailable);
    actions[ActRun]->setIcon(editorIcon(look.icon));
    actions[ActRun]->setStatusTip(look.tip);
    actions[ActRun]->setEnabled(look.run);
    actions[ActStep]->setEnabled(look.step);
    actions[ActStop]->setEnabled(look.stop);
    editor->setRunnerState(runnerState, runnerBankId, runnerLineNmb, runnerErrorCode);
}

// ---- values -------------------------------------------------------------------------------

void LisarnEditor::slotConnectedStatus(bool connected)
{
    for (ValueWidget* row : valueRows)
        row->setValueState(connected);
    for (PresetWidget* row : presetRows)
        row->setValueState(connected);
}

void LisarnEditor::setValueRow(int index, float value)
{
    valueRows[size_t(index)]->setValue(value);
}

void LisarnEditor::setPresetRow(int index, float wavelength, float bandwidth, float power)
{
    presetRows[size_t(index)]->setValues(wavelength, bandwidth, power);
}

void LisarnEditor::slotWavelengthChanged(float value) { setValueRow(0, value); }
void LisarnEditor::slotBandwidthChanged(float value) { setValueRow(1, value); }
void LisarnEditor::slotPowerSetChanged(float value) { setValueRow(2, value); }
void LisarnEditor::slotPowerStatusChanged(float value) { setValueRow(3, value); }
void LisarnEditor::slotShutterStatusChanged(float value) { setValueRow(4, value); }
void LisarnEditor::slotTriggerStatusChanged(float value) { setValueRow(5, value); }
void LisarnEditor::slotUserVar01Changed(float value) { setValueRow(6, value); }
void LisarnEditor::slotUserVar02Changed(float value) { setValueRow(7, value); }
void LisarnEditor::slotUserVar03Changed(float value) { setValueRow(8, value); }
void LisarnEditor::slotUserVar04Changed(float value) { setValueRow(9, value); }
void LisarnEditor::slotUserVar05Changed(float value) { setValueRow(10, value); }
void LisarnEditor::slotUserVar06Changed(float value) { setValueRow(11, value); }
void LisarnEditor::slotUserVar07Changed(float value) { setValueRow(12, value); }
void LisarnEditor::slotUserVar08Changed(float value) { setValueRow(13, value); }
void LisarnEditor::slotUserVar09Changed(float value) { setValueRow(14, value); }
void LisarnEditor::slotUserVar10Changed(float value) { setValueRow(15, value); }
void LisarnEditor::slotUserVar11Changed(float value) { setValueRow(16, value); }
void LisarnEditor::slotUserVar12Changed(float value) { setValueRow(17, value); }
void LisarnEditor::slotUserVar13Changed(float value) { setValueRow(18, value); }
void LisarnEditor::slotUserVar14Changed(float value) { setValueRow(19, value); }
void LisarnEditor::slotUserVar15Changed(float value) { setValueRow(20, value); }
void LisarnEditor::slotUserVar16Changed(float value) { setValueRow(21, value); }
void LisarnEditor::slotDelayVarChanged(float value) { setValueRow(22, value); }
void LisarnEditor::slotPowerConfigChanged(float value) { setValueRow(23, value); }
void LisarnEditor::slotShutterConfigChanged(float value) { setValueRow(24, value); }
void LisarnEditor::slotTriggerConfigChanged(float value) { setValueRow(25, value); }
void LisarnEditor::slotFilterPreset01Changed(float w, float b, float p) { setPresetRow(0, w, b, p); }
void LisarnEditor::slotFilterPreset02Changed(float w, float b, float p) { setPresetRow(1, w, b, p); }
void LisarnEditor::slotFilterPreset03Changed(float w, float b, float p) { setPresetRow(2, w, b, p); }
void LisarnEditor::slotFilterPreset04Changed(float w, float b, float p) { setPresetRow(3, w, b, p); }
void LisarnEditor::slotFilterPreset05Changed(float w, float b, float p) { setPresetRow(4, w, b, p); }
void LisarnEditor::slotFilterPreset06Changed(float w, float b, float p) { setPresetRow(5, w, b, p); }
void LisarnEditor::slotFilterPreset07Changed(float w, float b, float p) { setPresetRow(6, w, b, p); }
void LisarnEditor::slotFilterPreset08Changed(float w, float b, float p) { setPresetRow(7, w, b, p); }
void LisarnEditor::slotFilterPreset09Changed(float w, float b, float p) { setPresetRow(8, w, b, p); }
void LisarnEditor::slotFilterPreset10Changed(float w, float b, float p) { setPresetRow(9, w, b, p); }
void LisarnEditor::slotFilterPreset11Changed(float w, float b, float p) { setPresetRow(10, w, b, p); }
void LisarnEditor::slotFilterPreset12Changed(float w, float b, float p) { setPresetRow(11, w, b, p); }
void LisarnEditor::slotFilterPreset13Changed(float w, float b, float p) { setPresetRow(12, w, b, p); }
void LisarnEditor::slotFilterPreset14Changed(float w, float b, float p) { setPresetRow(13, w, b, p); }
void LisarnEditor::slotFilterPreset15Changed(float w, float b, float p) { setPresetRow(14, w, b, p); }
void LisarnEditor::slotFilterPreset16Changed(float w, float b, float p) { setPresetRow(15, w, b, p); }

// ---- showing, hiding, layout --------------------------------------------------------------

void LisarnEditor::showWithState()
{
    restoreState(savedWindowState);
    show();
}

void LisarnEditor::hideWithState()
{
    savedWindowState = saveState();
    for (QToolBar* bar : {toolBarFile, toolBarEdit, toolBarDebug}) {
        if (bar->isFloating())
            bar->hide();
    }
    for (QDockWidget* dock : {statusDock, variablesDock, filterPresetsDock}) {
        if (dock->isFloating())
            dock->hide();
    }
    hide();
}

void LisarnEditor::slotEditorEnable(bool enabled, bool refresh)
{
    if (enabled == this->enabled)
        return;
    this->enabled = enabled;
    if (enabled) {
        if (isHidden())
            showWithState();
        raise();
        activateWindow();
    } else if (isVisible()) {
        hideWithState();
    }
    emit sigEditorVisibilityChanged(enabled, refresh);
}

bool LisarnEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && enabled) {
        if (event->type() == QEvent::Show && isHidden())
            showWithState();
        else if (event->type() == QEvent::Hide && isVisible())
            hideWithState();
    }
    return QMainWindow::eventFilter(watched, event);
}

void LisarnEditor::closeEvent(QCloseEvent* event)
{
    qDebug() << "LisarnEditor::closeEvent";
    enabled = false;
    if (isVisible())
        hideWithState();
    emit sigEditorVisibilityChanged(false, false);
    emit sigEditorFinished();
    QMainWindow::closeEvent(event);
}

void LisarnEditor::restoreLayout()
{
    for (QToolBar* bar : {toolBarFile, toolBarDebug, toolBarEdit})
        removeToolBar(bar);
    for (QDockWidget* dock : {statusDock, variablesDock, filterPresetsDock}) {
        dock->setFloating(false);
        removeDockWidget(dock);
    }
    addToolBar(Qt::TopToolBarArea, toolBarFile);
    addToolBar(Qt::LeftToolBarArea, toolBarDebug);
    addToolBar(Qt::LeftToolBarArea, toolBarEdit);
    for (QToolBar* bar : {toolBarFile, toolBarDebug, toolBarEdit})
        bar->show();
    for (QDockWidget* dock : {statusDock, variablesDock, filterPresetsDock}) {
        dock->show();
        addDockWidget(Qt::BottomDockWidgetArea, dock);
    }
    tabifyDockWidget(variablesDock, filterPresetsDock);
    tabifyDockWidget(statusDock, variablesDock);
}
