// The editor window's script files and printing.
#include "lisarneditor.h"

#include "scripteditor.h"
#include "scriptfile.h"
#include "scriptprint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

// Emits only when the folder really changes, so adopting the same folder again, empty over empty
// included, sends nothing.
void LisarnEditor::adoptFolder(const QString& folder)
{
    if (folder == scriptFoldername)
        return;
    scriptFoldername = folder;
    emit sigScriptFoldernameChanged(folder);
}

QString LisarnEditor::askScriptFileName(bool forSaving)
{
    // Both dialogs start in the current script folder and offer the same filter.
    const QString filter = tr("Script files (*.txt *.scr)");
    if (forSaving) {
        const QString caption = tr("Save script file");
        return prompts.askSaveFileName(this, caption, scriptFoldername, filter);
    }
    const QString caption = tr("Load script file");
    return prompts.askOpenFileName(this, caption, scriptFoldername, filter);
}

void LisarnEditor::saveScriptFile()
{
    // The file holds the header fields as shown and the plain script text; saving changes nothing
    // in the window itself.
    const QByteArray bytes = ScriptFile::write(titleEdit->text(), authorEdit->text(), lastEditedLabel->text(),
                                               editor->document()->toPlainText());
    const QString folder = prompts.saveScriptFile(this, scriptFoldername, bytes, titleEdit->text());
    // An empty result means no name was given or the folder was refused, so the folder stays; a
    // failed write still moves it, since the prompt returns the folder once the folder step
    // passed.
    if (!folder.isEmpty())
        adoptFolder(folder);
}

void LisarnEditor::loadScriptFile()
{
    const QString fileName = askScriptFileName(false);
    if (fileName.isEmpty())
        return;

    const QFileInfo info(fileName);
    QFile file(info.absoluteFilePath());
    // A file that cannot be opened loads nothing, yet its folder is still adopted below.
    if (file.open(QIODevice::ReadOnly)) {
        const ScriptFile::Contents contents = ScriptFile::read(file.readAll(), now());
        // The loaded text is an edit of the bank; its details are the file's, reported once.
        beginBankLoad(bankId, QList<int>());
        // Breakpoints are cleared and the cursor goes to the start of the script.
        editor->setEditorText(bankId, contents.script, QList<int>(), QPoint(0, 0));
        // UniqueConnection keeps repeated loads from stacking connections, so slotDocumentChanged
        // runs once per text change.
        connect(editor, &QPlainTextEdit::textChanged, this, &LisarnEditor::slotDocumentChanged, Qt::UniqueConnection);
        setHeaderFields(contents.title, contents.author, contents.lastEdited);
        refreshScriptCommandActions();
        emit sigEditorDetailsChanged(bankId, titleEdit->text(), authorEdit->text(), lastEditedLabel->text());
    }
    file.close();
    adoptFolder(info.absolutePath());
}

void LisarnEditor::printScript()
{
    QPrinter printer(QPrinter::ScreenResolution);
    bool accepted = false;
    // A replacement print dialog decides acceptance; otherwise a standard QPrintDialog runs
    // modally.
    if (prompts.printDialog) {
        accepted = prompts.printDialog(&printer, this);
    } else {
        QPrintDialog dialog(&printer, this);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (!accepted)
        return;
    printer.setCreator(authorEdit->text());
    printer.setDocName(titleEdit->text());
    // Prints a copy made by ScriptPrint, leaving the shown document untouched; the copy is
    // released with deleteLater after printing.
    QTextDocument* copy = ScriptPrint::printDocument(editor->document(), model, this);
    copy->print(&printer);
    copy->deleteLater();
}
