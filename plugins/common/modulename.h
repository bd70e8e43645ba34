#pragma once

#include "kvtypes.h"

#include <QByteArray>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

class KVDevice;
class KVRegister;

// The name a product gives its module: the device's user text, which the module's row in the
// device selector shows ("address: name"). Nothing is ever written to the module.
//
// A name handed to the device once does not last: the device's own handler of the user-area
// register (0x8D) stores the module's own text on every read of that register that was asked
// for, and the device asks for one each time it analyses the module again (enabled again after
// it was disabled, answering again after it fell silent, running new firmware), as does anyone
// who wants the text read. So the name is handed to the device at once and again after every
// read of 0x8D heard here; the device's handler hears each read before this reader does, and
// the name is the last word.
class ModuleName : public QObject
{
    Q_OBJECT

public:
    explicit ModuleName(QObject* parent = nullptr);
    ~ModuleName() override;

    // Names the device (without a write to the module) now and after every read of its 0x8D from
    // now on. A product whose name comes from a reader of its own calls it with each new text,
    // so that a read of 0x8D alone hands the current name, not an old one. Another device ends
    // the following of the former one.
    void name(KVDevice* device, const QString& text);
    // The name held (empty before the first call of name).
    QString text() const { return m_text; }

private:
    void onUserAreaRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                        quint32 index, bool requested);
    void handOn();

    QPointer<KVDevice> m_device;
    QString m_text;
    QMetaObject::Connection m_reader;
};
