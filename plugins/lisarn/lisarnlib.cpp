#include "lisarnlib.h"

#include "lisarnext.h"

#include <QFile>
#include <QResource>

static void initLisarnResources()
{
    Q_INIT_RESOURCE(lisarn);
}

LisarnLib::~LisarnLib() = default;

DHExtensionId LisarnLib::descriptor()
{
    DHExtensionId id;
    id.type = MainboardDevice2Primary;
    id.name = QStringLiteral("Vantor LISARN Extension");
    id.title = QStringLiteral("Vantor LISARN Extension");
    DevTypeEntry entry;
    entry.deviceType = 0x0099;
    entry.sysType = 0;
    entry.addressMin = 0;
    entry.addressMax = 0;
    entry.fwVersionMin = 0x0000;
    entry.fwVersionMax = 0xFFFF;
    id.deviceTypes.append(entry);
    // The identifier and every settings key rest on this name, whatever the platform calls
    // the file it loaded.
    id.libraryFile = QStringLiteral("LisarnPlugin.dll");
    id.version = QStringLiteral("1.0.15.1700");
    return id;
}

QList<DHExtensionId> LisarnLib::extensionIds()
{
    return {descriptor()};
}

DHExtension* LisarnLib::createExtension(QString extensionId, MarvoMainWindow* mainWindow,
                                        MainControlPanel* controlPanel, KVHandler* handler,
                                        KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item,
                                        QObject* parent)
{
    if (descriptor().extensionId(1) != extensionId)
        return nullptr;
    return new LisarnExt(mainWindow, controlPanel, handler, controller, deviceHandler, item, parent);
}

QString LisarnLib::releaseNotes()
{
    initLisarnResources();
    QResource resource(QStringLiteral(":/Lisarn/ReleaseNotes.txt"));
    Q_ASSERT_X(resource.isValid(), "lisarnlib", "resource.isValid()");
    QFile file(resource.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    const int end = bytes.indexOf('\0');
    return QString::fromLatin1(end < 0 ? bytes : bytes.left(end));
}
