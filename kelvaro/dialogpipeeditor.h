#pragma once

#include "kelvaro_global.h"
#include "kvpipelistentry.h"

#include <QDialog>
#include <QString>

class KVHandler;

// Creates one network port of the port list or edits one: name, protocol, this computer's
// address and port ("Host"), the laser system's address and port ("System") and the message
// time-out. Every change goes through the facade; a refusal of the port list is shown in the
// dialog's error row and the dialog stays open.
class KELVARO_EXPORT DialogPipeEditor : public QDialog
{
    Q_OBJECT

public:
    // *name is the port to edit (a name that is no network port gives the new-port form); after
    // an accepted run it holds the final port name. nameFixed locks the name field.
    DialogPipeEditor(KVHandler* handler, const QString& title, QString* name, bool nameFixed, int x,
                     int y, QWidget* parent = nullptr);
    ~DialogPipeEditor() override;

public slots:
    void done(int result) override;

private:
    struct Form;

    void showError(const QString& text);

    Form* ui = nullptr;
    KVHandler* handler = nullptr;
    bool editMode = false;
    QString* resultName = nullptr;
    KVPipeListEntry entry;
};
