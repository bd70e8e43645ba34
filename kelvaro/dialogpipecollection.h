#pragma once

#include "kelvaro_global.h"

#include <QDialog>
#include <QString>

class KVHandler;

// Asks for the name of a new collection of ports, or for a new name of an existing one.
class KELVARO_EXPORT DialogPipeCollection : public QDialog
{
    Q_OBJECT

public:
    // *name is the text shown at first (in rename mode the collection to rename); after an
    // accepted run it holds the final collection name.
    DialogPipeCollection(KVHandler* handler, const QString& title, QString* name, bool renameMode,
                         QWidget* parent = nullptr);
    ~DialogPipeCollection() override;

public slots:
    void done(int result) override;

private:
    struct Form;

    Form* ui = nullptr;
    KVHandler* handler = nullptr;
    bool renameMode = false;
    QString* resultName = nullptr;
};
