#pragma once

#include "kvtypes.h"

#include <QByteArray>
#include <QtGlobal>

class DHExtension;

// Parameter sets: the 16-byte block (unit code, second byte, seven 16-bit values) that range
// and limit registers carry, read once at start-up.
class ParamsetReader
{
public:
    static constexpr int Size = 16;

    enum Length {
        Exact,          // a reply of any other length is refused
        ShortReadsZero, // bytes missing from a short reply count as 0
    };

    // The set in a reply; false (set unchanged) when the length does not fit.
    static bool decode(const QByteArray& data, tParamset* set, Length length = Exact);

    // Blocking read of register id of the device at the bus address on the extension's port. A
    // failed read, or a reply decode refuses, adds "Error reading reg. 0xNN - " and the status
    // text to the extension's message list and returns false; the set is unchanged then.
    static bool read(DHExtension* ext, quint8 address, quint8 id, tParamset* set, Length length = Exact);
};
