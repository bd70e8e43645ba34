// The VU-50 panel's "Pulse tuning" tab (dispersion rows, the chart, the settings-slot buttons,
// autotune and peak hold) and its "Pulse tuning" settings page (startup default and the show
// options that the extension's synchroniser keeps for all panels).
#include "talvexvu50view.h"

#include "button.h"
#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"
#include "containerwidget.h"
#include "flowlayout.h"
#include "indicatorbutton.h"
#include "lineeditnumber.h"
#include "pagewidgets.h"
#include "stretchersettingsbutton.h"
#include "stretchersettingsbuttonsgroup.h"
#include "stretchersettingsbuttonslayout.h"

#include <QChartView>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSpacerItem>
#include <QTextDocument>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QVariant>

namespace {

using PageWidgets::typedLabel;
using PageWidgets::whiteScrollPage;

// The box is created without a parent; the layout it is added to reparents it. The "flat" dynamic
// property can be matched by a style sheet selector.
QCheckBox* flatCheckBox(const QString& text, const char* name)
{
    auto* box = new QCheckBox(text);
    box->setObjectName(QString::fromLatin1(name));
    box->setProperty("flat", true);
    return box;
}

// The chart's width beside its buttons where the page has the room.
const int kPreferredChartWidth = 900;

// A container and a stretch below it, in a plain widget.
QWidget* topAligned(QLayout* layout)
{
    // The stretch below the container keeps it at the top when the widget is given more height
    // than the container needs.
    auto* container = new ContainerWidget();
    container->setLayout(layout);
    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(container);
    column->addStretch(1);
    auto* widget = new QWidget();
    widget->setLayout(column);
    return widget;
}

// The chart with its two buttons: "Set all" at the top and "Reset graph" at the bottom of a
// column right of the chart where the block is wide enough for both, else side by side in a row
// below it. The block asks for the chart's preferred width beside the buttons, but may be as
// narrow as the chart's minimum: a narrow page puts the buttons below, never beyond its edge.
class ChartWithButtons : public QWidget
{
public:
    // place(true) fills the empty grid at once; the first resizeEvent then picks the arrangement
    // that the real width allows.
    ChartWithButtons(QWidget* chart, QWidget* top, QWidget* bottom, int preferredChartWidth)
        : m_chart(chart)
        , m_top(top)
        , m_bottom(bottom)
        , m_preferredChartWidth(preferredChartWidth)
        , m_grid(new QGridLayout(this))
    {
        m_grid->setContentsMargins(0, 0, 0, 0);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        place(true);
    }

    QSize sizeHint() const override
    {
        // Preferred width is the chart's preferred or minimum width, whichever is larger, plus the
        // button column: with 900, a chart minimum of 400, buttons 120 wide and spacing 6, that is
        // 900 + 126 = 1026.
        return QSize(qMax(m_preferredChartWidth, m_chart->minimumWidth()) + buttonsWidth(), besideHeight());
    }

    QSize minimumSizeHint() const override
    {
        // Only the chart's minimum width is needed, since the buttons can move below; the height
        // follows the current arrangement, which is why place calls updateGeometry.
        return QSize(m_chart->minimumWidth(), m_beside ? besideHeight() : belowHeight());
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Beside when the width holds the chart's minimum plus the button column: with a minimum
        // of 400 and buttonsWidth 126, 526 puts the buttons beside and 525 puts them below.
        place(width() >= m_chart->minimumWidth() + buttonsWidth());
    }

private:
    // Each dimension takes the larger of size hint and minimum size.
    static QSize sizeOf(const QWidget* button) { return button->sizeHint().expandedTo(button->minimumSize()); }

    // QGridLayout::spacing() gives -1 when horizontal and vertical spacing differ; that counts as
    // 0 here.
    int spacing() const { return qMax(0, m_grid->spacing()); }

    int buttonsWidth() const { return qMax(sizeOf(m_top).width(), sizeOf(m_bottom).width()) + spacing(); }

