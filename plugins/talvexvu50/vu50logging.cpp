/*
 * Defines the VU-50 logging category, named "halvio.talvexvu50".
 */
#include "vu50logging.h"

Q_LOGGING_CATEGORY(lcTalvexVU50, "halvio.talvexvu50")
