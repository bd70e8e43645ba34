/*
 * Implements the script text editor, a plain text edit in which every line carries parsed
 * ScriptLineData; lineData creates that data on first request. Edits flow from contentsChange into
 * markLinesChanged, which queues lines. A timer-driven background parser then parses up to
 * ParseRunLength queued lines per run and repaints their part of the strip. When the queue is
 * empty and no key is auto-repeating, it emits the whole script data. A change in line count also
 * shifts Goto and Gosub targets around the edit. A painted line-number strip shows breakpoints,
 * parse status and the runner's or cursor's marker, and toggles breakpoints on click.
 */
#include "scripteditor.h"

#include "linenmbarea.h"
#include "scriptcompleter.h"
#include "scripthighlighter.h"
#include "scriptmodel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

namespace {

// Width in pixels of the clickable breakpoint area at the strip's left edge.
constexpr int kBreakPointColumnWidth = 16;

// Goto (0x2_), If (0x6_) and Gosub (0x7_): the commands whose value is a line number.
bool isJumpCommand(quint8 command)
{
    // High nibble 7 passes the first test. Masking with 0xB0 drops the 0x40 bit, so 0x2_ and 0x6_
    // both reduce to 0x20; e.g. 0x65 & 0xB0 = 0x20, while 0x45 & 0xB0 = 0x00.
    return (command & 0xF0) == 0x70 || (command & 0xB0) == 0x20;
}

} // namespace

QString ScriptEditor::scriptFormOfName(const QString& name)
{
    // Each run of whitespace becomes one underscore, e.g. "my  dye 2" becomes "my_dye_2"; leading
    // or trailing blanks also become underscores.
    QString form = name;
    form.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral("_"));
    return form;
}

ScriptEditor::ScriptEditor(ScriptModel* model, bool readOnlyMode, QWidget* parent)
    : QPlainTextEdit(parent)
    , model(model)
    , readOnlyMode(readOnlyMode)
{
    // eRunnerState is registered only when the meta-type system does not know it yet.
    registerScriptMetaTypes();
    if (QMetaType::type("eRunnerState") == QMetaType::UnknownType)
        qRegisterMetaType<eRunnerState>("eRunnerState");

    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The popup completer is tied to this widget for typing. The lookup completer is never given a
    // widget and is used only by toolTipText to resolve a path to an entry.
    completer = new ScriptCompleter(model, this);
    completer->setWidget(this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setWrapAround(false);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    connect(completer, QOverload<const QModelIndex&>::of(&QCompleter::activated), this,
            &ScriptEditor::priInsertCompletionIndex);

    lookupCompleter = new ScriptCompleter(model, this);
    lookupCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    lookupCompleter->setWrapAround(false);

    highlighter = new ScriptHighlighter(model, document());

    lineNmbArea = new LineNmbArea(this);
    lineNmbArea->setObjectName(QStringLiteral("LineNmbArea"));
    lineNmbArea->setMouseTracking(true);

    connect(this, &QPlainTextEdit::undoAvailable, this, &ScriptEditor::priUndoAvailable);
    connect(this, &QPlainTextEdit::redoAvailable, this, &ScriptEditor::priRedoAvailable);
    connect(this, &QPlainTextEdit::blockCountChanged, this, &ScriptEditor::priUpdateLineNmbAreaWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &ScriptEditor::priUpdateLineNmbArea);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &ScriptEditor::priHighlightCurrentLine);
    // The document's content signals go through connectContentSignals because renumberJumpTargets
    // has to switch them off and on again.
    connectContentSignals(true);

    // Sets the strip's left margin before any block-count change arrives.
    priUpdateLineNmbAreaWidth(0);
    priHighlightCurrentLine();

    const QStringList names = model ? model->commandNames() : QStringList();
    // An empty document shows the model's command names, one per line, as placeholder text.
    setPlaceholderText(QStringLiteral("\nAvailable commands:\n") + names.join(QLatin1Char('\n')));
}

ScriptEditor::~ScriptEditor() = default;

void ScriptEditor::connectContentSignals(bool on)
{
    QTextDocument* doc = document();
    if (on) {
        // UniqueConnection keeps repeated calls with on = true from connecting twice.
        connect(doc, &QTextDocument::contentsChange, this, &ScriptEditor::priContentsChange, Qt::UniqueConnection);
        connect(doc, &QTextDocument::contentsChanged, this, &ScriptEditor::priContentsChanged, Qt::UniqueConnection);
    } else {
        disconnect(doc, &QTextDocument::contentsChange, this, &ScriptEditor::priContentsChange);
        disconnect(doc, &QTextDocument::contentsChanged, this, &ScriptEditor::priContentsChanged);
    }
}

// ---- queries ------------------------------------------------------------------------------

