#pragma once

#include "kelvaro_global.h"

// Exported for the plug-ins that name it; it holds nothing.
class KELVARO_EXPORT KVUtil
{
public:
    KVUtil();
};
