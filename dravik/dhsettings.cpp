#include "dhsettings.h"

DHSettings::DHSettings(QObject* parent)
    : QSettings(QSettings::IniFormat, QSettings::UserScope, organizationName(), applicationName(), parent)
{
}

DHSettings::~DHSettings() = default;

QString DHSettings::organizationName()
{
    return QStringLiteral("Orvane");
}

QString DHSettings::applicationName()
{
    return QStringLiteral("Halvio");
}
