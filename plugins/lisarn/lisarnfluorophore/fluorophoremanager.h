#pragma once

#include <fluorophorerecords.h>

#include <QByteArray>
#include <QMainWindow>
#include <QModelIndex>
#include <QPointer>
#include <QPointF>
#include <QVector>

class FluorophoreEditDialog;
class FluorophoreImporter;
class FluorophoreListView;
class FluorophoreManagerModel;
class LisarnDataHandler;
class QLineEdit;
class QPushButton;

// 100 points of a gaussian curve around centre, from centre - width/2 in steps of width/100,
// with the value 100 at the centre (all in nm).
void fluorophoreGaussianPoints(double centre, double width, QVector<QPointF>* points);
// The first point with the greatest value; (0, 0) when no value exceeds 0.
QPointF fluorophorePeak(const QVector<QPointF>& points);

// The tool window in which the user searches and edits the whole fluorophore library: a
// filtered table of every stored fluorophore with show, modify and delete buttons per row, and
// buttons that add fluorophores by hand, from CSV files and from a link. Every record passes the
// edit dialog and is stored through the store; what changes reaches the panel and the chart by
// the store's signals. The fluorophore panel creates it as its child and enables and disables it.
//
// Settings (under the prefix given at construction): "FluorophoreManager/Geometry" and
// "FluorophoreManager/WindowState".
class FluorophoreManager : public QMainWindow
{
    Q_OBJECT

public:
    FluorophoreManager(const QString& settingsPrefix, LisarnDataHandler* dataHandler, const QString& importFolder,
                       QWidget* parent);
    ~FluorophoreManager() override;

    bool isManagerEnabled() const { return enabled; }
    QString importFolder() const { return folder; }
    FluorophoreListView* tableView() const { return table; }
    FluorophoreManagerModel* filterModel() const { return model; }

    static QString geometryKey() { return QStringLiteral("FluorophoreManager/Geometry"); }
    static QString windowStateKey() { return QStringLiteral("FluorophoreManager/WindowState"); }

signals:
    void sigManagerEnableChanged(bool enabled);
    void sigImportFolderChanged(QString folder);
    void sigShowFluorophore(QString fluorophoreName);

public slots:
    void slotManagerEnable(bool enabled);
    void slotManualButtonClicked();
    void slotImportUrlButtonClicked();
    void slotImportButtonClicked();
    void slotItemShowClicked(QModelIndex index);
    void slotItemDeleteClicked(QModelIndex index);
    void slotItemModifyClicked(QModelIndex index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Flow { Manual, Modify, Import };

    // Runs the dialog until the record is stored (true) or the user cancels (false).
    bool editAndSave(FluorophoreEditDialog* dialog, tFluorophoreData* record, Flow flow, bool rebuildPoints,
                     const QModelIndex& sourceIndex);
    // Reviews and stores each imported record in turn.
    void reviewAndStore(tFluorophoreDataList& records);
    void showWithState();
    void hideWithState();

    QPointer<LisarnDataHandler> dataHandler;
    FluorophoreManagerModel* model = nullptr;
    FluorophoreImporter* importer;
    QString settingsPrefix;
    bool enabled = false;
    QByteArray windowState;
    QString folder;
    QLineEdit* searchField = nullptr;
    QPushButton* searchClearButton = nullptr;
    QPushButton* linkButton = nullptr;
    QPushButton* csvButton = nullptr;
    QPushButton* manualButton = nullptr;
    FluorophoreListView* table = nullptr;
};
