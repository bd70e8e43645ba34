/*
 * Builds per-user data folder paths from the platform's writable generic data location, optionally
 * creating them; applicationSubFolder prefixes the organisation and application names and then
 * defers to subFolder.
 */
#include "kvappdatafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

QString KVAppDataFolder::path()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString KVAppDataFolder::subFolder(const QString& relative, bool create)
{
    const QString base = path();
    // With no base, a bare relative path would resolve against the working directory, so nothing
    // is returned.
    if (base.isEmpty())
        return QString();
    // cleanPath collapses doubled or trailing separators, e.g. base + "/Orvane//Plugins/" becomes
    // base + "/Orvane/Plugins".
    const QString folder = QDir::cleanPath(base + QLatin1Char('/') + relative);
    if (create && !QDir().mkpath(folder))
        return QString();
    return folder;
}

QString KVAppDataFolder::applicationSubFolder(const QString& relative, bool create)
{
    QStringList parts;
    // Empty parts are skipped, so no organisation, application "Tool" and relative "" yields just
    // "Tool".
    for (const QString& part : {QCoreApplication::organizationName(), QCoreApplication::applicationName(), relative}) {
        if (!part.isEmpty())
            parts << part;
    }
    return subFolder(parts.join(QLatin1Char('/')), create);
}
