/*
 * Typed helpers that watch one register, decode each successful read into an integer, float or
 * text value and emit it, and encode widget values back into register bytes. The base class keeps
 * the register, controller and facade as guarded pointers and routes every read through
 * slotOnRegisterRead, which filters it and then calls the subclass's onRegisterRead. The integer
 * helpers share the scale and the wrap-around encoding in writeScaled, with the byte width chosen
 * by each subclass. Parameter sets are read separately through the facade's blocking read.
 */
#include "kvregisterhelper.h"

#include "kvcontroller.h"
#include "kvhandler.h"
#include "kvregister.h"

#include <QtDebug>

#include <cmath>
#include <limits>
#include <utility>

namespace {

// The low `width` bytes of value truncated toward zero, as an unsigned number: the value wraps
// modulo 2^(8 x width). fmod is exact, so this holds for every finite value, however large.
// Returns false for a value that is not finite.
bool wrappedLowBytes(double value, int width, quint32& result)
{
    // NaN and infinity are rejected here because fmod would turn them into NaN, which has no
    // unsigned value.
    if (!std::isfinite(value))
        return false;
    // Example: width 1 gives 256, so 300.9 truncates to 300 and fmod leaves 44.
    const double modulus = std::ldexp(1.0, 8 * width); // 2^8, 2^16 or 2^32
    double rest = std::fmod(std::trunc(value), modulus);
    // fmod keeps the sign of the dividend: -1.7 truncates to -1, fmod gives -1, and adding 256
    // yields 255.
    if (rest < 0)
        rest += modulus;
    // rest now lies in [0, modulus), so even for width 4 it fits a quint32 without overflow.
    result = static_cast<quint32>(rest);
    return true;
}

QByteArray littleEndianBytes(quint32 value, int width)
{
    QByteArray data;
    switch (width) {
    case 1: KVHandler::SetInt8(data, static_cast<quint8>(value), 0); break;
    case 2: KVHandler::SetInt16(data, static_cast<quint16>(value), 0); break;
    // Width 4 and any other width fall through to four bytes.
    default: KVHandler::SetInt32(data, value, 0); break;
    }
    return data;
}

} // namespace

// ---- KVRegisterHelper ------------------------------------------------------------------------

KVRegisterHelper::KVRegisterHelper(KVRegister* reg, bool deleteWithRegister)
    : QObject(nullptr)
{
    setRegister(reg);
    // deleteLater defers the deletion to the helper's own event loop, because the register's
    // destroyed signal may come from its port thread.
    if (deleteWithRegister && reg)
        connect(reg, &QObject::destroyed, this, &QObject::deleteLater);
}

KVRegisterHelper::KVRegisterHelper(KVController* controller, KVHandler* facade, KVDevice* device,
                                   quint8 registerId, PriorityTypes priority)
    : QObject(nullptr)
{
    // With no device there is no register, and the helper stays inert: reads never arrive and
    // writes return early.
    KVRegister* reg = device ? KVHandler::registerCreate(device, registerId, priority, RegDataRaw) : nullptr;
    setRegister(reg);
    // Controller and facade are assigned after setRegister because setRegister clears both.
    m_controller = controller;
    m_facade = facade;
}

// QObject's destructor drops the read connection, so no explicit disconnect is needed here.
KVRegisterHelper::~KVRegisterHelper() = default;

void KVRegisterHelper::setRegister(KVRegister* reg)
{
    // Cleared first, so a helper switched to a null register still counts as unread and has no
    // blocking partners.
    firstReadPending = true;
    m_controller = nullptr;
    m_facade = nullptr;
    // A helper views one register: reads of the one watched before must not reach it any more.
    if (m_readConnection)
        disconnect(m_readConnection);
    m_readConnection = QMetaObject::Connection();
    m_register = reg;
    if (!reg)
        return;
    // The handle is kept so that the next setRegister can cut exactly this connection and nothing
    // else.
    m_readConnection = reg->connectReader(this, &KVRegisterHelper::slotOnRegisterRead, KVRegister::RequestRead);
}

KVRegister* KVRegisterHelper::getRegister() const
{
    return m_register.data();
}

KVController* KVRegisterHelper::getController() const
{
    return m_controller.data();
}

KVHandler* KVRegisterHelper::getFacade() const
{
    return m_facade.data();
}

// The base helper passes parameter-set values through unchanged; the integer helpers override this
// to apply their scale.
double KVRegisterHelper::converParameterSetValue(int value)
{
    return double(value);
}

void KVRegisterHelper::slotOnRegisterRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                          QByteArray readData, quint32 readIndex, bool requested)
{
    Q_UNUSED(dataType)
    Q_UNUSED(readIndex)
    Q_UNUSED(requested)
    // A read still on its way from a register the helper no longer watches (or one that has
    // been destroyed meanwhile) is dropped; reg is only compared, never dereferenced.
    if (reg != m_register.data() || !reg)
        return;
    // A failed or empty read leaves the decoded value and firstReadPending as they were.
    if (status != RegGetSuccessful || readData.isEmpty())
        return;
    // The subclass emits its typed value first; firstReadPending is cleared before signalOnChange,
    // so listeners already see it as false.
    onRegisterRead(readData);
    firstReadPending = false;
    emit signalOnChange();
}