ScriptLineDataList ScriptEditor::getScriptData()
{
    ScriptLineDataList list;
    // Each entry is a copy of the line's data; lineData parses lines that have none yet, so every
    // line gets an entry even if it was never queued.
    list.reserve(document()->blockCount());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        list.append(*lineData(block));
    return list;
}

QStringList ScriptEditor::getScriptText() const
{
    QStringList lines;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines.append(block.text());
    return lines;
}

QPoint ScriptEditor::getCursorPosition() const
{
    const QTextCursor cursor = textCursor();
    // x is the column and y the line, the same order setEditorText expects.
    return QPoint(cursor.positionInBlock(), cursor.blockNumber());
}

bool ScriptEditor::isModified() const
{
    return document()->isModified();
}

ScriptLineData* ScriptEditor::lineData(const QTextBlock& block)
{
    if (!block.isValid())
        return nullptr;
    // The data is created lazily: the first request parses the line once and attaches the result
    // to the block, which owns it from then on. Without a model the data stays default.
    if (auto* data = static_cast<ScriptLineData*>(block.userData()))
        return data;
    auto* data = new ScriptLineData;
    if (model)
        model->parseLine(block.text(), data);
    // setUserData is non-const, so it is called on a copy of the handle, which still refers to the
    // same block.
    QTextBlock writable = block;
    writable.setUserData(data);
    return data;
}

ScriptLineData* ScriptEditor::lineData(int line)
{
    // Out-of-range lines, e.g. -1 or blockCount, give nullptr.
    if (line < 0 || line >= document()->blockCount())
        return nullptr;
    return lineData(document()->findBlockByNumber(line));
}

// ---- loading ------------------------------------------------------------------------------

void ScriptEditor::setEditorText(int bankId, QString scriptText, QList<int> breakPoints, QPoint cursorPosition)
{
    this->bankId = bankId;

    QTextDocument* doc = document();
    // Clears with the document's signals blocked, so the change path queues nothing from the old
    // text. The undo history is dropped as well.
    const bool blocked = doc->blockSignals(true);
    doc->clear();
    doc->clearUndoRedoStacks();
    doc->blockSignals(blocked);
    // lineCount 0 stops the next contentsChange from renumbering, since renumbering needs oldCount
    // > 0.
    lineCount = 0;
    pendingLines.clear();
    pendingSet.clear();

    this->breakPoints = breakPoints;
    emit sigBreakPointsChanged(bankId, this->breakPoints);

    // appendPlainText goes through the normal change path, so contentsChange queues the new lines
    // for parsing.
    appendPlainText(scriptText);

    // The load itself cannot be undone, and readOnlyMode again decides read-only, replacing any
    // state set by setRunnerState.
    doc->clearUndoRedoStacks();
    setReadOnly(readOnlyMode);

    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::Start);
    // Moves down y lines, then x characters, with negative values clamped to 0; an x longer than
    // line y carries NextCharacter into later lines.
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::MoveAnchor, qMax(0, cursorPosition.y()));
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, qMax(0, cursorPosition.x()));
    setTextCursor(cursor);

    // An empty text queues lines explicitly; markLinesChanged stops at the block count, so only
    // blocks that exist are marked.
    if (scriptText.isEmpty())
        markLinesChanged(0, MAXLINES);
}

void ScriptEditor::setEditorData(int bankId, tScriptDataBank scriptData, QList<int> breakPoints,
                                 QPoint cursorPosition)
{
    int last = 0;
    for (int i = MAXLINES - 1; i >= 1; --i) {
        if (!isZeroRecord(scriptData[size_t(i)])) {
            last = i;
            break;
        }
    }
    QStringList lines;
    for (int i = 0; i <= last; ++i) {
        ScriptLineData data;
        data.scriptData = scriptData[size_t(i)];
        QString text;
        // Without a model every line becomes an empty string.
        if (model)
            model->recordToText(text, data);
        lines.append(text);
    }
    setEditorText(bankId, lines.join(QLatin1Char('\n')), breakPoints, cursorPosition);
}

// ---- change path and background parser ---------------------------------------------------

