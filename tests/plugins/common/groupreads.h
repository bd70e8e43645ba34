#pragma once

#include "kvhandler.h"
#include "kvregister.h"
#include "kvtypes.h"

#include <QByteArray>
#include <QMetaObject>
#include <QObject>

// Reads handed to a group extension as a port reports them, on the modules' own registers: a
// reply, or (empty) a read that timed out. Direct calls, so a table row sees exactly the values
// it feeds, whatever the poller delivers between rows.
namespace GroupReads {

inline bool feed(QObject* group, KVRegister* reg, const QByteArray& reply)
{
    if (!group || !reg)
        return false;
    const RegGetStatusTypes status = reply.isEmpty() ? RegGetTimeout : RegGetSuccessful;
    return QMetaObject::invokeMethod(group, "onRegisterRead", Qt::DirectConnection, Q_ARG(KVRegister*, reg),
                                     Q_ARG(RegGetStatusTypes, status), Q_ARG(RegDataTypes, RegDataTypes(0)),
                                     Q_ARG(QByteArray, reply), Q_ARG(quint32, 0), Q_ARG(bool, true));
}

// A parameter set with the minimum at byte 8 and the maximum at byte 6.
inline QByteArray parameterSet(qint32 minimum, qint32 maximum)
{
    QByteArray bytes(10, '\0');
    KVHandler::SetInt16(bytes, quint16(maximum), 6);
    KVHandler::SetInt16(bytes, quint16(minimum), 8);
    return bytes;
}

inline QByteArray int16(qint32 value)
{
    QByteArray bytes;
    KVHandler::SetInt16(bytes, quint16(value), 0);
    return bytes;
}

} // namespace GroupReads
