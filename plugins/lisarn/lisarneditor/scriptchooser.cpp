/*
 * Runs the dialog that compares the module's copy of one script bank (left) with the stored copy
 * (right). The caller fills each side with setScriptSection. Once both sides are in,
 * compareSections tints the lines that differ. The user can then save either side to a file, take
 * one side (which sets selectedSource and accepts), or cancel. The editors' own scroll bars are
 * hidden, and both editors are driven by one shared bar, which wheel events on either viewport
 * also move. The viewport filter also shows both sides' raw records of a line as a tool tip.
 */
#include "scriptchooser.h"

#include "scripteditor.h"
#include "scriptfile.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTextBlock>
#include <QToolTip>
#include <QWheelEvent>

namespace {

// Command byte that, only in the first record, still counts as no script when setScriptSection
// checks the stored side.
constexpr quint8 NopCommand = 0x10;

// A record with command, index and value all zero is an unused line.
bool recordEmpty(const tScriptData& record)
{
    return record.command == 0 && record.index == 0 && record.value == 0;
}

QString recordText(const tScriptData& record)
{
    // Formats a record in hex with two, two and sixteen digits, using upper-case digits but a
    // lower-case 0x prefix. For example, command 0x3a, index 1 and value 255 give "0x3A 0x01
    // 0x00000000000000FF".
    return QStringLiteral("0x%1 0x%2 0x%3")
        .arg(record.command, 2, 16, QLatin1Char('0'))
        .arg(record.index, 2, 16, QLatin1Char('0'))
        .arg(record.value, 16, 16, QLatin1Char('0'))
        .toUpper()
        .replace(QLatin1String("0X"), QLatin1String("0x"));
}

} // namespace

