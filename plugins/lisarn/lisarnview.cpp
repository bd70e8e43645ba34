#include "lisarnview.h"

#include "diagnosticrunner.h"
#include "lisarndatahandler.h"

#include <QBoxLayout>
#include <QFile>
#include <QTabBar>
#include <QtDebug>

LisarnView::LisarnView(QString uniqueId, QString settingsGroup, DiagnosticRunner* diagnosticRunner,
                       LisarnDataHandler* dataHandler, QWidget* parent)
    : MainView(parent)
    , uniqueId(uniqueId)
    , settingsGroup(settingsGroup)
    , diagnosticRunner(diagnosticRunner)
    , dataHandler(dataHandler)
{
    setStyleSheet(loadStyleSheet());
    setTinyHeader(tr("Vantor\nLISARN"));

    buildControlPage();
    buildStatusPanel();
    buildOperatingModePage();
    buildEthernetPage();
    buildWatchdogPage();
    buildClockPage();
    buildDiagnosticsPage();
    buildViewPage();

    setControlPage(0);
    currentMasterPanelChanged(0);
    setSystemInfoView(true);
    setScriptInfoView(true);
}

LisarnView::~LisarnView() = default;

QString LisarnView::loadStyleSheet()
{
    QFile file(QStringLiteral(":/Lisarn/lisarnstylesheet.qss"));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Failed to open the stylesheet.qss, check the resource path";
        return QString();
    }
    QByteArray content = file.readAll();
    const int nul = content.indexOf('\0');
    if (nul >= 0)
        content.truncate(nul);
    return QString::fromUtf8(content);
}

void LisarnView::buildControlPage()
{
    // Placeholder: the "Control" page with its main and sequence panels.
}

void LisarnView::currentMasterPanelChanged(int index)
{
    Q_UNUSED(index)
}

void LisarnView::setAddress(int address)
{
    setHeader(QString::number(address));
}

void LisarnView::setDiagnosticPageVisibility(bool visible)
{
    setSettingsPageAccess(DiagnosticsPage, visible);
}

void LisarnView::slotScriptEditorVisibilityChanged(bool visible)
{
    scriptEditorVisible = visible;
}
