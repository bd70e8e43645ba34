// The FS-10 view's "Control" page: the main-control tab (power and repetition rates), the
// pulse-stretcher tab with its stored configurations and prompts, and the timing tab.
#include "talvexfs10view.h"

#include "button.h"
#include "combobox.h"
#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"
#include "containerwidget.h"
#include "lineeditnumber.h"
#include "pagewidgets.h"
#include "scaleslider.h"
#include "talvextpsrconfig.h"
#include "timingboardconfig.h"

#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

using PageWidgets::typedLabel;

namespace {

// A row of the main-control tab: a caption and, at the right, a selector or read-out.
QWidget* labelledRow(const QString& caption, QWidget* value, const char* type = "label", bool title = false)
{
    // The 25-pixel side margins line up with the other rows of the tab. Title rows also drop the
    // grid spacing, and a null value leaves a row with only the caption.
    auto* row = new QWidget;
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(25, 0, 25, 0);
    if (title)
        grid->setSpacing(0);
    grid->addWidget(typedLabel(caption, type), 0, 0);
    if (value)
        grid->addWidget(value, 0, 1, Qt::AlignRight);
    return row;
}

QLabel* readout(const char* name)
{
    // Each read-out starts as N/A and keeps that text until a setter writes the first value.
    QLabel* label = typedLabel(QStringLiteral("N/A"), "label");
    label->setObjectName(QLatin1String(name));
    return label;
}

ComboSlider* slider(const QString& scaleTitle, const QString& unitText, double min, double max, int decimals,
                    ScaleSlider::ScaleType type, ComboSliderUnit** unitOut = nullptr)
{
    ComboSliderUnit* unit = nullptr;
    // unit is dereferenced right away, so settingSlider must fill it. The scale type is set on the
    // unit before updateSlider, so the slider is rebuilt with that scale. unitOut hands the unit
    // to callers that must change its step list later, as the amplifier PRR slider does.
    ComboSlider* s = PageWidgets::settingSlider(nullptr, scaleTitle, unitText, min, max, decimals, &unit);
    unit->setScaleType(type);
    s->updateSlider();
    if (unitOut)
        *unitOut = unit;
    return s;
}

Button* configButton(const QString& text, const char* name)
{
    auto* button = new Button(text);
    button->setObjectName(QLatin1String(name));
    button->setColor(Button::DarkGrey);
    button->setSize(Button::Small);
    return button;
}

} // namespace

void TalvexFS10View::createControlPage()
{
    // The tab order is fixed as main control 0, pulse stretcher 1 and timing 2;
    // setAdvTimingControlEnableView shows and hides tab 2 by that index, so the timing tab must
    // stay third.
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("controlTabs"));
    m_tabs->setProperty("flat", true);
    m_tabs->tabBar()->setProperty("flat", true);
    createMainControlTab(0, m_tabs);
    createPulseStretcherTab(1, m_tabs);
    createTimingConfigTab(2, m_tabs);
    addControlPage(QStringLiteral("Control"), m_tabs);
}

// ---- Main control tab -------------------------------------------------------------------------

