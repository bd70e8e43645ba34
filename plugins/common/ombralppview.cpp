/*
 * Builds the module's panel and relays its controls. The control page holds a two-scale
 * repetition-rate slider (rate and divider), four stretcher rows and a grid of profile buttons.
 * The status column holds the lamps, the stretcher text, an invalid-profile prompt, actual values
 * and system info. A view page holds one checkbox. Widget signals are forwarded as the view's own
 * signals through string-based connects, and the public setters write incoming values into the
 * widgets. The slider shows one scale at a time, so m_lastRate and m_lastDivider remember each
 * scale's value for switching back.
 */
#include "ombralppview.h"

#include "button.h"
#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"
#include "containerwidget.h"
#include "lineeditnumber.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The signals a parameter row relays: value, delta, add, subtract.
struct RowSignals
{
    // Object-name prefix of the row, such as D2 giving D2Row, D2Slider, D2Step, D2Up, D2Down and
    // D2ActualValue.
    const char* name;
    const char* value;
    const char* delta;
    const char* add;
    const char* sub;
};
// Indexed by Parameter, so the entries must stay in the enum order D2, D3, D4, WL. The signatures
// are strings; a misspelt one only fails at run time, when connect reports it.
const RowSignals kRowSignals[OmbralPPView::ParameterCount] = {
    {"D2", SIGNAL(stretcher_D2_ValueChanged(double)), SIGNAL(stretcher_D2_DeltaChanged(double)),
     SIGNAL(stretcher_D2_AddClicked()), SIGNAL(stretcher_D2_SubClicked())},
    {"D3", SIGNAL(stretcher_D3_ValueChanged(double)), SIGNAL(stretcher_D3_DeltaChanged(double)),
     SIGNAL(stretcher_D3_AddClicked()), SIGNAL(stretcher_D3_SubClicked())},
    {"D4", SIGNAL(stretcher_D4_ValueChanged(double)), SIGNAL(stretcher_D4_DeltaChanged(double)),
     SIGNAL(stretcher_D4_AddClicked()), SIGNAL(stretcher_D4_SubClicked())},
    {"WL", SIGNAL(stretcher_WL_ValueChanged(double)), SIGNAL(stretcher_WL_DeltaChanged(double)),
     SIGNAL(stretcher_WL_AddClicked()), SIGNAL(stretcher_WL_SubClicked())},
};

// Builds an up or down step button. The dynamic property style selects its arrow look.
Button* arrowButton(const QString& name, const char* style)
{
    auto* button = new Button;
    button->setObjectName(name);
    button->setSize(Button::Fat46x38);
    button->setProperty("style", QLatin1String(style));
    return button;
}

} // namespace

// The order of addControlPage fixes the page indices: Control is page 0 and View is page 1.
// setControlPage(0) opens on Control.
OmbralPPView::OmbralPPView(QWidget* parent)
    : TalvexBaseView(parent)
{
    setTinyHeader(tr("Talvex-PP\n"));
    addControlPage(QStringLiteral("Control"), createControlPage());
    createStatusColumn();
    addControlPage(QStringLiteral("View"), createViewPage());
    setControlPage(0);
}

OmbralPPView::~OmbralPPView() = default;

// ---- Building ---------------------------------------------------------------------------------

