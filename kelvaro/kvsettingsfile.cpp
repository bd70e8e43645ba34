/*
 * Flushes a QSettings object and, on an access error, returns a translated log line only the first
 * time a file fails. A process-wide set of native file names, guarded by a mutex, remembers which
 * files were already reported.
 */
#include "kvsettingsfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSettings>

namespace {

struct TellOnce
{
    QMutex mutex;
    QSet<QString> told;
};

TellOnce& tellOnce()
{
    // Never destroyed: settings may still be saved while the process ends.
    static TellOnce* const state = new TellOnce;
    return *state;
}

} // namespace

QString KVSettingsFile::syncAndCheck(QSettings& settings)
{
    settings.sync();
    if (settings.status() != QSettings::AccessError)
        return QString();
    const QString file = QDir::toNativeSeparators(settings.fileName());
    TellOnce& state = tellOnce();
    {
        QMutexLocker locker(&state.mutex);
        // Later failures of the same file, from any thread, return an empty text.
        if (state.told.contains(file))
            return QString();
        state.told.insert(file);
    }
    return QCoreApplication::translate("KVSettingsFile", "Settings could not be saved to %1").arg(file);
}
