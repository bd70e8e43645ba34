#pragma once

#include "pellix_global.h"

#include <QtCore/QString>

// The application look: the library's fonts and its one style sheet, both carried as resources.
namespace Pellix {

// Drops every application font registered so far, then registers the library's three fonts.
// A font that cannot be registered gives a warning and is skipped. The family names "Calibri",
// "Arial Black" and "Courier New" that the style sheet and the painted widgets use are mapped
// onto the registered faces when the platform has no face of that name; so is "Consolas",
// which the monospaced lists ask for, onto the monospace face of "Courier New".
PELLIX_EXPORT void loadApplicationFonts();

// The text of the application style sheet; empty (with a warning) when it cannot be read.
PELLIX_EXPORT QString getApplicationStylesheet();

} // namespace Pellix