void ScriptEditor::priContentsChange(int position, int charsRemoved, int charsAdded)
{
    Q_UNUSED(charsRemoved)
    QTextDocument* doc = document();
    QTextCursor start(doc);
    // Both ends are clamped into the document, since position + charsAdded can pass the end; e.g.
    // with characterCount 10 they are held to 0..9.
    start.setPosition(qBound(0, position, doc->characterCount() - 1));
    QTextCursor end(doc);
    end.setPosition(qBound(0, position + charsAdded, doc->characterCount() - 1));

    const int oldCount = lineCount;
    lineCount = doc->blockCount();
    // Targets shift only when the line count changed, lines existed before, and the change is not
    // an undo or redo. An undo or redo restores text whose numbers were already set, because the
    // renumbering joined the original edit block.
    if (lineCount != oldCount && !undoInProgress && oldCount > 0)
        renumberJumpTargets(start, end, lineCount - oldCount);
    // The flag covers one change only; undoChanges, redoChanges and keyPressEvent set it just
    // before the undo or redo.
    undoInProgress = false;

    const int first = start.blockNumber();
    // Every block from the edit's first to its last is queued, e.g. an edit spanning blocks 4 to 6
    // queues 3 lines.
    markLinesChanged(first, end.blockNumber() - first + 1);
}

void ScriptEditor::markLinesChanged(int firstLine, int count)
{
    const int blocks = document()->blockCount();
    // Lines are clamped to the document. A line already queued is marked pending again but not
    // queued twice, since pendingSet mirrors pendingLines.
    for (int line = qMax(0, firstLine); line < firstLine + count && line < blocks; ++line) {
        lineData(line)->parsePending = true;
        if (!pendingSet.contains(line)) {
            pendingSet.insert(line);
            pendingLines.append(line);
        }
    }
    // While a key auto-repeats no run is started; the final key release calls priContentsChanged,
    // which starts one.
    if (!parserScheduled && !keyAutoRepeat)
        scheduleParser(1);
}

void ScriptEditor::scheduleParser(int delay)
{
    // parserScheduled stays true until a run empties the queue and emits the data, and every
    // caller checks it first, so only one timer chain runs at a time.
    parserScheduled = true;
    QTimer::singleShot(delay, this, &ScriptEditor::priBackgroundParser);
}

void ScriptEditor::priContentsChanged()
{
    // Fires after every change, but starts a run 10 ms later only when lines are waiting, no run
    // is scheduled and no key is repeating.
    if (pendingLines.isEmpty() || keyAutoRepeat || parserScheduled)
        return;
    scheduleParser(10);
}

void ScriptEditor::priBackgroundParser()
{
    QTextDocument* doc = document();
    const int cursorLine = textCursor().blockNumber();
    bool cursorLineParsed = false;
    // Takes at most ParseRunLength lines per run, so a long paste is parsed over several timer
    // ticks instead of in one pass.
    for (int taken = 0; taken < ParseRunLength && !pendingLines.isEmpty(); ++taken) {
        const int line = pendingLines.takeFirst();
        pendingSet.remove(line);
        // Lines deleted since they were queued are skipped.
        if (line >= doc->blockCount())
            continue;
        const QTextBlock block = doc->findBlockByNumber(line);
        if (!block.isValid())
            continue;
        ScriptLineData* data = lineData(block);
        // The breakpoint flag is set from the breakPoints list before the line is parsed again.
        data->breakPoint = breakPoints.contains(line);
        if (model)
            model->parseLine(block.text(), data);
        // Only strip rows inside the viewport are repainted; a block whose top lies below the
        // viewport height is skipped.
        if (block.isVisible()) {
            const QRect rect = blockBoundingGeometry(block).translated(contentOffset()).toAlignedRect();
            if (rect.bottom() >= 0 && rect.top() <= viewport()->height())
                priUpdateLineNmbArea(rect, 0);
        }
        if (line == cursorLine)
            cursorLineParsed = true;
    }
    // Parsing may have changed the cursor line's error text, so the status is reported again.
    if (cursorLineParsed)
        reportCursorPosition();

    // Lines are still waiting: the chain continues after 10 ms, or after 100 ms while a key
    // repeats.
    if (!pendingLines.isEmpty()) {
        if (parserScheduled)
            QTimer::singleShot(keyAutoRepeat ? 100 : 10, this, &ScriptEditor::priBackgroundParser);
        return;
    }
    // The queue is empty but a key is repeating: keep polling every 100 ms without emitting, since
    // more edits are coming.
    if (keyAutoRepeat) {
        if (parserScheduled)
            QTimer::singleShot(100, this, &ScriptEditor::priBackgroundParser);
        return;
    }
    // The chain ends here, and only here: the flag is cleared and all script data is emitted once.
    if (parserScheduled) {
        parserScheduled = false;
        emit sigScriptDataChanged(bankId, getScriptData(), false);
    }
}

// ---- jump targets -------------------------------------------------------------------------

