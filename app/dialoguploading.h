#pragma once

#include "kvtypes.h"

#include <QDialog>
#include <QHash>
#include <QString>

class KVHandler;
class QProgressBar;
class QVBoxLayout;

namespace Ui {
class DialogUploading;
}

// Progress of firmware uploads, one row per device (keyed "<port>_<address>"). Created once,
// hidden, by the main window; it keeps a hidden row for every device on an open port, shows a
// device's row while that device uploads and shows itself (centred over its parent) while at
// least one row is visible. Its button asks every device to abandon its upload.
class DialogUploading : public QDialog
{
    Q_OBJECT

public:
    DialogUploading(KVHandler* handler, QWidget* parent = nullptr);
    ~DialogUploading() override;

private slots:
    void on_butAbortUpload_clicked();
    void doResize();
    void onDeviceUploadStarted(QString pipename, quint8 deviceId, quint16 deviceType, quint8 deviceSysType);
    void onDeviceUploadProgress(QString pipename, quint8 deviceId, quint16 deviceType, quint8 deviceSysType,
                                int percent);
    void onDeviceUploadEnded(QString pipename, quint8 deviceId, quint16 deviceType, quint8 deviceSysType,
                             DevUplErrorTypes result);
    void onDeviceCreated(QString pipename, quint8 deviceId, quint16 deviceType, quint8 deviceSysType);
    void onDeviceRemoved(QString pipename, quint8 deviceId, quint16 deviceType, quint8 deviceSysType);

private:
    static QString rowKey(const QString& pipename, quint8 deviceId);
    void updateVisibility();

    Ui::DialogUploading* ui;
    QVBoxLayout* m_rowsLayout = nullptr;
    KVHandler* m_handler = nullptr;
    QHash<QString, QProgressBar*> m_rows;
};
