/*
 * Defines the default constructor of KVUtil, a class that keeps no state.
 */
#include "kvutil.h"

KVUtil::KVUtil() = default;