void ScriptEditor::renumberJumpTargets(const QTextCursor& start, const QTextCursor& end, int lineDelta)
{
    // Matches Goto or Gosub, case-insensitive, followed by a number.
    const QRegularExpression jump(QStringLiteral("\\b(Goto|Gosub){1}\\s+\\d+\\b"),
                                  QRegularExpression::CaseInsensitiveOption);
    const int startLine = start.blockNumber();
    const int startColumn = start.positionInBlock();
    const int endLine = end.blockNumber();
    QTextDocument* doc = document();

    // Content signals are off while numbers are rewritten, so these edits neither renumber again
    // nor go through the change path; the edited lines are queued at the end instead.
    connectContentSignals(false);
    QList<int> changedLines;

    // Towards the document's start.
    int from = start.position();
    // Searches backward from the edit's start; each match moves from to its start, so every
    // earlier jump is visited once.
    while (from > 0) {
        const QTextCursor match = doc->find(jump, from, QTextDocument::FindBackward);
        if (match.isNull())
            break;
        QTextCursor number;
        if (renumberMatch(match, lineDelta, false, startLine, startColumn, endLine, &number))
            changedLines.append(number.blockNumber());
        from = match.selectionStart();
    }
    // Towards the document's end.
    from = end.position();
    // Searches forward from the edit's end. After a rewrite, from moves past the new number, whose
    // length can differ from the old one, e.g. 9 becoming 11.
    while (from < doc->characterCount()) {
        const QTextCursor match = doc->find(jump, from);
        if (match.isNull())
            break;
        QTextCursor number;
        if (renumberMatch(match, lineDelta, true, startLine, startColumn, endLine, &number)) {
            changedLines.append(number.blockNumber());
            from = number.selectionEnd();
        } else {
            from = match.selectionEnd();
        }
    }

    connectContentSignals(true);
    for (int line : qAsConst(changedLines))
        markLinesChanged(line, 1);
}

bool ScriptEditor::renumberMatch(const QTextCursor& match, int lineDelta, bool forward, int startLine,
                                 int startColumn, int endLine, QTextCursor* numberCursor)
{
    const ScriptLineData* data = lineData(match.block());
    // Only lines parsed as a jump command with error code 0 or 3 are rewritten; any other error
    // leaves the number as typed.
    if (!data || (data->errorCode != 0 && data->errorCode != 3) || !isJumpCommand(data->scriptData.command))
        return false;
    const QRegularExpression digits(QStringLiteral("\\d+"));
    // The first digits after the match start must lie inside the match, i.e. they are the number
    // of this Goto or Gosub.
    const QTextCursor number = document()->find(digits, match.selectionStart());
    if (number.isNull() || number.selectionEnd() > match.selectionEnd())
        return false;
    bool ok = false;
    const int n = number.selectedText().toInt(&ok);
    if (!ok)
        return false;
    const bool atStart = n == startLine && startColumn == 0;
    const bool shift = forward ? (n >= endLine || (startLine < n && n <= endLine) || atStart)
                               : (n > startLine || atStart);
    if (!shift)
        return false;

    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    format.setForeground(QColor(Qt::blue));
    QTextCursor edit = number;
    edit.joinPreviousEditBlock();
    // Negative results clamp to 0, e.g. Goto 1 with lineDelta -3 becomes Goto 0. The number is
    // written bold and blue and joins the previous edit block, so one undo reverts both the edit
    // and its renumbering.
    edit.insertText(QString::number(qMax(0, n + lineDelta)), format);
    edit.endEditBlock();
    *numberCursor = edit;
    return true;
}

// ---- runner, cursor line, undo ------------------------------------------------------------

void ScriptEditor::setRunnerState(eRunnerState state, int bankId, int lineNmb, int errorCode)
{
    Q_UNUSED(errorCode)
    runnerBankId = bankId;
    if (bankId != this->bankId)
        return;
    // The cursor moves to the runner's line and centres it only when the state or the line
    // changed; a line past the end goes to the last block.
    if (state != runnerState || lineNmb != runnerLineNmb) {
        QTextDocument* doc = document();
        const QTextBlock block = lineNmb < doc->blockCount() ? doc->findBlockByNumber(lineNmb) : doc->lastBlock();
        if (block.isValid()) {
            QTextCursor cursor(block);
            setTextCursor(cursor);
            centerCursor();
            ensureCursorVisible();
        }
    }
    runnerState = state;
    runnerLineNmb = lineNmb;
    // Read-only in every state except the two stopped ones; when stopped, the editor's own mode
    // returns.
    setReadOnly(state != StateStopped && state != StateStoppedError ? true : readOnlyMode);
    lineNmbArea->update();
}

void ScriptEditor::priHighlightCurrentLine()
{
    // Read-only editors keep their extra selections for their owner, e.g. ScriptChooser's
    // difference marks, which the band below would replace.
    if (readOnlyMode)
        return;
    currentCursor = textCursor();
    currentLineNmb = currentCursor.blockNumber();
    QTextEdit::ExtraSelection selection;
    selection.format.setBackground(QColor(Qt::yellow).lighter(160));
    selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    selection.cursor = textCursor();
    selection.cursor.clearSelection();
    // Replaces all extra selections with the single current-line band.
    setExtraSelections({selection});
    reportCursorPosition();
}

