/*
 * Keeps one process-wide set of prompts in a function-local static, built from defaults() on first
 * use. current() hands out a reference to it. set() overwrites it member by member and fills each
 * empty member from freshly built defaults, so a caller never receives an empty function. The
 * default boxes force plain text.
 */
#include "fluorophoreprompts.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace {

void plainBox(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text,
              QMessageBox::StandardButtons buttons, int* result)
{
    QMessageBox box(icon, title, text, buttons, parent);
    // Plain text format keeps titles and texts from files or links from being read as markup.
    box.setTextFormat(Qt::PlainText);
    *result = box.exec();
}

FluorophorePrompts& slot()
{
    // Built once. set() overwrites its members in place, so a reference taken from current() sees
    // the new functions.
    static FluorophorePrompts prompts = FluorophorePrompts::defaults();
    return prompts;
}

} // namespace

FluorophorePrompts FluorophorePrompts::defaults()
{
    FluorophorePrompts prompts;
    prompts.warning = [](QWidget* parent, const QString& title, const QString& text) {
        int result = 0;
        plainBox(QMessageBox::Warning, parent, title, text, QMessageBox::Ok, &result);
    };
    prompts.confirm = [](QWidget* parent, const QString& title, const QString& text) {
        int result = 0;
        plainBox(QMessageBox::Warning, parent, title, text, QMessageBox::Ok | QMessageBox::Cancel, &result);
        // Only OK counts as yes; Cancel or any other result gives false.
        return result == QMessageBox::Ok;
    };
    prompts.openFileNames = [](QWidget* parent, const QString& caption, const QString& folder,
                               const QString& filter) {
        return QFileDialog::getOpenFileNames(parent, caption, folder, filter);
    };
    prompts.runDialog = [](QDialog* dialog) { return dialog->exec(); };
    return prompts;
}

const FluorophorePrompts& FluorophorePrompts::current()
{
    return slot();
}

void FluorophorePrompts::set(const FluorophorePrompts& prompts)
{
    // Because of this fallback, passing a default-constructed FluorophorePrompts restores all the
    // defaults.
    const FluorophorePrompts fallback = defaults();
    FluorophorePrompts& target = slot();
    target.warning = prompts.warning ? prompts.warning : fallback.warning;
    target.confirm = prompts.confirm ? prompts.confirm : fallback.confirm;
    target.openFileNames = prompts.openFileNames ? prompts.openFileNames : fallback.openFileNames;
    target.runDialog = prompts.runDialog ? prompts.runDialog : fallback.runDialog;
}