ContainerWidget* OmbralPPView::createRow(Parameter p, const QString& title)
{
    // A reference into m_rows, so the widgets created here are kept for the setters and for
    // setPulseStretcherInvalidProfileResetButtonVisible.
    Row& row = m_rows[p];
    const QString name = QLatin1String(kRowSignals[p].name);
    row.container = new ContainerWidget;
    row.container->setObjectName(name + QStringLiteral("Row"));
    row.container->setDarkBackground(true);
    auto* layout = new QHBoxLayout(row.container);
    layout->setContentsMargins(0, 0, 25, 0);

    row.slider = new ComboSlider(25);
    row.slider->setObjectName(name + QStringLiteral("Slider"));
    auto* scale = new ComboSliderScale(title, row.slider);
    // The range -100 to 100 matches OmbralPPExt::SetValueMin and SetValueMax.
    auto* unit = new ComboSliderUnit(QString(), -100, 100, 1);
    unit->setScaleType(ScaleSlider::Linear);
    scale->addUnit(unit);
    row.slider->addScale(scale);
    layout->addWidget(row.slider);

    auto* stepRow = new QHBoxLayout;
    stepRow->setContentsMargins(0, 0, 0, 0);
    QLabel* stepLabel = styledLabel(QStringLiteral("Step"), "label");
    stepLabel->setMaximumWidth(40);
    stepRow->addWidget(stepLabel, 2);
    row.step = new LineEditNumber;
    row.step->setObjectName(name + QStringLiteral("Step"));
    row.step->QObject::setProperty("flat", true);
    row.step->QObject::setProperty("type", QStringLiteral("label"));
    row.step->setMaximumWidth(40);
    // The initial step is 0.1. The same arguments are used when the extension sends a delta.
    row.step->setNumber(0.1, 1, false);
    stepRow->addWidget(row.step);
    auto* arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    row.up = arrowButton(name + QStringLiteral("Up"), "biguparrow");
    row.down = arrowButton(name + QStringLiteral("Down"), "bigdnarrow");
    arrows->addWidget(row.up);
    arrows->addWidget(row.down);
    stepRow->addLayout(arrows);
    layout->addLayout(stepRow);

    // Each widget signal is forwarded as this row's signal, taken from kRowSignals[p]. The arrow
    // buttons fire on press, not on release.
    connect(row.slider, SIGNAL(valueChanged(double)), this, kRowSignals[p].value);
    connect(row.up, SIGNAL(pressed()), this, kRowSignals[p].add);
    connect(row.down, SIGNAL(pressed()), this, kRowSignals[p].sub);
    connect(row.step, SIGNAL(numberChanged(double)), this, kRowSignals[p].delta);
    // The Return key and the arrow keys are handled inside the step field and change nothing here
    // directly.
    connect(row.step, SIGNAL(returnPressed()), row.step, SLOT(emitNumberSaved()));
    connect(row.step, SIGNAL(arrowPressed(int)), row.step, SLOT(nudge(int)));
    return row.container;
}