void TalvexFS10View::createMainControlTab(int index, QTabWidget* tabs)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(10, 10, 10, 10);

    layout->addWidget(labelledRow(tr("Power control"), nullptr, "title", true));
    m_modulation = new ComboBox;
    m_modulation->setObjectName(QStringLiteral("modulation"));
    m_modulation->setProperty("type", QStringLiteral("label"));
    // Item 0 is Internal and item 1 is External: slotNewExternalModulation sets the index from
    // this order, and slotModulationControlChanged reads it back the same way.
    m_modulation->addItem(QStringLiteral("Internal"));
    m_modulation->addItem(QStringLiteral("External"));
    m_outputPowerReadout = readout("outputPowerReadout");
    auto* powerRows = new QWidget;
    auto* powerGrid = new QGridLayout(powerRows);
    powerGrid->setContentsMargins(25, 0, 25, 0);
    powerGrid->addWidget(typedLabel(tr("Power modulation control"), "label"), 0, 0);
    powerGrid->addWidget(m_modulation, 0, 1, Qt::AlignRight);
    powerGrid->addWidget(typedLabel(tr("Laser output power"), "label"), 1, 0);
    powerGrid->addWidget(m_outputPowerReadout, 1, 1, Qt::AlignRight);
    layout->addWidget(powerRows);
    // Runs from 0 to 100 % with one decimal; it is disabled while external modulation is selected.
    m_outputPowerSlider = slider(tr("Internal analog modulation"), tr("%"), 0, 100, 1, ScaleSlider::Linear);
    m_outputPowerSlider->setObjectName(QStringLiteral("outputPowerSlider"));
    layout->addWidget(m_outputPowerSlider);
    layout->addSpacing(20);

    m_ampPowerReadout = readout("ampPowerReadout");
    layout->addWidget(labelledRow(tr("Amplifier optical power"), m_ampPowerReadout));
    // The range from 0 to 6.5 W is only a starting value; setAmplifierPowerRange replaces it with
    // the limits the device reports.
    m_ampPowerSlider = slider(tr("Amplifier power control"), tr("W"), 0, 6.5, 3, ScaleSlider::Linear);
    m_ampPowerSlider->setObjectName(QStringLiteral("ampPowerSlider"));
    layout->addWidget(m_ampPowerSlider);

    layout->addWidget(labelledRow(tr("Pulse repetition rate"), nullptr, "title", true));
    m_ampPrrReadout = readout("ampPrrReadout");
    layout->addWidget(labelledRow(tr("Amplifier pulse repetition rate"), m_ampPrrReadout));
    // Stepped scale: the handle sits on steps from the list that setAmpPrrSteps installs, which is
    // why the unit is kept in m_ampPrrUnit.
    m_ampPrrSlider = slider(tr("Amplifier pulse repetition rate control"), tr("MHz"), 0, 100, 3,
                            ScaleSlider::SteppedSignificant, &m_ampPrrUnit);
    m_ampPrrSlider->setObjectName(QStringLiteral("ampPrrSlider"));
    layout->addWidget(m_ampPrrSlider);
    layout->addSpacing(20);
    m_outPrrReadout = readout("outPrrReadout");
    layout->addWidget(labelledRow(tr("Output pulse repetition rate"), m_outPrrReadout));
    // Logarithmic scale; setOutputPrrRangeUpdate_kHz replaces this starting range.
    m_outPrrSlider = slider(tr("Output pulse rate control"), tr("kHz"), 0, 100, 3, ScaleSlider::Logarithmic);
    m_outPrrSlider->setObjectName(QStringLiteral("outPrrSlider"));
    layout->addWidget(m_outPrrSlider);

    m_pulsePicker = new QCheckBox(QStringLiteral("Enable output pulse picker"));
    m_pulsePicker->setObjectName(QStringLiteral("pulsePicker"));
    m_pulsePicker->setProperty("flat", true);
    auto* pickerRow = new QHBoxLayout;
    pickerRow->setContentsMargins(25, 0, 25, 0);
    pickerRow->addWidget(m_pulsePicker);
    layout->addLayout(pickerRow);
    layout->addStretch();

    // These are string-based connections, so a mistyped signature is only reported as a warning at
    // run time, not by the compiler.
    connect(m_modulation, SIGNAL(currentIndexChanged(int)), this, SLOT(slotModulationControlChanged(int)));
    connect(m_outputPowerSlider, SIGNAL(valueChanged(double)), this, SLOT(newOutputPowerValue(double)));
    connect(m_ampPowerSlider, SIGNAL(valueChanged(double)), this, SLOT(newAmpPowerValue(double)));
    connect(m_ampPrrSlider, SIGNAL(valueChanged(double)), this, SLOT(newAmpPrrValue(double)));
    connect(m_outPrrSlider, SIGNAL(valueChanged(double)), this, SLOT(newOutPrrValue(double)));
    // The box shows the extension's pulse-picker state too: only the user's click is a request.
    connect(m_pulsePicker, SIGNAL(toggled(bool)), this, SLOT(setOutputPulsePickerEnable(bool)));
    connect(m_pulsePicker, SIGNAL(clicked(bool)), this, SIGNAL(sigOutputPulsePickerEnable(bool)));
    tabs->insertTab(index, page, QStringLiteral("Main control"));
}

