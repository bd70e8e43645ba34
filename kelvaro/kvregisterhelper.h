#pragma once

#include "kelvaro_global.h"
#include "kvtypes.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class KVController;
class KVDevice;
class KVHandler;
class KVRegister;

// Typed views of one register.
//
// A helper watches the reads of one register, decodes every successful read into a number or a
// text and emits it, and turns a value coming from a widget back into register bytes and a
// queued (or, for the integer helpers, blocking) write. Helpers have no parent and live in the
// thread that creates them, normally the GUI thread; the register lives in its port thread and
// its reads reach the helper queued.
//
// The register is held through a guarded pointer: once it is destroyed the helper decodes
// nothing more, queues nothing and its blocking calls fail.
class KELVARO_EXPORT KVRegisterHelper : public QObject
{
    Q_OBJECT

public:
    // A parameter set as read from a parameter-set register: the unit code (byte 0) and the
    // 16-bit little-endian unsigned values at byte offsets 2, 4, 6 and 8 (word1 to word4),
    // each passed through converParameterSetValue.
    struct ParameterSet {
        int unit = 0;
        double word4 = 0.0;
        double word3 = 0.0;
        double word1 = 0.0;
        double word2 = 0.0;
    };

    // Over an existing register. With deleteWithRegister the helper is deleted (deferred) when
    // the register is destroyed. No controller and no facade: the blocking calls fail.
    KVRegisterHelper(KVRegister* reg, bool deleteWithRegister);
    // Creates (or finds) the register on the device through the facade; the register is polled
    // continuously. Controller and facade are kept for the blocking calls.
    KVRegisterHelper(KVController* controller, KVHandler* facade, KVDevice* device, quint8 registerId,
                     PriorityTypes priority);
    ~KVRegisterHelper() override;

    // Watches reg from now on (and stops watching the register watched before), marks the
    // helper as not yet read, forgets controller and facade and asks the register for one read.
    void setRegister(KVRegister* reg);

    KVRegister* getRegister() const;     // null once the register is gone
    KVController* getController() const; // null when not kept or gone
    KVHandler* getFacade() const;        // null when not kept or gone

    // Reads a parameter set with the facade's blocking register read, on the device of the
    // helper's register. registerId 0 means the helper's register id + 0x30; null controller or
    // facade arguments mean the ones the helper keeps. Without a controller, a facade or a
    // register, nothing is read and the result is RegGetNacked. `set` is filled only on
    // RegGetSuccessful. Blocks the calling thread; never call it from a port thread.
    RegGetStatusTypes readParameterSet(ParameterSet& set, KVController* controller = nullptr,
                                       KVHandler* facade = nullptr, quint8 registerId = 0);

    // Decodes one successful, non-empty read.
    virtual void onRegisterRead(const QByteArray& data) = 0;
    // One parameter-set value as a number; here the value itself.
    virtual double converParameterSetValue(int value);

    // True until the first successful read has been decoded.
    bool firstReadPending = true;

signals:
    void signalOnChange();

public slots:
    // Decodes a read of the watched register when its status is RegGetSuccessful and it carries
    // data, then emits signalOnChange(); every other read is ignored.
    void slotOnRegisterRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                            QByteArray readData, quint32 readIndex, bool requested);

protected:
    QPointer<KVController> m_controller;
    QPointer<KVHandler> m_facade;
    QPointer<KVRegister> m_register;

private:
    QMetaObject::Connection m_readConnection;
};

// Integer register view with a scale factor: signalOnNewFloatValue carries value x scale, and
// slotWriteValue divides by it.
class KELVARO_EXPORT KVIntegerRegisterHelper : public KVRegisterHelper
{
    Q_OBJECT

public:
    KVIntegerRegisterHelper(KVRegister* reg, bool deleteWithRegister);
    KVIntegerRegisterHelper(KVController* controller, KVHandler* facade, KVDevice* device,
                            quint8 registerId, PriorityTypes priority);

    double converParameterSetValue(int value) override;
    // The register bytes of a value.
    virtual QByteArray getData(int value) = 0;

