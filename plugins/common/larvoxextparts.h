#pragma once

#include "dhindicator.h"

#include "dhextension.h"
#include "larvoxsynchronizers.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <cstddef>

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

// The four lamps of the tree cells: 104 (power) and 115 (emission), hidden lamps of the view's,
// and the view's own interlock (116) and status (105) lamps.
struct TreeLamps
{
    enum Column { Power = 104, Status = 105, Emission = 115, Interlock = 116 };

    QPointer<DHIndicator> power;
    QPointer<DHIndicator> emission;
    QPointer<DHIndicator> interlock;
    QPointer<DHIndicator> status;

    void bind(DHExtension* ext, QWidget* view, DHIndicator* interlockLamp, DHIndicator* statusLamp);
    // The lamp of a cell (role Qt::UserRole + 5); invalid for any other column.
    QVariant cell(int column) const;
};

// Connects each extension signal to the view's slot of the same signature, and each view signal
// to the extension's slot of the same signature.
void wireView(QObject* ext, QObject* view, const char* const* signalList, std::size_t signalCount,
              const char* const* actionList, std::size_t actionCount);

template <std::size_t N, std::size_t M>
void wireView(QObject* ext, QObject* view, const char* const (&signalList)[N], const char* const (&actionList)[M])
{
    wireView(ext, view, signalList, N, actionList, M);
}

// The view-option synchroniser of the extension's identifier (made and registered when the tree
// has none), attached to the view and sent to it.
template <typename T>
T* attachSynchronizer(DHExtension* ext, QObject* view)
{
    T* synchronizer = obtainSynchronizer<T>(ext->extDataItem ? ext->extDataItem->handler : nullptr,
                                            ext->extGetExtensionId().extensionId(1), [] { return new T(nullptr); });
    if (synchronizer) {
        synchronizer->attachView(view);
        synchronizer->applySettings();
    }
    return synchronizer;
}

} // namespace LarvoxExtParts
