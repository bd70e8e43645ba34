#pragma once

#include "kelvaro_global.h"

#include <QString>

class QSettings;

// Settings files that cannot be written are told once: the first time a file's write fails,
// its owner gets a line for the application log; later failures of the same file give none.
// Any thread.
namespace KVSettingsFile {

// Writes what settings holds to its file now (QSettings::sync). Returns the line for the
// application log when the file could not be written and that was not told yet, else an empty
// text.
KELVARO_EXPORT QString syncAndCheck(QSettings& settings);

} // namespace KVSettingsFile
