#pragma once

#include "dravik_global.h"

#include <kvfirmware.h>

#include <QList>
#include <QObject>
#include <QString>

class KVDevice;

// Chooses, per device found on the bus, the application firmware and the bootloader an upload
// would give it, and runs the uploads. The device tree, its items and the device handler reach
// it through a guarded pointer that may be null; every caller treats a missing handler as one
// that offers no firmware, holds no choice and takes no upload.
//
// Packages are named everywhere by their full version text (FirmwareVersion::fullVersionText).
// This object holds no firmware of its own: without a loaded firmware file it offers nothing and
// holds no choice. Lives on the GUI thread; nothing here waits for the bus.
class DRAVIK_EXPORT UploadHandler : public QObject
{
    Q_OBJECT

public:
    explicit UploadHandler(QObject* parent = nullptr);
    ~UploadHandler() override;

    // The application (bootloader) packages offered for a module type, one per full version
    // text, in ascending text order or reversed for Qt::DescendingOrder.
    virtual QList<tFirmwareDetails> availableFWDetailsList(quint16 moduleType, Qt::SortOrder order);
    virtual QList<tFirmwareDetails> availableBLDetailsList(quint16 moduleType, Qt::SortOrder order);

    // Full version text of the package chosen for the device; a null text without a record.
    virtual QString getSelectedFWVersionStr(KVDevice* device);
    virtual QString getSelectedBLVersionStr(KVDevice* device);
    // The chosen package itself; an empty record without one.
    virtual tFirmwareDetails getSelectedFWVersionDetails(KVDevice* device);
    virtual tFirmwareDetails getSelectedBLVersionDetails(KVDevice* device);

    // Chooses the package whose full version text equals version (letter case ignored). False
    // and no signal for a device the handler holds no record of.
    virtual bool setSelectedFWVersionStr(KVDevice* device, const QString& version, bool force);
    virtual bool setSelectedBLVersionStr(KVDevice* device, const QString& version, bool force);

signals:
    void sigAvailableFWDetailsChanged(quint16 moduleType);
    void sigAvailableBLDetailsChanged(quint16 moduleType);
    void sigSelectedFWVersionChanged(KVDevice* device, QString version);
    void sigSelectedBLVersionChanged(KVDevice* device, QString version);

public slots:
    // Uploads exactly that package to that device.
    virtual void slotUploadRequested(KVDevice* device, tFirmwareDetails uploadDetails);
};
