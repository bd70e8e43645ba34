/*
 * Builds a catalogue of extension descriptors by loading each plug-in library found in a list of
 * folders. It answers lookups from that catalogue, creates extensions and renders an overview
 * tree. The constructor runs refreshCollection, which clears the three maps and calls scanFolder
 * for each folder. scanFolder loads each qualifying plug-in and records each top-level descriptor
 * under its new-style identifier, together with the plug-in path and release notes; it then logs
 * the descriptor and moves its settings from the old identifier. The three maps share their keys,
 * so pluginFile, pluginReleaseNote and GetExtension only answer for identifiers recorded by the
 * last scan. GetExtension reloads the recorded path to reach the plug-in instance.
 */
#include "extensionscollection.h"

#include "applog.h"
#include "dhextlogging.h"
#include "dhsettings.h"
#include "kvappdatafolder.h"
#include "kvhandler.h"
#include "marvoplugininterface.h"

#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace {

// These are top-level settings groups. migrateSettings moves per-extension subgroups under
// kExtensionsGroup and only deletes those under kSynchronizersGroup.
const QLatin1String kExtensionsGroup("Extensions");
const QLatin1String kSynchronizersGroup("Synchronizers");

} // namespace

ExtensionsCollection::ExtensionsCollection(MarvoMainWindow* mainWindow, const QStringList& pluginFolders, QObject* parent)
    : QObject(parent)
    , mainWindow(mainWindow)
    , pluginFolders(pluginFolders)
{
    // The catalogue is filled once on construction; later rescans go through refreshCollection.
    refreshCollection();
}

ExtensionsCollection::~ExtensionsCollection() = default;

QStringList ExtensionsCollection::defaultPluginFolders()
{
    // The program folder comes first, so its plug-ins are scanned first. Because a later insert
    // under the same identifier overwrites the earlier one in the maps, a plug-in in the user
    // folder wins when both offer an identifier.
    const QString userFolder = KVAppDataFolder::applicationSubFolder(QString(), false);
    return {QCoreApplication::applicationDirPath() + QStringLiteral("/Plugins"),
            QDir(userFolder).absolutePath() + QStringLiteral("/Plugins")};
}

void ExtensionsCollection::writeAppLog(const QString& line)
{
    _AppLog::GetInstance()->WriteLogLine(line);
}

void ExtensionsCollection::refreshCollection()
{
    // One settings object serves all migrations of this scan; it is handed down through scanFolder
    // to migrateSettings.
    DHSettings settings;

    writeAppLog(tr("Loading plugins from: %1").arg(pluginFolders.join(QStringLiteral(", "))));
    qCDebug(lcDhExtensions) << "Loading plugins from:" << pluginFolders;

    // The three maps are cleared together so they keep the same key set. Without this, descriptors
    // from an earlier scan would survive after their plug-in file was removed.
    descriptors.clear();
    pluginFiles.clear();
    pluginReleaseNotes.clear();

    // Counts accepted plug-in files, not descriptors, so a plug-in offering no descriptors still
    // counts.
    int pluginsFound = 0;
    for (const QString& folder : qAsConst(pluginFolders))
        scanFolder(folder, &settings, &pluginsFound);

    if (pluginsFound == 0)
        writeAppLog(tr("No plugins found!"));
}

void ExtensionsCollection::scanFolder(const QString& folder, QSettings* settings, int* pluginsFound)
{
    const QDir dir(folder);
    // A missing folder is skipped without a log line, so a folder in the list need not exist.
    if (!dir.exists())
        return;

    // Files are sorted case-insensitively by name. This fixes the load order and with it which
    // file wins when two offer the same identifier.
    const QStringList files = dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& fileName : files) {
        const QString path = folder + QLatin1Char('/') + fileName;

        // Only libraries of this platform that declare our interface in their metadata are
        // loaded; the metadata is read without running any of the file's code.
        if (!QLibrary::isLibrary(path)) {
            writeAppLog(tr("Skipped %1: not a library").arg(path));
            continue;
        }
        QPluginLoader loader(path);
        // A library without plug-in metadata gives an empty IID here and is skipped with the same
        // message as a foreign plug-in.
        const QString iid = loader.metaData().value(QStringLiteral("IID")).toString();
        if (iid != QLatin1String(MarvoPluginInterface_iid)) {
            writeAppLog(tr("Skipped %1: not a plugin of this application").arg(path));
            continue;
        }
        // instance() loads the library and creates its root object; when that fails, errorString
        // carries the reason that is logged.
        QObject* instance = loader.instance();
        if (!instance) {
            writeAppLog(tr("Skipped %1: %2").arg(path, loader.errorString()));
            continue;
        }
        // The IID check looked at metadata only; this cast confirms that the created object
        // implements the interface.
        MarvoPluginInterface* plugin = qobject_cast<MarvoPluginInterface*>(instance);
        if (!plugin) {
            writeAppLog(tr("Skipped %1: not a plugin of this application").arg(path));
            continue;
        }

        ++*pluginsFound;
        writeAppLog(tr("Found %1").arg(path));
        qCDebug(lcDhExtensions) << "Found" << path;

        const QList<DHExtensionId> offered = plugin->extensionIds();
        for (const DHExtensionId& descriptor : offered) {
            // Descriptors are keyed by extensionId(1); extensionId(0) is used only for settings
            // migration. Only top-level descriptors enter the maps, and their children are reached
            // through them.
            const QString id = descriptor.extensionId(1);
            descriptors.insert(id, descriptor);
            pluginFiles.insert(id, path);
            // releaseNotes is asked once per descriptor, so every identifier of one plug-in
            // carries the same notes.
            pluginReleaseNotes.insert(id, plugin->releaseNotes());
            showExtIds(descriptor, 2);
            migrateSettings(settings, descriptor);
        }
        // The loader goes; the plug-in stays loaded for the life of the process.
    }
}

