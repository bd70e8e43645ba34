/*
 * Keeps a panel of up to MaxRows fluorophore selector rows beside a button that opens the manager
 * window, and mirrors each row's current record in the rows map. Rows are added and removed by
 * name through the show and hide methods and the manager's show requests. A user edit in a row
 * comes back through slotFluorophoreSelectionChanged, where syncSelectors compares old and new
 * records by id and emits added and deleted signals. Changes in the store's details model reach
 * the rows through the three fluorophoreDetails slots, and sigFluorophoreListUpdated carries the
 * stored records only while the panel is visible.
 */
#include "fluorophorelist.h"

#include "fluorophoredetailsmodel.h"
#include "fluorophoremanager.h"
#include "fluorophoreresources.h"
#include "fluorophoreselector.h"
#include "lisarndatahandler.h"

#include <scrollareang.h>

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>

FluorophoreList::FluorophoreList(const QString& settingsPrefix, LisarnDataHandler* dataHandler,
                                 const QString& importFolder, QWidget* parent)
    : QWidget(parent)
    , settingsPrefix(settingsPrefix)
    , dataHandler(dataHandler)
    , folder(importFolder)
{
    initFluorophoreResources();
    tFluorophoreDetails::registerMetaTypes();
    setProperty("widget-color", QStringLiteral("light-grey"));
    setStyleSheet(loadPanelStyleSheet());
    setMinimumHeight(50);
    setMaximumHeight(50);

    // Without a data handler or details model no store signals are connected, and the manager
    // button later does nothing.
    if (FluorophoreDetailsModel* model = dataHandler ? dataHandler->fluorophoreDetailsModel() : nullptr) {
        connect(model, &FluorophoreDetailsModel::fluorophoreDetailsChanged, this,
                &FluorophoreList::fluorophoreDetailsChanged);
        connect(model, &FluorophoreDetailsModel::fluorophoreDetailsRemoved, this,
                &FluorophoreList::fluorophoreDetailsRemoved);
        connect(model, &FluorophoreDetailsModel::fluorophoreDetailsInserted, this,
                &FluorophoreList::fluorophoreDetailsInserted);
    }

    // The scroll area holds the rows; it gets its parent when the layout below takes it.
    scrollArea = new ScrollAreaNG(ScrollAreaNG::Flow, ScrollAreaNG::Red, 2, 2, Qt::ScrollBarAsNeeded);
    scrollArea->setProperty("flat", QStringLiteral("false"));

    managerButton = new QPushButton(this);
    managerButton->setObjectName(QStringLiteral("managerButton"));
    managerButton->setProperty("type", QStringLiteral("manage-fluorophore-button"));
    managerButton->setIcon(QIcon(QStringLiteral(":/Fluorophore/images/list20.png")));
    managerButton->setToolTip(QStringLiteral("Show/Hide the Fluorophore Manager"));
    connect(managerButton, &QPushButton::clicked, this, &FluorophoreList::fluorophoreManagerButtonClicked);

    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(25, 5, 25, 5);
    box->addWidget(managerButton);
    box->addWidget(scrollArea, 10);
}

// Returns an empty string when the resource cannot be opened, which leaves the panel with no style
// sheet of its own.
QString FluorophoreList::loadPanelStyleSheet()
{
    QFile file(QStringLiteral(":/Fluorophore/images/stylesheet.qss"));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << QStringLiteral("Failed to open the %1, check the resource path").arg(file.fileName());
        return QString();
    }
    const QByteArray bytes = file.readAll();
    // Anything from the first NUL byte on is dropped; without one the whole file is used.
    const int end = bytes.indexOf('\0');
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

void FluorophoreList::setImportFolder(const QString& importFolder)
{
    folder = importFolder;
}

// Keys come back in QMap order, that is by pointer value, which need not match the order in which
// rows were appended to the scroll area.
QList<FluorophoreSelector*> FluorophoreList::selectors() const
{
    return rows.keys();
}

// Walks rows in key order, so with several matches the row with the lowest pointer wins; nullptr
// when none match or rows is empty.
template<typename Test>
FluorophoreSelector* FluorophoreList::firstRow(Test test) const
{
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        if (test(it.value()))
            return it.key();
    }
    return nullptr;
}

FluorophoreSelector* FluorophoreList::addSelector()
{
    // At MaxRows (8) no row is made and callers get nullptr, so a ninth showFluorophore is dropped
    // without notice.
    if (rows.size() >= MaxRows)
        return nullptr;
    auto* selector = new FluorophoreSelector(dataHandler ? dataHandler->fluorophoreDetailsModel() : nullptr);
    rows.insert(selector, selector->fluorophoreDetails());
    scrollArea->listItemAppend(selector);
    connect(selector, &FluorophoreSelector::sigFluorophoreSelectionChanged, this,
            &FluorophoreList::slotFluorophoreSelectionChanged);
    connect(selector, &FluorophoreSelector::sigFluorophoreSelectionDelete, this,
            &FluorophoreList::slotFluorophoreSelectionDelete);
    return selector;
}

