/*
 * Provides the fluorophore manager window and two curve helpers. The window lists the store's
 * fluorophores through a filtering proxy model, with button columns to show, delete or modify a
 * row, and adds records by a manual dialog, a download by link or a CSV/text file import. Every
 * add or edit passes through editAndSave, which reruns its dialog until the record has a free name
 * and the data handler stores it. The panel drives visibility through slotManagerEnable and hears
 * back through sigManagerEnableChanged; the window also hides and reappears with its parent and
 * keeps geometry and state in DHSettings under the settings prefix.
 */
#include "fluorophoremanager.h"

#include "marvomainwindow.h"

#include "fluorophoredetailsmodel.h"
#include "fluorophoredownloader.h"
#include "fluorophoreeditdialog.h"
#include "fluorophoreimporter.h"
#include "fluorophorelistview.h"
#include "fluorophoremanagermodel.h"
#include "fluorophoreprompts.h"
#include "fluorophoreresources.h"
#include "lisarndatahandler.h"
#include "pushbuttondelegate.h"

#include <dhsettings.h>

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

// Model columns that get push-button delegates or header handling; DescColumn is hidden.
enum Column { ShowColumn = 0, NameColumn = 1, DescColumn = 2, DeleteColumn = 5, ModifyColumn = 7 };

// %1 appears twice and arg fills both, so "Delete24" yields Delete24.png normally and
// Delete24Hover.png on hover.
QString buttonStyle(const char* image)
{
    return QStringLiteral("QPushButton {border: none; margin: 0; background-color: transparent; "
                          "image:url(:/Fluorophore/images/%1.png);} QPushButton:hover "
                          "{image:url(:/Fluorophore/images/%1Hover.png);}")
        .arg(QLatin1String(image));
}

QPushButton* addButton(const QString& text, const char* type, const char* icon, const QString& toolTip,
                       QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setProperty("type", QLatin1String(type));
    button->setIcon(QIcon(QStringLiteral(":/Fluorophore/images/") + QLatin1String(icon)));
    button->setToolTip(toolTip);
    return button;
}

} // namespace

// Samples 100 points of a Gaussian of height 100 whose sigma is an eighth of the width, so centre
// ± width/2 spans four sigmas each side. Example: centre 450, width 100 gives sigma 12.5, start
// 400, step 1, x from 400 to 499 (the upper end is not reached), y = 100 at 450 and about 0.03 at
// 400. Earlier points are cleared.
void fluorophoreGaussianPoints(double centre, double width, QVector<QPointF>* points)
{
    points->clear();
    const double sigma = width * 0.125;
    const double start = centre - width / 2;
    const double step = ((centre + width / 2) - start) / 100;
    points->reserve(100);
    for (int i = 0; i < 100; ++i) {
        const double x = start + i * step;
        const double z = (x - centre) / sigma;
        points->append(QPointF(x, 100 * std::exp(-0.5 * z * z)));
    }
}

// Returns the first point with the highest y; ties keep the earliest, and an empty curve or one
// with no y above 0 gives (0, 0).
QPointF fluorophorePeak(const QVector<QPointF>& points)
{
    QPointF peak(0, 0);
    for (const QPointF& point : points) {
        if (point.y() > peak.y())
            peak = point;
    }
    return peak;
}

