#include "dhsettings.h"

#include "applog.h"
#include "kvsettingsfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

DHSettings::DHSettings(QObject* parent)
    : QSettings(QSettings::IniFormat, QSettings::UserScope, organizationName(), applicationName(), parent)
{
}

DHSettings::~DHSettings()
{
    // Written now rather than by the base destructor, so that a file that cannot be written is
    // told in the application log.
    const QString line = KVSettingsFile::syncAndCheck(*this);
    if (!line.isEmpty() && QCoreApplication::instance())
        _AppLog::GetInstance()->WriteLogLine(line);
}

QString DHSettings::organizationName()
{
    return QCoreApplication::organizationName();
}

QString DHSettings::applicationName()
{
    return QCoreApplication::applicationName();
}

QString DHSettings::defaultSaveFolder()
{
    for (const auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        // The home folder itself is what the lookup gives when the platform knows no such folder.
        if (!folder.isEmpty() && QDir(folder).exists() && QDir(folder) != QDir::home())
            return folder;
    }
    return QDir::homePath();
}