RegGetStatusTypes KVRegisterHelper::readParameterSet(ParameterSet& set, KVController* controller,
                                                     KVHandler* facade, quint8 registerId)
{
    KVController* usedController = controller ? controller : m_controller.data();
    KVHandler* usedFacade = facade ? facade : m_facade.data();
    KVRegister* reg = m_register.data();
    if (!usedController || !usedFacade || !reg)
        return RegGetNacked;

    // The cast keeps only the low byte, so a register id of 0x12 gives 0x42 and 0xE0 gives 0x10.
    const quint8 id = registerId != 0 ? registerId : static_cast<quint8>(reg->registerId() + 0x30);
    QByteArray data;
    const RegGetStatusTypes status = usedFacade->registerRead(usedController, reg->deviceId(), id, &data);
    if (status != RegGetSuccessful)
        return status;

    // Byte 1 is skipped; the four words take bytes 2 to 9.
    set.unit = KVHandler::GetInt8(data, 0);
    set.word1 = converParameterSetValue(KVHandler::GetInt16(data, 2));
    set.word2 = converParameterSetValue(KVHandler::GetInt16(data, 4));
    set.word3 = converParameterSetValue(KVHandler::GetInt16(data, 6));
    set.word4 = converParameterSetValue(KVHandler::GetInt16(data, 8));
    return status;
}

// ---- KVIntegerRegisterHelper -----------------------------------------------------------------

KVIntegerRegisterHelper::KVIntegerRegisterHelper(KVRegister* reg, bool deleteWithRegister)
    : KVRegisterHelper(reg, deleteWithRegister)
{
}

KVIntegerRegisterHelper::KVIntegerRegisterHelper(KVController* controller, KVHandler* facade, KVDevice* device,
                                                 quint8 registerId, PriorityTypes priority)
    : KVRegisterHelper(controller, facade, device, registerId, priority)
{
}

// Example: a raw parameter value of 40 with scale 0.5 is stored as 20.0.
double KVIntegerRegisterHelper::converParameterSetValue(int value)
{
    return value * scale;
}

bool KVIntegerRegisterHelper::writeRegister(int value, bool blocking)
{
    KVRegister* reg = m_register.data();
    if (!reg)
        return false;
    QByteArray data = getData(value);
    if (!blocking)
        return reg->setWriteContent(data, RegWritePlain, 0);

    KVController* controller = m_controller.data();
    KVHandler* facade = m_facade.data();
    if (!controller || !facade)
        return false;
    // Any status other than RegSetSuccessful, including a NACK or timeout, counts as failure.
    return facade->registerWrite(controller, reg->deviceId(), reg->registerId(), data)
        == RegSetSuccessful;
}

void KVIntegerRegisterHelper::setValue(int v)
{
    value = v;
    emit signalOnNewValue(v);
    // Example: v = 250 with scale 0.5 emits 250 and then 125.0.
    emit signalOnNewFloatValue(v * scale);
}

void KVIntegerRegisterHelper::writeScaled(double value, int width)
{
    KVRegister* reg = m_register.data();
    if (!reg)
        return;
    quint32 bits = 0;
    // Example: 7.9 with scale 0.5 gives 15.8 and writes 15. A scale of 0 makes the quotient
    // infinite or NaN, so nothing is written.
    if (!wrappedLowBytes(value / scale, width, bits)) {
        // The register id is printed in upper-case hex, for instance 26 as 0x1A.
        qDebug().nospace() << "Register 0x" << qPrintable(QString::number(reg->registerId(), 16).toUpper())
                           << ": value " << value << " with scale " << scale << " not written";
        return;
    }
    reg->setWriteContent(littleEndianBytes(bits, width), RegWritePlain, 0);
}

// ---- KVUInt8RegisterHelper -------------------------------------------------------------------

KVUInt8RegisterHelper::KVUInt8RegisterHelper(KVRegister* reg, bool deleteWithRegister)
    : KVIntegerRegisterHelper(reg, deleteWithRegister)
{
}

KVUInt8RegisterHelper::KVUInt8RegisterHelper(KVController* controller, KVHandler* facade, KVDevice* device,
                                             quint8 registerId, PriorityTypes priority)
    : KVIntegerRegisterHelper(controller, facade, device, registerId, priority)
{
}

void KVUInt8RegisterHelper::onRegisterRead(const QByteArray& data)
{
    // setValue stores the byte and emits both the raw and the scaled signals.
    setValue(KVHandler::GetInt8(data, 0));
}

QByteArray KVUInt8RegisterHelper::getData(int value)
{
    // getData takes the raw register integer without scale; writeRegister writes it as given,
    // while slotWriteValue divides by scale first.
    return littleEndianBytes(static_cast<quint32>(value), 1);
}