FluorophoreManager::FluorophoreManager(const QString& settingsPrefix, LisarnDataHandler* dataHandler,
                                       const QString& importFolder, QWidget* parent)
    : QMainWindow(parent)
    , dataHandler(dataHandler)
    , importer(new FluorophoreImporter(this))
    , settingsPrefix(settingsPrefix)
    , folder(importFolder)
{
    initFluorophoreResources();
    // A non-empty prefix gets a trailing slash so the settings keys read prefix/key; an empty
    // prefix stays empty.
    if (!this->settingsPrefix.isEmpty() && !this->settingsPrefix.endsWith(QLatin1Char('/')))
        this->settingsPrefix += QLatin1Char('/');
    // A tool window of its parent; setWindowFlags keeps the parent.
    setWindowFlags(Qt::Tool);
    setWindowTitle(QStringLiteral("Fluorophore Manager"));
    setMouseTracking(true);
    // Lets the window follow the parent's show and hide, see eventFilter.
    if (parent)
        parent->installEventFilter(this);

    FluorophoreDetailsModel* details = dataHandler ? dataHandler->fluorophoreDetailsModel() : nullptr;
    // Without a details model there is no model: the search field is not wired, the table stays
    // empty and no button columns are set up.
    if (details)
        model = new FluorophoreManagerModel(details, this);

    auto* mainWidget = new QWidget(this);
    mainWidget->setObjectName(QStringLiteral("MainWidget"));

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Search filter:"), mainWidget));
    searchField = new QLineEdit(mainWidget);
    searchField->setObjectName(QStringLiteral("searchField"));
    searchField->setProperty("type", QStringLiteral("search-lineedit"));
    searchRow->addWidget(searchField);
    searchClearButton = new QPushButton(mainWidget);
    searchClearButton->setObjectName(QStringLiteral("searchClearButton"));
    searchClearButton->setProperty("type", QStringLiteral("search-clear-button"));
    searchRow->addWidget(searchClearButton);
    searchRow->addStretch(1);
    if (model)
        connect(searchField, &QLineEdit::textChanged, model, &FluorophoreManagerModel::setFilterString);
    connect(searchClearButton, &QPushButton::clicked, searchField, &QLineEdit::clear);

    manualButton = addButton(QStringLiteral("Add new manually"), "add-fluorophore-button", "add18.png",
                             QStringLiteral("Add new fluorophore by manually entering info."), mainWidget);
    manualButton->setObjectName(QStringLiteral("manualButton"));
    linkButton = addButton(QString(), "manage-fluorophore-button", "url_icon24.png",
                           QStringLiteral("Add new fluorophore from url"), mainWidget);
    linkButton->setObjectName(QStringLiteral("linkButton"));
    csvButton = addButton(QStringLiteral("Add new by CSV import"), "add-fluorophore-button", "add18.png",
                          QStringLiteral("Add new fluorophore from CSV file."), mainWidget);
    csvButton->setObjectName(QStringLiteral("csvButton"));
    auto* addGrid = new QGridLayout;
    addGrid->addWidget(manualButton, 0, 1);
    addGrid->addWidget(linkButton, 1, 0);
    addGrid->addWidget(csvButton, 1, 1);
    connect(manualButton, &QPushButton::clicked, this, &FluorophoreManager::slotManualButtonClicked);
    connect(linkButton, &QPushButton::clicked, this, &FluorophoreManager::slotImportUrlButtonClicked);
    connect(csvButton, &QPushButton::clicked, this, &FluorophoreManager::slotImportButtonClicked);

    auto* topGrid = new QGridLayout;
    topGrid->addLayout(searchRow, 0, 0);
    topGrid->addItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Minimum), 0, 1);
    topGrid->addLayout(addGrid, 0, 2);

    table = new FluorophoreListView(mainWidget);
    table->setObjectName(QStringLiteral("fluorophoreTable"));
    if (model)
        table->setModel(model);
    table->setMouseTracking(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->setShowGrid(true);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (model) {
        table->resizeColumnsToContents();
        table->setCurrentIndex(model->index(0, 0));
        struct ButtonColumn
        {
            int column;
            const char* toolTip;
            const char* image;
            void (FluorophoreManager::*slot)(QModelIndex);
        };
        const ButtonColumn buttons[] = {
            {ShowColumn, "Show this fluorophore in the view", "AddToView24", &FluorophoreManager::slotItemShowClicked},
            {DeleteColumn, "Delete this fluorophore", "Delete24", &FluorophoreManager::slotItemDeleteClicked},
            {ModifyColumn, "Modify this fluorophore", "Edit24", &FluorophoreManager::slotItemModifyClicked},
        };
        // Each delegate draws a 24×24 button in its column, with the tool tip, image and slot from
        // the table above.
        for (const ButtonColumn& button : buttons) {
            auto* delegate =
                new PushButtonDelegate(QLatin1String(button.toolTip), buttonStyle(button.image), 24, 24, table);
            table->setItemDelegateForColumn(button.column, delegate);
            // Queued: a flow with its modal dialogs starts after the table has handled the click.
            connect(delegate, &PushButtonDelegate::clicked, this, button.slot, Qt::QueuedConnection);
        }
        QHeaderView* header = table->horizontalHeader();
        // The button columns shrink to their content and the name column takes the remaining
        // width.
        header->setSectionHidden(DescColumn, true);
        for (int column : {int(ShowColumn), int(DeleteColumn), int(ModifyColumn)})
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
        header->moveSection(6, 5);
    }

    auto* box = new QVBoxLayout(mainWidget);
    box->addLayout(topGrid);
    box->addWidget(table);
    mainWidget->setMinimumSize(300, 250);
    mainWidget->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    setCentralWidget(mainWidget);

    DHSettings settings;
    // The first time: the whole table in sight, centred over the main window.
    if (!restoreGeometry(settings.value(this->settingsPrefix + geometryKey()).toByteArray()))
        MarvoMainWindow::placeOverApplicationWindow(this, QSize(1000, 640));
    // windowState is restored here, refreshed only when the window hides, and written back by the
    // destructor.
    windowState = settings.value(this->settingsPrefix + windowStateKey()).toByteArray();
    restoreState(windowState, 0);
}