    int besideHeight() const
    {
        // Beside, the buttons stack in one column, so the block is as tall as the chart's minimum
        // or both buttons plus one spacing, whichever is more.
        return qMax(m_chart->minimumHeight(), sizeOf(m_top).height() + sizeOf(m_bottom).height() + spacing());
    }

    int belowHeight() const
    {
        // Below, the chart sits above one row of buttons, so the taller button and one spacing add
        // to the chart's minimum.
        return m_chart->minimumHeight() + spacing() + qMax(sizeOf(m_top).height(), sizeOf(m_bottom).height());
    }

    void place(bool beside)
    {
        // Nothing is rebuilt when the arrangement stays the same, but an empty grid is always
        // filled.
        if (beside == m_beside && m_grid->count() > 0)
            return;
        m_beside = beside;
        // removeWidget only takes the widgets out of the grid; they stay children of this widget
        // and are placed again below.
        for (QWidget* widget : {m_chart, m_top, m_bottom})
            m_grid->removeWidget(widget);
        // The spacer is no widget: after removeItem the layout no longer owns it, so it is deleted
        // here, and a new one is made if needed.
        if (m_gap) {
            m_grid->removeItem(m_gap);
            delete m_gap;
            m_gap = nullptr;
        }
        if (beside) {
            // The chart spans three rows; the expanding gap in the middle row pushes "Set all" to
            // the top and "Reset graph" to the bottom.
            m_gap = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
            m_grid->addWidget(m_chart, 0, 0, 3, 1);
            m_grid->addWidget(m_top, 0, 1, Qt::AlignTop);
            m_grid->addItem(m_gap, 1, 1);
            m_grid->addWidget(m_bottom, 2, 1, Qt::AlignBottom);
        } else {
            // The chart spans both columns; the buttons share the row under it, one at each edge.
            m_grid->addWidget(m_chart, 0, 0, 1, 2);
            m_grid->addWidget(m_top, 1, 0, Qt::AlignLeft);
            m_grid->addWidget(m_bottom, 1, 1, Qt::AlignRight);
        }
        m_grid->setColumnStretch(0, 1);
        // Beside, the button column takes no extra width; below, both columns stretch equally so
        // each button's cell gets half.
        m_grid->setColumnStretch(1, beside ? 0 : 1);
        updateGeometry();
    }

    QWidget* m_chart;
    QWidget* m_top;
    QWidget* m_bottom;
    int m_preferredChartWidth;
    QGridLayout* m_grid;
    QSpacerItem* m_gap = nullptr;
    bool m_beside = false;
};

} // namespace