ScriptChooser::ScriptChooser(int bank, ScriptModel* model, QWidget* parent)
    : QDialog(parent), bankId(bank)
{
    // Application-modal, so the rest of the application is blocked until the user takes a side or
    // cancels.
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The title counts banks from 1, so bankId 0 shows as Bank 1.
    setWindowTitle(QStringLiteral("Script differences - Bank %1").arg(bankId + 1));

    differencesText = QStringLiteral(
        "It seems that there are differences between the script that is in the Laser and the one saved on the "
        "computer the last time it was connected to the Laser.\nThe difference might be related to another user has "
        "changed the script in the Laser since your last session.\nYou can choose to load the script from the Laser "
        "or the one saved on the computer.\n\nPlease note!\nIf you load the script from the Laser, the saved script "
        "on the computer is overwritten, and vice versa.\n");
    noStoredScriptText = QStringLiteral(
        "It seems that there exists a script in the Laser but the computer have no stored script for this Laser.\n"
        "You can choose to load the script from the Laser or continue with an empty script.\n\nPlease note!\nIf you "
        "load the script from the Laser, the script on the computer is initialized with the Laser script, and vice "
        "versa.\n");

    messageLabel = new QLabel(this);
    messageLabel->setContentsMargins(5, 5, 5, 5);
    messageLabel->setProperty("type", QStringLiteral("text"));
    messageLabel->setWordWrap(true);
    // Starts with the differences text; setScriptSection for the stored side may swap in the
    // no-stored-script text.
    messageLabel->setText(differencesText);

    // Builds one header row: a small save button, the use button centred in the stretching middle,
    // and a 24x24 spacer on the right. The spacer is the same size as the save button, which keeps
    // the use button centred in its column.
    auto makeRow = [this](QPushButton** save, QPushButton** use, const QString& saveTip, const QString& useText) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        *save = new QPushButton(this);
        (*save)->setMaximumSize(24, 24);
        (*save)->setProperty("style", QStringLiteral("savebutton"));
        (*save)->setToolTip(saveTip);
        *use = new QPushButton(useText, this);
        (*use)->setProperty("type", QStringLiteral("rounded-grey"));
        row->addWidget(*save, 0);
        row->addWidget(*use, 1, Qt::AlignHCenter);
        row->addSpacerItem(new QSpacerItem(24, 24, QSizePolicy::Minimum, QSizePolicy::Minimum));
        return row;
    };
    QHBoxLayout* leftRow = makeRow(&leftSaveButton, &leftUseButton, QStringLiteral("Save a copy of the Laser script to disk"),
                                   QStringLiteral("Use script from Laser"));
    QHBoxLayout* rightRow = makeRow(&rightSaveButton, &rightUseButton,
                                    QStringLiteral("Save a copy of the computer script to disk"),
                                    QStringLiteral("Use script stored on the computer"));
    leftSaveButton->setObjectName(QStringLiteral("leftSaveButton"));
    leftUseButton->setObjectName(QStringLiteral("leftUseButton"));
    rightSaveButton->setObjectName(QStringLiteral("rightSaveButton"));
    rightUseButton->setObjectName(QStringLiteral("rightUseButton"));
    connect(leftSaveButton, &QPushButton::clicked, this, &ScriptChooser::priSaveLeftSectionClicked);
    connect(rightSaveButton, &QPushButton::clicked, this, &ScriptChooser::priSaveRightSectionClicked);
    connect(leftUseButton, &QPushButton::clicked, this, &ScriptChooser::priLoadLeftSectionClicked);
    connect(rightUseButton, &QPushButton::clicked, this, &ScriptChooser::priLoadRightSectionClicked);

    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setProperty("type", QStringLiteral("rounded-red"));
    // Cancel is the default button, so pressing Enter cancels rather than taking a side.
    cancelButton->setDefault(true);
    connect(cancelButton, &QPushButton::clicked, this, &ScriptChooser::priCancelClicked);

    // The editors are created without a parent; adding them to the grid below reparents them to
    // the dialog. The true readOnlyMode flag turns off their current-line band and their own tool
    // tips. Their viewports report to this dialog's filter, and only the shared scroll bar is
    // visible.
    for (ScriptEditor** editor : {&leftEditor, &rightEditor}) {
        *editor = new ScriptEditor(model, true, nullptr);
        (*editor)->setReadOnly(true);
        (*editor)->viewport()->installEventFilter(this);
        (*editor)->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        (*editor)->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // actionTriggered fires when an editor moves its own hidden bar through an action, e.g. paging
    // by keyboard; the handlers copy that position to the other editor and to the shared bar.
    connect(leftEditor->verticalScrollBar(), &QScrollBar::actionTriggered, this, &ScriptChooser::priLeftScrollerAction);
    connect(rightEditor->verticalScrollBar(), &QScrollBar::actionTriggered, this,
            &ScriptChooser::priRightScrollerAction);

    sharedScrollBar = new QScrollBar(Qt::Vertical, this);
    sharedScrollBar->setProperty("type", QStringLiteral("scrollbar-flat-rounded-grey"));
    // The shared bar's valueChanged is the one path that scrolls both editors together.
    connect(sharedScrollBar, &QScrollBar::valueChanged, this, &ScriptChooser::priScrollerValueChanged);

    // Three columns: left side, right side and the shared scroll bar. The message spans all three.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->addWidget(messageLabel, 0, 0, 1, 3);
    grid->addLayout(leftRow, 1, 0);
    grid->addLayout(rightRow, 1, 1);
    grid->addWidget(leftEditor, 2, 0);
    grid->addWidget(rightEditor, 2, 1);
    grid->addWidget(sharedScrollBar, 2, 2);
    grid->addWidget(cancelButton, 3, 1, 1, 3, Qt::AlignRight);
}

ScriptChooser::~ScriptChooser() = default;

