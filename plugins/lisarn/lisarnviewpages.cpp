#include "lisarnview.h"

// Placeholder bodies, replaced as the view is built.

void LisarnView::buildDiagnosticsPage()
{
}

void LisarnView::buildViewPage()
{
}

void LisarnView::setUserAreaText(QString text)
{
    Q_UNUSED(text)
}

void LisarnView::setSystemInfoView(bool display)
{
    Q_UNUSED(display)
}

void LisarnView::setScriptInfoView(bool display)
{
    Q_UNUSED(display)
}

void LisarnView::setFluorophoreOnOffView(bool display)
{
    Q_UNUSED(display)
}

void LisarnView::slotLaserSetPowerlockView(bool view)
{
    Q_UNUSED(view)
}
