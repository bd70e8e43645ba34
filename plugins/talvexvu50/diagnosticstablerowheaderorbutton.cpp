/*
 * Holds the flags that both kinds of row head share and turns visibility changes into a table
 * update.
 */
#include "diagnosticstablerowheaderorbutton.h"

#include "diagnosticstable.h"

DiagnosticsTableRowHeaderOrButton::DiagnosticsTableRowHeaderOrButton(DiagnosticsTable* table, bool serviceOnly,
                                                                     bool hidden)
    : table(table)
    , serviceOnly(serviceOnly)
    , hidden(hidden)
{
}

void DiagnosticsTableRowHeaderOrButton::slotSetVisible(bool visible)
{
    // A repeat of the current state returns early, so the table recomputes only on a real change.
    if (hidden == !visible)
        return;
    hidden = !visible;
    if (table)
        table->updateVisibility();
}