    // Writes getData(value). Blocking: through the facade's blocking register write, true only
    // when it succeeded (false without controller, facade or register); never call it from a
    // port thread. Queued: true when the register's write queue took the bytes.
    bool writeRegister(int value, bool blocking);

    int value = 0;      // last decoded value
    double scale = 1.0; // factor from the register's integer to the value shown
    // The same fields under the names some plug-ins read them by.
    double& scaleFactor = scale;

signals:
    void signalOnNewValue(int value);
    void signalOnNewFloatValue(double value);

protected:
    // Stores v, then emits signalOnNewValue(v) and signalOnNewFloatValue(v x scale).
    void setValue(int v);
    // Queues the low `width` bytes (1, 2 or 4) of value / scale, truncated toward zero, as a
    // plain write. A value beyond the range of the register wraps (only its low bytes are
    // written); a quotient that is not a finite number is not written at all.
    void writeScaled(double value, int width);
};

// One unsigned byte at offset 0.
class KELVARO_EXPORT KVUInt8RegisterHelper : public KVIntegerRegisterHelper
{
    Q_OBJECT

public:
    KVUInt8RegisterHelper(KVRegister* reg, bool deleteWithRegister);
    KVUInt8RegisterHelper(KVController* controller, KVHandler* facade, KVDevice* device, quint8 registerId,
                          PriorityTypes priority);

    void onRegisterRead(const QByteArray& data) override;
    QByteArray getData(int value) override;

public slots:
    void slotWriteValue(double value);
};

// An unsigned little-endian 16-bit value at offset 0.
class KELVARO_EXPORT KVUInt16RegisterHelper : public KVIntegerRegisterHelper
{
    Q_OBJECT

public:
    KVUInt16RegisterHelper(KVRegister* reg, bool deleteWithRegister);
    KVUInt16RegisterHelper(KVController* controller, KVHandler* facade, KVDevice* device, quint8 registerId,
                           PriorityTypes priority);

    void onRegisterRead(const QByteArray& data) override;
    QByteArray getData(int value) override;

public slots:
    void slotWriteValue(double value);
};

// A little-endian 32-bit value at offset 0, kept in the signed value: register values of 2^31
// and above appear negative, also in the scaled value.
class KELVARO_EXPORT KVUInt32RegisterHelper : public KVIntegerRegisterHelper
{
    Q_OBJECT

public:
    KVUInt32RegisterHelper(KVRegister* reg, bool deleteWithRegister);
    KVUInt32RegisterHelper(KVController* controller, KVHandler* facade, KVDevice* device, quint8 registerId,
                           PriorityTypes priority);

    void onRegisterRead(const QByteArray& data) override;
    QByteArray getData(int value) override;

public slots:
    void slotWriteValue(double value);
};

// A little-endian IEEE single at offset 0, without scale.
class KELVARO_EXPORT KVFloatRegisterHelper : public KVRegisterHelper
{
    Q_OBJECT

public:
    KVFloatRegisterHelper(KVRegister* reg, bool deleteWithRegister);
    KVFloatRegisterHelper(KVController* controller, KVHandler* facade, KVDevice* device, quint8 registerId,
                          PriorityTypes priority);

    void onRegisterRead(const QByteArray& data) override;

    bool valuePending = true; // true until the first successful read
    double value = 0.0;       // last decoded value
    // The same field under the name some plug-ins read it by.
    bool& noValue = valuePending;

signals:
    void signalOnNewValue(double value);

public slots:
    // Queues the value as a single-precision float (plain write). A value that is not finite or
    // does not fit a single is not written.
    void slotWriteValue(double value);
};

// The register's bytes as text, from offset 0 up to the first zero byte, in the device code page.
class KELVARO_EXPORT KVStringRegisterHelper : public KVRegisterHelper
{
    Q_OBJECT

public:
    KVStringRegisterHelper(KVRegister* reg, bool deleteWithRegister);
    KVStringRegisterHelper(KVController* controller, KVHandler* facade, KVDevice* device, quint8 registerId,
                           PriorityTypes priority);

    void onRegisterRead(const QByteArray& data) override;

signals:
    void signalOnNewValue(const QString& string);
};
