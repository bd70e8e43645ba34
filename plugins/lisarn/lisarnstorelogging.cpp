#include "lisarnstorelogging.h"

// Defines the category declared in the header. Its output is switched on or off by logging rules
// for "halvio.lisarn.store".
Q_LOGGING_CATEGORY(lcLisarnStore, "halvio.lisarn.store")