void ScriptChooser::setScriptSection(int side, const QStringList& lines, const tScriptDataBank& records)
{
    const bool left = side == ModuleSide;
    if (!left) {
        // The stored side counts as having a script if any record is non-empty, except a first
        // record holding NopCommand. For example, all-zero records, or records where only record 0
        // holds NopCommand, count as no script. In that case the no-stored-script message shows,
        // the right save button is disabled and the right use button offers an empty script.
        bool hasScript = false;
        for (int i = 0; i < MAXLINES && !hasScript; ++i) {
            const tScriptData& record = records[size_t(i)];
            if (recordEmpty(record) || (i == 0 && record.command == NopCommand))
                continue;
            hasScript = true;
        }
        messageLabel->setText(hasScript ? differencesText : noStoredScriptText);
        rightSaveButton->setEnabled(hasScript);
        rightUseButton->setText(hasScript ? QStringLiteral("Use script from last session")
                                          : QStringLiteral("Use empty script"));
    }
    QStringList& sideLines = left ? leftLines : rightLines;
    sideLines.clear();
    // Pads or cuts the lines to exactly MAXLINES entries, so compareSections can index leftLines
    // and rightLines by any line below MAXLINES; e.g. three given lines become those three texts
    // followed by empty strings.
    for (int i = 0; i < MAXLINES; ++i)
        sideLines.append(i < lines.size() ? lines.at(i) : QString());
    (left ? leftRecords : rightRecords) = records;
    (left ? leftFilled : rightFilled) = true;
    ScriptEditor* editor = left ? leftEditor : rightEditor;
    editor->clear();
    editor->setEditorText(bankId, sideLines.join(QLatin1Char('\n')), QList<int>(), QPoint(0, 0));

    // Comparison waits until both sides have been set, in either order.
    if (leftFilled && rightFilled)
        compareSections();

    // The shared bar takes the range of the taller editor, so it can reach the end of the longer
    // text, and it starts at the top.
    QScrollBar* source = leftEditor->verticalScrollBar()->maximum() > rightEditor->verticalScrollBar()->maximum()
        ? leftEditor->verticalScrollBar()
        : rightEditor->verticalScrollBar();
    sharedScrollBar->setRange(source->minimum(), source->maximum());
    sharedScrollBar->setValue(source->minimum());
}

QString ScriptChooser::normalised(const QString& line)
{
    // Compares lines ignoring spacing and case: simplified turns whitespace runs into single
    // spaces, then every space is removed. For example, "goto  12" and "GOTO 12" both become
    // "GOTO12".
    return line.simplified().remove(QLatin1Char(' ')).toUpper();
}

void ScriptChooser::compareSections()
{
    // Red marks lines whose binary records differ. Yellow marks lines whose records match but
    // whose text differs beyond spacing and case. The record test comes first, so a line that
    // differs in both ways is red.
    const QColor recordColour = QColor(Qt::red).lighter(160);
    const QColor textColour = QColor(Qt::yellow).lighter(160);
    // Walks up to the longer document's block count, capped at MAXLINES, which keeps the line
    // lists (MAXLINES entries each) in range.
    const int lines = qMin(qMax(leftEditor->document()->blockCount(), rightEditor->document()->blockCount()),
                           int(MAXLINES));
    // One cursor per side moves one block forward per line, so each mark lands on line i of its
    // own document.
    QTextCursor cursors[2] = {QTextCursor(leftEditor->document()), QTextCursor(rightEditor->document())};
    ScriptEditor* editors[2] = {leftEditor, rightEditor};
    QList<QTextEdit::ExtraSelection>* marks[2] = {&leftMarks, &rightMarks};
    for (int i = 0; i < lines; ++i) {
        QColor colour;
        if (leftRecords[size_t(i)] != rightRecords[size_t(i)])
            colour = recordColour;
        else if (normalised(leftLines.at(i)) != normalised(rightLines.at(i)))
            colour = textColour;
        for (int side = 0; side < 2; ++side) {
            // A side whose document is shorter than line i gets no mark, but its cursor still
            // steps with the other.
            if (i >= editors[side]->document()->blockCount())
                continue;
            if (colour.isValid()) {
                QTextEdit::ExtraSelection mark;
                mark.format.setProperty(QTextFormat::FullWidthSelection, true);
                mark.format.setBackground(colour);
                mark.cursor = cursors[side];
                mark.cursor.clearSelection();
                marks[side]->append(mark);
                // The whole list is set again after each append, so marks from earlier lines are
                // kept.
                editors[side]->setExtraSelections(*marks[side]);
            }
        }
        for (QTextCursor& cursor : cursors)
            cursor.movePosition(QTextCursor::NextBlock);
    }
}

// Both save buttons write the side's padded lines, trailing empty ones included.
void ScriptChooser::priSaveLeftSectionClicked() { saveScriptCopy(leftLines.join(QLatin1Char('\n'))); }
void ScriptChooser::priSaveRightSectionClicked() { saveScriptCopy(rightLines.join(QLatin1Char('\n'))); }

