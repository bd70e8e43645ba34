#include "settingsmigration.h"

#include "applog.h"
#include "kvsettingsfile.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSettings>
#include <QStringList>

namespace {

Q_LOGGING_CATEGORY(lcAppSettings, "halvio.app.settings")

const QString kGeometryKey = QStringLiteral("MainWindow/Geometry");
const QString kCommunication = QStringLiteral("Communication");

// The bus library's file: organisation and application both the organisation name.
QSettings* openBusSettings()
{
    const QString organization = QCoreApplication::organizationName();
    return new QSettings(QSettings::IniFormat, QSettings::UserScope, organization, organization);
}

} // namespace

const char* const SettingsMigration::DoneKey = "Migration/NativeSettingsMigrated";

bool SettingsMigration::hasStoredSettings()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                       QCoreApplication::applicationName());
    return !settings.value(kGeometryKey, QByteArray()).toByteArray().isEmpty();
}

bool SettingsMigration::migrationDone()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                       QCoreApplication::applicationName());
    return settings.value(QLatin1String(DoneKey), false).toBool();
}

bool SettingsMigration::migrateIfNeeded()
{
    if (hasStoredSettings() || migrationDone())
        return false;

    QSettings source(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                     QCoreApplication::applicationName());
    QSettings target(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                     QCoreApplication::applicationName());
    migrateSettingsGroup(QString(), source, target);
    // Recorded at once, so a crash before the first normal close cannot bring old values back
    // over settings changed in this session.
    target.setValue(QLatin1String(DoneKey), true);
    const QString line = KVSettingsFile::syncAndCheck(target);
    if (!line.isEmpty())
        _AppLog::GetInstance()->WriteLogLine(line);
    return true;
}

void SettingsMigration::migrateSettingsGroup(const QString& g, QSettings& source, QSettings& target)
{
    QSettings* bus = openBusSettings();
    if (!g.isEmpty()) {
        source.beginGroup(g);
        target.beginGroup(g);
        bus->beginGroup(source.group());
    }
    const QString path = source.group();
    qCDebug(lcAppSettings) << "Migrating group:" << path;

    const QStringList groups = source.childGroups();
    for (const QString& child : groups)
        migrateSettingsGroup(child, source, target);

    // Keys of any group whose path names "Communication" belong to the bus library; keys at
    // the root never do. Only names are logged: values may be private.
    const bool toBus = path.contains(kCommunication, Qt::CaseInsensitive);
    const QStringList keys = source.childKeys();
    for (const QString& key : keys) {
        qCDebug(lcAppSettings) << "------------key:" << key;
        const QVariant value = source.value(key);
        if (toBus)
            bus->setValue(key, value);
        else
            target.setValue(key, value);
    }

    if (!g.isEmpty()) {
        target.endGroup();
        source.endGroup();
        bus->endGroup();
    }
    delete bus; // flushes its writes
}
