#pragma once

#include "scriptdata.h"
#include "scriptcompleter.h"
#include "scripthighlighter.h"
#include "scriptmodel.h"
#include "scriptrunner.h"

#include <QColor>
#include <QList>
#include <QModelIndex>
#include <QPlainTextEdit>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QTextCursor>

class LineNmbArea;
class ScriptCompleter;
class ScriptHighlighter;
class ScriptModel;

// The plain-text editor of one script bank. Every text line carries its parse result as block
// user data (ScriptLineData); changed lines are re-parsed in the background in runs of at most
// 100, and the results of all lines are announced once nothing is left to parse. It keeps the
// bank's breakpoints, shows the runner's line and state in its line-number strip, moves jump
// targets when lines are inserted or removed, renames fluorophores and offers completion and
// tool tips.
class ScriptEditor : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int MaxBreakPoints = 16;
    static constexpr int ParseRunLength = 100;

    // What the line-number strip draws at the right of a line.
    enum class Marker { None, Triangle, ErrorDot };

    ScriptEditor(ScriptModel* model, bool readOnlyMode, QWidget* parent = nullptr);
    ~ScriptEditor() override;

    // A fluorophore name as script lines write it: each run of white space becomes one "_".
    static QString scriptFormOfName(const QString& name);

    ScriptLineDataList getScriptData();
    QStringList getScriptText() const;
    QList<int> getBreakPoints() const { return breakPoints; }
    QPoint getCursorPosition() const;
    bool isUndoAvailable() const { return undoAvailable; }
    bool isRedoAvailable() const { return redoAvailable; }
    bool isModified() const;
    ScriptModel* getModel() const { return model; }
    bool isReadOnlyMode() const { return readOnlyMode; }
    int getCurrentLineNmb() const { return currentLineNmb; }
    ScriptCompleter* getCompleter() const { return completer; }
    LineNmbArea* getLineNmbArea() const { return lineNmbArea; }
    int pendingLineCount() const { return pendingLines.size(); }

    // Line-number strip (drawn and clicked through LineNmbArea).
    int lineNmbAreaWidth() const;
    void lineNmbAreaPaintEvent(QPaintEvent* event);
    void lineNmbAreaMouseMoveEvent(QMouseEvent* event);
    void lineNmbAreaMousePressEvent(QMouseEvent* event);
    // The number the strip shows for a line: empty from line 500 on.
    static QString lineNumberText(int line);
    // The marker of a line and the colour of its pen, from the cursor line and runner state.
    Marker markerForLine(int line) const;
    QColor markerColour() const;
    // The strip's rectangle of a line (its breakpoint column is the first 16 pixels).
    QRect breakPointColumn(int line) const;

    // The tool-tip text for the word under a text cursor: the tree item's name and description
    // and the line's compiled record; empty when there is no word.
    // The parser's error text of a line that does not compile; empty for a good line.
    QString lineErrorText(int line) const;
    QString toolTipText(const QTextCursor& cursor);
    QString pathUnderCursor(const QTextCursor& cursor) const;

public slots:
    void setEditorText(int bankId, QString scriptText, QList<int> breakPoints, QPoint cursorPosition);
    void setEditorData(int bankId, tScriptDataBank scriptData, QList<int> breakPoints, QPoint cursorPosition);
    void setRunnerState(eRunnerState state, int bankId, int lineNmb, int errorCode);
    void slotFluorophoreRenamed(uint fluorophoreId, QString oldName, QString newName);
    void undoChanges();
    void redoChanges();

signals:
    void sigScriptDataChanged(int bankId, ScriptLineDataList scriptData, bool forced);
    void sigCursorPositionChanged(int bankId, QPoint scriptCursor, QString status);
    void sigBreakPointsChanged(int bankId, QList<int> breakPoints);
    void sigBreakPointsStatus(int cntAsserted, int cntAvailable, bool overFlow);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void priUndoAvailable(bool available);
    void priRedoAvailable(bool available);
    void priContentsChange(int position, int charsRemoved, int charsAdded);
    void priContentsChanged();
    void priBackgroundParser();
    void priHighlightCurrentLine();
    void priUpdateLineNmbAreaWidth(int newBlockCount);
    void priUpdateLineNmbArea(const QRect& rect, int dy);
    void priInsertCompletionIndex(const QModelIndex& index);

private:
    ScriptLineData* lineData(const QTextBlock& block);
    ScriptLineData* lineData(int line);
    void markLinesChanged(int firstLine, int count);
    void scheduleParser(int delay);
    void renumberJumpTargets(const QTextCursor& start, const QTextCursor& end, int lineDelta);
    bool renumberMatch(const QTextCursor& match, int lineDelta, bool forward, int startLine, int startColumn,
                       int endLine, QTextCursor* numberCursor);
    void reportCursorPosition();
    void connectContentSignals(bool on);

    QPointer<ScriptCompleter> completer;
    QPointer<ScriptCompleter> lookupCompleter;
    QPointer<ScriptHighlighter> highlighter;
    QPointer<ScriptModel> model;
    bool readOnlyMode = false;
    LineNmbArea* lineNmbArea = nullptr;
    QTextCursor currentCursor;
    int currentLineNmb = 0;
    int lineCount = 1;
    bool undoInProgress = false;
    bool undoAvailable = false;
    bool redoAvailable = false;
    int bankId = 0;
    int runnerBankId = -1;
    int runnerLineNmb = 0;
    eRunnerState runnerState = StateStopped;
    QList<int> breakPoints;
    bool keyAutoRepeat = false;
    bool parserScheduled = false;
    QList<int> pendingLines;
    QSet<int> pendingSet; // the members of pendingLines, for quick look-up
};