void TalvexFS10View::setLaserOutputPower_W(double value)
{
    // Two decimals, so a value of 1.234 reads "1.23 W".
    m_outputPowerReadout->setText(QString::number(value, 'f', 2) + QStringLiteral(" W"));
}

void TalvexFS10View::setLaserOutputSetpoint_Percent(double value)
{
    m_outputPowerSlider->setValue(value);
    m_outputPowerSlider->update();
}

void TalvexFS10View::slotNewExternalModulation(bool isExtModulation)
{
    // Also locks the manual power slider while the device modulates externally, so only the
    // internal mode can be set by hand.
    m_modulation->setCurrentIndex(isExtModulation ? 1 : 0);
    m_outputPowerSlider->setEnabled(!isExtModulation);
    qDebug() << "slotNewExternalModulation" << isExtModulation;
}

void TalvexFS10View::slotModulationControlChanged(int index)
{
    // Any index from 1 up counts as external; an index of -1 from an empty selector counts as
    // internal.
    const bool external = index >= 1;
    m_outputPowerSlider->setEnabled(!external);
    emit sigExtModulationChanged(external);
    qDebug() << "slotModulationControlChanged" << external;
}

void TalvexFS10View::setAmplifierPower_W(double value)
{
    m_ampPowerReadout->setText(QString::number(value, 'f', 3) + QStringLiteral(" W"));
}

void TalvexFS10View::setAmplifierPowerSetpoint_W(double value)
{
    // Cached so that setAmplifierPowerRange can put the handle back after a range change.
    m_ampPowerSetpoint = value;
    m_ampPowerSlider->setValue(value);
    m_ampPowerSlider->update();
}

void TalvexFS10View::setAmplifierPowerRange(double min, double max)
{
    m_ampPowerSlider->setUnitRange(0, 0, min, max);
    m_ampPowerSlider->setValue(m_ampPowerSetpoint);
    m_ampPowerSlider->update();
}

void TalvexFS10View::showPrrReading(Measurement m, QLabel* readoutLabel, double value, const char* unit)
{
    // Example: 40 with unit " MHz" gives "40.000 MHz" while readings are valid; otherwise both
    // places show N/A, whatever the value.
    const QString text = m_prrReadingsValid ? QString::number(value, 'f', 3) + QLatin1String(unit)
                                            : QStringLiteral("N/A");
    readoutLabel->setText(text);
    showMeasurement(m, text);
}

void TalvexFS10View::setAmpPrr_MHz(double value)
{
    showPrrReading(AmpPrr, m_ampPrrReadout, value, " MHz");
}

void TalvexFS10View::setOutputPrr_kHz(double value)
{
    showPrrReading(OutputPrr, m_outPrrReadout, value, " kHz");
}

void TalvexFS10View::setAmpPrrSetpoint_MHz(double value)
{
    // Cached for setAmpPrrSteps, which re-places the handle, and for handleOutPrrEnable, which
    // compares the rate with the threshold.
    m_ampPrrSetpoint = value;
    m_ampPrrSlider->setValue(value);
    m_ampPrrSlider->updateSlider();
}

void TalvexFS10View::setAmpPrrSteps(QList<double> steps)
{
    // The slider is rebuilt from the new step list first and only then re-set to the cached
    // setpoint, so the handle lands on the new steps rather than the old ones.
    m_ampPrrUnit->setStepList(steps);
    m_ampPrrSlider->updateSlider();
    m_ampPrrSlider->setValue(m_ampPrrSetpoint);
}

void TalvexFS10View::setOutputPrrSetpoint_kHz(double value)
{
    // Cached so that setOutputPrrRangeUpdate_kHz can re-place the handle after a range change.
    m_outPrrSetpoint = value;
    m_outPrrSlider->setValue(value);
    m_outPrrSlider->updateSlider();
}

void TalvexFS10View::setOutputPrrRangeUpdate_kHz(double min, double max)
{
    // The enable state is checked again, against the current amplifier setpoint and threshold,
    // before the new range is applied.
    handleOutPrrEnable();
    m_outPrrSlider->setUnitRange(0, 0, min, max);
    m_outPrrSlider->setValue(m_outPrrSetpoint);
    m_outPrrSlider->update();
}

