#pragma once

// Base of every plug-in's device logic. The constructor, destructor, start, stop, the
// main-loop tick and the message list are inline: every plug-in compiles its own identical
// copy; the library exports the class with its meta-object and signals.

#include "dhdataitem.h"
#include "dhextensionid.h"
#include "dravik_global.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariant>

class DeviceHandler;
class KVController;
class KVHandler;
class MainControlPanel;
class MarvoMainWindow;
class QAction;
class QMenu;
class QWidget;

class DRAVIK_EXPORT DHExtension : public QObject
{
    Q_OBJECT

public:
    static constexpr int MainLoopIntervalMs = 500;
    static constexpr int MaxMessages = 20;

    DHExtension(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                KVController* controller, DeviceHandler* deviceHandler, DHDataItem* dataItem,
                QObject* parent)
        : QObject(parent)
        , extMainWindow(mainWindow)
        , extControlPanel(controlPanel)
        , extKVHandler(handler)
        , extKVController(controller)
        , extDeviceHandler(deviceHandler)
        , extDataItem(dataItem)
        , extMainLoopTimer(new QTimer(this))
    {
        extMainLoopTimer->setSingleShot(true);
        extMainLoopTimer->setInterval(MainLoopIntervalMs);
        if (dataItem)
            connect(this, &DHExtension::sigExtColumnDataChanged, dataItem, &DHDataItem::sigDataChanged);
        connect(extMainLoopTimer, &QTimer::timeout, this, &DHExtension::priExtMainloopHandling);
        // The first turn runs when the event loop next gets control, never inside extStart.
        connect(this, &DHExtension::sigExtStarted, this, &DHExtension::priExtMainloopHandling,
                Qt::QueuedConnection);
    }

    ~DHExtension() override {}

    // The extension's own descriptor.
    virtual DHExtensionId extGetExtensionId() = 0;
    virtual bool extIsReady() { return extReady; }
    // The entry of the Tools menu, if the extension has one.
    virtual QAction* extToolAction() { return nullptr; }
    // The emission panel of product extensions.
    virtual QWidget* extRemoteControl() { return nullptr; }
    virtual void* extReserved() { return nullptr; }
    // A row of the device tree became current; an extension that shows its view sets the
    // matching flag.
    virtual void extItemCurrent(tChains chain, DHDataItem* sourceItem, DHDataItem::ExtCurrentFlags& flags) = 0;
    virtual void extColumnContextMenu(tChains chain, DHDataItem* item, QWidget* widget, int columnId, QMenu* menu)
    {
        Q_UNUSED(chain) Q_UNUSED(item) Q_UNUSED(widget) Q_UNUSED(columnId) Q_UNUSED(menu)
    }
    virtual bool extColumnToolTip(tChains chain, DHDataItem* item, QWidget* widget, int columnId, QString& toolTip)
    {
        Q_UNUSED(chain) Q_UNUSED(item) Q_UNUSED(widget) Q_UNUSED(columnId) Q_UNUSED(toolTip)
        return false;
    }
    // Cell values of the extension's own columns (ids above 99).
    virtual QVariant extColumnData(int columnId, int role)
    {
        Q_UNUSED(columnId) Q_UNUSED(role)
        return QVariant();
    }

    // Appends a time-stamped message; the list keeps the newest MaxMessages lines.
    void extAddMessage(const QString& text)
    {
        extMessages.append(QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss"))
                           + QLatin1Char(' ') + text);
        if (extMessages.size() > MaxMessages)
            extMessages.removeFirst();
    }
    QStringList extGetMessages() const { return extMessages; }

    // Settings groups of an extension and of its synchroniser in the application's settings.
    static QString extSettingsGroup(const QString& extensionId)
    {
        return QStringLiteral("Extensions/") + extensionId;
    }

    MarvoMainWindow* extMainWindow;
    MainControlPanel* extControlPanel;
    KVHandler* extKVHandler;
    KVController* extKVController;
    DeviceHandler* extDeviceHandler;
    DHDataItem* extDataItem;
    QPointer<QWidget> extMainControl;
    QPointer<QWidget> extChildControl;
    bool extStarted = false;
    bool extReady = false;
    QTimer* extMainLoopTimer;
    QStringList extMessages;

public slots:
    void extStart()
    {
        if (extStarted)
            return;
        extStarted = true;
        emit sigExtStarted();
    }
    // Clears both flags; the next pending tick reports sigExtStopped.
    void extStop()
    {
        extStarted = false;
        extReady = false;
    }
    // One turn of the extension's work.
    virtual void extMainLoop() = 0;

signals:
    void sigExtStarted();
    void sigExtStopped();
    void sigExtReadyChanged(bool ready);
    void sigExtColumnDataChanged(DHDataItem* item, int columnId);
    void sigExtToolTipChanged(tChains chain, DHDataItem* sourceItem, int column);

protected slots:
    // The tick: a started extension runs one turn and re-arms the single shot, counted from
    // the end of the turn; the first tick after extStop reports the stop instead.
    void priExtMainloopHandling()
    {
        if (extStarted) {
            extMainLoop();
            extMainLoopTimer->start();
        } else {
            emit sigExtStopped();
        }
    }
};
