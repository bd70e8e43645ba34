#pragma once

// The layout of an indexed register of a simulated device: an array of `elements` elements
// of `elementSize` bytes each, of which a read answers at most `elementsPerReply` from the
// index on.
struct SimIndexedRegister
{
    int elementSize = 1;
    int elementsPerReply = 1;
    int elements = 1;

    bool isValid() const { return elementSize > 0 && elementsPerReply > 0 && elements > 0; }
    int byteSize() const { return elementSize * elements; }
};
