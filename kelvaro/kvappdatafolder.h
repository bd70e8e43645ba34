#pragma once

#include "kelvaro_global.h"

#include <QString>

// The user's own application-data folder, the one place under which every deliverable keeps
// its per-user files (device-log database, application log, daily log files, plug-ins, stores).
// On Linux this is $XDG_DATA_HOME (normally ~/.local/share); tests point XDG_DATA_HOME at a
// temporary folder.
class KELVARO_EXPORT KVAppDataFolder
{
public:
    // The application-data folder itself, without a trailing separator; empty when the platform
    // has none.
    static QString path();

    // A folder below it, given relative with "/" separators (for example "Orvane/Plugins").
    // With create set, the folder is made when missing; the result is empty when that fails.
    static QString subFolder(const QString& relative, bool create);

    // The application's own folder below it: the organisation and application names the program
    // set (each left out when empty), followed by relative ("" for the folder itself). With
    // create set, the folder is made when missing; the result is empty when that fails.
    static QString applicationSubFolder(const QString& relative, bool create);
};