QWidget* OmbralPPView::createControlPage()
{
    // Repetition rate.
    m_repRateBlock = new ContainerWidget;
    m_repRateBlock->setObjectName(QStringLiteral("repRateBlock"));
    auto* rateLayout = new QVBoxLayout(m_repRateBlock);
    rateLayout->setContentsMargins(0, 0, 0, 0);
    auto* captionLayout = new QVBoxLayout;
    captionLayout->setContentsMargins(25, 0, 25, 0);
    captionLayout->addWidget(styledLabel(tr("Repetition rate"), "title"));
    rateLayout->addLayout(captionLayout);
    m_repRateSlider = new ComboSlider(25);
    m_repRateSlider->setObjectName(QStringLiteral("repRateSlider"));
    auto* rateScale = new ComboSliderScale(tr("Rep rate"), m_repRateSlider);
    // 0.16 to 80 MHz applies only until setRepRateRange sets the real range.
    m_rateUnit = new ComboSliderUnit(tr("MHz"), 0.16, 80, 3);
    m_rateUnit->setScaleType(ScaleSlider::SteppedSignificant);
    m_rateUnit->setSignificantDigits(true);
    rateScale->addUnit(m_rateUnit);
    auto* dividerScale = new ComboSliderScale(tr("Rep rate divider"), m_repRateSlider);
    // The divider allows 1 to 2048. Only the listed steps are offered until setRepRateDividerSteps
    // replaces them.
    m_dividerUnit = new ComboSliderUnit(QString(), 1, 2048, 0);
    m_dividerUnit->setScaleType(ScaleSlider::Stepped);
    QList<double> steps{1, 2, 4, 8, 16, 32};
    m_dividerUnit->setStepList(steps);
    dividerScale->addUnit(m_dividerUnit);
    // The rate scale is added first and becomes index 0; the divider becomes index 1. Every
    // rep-rate method below relies on scaleIndex() == 0 meaning rate.
    m_repRateSlider->addScale(rateScale);
    m_repRateSlider->addScale(dividerScale);
    rateLayout->addWidget(m_repRateSlider);
    // A scale switch loads that scale's remembered value into the slider.
    connect(m_repRateSlider, SIGNAL(scaleIndexChanged(int)), this, SLOT(updateRepRateSlider(int)));
    connect(m_repRateSlider, SIGNAL(valueChanged(double)), this, SLOT(newRepRateSliderValue(double)));

    // Pulse stretcher.
    auto* stretcher = new ContainerWidget;
    auto* grid = new QGridLayout(stretcher);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* titleLayout = new QVBoxLayout;
    titleLayout->setContentsMargins(25, 0, 25, 0);
    titleLayout->addWidget(styledLabel(tr("Pulse stretcher"), "title"));
    grid->addLayout(titleLayout, 0, 0, 1, 2);
    // The rows occupy grid rows 1 to 4 of column 0. Set all sits in row 5, and the profile column
    // spans rows 1 to 5 of column 1.
    grid->addWidget(createRow(D2, tr("Dispersion β2")), 1, 0);
    grid->addWidget(createRow(D3, tr("Dispersion β3")), 2, 0);
    grid->addWidget(createRow(D4, tr("Dispersion β4")), 3, 0);
    grid->addWidget(createRow(WL, tr("Wavelength offset")), 4, 0);
    // D4 and WL are built but hidden. Their setters and signals still work on the hidden widgets.
    m_rows[D4].container->hide();
    m_rows[WL].container->hide();
    m_setAll = new Button(tr("Set all"));
    m_setAll->setObjectName(QStringLiteral("setAllButton"));
    m_setAll->setSize(Button::NormalFat);
    m_setAll->setProperty("style", QStringLiteral("fat"));
    grid->addWidget(m_setAll, 5, 0, Qt::AlignRight);
    connect(m_setAll, SIGNAL(pressed()), this, SIGNAL(setAllValuesClicked()));

    // Profiles.
    auto* profileColumn = new QWidget;
    auto* profileLayout = new QVBoxLayout(profileColumn);
    profileLayout->setContentsMargins(0, 0, 0, 0);
    auto* profiles = new ContainerWidget;
    profiles->setDarkBackground(true);
    auto* profileGrid = new QGridLayout(profiles);
    profileGrid->setContentsMargins(25, 0, 25, 25);
    // One line of profile buttons: its grid row, the button-text prefix, the object-name stem and
    // the signals of buttons 1 to 3.
    struct ProfileRow
    {
        int row;
        const char* prefix;
        const char* name;
        const char* signal[3];
    };
    // The button rows 1, 4 and 7 sit under the captions in rows 0, 3 and 6; row 5 holds a spacer.
    // Recall-user and save-user buttons share the texts U1 to U3 and differ only in object name
    // and signal.
    const ProfileRow rows[] = {
        {1, "F", "recallFactory",
         {SIGNAL(recallFactory1Clicked()), SIGNAL(recallFactory2Clicked()), SIGNAL(recallFactory3Clicked())}},
        {4, "U", "recallUser", {SIGNAL(recallUser1Clicked()), SIGNAL(recallUser2Clicked()), SIGNAL(recallUser3Clicked())}},
        {7, "U", "saveUser", {SIGNAL(saveUser1Clicked()), SIGNAL(saveUser2Clicked()), SIGNAL(saveUser3Clicked())}},
    };
    profileGrid->addWidget(styledLabel(tr("Recall factory settings"), "label"), 0, 0, 1, 3, Qt::AlignCenter);
    profileGrid->addWidget(styledLabel(tr("Recall user settings"), "label"), 3, 0, 1, 3, Qt::AlignCenter);
    profileGrid->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Fixed), 5, 0, 1, 3);
    profileGrid->addWidget(styledLabel(tr("Save user settings"), "label"), 6, 0, 1, 3, Qt::AlignCenter);
    for (const ProfileRow& r : rows) {
        for (int i = 0; i < 3; ++i) {
            // For example, the user row with i = 1 gives the text U2, the name recallUser2Button
            // and the signal recallUser2Clicked.
            const QString text = QLatin1String(r.prefix) + QString::number(i + 1);
            auto* button = new Button(tr(text.toLatin1().constData()));
            button->setObjectName(QLatin1String(r.name) + QString::number(i + 1) + QStringLiteral("Button"));
            button->setSize(Button::Square40);
            button->setColor(Button::DarkGrey);
            profileGrid->addWidget(button, r.row, i, Qt::AlignCenter);
            connect(button, SIGNAL(clicked()), this, r.signal[i]);
            // Nine buttons in all, kept so the invalid-profile state can disable them together.
            m_profileButtons.append(button);
        }
    }
    profileLayout->addWidget(profiles);
    // An empty label with stretch 1 pushes the profile box to the top of its column.
    profileLayout->addWidget(new QLabel, 1);
    grid->addWidget(profileColumn, 1, 1, 5, 1);

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_repRateBlock);
    layout->addWidget(stretcher);
    return page;
}