void ExtensionsCollection::migrateSettings(QSettings* settings, const DHExtensionId& descriptor)
{
    const QString oldId = descriptor.extensionId(0);
    const QString newId = descriptor.extensionId(1);
    // Nothing to migrate when both identifier forms agree.
    if (oldId == newId)
        return;

    settings->beginGroup(kExtensionsGroup);
    // childGroups is relative to the Extensions group opened above, so this tests whether
    // Extensions/oldId exists.
    if (settings->childGroups().contains(oldId)) {
        qCDebug(lcDhExtensions) << "Migrating registry settings for OldId" << oldId << "to" << newId;
        tRegGroupKeys group;
        group.groupName = oldId;
        // The whole subtree is read into memory first, then written under newId inside the same
        // Extensions group, and only then is the old group removed. Values already under newId are
        // overwritten key by key; other keys there stay.
        readSettings(settings, &group);
        group.groupName = newId;
        writeSettings(settings, &group);
        settings->remove(oldId);
    }
    settings->endGroup();

    // Synchroniser settings are not carried over.
    settings->beginGroup(kSynchronizersGroup);
    if (settings->childGroups().contains(oldId))
        settings->remove(oldId);
    settings->endGroup();
}

void ExtensionsCollection::readSettings(QSettings* settings, tRegGroupKeys* group)
{
    // The recursion mirrors the settings tree. Each call enters its own group, so childKeys and
    // childGroups are relative to it, and endGroup returns to the caller's level.
    settings->beginGroup(group->groupName);
    const QStringList keys = settings->childKeys();
    for (const QString& key : keys)
        group->keyValues.insert(key, settings->value(key, QVariant()));
    const QStringList subGroups = settings->childGroups();
    for (const QString& name : subGroups) {
        tRegGroupKeys subGroup;
        subGroup.groupName = name;
        readSettings(settings, &subGroup);
        group->subGroups.insert(name, subGroup);
    }
    settings->endGroup();
}

void ExtensionsCollection::writeSettings(QSettings* settings, tRegGroupKeys* group)
{
    settings->beginGroup(group->groupName);
    for (auto it = group->keyValues.constBegin(); it != group->keyValues.constEnd(); ++it)
        settings->setValue(it.key(), it.value());
    // Iterates non-const only because writeSettings takes a non-const pointer; the tree itself is
    // not changed.
    for (auto it = group->subGroups.begin(); it != group->subGroups.end(); ++it)
        writeSettings(settings, &it.value());
    settings->endGroup();
}

QList<DHExtensionId> ExtensionsCollection::GetExtensionIds(const QList<tExtType>& types, DHExtensionId* parent) const
{
    // With a parent, the catalogue is not consulted and type filtering is left to
    // extensionChildren.
    if (parent)
        return parent->extensionChildren(types);
    QList<DHExtensionId> result;
    // QMap iterates in key order, so the result is sorted by identifier.
    for (const DHExtensionId& descriptor : descriptors) {
        if (types.contains(tExtType(descriptor.type)))
            result.append(descriptor);
    }
    return result;
}

QString ExtensionsCollection::GetExtensionId(tExtType type, quint16 deviceType, quint8 sysType, quint8 address,
                                             quint16 fwVersion) const
{
    for (auto it = descriptors.constBegin(); it != descriptors.constEnd(); ++it) {
        // Type 0 accepts every descriptor type; any other type must match exactly. For example,
        // with type 0 and a device accepted by two descriptors, the identifier that sorts first is
        // returned.
        if (int(type) != 0 && it->type != int(type))
            continue;
        if (it->extensionMatches(deviceType, sysType, address, fwVersion))
            return it.key();
    }
    return QString();
}

