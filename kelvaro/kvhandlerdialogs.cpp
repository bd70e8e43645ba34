// KVHandler: the port dialogs, created and wired for the caller.
#include "kvhandler.h"

#include "dialogpipeeditor.h"
#include "dialogportconfig.h"

DialogPortConfig* KVHandler::GetPortConfigDialog(const QString& title, bool showCollections, int x, int y,
                                                 QWidget* parent)
{
    auto* dialog = new DialogPortConfig(this, title, showCollections, x, y, parent);
    // The connection keeps the dialog's forced-scan indicator following later calls of
    // setForcedFullRangeScan. Qt removes it when the dialog is destroyed.
    connect(this, &KVHandler::sigShowForcedFullRangeScan, dialog, &DialogPortConfig::showForcedFullRangeScan);
    // The signal only reports changes, so the current state is pushed once by hand before the
    // dialog is returned.
    dialog->showForcedFullRangeScan(m_forcedFullRangeScan);
    return dialog;
}

DialogPipeEditor* KVHandler::GetPortEditorDialog(const QString& title, QString* name, bool nameFixed, int x,
                                                 int y, QWidget* parent)
{
    // The editor dialog is built with this handler and is not connected to any handler signal.
    return new DialogPipeEditor(this, title, name, nameFixed, x, y, parent);
}
