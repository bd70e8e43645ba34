#include "kvpipelistentry.h"

// The entry is a plain value type; everything lives in the header.