void OmbralPPView::createStatusColumn()
{
    auto* statusGrid = new QGridLayout;
    statusGrid->setContentsMargins(25, 0, 25, 25);
    statusGrid->setVerticalSpacing(10);
    statusGrid->setColumnStretch(0, 1);
    m_statusIndicator = new Indicator;
    m_statusIndicator->setObjectName(QStringLiteral("statusIndicator"));
    m_statusText = styledLabel(QString(), "panel-text");
    m_statusText->setObjectName(QStringLiteral("statusText"));
    m_statusText->setWordWrap(true);
    m_statusText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    statusGrid->addWidget(styledLabel(tr("Status"), "panel-label"), 1, 0);
    // The status lamp spans columns 1 and 2, right-aligned, over the full-width text below it.
    statusGrid->addWidget(m_statusIndicator, 1, 1, 1, 2, Qt::AlignRight);
    statusGrid->addWidget(m_statusText, 2, 0, 1, 3);

    // Stretcher block.
    auto* stretcher = new ContainerWidget;
    auto* sGrid = new QGridLayout(stretcher);
    sGrid->setContentsMargins(0, 0, 0, 0);
    sGrid->setColumnStretch(0, 1);
    m_readyIndicator = new Indicator;
    m_readyIndicator->setObjectName(QStringLiteral("readyIndicator"));
    m_errorIndicator = new Indicator;
    m_errorIndicator->setObjectName(QStringLiteral("errorIndicator"));
    m_stretcherReset = new Button(tr("RESET"));
    m_stretcherReset->setObjectName(QStringLiteral("stretcherResetButton"));
    m_stretcherReset->setSize(Button::Small);
    m_stretcherReset->setColor(Button::DarkGrey);
    m_stretcherText = styledLabel(QString(), "panel-text");
    m_stretcherText->setObjectName(QStringLiteral("stretcherText"));
    m_stretcherText->setWordWrap(true);
    m_stretcherText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    sGrid->addWidget(styledLabel(tr("Pulse stretcher"), "panel-label"), 1, 0);
    sGrid->addWidget(styledLabel(tr("Ready"), "panel-text"), 1, 1);
    sGrid->addWidget(m_readyIndicator, 1, 2, Qt::AlignRight);
    // The reset button spans rows 2 and 3 beside the Error caption and lamp.
    sGrid->addWidget(m_stretcherReset, 2, 0, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    sGrid->addWidget(styledLabel(tr("Error"), "panel-text"), 2, 1);
    sGrid->addWidget(m_errorIndicator, 2, 2, Qt::AlignRight);
    sGrid->addWidget(m_stretcherText, 4, 0, 1, 2);
    connect(m_stretcherReset, SIGNAL(clicked()), this, SIGNAL(pulseStretcherResetClicked()));

    m_invalidProfileBlock = new QWidget;
    m_invalidProfileBlock->setObjectName(QStringLiteral("invalidProfileBlock"));
    auto* iGrid = new QGridLayout(m_invalidProfileBlock);
    iGrid->setContentsMargins(0, 25, 0, 25);
    iGrid->setColumnStretch(1, 1);
    auto* ok = new Button(tr("OK"));
    ok->setObjectName(QStringLiteral("invalidProfileOkButton"));
    ok->setSize(Button::Small);
    ok->setColor(Button::DarkGrey);
    iGrid->addWidget(ok, 0, 0, Qt::AlignLeft);
    iGrid->addWidget(styledLabel(tr("** Invalid profile applied **\n\rClick to restore previous"), "panel-text"), 0, 1,
                     Qt::AlignLeft);
    connect(ok, SIGNAL(clicked()), this, SIGNAL(pulseStretcherInvalidProfileResetClicked()));
    sGrid->addWidget(m_invalidProfileBlock, 5, 0, 1, 2);
    // Hidden until setPulseStretcherInvalidProfileResetButtonVisible(true).
    m_invalidProfileBlock->hide();

    auto* actual = new QGridLayout;
    actual->setContentsMargins(0, 0, 0, 0);
    actual->setColumnStretch(0, 1);
    // Indexed by Parameter, like m_rows.
    const QString captions[ParameterCount] = {tr("Actual dispersion β2:"), tr("Actual dispersion β3:"),
                                              tr("Actual dispersion β4:"), tr("Actual wavelength offset γ:")};
    for (int p = 0; p < ParameterCount; ++p) {
        Row& row = m_rows[p];
        row.actualCaption = styledLabel(captions[p], "panel-text");
        // The initial text 0.0 has the same one-decimal form as setTPSR_*_CurrentValue.
        row.actual = styledLabel(QStringLiteral("0.0"), "panel-text");
        row.actual->setObjectName(QLatin1String(kRowSignals[p].name) + QStringLiteral("ActualValue"));
        actual->addWidget(row.actualCaption, p, 0, Qt::AlignLeft);
        actual->addWidget(row.actual, p, 1);
    }
    // Hidden to match the hidden D4 and WL control rows.
    for (Parameter p : {D4, WL}) {
        m_rows[p].actualCaption->hide();
        m_rows[p].actual->hide();
    }
    sGrid->addLayout(actual, 6, 0, 1, 3);
    statusGrid->addWidget(stretcher, 3, 0, 1, 3);

    // System info.
    m_systemInfoBlock = new QWidget;
    m_systemInfoBlock->setObjectName(QStringLiteral("systemInfoPanel"));
    auto* infoGrid = new QGridLayout(m_systemInfoBlock);
    infoGrid->setContentsMargins(25, 0, 25, 0);
    infoGrid->addWidget(styledLabel(tr("System info"), "panel-label"), 0, 0, 1, 2);
    // Writes the created labels through the out-parameters, so the member pointers are set for the
    // later setters.
    const auto infoRow = [infoGrid](int r, const QString& caption, QLabel** captionLabel, QLabel** value,
                                    const QString& name) {
        *captionLabel = styledLabel(caption, "panel-text");
        *value = styledLabel(QString(), "panel-text");
        (*value)->setObjectName(name);
        infoGrid->addWidget(*captionLabel, r, 0);
        infoGrid->addWidget(*value, r, 1, Qt::AlignRight);
    };
    infoRow(1, tr("Serial number:"), &m_serialCaption, &m_serial, QStringLiteral("serialNumberValue"));
    infoRow(2, tr("Module FW version:"), &m_ppFirmwareCaption, &m_ppFirmware, QStringLiteral("ppFirmwareValue"));
    infoRow(3, tr("Stretcher FW version:"), &m_psFirmwareCaption, &m_psFirmware, QStringLiteral("psFirmwareValue"));
    // setSerialNumber only sets the text; nothing in this file shows these labels again.
    m_serialCaption->hide();
    m_serial->hide();

    // Spacing of 110 leaves room above the status grid.
    auto* column = new QVBoxLayout(statusAreaWidget());
    column->setContentsMargins(0, 0, 0, 0);
    column->addSpacing(110);
    column->addLayout(statusGrid);
    column->addWidget(m_systemInfoBlock);
    column->addStretch();
}

QWidget* OmbralPPView::createViewPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(25, 0, 25, 0);
    layout->setSpacing(15);
    layout->addWidget(styledLabel(tr("View"), "heading"));
    m_systemInfoBox = new QCheckBox(QStringLiteral("System info"));
    m_systemInfoBox->setObjectName(QStringLiteral("systemInfoViewBox"));
    m_systemInfoBox->setProperty("flat", true);
    layout->addWidget(m_systemInfoBox);
    // The box drives its own block and also tells the extension. setChecked in setSystemInfoView
    // emits toggled only when the state changes, so a change from the extension is echoed once and
    // the loop stops there.
    connect(m_systemInfoBox, SIGNAL(toggled(bool)), this, SLOT(setSystemInfoView(bool)));
    connect(m_systemInfoBox, SIGNAL(toggled(bool)), this, SIGNAL(systemInfoViewChanged(bool)));
    return page;
}

