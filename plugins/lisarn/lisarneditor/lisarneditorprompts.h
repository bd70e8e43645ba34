#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

class QDialog;
class QPrinter;
class QWidget;

// The questions the script editor window asks and the clock it reads. Each unset member uses
// the standard dialog or the system clock; tests replace them.
struct LisarnEditorPrompts
{
    // QFileDialog::getSaveFileName / getOpenFileName; an empty answer cancels.
    std::function<QString(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)>
        saveFileName;
    std::function<QString(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)>
        openFileName;
    // Ok/Cancel warning before a missing folder is created; true for Ok.
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> confirmCreateFolder;
    // Ok/Cancel warning (Cancel the default) before the script is cleared; true for Ok.
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> confirmClear;
    // Critical box with an Ok button.
    std::function<void(QWidget* parent, const QString& title, const QString& text)> showFailure;
    // The print dialog for the printer; true when accepted.
    std::function<bool(QPrinter* printer, QWidget* parent)> printDialog;
    // The local date and time.
    std::function<QDateTime()> currentDateTime;
    // Runs a modal dialog (QDialog::exec) and gives its result.
    std::function<int(QDialog* dialog)> execDialog;
    // Ok/Cancel warning (Cancel the default) before a script bank is overwritten; true for Ok.
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> confirmOverwrite;

    int run(QDialog* dialog) const;
    QDateTime now() const;
    QString askSaveFileName(QWidget* parent, const QString& caption, const QString& folder,
                            const QString& filter) const;
    QString askOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                            const QString& filter) const;
    bool askOverwrite(QWidget* parent, const QString& title, const QString& text) const;
    void reportFailure(QWidget* parent, const QString& title, const QString& text) const;
    // Offers to create a missing folder (with its missing parents); false only when the user
    // refused.
    bool ensureFolder(QWidget* parent, const QString& folder) const;
    // Replaces the file's content with the bytes; a file that does not open or a short write is
    // reported with failureText, so the user learns that nothing was saved.
    bool writeFile(QWidget* parent, const QString& fileName, const QByteArray& bytes,
                   const QString& failureText) const;
    // Asks for a script file name ("Script files (*.txt *.scr)"), offers to create a missing
    // folder, writes the bytes and reports a failed write. Gives the chosen file's folder, or
    // an empty text when the user gave no name or refused the folder.
    // The dialog proposes the script's title with ".txt" in the folder ("Script.txt" without a
    // title).
    QString saveScriptFile(QWidget* parent, const QString& folder, const QByteArray& bytes,
                           const QString& title) const;
    static QString scriptFileProposal(const QString& folder, const QString& title);
};
