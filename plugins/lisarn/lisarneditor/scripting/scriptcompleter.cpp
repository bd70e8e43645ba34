/*
 * Completes script words from a model's display text; splitPath makes the completer descend the
 * tree one level for each "|"-separated part of the prefix.
 */
#include "scriptcompleter.h"

ScriptCompleter::ScriptCompleter(QObject* parent)
    : QCompleter(parent)
{
    setCompletionRole(Qt::DisplayRole);
}

ScriptCompleter::ScriptCompleter(QAbstractItemModel* model, QObject* parent)
    : QCompleter(model, parent)
{
    setCompletionRole(Qt::DisplayRole);
}

QStringList ScriptCompleter::splitPath(const QString& path) const
{
    // Empty parts are kept, so a prefix ending in "|" yields an empty last part.
    Q_UNUSED(path)
    return completionPrefix().split(QLatin1Char('|'), Qt::KeepEmptyParts, Qt::CaseSensitive);
}
