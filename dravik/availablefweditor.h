#pragma once

#include "dravik_global.h"

#include <kvfirmware.h>

#include <QList>
#include <QWidget>

class QComboBox;
class QProgressBar;
class QPushButton;

// The cell editor of the firmware and bootloader version columns of a device row: a combo box
// with the versions offered for the device, an upload button beside it, and a progress bar that
// takes their place while the device uploads.
//
// Versions are shown and identified by their full version text (FirmwareVersion). The editor
// holds the chosen record and whether the upload button was pressed since the last selection,
// refill or progress update; it emits sigActionRequested when it holds a choice or an upload
// request for its delegate to commit. GUI thread only.
class DRAVIK_EXPORT AvailableFWEditor : public QWidget
{
    Q_OBJECT

public:
    explicit AvailableFWEditor(QWidget* parent = nullptr);
    ~AvailableFWEditor() override;

    tFirmwareDetails selectedFW() const { return selected; }
    bool uploadRequested() const { return uploadRequest; }

    // Refills the combo box with the offered records (newest first) and shows chooser and
    // button, or hides them for an empty list. A selection that the list lacks gives way to
    // the first listed record. Nothing is committed.
    void setAvailableFWs(const QList<tFirmwareDetails>& list);
    // Shows the record as the selection (the listed record of the same label, case ignored).
    void setSelectedFW(const tFirmwareDetails& details);
    // Shows the progress bar in place of chooser and button.
    void setUploadProgress(int percent);

    QSize sizeHint() const override;

public slots:
    void selectedFWChanged(const QString& fwVersion);
    void uploadButtonClicked(bool checked);

signals:
    void sigActionRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // The listed record whose label equals the combo box's current text, case ignored; false
    // when there is none.
    bool takeListedSelection();

    tFirmwareDetails selected;
    QList<tFirmwareDetails> available;
    bool uploadRequest = false;
    QPushButton* uploadButton = nullptr;
    QComboBox* versionCombo = nullptr;
    QProgressBar* progressBar = nullptr;
};