void TalvexVU50View::createPulseTuningTab(int index, QTabWidget* tabs)
{
    // One entry per row: title, shown and available flags, and the four relay signals as SIGNAL
    // strings. Only β2 starts shown; β5 and the wavelength offset start unavailable.
    const struct
    {
        TPSRDispersionControls* row;
        QString title;
        bool shown;
        bool available;
        const char* relays[4]; // value, step, up, down
    } rowSetups[] = {
        {&m_tpsrD2Controls, tr("Dispersion β2"), true, true,
         {SIGNAL(stretcher_D2_ValueChanged(double)), SIGNAL(stretcher_D2_DeltaChanged(double)),
          SIGNAL(stretcher_D2_AddClicked()), SIGNAL(stretcher_D2_SubClicked())}},
        {&m_tpsrD3Controls, tr("Dispersion β3"), false, true,
         {SIGNAL(stretcher_D3_ValueChanged(double)), SIGNAL(stretcher_D3_DeltaChanged(double)),
          SIGNAL(stretcher_D3_AddClicked()), SIGNAL(stretcher_D3_SubClicked())}},
        {&m_tpsrD4Controls, tr("Dispersion β4"), false, true,
         {SIGNAL(stretcher_D4_ValueChanged(double)), SIGNAL(stretcher_D4_DeltaChanged(double)),
          SIGNAL(stretcher_D4_AddClicked()), SIGNAL(stretcher_D4_SubClicked())}},
        {&m_tpsrD5Controls, tr("Dispersion β5"), false, false,
         {SIGNAL(stretcher_D5_ValueChanged(double)), SIGNAL(stretcher_D5_DeltaChanged(double)),
          SIGNAL(stretcher_D5_AddClicked()), SIGNAL(stretcher_D5_SubClicked())}},
        {&m_tpsrWLControls, tr("Wavelength offset"), false, false,
         {SIGNAL(stretcher_WL_ValueChanged(double)), SIGNAL(stretcher_WL_DeltaChanged(double)),
          SIGNAL(stretcher_WL_AddClicked()), SIGNAL(stretcher_WL_SubClicked())}},
    };
    for (const auto& setup : rowSetups) {
        setup.row->build(this, setup.title);
        setup.row->setShownIfChanged(setup.shown);
        setup.row->setAvailableIfChanged(setup.available);
        setup.row->connectTo(this, setup.relays[0], setup.relays[1], setup.relays[2], setup.relays[3]);
    }
    const char* const rowNames[5] = {"tpsrD2Row", "tpsrD3Row", "tpsrD4Row", "tpsrD5Row", "tpsrWLRow"};
    TPSRDispersionControls* rows[5] = {&m_tpsrD2Controls, &m_tpsrD3Controls, &m_tpsrD4Controls, &m_tpsrD5Controls,
                                       &m_tpsrWLControls};
    // rowNames and rows must keep the same order as rowSetups.
    for (int i = 0; i < 5; ++i)
        rows[i]->container->setObjectName(QString::fromLatin1(rowNames[i]));

    m_advancedStretcherCheckBox = flatCheckBox(tr("Enable advanced pulse stretcher settings"), "advancedStretcherCheckBox");
    // β2 is left out, so the advanced check box never shows or hides it; each of the other four
    // rows handles its clicks.
    for (TPSRDispersionControls* row : {&m_tpsrD3Controls, &m_tpsrD4Controls, &m_tpsrD5Controls, &m_tpsrWLControls})
        connect(m_advancedStretcherCheckBox, &QCheckBox::clicked, row, &TPSRDispersionControls::slotShowHideClicked);

    m_setAllButton = new Button(tr("Set all"));
    m_setAllButton->setObjectName(QStringLiteral("setAllButton"));
    m_setAllButton->setSize(Button::NormalFat);
    m_setAllButton->setProperty("style", QStringLiteral("fat"));
    // A signal-to-signal connection: pressing "Set all" emits setAllValuesClicked directly, on
    // press rather than release.
    connect(m_setAllButton, SIGNAL(pressed()), this, SIGNAL(setAllValuesClicked()));

    QtCharts::QChartView* chartView = createPulseTuningChart();

    auto* resetGraph = new Button(tr("Reset graph"));
    resetGraph->setObjectName(QStringLiteral("resetPulseTuningGraphButton"));
    resetGraph->setSize(Button::NormalFat);
    resetGraph->setProperty("style", QStringLiteral("fat"));
    connect(resetGraph, &QAbstractButton::pressed, this, &TalvexVU50View::resetPulseTuningChartClicked);

    // sampleCharts runs on each timeout; the timer starts here, after createPulseTuningChart has
    // run.
    connect(&m_chartSampleTimer, &QTimer::timeout, this, &TalvexVU50View::sampleCharts);
    m_chartSampleTimer.start();

    // The dispersion rows above the chart, as wide as the chart and its buttons where the tab
    // shows them whole, else as wide as the tab shows.
    auto* rowLayout = new QVBoxLayout();
    rowLayout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 5; ++i)
        rowLayout->addWidget(rows[i]->container);
    rowLayout->addWidget(m_advancedStretcherCheckBox);
    auto* rowBlock = new QWidget();
    rowBlock->setLayout(rowLayout);
    auto* chartBlock = new ChartWithButtons(chartView, m_setAllButton, resetGraph, kPreferredChartWidth);
    chartBlock->setObjectName(QStringLiteral("pulseTuningChartBlock"));
    auto* left = new QVBoxLayout();
    left->setContentsMargins(0, 0, 0, 25);
    // Capped at the visible width, the rows keep to the left and the rest of the line stays empty.
    auto* rowLine = new QHBoxLayout();
    rowLine->setContentsMargins(0, 0, 0, 0);
    rowLine->setSpacing(0);
    rowLine->addWidget(rowBlock, 1);
    rowLine->addStretch(0);
    left->addLayout(rowLine);
    left->addWidget(chartBlock);

    m_stretcherSettingsLayout = new StretcherSettingsButtonsLayout();
    m_stretcherSettingsLayout->setContentsMargins(0, 0, 0, 25);
    // Factory groups have three slots, and user groups have six in two addButtons calls. Recall
    // clicks are emitted at once as an int slot; save clicks go through slotSaveFactorySettings
    // and slotSaveUserSettings.
    m_recallFactoryGroup = m_stretcherSettingsLayout->addGroup(tr("Recall factory settings"), QStringLiteral("F"))
                               ->addButtons(3, true);
    m_recallFactoryGroup->setObjectName(QStringLiteral("recallFactoryGroup"));
    m_saveFactoryGroup = m_stretcherSettingsLayout->addGroup(tr("Save factory settings"), QStringLiteral("F"))
                             ->addButtons(3, true);
    m_saveFactoryGroup->setObjectName(QStringLiteral("saveFactoryGroup"));
    m_recallUserGroup = m_stretcherSettingsLayout->addGroup(tr("Recall user settings"), QStringLiteral("U"))
                            ->addButtons(3, true)
                            ->addButtons(3, false);
    m_recallUserGroup->setObjectName(QStringLiteral("recallUserGroup"));
    m_saveUserGroup = m_stretcherSettingsLayout->addGroup(tr("Save user settings"), QStringLiteral("U"))
                          ->addButtons(3, true)
                          ->addButtons(3, false);
    m_saveUserGroup->setObjectName(QStringLiteral("saveUserGroup"));
    connect(m_recallFactoryGroup, &StretcherSettingsButtonsGroup::signalClicked, this,
            [this](uint slot) { emit recallFactorySettings(static_cast<int>(slot)); });
    connect(m_saveFactoryGroup, &StretcherSettingsButtonsGroup::signalClicked, this,
            &TalvexVU50View::slotSaveFactorySettings);
    connect(m_recallUserGroup, &StretcherSettingsButtonsGroup::signalClicked, this,
            [this](uint slot) { emit recallUserSettings(static_cast<int>(slot)); });
    connect(m_saveUserGroup, &StretcherSettingsButtonsGroup::signalClicked, this,
            &TalvexVU50View::slotSaveUserSettings);
    m_stretcherSettingsLayout->arrange();
    m_saveFactoryGroup->setVisible(false);
    m_stretcherSettingsLayout->addRowWidget(createAutotunePanel());
    m_stretcherSettingsLayout->addRowWidget(createPeakHoldPanel());

    // The stored-settings column beside the tuning column where the tab is wide enough, else
    // below it: the tab scrolls down, never sideways.
    auto* page = new FlowLayout(0, 0, 0);
    page->addWidget(topAligned(left));
    page->addWidget(topAligned(m_stretcherSettingsLayout));
    QScrollArea* scroll = whiteScrollPage(page);
    scroll->setObjectName(QStringLiteral("pulseTuningTab"));
    PageWidgets::boundToVisibleWidth(rowBlock, scroll);
    tabs->insertTab(index, scroll, QStringLiteral("Pulse tuning"));
}

