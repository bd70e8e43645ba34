#pragma once

#include "dhindicator.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

class DHDataItem;
class DHExtension;
class KVDevice;
class KVRegister;

// Pieces the Larvox extensions (line card and benchtop amplifier) share: the LED colours, the
// tree lamps, the cells' number texts, the set-point encoding and the default user text.
namespace LarvoxExtParts {

// The colour of a lamp state: 1 green, 2 red, 3 orange, anything else grey.
DHIndicator::Color ledColor(int state);

// Binds the lamp to the item's cell and repaints the cell through the extension's signal when
// the lamp changes; returns the lamp.
DHIndicator* bindLamp(DHExtension* ext, DHIndicator* lamp, int column);

// A hidden lamp of the view's, for a tree cell only.
DHIndicator* hiddenLamp(QWidget* view);

// A cell's lamp value: a guarded pointer to the lamp.
QVariant lampCell(DHIndicator* lamp);

// A number with its unit for a tree cell: fixed-point, a point as decimal mark, a blank before
// the unit (UTF-8).
QString cellText(double value, int decimals, const char* unit);

// A set-point to write: the nearest integer, halves upward, as 16 bits (two's complement for
// negative values); false (nothing to write) when it does not fit the register's range.
bool setPointBytes(double value, bool isSigned, QByteArray* bytes);

// The user text to write: local 8-bit, zero-terminated.
QByteArray userTextBytes(const QString& text);

// The user text a read gives: an unreadable or empty text becomes the default, kept on the bus
// device only (never written to the module).
QString userTextOf(bool readOk, const QByteArray& data, const QString& defaultText, KVDevice* device);

} // namespace LarvoxExtParts
