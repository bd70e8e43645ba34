#include "cloudservice.h"

#include <kvappdatafolder.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>

namespace {

const char kFolder[] = "Orvane/Logs";
const char kFileName[] = "settings.json";

// The document of the file's bytes up to the first zero byte; an empty object for text that is
// not a JSON object.
QJsonObject parseSettings(const QByteArray& bytes)
{
    const int zero = bytes.indexOf('\0');
    const QByteArray text = zero < 0 ? bytes : bytes.left(zero);
    return QJsonDocument::fromJson(text).object();
}

} // namespace

CloudService::CloudService(QObject* parent)
    : QObject(parent)
{
}

QString CloudService::settingsFilePath()
{
    const QString base = KVAppDataFolder::path();
    if (base.isEmpty())
        return QString();
    return base + QLatin1Char('/') + QLatin1String(kFolder) + QLatin1Char('/') + QLatin1String(kFileName);
}

void CloudService::getCloudConsumeState(const QString& key, bool& consume, QString& errorText)
{
    consume = false;
    errorText = QLatin1String("");

    const QString path = settingsFilePath();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        errorText = tr("Cloud service - Unable to open %1").arg(path.isEmpty() ? QLatin1String(kFileName) : path);
        return;
    }
    const QJsonObject settings = parseSettings(file.readAll());
    file.close();
    consume = settings.value(key).toBool(false);
}

void CloudService::setCloudConsumeState(const QString& key, bool consume, QString& errorText)
{
    errorText = QLatin1String("");

    const QString path = settingsFilePath();
    if (path.isEmpty() || KVAppDataFolder::subFolder(QLatin1String(kFolder), true).isEmpty()) {
        errorText = tr("Cloud service - Unable to open %1 due to %2")
                        .arg(path.isEmpty() ? QLatin1String(kFileName) : path, tr("the folder cannot be created"));
        return;
    }

    // The members already stored. A file that exists but cannot be read is left alone rather
    // than replaced by one that holds only this key.
    QJsonObject settings;
    QFile current(path);
    if (current.exists()) {
        if (!current.open(QIODevice::ReadOnly | QIODevice::Text)) {
            errorText = tr("Cloud service - Unable to open %1 due to %2").arg(path, current.errorString());
            return;
        }
        settings = parseSettings(current.readAll());
        current.close();
    }
    settings.insert(key, QJsonValue(consume));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        errorText = tr("Cloud service - Unable to open %1 due to %2").arg(path, file.errorString());
        return;
    }
    const QByteArray content = QJsonDocument(settings).toJson();
    // The explicit flush matters: a short write (a full disk, a file-size limit) shows up there,
    // and a commit after it would still put the cut file in place.
    const bool written = file.write(content) == content.size() && file.flush() && file.error() == QFileDevice::NoError;
    if (!written) {
        errorText = tr("Cloud service - Unable to write %1 due to %2").arg(path, file.errorString());
        file.cancelWriting();
        return;
    }
    if (!file.commit())
        errorText = tr("Cloud service - Unable to write %1 due to %2").arg(path, file.errorString());
}