void TalvexFS10View::setOutputPrrThreshold_kHz(double value)
{
    m_outPrrThreshold = value;
}

void TalvexFS10View::handleOutPrrEnable()
{
    // The amplifier rate the device reports, not the slider's handle: on a step list that does
    // not hold the device's rate the handle sits on the nearest step instead.
    const double ampKHz = std::floor(m_ampPrrSetpoint * 1000 + 0.5);
    // Example: an amplifier setpoint of 0.9996 MHz gives floor(999.6 + 0.5) = 1000 kHz. A
    // threshold of 1000 kHz then enables the slider, while a threshold of 999 kHz disables it.
    m_outPrrSlider->setEnabled(m_outPrrThreshold >= ampKHz);
}

void TalvexFS10View::setOutputPulsePickerEnable(bool enable)
{
    // Shown only with the picker on and advanced timing off. setChecked fires toggled only on a
    // real change, and that re-entry passes the same state, so the loop through this slot stops
    // after one extra round.
    m_outPrrSlider->setVisible(enable && !m_advancedTiming);
    m_pulsePicker->setChecked(enable);
}

void TalvexFS10View::setPrrReadingsValid(bool valid)
{
    m_prrReadingsValid = valid;
}

void TalvexFS10View::setAmpPowerEnableView(bool view)
{
    // Keeps the checkbox on the View page in step with the slider. m_ampPowerBox is dereferenced,
    // so it must already exist when this slot is called.
    m_ampPowerSlider->setVisible(view);
    m_ampPowerBox->setChecked(view);
}

void TalvexFS10View::setAdvTimingControlEnableView(bool view)
{
    // Index 2 is the timing tab inserted by createControlPage. While advanced timing is on, the
    // output PRR slider and the picker leave the main tab, and the flag is stored for later
    // setOutputPulsePickerEnable calls.
    m_tabs->setTabVisible(2, view);
    m_outPrrSlider->setVisible(!view);
    m_pulsePicker->setVisible(!view);
    m_advancedTiming = view;
}

// These four pass a slider's value on as the matching request signal, with no range check or unit
// change here.
void TalvexFS10View::newOutputPowerValue(double value)
{
    emit sigOutPowerSetChanged_Percent(value);
}

void TalvexFS10View::newAmpPowerValue(double value)
{
    emit sigAmpPowerSetChanged_W(value);
}

void TalvexFS10View::newAmpPrrValue(double value)
{
    emit sigAmpPrrSetChanged_MHz(value);
}

void TalvexFS10View::newOutPrrValue(double value)
{
    emit sigOutPrrSetChanged_kHz(value);
}

// ---- Pulse stretcher tab ----------------------------------------------------------------------

