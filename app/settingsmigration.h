#pragma once

#include <QString>

class QSettings;

// One-time move of the settings of the old native store (the platform's native format,
// organisation "Orvane", application "Halvio") into the two INI files: keys inside any
// "Communication" group go to the bus library's file, all others to the application's file.
//
// The migration runs while the application's file holds no window geometry yet and has not
// recorded a completed migration; the completion is recorded right after the copy, so a
// session that ends without saving its geometry does not copy the old values again.
class SettingsMigration
{
public:
    // The key of the application's file that records the completed migration.
    static const char* const DoneKey;

    // True when the application's file holds a non-empty "MainWindow/Geometry".
    static bool hasStoredSettings();
    // True when the migration has been recorded as done.
    static bool migrationDone();
    // Copies the old store when neither of the above holds; true when it ran.
    static bool migrateIfNeeded();
    // Copies group g of the source (the root for an empty name) with its subgroups.
    static void migrateSettingsGroup(const QString& g, QSettings& source, QSettings& target);
};
