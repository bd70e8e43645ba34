/*
 * Gives synchronisers their settings-group prefix and empty settings hooks, which derived classes
 * override when they keep options of their own.
 */
#include "dhextsynchronizer.h"

DHExtSynchronizer::DHExtSynchronizer(QObject* parent)
    : QObject(parent)
{
}

DHExtSynchronizer::~DHExtSynchronizer() = default;

QString DHExtSynchronizer::settingsGroup(const QString& extensionId)
{
    return QStringLiteral("Synchronizers/") + extensionId;
}

void DHExtSynchronizer::readSettings()
{
}

void DHExtSynchronizer::writeSettings()
{
}

void DHExtSynchronizer::applySettings()
{
}
