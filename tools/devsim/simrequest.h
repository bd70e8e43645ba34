#pragma once

#include "simframe.h"

#include <QString>

// One request frame as a device sees it.
struct SimRequest
{
    quint8 destination = 0; // bus address the frame is sent to
    quint8 master = 0;      // source address of the request: where the reply goes
    quint8 type = 0;        // SimMsg::Type
    quint8 registerId = 0;
    QByteArray data;
    bool crcOk = false;
    QByteArray raw;         // stuffed frame as received
    QString transport;      // "pty", "tcp" or "udp"

    SimRequest() = default;
    explicit SimRequest(const SimFrame& f, const QString& via = QString())
        : destination(f.destination), master(f.source), type(f.type), registerId(f.registerId),
          data(f.data), crcOk(f.crcOk), raw(f.raw), transport(via)
    {}

    bool isRead() const { return type == SimMsg::Read; }
    bool isWrite() const
    {
        return type == SimMsg::Write || type == SimMsg::Write6 || type == SimMsg::Write7
            || type == SimMsg::Write9;
    }
};