DHExtensionId ExtensionsCollection::findExtensionId(const QString& id, const DHExtensionId& descriptor) const
{
    // The node is tested before its children, so a match higher up hides deeper ones with the same
    // identifier.
    if (descriptor.extensionId(1) == id)
        return descriptor;
    for (const DHExtensionId& child : descriptor.children) {
        const DHExtensionId found = findExtensionId(id, child);
        // Type 0 is the not-found mark, as returned at the end of this method.
        if (found.type != 0)
            return found;
    }
    return DHExtensionId();
}

DHExtension* ExtensionsCollection::GetExtension(const QString& id, MarvoMainWindow* mainWindow,
                                                MainControlPanel* controlPanel, KVHandler* handler,
                                                KVController* controller, DeviceHandler* deviceHandler,
                                                DHDataItem* dataItem, QObject* parent)
{
    // Each plug-in's descriptor tree is searched in identifier order, so id may name a child; the
    // first tree that contains it decides.
    for (const DHExtensionId& descriptor : qAsConst(descriptors)) {
        const DHExtensionId found = findExtensionId(id, descriptor);
        if (found.type == 0)
            continue;

        // Plug-in files are recorded under top-level identifiers only.
        const QString path = pluginFiles.value(found.extensionId(1));
        // For an identifier with no recorded file the path is empty and no load is attempted; the
        // loader is still constructed.
        QPluginLoader loader(path);
        QObject* instance = path.isEmpty() ? nullptr : loader.instance();
        if (!instance) {
            qCDebug(lcDhExtensions) << QStringLiteral("Error loading plugin: %1 from %2").arg(found.name, path);
            return nullptr;
        }
        MarvoPluginInterface* plugin = qobject_cast<MarvoPluginInterface*>(instance);
        if (!plugin)
            return nullptr;
        // The full id, which may be a child's, is passed on so the plug-in can choose which
        // extension to create.
        return plugin->createExtension(id, mainWindow, controlPanel, handler, controller, deviceHandler, dataItem,
                                       parent);
    }
    // Reached only when no descriptor tree contains id.
    return nullptr;
}

QString ExtensionsCollection::pluginFile(const QString& id) const
{
    return pluginFiles.value(id);
}

QString ExtensionsCollection::pluginReleaseNote(const QString& id) const
{
    return pluginReleaseNotes.value(id);
}

// Gives the translated long name shown in the overview tree's Type column; unknown types become
// question marks.
QString ExtensionsCollection::extTypeName(const DHExtensionId& descriptor) const
{
    switch (descriptor.type) {
    case MultiPrimary: return tr("Multi Primary");
    case MultiSecondary: return tr("Multi Secondary");
    case MainboardDevice1Primary: return tr("Mainboard Device 1. level Primary");
    case MainboardDevice2Primary: return tr("Mainboard Device 2. level Primary");
    case MainboardDeviceSecondary: return tr("Mainboard Device Secondary");
    case DevicePrimary: return tr("Device Primary");
    case DeviceSecondary: return tr("Device Secondary");
    case AccessoryPrimary: return tr("Accessory Primary");
    case AccessorySecondary: return tr("Accessory Secondary");
    case ControllerPrimary: return tr("Controller Primary");
    case ControllerSecondary: return tr("Controller Secondary");
    case Tool: return tr("Tool ");
    default: return tr("?????");
    }
}

// Gives fixed five-character codes for the log. Tool is padded with a space so that it also takes
// five characters.
QString ExtensionsCollection::extTypeCode(int type)
{
    switch (type) {
    case MultiPrimary: return QStringLiteral("MDatP");
    case MultiSecondary: return QStringLiteral("MDatS");
    case MainboardDevice1Primary: return QStringLiteral("DDMfP");
    case MainboardDevice2Primary: return QStringLiteral("DDMsP");
    case MainboardDeviceSecondary: return QStringLiteral("DDMbS");
    case DevicePrimary: return QStringLiteral("DDPri");
    case DeviceSecondary: return QStringLiteral("DDSec");
    case AccessoryPrimary: return QStringLiteral("DAPri");
    case AccessorySecondary: return QStringLiteral("DASec");
    case ControllerPrimary: return QStringLiteral("CtPri");
    case ControllerSecondary: return QStringLiteral("CtSec");
    case Tool: return QStringLiteral("Tool ");
    default: return QStringLiteral("?????");
    }
}

void ExtensionsCollection::showExtIds(const DHExtensionId& descriptor, int indent)
{
    // Each nesting level indents two more spaces: top-level descriptors are called with 2, their
    // children get 4, grandchildren 6.
    writeAppLog(QString(indent, QLatin1Char(' '))
                + QStringLiteral("%1: %2 id:%3").arg(extTypeCode(descriptor.type), descriptor.name,
                                                     descriptor.extensionId(1)));
    for (const DHExtensionId& child : descriptor.children)
        showExtIds(child, indent + 2);
}

