#include "lisarnlib.h"

#include "lisarnext.h"

#include <QFile>
#include <QResource>


LisarnLib::~LisarnLib() = default;

QList<DHExtensionId> LisarnLib::extensionIds()
{
    return {LisarnExt::descriptor()};
}

DHExtension* LisarnLib::createExtension(QString extensionId, MarvoMainWindow* mainWindow,
                                        MainControlPanel* controlPanel, KVHandler* handler,
                                        KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item,
                                        QObject* parent)
{
    if (LisarnExt::descriptor().extensionId(1) != extensionId)
        return nullptr;
    return new LisarnExt(mainWindow, controlPanel, handler, controller, deviceHandler, item, parent);
}

QString LisarnLib::releaseNotes()
{
    LisarnExt::initResources();
    QResource resource(QStringLiteral(":/Lisarn/ReleaseNotes.txt"));
    Q_ASSERT_X(resource.isValid(), "lisarnlib", "resource.isValid()");
    QFile file(resource.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    const int end = bytes.indexOf('\0');
    return QString::fromLatin1(end < 0 ? bytes : bytes.left(end));
}
