#pragma once

#include "accesswords.h"

// The two words of the VU-50 modules on the access-code register 0x63: the write-guard word
// opens a module for protected writes, the re-lock word closes it again. Our values live in
// the application's settings ("TalvexVU50/AccessGuardWord", "TalvexVU50/AccessRelockWord"),
// with built-in defaults.
namespace VU50AccessCodes {

inline const AccessWord guard{"TalvexVU50/AccessGuardWord", "Vq7K"};
inline const AccessWord relock{"TalvexVU50/AccessRelockWord", "Lx0c"};

} // namespace VU50AccessCodes
