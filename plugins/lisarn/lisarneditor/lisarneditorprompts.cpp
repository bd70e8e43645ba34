#include "lisarneditorprompts.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("LisarnEditor", text);
}
} // namespace

int LisarnEditorPrompts::run(QDialog* dialog) const
{
    return execDialog ? execDialog(dialog) : dialog->exec();
}

QString LisarnEditorPrompts::saveScriptFile(QWidget* parent, const QString& folder, const QByteArray& bytes) const
{
    const QString filter = tr("Script files (*.txt *.scr)");
    const QString caption = tr("Save script file");
    const QString fileName = saveFileName ? saveFileName(parent, caption, folder, filter)
                                          : QFileDialog::getSaveFileName(parent, caption, folder, filter);
    if (fileName.isEmpty())
        return QString();

    const QFileInfo info(fileName);
    const QString target = info.absolutePath();
    if (!QDir(target).exists()) {
        const QString title = tr("Warning");
        const QString text = tr("The directory \"%1\" does not exist.\nShould we create it?").arg(target);
        const bool create = confirmCreateFolder
            ? confirmCreateFolder(parent, title, text)
            : QMessageBox::warning(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
        if (!create)
            return QString();
        QDir().mkpath(target);
    }

    // A file that does not open is reported like a failed write: the user must learn that the
    // script was not saved.
    QFile file(info.absoluteFilePath());
    const bool saved = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    file.close();
    if (!saved) {
        const QString title = tr("Warning");
        const QString text = tr("Saving script file, failed!");
        if (showFailure)
            showFailure(parent, title, text);
        else
            QMessageBox::critical(parent, title, text, QMessageBox::Ok);
    }
    return target;
}