void TalvexVU50View::createPulseTuningPage()
{
    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(25, 0, 25, 25);
    layout->setSpacing(10);
    layout->addWidget(typedLabel(tr("Pulse stretcher startup default"), "heading"));
    auto* store = new Button(tr("Store current stretcher settings as startup default"));
    store->setObjectName(QStringLiteral("storeStartupDefaultButton"));
    store->setSize(Button::Square30);
    store->setSize(500, 40);
    store->setColor(Button::DarkGrey);
    connect(store, &Button::clicked, this, &TalvexVU50View::slotStoreCurrentPulseStretcherSettingsAsStartupDefault);
    layout->addWidget(store);
    QLabel* notice = typedLabel(tr("Notice that the pulse stretcher startup default settings only can be stored a "
                                   "limited number of times."),
                                "label");
    notice->setWordWrap(true);
    layout->addWidget(notice);
    layout->addWidget(typedLabel(tr("Pulse tuning controls"), "heading"));
    m_showWavelengthOffsetCheckBox = flatCheckBox(QStringLiteral("Show wavelength offset slider"),
                                                  "showWavelengthOffsetCheckBox");
    layout->addWidget(m_showWavelengthOffsetCheckBox);
    layout->addWidget(typedLabel(tr("Pulse tuning graph"), "heading"));
    m_showDispersionGraphsCheckBox = flatCheckBox(QStringLiteral("Show dispersion graphs"), "showDispersionGraphsCheckBox");
    m_showPeakMonitorGraphCheckBox = flatCheckBox(QStringLiteral("Show peak output power monitor graph"),
                                                  "showPeakMonitorGraphCheckBox");
    m_showPeakMeritGraphCheckBox = flatCheckBox(QStringLiteral("Show peak output power merit graph"),
                                                "showPeakMeritGraphCheckBox");
    m_showOutputPowerGraphCheckBox = flatCheckBox(QStringLiteral("Show output power graph"),
                                                  "showOutputPowerGraphCheckBox");
    for (QCheckBox* box : {m_showDispersionGraphsCheckBox, m_showPeakMonitorGraphCheckBox, m_showPeakMeritGraphCheckBox,
                           m_showOutputPowerGraphCheckBox})
        layout->addWidget(box);

    // Each check box drives both its local slot and its signal; Qt calls receivers in connection
    // order, so the view changes before the option is reported.
    const struct
    {
        QCheckBox* box;
        void (TalvexVU50View::*slot)(bool);
        void (TalvexVU50View::*signal)(bool);
    } wiring[] = {
        {m_showWavelengthOffsetCheckBox, &TalvexVU50View::slotSetShowWavelengthOffsetView,
         &TalvexVU50View::signalShowWavelengthOffsetChanged},
        {m_showDispersionGraphsCheckBox, &TalvexVU50View::slotSetShowDispersionGraphView,
         &TalvexVU50View::signalShowDispersionGraphChanged},
        {m_showPeakMonitorGraphCheckBox, &TalvexVU50View::slotSetShowPeakOutputPowerMonitorGraphView,
         &TalvexVU50View::signalShowPeakOutputPowerMonitorGraphChanged},
        {m_showPeakMeritGraphCheckBox, &TalvexVU50View::slotSetShowPeakOutputPowerMeritGraphView,
         &TalvexVU50View::signalShowPeakOutputPowerMeritGraphChanged},
        {m_showOutputPowerGraphCheckBox, &TalvexVU50View::slotSetShowOutputPowerGraphView,
         &TalvexVU50View::signalShowOutputPowerGraphChanged},
    };
    for (const auto& w : wiring) {
        connect(w.box, &QCheckBox::toggled, this, w.slot);
        connect(w.box, &QCheckBox::toggled, this, w.signal);
    }

    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("pulseTuningPage"));
    page->setLayout(layout);
    addControlPage(tr("Pulse tuning"), page);
}