void TalvexFS10View::createPulseStretcherTab(int index, QTabWidget* tabs)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(labelledRow(tr("Pulse stretcher"), nullptr, "title"));
    m_stretcherMode = new ComboBox;
    m_stretcherMode->setObjectName(QStringLiteral("stretcherMode"));
    m_stretcherMode->setProperty("type", QStringLiteral("label"));
    // Index 0 is automatic and index 1 is manual; slotTPSRModeChanged treats any index other than
    // 0 as manual.
    m_stretcherMode->addItem(QStringLiteral("Automatic optimization"));
    m_stretcherMode->addItem(QStringLiteral("Manual configuration"));
    layout->addWidget(labelledRow(tr("Pulse stretcher control"), m_stretcherMode));

    m_manualArea = new QWidget;
    m_manualArea->setObjectName(QStringLiteral("manualArea"));
    auto* manual = new QVBoxLayout(m_manualArea);
    manual->setContentsMargins(0, 0, 0, 0);
    // These tables are indexed by Term, so their entries must keep the D2, D3, D4, WL order of
    // that enum.
    const QString titles[TermCount] = {tr("Dispersion \u03B22"), tr("Dispersion \u03B23"), tr("Dispersion \u03B24"),
                                       tr("Wavelength offset")};
    const char* const names[TermCount] = {"D2", "D3", "D4", "WL"};
    // SIGNAL() turns each signature into a string, so connecting a widget's signal to one of these
    // relays it straight out of the view as that term's own signal.
    const char* const valueSignals[TermCount] = {SIGNAL(stretcher_D2_ValueChanged(double)),
                                                 SIGNAL(stretcher_D3_ValueChanged(double)),
                                                 SIGNAL(stretcher_D4_ValueChanged(double)),
                                                 SIGNAL(stretcher_WL_ValueChanged(double))};
    const char* const deltaSignals[TermCount] = {SIGNAL(stretcher_D2_DeltaChanged(double)),
                                                 SIGNAL(stretcher_D3_DeltaChanged(double)),
                                                 SIGNAL(stretcher_D4_DeltaChanged(double)),
                                                 SIGNAL(stretcher_WL_DeltaChanged(double))};
    const char* const addSignals[TermCount] = {SIGNAL(stretcher_D2_AddClicked()), SIGNAL(stretcher_D3_AddClicked()),
                                               SIGNAL(stretcher_D4_AddClicked()), SIGNAL(stretcher_WL_AddClicked())};
    const char* const subSignals[TermCount] = {SIGNAL(stretcher_D2_SubClicked()), SIGNAL(stretcher_D3_SubClicked()),
                                               SIGNAL(stretcher_D4_SubClicked()), SIGNAL(stretcher_WL_SubClicked())};
    for (int t = 0; t < TermCount; ++t) {
        TermRow& term = m_terms[t];
        term.row = new ContainerWidget;
        term.row->setObjectName(QStringLiteral("term%1").arg(QLatin1String(names[t])));
        term.row->setDarkBackground(true);
        auto* row = new QHBoxLayout(term.row);
        row->setContentsMargins(0, 0, 25, 0);
        // Symmetric range from -100 to 100 with one decimal and no unit text.
        term.slider = slider(titles[t], QString(), -100, 100, 1, ScaleSlider::Linear);
        term.slider->setObjectName(QStringLiteral("slider%1").arg(QLatin1String(names[t])));
        row->addWidget(term.slider, 1);
        QLabel* step = typedLabel(QStringLiteral("Step"), "label");
        step->setMaximumWidth(40);
        row->addWidget(step, 2);
        term.step = new LineEditNumber;
        term.step->setObjectName(QStringLiteral("step%1").arg(QLatin1String(names[t])));
        term.step->QObject::setProperty("flat", true);
        term.step->QObject::setProperty("type", QStringLiteral("label"));
        term.step->setMaximumWidth(40);
        term.step->setNumber(0.1, 1);
        row->addWidget(term.step);
        auto* arrows = new QVBoxLayout;
        auto* up = new Button;
        up->setObjectName(QStringLiteral("up%1").arg(QLatin1String(names[t])));
        up->setSize(Button::Fat46x38);
        up->setProperty("style", QStringLiteral("biguparrow"));
        auto* down = new Button;
        down->setObjectName(QStringLiteral("down%1").arg(QLatin1String(names[t])));
        down->setSize(Button::Fat46x38);
        down->setProperty("style", QStringLiteral("bigdnarrow"));
        arrows->addWidget(up);
        arrows->addWidget(down);
        row->addLayout(arrows);
        manual->addWidget(term.row);

        // The view changes nothing on these: slider moves, step edits and arrow presses all go out
        // as the term's signals. The arrows use pressed(), so they fire on press rather than on
        // release.
        connect(term.slider, SIGNAL(valueChanged(double)), this, valueSignals[t]);
        connect(term.step, SIGNAL(numberChanged(double)), this, deltaSignals[t]);
        connect(up, SIGNAL(pressed()), this, addSignals[t]);
        connect(down, SIGNAL(pressed()), this, subSignals[t]);
    }
    m_advancedStretcher = new QCheckBox(QStringLiteral("Enable advanced pulse stretcher settings"));
    m_advancedStretcher->setObjectName(QStringLiteral("advancedStretcher"));
    m_advancedStretcher->setProperty("flat", true);
    m_advancedStretcher->setChecked(true);
    auto* advancedGrid = new QGridLayout;
    advancedGrid->setContentsMargins(25, 0, 25, 25);
    advancedGrid->addWidget(m_advancedStretcher, 0, 0, Qt::AlignLeft);
    manual->addLayout(advancedGrid);
    layout->addWidget(m_manualArea);
    connect(m_advancedStretcher, SIGNAL(toggled(bool)), this, SLOT(enableAdvTPSRSettings(bool)));
    // The box was checked before the connect above. Calling this with false hides the rows and
    // unchecks the box, which sends toggled(false) back into the now-connected slot; that second
    // call only hides the rows again. The tab therefore starts with the advanced settings off, D3,
    // D4 and WL hidden, and no prompt shown.
    enableAdvTPSRSettings(false);

    m_configTitle = labelledRow(tr("Pulse stretcher configurations"), nullptr, "title");
    m_configTitle->setObjectName(QStringLiteral("configTitle"));
    layout->addWidget(m_configTitle);
    m_configRow = new QWidget;
    m_configRow->setObjectName(QStringLiteral("configRow"));
    auto* configs = new QHBoxLayout(m_configRow);
    configs->setContentsMargins(25, 0, 25, 0);
    m_configList = new ComboBox;
    m_configList->setObjectName(QStringLiteral("configList"));
    m_configList->setProperty("type", QStringLiteral("label"));
    m_configList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    configs->addWidget(m_configList);
    m_loadButton = configButton(tr("Load"), "loadButton");
    m_saveButton = configButton(tr("Save"), "saveButton");
    m_deleteButton = configButton(tr("Delete"), "deleteButton");
    m_factoryButton = configButton(tr("Factory"), "factoryButton");
    for (Button* b : {m_loadButton, m_saveButton, m_deleteButton, m_factoryButton})
        configs->addWidget(b);
    layout->addWidget(m_configRow);
    layout->addStretch();
    connect(m_loadButton, SIGNAL(clicked()), this, SLOT(slotTPSR_loadConfig()));
    connect(m_saveButton, SIGNAL(clicked()), this, SLOT(slotTPSR_saveConfig()));
    connect(m_deleteButton, SIGNAL(clicked()), this, SLOT(slotTPSR_delConfig()));
    connect(m_factoryButton, SIGNAL(clicked()), this, SLOT(slotTPSR_restoreFactoryConfig()));
    // With the list still empty, Load, Delete and the list itself start disabled.
    handleTPSRConfigButtons();
    connect(m_stretcherMode, SIGNAL(currentIndexChanged(int)), this, SLOT(slotTPSRModeChanged(int)));

    // Called directly to apply the automatic-mode layout at the start; the selector already sits
    // on index 0, so no index change would trigger it.
    slotTPSRModeChanged(0);
    tabs->insertTab(index, page, QStringLiteral("Pulse stretcher"));
}

