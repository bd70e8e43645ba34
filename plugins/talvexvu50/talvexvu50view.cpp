/*
 * Sets up the VU-50 control panel view. The constructor builds the status column first, then the
 * control tabs and each settings page in a fixed order, and then applies the initial row
 * visibility. The "Control" tab set is the first page added, which is why setControlPage(0)
 * selects it. The diagnostics tables are built lazily the first time tab 3 is clicked, so code
 * that touches them must handle them being absent. Service-unlock state is kept in members for
 * that case, and the prompt member is never left null.
 */
#include "talvexvu50view.h"

#include "button.h"
#include "diagnosticstables.h"
#include "talvexvu50prompt.h"
#include "stretcherlaserstatus.h"
#include "stretchersettingsbuttonsgroup.h"
#include "pulsetimingdiagram.h"

#include <QVariant>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <cmath>

void registerTalvexVU50Types()
{
    // The lambda runs once per process, the first time this function is called; because every
    // view's constructor calls the function, later calls do nothing.
    static const bool registered = [] {
        qRegisterMetaType<Indicator::Color>("Indicator::Color");
        qRegisterMetaType<HarmonicsWavelength>("HarmonicsWavelength");
        qRegisterMetaType<HarmonicsShutterType>("HarmonicsShutterType");
        qRegisterMetaType<HarmonicsShutterPosition>("HarmonicsShutterPosition");
        qRegisterMetaType<CrystalSpotRuntimes>("CrystalSpotRuntimes");
        qRegisterMetaType<TPSRCoefficientsDescriptorType>("TPSRCoefficientsDescriptorType");
        qRegisterMetaType<TPSR_AutoCalibrationState>("TPSR_AutoCalibrationState");
        qRegisterMetaType<TPSR_PeakHoldState>("TPSR_PeakHoldState");
        qRegisterMetaType<SeedShiftSESAMSpot::State>("SeedShiftSESAMSpot::State");
        qRegisterMetaType<TalvexVU50View::DHCPState>("TalvexVU50View::DHCPState");
        // Registering under these exact names lets connections whose signatures are written as
        // text find the types, and lets the values travel through queued connections.
        qRegisterMetaType<TalvexVU50View*>("TalvexVU50View*");
        qRegisterMetaType<QList<double>>("QList<double>");
        return true;
    }();
    Q_UNUSED(registered)
}

// The panel's resources live in the library that links this file; they must be registered
// before the first view reads them.
static void initTalvexVU50Resources()
{
    Q_INIT_RESOURCE(talvexvu50);
}

// NaN marks "no sample yet" for every chart sample, so a chart can tell a real zero from a value
// that has not arrived.
TalvexVU50View::TalvexVU50View(QWidget* parent)
    : MainView(parent)
    , m_peakOutputPowerSample(std::nan(""))
    , m_peakOutputPowerMeritSample(std::nan(""))
    , m_outputPowerSample(std::nan(""))
    , m_oven1TemperatureSample(std::nan(""))
    , m_oven2TemperatureSample(std::nan(""))
{
    // A default prompt is created before the pages are built, so m_prompt is never null, even
    // before setPrompt is called.
    m_prompt = std::make_unique<TalvexVU50Prompt>();
    registerTalvexVU50Types();
    initTalvexVU50Resources();
    m_tpsrCurrentSamples.fill(std::nan(""));
    m_chartSampleTimer.setInterval(1000);
    setTinyHeader(tr("Talvex VU-50\n"));

    // The status column has to exist first, because the later steps and the slots use m_status and
    // the firmware note created there.
    createStatusPanel();
    createControlTabs();
    createEthernetPage();
    createWatchdogPage();
    createPulseTuningPage();
    createClockPage();
    setupCrystalWarningWindow();
    setupEmissionWaitWindow();
    setupShiftSESAMSpotWaitWindow();
    setupHarmonicsShutterWaitWindow();
    createViewPage();

    // Initial row visibility, through the panel's own view slots.
    setSystemInfoView(true);
    setBooster1PumpCurrentView(true);
    setBooster2PumpCurrentView(true);
    setAmplifierOutputPowerView(false);
    setSystemOutputPowerView(true);
    setPeakOutputPowerView(true);
    setPump1TemperatureView(true);
    setPump2TemperatureView(true);
    setModulatorTemperatureView(false);
    setCageHumidityView(false);
    setHousingHumidityView(false);

    // Page 0 is the "Control" tab set, because createControlTabs adds it before the Ethernet,
    // Watchdog and Clock pages are added.
    setControlPage(0);

    // No value has arrived yet: the charts plot nothing real until one does.
    m_peakOutputPowerSample = std::nan("");
    m_peakOutputPowerMeritSample = std::nan("");
    m_outputPowerSample = std::nan("");
    m_tpsrCurrentSamples.fill(std::nan(""));
    m_oven1TemperatureSample = std::nan("");
    m_oven2TemperatureSample = std::nan("");
}

TalvexVU50View::~TalvexVU50View() = default;

