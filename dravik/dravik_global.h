/*
 * Switches DRAVIK_EXPORT between exporting and importing symbols, depending on whether
 * DRAVIK_LIBRARY is defined.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(DRAVIK_LIBRARY)
#define DRAVIK_EXPORT Q_DECL_EXPORT
#else
#define DRAVIK_EXPORT Q_DECL_IMPORT
#endif
