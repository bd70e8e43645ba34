// The diagnostics tab's cells read their registers themselves; the extension only finds the
// devices of its port and binds the cells once, when the view has built them.
#include "talvexvu50ext.h"

#include "diagnosticsbinding.h"
#include "kvhandler.h"
#include "talvexvu50view.h"

void TalvexVU50Ext::slotSetupDiagnostics(TalvexVU50View* view)
{
    if (!view || !extKVHandler)
        return;
    bindDiagnosticsCells(extKVHandler->deviceGetAll(extKVController), view->diagnosticsTableCells());
}