void TalvexFS10View::setTermSetPoint(Term term, double value)
{
    m_terms[term].slider->setValue(value);
}

void TalvexFS10View::setTermDelta(Term term, double value)
{
    m_terms[term].step->setNumber(value, 1, false);
}

// One wrapper per term gives the string-based connections a separate slot for each term, while the
// work stays in the indexed helpers.
void TalvexFS10View::setTPSR_D2_SetPointValue(double value) { setTermSetPoint(D2, value); }
void TalvexFS10View::setTPSR_D3_SetPointValue(double value) { setTermSetPoint(D3, value); }
void TalvexFS10View::setTPSR_D4_SetPointValue(double value) { setTermSetPoint(D4, value); }
void TalvexFS10View::setTPSR_WL_SetPointValue(double value) { setTermSetPoint(WL, value); }
void TalvexFS10View::setTPSR_D2_DeltaValue(double value) { setTermDelta(D2, value); }
void TalvexFS10View::setTPSR_D3_DeltaValue(double value) { setTermDelta(D3, value); }
void TalvexFS10View::setTPSR_D4_DeltaValue(double value) { setTermDelta(D4, value); }
void TalvexFS10View::setTPSR_WL_DeltaValue(double value) { setTermDelta(WL, value); }

void TalvexFS10View::slotTPSRModeChanged(int index)
{
    // Index 0 (automatic) hides the manual terms and the configuration controls and reports true;
    // any other index shows them and reports false.
    emit sigTPSRbuttonView(index == 0);
    for (QWidget* w : {m_manualArea, m_configTitle, m_configRow})
        w->setVisible(index != 0);
}