// Geometry is saved live, but the state saved is the copy from the last hideWithState or from
// startup.
FluorophoreManager::~FluorophoreManager()
{
    DHSettings settings;
    settings.setValue(settingsPrefix + geometryKey(), saveGeometry());
    settings.setValue(settingsPrefix + windowStateKey(), windowState);
}

void FluorophoreManager::showWithState()
{
    restoreState(windowState, 0);
    show();
}

void FluorophoreManager::hideWithState()
{
    windowState = saveState(0);
    hide();
}

// A request for the current state does nothing and emits nothing. Enabling an already visible
// window only raises and activates it.
void FluorophoreManager::slotManagerEnable(bool enable)
{
    if (enable == enabled)
        return;
    enabled = enable;
    if (enabled) {
        if (isHidden())
            showWithState();
        activateWindow();
        raise();
    } else if (isVisible()) {
        hideWithState();
    }
    emit sigManagerEnableChanged(enabled);
}

// A user close becomes a disable, so the panel's toggle falls to false and its next button click
// shows the window again.
void FluorophoreManager::closeEvent(QCloseEvent* event)
{
    enabled = false;
    if (isVisible())
        hideWithState();
    emit sigManagerEnableChanged(false);
    event->accept();
}

// Only while enabled does the window track the parent, hiding and reappearing with it while
// enabled stays true; the event always passes on.
bool FluorophoreManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::Show && enabled && isHidden())
            showWithState();
        else if (event->type() == QEvent::Hide && enabled && isVisible())
            hideWithState();
    }
    return QMainWindow::eventFilter(watched, event);
}

