#include "dhsettings.h"

#include <QCoreApplication>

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