// ---- Repetition rate --------------------------------------------------------------------------

void OmbralPPView::updateRepRateBlock()
{
    // Scale 0 is the rate and scale 1 the divider.
    m_repRateSlider->setScaleVisible(0, m_rateShown);
    m_repRateSlider->setScaleVisible(1, m_dividerShown);
    // The selection stays on a scale that is offered.
    if (m_repRateSlider->scaleIndex() == 0 && !m_rateShown && m_dividerShown)
        m_repRateSlider->setCurrentScaleIndex(1);
    else if (m_repRateSlider->scaleIndex() == 1 && !m_dividerShown && m_rateShown)
        m_repRateSlider->setCurrentScaleIndex(0);
    // The block disappears only when neither scale is offered.
    m_repRateBlock->setVisible(m_rateShown || m_dividerShown);
}

void OmbralPPView::disableReprateFeatures(bool disable)
{
    m_rateShown = !disable;
    if (disable)
        m_repRateSlider->setCurrentScaleIndex(1);
    updateRepRateBlock();
}

void OmbralPPView::disableReprateDividerFeatures(bool disable)
{
    m_dividerShown = !disable;
    if (disable)
        m_repRateSlider->setCurrentScaleIndex(0);
    updateRepRateBlock();
}

void OmbralPPView::setRepRate(double value)
{
    // The value is stored even while the divider scale is shown, so switching back shows it.
    m_lastRate = value;
    if (m_repRateSlider->scaleIndex() == 0)
        m_repRateSlider->setValue(value);
}

