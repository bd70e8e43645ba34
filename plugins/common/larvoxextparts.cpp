#include "larvoxextparts.h"

#include "dhextension.h"
#include "kvdevice.h"
#include "kvhandler.h"

#include <QPointer>

#include <cmath>

namespace LarvoxExtParts {

DHIndicator::Color ledColor(int state)
{
    switch (state) {
    case 1:
        return DHIndicator::Green;
    case 2:
        return DHIndicator::Red;
    case 3:
        return DHIndicator::Orange;
    default:
        return DHIndicator::Grey;
    }
}

DHIndicator* bindLamp(DHExtension* ext, DHIndicator* lamp, int column)
{
    lamp->delegateSetup(ext->extDataItem, column);
    QObject::connect(lamp, &DHIndicator::sigExtColumnDataChanged, ext, &DHExtension::sigExtColumnDataChanged);
    return lamp;
}

DHIndicator* hiddenLamp(QWidget* view)
{
    auto* lamp = new DHIndicator(view);
    lamp->setVisible(false);
    return lamp;
}

QVariant lampCell(DHIndicator* lamp)
{
    return QVariant::fromValue(QPointer<DHIndicator>(lamp));
}

QString cellText(double value, int decimals, const char* unit)
{
    return QString::number(value, 'f', decimals).replace(QLatin1Char(','), QLatin1Char('.')) + QLatin1Char(' ')
           + QString::fromUtf8(unit);
}

bool setPointBytes(double value, bool isSigned, QByteArray* bytes)
{
    const double rounded = std::floor(value + 0.5);
    const double low = isSigned ? -32768.0 : 0.0;
    const double high = isSigned ? 32767.0 : 65535.0;
    if (!(rounded >= low && rounded <= high))
        return false;
    bytes->clear();
    KVHandler::SetInt16(*bytes, quint16(qint32(rounded) & 0xFFFF), 0);
    return true;
}

QByteArray userTextBytes(const QString& text)
{
    QByteArray bytes;
    KVHandler::SetLocal8BitString(bytes, text, true, 0, -1);
    return bytes;
}

QString userTextOf(bool readOk, const QByteArray& data, const QString& defaultText, KVDevice* device)
{
    QString text = readOk ? KVHandler::GetLocal8BitString(data, 0, -1) : QString();
    if (text.isEmpty()) {
        text = defaultText;
        if (device)
            device->deviceSetUserArea(text, false);
    }
    return text;
}

} // namespace LarvoxExtParts
