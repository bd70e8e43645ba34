#pragma once

#include <fluorophorerecords.h>

#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class FluorophoreManager;
class FluorophoreSelector;
class LisarnDataHandler;
class QPushButton;
class ScrollAreaNG;

// The fluorophore panel of the Lisarn control view: a button that shows and hides the
// fluorophore manager and up to eight rows, each picking one stored fluorophore by name. The
// chosen fluorophores are the ones drawn on the view's wavelength chart: the panel reports which
// to add, update and remove. It follows the store's details model, so renames and deletions
// reach its rows. It carries the style sheet of the panel and of the manager window, its child.
class FluorophoreList : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MaxRows = 8;

    FluorophoreList(const QString& settingsPrefix, LisarnDataHandler* dataHandler, const QString& importFolder,
                    QWidget* parent = nullptr);

    void setImportFolder(const QString& folder);
    QString importFolder() const { return folder; }

    void showFluorophore(const QString& name);
    void showFluorophore(const tFluorophoreDetails& fluorophore);
    void hideFluorophore(const QString& name);
    void hideFluorophore(const tFluorophoreDetails& fluorophore);
    void hideFluorophores(const tFluorophoreDetailsList& fluorophores);
    void setShownFluorophores(const QStringList& names);
    void setShownFluorophores(const tFluorophoreDetailsList& fluorophores);
    // The records of the rows that show a fluorophore, one per name, in ascending name order.
    tFluorophoreDetailsList shownFluorophores() const;

    void setManagerButtonVisible(bool visible);
    bool isManagerButtonVisible() const;

    // The rows in the panel's order; the manager window once it exists.
    QList<FluorophoreSelector*> selectors() const;
    FluorophoreManager* manager() const { return managerWindow; }

signals:
    void sigFluorophoreAdded(tFluorophoreDetails fluorophoreDetails);
    void sigFluorophoreUpdated(tFluorophoreDetails fluorophoreDetails);
    void sigFluorophoreDeleted(tFluorophoreDetails fluorophoreDetails);
    void sigManagerEnable(bool enabled);
    void sigImportFolderChanged(QString folder);
    void sigFluorophoreListUpdated(tFluorophoreDetailsList fluorophoreDetails);

public slots:
    void slotFluorophoreSelectionChanged(FluorophoreSelector* fluorophoreSelector);
    void slotFluorophoreSelectionDelete(FluorophoreSelector* fluorophoreSelector);
    void fluorophoreManagerButtonClicked(bool checked = false);
    void fluorophoreDetailsChanged(tFluorophoreDetails fluorophoreDetails);
    void fluorophoreDetailsRemoved(tFluorophoreDetails fluorophoreDetails);
    void fluorophoreDetailsInserted(tFluorophoreDetails fluorophoreDetails);
    void slotManagerEnableChanged(bool enabled);
    void slotImportFolderChanged(QString folder);
    void slotShowFluorophore(QString fluorophoreName);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Ordered by the rows' identity. Raw keys: a guarded key would change while in the map; a
    // row leaves the map before it is deleted.
    using RowMap = QMap<FluorophoreSelector*, tFluorophoreDetails>;

    FluorophoreSelector* addSelector();
    void removeSelector(FluorophoreSelector* selector);
    void syncSelectors();
    QString loadPanelStyleSheet();
    tFluorophoreDetailsList storedRecords() const;
    // The first row whose stored record satisfies the test.
    template<typename Test>
    FluorophoreSelector* firstRow(Test test) const;

    QString settingsPrefix;
    QPointer<LisarnDataHandler> dataHandler;
    QString folder;
    bool managerShown = false;
    QPushButton* managerButton;
    ScrollAreaNG* scrollArea;
    QPointer<FluorophoreManager> managerWindow;
    RowMap rows;
};
