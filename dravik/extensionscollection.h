#pragma once

#include "dhextensionid.h"
#include "dravik_global.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class DeviceHandler;
class DHDataItem;
class DHExtension;
class KVController;
class KVHandler;
class MainControlPanel;
class MarvoMainWindow;
class QSettings;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The catalogue of extensions: loads every plug-in of the plug-in folders once, keeps their
// descriptors under their identifiers, creates extensions through the owning plug-in and moves
// the settings of extensions whose identifier was computed the former way.
class DRAVIK_EXPORT ExtensionsCollection : public QObject
{
    Q_OBJECT

public:
    // A settings group with its keys and subgroups, read and written recursively.
    struct tRegGroupKeys
    {
        QString groupName;
        QMap<QString, tRegGroupKeys> subGroups;
        QMap<QString, QVariant> keyValues;
    };

    ExtensionsCollection(MarvoMainWindow* mainWindow, const QStringList& pluginFolders, QObject* parent);
    ~ExtensionsCollection() override;

    // The folders the main program scans, in order: the program's "Plugins" folder, then the
    // one in the user's per-application data folder.
    static QStringList defaultPluginFolders();

    // Clears the catalogue and scans all folders again; loaded plug-ins stay loaded.
    void refreshCollection();

    // With a null parent, every top-level descriptor of those types in ascending identifier
    // order; with a parent, its children of those types in their order.
    QList<DHExtensionId> GetExtensionIds(const QList<tExtType>& types, DHExtensionId* parent) const;
    // The identifier of the first descriptor (ascending identifier order) of that type that
    // accepts the device; type 0 considers every type. Empty when none does.
    QString GetExtensionId(tExtType type, quint16 deviceType, quint8 sysType, quint8 address, quint16 fwVersion) const;
    // The descriptor itself or its first descendant (depth first) with that identifier; an
    // empty descriptor when there is none.
    DHExtensionId findExtensionId(const QString& id, const DHExtensionId& descriptor) const;
    // A new extension created by the plug-in that offers id, or null.
    DHExtension* GetExtension(const QString& id, MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                              KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler,
                              DHDataItem* dataItem, QObject* parent);
    // The tree of plug-ins and their descriptors for the extensions overview; owned by the caller.
    QTreeWidget* GetExtensionTreeWidget(QWidget* parent);

    QString extTypeName(const DHExtensionId& descriptor) const;
    static QString extTypeCode(int type);
    void showExtIds(const DHExtensionId& descriptor, int indent);

    // Where a descriptor's plug-in was loaded from; empty when the identifier is unknown.
    QString pluginFile(const QString& id) const;
    QString pluginReleaseNote(const QString& id) const;

protected:
    void fillTreeWidgetItem(QTreeWidgetItem* parentItem, const DHExtensionId& descriptor);
    QTreeWidgetItem* buildWidgetItem(const DHExtensionId& descriptor);
    static QString deviceEntryText(const DevTypeEntry& entry);

    void readSettings(QSettings* settings, tRegGroupKeys* group);
    void writeSettings(QSettings* settings, tRegGroupKeys* group);

    MarvoMainWindow* mainWindow;
    QStringList pluginFolders;
    QMap<QString, DHExtensionId> descriptors;
    QMap<QString, QString> pluginFiles;
    QMap<QString, QString> pluginReleaseNotes;

private:
    void scanFolder(const QString& folder, QSettings* settings, int* pluginsFound);
    void migrateSettings(QSettings* settings, const DHExtensionId& descriptor);
    void writeAppLog(const QString& line);
};
