#pragma once

#include "simframe.h"

#include <QList>

// What a device sends back for one request. By default the reply goes to the request's master
// address, from the device's own address, carries the request's register id and a correct CRC;
// the remaining fields let a behaviour spoil or delay it.
struct SimReply
{
    bool silent = false;       // send nothing at all
    quint8 type = SimMsg::Ack;
    QByteArray data;

    int destination = -1;      // 0..255 overrides the master address
    int source = -1;           // 0..255 overrides the device address
    bool badCrc = false;       // send a wrong CRC
    QByteArray noise;          // bytes sent before the start byte
    QList<int> chunkSizes;     // split the bytes on the wire into pieces of these sizes
    QList<int> chunkDelaysMs;  // pause before piece 2, 3, ...; the last value repeats
    int delayMs = 0;           // pause before the first byte
    int lateMs = 0;            // sent this long after the request, not holding back later replies
    qint64 index = -1;         // element a request on an indexed register addressed, for the record

    static SimReply none() { SimReply r; r.silent = true; return r; }
    static SimReply ofType(quint8 type, const QByteArray& data = QByteArray())
    {
        SimReply r;
        r.type = type;
        r.data = data;
        return r;
    }
    static SimReply ack() { return ofType(SimMsg::Ack); }
    static SimReply nack() { return ofType(SimMsg::Nack); }
    static SimReply busy() { return ofType(SimMsg::Busy); }
    static SimReply crcError() { return ofType(SimMsg::CrcError); }
    static SimReply content(const QByteArray& data) { return ofType(SimMsg::Data, data); }
};
