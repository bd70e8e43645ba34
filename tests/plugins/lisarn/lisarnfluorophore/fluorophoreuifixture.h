/*
 * Extends StoreFixture for manager UI tests by pointing user-scope INI settings into a private
 * temporary folder and installing a FluorophorePrompts set whose callbacks only record what was
 * asked. Each record is a "|"-joined string in a public list. Tests queue their answers
 * beforehand: confirmAnswer for every confirmation, fileChoices and dialogAnswers, each used front
 * first, one entry per call. save() and cancel() build dialog answers that drive the edit dialog's
 * widgets, and addFluorophore writes a sample record straight into the store. The prompts are
 * installed through the static FluorophorePrompts::set, and the destructor puts the defaults back.
 */
#pragma once

// A real Lisarn store in a temporary folder, a settings file of its own and scripted answers to
// the fluorophore manager's modal questions and dialogs.

#include "fluorophoreeditdialog.h"
#include "fluorophoreprompts.h"
#include "storefixture.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextEdit>

#include <functional>

class UiFixture : public StoreFixture
{
public:
    using DialogAnswer = std::function<int(QDialog*)>;

    UiFixture()
    {
        // settingsHome, as a member, already exists when the body runs, so its path is valid here.
        // Redirecting settings keeps the tests away from the user's real settings files.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsHome.path());
        FluorophorePrompts prompts;
        // Every callback captures this, so the fixture must outlive any prompt call. The
        // destructor removes these callbacks.
        prompts.warning = [this](QWidget*, const QString& title, const QString& text) {
            warnings << title + QLatin1Char('|') + text;
        };
        prompts.confirm = [this](QWidget*, const QString& title, const QString& text) {
            confirms << title + QLatin1Char('|') + text;
            return confirmAnswer;
        };
        prompts.openFileNames = [this](QWidget*, const QString& caption, const QString& folder, const QString& filter) {
            fileDialogs << caption + QLatin1Char('|') + folder + QLatin1Char('|') + filter;
            // An empty list, which is what a cancelled file dialog gives, is returned when no
            // choice is queued.
            return fileChoices.isEmpty() ? QStringList() : fileChoices.takeFirst();
        };
        prompts.runDialog = [this](QDialog* dialog) {
            runs << dialog->windowTitle() + QLatin1Char('|') + text(dialog, "informationLine") + QLatin1Char('|')
                    + text(dialog, "messageLine");
            // With no queued answer, the dialog is rejected without anything being done to it.
            if (dialogAnswers.isEmpty())
                return int(QDialog::Rejected);
            // Answers return dialog->result(), so presetting Rejected makes an answer that never
            // gets the dialog to accept report Rejected.
            dialog->setResult(QDialog::Rejected);
            return dialogAnswers.takeFirst()(dialog);
        };
        FluorophorePrompts::set(prompts);
    }
    ~UiFixture() { FluorophorePrompts::set(FluorophorePrompts::defaults()); }

    QString settingsPath() const { return settingsHome.path(); }

    // Returns an empty string when the label is missing or hidden relative to the dialog, so
    // hidden lines are recorded as empty fields.
    static QString text(QDialog* dialog, const char* label)
    {
        auto* widget = dialog->findChild<QLabel*>(QLatin1String(label));
        return widget && widget->isVisibleTo(dialog) ? widget->text() : QString();
    }
    static QLineEdit* field(QDialog* dialog, const char* name)
    {
        return dialog->findChild<QLineEdit*>(QLatin1String(name));
    }

    // An answer that optionally changes the name (and description), then presses Save.
    static DialogAnswer save(const QString& name = QString(), const QString& desc = QString(),
                             const QString& exPeak = QString())
    {
        // Captures by value. A null QString, the default, leaves that field alone, while an empty
        // but non-null string clears it.
        return [=](QDialog* dialog) {
            if (!name.isNull())
                field(dialog, "nameField")->setText(name);
            if (!desc.isNull())
                dialog->findChild<QTextEdit*>(QStringLiteral("descField"))->setPlainText(desc);
            if (!exPeak.isNull())
                field(dialog, "exPeakField")->setText(exPeak);
            // The returned result is whatever the Save click left, which stays Rejected unless the
            // dialog accepted.
            dialog->findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
            return dialog->result();
        };
    }
    static DialogAnswer cancel()
    {
        return [](QDialog* dialog) {
            dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
            return dialog->result();
        };
    }

    // Stores a fluorophore entered by hand (no origin) or imported (with an origin).
    quint32 addFluorophore(const QString& name, const QString& desc = QString(), const QString& origin = QString())
    {
        // Fixed peaks and two points per curve, so records differ only in name, description and
        // origin.
        tFluorophoreData data;
        data.FluorophoreName = name;
        data.FluorophoreDesc = desc;
        data.DataPointsOrigin = origin;
        data.ExcitationPeakWL = 488;
        data.ExcitationBW = 20;
        data.EmissionPeakWL = 509;
        data.EmissionBW = 20;
        data.ExcitationPoints = {{480, 50}, {488, 100}};
        data.EmissionPoints = {{509, 100}, {520, 40}};
        // fluorophoreUpdate fills in the new id on success. Returns 0 when the store refuses.
        return store->fluorophoreUpdate(data) ? data.FluorophoreId : 0;
    }

    QStringList warnings;
    QStringList confirms;
    // Returned by every confirmation, not consumed.
    bool confirmAnswer = true;
    QStringList fileDialogs;
    // Each entry is the whole selection for one file dialog.
    QList<QStringList> fileChoices;
    // "title|information line|message line" per run of a dialog.
    QStringList runs;
    // One answer is taken per runDialog call.
    QList<DialogAnswer> dialogAnswers;

private:
    QTemporaryDir settingsHome;
};