void ScriptEditor::reportCursorPosition()
{
    int column = 0;
    int line = 0;
    if (!currentCursor.isNull()) {
        column = currentCursor.positionInBlock();
        line = currentCursor.blockNumber();
    }
    QString status;
    const QTextBlock block = document()->findBlockByNumber(line);
    if (block.isValid()) {
        // Reads the existing data only, without lineData, so reporting never creates or parses a
        // line.
        if (const auto* data = static_cast<const ScriptLineData*>(block.userData()))
            status = data->errorText;
    }
    emit sigCursorPositionChanged(bankId, QPoint(column, line), status);
}

void ScriptEditor::priUndoAvailable(bool available)
{
    // undoChanges checks this, so undoInProgress is set only when an undo will really change the
    // text; a flag left set would skip the next real renumbering.
    undoAvailable = available;
}

void ScriptEditor::priRedoAvailable(bool available)
{
    redoAvailable = available;
}

void ScriptEditor::undoChanges()
{
    if (!undoAvailable)
        return;
    undoInProgress = true;
    undo();
}

void ScriptEditor::redoChanges()
{
    if (!redoAvailable)
        return;
    undoInProgress = true;
    redo();
}

// ---- fluorophore rename ------------------------------------------------------------------

void ScriptEditor::slotFluorophoreRenamed(uint fluorophoreId, QString oldName, QString newName)
{
    Q_UNUSED(fluorophoreId)
    const QString oldForm = scriptFormOfName(oldName);
    const QString newForm = scriptFormOfName(newName);
    // An empty old form returns without editing.
    if (oldForm.isEmpty())
        return;
    // A line qualifies when it starts with fluorophore show or hide and the rest of the line is
    // the old form alone. For example, with "my dye" as the old name, "Fluorophore Show my_dye  "
    // is rewritten but "fluorophore show my_dye2" is not.
    const QRegularExpression linePattern(QStringLiteral("^\\s*fluorophore\\s+(show|hide){1}\\s+"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The name must follow the command directly and end the line (trailing blanks aside).
    const QRegularExpression namePattern(
        QStringLiteral("\\A(%1)\\s*$").arg(QRegularExpression::escape(oldForm)),
        QRegularExpression::CaseInsensitiveOption);
    if (!namePattern.isValid())
        return;

    QTextCursor edit(document());
    bool opened = false;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const QRegularExpressionMatch line = linePattern.match(text);
        if (!line.hasMatch())
            continue;
        const int nameStart = line.capturedEnd();
        if (!namePattern.match(text.mid(nameStart)).hasMatch())
            continue;
        // All replacements share one edit block, opened at the first match, so a single undo
        // reverts the rename.
        if (!opened) {
            edit.beginEditBlock();
            opened = true;
        }
        edit.setPosition(block.position() + nameStart);
        // Selects exactly the old form's length; matching ignores case, so the text is replaced
        // however it was typed.
        edit.setPosition(block.position() + nameStart + oldForm.size(), QTextCursor::KeepAnchor);
        edit.insertText(newForm);
    }
    if (opened) {
        edit.endEditBlock();
        // The edits already went through the change path; this only makes sure a parser run is
        // scheduled.
        if (!parserScheduled)
            scheduleParser(10);
    }
}

// ---- line-number strip -------------------------------------------------------------------

int ScriptEditor::lineNmbAreaWidth() const
{
    // Counts the digits of the block count, e.g. 250 lines gives 3, so the strip is 44 pixels plus
    // three widths of the digit 9.
    int digits = 1;
    int lines = qMax(1, blockCount());
    while (lines >= 10) {
        lines /= 10;
        ++digits;
    }
    return 44 + digits * fontMetrics().horizontalAdvance(QLatin1Char('9'));
}

QString ScriptEditor::lineNumberText(int line)
{
    // Lines at or past MAXLINES get no number.
    return line >= 0 && line < MAXLINES ? QString::number(line) : QString();
}

void ScriptEditor::priUpdateLineNmbAreaWidth(int newBlockCount)
{
    Q_UNUSED(newBlockCount)
    setViewportMargins(lineNmbAreaWidth(), 0, 0, 0);
}

void ScriptEditor::priUpdateLineNmbArea(const QRect& rect, int dy)
{
    // A scroll moves the strip by the same dy; other updates repaint the strip's matching band.
    if (dy != 0)
        lineNmbArea->scroll(0, dy);
    else
        lineNmbArea->update(0, rect.y(), lineNmbArea->width(), rect.height());
    // A request covering the whole viewport also rechecks the strip width.
    if (rect.contains(viewport()->rect()))
        priUpdateLineNmbAreaWidth(0);
}

void ScriptEditor::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect cr = contentsRect();
    // The strip sits over the left viewport margin, which is as wide as lineNmbAreaWidth.
    lineNmbArea->setGeometry(QRect(cr.left(), cr.top(), lineNmbAreaWidth(), cr.height()));
}

