#pragma once

#include "dravik_global.h"

#include <QSettings>

// The application's per-user settings file (INI format, user scope, the organisation and
// application names set on the application object: "Orvane" and "Halvio" in the main program),
// where the library, the extensions and the synchronisers keep their keys. What was changed is
// written when the object goes; a file that cannot be written gets one line in the application
// log.
class DRAVIK_EXPORT DHSettings : public QSettings
{
    Q_OBJECT

public:
    explicit DHSettings(QObject* parent = nullptr);
    ~DHSettings() override;

    static QString organizationName();
    static QString applicationName();

    // The folder a save dialog offers when the user has not chosen one yet: the desktop, or,
    // where the user has no desktop folder, the documents folder, else the home folder.
    static QString defaultSaveFolder();
};
