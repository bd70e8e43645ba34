/*
 * Shows in one horizontal row either a version chooser with an upload button or a progress bar in
 * their place. The delegate feeds it through setAvailableFWs, setSelectedFW and setUploadProgress,
 * each of which clears the upload flag; user actions reach selectedFWChanged and
 * uploadButtonClicked, which set the selection or the flag and emit sigActionRequested. Records
 * and combo entries are paired through FirmwareVersion::fullVersionText: findText compares
 * case-sensitively, the record lookups ignore case.
 */
#include "availablefweditor.h"

#include "firmwareversion.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>

namespace {

const QString kUploadIcon = QStringLiteral(":/DeviceHandlerData/Images/Upload_16.png");

} // namespace

AvailableFWEditor::AvailableFWEditor(QWidget* parent)
    : QWidget(parent)
{
    versionCombo = new QComboBox(this);
    versionCombo->setProperty("uploadflat", true);
    versionCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    versionCombo->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    versionCombo->setToolTip(tr("Select version"));
    connect(versionCombo, &QComboBox::currentTextChanged, this, &AvailableFWEditor::selectedFWChanged);

    uploadButton = new QPushButton(this);
    uploadButton->setProperty("uploadflat", true);
    uploadButton->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    // Without the image in the resources the button still shows an upward arrow.
    uploadButton->setIcon(QFile::exists(kUploadIcon) ? QIcon(kUploadIcon) : style()->standardIcon(QStyle::SP_ArrowUp));
    uploadButton->setToolTip(tr("Start uploading"));
    connect(uploadButton, &QPushButton::clicked, this, &AvailableFWEditor::uploadButtonClicked);

    progressBar = new QProgressBar(this);
    progressBar->setProperty("uploadflat", true);
    progressBar->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    progressBar->setRange(0, 100);
    progressBar->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    progressBar->setTextVisible(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(versionCombo);
    layout->addWidget(uploadButton);
    layout->addWidget(progressBar);
    setContentsMargins(0, 0, 0, 0);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);

    // All three parts stay hidden until the delegate feeds the editor.
    versionCombo->hide();
    uploadButton->hide();
    progressBar->hide();
    uploadRequest = false;
}

AvailableFWEditor::~AvailableFWEditor() = default;

bool AvailableFWEditor::takeListedSelection()
{
    const QString current = versionCombo->currentText();
    // The first listed record that matches wins; without a match, selected is left unchanged.
    for (const tFirmwareDetails& details : qAsConst(available)) {
        if (FirmwareVersion::fullVersionText(details).compare(current, Qt::CaseInsensitive) == 0) {
            selected = details;
            return true;
        }
    }
    return false;
}

void AvailableFWEditor::setAvailableFWs(const QList<tFirmwareDetails>& list)
{
    uploadRequest = false;
    available = list;
    {
        // Blocking signals keeps the refill from reaching selectedFWChanged, which would emit
        // sigActionRequested and commit while the editor is only being fed. After clear, the first
        // item added becomes current; if the old selection is unlisted, it stays current. Example:
        // list A, B with selection C leaves A current, and takeListedSelection then makes A the
        // selection.
        const QSignalBlocker blocker(versionCombo);
        versionCombo->clear();
        for (const tFirmwareDetails& details : qAsConst(available))
            versionCombo->addItem(FirmwareVersion::fullVersionText(details));
        const int index = versionCombo->findText(FirmwareVersion::fullVersionText(selected),
                                                 Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            versionCombo->setCurrentIndex(index);
    }
    // With an empty list the current text is empty, nothing matches, and the old selection is
    // kept.
    takeListedSelection();

    progressBar->hide();
    const bool any = !available.isEmpty();
    versionCombo->setVisible(any);
    uploadButton->setVisible(any);
}

void AvailableFWEditor::setSelectedFW(const tFirmwareDetails& details)
{
    uploadRequest = false;
    selected = details;
    {
        // Blocked for the same reason as in setAvailableFWs.
        const QSignalBlocker blocker(versionCombo);
        const int index = versionCombo->findText(FirmwareVersion::fullVersionText(details),
                                                 Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            versionCombo->setCurrentIndex(index);
    }
    // An unlisted record does not stay: the record of the combo box's current text replaces it.
    // Example: setting C while A is shown leaves A selected. With an empty list, the given record
    // is kept.
    takeListedSelection();
}

void AvailableFWEditor::setUploadProgress(int percent)
{
    uploadRequest = false;
    versionCombo->hide();
    uploadButton->hide();
    progressBar->show();
    // Example: percent 42 shows "42% - " followed by the selected version text.
    progressBar->setFormat(QStringLiteral("%p% - ") + FirmwareVersion::fullVersionText(selected));
    progressBar->setValue(percent);
}

QSize AvailableFWEditor::sizeHint() const
{
    // Layouts leave hidden widgets out of their size, so the hint follows the mode shown, chooser
    // or bar.
    return layout() ? layout()->sizeHint() : QWidget::sizeHint();
}

void AvailableFWEditor::selectedFWChanged(const QString& fwVersion)
{
    uploadRequest = false;
    // Reached only by user changes, since feeding blocks signals; text matching no record leaves
    // an empty record and emits nothing.
    selected = tFirmwareDetails();
    for (const tFirmwareDetails& details : qAsConst(available)) {
        if (FirmwareVersion::fullVersionText(details).compare(fwVersion, Qt::CaseInsensitive) == 0) {
            selected = details;
            emit sigActionRequested();
            return;
        }
    }
}

void AvailableFWEditor::uploadButtonClicked(bool checked)
{
    Q_UNUSED(checked)
    uploadRequest = true;
    // With an empty combo box the flag is set but nothing is emitted, so no upload is committed.
    if (versionCombo->count() > 0)
        emit sigActionRequested();
}

void AvailableFWEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
}

void AvailableFWEditor::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
}
