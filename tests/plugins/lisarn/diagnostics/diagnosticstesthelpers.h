#pragma once

// Small helpers of the diagnostics tests: feeding register reports into the runner's handlers
// and finding the panels' widgets by their texts.
#include "diagnosticrunner.h"
#include "kvhandler.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QMetaObject>
#include <QWidget>

class KVRegister;

// Calls a register handler of the runner as the bus would, with one report.
inline bool feedRegister(DiagnosticRunner* runner, const char* handler, const QByteArray& data, quint32 readIndex = 0,
                         RegGetStatusTypes status = RegGetSuccessful)
{
    return QMetaObject::invokeMethod(runner, handler, Qt::DirectConnection, Q_ARG(KVRegister*, nullptr),
                                     Q_ARG(RegGetStatusTypes, status), Q_ARG(RegDataTypes, RegDataRaw),
                                     Q_ARG(QByteArray, data), Q_ARG(quint32, readIndex), Q_ARG(bool, false));
}

// One self-test message: test id, status, result, name.
inline QByteArray diagMessage(int id, int status, int result, const QByteArray& name)
{
    QByteArray b;
    KVHandler::SetInt8(b, quint8(id), 0);
    KVHandler::SetInt16(b, quint16(status), 1);
    KVHandler::SetInt16(b, quint16(result), 3);
    b.append(name);
    b.append('\0');
    return b;
}

inline QByteArray diagStatus(int status, int count)
{
    QByteArray b;
    KVHandler::SetInt16(b, quint16(status), 0);
    KVHandler::SetInt16(b, quint16(count), 2);
    return b;
}

inline QByteArray u16(int v)
{
    QByteArray b;
    KVHandler::SetInt16(b, quint16(v), 0);
    return b;
}

inline QByteArray floats(const QList<float>& values)
{
    QByteArray b;
    for (float v : values)
        KVHandler::SetFloat32(b, v, b.size());
    return b;
}

template <typename T = QAbstractButton> T* widgetWithText(QWidget* root, const QString& text)
{
    for (T* w : root->findChildren<T*>()) {
        if (w->text() == text)
            return w;
    }
    return nullptr;
}