void TalvexVU50View::splitSeconds(quint64 seconds, quint64& hours, quint64& minutes)
{
    // Whole hours and the minutes left over, with remaining seconds dropped: 3725 gives 1 hour and
    // 2 minutes, and 59 gives 0 and 0.
    hours = seconds / 3600;
    minutes = (seconds % 3600) / 60;
}

// The set-point setters write the row's slider; the delta setters below write its step edit.
void TalvexVU50View::setTPSR_D2_SetPointValue(double value) { m_tpsrD2Controls.slider->setValue(value); }
void TalvexVU50View::setTPSR_D3_SetPointValue(double value) { m_tpsrD3Controls.slider->setValue(value); }
void TalvexVU50View::setTPSR_D4_SetPointValue(double value) { m_tpsrD4Controls.slider->setValue(value); }
void TalvexVU50View::setTPSR_D5_SetPointValue(double value) { m_tpsrD5Controls.slider->setValue(value); }
void TalvexVU50View::setTPSR_WL_SetPointValue(double value) { m_tpsrWLControls.slider->setValue(value); }
void TalvexVU50View::setTPSR_D2_DeltaValue(double value) { m_tpsrD2Controls.stepEdit->setNumber(value, 1, false); }
void TalvexVU50View::setTPSR_D3_DeltaValue(double value) { m_tpsrD3Controls.stepEdit->setNumber(value, 1, false); }
void TalvexVU50View::setTPSR_D4_DeltaValue(double value) { m_tpsrD4Controls.stepEdit->setNumber(value, 1, false); }
void TalvexVU50View::setTPSR_D5_DeltaValue(double value) { m_tpsrD5Controls.stepEdit->setNumber(value, 1, false); }
void TalvexVU50View::setTPSR_WL_DeltaValue(double value) { m_tpsrWLControls.stepEdit->setNumber(value, 1, false); }