QColor ScriptEditor::markerColour() const
{
    // Grey unless this bank is the runner's bank; green while running or waiting, dark red when
    // stopped on a breakpoint or single-stepping, grey otherwise.
    if (runnerBankId != bankId)
        return QColor(Qt::darkGray);
    switch (runnerState) {
    case StateRunning:
    case StateWaitingDelay:
    case StateWaitingTrigger:
    case StateWaitingCommand: return QColor(Qt::darkGreen);
    case StateStoppedOnBreakpoint:
    case StateSinglestepping: return QColor(Qt::darkRed);
    default: return QColor(Qt::darkGray);
    }
}

ScriptEditor::Marker ScriptEditor::markerForLine(int line) const
{
    // An error stop on this bank's runner line takes precedence over the cursor triangle.
    if (runnerBankId == bankId && runnerState == StateStoppedError && line == runnerLineNmb)
        return Marker::ErrorDot;
    if (line == currentLineNmb)
        return Marker::Triangle;
    return Marker::None;
}

void ScriptEditor::lineNmbAreaPaintEvent(QPaintEvent* event)
{
    QPainter painter(lineNmbArea);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(event->rect(), QColor(Qt::lightGray));

    const int width = lineNmbArea->width();
    const int fh = fontMetrics().height();
    // m is the marker size and h half of it, e.g. a font height of 18 gives m = 12 and h = 6.
    const int m = fh - 6;
    const int h = m / 2;
    QFont numberFont = font();
    numberFont.setWeight(QFont::Bold);

    // Walks the blocks from the first visible one, with top and bottom in viewport coordinates,
    // until it passes the repaint rectangle.
    QTextBlock block = firstVisibleBlock();
    int line = block.blockNumber();
    int top = int(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + int(blockBoundingRect(block).height());
    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible() && bottom >= event->rect().top()) {
            // lineData creates and parses data for blocks that have none, so painting can be the
            // first to fill a line.
            ScriptLineData* data = lineData(block);
            if (data->breakPoint) {
                painter.setPen(QColor(Qt::darkRed));
                painter.setBrush(QColor(Qt::darkRed));
                painter.drawEllipse(QRect(2, top + 2, fh - 4, fh - 4));
            }
            painter.setPen(QColor(Qt::darkGray));
            painter.setBrush(Qt::NoBrush);
            painter.setFont(numberFont);
            // The number is right-aligned between x = 16 and 24 pixels short of the right edge,
            // which leaves room for the status bar and the marker.
            painter.drawText(QRect(16, top, width - 40, fh), Qt::AlignRight, lineNumberText(line));
            // A 4-pixel bar at width - 20: green for error code 0 or below, red above, and none
            // while the line waits for parsing.
            if (!data->parsePending) {
                painter.fillRect(QRect(width - 20, top, 4, int(blockBoundingRect(block).height())),
                                 data->errorCode <= 0 ? QColor(Qt::darkGreen) : QColor(Qt::red));
            }
            const Marker marker = markerForLine(line);
            if (marker == Marker::ErrorDot) {
                painter.setPen(QColor(Qt::red));
                painter.setBrush(QColor(Qt::red));
                painter.drawEllipse(QRect(width - 13, top + 3, m, m));
            } else if (marker == Marker::Triangle) {
                const QColor colour = markerColour();
                painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
                painter.setBrush(colour);
                // A right-pointing triangle m wide and m tall, with its tip at half height h.
                const QPoint corners[3] = {QPoint(width - 13, top + 3), QPoint(width - 13 + m, top + 3 + h),
                                           QPoint(width - 13, top + 3 + m)};
                painter.drawPolygon(corners, 3);
            }
        }
        block = block.next();
        top = bottom;
        bottom = top + int(blockBoundingRect(block).height());
        ++line;
    }
}

QRect ScriptEditor::breakPointColumn(int line) const
{
    const QTextBlock block = document()->findBlockByNumber(line);
    if (!block.isValid())
        return QRect();
    const QRectF geometry = blockBoundingGeometry(block).translated(contentOffset());
    const int p = lineNmbArea->x();
    // The hit area is the strip's first 16 pixels at the line's height, so a click on the number
    // itself does not toggle anything.
    return QRect(p, int(geometry.top()), kBreakPointColumnWidth, int(geometry.height()));
}

