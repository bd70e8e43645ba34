#pragma once

#include "dravik_global.h"

#include <QLoggingCategory>

// Debug output of the extension framework: plug-in catalogue, settings moves, wait loops.
DRAVIK_EXPORT Q_DECLARE_LOGGING_CATEGORY(lcDhExtensions)