void OmbralPPView::setRepRateDivider(double value)
{
    m_lastDivider = value;
    if (m_repRateSlider->scaleIndex() == 1)
        m_repRateSlider->setValue(value);
}

void OmbralPPView::setRepRateRange(double min, double max)
{
    // After a range change the slider is rebuilt and the last rate is set again, so it lands in
    // the new range.
    m_rateUnit->setRange(min, max);
    if (m_repRateSlider->scaleIndex() == 0) {
        m_repRateSlider->updateSlider();
        m_repRateSlider->setValue(m_lastRate);
    }
}

void OmbralPPView::setRepRateDividerSteps(QList<double> list)
{
    m_dividerUnit->setStepList(list);
    if (m_repRateSlider->scaleIndex() == 1) {
        m_repRateSlider->updateSlider();
        m_repRateSlider->setValue(m_lastDivider);
    }
}

void OmbralPPView::setRepRateSteps(QList<double> list)
{
    // Unlike the divider steps, the slider is not refreshed here.
    m_rateUnit->setStepList(list);
}

void OmbralPPView::newRepRateSliderValue(double value)
{
    // The signal and the remembered value follow the scale in use: any index other than 0 counts
    // as divider.
    if (m_repRateSlider->scaleIndex() != 0) {
        emit repRateDividerChanged(value);
        m_lastDivider = value;
    } else {
        emit repRateChanged(value);
        m_lastRate = value;
    }
}

void OmbralPPView::updateRepRateSlider(int scaleIndex)
{
    // Loads the remembered value of the newly selected scale.
    m_repRateSlider->setValue(scaleIndex != 0 ? m_lastDivider : m_lastRate);
}

// ---- Stretcher --------------------------------------------------------------------------------