void TalvexVU50View::createControlTabs()
{
    m_controlTabs = new QTabWidget();
    m_controlTabs->setObjectName(QStringLiteral("controlTabs"));
    m_controlTabs->setProperty("flat", true);
    m_controlTabs->tabBar()->setProperty("flat", true);
    // Tabs keep their whole text; a row too long for the page scrolls.
    m_controlTabs->setElideMode(Qt::ElideNone);
    m_controlTabs->setUsesScrollButtons(true);
    // Each tab is inserted at the index given here; slotCotrolPanelTabClicked relies on the
    // diagnostics tab being at index 3.
    createMainControlTab(0, m_controlTabs);
    createPulseTuningTab(1, m_controlTabs);
    createSynchronisationTab(2, m_controlTabs);
    createDiagnosticsTab(3, m_controlTabs);
    createHarmonicsTab(4, m_controlTabs);
    createSupportTab(5, m_controlTabs);
    connect(m_controlTabs, &QTabWidget::tabBarClicked, this, &TalvexVU50View::slotCotrolPanelTabClicked);
    addControlPage(QStringLiteral("Control"), m_controlTabs);
}

void TalvexVU50View::createDiagnosticsTab(int index, QTabWidget* tabs)
{
    auto* scroll = new QScrollArea();
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    m_diagnosticsPage = new QWidget();
    m_diagnosticsPage->setObjectName(QStringLiteral("diagnosticsPage"));
    QPalette palette = m_diagnosticsPage->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::white));
    m_diagnosticsPage->setPalette(palette);
    // The white brush only shows because the background is auto-filled; without
    // setAutoFillBackground the page would keep the scroll area's background.
    m_diagnosticsPage->setAutoFillBackground(true);
    scroll->setWidget(m_diagnosticsPage);
    tabs->insertTab(index, scroll, QStringLiteral("Diagnostics"));
}

void TalvexVU50View::createSupportTab(int index, QTabWidget* tabs)
{
    auto* browser = new QTextBrowser(this);
    browser->setObjectName(QStringLiteral("supportBrowser"));
    browser->setStyleSheet(QStringLiteral("QTextBrowser { border: none; }"));
    browser->setOpenExternalLinks(true);
    QFile file(QStringLiteral(":/TalvexVU50/support.html"));
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray content = file.readAll();
        // Anything from the first NUL byte onward is dropped, so trailing zero padding in the
        // resource is not read as HTML; if the file does not open, the browser stays empty.
        const int zero = content.indexOf('\0');
        if (zero >= 0)
            content.truncate(zero);
        browser->setHtml(QString::fromUtf8(content));
    }
    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(browser, 1);
    auto* page = new QWidget();
    page->setLayout(layout);
    tabs->insertTab(index, page, QStringLiteral("Support"));
}

void TalvexVU50View::slotCotrolPanelTabClicked(int index)
{
    // The diagnostics tables are built on the first click on tab 3, and m_diagnosticsBuilt stops
    // later clicks from building them again.
    if (index == 3 && !m_diagnosticsBuilt)
        createDiagnosticsTables();
}

void TalvexVU50View::setEmission(bool on)
{
    m_emissionOn = on;
}

void TalvexVU50View::slotSetFirmwareVersion(ushort version, QString versionString)
{
    m_status->firmwareVersion->setText(versionString);
    // The upgrade note is shown for any version value of 199 or lower and hidden for 200 and
    // above.
    m_firmwareUpgradeNote->setVisible(version <= 199);
}

void TalvexVU50View::slotSetServiceUnlocked(bool unlocked)
{
    m_serviceLockButton->setVisible(unlocked);
    m_saveFactoryGroup->setVisible(unlocked);
    m_serviceStateKnown = true;
    m_serviceUnlocked = unlocked;
    // Before the diagnostics tables exist, only the members are updated; once the tables exist,
    // they are told directly.
    if (m_diagnosticsTables)
        m_diagnosticsTables->setServiceUnlocked(unlocked);
}

void TalvexVU50View::setPrompt(std::unique_ptr<TalvexVU50Prompt> prompt)
{
    // Passing null puts back a default prompt instead of leaving m_prompt empty.
    m_prompt = prompt ? std::move(prompt) : std::make_unique<TalvexVU50Prompt>();
}

void TalvexVU50View::slotShiftSESAMSpot()
{
    // The signal's return value decides whether the wait window is shown; if it comes back false,
    // as it does when no connected slot returns true, nothing is shown.
    const bool started = emit signalSeedStarShiftSESAMSpot();
    if (!started)
        return;
    m_shiftSESAMSpotWaitWindow.showAndWait(34);
}

void TalvexVU50View::slotSeedShiiftSESAMSpotStateChange(SeedShiftSESAMSpot::State state)
{
    // State changes are passed straight to the wait window opened by slotShiftSESAMSpot, which
    // handles what each state means.
    m_shiftSESAMSpotWaitWindow.setState(state);
}
