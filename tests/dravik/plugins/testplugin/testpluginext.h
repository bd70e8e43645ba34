/*
 * Declares the extension TestPluginLib creates. It is a DHExtension built from one descriptor,
 * whose overrides answer its identity from that stored copy and ignore current-item changes and
 * main-loop turns.
 */
#pragma once

#include "dhextension.h"

// The extension the test plug-in creates: it only reports its descriptor.
class TestPluginExt : public DHExtension
{
    Q_OBJECT

public:
    TestPluginExt(const DHExtensionId& descriptor, MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                  KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler, DHDataItem* dataItem,
                  QObject* parent);

    DHExtensionId extGetExtensionId() override;
    void extItemCurrent(tChains chain, DHDataItem* sourceItem, DHDataItem::ExtCurrentFlags& flags) override;

public slots:
    void extMainLoop() override;

private:
    DHExtensionId descriptor;
};