void FluorophoreList::removeSelector(FluorophoreSelector* selector)
{
    if (!rows.contains(selector))
        return;
    // Read before removal so the deletion can be reported once the row has left rows; a row whose
    // selector holds no record (id 0) goes without a signal.
    const tFluorophoreDetails current = selector->fluorophoreDetails();
    rows.remove(selector);
    scrollArea->listItemTake(selector);
    // Taken out of the list, the row would float as a window of its own until it goes.
    selector->hide();
    selector->deleteLater();
    if (current.FluorophoreId != 0)
        emit sigFluorophoreDeleted(current);
}

tFluorophoreDetailsList FluorophoreList::storedRecords() const
{
    return rows.values();
}

// Refreshes every stored record from its row and reports the difference by id. Example: stored ids
// {3, 5}, a row switches from 3 to 7: old = {3, 5}, added = {7}, gone = {3}, so
// sigFluorophoreDeleted(3) comes before sigFluorophoreAdded(7). Id 0 never counts, and two rows
// with one id count once.
void FluorophoreList::syncSelectors()
{
    QMap<quint32, tFluorophoreDetails> old;
    for (const tFluorophoreDetails& stored : qAsConst(rows)) {
        if (stored.FluorophoreId != 0)
            old.insert(stored.FluorophoreId, stored);
    }
    QMap<quint32, tFluorophoreDetails> added;
    QMap<quint32, tFluorophoreDetails> gone = old;
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        const tFluorophoreDetails current = it.key()->fluorophoreDetails();
        it.value() = current;
        if (current.FluorophoreId != 0) {
            if (!old.contains(current.FluorophoreId))
                added.insert(current.FluorophoreId, current);
            gone.remove(current.FluorophoreId);
        }
    }
    for (const tFluorophoreDetails& record : qAsConst(gone))
        emit sigFluorophoreDeleted(record);
    for (const tFluorophoreDetails& record : qAsConst(added))
        emit sigFluorophoreAdded(record);
    emit sigFluorophoreListUpdated(isVisible() ? storedRecords() : tFluorophoreDetailsList());
}

// Names match case-insensitively against the stored records, so showing "gfp" adds nothing while a
// row holds "GFP".
void FluorophoreList::showFluorophore(const QString& name)
{
    if (firstRow([&name](const tFluorophoreDetails& stored) {
            return stored.FluorophoreName.compare(name, Qt::CaseInsensitive) == 0;
        }))
        return;
    if (FluorophoreSelector* selector = addSelector())
        selector->setFluorophoreName(name);
}

void FluorophoreList::showFluorophore(const tFluorophoreDetails& fluorophore)
{
    showFluorophore(fluorophore.FluorophoreName);
}

void FluorophoreList::hideFluorophore(const QString& name)
{
    removeSelector(firstRow([&name](const tFluorophoreDetails& stored) {
        return stored.FluorophoreName.compare(name, Qt::CaseInsensitive) == 0;
    }));
}

void FluorophoreList::hideFluorophore(const tFluorophoreDetails& fluorophore)
{
    hideFluorophore(fluorophore.FluorophoreName);
}

void FluorophoreList::hideFluorophores(const tFluorophoreDetailsList& fluorophores)
{
    for (const tFluorophoreDetails& fluorophore : fluorophores)
        hideFluorophore(fluorophore);
}

void FluorophoreList::setShownFluorophores(const QStringList& names)
{
    // Each pass removes the first key, so the loop ends on an empty map; each row whose selector
    // holds a record emits sigFluorophoreDeleted before the new names are added.
    while (!rows.isEmpty())
        removeSelector(rows.firstKey());
    for (const QString& name : names)
        showFluorophore(name);
}

void FluorophoreList::setShownFluorophores(const tFluorophoreDetailsList& fluorophores)
{
    QStringList names;
    for (const tFluorophoreDetails& fluorophore : fluorophores)
        names << fluorophore.FluorophoreName;
    setShownFluorophores(names);
}

// Rows with an empty name are left out; two rows with one name give one entry, the one later in
// pointer order. Names sort case-sensitively.
tFluorophoreDetailsList FluorophoreList::shownFluorophores() const
{
    QMap<QString, tFluorophoreDetails> byName;
    for (const tFluorophoreDetails& stored : rows) {
        if (!stored.FluorophoreName.isEmpty())
            byName.insert(stored.FluorophoreName, stored);
    }
    return byName.values();
}