QString ExtensionsCollection::deviceEntryText(const DevTypeEntry& entry)
{
    // Builds the type prefix. For example, deviceType 0x1a with sysType 3 starts the line as
    // "(0x001A, 3)" followed by the module type name.
    QString line = QStringLiteral("(0x%1, %2) %3")
                       .arg(QStringLiteral("%1").arg(entry.deviceType, 4, 16, QLatin1Char('0')).toUpper())
                       .arg(entry.sysType)
                       .arg(KVHandler::GetModuleTypeStr(entry.deviceType, entry.sysType));
    // Equal bounds mean one address, except 0, which means any. So 5..5 gives ", at address 5",
    // 0..0 gives ", at all addresses", and 1..4 gives a range.
    if (entry.addressMin != entry.addressMax)
        line += QStringLiteral(", at address range (%1-%2)").arg(entry.addressMin).arg(entry.addressMax);
    else if (entry.addressMin != 0)
        line += QStringLiteral(", at address %1").arg(entry.addressMin);
    else
        line += QStringLiteral(", at all addresses");

    // An upper bound of 0xFFFF means open-ended. Any other pair, including a lower bound of 0 with
    // a smaller upper bound, falls to the explicit range.
    if (entry.fwVersionMin == 0 && entry.fwVersionMax == 0xFFFF)
        line += QStringLiteral(", all FW versions");
    else if (entry.fwVersionMin != 0 && entry.fwVersionMax == 0xFFFF)
        line += QStringLiteral(", FW %1 and above").arg(KVHandler::GetFirmwareStr(entry.fwVersionMin));
    else
        line += QStringLiteral(", FW %1 to FW %2")
                    .arg(KVHandler::GetFirmwareStr(entry.fwVersionMin), KVHandler::GetFirmwareStr(entry.fwVersionMax));
    return line;
}

QTreeWidgetItem* ExtensionsCollection::buildWidgetItem(const DHExtensionId& descriptor)
{
    QStringList lines;
    for (const DevTypeEntry& entry : descriptor.deviceTypes)
        lines.append(deviceEntryText(entry));

    auto* item = new QTreeWidgetItem;
    item->setText(0, descriptor.name);
    // All device entries go into one cell, one per line.
    item->setText(1, lines.join(QStringLiteral("\r\n")));
    item->setText(2, extTypeName(descriptor));
    for (int column = 0; column < 3; ++column)
        item->setTextAlignment(column, Qt::AlignLeft | Qt::AlignTop);
    return item;
}

void ExtensionsCollection::fillTreeWidgetItem(QTreeWidgetItem* parentItem, const DHExtensionId& descriptor)
{
    QTreeWidgetItem* item = buildWidgetItem(descriptor);
    parentItem->addChild(item);
    for (const DHExtensionId& child : descriptor.children)
        fillTreeWidgetItem(item, child);
}

QTreeWidget* ExtensionsCollection::GetExtensionTreeWidget(QWidget* parent)
{
    auto* tree = new QTreeWidget(parent);
    tree->setColumnCount(3);
    tree->setHeaderLabels({QStringLiteral("Extension"), QStringLiteral("Modules"), QStringLiteral("Type")});

    // One top-level row per library file name, shared by all descriptors of that library. The
    // version, tooltip and path come from the first descriptor of that library in identifier
    // order.
    QMap<QString, QTreeWidgetItem*> libraryItems;
    for (auto it = descriptors.constBegin(); it != descriptors.constEnd(); ++it) {
        const DHExtensionId& descriptor = it.value();
        QTreeWidgetItem* libraryItem = libraryItems.value(descriptor.libraryFile);
        if (!libraryItem) {
            libraryItem = new QTreeWidgetItem(tree);
            libraryItem->setText(0, descriptor.libraryFile + QStringLiteral(" - ") + descriptor.version
                                        + QStringLiteral(" - Release notes"));
            // The release notes are followed directly by the load path, without a separator.
            libraryItem->setToolTip(0, pluginReleaseNotes.value(it.key()) + QStringLiteral("Loaded from: ")
                                           + QDir::toNativeSeparators(pluginFiles.value(it.key())));
            libraryItem->setTextAlignment(0, Qt::AlignLeft | Qt::AlignTop);
            libraryItems.insert(descriptor.libraryFile, libraryItem);
        }
        fillTreeWidgetItem(libraryItem, descriptor);
    }

    // The tree is expanded first so that the nested rows are shown and taken into account when the
    // columns are sized.
    tree->expandAll();
    for (int column = 0; column < tree->columnCount(); ++column)
        tree->resizeColumnToContents(column);
    return tree;
}
