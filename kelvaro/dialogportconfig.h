#pragma once

#include "kelvaro_global.h"

#include <QDialog>
#include <QString>

class KVHandler;
class QListWidgetItem;
class QResizeEvent;

// The modal dialog in which the user manages the bus library's port list: network ports
// (create, edit, delete, find by UDP discovery), named collections of ports and the advanced
// communication settings. Every change goes straight into the facade's port list and settings;
// Save writes them to the settings file, Discard rereads them from it.
class KELVARO_EXPORT DialogPortConfig : public QDialog
{
    Q_OBJECT

public:
    DialogPortConfig(KVHandler* handler, const QString& title, bool showCollections, int x, int y,
                     QWidget* parent = nullptr);
    ~DialogPortConfig() override;

public slots:
    // Shows the bus-scan settings either as the forced full range or as stored in the handler.
    void showForcedFullRangeScan(bool fullrange);

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void PortCreate();
    void PortDelete();
    void PortEdit();
    void PortItemRowChanged(int currentRow);
    void PortItemPressed(QListWidgetItem* item);
    void DeviceScan();
    void CollectionCreate();
    void CollectionDelete();
    void CollectionEdit();
    void CollPortItemRowChanged(int currentRow);
    void CollPortItemPressed(QListWidgetItem* item);
    void CurrCollTextChanged(const QString& collname);
    void Config_Save();
    void Config_Discard();
    void AddCollectionItem();
    void DelCollectionItem();
    void AdvancedSettingsChanged();
    void LegacyScanningChanged();
    void SpecificScanStatusChanged();
    void SpecificScanRangeChangedLow(int value);
    void SpecificScanRangeChangedHigh(int value);
    void SerialportTimeoutChanged(int value);

private:
    struct Form;

    void RefreshLists(const QString& collection, const QString& port);
    void UpdateButtons();
    QString selectedPort() const;
    void openPortEditor(const QString& title, const QString& portName);
    void openCollectionDialog(const QString& name, bool renameMode);

    Form* form = nullptr;
    KVHandler* handler = nullptr;
    bool showCollections = false;
    quint8 scanStartAddr = 1;
    quint8 scanEndAddr = 160;
    bool forcedDisplay = false; // the scan settings show the forced full range
};
