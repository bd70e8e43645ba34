/*
 * Selects export when building the library and import when using it.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(PELLIX_LIBRARY)
#define PELLIX_EXPORT Q_DECL_EXPORT
#else
#define PELLIX_EXPORT Q_DECL_IMPORT
#endif
