/*
 * Defines the extension framework's logging category once, inside the library.
 */
#include "dhextlogging.h"

Q_LOGGING_CATEGORY(lcDhExtensions, "halvio.dravik.extensions")
