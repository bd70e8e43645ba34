#include "talvexvu50lib.h"

#include "talvexvu50ext.h"

#include <QLocale>
#include <QResource>

QList<DHExtensionId> TalvexVU50Lib::extensionIds()
{
    return {TalvexVU50Ext::buildExtensionId()};
}

DHExtension* TalvexVU50Lib::createExtension(QString id, MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                                            KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler,
                                            DHDataItem* dataItem, QObject* parent)
{
    if (id != TalvexVU50Ext::buildExtensionId().extensionId(1))
        return nullptr;
    return new TalvexVU50Ext(mainWindow, controlPanel, handler, controller, deviceHandler, dataItem, parent);
}

QString TalvexVU50Lib::releaseNotes()
{
    QResource resource(QStringLiteral(":/TalvexVU50/ReleaseNotes.txt"), QLocale());
    Q_ASSERT(resource.isValid());
    return QString::fromLatin1(resource.uncompressedData());
}