void FluorophoreList::setManagerButtonVisible(bool visible)
{
    managerButton->setVisible(visible);
}

// isVisibleTo answers relative to the panel, so the result holds even while the panel itself is
// hidden.
bool FluorophoreList::isManagerButtonVisible() const
{
    return managerButton->isVisibleTo(const_cast<FluorophoreList*>(this));
}

void FluorophoreList::slotFluorophoreSelectionChanged(FluorophoreSelector*)
{
    syncSelectors();
}

void FluorophoreList::slotFluorophoreSelectionDelete(FluorophoreSelector* fluorophoreSelector)
{
    removeSelector(fluorophoreSelector);
}

// Creates the manager on first use, as a child of this panel, and connects it once; later clicks
// only toggle. Without a details model nothing happens and managerShown stays as it was.
void FluorophoreList::fluorophoreManagerButtonClicked(bool)
{
    if (!managerWindow) {
        // The manager works on the store; without one there is nothing to manage.
        if (!dataHandler || !dataHandler->fluorophoreDetailsModel())
            return;
        managerWindow = new FluorophoreManager(settingsPrefix, dataHandler, folder, this);
        connect(managerWindow.data(), &FluorophoreManager::sigManagerEnableChanged, this,
                &FluorophoreList::slotManagerEnableChanged);
        connect(managerWindow.data(), &FluorophoreManager::sigImportFolderChanged, this,
                &FluorophoreList::slotImportFolderChanged);
        connect(managerWindow.data(), &FluorophoreManager::sigShowFluorophore, this,
                &FluorophoreList::slotShowFluorophore);
        connect(this, &FluorophoreList::sigManagerEnable, managerWindow.data(), &FluorophoreManager::slotManagerEnable);
    }
    // The manager answers through sigManagerEnableChanged into slotManagerEnableChanged, so when
    // the user closes its window managerShown falls to false and the next click reopens it.
    managerShown = !managerShown;
    emit sigManagerEnable(managerShown);
}

// Only the first row holding the changed id is refreshed and reported; with no such row nothing is
// emitted.
void FluorophoreList::fluorophoreDetailsChanged(tFluorophoreDetails fluorophoreDetails)
{
    const quint32 id = fluorophoreDetails.FluorophoreId;
    FluorophoreSelector* selector =
        firstRow([id](const tFluorophoreDetails& stored) { return stored.FluorophoreId == id; });
    if (!selector)
        return;
    rows[selector] = fluorophoreDetails;
    selector->setFluorophoreName(fluorophoreDetails.FluorophoreName);
    emit sigFluorophoreUpdated(fluorophoreDetails);
}

// Every row holding the id is removed, each through removeSelector with its own deletion signal;
// the record is then announced once more, whether or not any row held it.
void FluorophoreList::fluorophoreDetailsRemoved(tFluorophoreDetails fluorophoreDetails)
{
    const quint32 id = fluorophoreDetails.FluorophoreId;
    while (FluorophoreSelector* selector =
               firstRow([id](const tFluorophoreDetails& stored) { return stored.FluorophoreId == id; }))
        removeSelector(selector);
    emit sigFluorophoreDeleted(fluorophoreDetails);
}

// Matches by name, not id, so a row that named a fluorophore before the store had it is bound to
// the new record on insertion.
void FluorophoreList::fluorophoreDetailsInserted(tFluorophoreDetails fluorophoreDetails)
{
    const QString& name = fluorophoreDetails.FluorophoreName;
    FluorophoreSelector* selector = firstRow([&name](const tFluorophoreDetails& stored) {
        return stored.FluorophoreName.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (!selector)
        return;
    rows[selector] = fluorophoreDetails;
    selector->setFluorophoreName(fluorophoreDetails.FluorophoreName);
    emit sigFluorophoreAdded(fluorophoreDetails);
}

void FluorophoreList::slotManagerEnableChanged(bool enabled)
{
    managerShown = enabled;
}

void FluorophoreList::slotImportFolderChanged(QString importFolder)
{
    folder = importFolder;
    emit sigImportFolderChanged(importFolder);
}

void FluorophoreList::slotShowFluorophore(QString fluorophoreName)
{
    showFluorophore(fluorophoreName);
}

// Draws the style's widget primitive so the style sheet background set in the constructor is
// painted for this plain QWidget subclass.
void FluorophoreList::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

// Consumers get the full list on show and an empty one on hide, the same rule syncSelectors
// follows through isVisible.
void FluorophoreList::showEvent(QShowEvent* event)
{
    emit sigFluorophoreListUpdated(storedRecords());
    QWidget::showEvent(event);
}

void FluorophoreList::hideEvent(QHideEvent* event)
{
    emit sigFluorophoreListUpdated(tFluorophoreDetailsList());
    QWidget::hideEvent(event);
}