void KVUInt8RegisterHelper::slotWriteValue(double value)
{
    writeScaled(value, 1);
}

// ---- KVUInt16RegisterHelper ------------------------------------------------------------------

KVUInt16RegisterHelper::KVUInt16RegisterHelper(KVRegister* reg, bool deleteWithRegister)
    : KVIntegerRegisterHelper(reg, deleteWithRegister)
{
}

KVUInt16RegisterHelper::KVUInt16RegisterHelper(KVController* controller, KVHandler* facade, KVDevice* device,
                                               quint8 registerId, PriorityTypes priority)
    : KVIntegerRegisterHelper(controller, facade, device, registerId, priority)
{
}

// Same path as the 8-bit helper, reading two bytes instead of one.
void KVUInt16RegisterHelper::onRegisterRead(const QByteArray& data)
{
    setValue(KVHandler::GetInt16(data, 0));
}

QByteArray KVUInt16RegisterHelper::getData(int value)
{
    // A negative int wraps through the unsigned cast, and only its low two bytes are passed on: -1
    // becomes 0xFFFF.
    return littleEndianBytes(static_cast<quint32>(value), 2);
}

void KVUInt16RegisterHelper::slotWriteValue(double value)
{
    writeScaled(value, 2);
}

// ---- KVUInt32RegisterHelper ------------------------------------------------------------------

KVUInt32RegisterHelper::KVUInt32RegisterHelper(KVRegister* reg, bool deleteWithRegister)
    : KVIntegerRegisterHelper(reg, deleteWithRegister)
{
}

KVUInt32RegisterHelper::KVUInt32RegisterHelper(KVController* controller, KVHandler* facade, KVDevice* device,
                                               quint8 registerId, PriorityTypes priority)
    : KVIntegerRegisterHelper(controller, facade, device, registerId, priority)
{
}

void KVUInt32RegisterHelper::onRegisterRead(const QByteArray& data)
{
    // The 32 bits are kept as they are in the signed value.
    setValue(static_cast<qint32>(KVHandler::GetInt32(data, 0)));
}

QByteArray KVUInt32RegisterHelper::getData(int value)
{
    // Both signed and unsigned ints keep all 32 bits: -1 and 0xFFFFFFFF give the same four bytes.
    return littleEndianBytes(static_cast<quint32>(value), 4);
}

void KVUInt32RegisterHelper::slotWriteValue(double value)
{
    // For width 4, quotients up to just under 2^32 are written unchanged; 2^32 itself wraps to 0.
    writeScaled(value, 4);
}

// ---- KVFloatRegisterHelper -------------------------------------------------------------------

KVFloatRegisterHelper::KVFloatRegisterHelper(KVRegister* reg, bool deleteWithRegister)
    : KVRegisterHelper(reg, deleteWithRegister)
{
}

KVFloatRegisterHelper::KVFloatRegisterHelper(KVController* controller, KVHandler* facade, KVDevice* device,
                                             quint8 registerId, PriorityTypes priority)
    : KVRegisterHelper(controller, facade, device, registerId, priority)
{
}

void KVFloatRegisterHelper::onRegisterRead(const QByteArray& data)
{
    valuePending = false;
    // valuePending is cleared before the emit so that receivers see the value as present. This
    // helper does not clear firstReadPending here; the base slot does that after this call
    // returns.
    value = double(KVHandler::GetFloat32(data, 0));
    emit signalOnNewValue(value);
}

void KVFloatRegisterHelper::slotWriteValue(double value)
{
    KVRegister* reg = m_register.data();
    if (!reg)
        return;
    // Narrowing a double beyond the range of a single has no defined result.
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max())) {
        qDebug().nospace() << "Register 0x" << qPrintable(QString::number(reg->registerId(), 16).toUpper())
                           << ": value " << value << " not written";
        return;
    }
    QByteArray data;
    KVHandler::SetFloat32(data, static_cast<float>(value), 0);
    // Like the integer helpers' queued path, the result of setWriteContent is not passed back to
    // the caller.
    reg->setWriteContent(data, RegWritePlain, 0);
}

// ---- KVStringRegisterHelper ------------------------------------------------------------------

KVStringRegisterHelper::KVStringRegisterHelper(KVRegister* reg, bool deleteWithRegister)
    : KVRegisterHelper(reg, deleteWithRegister)
{
}

KVStringRegisterHelper::KVStringRegisterHelper(KVController* controller, KVHandler* facade, KVDevice* device,
                                               quint8 registerId, PriorityTypes priority)
    : KVRegisterHelper(controller, facade, device, registerId, priority)
{
}

// Unlike the number helpers, the text helper keeps no last value and has no write slot: each read
// only produces the signal.
void KVStringRegisterHelper::onRegisterRead(const QByteArray& data)
{
    // The whole register is one Latin-1 text field.
    emit signalOnNewValue(KVHandler::GetAsciiString(data, 0, -1));
}
