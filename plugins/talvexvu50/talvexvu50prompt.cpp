/*
 * Shows the real modal dialogs behind TalvexVU50Prompt: a plain message box whose default and
 * escape buttons are set only when given, and a text input that writes back only on acceptance.
 */
#include "talvexvu50prompt.h"

#include <QInputDialog>

TalvexVU50Prompt::~TalvexVU50Prompt() = default;

QMessageBox::StandardButton TalvexVU50Prompt::ask(const QString& text, QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton,
                                                  QMessageBox::StandardButton escapeButton)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), text, buttons);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    if (escapeButton != QMessageBox::NoButton)
        box.setEscapeButton(escapeButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool TalvexVU50Prompt::askText(const QString& label, QString& text)
{
    QInputDialog dialog;
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(label);
    dialog.setTextValue(text);
    // On cancel the caller's text stays untouched, so it still holds the offered value.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.textValue();
    return true;
}
