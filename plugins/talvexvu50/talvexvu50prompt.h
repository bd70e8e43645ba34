#pragma once

#include <QMessageBox>
#include <QString>

// How the VU-50 panel asks the user: a modal message box or a text input. The panel asks only
// through this, so a test can answer in place of a person; the default shows the real boxes.
class TalvexVU50Prompt
{
public:
    virtual ~TalvexVU50Prompt();

    // A modal message box without icon and title; returns the button that closed it.
    virtual QMessageBox::StandardButton ask(const QString& text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton,
                                            QMessageBox::StandardButton escapeButton);
    // A modal text input offering `text` to edit; false when the user cancelled.
    virtual bool askText(const QString& label, QString& text);
};
