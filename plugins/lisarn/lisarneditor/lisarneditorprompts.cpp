/*
 * Carries out the editor window's questions and its clock: each method calls the replacement
 * function when one is set, otherwise the matching standard Qt dialog or QDateTime. saveScriptFile
 * chains the rest in order: it builds a proposed name from the title, asks for the file, ensures
 * its folder and writes the bytes. The messages are translated under the "LisarnEditor" context.
 */
#include "lisarneditorprompts.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {
// Gives these free functions the same translation context as the LisarnEditor class's own tr, so
// their strings share its translations.
QString tr(const char* text)
{
    return QCoreApplication::translate("LisarnEditor", text);
}
} // namespace

int LisarnEditorPrompts::run(QDialog* dialog) const
{
    return execDialog ? execDialog(dialog) : dialog->exec();
}

QDateTime LisarnEditorPrompts::now() const
{
    return currentDateTime ? currentDateTime() : QDateTime::currentDateTime();
}

QString LisarnEditorPrompts::askSaveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                             const QString& filter) const
{
    return saveFileName ? saveFileName(parent, caption, folder, filter)
                        : QFileDialog::getSaveFileName(parent, caption, folder, filter);
}

QString LisarnEditorPrompts::askOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                             const QString& filter) const
{
    return openFileName ? openFileName(parent, caption, folder, filter)
                        : QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

bool LisarnEditorPrompts::askOverwrite(QWidget* parent, const QString& title, const QString& text) const
{
    if (confirmOverwrite)
        return confirmOverwrite(parent, title, text);
    // Cancel is the default button and only Ok returns true, so dismissing the box counts as a
    // refusal.
    return QMessageBox::warning(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        == QMessageBox::Ok;
}

void LisarnEditorPrompts::reportFailure(QWidget* parent, const QString& title, const QString& text) const
{
    if (showFailure)
        showFailure(parent, title, text);
    else
        QMessageBox::critical(parent, title, text, QMessageBox::Ok);
}

bool LisarnEditorPrompts::ensureFolder(QWidget* parent, const QString& folder) const
{
    // An existing folder passes without asking anything.
    if (QDir(folder).exists())
        return true;
    const QString title = tr("Warning");
    const QString text = tr("The directory \"%1\" does not exist.\nShould we create it?").arg(folder);
    const bool create = confirmCreateFolder
        ? confirmCreateFolder(parent, title, text)
        : QMessageBox::warning(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    if (!create)
        return false;
    // A folder that cannot be made shows up as a failed write of the file.
    QDir().mkpath(folder);
    return true;
}

bool LisarnEditorPrompts::writeFile(QWidget* parent, const QString& fileName, const QByteArray& bytes,
                                    const QString& failureText) const
{
    QFile file(fileName);
    // The write is tried only after the file opened; Truncate drops the old content, and a partial
    // write counts as a failure just like a failed open.
    const bool saved = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    file.close();
    if (!saved)
        reportFailure(parent, tr("Warning"), failureText);
    return saved;
}

QString LisarnEditorPrompts::scriptFileProposal(const QString& folder, const QString& title)
{
    // The title as a file name: characters no file system takes become "_".
    QString name = title.trimmed();
    // Example: the title " My/Run: 1. " trims to "My/Run: 1.", and the slash and colon become
    // "My_Run_ 1."; control characters below a space are replaced as well.
    for (QChar& c : name) {
        if (c < QLatin1Char(' ') || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    // Trailing dots go, so "My_Run_ 1." becomes "My_Run_ 1" and the proposal is "<folder>/My_Run_
    // 1.txt"; a title of only dots or spaces ends up empty.
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name.isEmpty())
        name = tr("Script");
    return QDir(folder).filePath(name + QStringLiteral(".txt"));
}

QString LisarnEditorPrompts::saveScriptFile(QWidget* parent, const QString& folder, const QByteArray& bytes,
                                            const QString& title) const
{
    // The proposal is a full path given as the dialog's folder argument, so the dialog opens with
    // the file name filled in.
    const QString fileName = askSaveFileName(parent, tr("Save script file"), scriptFileProposal(folder, title),
                                             tr("Script files (*.txt *.scr)"));
    if (fileName.isEmpty())
        return QString();

    const QFileInfo info(fileName);
    const QString target = info.absolutePath();
    if (!ensureFolder(parent, target))
        return QString();
    writeFile(parent, info.absoluteFilePath(), bytes, tr("Saving script file, failed!"));
    // The folder is returned whenever the folder step passed, whether or not writeFile succeeded;
    // writeFile has already shown any failure.
    return target;
}
