#pragma once

#include "dhextension.h"

// The extension of the recording plug-in. It writes what happens to it (created, started,
// each main-loop turn, ready, destroyed) as lines "<event> <name> <where>" into a list the test
// reads from the application object, and keeps a count of live instances there. <where> is
// "<port>@<address>" for a device item, "<port>" for a port item, "main" for a main item and
// "tool" without an item.
//
// The extension reports ready after a number of turns the test chooses (application property
// "recReadyAfterTurns", default 1); names listed in "recNeverReady" never report ready.
class RecPluginExt : public DHExtension
{
    Q_OBJECT

public:
    RecPluginExt(const DHExtensionId& descriptor, MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                 KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler, DHDataItem* dataItem,
                 QObject* parent);
    ~RecPluginExt() override;

    DHExtensionId extGetExtensionId() override;
    void extItemCurrent(tChains chain, DHDataItem* sourceItem, DHDataItem::ExtCurrentFlags& flags) override;

public slots:
    void extMainLoop() override;

private:
    void record(const QString& event) const;

    DHExtensionId descriptor;
    QString where;
    int turns = 0;
};
