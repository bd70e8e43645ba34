#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

// A value that may be absent. Setting it makes it present.
struct OptionalValue
{
    bool present = false;
    qint32 value = 0;

    void set(qint32 newValue)
    {
        present = true;
        value = newValue;
    }
};

// Replaces a diagnostics cell's numeric decoding: gets the device status bits, the whole
// register content and the text (already "-") to fill in.
using DiagnosticsTextFormatter = std::function<void(quint32 statusBits, const QByteArray& data, QString& text)>;

// Reads a cell's lower and upper limit out of its parameters register; sets what it finds and
// leaves the rest as it was.
using DiagnosticsParametersDecoder =
    std::function<void(const QByteArray& data, OptionalValue* lowLimit, OptionalValue* highLimit)>;
