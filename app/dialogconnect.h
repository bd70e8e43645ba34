#pragma once

#include <QDialog>
#include <QHash>
#include <QString>

class KVHandler;
class QProgressBar;
class QVBoxLayout;

namespace Ui {
class DialogConnect;
}

// Progress of opening ports and scanning their buses, one row per port. Created once, hidden,
// by the main window; from then on it follows the bus handler's signals alone and shows itself
// (centred over its parent) while at least one row is visible. Its button asks every port to
// stop its bus scan.
class DialogConnect : public QDialog
{
    Q_OBJECT

public:
    DialogConnect(KVHandler* handler, QWidget* parent = nullptr);
    ~DialogConnect() override;

private slots:
    void on_butAbortScan_clicked();
    void doResize();
    void onControllerOpening(QString pipename);
    void onControllerOpened(QString pipename);
    void onControllerClosing(QString pipename);
    void onControllerClosed(QString pipename);
    void onControllerBusScanStarted(QString pipename);
    void onControllerBusScanProgress(QString pipename, quint8 curDevId, quint8 maxDevId);
    void onControllerBusScanDeviceFound(QString pipename, quint8 deviceId, quint16 deviceType);
    void onControllerBusScanEnded(QString pipename, bool aborted);
    void onBusScanCompleted(bool aborted);

private:
    void updateVisibility();
    // The first and last bus address a scan of the port's settings covers.

    Ui::DialogConnect* ui;
    QVBoxLayout* m_rowsLayout = nullptr;
    KVHandler* m_handler = nullptr;
    QHash<QString, QProgressBar*> m_rows;
};
