/*
 * Chooses export or import linkage for the logger library's public symbols.
 */
#pragma once

#include <QtGlobal>

#if defined(LOGGER_LIBRARY)
#define LOGGER_EXPORT Q_DECL_EXPORT
#else
#define LOGGER_EXPORT Q_DECL_IMPORT
#endif