void OmbralPPView::setTPSR_D2_SetPointValue(double value) { m_rows[D2].slider->setValue(value); }
// Set values go to the sliders, deltas to the step fields, and actual values to labels with one
// decimal, so 12.345 shows as 12.3.
void OmbralPPView::setTPSR_D3_SetPointValue(double value) { m_rows[D3].slider->setValue(value); }
void OmbralPPView::setTPSR_D4_SetPointValue(double value) { m_rows[D4].slider->setValue(value); }
void OmbralPPView::setTPSR_WL_SetPointValue(double value) { m_rows[WL].slider->setValue(value); }
void OmbralPPView::setTPSR_D2_DeltaValue(double value) { m_rows[D2].step->setNumber(value, 1, false); }
void OmbralPPView::setTPSR_D3_DeltaValue(double value) { m_rows[D3].step->setNumber(value, 1, false); }
void OmbralPPView::setTPSR_D4_DeltaValue(double value) { m_rows[D4].step->setNumber(value, 1, false); }
void OmbralPPView::setTPSR_WL_DeltaValue(double value) { m_rows[WL].step->setNumber(value, 1, false); }
void OmbralPPView::setTPSR_D2_CurrentValue(double value) { m_rows[D2].actual->setText(QString::number(value, 'f', 1)); }
void OmbralPPView::setTPSR_D3_CurrentValue(double value) { m_rows[D3].actual->setText(QString::number(value, 'f', 1)); }
void OmbralPPView::setTPSR_D4_CurrentValue(double value) { m_rows[D4].actual->setText(QString::number(value, 'f', 1)); }
void OmbralPPView::setTPSR_WL_CurrentValue(double value) { m_rows[WL].actual->setText(QString::number(value, 'f', 1)); }

// ---- Status column ----------------------------------------------------------------------------

void OmbralPPView::setLamp(Indicator* lamp, Indicator::Color color, bool blink)
{
    // Every lamp of this view uses the same blink settings, 500 and grey.
    lamp->setColor(color);
    lamp->setBlink(blink, 500, Indicator::Grey);
}

void OmbralPPView::setAddress(int address)
{
    // The address is shown with no decimals, so 5 becomes 5.
    setHeader(QString::number(double(address), 'f', 0));
}

// Accepts the extension's interlock lamp and shows nothing.
void OmbralPPView::setInterlockIndicator(Indicator::Color, bool) {}

void OmbralPPView::setStatusIndicator(Indicator::Color color, bool blink)
{
    setLamp(m_statusIndicator, color, blink);
}

void OmbralPPView::setStatusText(QString text)
{
    m_statusText->setText(text);
}

void OmbralPPView::setPulseStretcherReadyIndicator(Indicator::Color color, bool blink)
{
    setLamp(m_readyIndicator, color, blink);
}

// Accepts the limit lamp and shows nothing.
void OmbralPPView::setPulseStretcherLimitIndicator(Indicator::Color, bool) {}

void OmbralPPView::setPulseStretcherErrorIndicator(Indicator::Color color, bool blink)
{
    setLamp(m_errorIndicator, color, blink);
}

void OmbralPPView::setPulseStretcherText(QString text)
{
    m_stretcherText->setText(text);
    // An empty text also hides the label, so it takes no space.
    m_stretcherText->setVisible(!text.isEmpty());
}

void OmbralPPView::setPulseStretcherResetButtonVisible(bool visible)
{
    m_stretcherReset->setVisible(visible);
}

void OmbralPPView::setPulseStretcherInvalidProfileResetButtonVisible(bool visible)
{
    // While an invalid profile is applied nothing that changes the stretcher is usable, except
    // the stretcher reset and the repetition rate.
    m_invalidProfileBlock->setVisible(visible);
    // false enables them all again.
    for (const Row& row : m_rows)
        row.container->setEnabled(!visible);
    m_setAll->setEnabled(!visible);
    for (Button* button : qAsConst(m_profileButtons))
        button->setEnabled(!visible);
}

void OmbralPPView::setSerialNumber(QString text)
{
    m_serial->setText(text);
}

void OmbralPPView::setPPFirmwareVersion(QString text)
{
    m_ppFirmware->setText(text);
    // Caption and value are hidden while the text is empty. The stretcher firmware below follows
    // the same rule.
    m_ppFirmwareCaption->setVisible(!text.isEmpty());
    m_ppFirmware->setVisible(!text.isEmpty());
}

void OmbralPPView::setPSFirmwareVersion(QString text)
{
    m_psFirmware->setText(text);
    m_psFirmwareCaption->setVisible(!text.isEmpty());
    m_psFirmware->setVisible(!text.isEmpty());
}

void OmbralPPView::setSystemInfoView(bool view)
{
    // Keeps the checkbox in step when the extension sets the view, for example from its saved
    // settings.
    m_systemInfoBlock->setVisible(view);
    m_systemInfoBox->setChecked(view);
}