void TalvexFS10View::enableAdvTPSRSettings(bool isEnable)
{
    // Reached from the checkbox's toggled signal. Checking the box asks for confirmation, and any
    // answer other than Ok leaves enabled false; the uncheck that follows re-enters with false,
    // which only hides rows, so unchecking never prompts.
    bool enabled = false;
    if (isEnable) {
        enabled = QMessageBox::warning(this, QStringLiteral("Attention"),
                                       QStringLiteral("Modifying the advanced pulse stretcher settings can result in a "
                                                      "deterioration of the output pulse quality. These settings, "
                                                      "namely D3/D4/WL, should only be modified by experienced "
                                                      "users.\n\nProceed with caution to avoid adverse effects on "
                                                      "pulse quality."),
                                       QMessageBox::Ok | QMessageBox::Cancel)
                  == QMessageBox::Ok;
    }
    // Only D3, D4 and WL are gated here; the D2 row stays visible.
    for (const Term t : {D3, D4, WL})
        m_terms[t].row->setVisible(enabled);
    m_advancedStretcher->setChecked(enabled);
}

void TalvexFS10View::slotShowAutoCalibrationPrompt()
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Attention"),
                    QStringLiteral(
                        "Proceed with caution!<br>You are about to enable the pulse stretcher optimization procedure. "
                        "This action will activate the laser's emission state and automatically optimize the pulse "
                        "stretcher settings.<br><br>Before clicking \"OK\" ensure that you fulfill the following "
                        "requirements:<ul><li>Ensure that the mechanical shutter and the output attenuator are fully "
                        "open.</li><li>Ensure that the output power is at its nomial setpoint.</li><li>Adhere "
                        "strictly to the Class IV laser safety standards to ensure safe laser operation.</li></ul>"),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setTextFormat(Qt::RichText);
    // Cancel is the default button, so pressing Enter does not start the procedure. Rich text is
    // needed for the line breaks and the list markup.
    box.setDefaultButton(QMessageBox::Cancel);
    if (box.exec() == QMessageBox::Ok)
        emit sigAutoCalibrationConfirmed();
}

void TalvexFS10View::slotTPSR_restoreFactoryConfig()
{
    // The slider value is in MHz, as set through setAmpPrrSetpoint_MHz: 0.5 picks the text for
    // rates below 1 MHz, and 1.0 picks the other. Only Ok sends the request.
    const QString text = m_ampPrrSlider->value() < 1
        ? QStringLiteral("Pulse stretcher settings for repetition rates below 1MHz will be reset to factory "
                         "defaults.\n\nAny unsaved configurations will be permanently lost.")
        : QStringLiteral("Pulse stretcher settings for repetition rates above (and including) 1MHz will be reset "
                         "to factory defaults.\n\nAny unsaved configurations will be permanently lost.");
    if (QMessageBox::warning(this, QStringLiteral("Warning"), text, QMessageBox::Ok | QMessageBox::Cancel)
        == QMessageBox::Ok)
        emit sigTPSR_restoreFactoryConfig();
}

// ---- Configurations ---------------------------------------------------------------------------

TalvexTPSRConfig* TalvexFS10View::getTPSRConfig(QString name)
{
    for (TalvexTPSRConfig* config : qAsConst(m_configs)) {
        if (config->label() == name)
            return config;
    }
    return nullptr;
}

void TalvexFS10View::handleTPSRConfigButtons()
{
    // Load, Delete and the list need at least one entry; the Save button is not touched here.
    const int n = m_configList->count();
    m_loadButton->setEnabled(n > 0);
    m_deleteButton->setEnabled(n > 0);
    m_configList->setEnabled(n > 0);
    m_configList->setSingleMode(n > 1);
}

void TalvexFS10View::slotTPSR_addConfig(TalvexTPSRConfig* config)
{
    // A null config is ignored. The new label becomes current, and the config is appended to
    // m_configs, so the order of the list and of m_configs stays the same.
    if (!config)
        return;
    m_configList->addItem(config->label());
    m_configList->setCurrentIndex(m_configList->count() - 1);
    m_configs.append(config);
    handleTPSRConfigButtons();
}

