#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

// The modal questions of the fluorophore manager, in one place so that tests can answer them.
// The defaults run the real boxes and dialogs; texts from files, links and users are shown as
// plain text.
struct FluorophorePrompts
{
    // Warning box with an OK button.
    std::function<void(QWidget* parent, const QString& title, const QString& text)> warning;
    // Warning box with OK and Cancel; true for OK.
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> confirm;
    // Open-files dialog; an empty list cancels.
    std::function<QStringList(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)>
        openFileNames;
    // Runs a dialog modally and returns its result (QDialog::exec).
    std::function<int(QDialog* dialog)> runDialog;

    // The prompts in use; every member that is empty falls back to the default.
    static const FluorophorePrompts& current();
    static void set(const FluorophorePrompts& prompts);
    static FluorophorePrompts defaults();
};