void ScriptEditor::lineNmbAreaMouseMoveEvent(QMouseEvent* event)
{
    // Only y is used to pick the line under the pointer.
    const QTextCursor cursor = cursorForPosition(QPoint(0, event->pos().y()));
    if (breakPointColumn(cursor.blockNumber()).contains(event->pos())) {
        lineNmbArea->setCursor(Qt::PointingHandCursor);
        lineNmbArea->setToolTip(tr("Click to set/clr breakpoints"));
    } else {
        lineNmbArea->unsetCursor();
        // Over the rest of the line's number (its red mark among it): why the line is wrong.
        lineNmbArea->setToolTip(lineErrorText(cursor.blockNumber()));
    }
}

void ScriptEditor::lineNmbAreaMousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int line = cursorForPosition(QPoint(0, event->pos().y())).blockNumber();
    if (!breakPointColumn(line).contains(event->pos()))
        return;

    // A set breakpoint is cleared. A new one is set only while fewer than MaxBreakPoints exist;
    // otherwise overflow is flagged and the user hears a beep.
    bool overflow = false;
    ScriptLineData* clicked = lineData(line);
    if (clicked->breakPoint)
        clicked->breakPoint = false;
    else if (breakPoints.size() < MaxBreakPoints)
        clicked->breakPoint = true;
    else
        overflow = true;

    // Every line of the text: right after an empty load the line count seen is still 0.
    breakPoints.clear();
    // Rebuilds breakPoints from the flags in line order and clears flags beyond the limit; e.g.
    // with a limit of 4, only the first 4 flagged lines stay.
    for (int i = 0; i < document()->blockCount(); ++i) {
        ScriptLineData* data = lineData(i);
        if (!data)
            break;
        if (data->breakPoint && breakPoints.size() < MaxBreakPoints)
            breakPoints.append(i);
        else
            data->breakPoint = false;
    }
    lineNmbArea->update();
    event->accept();

    emit sigBreakPointsChanged(bankId, breakPoints);
    // Reports the count used, the count still free and whether this click overflowed.
    emit sigBreakPointsStatus(breakPoints.size(), MaxBreakPoints - breakPoints.size(), overflow);
    if (overflow)
        QApplication::beep();
}

// ---- completion and tool tips ------------------------------------------------------------

void ScriptEditor::focusInEvent(QFocusEvent* event)
{
    if (completer)
        completer->setWidget(this);
    QPlainTextEdit::focusInEvent(event);
}

void ScriptEditor::keyReleaseEvent(QKeyEvent* event)
{
    // Records whether the key is auto-repeating; the final release restarts the parsing held back
    // during the repeat.
    keyAutoRepeat = event->isAutoRepeat();
    QPlainTextEdit::keyReleaseEvent(event);
    if (!keyAutoRepeat)
        priContentsChanged();
}

void ScriptEditor::keyPressEvent(QKeyEvent* event)
{
    // While the popup is open these keys are ignored here, so the editor does not act on them and
    // the completer's popup handles them.
    if (completer && completer->popup()->isVisible()) {
        switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter: event->ignore(); return;
        default: break;
        }
    }

    // An undo or redo shortcut sets the flag only when the document can really undo or redo, so
    // the coming change skips renumbering.
    if ((event->matches(QKeySequence::Undo) && document()->isUndoAvailable())
        || (event->matches(QKeySequence::Redo) && document()->isRedoAvailable()))
        undoInProgress = true;

    // Ctrl+E is not passed to the editor; it only opens completion at the cursor.
    const bool isShortcut = (event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_E;
    if (!completer || !isShortcut)
        QPlainTextEdit::keyPressEvent(event);
    if (!completer)
        return;

    const bool ctrlOrShift = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    // Pressing Ctrl or Shift alone leaves the popup as it is.
    if (ctrlOrShift && event->text().isEmpty())
        return;

    const QTextCursor cursor = textCursor();
    // The prefix is the model's completion path for the line up to the cursor, joined with '|',
    // e.g. parts A and B give "A|B".
    const QString prefix = model ? model->completionPath(cursor.block().text(), cursor.positionInBlock())
                                       .join(QLatin1Char('|'))
                                 : QString();
    const bool otherModifiers = event->modifiers() != Qt::NoModifier && !ctrlOrShift;
    // The popup hides for other modifiers, keys with no text, Return, or an empty path, unless the
    // key is Backspace (character 8).
    if ((otherModifiers && !isShortcut) || (event->text().isEmpty() && !isShortcut)
        || event->text() == QStringLiteral("\r")
        || (prefix.isEmpty() && event->text() != QString(QChar(8)))) {
        completer->popup()->hide();
        return;
    }

    // A changed prefix filters the list again and selects the first entry.
    if (prefix != completer->completionPrefix()) {
        completer->setCompletionPrefix(prefix);
        completer->popup()->setCurrentIndex(completer->completionModel()->index(0, 0));
    }
    QRect rect = cursorRect();
    // The popup is placed at the cursor and made as wide as its widest entry plus its scroll bar.
    rect.setWidth(completer->popup()->sizeHintForColumn(0)
                  + completer->popup()->verticalScrollBar()->sizeHint().width());
    completer->complete(rect);
}

