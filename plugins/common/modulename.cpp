#include "modulename.h"

#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"

namespace {

constexpr quint8 kUserAreaRegister = 0x8D;

} // namespace

ModuleName::ModuleName(QObject* parent)
    : QObject(parent)
{
}

ModuleName::~ModuleName()
{
    disconnect(m_reader);
}

void ModuleName::name(KVDevice* device, const QString& text)
{
    m_text = text;
    if (device != m_device) {
        disconnect(m_reader);
        m_reader = {};
        m_device = device;
        // The standard register exists as long as the device; its last read is told once more,
        // which hands the same name again.
        if (KVRegister* reg = device ? KVHandler::registerGet(device, kUserAreaRegister) : nullptr)
            m_reader = reg->connectReader(this, &ModuleName::onUserAreaRead);
    }
    handOn();
}

void ModuleName::onUserAreaRead(KVRegister*, RegGetStatusTypes, RegDataTypes, QByteArray, quint32, bool)
{
    // Whatever the read gave (a text, none, a failure): the device's handler may have stored the
    // module's text, and the product's name stands.
    handOn();
}

void ModuleName::handOn()
{
    if (m_device)
        m_device->deviceSetUserArea(m_text, false);
}
