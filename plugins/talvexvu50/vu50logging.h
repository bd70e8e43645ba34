#pragma once

#include <QLoggingCategory>

// Diagnostic output of the VU-50 device logic (quiet in tests through QT_LOGGING_RULES).
Q_DECLARE_LOGGING_CATEGORY(lcTalvexVU50)
