#pragma once

// The contract between the device-handling library and every product plug-in. A plug-in's root
// object derives from QObject and from MarvoPluginInterface and declares the interface with
// Q_INTERFACES(MarvoPluginInterface) and Q_PLUGIN_METADATA(IID MarvoPluginInterface_iid).

#include "dhdataitem.h"
#include "dhextension.h"
#include "dhextensionid.h"
#include "dhextsynchronizer.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtPlugin>

class DeviceHandler;
class KVController;
class KVHandler;
class MainControlPanel;
class MarvoMainWindow;

#define MarvoPluginInterface_iid "com.orvane.Marvo.PluginInterface/1.0"

class MarvoPluginInterface
{
public:
    virtual ~MarvoPluginInterface() {}

    // The plug-in's descriptors, built afresh on each call in a fixed order.
    virtual QList<DHExtensionId> extensionIds() = 0;
    // A new extension for the descriptor whose current identifier is id, or null. The caller
    // owns the result.
    virtual DHExtension* createExtension(QString id, MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                                         KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler,
                                         DHDataItem* dataItem, QObject* parent) = 0;
    // The text of the plug-in's "ReleaseNotes.txt" resource.
    virtual QString releaseNotes() = 0;
};

Q_DECLARE_INTERFACE(MarvoPluginInterface, MarvoPluginInterface_iid)
