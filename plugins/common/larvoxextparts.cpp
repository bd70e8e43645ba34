/*
 * Helpers the Larvox extensions share: they map LED states to colours, tie lamps to tree cells so
 * that a lamp change repaints its cell, format numbers for cells, encode set points and user texts
 * for writing, turn a read user text into its default when needed, and wire an extension to its
 * view by matching signatures. TreeLamps::bind must run before TreeLamps::cell, which until then
 * hands out null guarded pointers.
 */
#include "larvoxextparts.h"

#include "dhextension.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "talvexextkit.h"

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
    // The lamp's change signal is forwarded as the extension's own, which carries the item and
    // column set up on the line above.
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
    // Any comma becomes a point, so the cell always shows a point as decimal mark; 3.14159 with 2
    // decimals and unit "dBm" gives "3.14 dBm".
    return QString::number(value, 'f', decimals).replace(QLatin1Char(','), QLatin1Char('.')) + QLatin1Char(' ')
           + QString::fromUtf8(unit);
}

bool setPointBytes(double value, bool isSigned, QByteArray* bytes)
{
    // Halves go upward: 2.5 gives 3 and -2.5 gives -2.
    const double rounded = std::floor(value + 0.5);
    const double low = isSigned ? -32768.0 : 0.0;
    const double high = isSigned ? 32767.0 : 65535.0;
    // The test is written negated so that NaN is refused too, since every comparison with NaN is
    // false.
    if (!(rounded >= low && rounded <= high))
        return false;
    bytes->clear();
    // Only the low 16 bits are kept, so -1 is written as 0xFFFF.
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
    // A good read of an empty text is treated like a failed read.
    if (text.isEmpty()) {
        text = defaultText;
        // With no device the default is only returned, and nothing is kept on the bus.
        if (device)
            device->deviceSetUserArea(text, false);
    }
    return text;
}

void TreeLamps::bind(DHExtension* ext, QWidget* view, DHIndicator* interlockLamp, DHIndicator* statusLamp)
{
    // Power and emission get hidden lamps that exist only for their tree cells; interlock and
    // status reuse the view's visible lamps.
    power = bindLamp(ext, hiddenLamp(view), Power);
    emission = bindLamp(ext, hiddenLamp(view), Emission);
    interlock = bindLamp(ext, interlockLamp, Interlock);
    status = bindLamp(ext, statusLamp, Status);
}

QVariant TreeLamps::cell(int column) const
{
    switch (column) {
    case Power:
        return lampCell(power);
    case Status:
        return lampCell(status);
    case Emission:
        return lampCell(emission);
    case Interlock:
        return lampCell(interlock);
    default:
        return QVariant();
    }
}

void wireView(QObject* ext, QObject* view, const char* const* signalList, std::size_t signalCount,
              const char* const* actionList, std::size_t actionCount)
{
    // Each name in a list is turned into both the signal text and the slot text of the same
    // signature.
    for (std::size_t i = 0; i < signalCount; ++i)
        QObject::connect(ext, TalvexExtKit::signalText(signalList[i]).constData(), view,
                         TalvexExtKit::slotText(signalList[i]).constData());
    for (std::size_t i = 0; i < actionCount; ++i)
        QObject::connect(view, TalvexExtKit::signalText(actionList[i]).constData(), ext,
                         TalvexExtKit::slotText(actionList[i]).constData());
}

} // namespace LarvoxExtParts