// Reruns the dialog until the record is saved (true) or the dialog is rejected or the data handler
// is gone (false). An empty name, a name clash or a failed save puts a message in the dialog and
// shows it again.
bool FluorophoreManager::editAndSave(FluorophoreEditDialog* dialog, tFluorophoreData* record, Flow flow,
                                     bool rebuildPoints, const QModelIndex& sourceIndex)
{
    const FluorophorePrompts& prompts = FluorophorePrompts::current();
    for (;;) {
        if (prompts.runDialog(dialog) != QDialog::Accepted)
            return false;
        if (!dataHandler)
            return false;
        // Curves are rebuilt from peak and bandwidth after every accept, so they follow the values
        // left in record; callers pass false to keep imported or stored points.
        if (rebuildPoints) {
            fluorophoreGaussianPoints(record->ExcitationPeakWL, record->ExcitationBW, &record->ExcitationPoints);
            fluorophoreGaussianPoints(record->EmissionPeakWL, record->EmissionBW, &record->EmissionPoints);
        }
        if (record->FluorophoreName.isEmpty()) {
            dialog->setMessageText(QStringLiteral("Fluorophore Name is not defined."));
            continue;
        }
        // For Modify a name clashes only when another record has it. Example: editing id 4 named
        // "GFP" and keeping "GFP": fluorophoreExists(4, "GFP") holds, no clash; renaming it to the
        // name of id 6 makes that false and fluorophoreNameExists true, a clash. Manual and Import
        // clash on any existing name.
        const bool clash = flow == Flow::Modify
            ? !dataHandler->fluorophoreExists(record->FluorophoreId, record->FluorophoreName)
                && dataHandler->fluorophoreNameExists(record->FluorophoreName)
            : dataHandler->fluorophoreNameExists(record->FluorophoreName);
        if (clash) {
            dialog->setMessageText(QStringLiteral("Fluorophore Name already exists."));
            continue;
        }
        QModelIndex refreshIndex;
        if (flow == Flow::Modify) {
            refreshIndex = sourceIndex;
            // The table may have been re-read while the dialog was open: find the row again.
            FluorophoreDetailsModel* details = dataHandler->fluorophoreDetailsModel();
            // Falls back to the first row whose id role equals the record's id; value(0) gives an
            // invalid index when none matches.
            if (!refreshIndex.isValid() && details && details->rowCount() > 0) {
                const QModelIndexList rows = details->match(details->index(0, 0), FluorophoreDetailsModel::FluorophoreIdRole,
                                                            record->FluorophoreId, 1, Qt::MatchExactly);
                refreshIndex = rows.value(0);
            }
        }
        // Modify passes the row to refresh; the manual and import flows pass an invalid index.
        if (dataHandler->fluorophoreUpdate(*record, refreshIndex))
            return true;
        dialog->setMessageText(flow == Flow::Manual ? QStringLiteral("Unable to save the fluorophore")
                                                    : QStringLiteral("Unable to save the fluorophore."));
    }
}

// A new record starts at excitation peak 450 and emission peak 550, both with bandwidth 100, in
// mode 1 with its curves generated on each accept.
void FluorophoreManager::slotManualButtonClicked()
{
    if (!dataHandler)
        return;
    tFluorophoreData record;
    record.ExcitationPeakWL = 450;
    record.ExcitationBW = 100;
    record.EmissionPeakWL = 550;
    record.EmissionBW = 100;
    FluorophoreEditDialog dialog(manualButton->toolTip(), &record, 1, this);
    editAndSave(&dialog, &record, Flow::Manual, true, QModelIndex());
}

// The name reaches the panel's slotShowFluorophore, which adds a row unless one already shows that
// name.
void FluorophoreManager::slotItemShowClicked(QModelIndex index)
{
    if (!index.isValid())
        return;
    emit sigShowFluorophore(index.data(FluorophoreDetailsModel::FluorophoreNameRole).toString());
}

void FluorophoreManager::slotItemDeleteClicked(QModelIndex index)
{
    if (!index.isValid() || !model)
        return;
    // Id, name and a persistent index are taken before the modal prompt, as the proxy can change
    // while it is open; a row gone by then is removed by id with an invalid index.
    const quint32 id = index.data(FluorophoreDetailsModel::FluorophoreIdRole).toUInt();
    const QString name = index.data(FluorophoreDetailsModel::FluorophoreNameRole).toString();
    const QPersistentModelIndex row(index);
    if (!FluorophorePrompts::current().confirm(
            this, QStringLiteral("Warning"),
            QStringLiteral("Are you sure you want to delete the\nfluorophore '%1'").arg(name)))
        return;
    // Checked again because the prompt is modal.
    if (!dataHandler)
        return;
    dataHandler->fluorophoreRemove(id, row.isValid() ? model->mapToSource(row) : QModelIndex());
}

void FluorophoreManager::slotItemModifyClicked(QModelIndex index)
{
    if (!index.isValid() || !model || !dataHandler)
        return;
    tFluorophoreData record;
    record.FluorophoreId = index.data(FluorophoreDetailsModel::FluorophoreIdRole).toUInt();
    // The full record is loaded by id; a failed load ends the flow without a dialog.
    if (!dataHandler->fluorophoreData(record))
        return;
    // The row may move while the dialog is open: keep it as a persistent index.
    const QPersistentModelIndex sourceRow(model->mapToSource(index));
    // Mode 1 for records without a data point origin, whose curves come from peak and bandwidth
    // and so are rebuilt on save; mode 2 keeps the stored points.
    const int mode = record.DataPointsOrigin.isEmpty() ? 1 : 2;
    FluorophoreEditDialog dialog(QStringLiteral("Modifying fluorophore"), &record, mode, this);
    editAndSave(&dialog, &record, Flow::Modify, mode == 1, sourceRow);
}

