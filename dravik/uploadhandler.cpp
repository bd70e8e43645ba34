#include "uploadhandler.h"

UploadHandler::UploadHandler(QObject* parent)
    : QObject(parent)
{
}

UploadHandler::~UploadHandler() = default;

QList<tFirmwareDetails> UploadHandler::availableFWDetailsList(quint16 moduleType, Qt::SortOrder order)
{
    Q_UNUSED(moduleType) Q_UNUSED(order)
    return {};
}

QList<tFirmwareDetails> UploadHandler::availableBLDetailsList(quint16 moduleType, Qt::SortOrder order)
{
    Q_UNUSED(moduleType) Q_UNUSED(order)
    return {};
}

QString UploadHandler::getSelectedFWVersionStr(KVDevice* device)
{
    Q_UNUSED(device)
    return QString();
}

QString UploadHandler::getSelectedBLVersionStr(KVDevice* device)
{
    Q_UNUSED(device)
    return QString();
}

tFirmwareDetails UploadHandler::getSelectedFWVersionDetails(KVDevice* device)
{
    Q_UNUSED(device)
    return tFirmwareDetails();
}

tFirmwareDetails UploadHandler::getSelectedBLVersionDetails(KVDevice* device)
{
    Q_UNUSED(device)
    return tFirmwareDetails();
}

bool UploadHandler::setSelectedFWVersionStr(KVDevice* device, const QString& version, bool force)
{
    Q_UNUSED(device) Q_UNUSED(version) Q_UNUSED(force)
    return false;
}

bool UploadHandler::setSelectedBLVersionStr(KVDevice* device, const QString& version, bool force)
{
    Q_UNUSED(device) Q_UNUSED(version) Q_UNUSED(force)
    return false;
}

void UploadHandler::slotUploadRequested(KVDevice* device, tFirmwareDetails uploadDetails)
{
    Q_UNUSED(device) Q_UNUSED(uploadDetails)
}
