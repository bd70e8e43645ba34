#pragma once

// A Lisarn filter module (alone or inside the combined laser system) on the simulator, reached
// through the real bus library, with the device tree items the framework would make for it.

#include "controllerfixture.h"
#include "converter.h"
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "indicator.h"
#include "kvhandler.h"
#include "simbus.h"
#include "simconfig.h"
#include "simdevice.h"
#include "simframe.h"
#include "simframerecord.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTest>
#include <QVector>

#include <memory>

class LisarnSystemFixture
{
public:
    enum Transport { Pty, Tcp };

    // Once per test program: test-mode folders, and the argument types that spies record.
    static void prepareTestProgram()
    {
        QStandardPaths::setTestModeEnabled(true);
        qRegisterMetaType<Indicator::Color>("Indicator::Color");
        qRegisterMetaType<Converter::pwrType>("Converter::pwrType");
        qRegisterMetaType<QVector<QPointF>>("QVector<QPointF>");
    }

    // Forgets every setting of the test program, so that the next case starts without any.
    static void clearSettings()
    {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                           QCoreApplication::applicationName());
        settings.clear();
    }

    // Loads the simulator configuration; devices maps each address to its module type, in the
    // order their tree items are made.
    bool load(const QString& configFile, quint8 scanFirst, quint8 scanLast)
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
        QCoreApplication::setApplicationName(QStringLiteral("Halvio"));
        fx.reset(new ControllerFixture);
        fx->scanOnly(scanFirst, scanLast);
        QString error;
        if (!SimConfig::loadFile(configFile, fx->bus(), &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        fx->bus()->setFrameRecordCapacity(0);
        return true;
    }

    // Opens the port and waits until every listed device is in Normal mode; then makes the tree.
    bool open(const QMap<quint8, quint16>& devices, Transport transport = Pty)
    {
        port = transport == Pty ? fx->addPtyPort(50) : fx->addTcpPort(50);
        if (port.isEmpty())
            return false;
        // The listed devices are entered as the port's predefined devices, as the program's
        // simulator session enters them: the bus scan counts an address as empty when both its
        // queries go unanswered for the short response time-out, as they may on a busy machine.
        for (auto it = devices.cbegin(); it != devices.cend(); ++it)
            fx->handler()->addPreDefinedDevice(port, it.key(), it.value());
        fx->openAll({port});
        for (auto it = devices.cbegin(); it != devices.cend(); ++it)
            if (!fx->waitForDevice(port, it.key(), DevModeNormal, 10000))
                return false;
        controller = fx->handler()->ControllerGet(port);
        tree.reset(new DeviceHandlerData(nullptr, fx->handler(), nullptr, nullptr));
        for (auto it = devices.cbegin(); it != devices.cend(); ++it)
            items.insert(it.key(), tree->createDeviceData(port, it.key(), it.value()));
        return controller != nullptr;
    }

    SimDevice* sim(quint8 address) const { return fx->bus()->device(address).data(); }

    // Frames of one type to one address and register since the mark.
    QList<SimFrameRecord> frames(quint8 address, quint8 type, int regId = -1) const
    {
        QList<SimFrameRecord> result;
        for (const SimFrameRecord& f : fx->bus()->framesSince(mark)) {
            if (f.destination == address && f.type == type && (regId < 0 || f.registerId == regId))
                result.append(f);
        }
        return result;
    }
    QList<quint8> readIds(quint8 address) const
    {
        QList<quint8> ids;
        for (const SimFrameRecord& f : frames(address, SimMsg::Read))
            ids.append(f.registerId);
        return ids;
    }
    QList<QByteArray> writes(quint8 address, quint8 regId) const
    {
        QList<QByteArray> data;
        for (const SimFrameRecord& f : fx->bus()->framesSince(mark))
            if (f.destination == address && f.registerId == regId && f.type >= SimMsg::Write
                && f.type != SimMsg::Data)
                data.append(f.data);
        return data;
    }
    void setMark() { mark = fx->bus()->frameCount(); }

    void close()
    {
        tree.reset();
        items.clear();
        fx.reset();
    }

    std::unique_ptr<ControllerFixture> fx;
    std::unique_ptr<DeviceHandlerData> tree;
    QMap<quint8, DeviceData*> items;
    QString port;
    KVController* controller = nullptr;
    int mark = 0;
};
