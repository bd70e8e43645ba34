#pragma once

#include "simbootloaderdevice.h"

#include <QList>

// A module of the AVR bootloader family. Writing the record header to 0xFD enters the
// bootloader (or starts the image again when it is already there) and erases the application;
// the record count may follow in 0xFC; then records go to 0xFE under the status in 0xFF.
//
// Header: bytes 0-1 the module type (little-endian), which must be the module's own, else the
// header is nacked; longer headers carry the program type in byte 2 (non-zero: the image is a
// bootloader) and the encoding after it, which are taken as they come.
// Record count: 16-bit little-endian, taken only before the first record. A repeated header
// keeps an announced count; entering afresh, or a restart the module asked for, drops it.
class SimAvrBootloader : public SimBootloaderDevice
{
public:
    static constexpr quint8 CountRegister = 0xFC;
    static constexpr quint8 HeaderRegister = 0xFD;

    SimAvrBootloader(quint8 address, quint16 moduleType);
    ~SimAvrBootloader() override;

    // Every header the module took, in order.
    QList<QByteArray> headers() const;

protected:
    bool handleFamilyRequest(const SimRequest& request, SimReply* reply) override;

private:
    mutable QMutex m_headerMutex;
    QList<QByteArray> m_headers;
};
