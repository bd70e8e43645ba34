#include "kvappdatafolder.h"

#include <QDir>
#include <QStandardPaths>

QString KVAppDataFolder::path()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString KVAppDataFolder::subFolder(const QString& relative, bool create)
{
    const QString base = path();
    if (base.isEmpty())
        return QString();
    const QString folder = QDir::cleanPath(base + QLatin1Char('/') + relative);
    if (create && !QDir().mkpath(folder))
        return QString();
    return folder;
}
