#include "lisarnview.h"

// Placeholder bodies, replaced as the view is built.

void LisarnView::buildSequencePanel(QBoxLayout* upperLeft)
{
    Q_UNUSED(upperLeft)
}

void LisarnView::setSpectrumData(QVector<QPointF> spectrumData)
{
    Q_UNUSED(spectrumData)
}

void LisarnView::setFluorophoreList(QStringList fluorophoreNames)
{
    Q_UNUSED(fluorophoreNames)
}

void LisarnView::setFluorophoreImportFolder(QString folder)
{
    Q_UNUSED(folder)
}

void LisarnView::slotScriptFluorophoreShow(QString fluorophoreName)
{
    Q_UNUSED(fluorophoreName)
}

void LisarnView::slotScriptFluorophoreHide(QString fluorophoreName)
{
    Q_UNUSED(fluorophoreName)
}

void LisarnView::slotScriptFluorophoreHideAll()
{
}

void LisarnView::setSequenceScriptBankId(int bankId)
{
    Q_UNUSED(bankId)
}

void LisarnView::setSequenceScriptBankStatus(bool storedHasScript, bool moduleHasScript, bool storedMatchModule)
{
    Q_UNUSED(storedHasScript)
    Q_UNUSED(moduleHasScript)
    Q_UNUSED(storedMatchModule)
}

void LisarnView::setSequenceFoldername(QString folder)
{
    Q_UNUSED(folder)
}

void LisarnView::setSequenceCountVariable(double value)
{
    Q_UNUSED(value)
}
