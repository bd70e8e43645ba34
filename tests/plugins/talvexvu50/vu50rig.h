#pragma once

// A VU-50 laser on the simulator, reached through the bus library on one port, with the device
// tree items the extension expects. The extension itself is made by the test (through the
// plug-in or directly), so both kinds of test share the set-up.

#include "controllerfixture.h"
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhextension.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "simbus.h"
#include "simconfig.h"
#include "simdevice.h"
#include "simframerecord.h"

#include <QHash>
#include <QMap>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>

struct VU50Rig
{
    static constexpr quint8 MainBoard = 1;
    static constexpr quint8 Ethernet = 2;
    static constexpr quint8 Booster = 3;
    static constexpr quint8 Seed = 4;
    static constexpr quint8 Monitor = 5;
    static constexpr quint8 PulsePicker = 6;
    static constexpr quint8 Harmonics = 7;

    std::unique_ptr<ControllerFixture> fx;
    QString port;
    KVController* controller = nullptr;
    DeviceHandlerData* tree = nullptr;
    QMap<quint8, DeviceData*> items;

    ~VU50Rig() { stop(); }

    // Loads the laser's device set, lets `adjust` change it, opens the port (a serial port
    // unless tcp) with the set's devices entered as its predefined devices, as the program's
    // simulator session enters them, and waits for every device to reach mode 3.
    bool start(const std::function<void(SimBus*)>& adjust = {}, bool tcp = false, int portTimeoutMs = 50)
    {
        fx.reset(new ControllerFixture);
        QString error;
        if (!SimConfig::loadFile(QStringLiteral(VU50_SIM_CONFIG), fx->bus(), &error)) {
            qWarning() << error;
            return false;
        }
        fx->bus()->setFrameRecordCapacity(0);
        if (adjust)
            adjust(fx->bus());
        port = tcp ? fx->addTcpPort(portTimeoutMs, QStringLiteral("VU50")) : fx->addPtyPort(portTimeoutMs);
        if (port.isEmpty())
            return false;
        // Not left to the bus scan: it counts an address as empty when both its queries go
        // unanswered for the response time-out, as they do when a loaded machine holds the
        // simulator up for longer. A time-out while a device is analysed only has the port
        // analyse it again.
        const QList<QSharedPointer<SimDevice>> devices = fx->bus()->devices();
        for (const auto& d : devices)
            fx->handler()->addPreDefinedDevice(port, d->address(), d->moduleType());
        fx->openAll({port}, true, true);
        for (const auto& d : devices) {
            if (!fx->waitForDevice(port, d->address(), DevModeNormal, HALVIO_TEST_WAIT_MS))
                return false;
        }
        controller = fx->handler()->ControllerGet(port);
        if (!controller)
            return false;
        tree = new DeviceHandlerData(nullptr, fx->handler(), nullptr, nullptr);
        tree->createControllerData(port);
        for (const auto& d : devices) {
            DeviceData* item = tree->createDeviceData(port, d->address(), d->moduleType());
            item->attachKVDevice(fx->handler()->deviceGet(controller, d->address()));
            items.insert(d->address(), item);
        }
        return true;
    }

    void stop()
    {
        delete tree;
        tree = nullptr;
        items.clear();
        fx.reset();
        controller = nullptr;
    }

    KVDevice* device(quint8 address) const { return fx->handler()->deviceGet(controller, address); }
    QSharedPointer<SimDevice> sim(quint8 address) const { return fx->bus()->device(address); }

    // The writes the simulator received since frame `from`, one line each:
    // "<address> <register hex> <data hex>".
    QStringList writes(int from = 0, quint8 address = 0) const { return writeLines(from, address, false); }
    int frameCount() const { return fx->bus()->frameCount(); }

    // Sends a device's mode change as the bus library would report it.
    static void reportMode(KVDevice* device, DevModes from, DevModes to)
    {
        emit device->sigDeviceModeChanged(device, from, to, DevErrNone);
    }

    // As writes(), with a write that repeats the one before it to its register (same data)
    // counted once: the port sends a write again when its acknowledgement comes after the port's
    // time-out, as it does on a busy machine.
    QStringList writesOnce(int from = 0, quint8 address = 0) const { return writeLines(from, address, true); }

    // The extension's message lines without their time stamps, less those of reads the link lost
    // (a time-out, a garbled or misplaced answer): on a loaded machine the simulator can answer
    // after the port's time-out, and the turn that read fails is simply tried again.
    static QStringList messagesBesideLinkFaults(const DHExtension* ext)
    {
        static const char* const linkFaults[] = {" - Register read had timeout", " - Register read had CRC error",
                                                 " - Register read had communication error",
                                                 " - Register read emergency timeout"};
        QStringList out;
        for (const QString& line : ext->extGetMessages()) {
            const QString text = line.mid(9); // after "hh:mm:ss "
            if (std::none_of(std::begin(linkFaults), std::end(linkFaults),
                             [&text](const char* fault) { return text.endsWith(QLatin1String(fault)); }))
                out << text;
        }
        return out;
    }

private:
    QStringList writeLines(int from, quint8 address, bool once) const
    {
        QStringList out;
        QHash<int, QByteArray> last; // by destination and register
        const QList<SimFrameRecord> frames = fx->bus()->framesSince(from);
        for (const SimFrameRecord& f : frames) {
            if (f.type != 5 || (address != 0 && f.destination != address))
                continue;
            const int key = f.destination << 8 | f.registerId;
            if (once && last.contains(key) && last.value(key) == f.data)
                continue;
            last.insert(key, f.data);
            out << QStringLiteral("%1 %2 %3")
                       .arg(f.destination)
                       .arg(f.registerId, 2, 16, QLatin1Char('0'))
                       .arg(QString::fromLatin1(f.data.toHex()));
        }
        return out;
    }
};
