/*
 * Wires the sequence list into the Lisarn view and passes data between the view's widgets and the
 * data handler. buildSequencePanel creates the list, relays its signals as the view's own signals,
 * and adds it to the given layout. The one exception is the changing signal, which only drives the
 * chart. The setters below dereference sequenceListWidget, wavelengthChart and fluorophoreList
 * without checks, so the panels must be built first. The fluorophore handlers keep
 * shownFluorophores, keyed by fluorophore id, in step with the chart, and emit the full name list
 * only when that map changes.
 */
#include "lisarnview.h"

#include "fluorophorelist.h"
#include "fluorophoremanager.h"
#include "lisarndatahandler.h"
#include "sequencelistwidget.h"

#include <wavelengthchart.h>

#include <QBoxLayout>

void LisarnView::buildSequencePanel(QBoxLayout* upperLeft)
{
    // No parent is given here; the widget is reparented through the layout it is added to at the
    // end.
    sequenceListWidget = new SequenceListWidget(uniqueId, settingsGroup, dataHandler.data(), nullptr);
    sequenceListWidget->setMinimumHeight(350);
    // Values still being dragged in an editor only update the chart preview; finished values are
    // re-emitted to the outside as sigWavelengthBandwidthPowerChanged.
    connect(sequenceListWidget, &SequenceListWidget::sigWavelengthBandwidthPowerChanging, this,
            &LisarnView::priWavelengthBandwidthPowerChanging);
    connect(sequenceListWidget, &SequenceListWidget::sigWavelengthBandwidthPowerChanged, this,
            &LisarnView::sigWavelengthBandwidthPowerChanged);
    connect(sequenceListWidget, &SequenceListWidget::sigScriptInitBank, this, &LisarnView::sigScriptInitBank);
    connect(sequenceListWidget, &SequenceListWidget::sigScriptExecute, this,
            &LisarnView::sigScriptExecuteButtonClicked);
    connect(sequenceListWidget, &SequenceListWidget::sigSequenceCloseShutter, this,
            &LisarnView::sigSequenceCloseShutter);
    connect(sequenceListWidget, &SequenceListWidget::sigSequenceScriptBankIdChanged, this,
            &LisarnView::sigSequenceScriptBankIdChanged);
    connect(sequenceListWidget, &SequenceListWidget::sigSequenceFoldernameChanged, this,
            &LisarnView::sigSequenceFoldernameChanged);
    upperLeft->addWidget(sequenceListWidget);
}

void LisarnView::priWavelengthBandwidthPowerChanging(double center, double bandwidth, double power)
{
    // Center and bandwidth pass unchanged, but the power is multiplied by powerScale: with a
    // powerScale of 2, a power of 0.5 reaches the chart as 1.0.
    wavelengthChart->setWavelengthBandwidthPower(center, bandwidth, power * powerScale);
}

void LisarnView::setSequenceScriptBankId(int bankId)
{
    sequenceListWidget->setSequenceScriptBankId(bankId);
}

void LisarnView::setSequenceScriptBankStatus(bool storedHasScript, bool moduleHasScript, bool storedMatchModule)
{
    sequenceListWidget->setSequenceScriptBankStatus(storedHasScript, moduleHasScript, storedMatchModule);
}

void LisarnView::setSequenceFoldername(QString folder)
{
    sequenceListWidget->setSequenceFoldername(folder);
}

void LisarnView::setSequenceCountVariable(double value)
{
    sequenceListWidget->setSequenceCountVariable(value);
}

void LisarnView::setSpectrumData(QVector<QPointF> spectrumData)
{
    wavelengthChart->setSpectrometerData(spectrumData);
}

void LisarnView::setFluorophoreList(QStringList fluorophoreNames)
{
    fluorophoreList->setShownFluorophores(fluorophoreNames);
}

void LisarnView::setFluorophoreImportFolder(QString folder)
{
    fluorophoreList->setImportFolder(folder);
}

void LisarnView::slotScriptFluorophoreShow(QString fluorophoreName)
{
    fluorophoreList->showFluorophore(fluorophoreName);
}

void LisarnView::slotScriptFluorophoreHide(QString fluorophoreName)
{
    fluorophoreList->hideFluorophore(fluorophoreName);
}

void LisarnView::slotScriptFluorophoreHideAll()
{
    // An empty list hides every fluorophore in the list widget.
    fluorophoreList->setShownFluorophores(QStringList());
}

bool LisarnView::loadFluorophoreData(const tFluorophoreDetails& details, tFluorophoreData& data) const
{
    // Slicing assignment copies the details into the base part of data, then both point lists are
    // cleared so that only points filled by the handler remain.
    static_cast<tFluorophoreDetails&>(data) = details;
    data.ExcitationPoints.clear();
    data.EmissionPoints.clear();
    // Fails without a data handler or when the handler cannot fill the data; the callers then
    // leave chart and map untouched.
    return dataHandler && dataHandler->fluorophoreData(data);
}

void LisarnView::announceShownFluorophores()
{
    QStringList names;
    for (const tFluorophoreDetails& details : qAsConst(shownFluorophores))
        names << details.FluorophoreName;
    emit sigFluorophoreListChanged(names);
}

void LisarnView::priFluorophoreAdded(tFluorophoreDetails fluorophoreDetails)
{
    tFluorophoreData data;
    if (!loadFluorophoreData(fluorophoreDetails, data))
        return;
    wavelengthChart->addFluorophore(data);
    // The chart receives the fluorophore even when its id is already shown; for a duplicate id
    // only the map insert and the announcement are skipped.
    if (shownFluorophores.contains(fluorophoreDetails.FluorophoreId))
        return;
    shownFluorophores.insert(fluorophoreDetails.FluorophoreId, fluorophoreDetails);
    announceShownFluorophores();
}

void LisarnView::priFluorophoreUpdated(tFluorophoreDetails fluorophoreDetails)
{
    tFluorophoreData data;
    if (!loadFluorophoreData(fluorophoreDetails, data))
        return;
    wavelengthChart->updFluorophore(data);
    // Only a fluorophore that is already shown gets its stored details replaced and the names
    // announced again, because its name may have changed.
    if (!shownFluorophores.contains(fluorophoreDetails.FluorophoreId))
        return;
    shownFluorophores.insert(fluorophoreDetails.FluorophoreId, fluorophoreDetails);
    announceShownFluorophores();
}

void LisarnView::priFluorophoreDeleted(tFluorophoreDetails fluorophoreDetails)
{
    // The chart is told about the deletion before the map is checked, even for a fluorophore that
    // was never shown. A remove count of 0 means the id was not in the map, so nothing is
    // announced.
    wavelengthChart->delFluorophore(fluorophoreDetails);
    if (shownFluorophores.remove(fluorophoreDetails.FluorophoreId) == 0)
        return;
    announceShownFluorophores();
}
