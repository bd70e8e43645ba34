#pragma once

#include "lisarneditorprompts.h"
#include "scriptrecords.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QTextEdit>

class QLabel;
class QPushButton;
class QScrollBar;
class ScriptEditor;
class ScriptModel;

// Shows the module's ("Laser", side 1, left) and the stored copy (side 5, right) of one script
// bank side by side, marks the lines where they differ, and lets the user take one of them.
class ScriptChooser : public QDialog
{
    Q_OBJECT

public:
    static constexpr int ModuleSide = 1;
    static constexpr int StoredSide = 5;

    ScriptChooser(int bankId, ScriptModel* model, QWidget* parent = nullptr);
    ~ScriptChooser() override;

    void setScriptSection(int side, const QStringList& lines, const tScriptDataBank& records);
    // 0 before a choice, 1 when the module's copy was taken, 5 when the stored one.
    int selectedSource() const { return chosenSource; }
    QString scriptFoldername() const { return scriptFolder; }
    void setScriptFoldername(const QString& folder) { scriptFolder = folder; }
    void setPrompts(const LisarnEditorPrompts& value) { prompts = value; }

    // For the view's tests: the marks set on either side.
    const QList<QTextEdit::ExtraSelection>& marks(int side) const
    {
        return side == ModuleSide ? leftMarks : rightMarks;
    }
    ScriptEditor* editor(int side) const { return side == ModuleSide ? leftEditor : rightEditor; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void priSaveLeftSectionClicked();
    void priSaveRightSectionClicked();
    void priLoadLeftSectionClicked();
    void priLoadRightSectionClicked();
    void priCancelClicked();
    void priLeftScrollerAction(int action);
    void priRightScrollerAction(int action);
    void priScrollerValueChanged(int value);

private:
    void compareSections();
    void saveScriptCopy(const QString& text);
    static QString normalised(const QString& line);

    LisarnEditorPrompts prompts;
    QString scriptFolder;
    QLabel* messageLabel = nullptr;
    QPushButton* leftSaveButton = nullptr;
    QPushButton* leftUseButton = nullptr;
    QPushButton* rightSaveButton = nullptr;
    QPushButton* rightUseButton = nullptr;
    QPushButton* cancelButton = nullptr;
    ScriptEditor* leftEditor = nullptr;
    ScriptEditor* rightEditor = nullptr;
    QScrollBar* sharedScrollBar = nullptr;
    QList<QTextEdit::ExtraSelection> leftMarks;
    QList<QTextEdit::ExtraSelection> rightMarks;
    QString differencesText;
    QString noStoredScriptText;
    int bankId = 0;
    bool leftFilled = false;
    bool rightFilled = false;
    QStringList leftLines;
    QStringList rightLines;
    tScriptDataBank leftRecords{};
    tScriptDataBank rightRecords{};
    int chosenSource = 0;
};