// Peaks are set from the highest point of each imported curve, then each record gets its own
// dialog headed "Importing k of n". Rejecting one dialog skips only that record; the loop stops if
// the data handler goes away.
void FluorophoreManager::reviewAndStore(tFluorophoreDataList& records)
{
    const int count = records.size();
    for (int k = 1; k <= count && dataHandler; ++k) {
        tFluorophoreData& record = records[k - 1];
        record.ExcitationPeakWL = fluorophorePeak(record.ExcitationPoints).x();
        record.EmissionPeakWL = fluorophorePeak(record.EmissionPoints).x();
        FluorophoreEditDialog dialog(QStringLiteral("Fluorophore Import"), &record, 0, this);
        dialog.setInformationText(QStringLiteral("Importing %1 of %2 fluorophores.").arg(k).arg(count));
        editAndSave(&dialog, &record, Flow::Import, false, QModelIndex());
    }
}

void FluorophoreManager::slotImportUrlButtonClicked()
{
    if (!dataHandler)
        return;
    auto* downloader = new FluorophoreDownloader(QStringLiteral("Fluorophore downloader"), this);
    // Deleted when this flow ends, whichever way.
    const std::unique_ptr<FluorophoreDownloader, void (*)(FluorophoreDownloader*)> cleanup(
        downloader, [](FluorophoreDownloader* dialog) { dialog->deleteLater(); });
    if (FluorophorePrompts::current().runDialog(downloader) != QDialog::Accepted)
        return;
    QByteArray bytes;
    if (!downloader->downloadedData(bytes))
        return;
    const QString link = downloader->linkText();
    // Example: a link ending in /spectra/egfp.csv gives file name egfp.csv and default name egfp;
    // a link with no file part gives "Downloaded".
    const QString fileName = QUrl(link, QUrl::TolerantMode).fileName(QUrl::FullyDecoded);
    const QString defaultName = fileName.isEmpty() ? QStringLiteral("Downloaded") : QFileInfo(fileName).completeBaseName();
    tFluorophoreDataList records;
    QString errorText;
    // A failed import shows the importer's error text and stores nothing.
    if (!importer->importData(bytes, link, defaultName, &records, &errorText)) {
        FluorophorePrompts::current().warning(this, QStringLiteral("Error loading fluorophore from url"), errorText);
        return;
    }
    reviewAndStore(records);
}

void FluorophoreManager::slotImportButtonClicked()
{
    if (!dataHandler)
        return;
    // The last folder is the start directory; a cancelled dialog returns no names and ends the
    // flow before any signal.
    const QStringList chosen = FluorophorePrompts::current().openFileNames(
        this, tr("Import fluorophore data"), folder, tr("Fluorophore files (*.csv *.txt)"));
    QStringList paths;
    for (const QString& file : chosen) {
        const QFileInfo info(file);
        // After the loop folder is the directory of the last chosen file, which
        // sigImportFolderChanged carries to the panel.
        folder = info.absolutePath();
        paths << info.absoluteFilePath();
    }
    if (paths.isEmpty())
        return;
    emit sigImportFolderChanged(folder);
    // Files run one by one; a file that fails is reported with its native path and the rest still
    // run.
    for (const QString& path : paths) {
        if (!dataHandler)
            return;
        tFluorophoreDataList records;
        QString errorText;
        if (!importer->importFile(path, &records, &errorText)) {
            FluorophorePrompts::current().warning(this, QStringLiteral("Error loading fluorophore from file"),
                                                  QStringLiteral("%1 in file:\n%2")
                                                      .arg(errorText, QDir::toNativeSeparators(path)));
            continue;
        }
        reviewAndStore(records);
    }
}