void ScriptEditor::priInsertCompletionIndex(const QModelIndex& index)
{
    if (!completer || completer->widget() != this)
        return;
    // Only the last '|' part is what the user typed on the line; it is selected and replaced, e.g.
    // typed "go" with completion "Goto" turns "go" into "Goto".
    const QStringList parts = completer->completionPrefix().split(QLatin1Char('|'), Qt::KeepEmptyParts);
    const QString typed = parts.isEmpty() ? QString() : parts.last();
    const QString completion = completer->completionModel()->data(index, completer->completionRole()).toString();
    // Entries containing '*' are never inserted.
    if (completion.contains(QLatin1Char('*')))
        return;
    QTextCursor cursor = textCursor();
    if (!typed.isEmpty())
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, typed.size());
    cursor.insertText(completion);
    setTextCursor(cursor);
}

QString ScriptEditor::pathUnderCursor(const QTextCursor& cursor) const
{
    if (cursor.atBlockEnd() || !model)
        return QString();
    QTextCursor word = cursor;
    word.select(QTextCursor::WordUnderCursor);
    if (word.selectedText().isEmpty())
        return QString();
    // Takes the line up to the end of the word under the cursor and asks the model for its whole
    // path (position -1); a trailing separator is dropped.
    const QString text = cursor.block().text().left(word.selectionEnd() - cursor.block().position());
    QString path = model->completionPath(text, -1).join(QLatin1Char('|'));
    if (path.endsWith(QLatin1Char('|')))
        path.chop(1);
    return path;
}

QString ScriptEditor::lineErrorText(int line) const
{
    const QTextBlock block = document()->findBlockByNumber(line);
    if (!block.isValid())
        return QString();
    const auto* data = static_cast<const ScriptLineData*>(block.userData());
    // Returns nothing for lines without data, lines still waiting for parsing, or error code 0 or
    // below.
    if (!data || data->parsePending || data->errorCode <= 0)
        return QString();
    return data->errorText;
}

QString ScriptEditor::toolTipText(const QTextCursor& cursor)
{
    // A line that does not compile is explained by the parser's own words; its record would
    // only show the bytes of nothing.
    const QString error = lineErrorText(cursor.blockNumber());
    if (!error.isEmpty())
        return error;
    const QString path = pathUnderCursor(cursor);
    if (path.isEmpty() || !lookupCompleter)
        return QString();
    // Setting the prefix makes the lookup completer resolve the path; the entry's display and
    // tool-tip texts head the tip.
    lookupCompleter->setCompletionPrefix(path);
    const QModelIndex item = lookupCompleter->currentIndex();
    const ScriptLineData* data = lineData(cursor.block());
    const tScriptData record = data ? data->scriptData : tScriptData();
    // The record is shown in the same hex form ScriptChooser uses; a line without data shows a
    // default record.
    const QString recordText = QStringLiteral("\n0x%1 0x%2 0x%3")
                                   .arg(record.command, 2, 16, QLatin1Char('0'))
                                   .arg(record.index, 2, 16, QLatin1Char('0'))
                                   .arg(record.value, 16, 16, QLatin1Char('0'))
                                   .toUpper()
                                   .replace(QStringLiteral("0X"), QStringLiteral("0x"));
    QStringList parts;
    // Blank parts are left out, so the tip has no empty lines.
    for (const QString& part : {item.data(Qt::DisplayRole).toString(), item.data(Qt::ToolTipRole).toString()}) {
        if (!part.trimmed().isEmpty())
            parts << part;
    }
    return parts.join(QLatin1Char('\n')) + recordText;
}

bool ScriptEditor::event(QEvent* event)
{
    // Read-only editors show no tip of their own; ScriptChooser gives them one through its
    // viewport filter.
    if (event->type() == QEvent::ToolTip && !readOnlyMode) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QMargins margins = viewportMargins();
        // The hover point is shifted left by the strip's margin before the text position is found.
        const QPoint pos = help->pos() - QPoint(margins.left(), margins.top());
        const QString text = toolTipText(cursorForPosition(pos));
        if (text.isEmpty()) {
            // Empty text hides any tip already showing.
            QToolTip::showText(QPoint(), QString());
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text);
        }
        return true;
    }
    return QPlainTextEdit::event(event);
}
