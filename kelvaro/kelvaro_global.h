/*
 * Picks export or import linkage for KELVARO_EXPORT, depending on whether KELVARO_LIBRARY is
 * defined for the build.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(KELVARO_LIBRARY)
#define KELVARO_EXPORT Q_DECL_EXPORT
#else
#define KELVARO_EXPORT Q_DECL_IMPORT
#endif
