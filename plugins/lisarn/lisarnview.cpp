/*
 * Builds the Lisarn main view in a fixed order: it registers the resources, applies the style
 * sheet, builds each settings page, then selects control page 0 and shows the Main panel. The
 * Control page has a Main/Sequence tab bar. currentMasterPanelChanged shows the wavelength, script
 * and power panels for Main, or the sequence list and the chart's power range for Sequence. The
 * destructor cuts the slider holds' connections to this view.
 */
#include "lisarnview.h"

#include "diagnosticrunner.h"
#include "lisarndatahandler.h"
#include "sequencelistwidget.h"
#include "wavelengthchart.h"

#include <horizontalslider.h>
#include <scalesliderng.h>
#include <sliderhold.h>

#include <QBoxLayout>
#include <QFile>
#include <QTabBar>
#include <QtDebug>

// The view's style sheet and images live in a static library; register them once. Q_INIT_RESOURCE
// must be used outside any namespace.
static bool registerViewResources()
{
    Q_INIT_RESOURCE(lisarnview);
    return true;
}

static void initViewResources()
{
    // The function-local static runs the registration only on the first call.
    static const bool registered = registerViewResources();
    Q_UNUSED(registered)
}

LisarnView::LisarnView(QString uniqueId, QString settingsGroup, DiagnosticRunner* diagnosticRunner,
                       LisarnDataHandler* dataHandler, QWidget* parent)
    : MainView(parent)
    , uniqueId(uniqueId)
    , settingsGroup(settingsGroup)
    , diagnosticRunner(diagnosticRunner)
    , dataHandler(dataHandler)
{
    initViewResources();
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
    // Called directly because the tab bar's signals were blocked while its tabs were added, so the
    // first currentChanged never reached this slot.
    currentMasterPanelChanged(0);
    setSystemInfoView(true);
    setScriptInfoView(true);
}

LisarnView::~LisarnView()
{
    // The sliders outlive this part of the view: the ends of their holds no longer reach here.
    for (ScaleSliderNG* handles : {centerSlider->slider, bandwidthSlider->slider, rangeHandles()}) {
        if (handles)
            disconnect(handles->hold(), nullptr, this, nullptr);
    }
}

QString LisarnView::loadStyleSheet()
{
    initViewResources();
    QFile file(QStringLiteral(":/Lisarn/lisarnstylesheet.qss"));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Failed to open the stylesheet.qss, check the resource path";
        // If the file is missing, the view gets an empty style sheet and keeps the default look.
        return QString();
    }
    QByteArray content = file.readAll();
    // Everything from the first NUL byte on is dropped before decoding as UTF-8.
    const int nul = content.indexOf('\0');
    if (nul >= 0)
        content.truncate(nul);
    return QString::fromUtf8(content);
}

static QBoxLayout* emptyLayout(QBoxLayout* layout)
{
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

void LisarnView::buildControlPage()
{
    masterTabBar = controlPageTabBar();
    // Blocked so the currentChanged sent when the first tab is added does not run
    // currentMasterPanelChanged before the panels exist.
    masterTabBar->blockSignals(true);
    connect(masterTabBar, &QTabBar::currentChanged, this, &LisarnView::currentMasterPanelChanged);
    masterTabBar->addTab(QStringLiteral("Main"));
    masterTabBar->addTab(QStringLiteral("Sequence"));
    m_masterPanel = 0;

    controlLayout = emptyLayout(new QVBoxLayout);
    upperRowLayout = emptyLayout(new QHBoxLayout);
    controlLayout->addLayout(upperRowLayout, 0);
    QBoxLayout* upperLeft = emptyLayout(new QVBoxLayout);
    QBoxLayout* upperRight = emptyLayout(new QVBoxLayout);
    upperRowLayout->addLayout(upperLeft, 5);
    upperRowLayout->addLayout(upperRight, 0);
    lowerRowLayout = emptyLayout(new QHBoxLayout);
    controlLayout->addLayout(lowerRowLayout, 5);
    QBoxLayout* lowerLeft = emptyLayout(new QVBoxLayout);
    QBoxLayout* lowerRight = emptyLayout(new QVBoxLayout);
    lowerRowLayout->addLayout(lowerLeft, 5);
    lowerRowLayout->addLayout(lowerRight, 0);

    // The main panel is built before the sequence panel, and both place widgets in upperLeft, so
    // this order fixes their stacking.
    buildMainPanel(upperLeft, upperRight, lowerLeft, lowerRight);
    buildSequencePanel(upperLeft);

    QBoxLayout* pageLayout = emptyLayout(new QVBoxLayout);
    pageLayout->addLayout(controlLayout);
    auto* page = new QWidget;
    page->setLayout(pageLayout);
    addControlPage(QStringLiteral("Control"), page);

    masterTabBar->blockSignals(false);
}

void LisarnView::currentMasterPanelChanged(int index)
{
    // Any index other than 0 or 1 is ignored and leaves m_masterPanel unchanged.
    if (index != 0 && index != 1)
        return;
    m_masterPanel = index;
    const bool main = index == 0;
    wavelengthPanel->setVisible(main);
    scriptPanel->setVisible(main);
    powerPanel->setVisible(main);
    sequenceListWidget->setVisible(!main);
    wavelengthChart->setFilterPowerRangeVisible(!main);
}

void LisarnView::setAddress(int address)
{
    // The address is shown as a decimal number in the header.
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