// Unsupported: the row and its β5 graph are hidden and the row is made unavailable. Supported: the
// row shows if the advanced box is checked, is made available, and the β5 graph takes β4's current
// visibility.
void TalvexVU50View::setTPSR_D5_Supported(bool supported)
{
    if (!supported) {
        m_tpsrD5Controls.container->hide();
        if (m_tpsrD5Controls.isAvailable())
            m_tpsrD5Controls.setAvailable(false);
        m_beta5Record.setVisibleIfChanged(false);
    } else {
        m_tpsrD5Controls.container->setVisible(m_advancedStretcherCheckBox->isChecked());
        if (!m_tpsrD5Controls.isAvailable())
            m_tpsrD5Controls.setAvailable(true);
        // β4 follows the dispersion-graph option, so copying it gives β5 the same state that
        // slotSetShowDispersionGraphView would.
        m_beta5Record.setVisibleIfChanged(m_beta4Record.visible);
    }
    // The β5 diagnostics follow support alone, not the advanced box.
    d5DiagnosticsVisibility.setVisible(supported);
}

void TalvexVU50View::slotSetTPSRControlsEnabled(bool enabled)
{
    for (TPSRDispersionControls* row :
         {&m_tpsrD2Controls, &m_tpsrD3Controls, &m_tpsrD4Controls, &m_tpsrD5Controls, &m_tpsrWLControls})
        row->setEnabled(enabled);
    m_setAllButton->setEnabled(enabled);
    // setButtonsDisabled takes the opposite flag, so enabled false disables the stored-settings
    // buttons.
    m_stretcherSettingsLayout->setButtonsDisabled(!enabled);
    m_autotuneRecallButton->setEnabled(enabled);
    // The autotune and peak-hold buttons ignore enabled: each is disabled only while the other one
    // runs.
    m_autotuneButton->setEnabled(!m_peakHoldRunning);
    m_peakHoldButton->setEnabled(!m_autotuneRunning);
}