void TalvexFS10View::slotTPSR_saveConfig()
{
    // The current slider positions, indexed by Term, are what gets saved under the chosen name.
    double values[TermCount];
    for (int t = 0; t < TermCount; ++t)
        values[t] = m_terms[t].slider->value();
    const QString serialText = m_serialNumber->text();
    bool ok = false;
    // The serial comes from the status column: for "SN1234" the first two characters are dropped,
    // giving 1234. Text without SN is parsed whole, and text that does not parse gives 0.
    const uint number = (serialText.contains(QLatin1String("SN")) ? serialText.mid(2) : serialText).toUInt(&ok);
    const quint16 serial = ok ? quint16(number) : 0;

    // Asks again until the name is free or the dialog is cancelled. A config is built first so
    // that its own label() is what gets compared, and it is deleted again when that label is
    // already taken.
    while (true) {
        const QString name = QInputDialog::getText(this, tr("Save Pulse Stretcher configuration"),
                                                   tr("Configuration name:"), QLineEdit::Normal, QString(), &ok);
        if (!ok)
            return;
        auto* config = new TalvexTPSRConfig(name, serial, values[D2], values[D3], values[D4], values[WL], this);
        if (!getTPSRConfig(config->label())) {
            slotTPSR_addConfig(config);
            emit sigTPSR_newConfig(config);
            return;
        }
        delete config;
        QMessageBox::information(this, QStringLiteral("Name already in use"),
                                 QStringLiteral("Configuration name already in used, please choose another name"),
                                 QMessageBox::Ok);
    }
}

void TalvexFS10View::slotTPSR_loadConfig()
{
    // Looks up by the selector's text, so with equal labels the first config in m_configs is
    // loaded. The sliders are set here before the signal goes out.
    TalvexTPSRConfig* config = getTPSRConfig(m_configList->currentText());
    if (!config)
        return;
    const double values[TermCount] = {config->d2, config->d3, config->d4, config->wl};
    for (int t = 0; t < TermCount; ++t)
        m_terms[t].slider->setValue(values[t]);
    emit sigTPSR_loadConfig(config);
}

void TalvexFS10View::slotTPSR_delConfig()
{
    TalvexTPSRConfig* config = getTPSRConfig(m_configList->currentText());
    if (config) {
        // removeAll drops every entry that holds this pointer. The list is then rebuilt with its
        // first entry selected, and the pointer is sent out in the signal but not deleted here.
        m_configs.removeAll(config);
        refillConfigList();
        emit sigTPSR_delConfig(config);
    }
    // Runs even when nothing matched, so the buttons always follow the list's current count.
    handleTPSRConfigButtons();
}

void TalvexFS10View::refillConfigList()
{
    // Rebuilt from m_configs, so its labels and order match that list; an empty list is left with
    // no selection.
    m_configList->clear();
    for (const TalvexTPSRConfig* config : qAsConst(m_configs))
        m_configList->addItem(config->label());
    if (!m_configs.isEmpty())
        m_configList->setCurrentIndex(0);
}

// ---- Timing tab -------------------------------------------------------------------------------

void TalvexFS10View::createTimingConfigTab(int index, QTabWidget* tabs)
{
    auto* header = new QWidget;
    auto* headerGrid = new QGridLayout(header);
    headerGrid->setContentsMargins(25, 0, 25, 0);
    headerGrid->setSpacing(0);
    headerGrid->addWidget(typedLabel(tr("Advanced timing configuration"), "title"), 0, 0);

    auto* container = new QWidget;
    container->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(container);
    column->addWidget(header);
    // Parented to the view first; adding it to the column layout then reparents it into the
    // container.
    auto* editor = new TimingBoardConfig(this);
    editor->setObjectName(QStringLiteral("timingBoardConfig"));
    editor->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    column->addWidget(editor);

    // Expanding size policies let the editor take the tab's free height. This outer widget with
    // zero margins is what the tab holds, and it is the widget that index 2 refers to.
    m_timingTab = new QWidget;
    m_timingTab->setObjectName(QStringLiteral("timingTab"));
    auto* fill = new QVBoxLayout(m_timingTab);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(container);
    tabs->insertTab(index, m_timingTab, QStringLiteral("Timing config"));
}
