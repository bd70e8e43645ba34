#pragma once

#include <QtGlobal>

#include <cmath>

namespace TalvexFS10Scaling {

// The register value of a display value: value x scale, the nearest integer with halves going
// up. False (and nothing set) when it falls outside min..max: such a value is refused, never
// cut to the register's width.
inline bool toRegister(double value, double scale, qint64 min, qint64 max, qint64* out)
{
    const double scaled = std::floor(value * scale + 0.5);
    if (!std::isfinite(scaled) || scaled < double(min) || scaled > double(max))
        return false;
    *out = qint64(scaled);
    return true;
}

} // namespace TalvexFS10Scaling
