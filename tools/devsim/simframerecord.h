#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// One frame received by the bus, kept for inspection by tests and tools.
struct SimFrameRecord
{
    QByteArray raw;          // stuffed bytes, start and end byte included
    bool wellFormed = false; // long enough to hold the fields
    bool crcOk = false;
    quint8 destination = 0;
    quint8 source = 0;       // the master address
    quint8 type = 0;
    quint8 registerId = 0;
    QByteArray data;
    QDateTime timestamp;     // wall clock at reception, in UTC
    qint64 receivedNs = 0;   // monotonic time of the start byte
    QString transport;       // "pty", "tcp" or "udp"
    int handledBy = -1;      // address of the device the frame was for, -1 when none
    bool answered = false;   // a reply was sent (or is under way)
    qint64 index = -1;       // on an indexed register: the element the request addressed (the
                             // value last written to 0x8F); -1 otherwise
};
