#include "dhsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

DHSettings::DHSettings(QObject* parent)
    : QSettings(QSettings::IniFormat, QSettings::UserScope, organizationName(), applicationName(), parent)
{
}

DHSettings::~DHSettings() = default;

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