// Slot indices from the device start at 1, so index 1 goes to button(0). A descriptor for which
// the group yields no button changes nothing.
void TalvexVU50View::slotSetTPSRCoefficientsDescriptor(TPSRCoefficientsDescriptorType type, int index,
                                                       QString descriptor)
{
    // The device's text is kept as it stands for the save dialog; the tool tip shows it
    // literally, also when Qt would take it for markup.
    auto offer = [](StretcherSettingsButton* button, const QString& text) {
        button->setDescription(text);
        button->show();
    };
    switch (type) {
    case TPSRFactorySettingsSlot:
        // Factory descriptors go to recall buttons only; the save-factory group is hidden.
        if (StretcherSettingsButton* recall = m_recallFactoryGroup->button(index - 1)) {
            recall->setAvailable(true);
            offer(recall, descriptor);
            // Set only when a recall button or the autotune recall button took a descriptor; a
            // user slot whose recall button is missing leaves it unchanged.
            m_coefficientsDescriptorsKnown = true;
        }
        break;
    case TPSRUserSettingsSlot:
        // A user slot's descriptor labels its save button and its recall button alike.
        if (StretcherSettingsButton* save = m_saveUserGroup->button(index - 1)) {
            save->setAvailable(true);
            offer(save, descriptor);
        }
        if (StretcherSettingsButton* recall = m_recallUserGroup->button(index - 1)) {
            recall->setAvailable(true);
            offer(recall, descriptor);
            m_coefficientsDescriptorsKnown = true;
        }
        break;
    case TPSRLastAutotuneResult:
        if (m_autotuneRecallButton) {
            // The autotune text gets a first line naming the action.
            m_autotuneRecallButton->setToolTip(StretcherSettingsButton::literalToolTip(
                QStringLiteral("Recall last autotune result:\n") + descriptor));
            m_autotuneRecallButton->show();
            m_coefficientsDescriptorsKnown = true;
        }
        break;
    default:
        break;
    }
}

// setChecked emits toggled only when the state changes, so the second run of the slot leaves the
// box alone and the loop stops after one report.
void TalvexVU50View::setShowCheckBox(QCheckBox* box, bool visible)
{
    // A change makes the box toggle, which runs the calling slot again and reports the option.
    box->setChecked(visible);
}

void TalvexVU50View::slotSetShowWavelengthOffsetView(bool visible)
{
    setShowCheckBox(m_showWavelengthOffsetCheckBox, visible);
    // The wavelength-offset row is made available with the option and unavailable without it.
    m_tpsrWLControls.setAvailableIfChanged(visible);
}

void TalvexVU50View::slotSetShowDispersionGraphView(bool visible)
{
    setShowCheckBox(m_showDispersionGraphsCheckBox, visible);
    m_beta2Record.setVisibleIfChanged(visible);
    m_beta3Record.setVisibleIfChanged(visible);
    m_beta4Record.setVisibleIfChanged(visible);
    // β5 needs the option and an available β5 row, which setTPSR_D5_Supported clears on devices
    // without β5.
    m_beta5Record.setVisibleIfChanged(visible && m_tpsrD5Controls.isAvailable());
}

void TalvexVU50View::slotSetShowPeakOutputPowerMonitorGraphView(bool visible)
{
    setShowCheckBox(m_showPeakMonitorGraphCheckBox, visible);
    m_peakMonitorRecord.setVisibleIfChanged(visible);
}

void TalvexVU50View::slotSetShowPeakOutputPowerMeritGraphView(bool visible)
{
    setShowCheckBox(m_showPeakMeritGraphCheckBox, visible);
    // The merit graph shows only while m_peakOutputPowerMeritAvailable is also true.
    m_peakMeritRecord.setVisibleIfChanged(visible && m_peakOutputPowerMeritAvailable);
}

void TalvexVU50View::slotSetShowOutputPowerGraphView(bool visible)
{
    setShowCheckBox(m_showOutputPowerGraphCheckBox, visible);
    m_outputPowerRecord.setVisibleIfChanged(visible);
}

void TalvexVU50View::slotStoreCurrentPulseStretcherSettingsAsStartupDefault()
{
    emit saveStartupClicked();
}