void ScriptChooser::priLoadLeftSectionClicked()
{
    // chosenSource is set before accept closes the dialog, so selectedSource reports the side once
    // the dialog returns.
    chosenSource = ModuleSide;
    accept();
}

void ScriptChooser::priLoadRightSectionClicked()
{
    chosenSource = StoredSide;
    accept();
}

void ScriptChooser::priCancelClicked() { reject(); }

void ScriptChooser::priLeftScrollerAction(int action)
{
    if (action == QAbstractSlider::SliderNoAction)
        return;
    // When actionTriggered is emitted, sliderPosition already holds the action's result but value
    // does not yet, so the position is read from sliderPosition.
    const int position = leftEditor->verticalScrollBar()->sliderPosition();
    rightEditor->verticalScrollBar()->setValue(position);
    sharedScrollBar->setValue(position);
}

void ScriptChooser::priRightScrollerAction(int action)
{
    if (action == QAbstractSlider::SliderNoAction)
        return;
    const int position = rightEditor->verticalScrollBar()->sliderPosition();
    leftEditor->verticalScrollBar()->setValue(position);
    sharedScrollBar->setValue(position);
}

void ScriptChooser::priScrollerValueChanged(int value)
{
    // Moves only the editors that are not already at the value.
    for (ScriptEditor* editor : {leftEditor, rightEditor})
        if (editor->verticalScrollBar()->value() != value)
            editor->verticalScrollBar()->setValue(value);
}

void ScriptChooser::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Puts both editors at the top each time the dialog is shown; setScriptSection already set the
    // shared bar to its minimum.
    priScrollerValueChanged(0);
}

bool ScriptChooser::eventFilter(QObject* watched, QEvent* event)
{
    // Only the two editor viewports are handled here; other objects go to the base filter.
    const bool left = watched == leftEditor->viewport();
    if (!left && watched != rightEditor->viewport())
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // angleDelta is in eighths of a degree, so one usual notch of 120 gives 15 degrees, and 15
        // / 15 = 1 moves the shared bar up one step for a forward turn. A purely horizontal turn
        // leaves vertical 0 and moves nothing.
        const int vertical = qRound(wheel->angleDelta().y() / 8.0);
        const int horizontal = qRound(wheel->angleDelta().x() / 8.0);
        if (vertical != 0 || horizontal != 0)
            sharedScrollBar->setValue(sharedScrollBar->value() - qRound(vertical / 15.0));
        // Wheel events are always consumed, so the editors never scroll on their own and stay
        // aligned.
        return true;
    }
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        ScriptEditor* editor = left ? leftEditor : rightEditor;
        const QMargins margins = editor->viewport()->contentsMargins();
        const QTextCursor cursor = editor->cursorForPosition(help->pos() - QPoint(margins.left(), margins.top()));
        if (!cursor.isNull()) {
            // The dashed text is shown for lines at or past MAXLINES. Otherwise both sides'
            // records of the hovered line are shown, whichever editor is under the pointer.
            QString leftText = QStringLiteral("---- ---- ------------------");
            QString rightText = leftText;
            const int line = cursor.blockNumber();
            if (line <= MAXLINES - 1) {
                leftText = recordText(leftRecords[size_t(line)]);
                rightText = recordText(rightRecords[size_t(line)]);
            }
            QToolTip::showText(help->globalPos(),
                               QStringLiteral("Laser data:\t%1\nSession data:\t%2").arg(leftText, rightText));
        }
        return QDialog::eventFilter(watched, event);
    }
    // Other viewport events pass on unfiltered.
    return false;
}

void ScriptChooser::saveScriptCopy(const QString& text)
{
    // Copies are written as ordinary script files, so they load in the editor window.
    const QByteArray bytes = ScriptFile::write(QString(), QString(), QString(), text);
    // The prompt starts in the last folder used. A non-empty returned folder becomes the start for
    // the next save and is what scriptFoldername returns; an empty result leaves it unchanged.
    const QString folder = prompts.saveScriptFile(this, scriptFolder, bytes, QString());
    if (!folder.isEmpty())
        scriptFolder = folder;
}
