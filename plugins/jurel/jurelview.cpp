/*
 * Builds the Jurel module view by filling the Control, Settings and View pages and the status
 * column of a MainView, then lets callers push device values into it. Widgets are made once in the
 * constructor and kept in members; the setter methods only change their text, value, visibility or
 * button look afterwards. setSystemType picks a row of the kKinds table and shows or hides whole
 * groups and relabels three status captions to suit the module kind. User edits leave through the
 * connected sig* signals. The View page checkboxes and the status column stay in step through the
 * setXView methods.
 */
#include "jurelview.h"

#include "combobox.h"
#include "indicatorbutton.h"
#include "lineedit.h"
#include "lineeditnumberng.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariant>

namespace {

// ARGB values used in stateButton as the lamp colors of every state button; kGrey is also the
// second blink color in showButton.
constexpr Indicator::Color kOrange = 0xFFF58B2Eu;
constexpr Indicator::Color kGrey = 0xFF555555u;

// Makes a label whose "type" property picks its style; the object name is set only when a name is
// given, so unnamed labels keep an empty object name.
QLabel* styledLabel(const QString& text, const char* type, const char* name = nullptr)
{
    auto* label = new QLabel(text);
    label->setProperty("type", QLatin1String(type));
    if (name)
        label->setObjectName(QLatin1String(name));
    return label;
}

// Creates an empty container with a zero-margin vertical layout and hands the layout back through
// the out parameter, which must be non-null. Callers reuse one pointer variable for several
// blocks, so it always points at the layout of the block made last.
QWidget* block(const char* name, QVBoxLayout** layout)
{
    auto* widget = new QWidget;
    widget->setObjectName(QLatin1String(name));
    *layout = new QVBoxLayout(widget);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    return widget;
}

void lightGrey(QWidget* widget)
{
    // Sets a style property only; nothing else reads it in this view.
    widget->setProperty("widget-color", QStringLiteral("light-grey"));
}

void showLamp(DHIndicator* lamp, DHIndicator::Color color, int blinkFreq)
{
    lamp->setColor(color);
    // A blinkFreq of zero turns blinking off and gives a steady lamp; any other value blinks
    // between color and DHIndicator::Grey at that rate.
    lamp->setBlink(blinkFreq != 0, blinkFreq, DHIndicator::Grey);
}

// The look of one button of a state: caption, lamp active, blink interval (0 steady), enabled.
void showButton(IndicatorButton* button, const QString& caption, bool active, int blinkMs, bool enabled)
{
    button->setButtonText(caption);
    button->setActive(active);
    // With blinkMs at zero blinking is switched off, and 500 is passed as the interval anyway
    // rather than zero.
    button->setBlink(blinkMs != 0, blinkMs != 0 ? blinkMs : 500, kGrey);
    button->setEnabled(enabled);
}

// What each system kind shows (index = kind).
struct KindLayout
{
    // Tiny header text, passed through tr() in setSystemType because the table entries are only
    // marked for translation.
    const char* header;
    // Visibility flags for the Control page groups: power group, conversion group, SHG and FBG TEC
    // titles, and the TEC group.
    bool power, conversion, shgTitle, fbgTitle, tec;
    // Captions that setSystemType writes over the default captions of the board temperature,
    // supply voltage and power rows.
    const char* boardCaption;
    const char* supplyCaption;
    const char* powerCaption;
    // settings sets access to the Settings page; pid, tecBlock and pd show or hide the three
    // blocks on that page.
    bool settings, pid, tecBlock, pd;
};

// Indexed directly by the tSystemType value, so the entry order must follow the enum;
// setSystemType only reads indexes 0 to 4, which matches the five entries. For example, index 1
// hides the power, conversion and TEC groups, shuts off the Settings page and relabels the power
// row "Module power".
const KindLayout kKinds[] = {
    {QT_TRANSLATE_NOOP("JurelView", "Jurel\nmodule"), true, true, true, true, true,
     QT_TRANSLATE_NOOP("JurelView", "TEC/DC-DC Board temperature"),
     QT_TRANSLATE_NOOP("JurelView", "TEC/DC-DC supply voltage"), QT_TRANSLATE_NOOP("JurelView", "RF AMP/Module power"),
     true, true, true, true},
    {QT_TRANSLATE_NOOP("JurelView", "A-Jurel\nmodule"), false, false, false, false, false,
     QT_TRANSLATE_NOOP("JurelView", "DC-DC Board temperature"), QT_TRANSLATE_NOOP("JurelView", "DC-DC supply voltage"),
     QT_TRANSLATE_NOOP("JurelView", "Module power"), false, false, false, false},
    {QT_TRANSLATE_NOOP("JurelView", "E-Jurel\nmodule"), false, false, false, true, true,
     QT_TRANSLATE_NOOP("JurelView", "TEC Board temperature"), QT_TRANSLATE_NOOP("JurelView", "TEC supply voltage"),
     QT_TRANSLATE_NOOP("JurelView", "Module power"), true, true, true, false},
    {QT_TRANSLATE_NOOP("JurelView", "E-Jurel\nmodule"), false, false, false, false, false,
     QT_TRANSLATE_NOOP("JurelView", "DC-DC Board temperature"), QT_TRANSLATE_NOOP("JurelView", "DC-DC supply voltage"),
     QT_TRANSLATE_NOOP("JurelView", "Module power"), false, false, false, false},
    {QT_TRANSLATE_NOOP("JurelView", "Sandrel\nLinecard"), true, true, true, false, true,
     QT_TRANSLATE_NOOP("JurelView", "TEC Board temperature"), QT_TRANSLATE_NOOP("JurelView", "TEC supply voltage"),
     QT_TRANSLATE_NOOP("JurelView", "Module power"), true, true, true, true},
};

// Page indexes given to setSettingsPageAccess. They hold only while the constructor adds Control,
// Settings and View in that order, as pages 0, 1 and 2.
constexpr int kSettingsPage = 1;
constexpr int kViewPage = 2;

} // namespace

JurelView::JurelView(QWidget* parent)
    : MainView(parent)
{
    // Pages are indexed in the order they are added, so moving one of these calls shifts the
    // indexes that kSettingsPage and kViewPage assume.
    addControlPage(QStringLiteral("Control"), createControlPage());
    // Fills statusAreaWidget; it adds no page, so calling it between pages does not change the
    // page indexes.
    createStatusColumn();
    addControlPage(QStringLiteral("Settings"), createSettingsPage());
    addControlPage(QStringLiteral("View"), createViewPage());
    // Must run after all pages are built, because setSystemType dereferences the group, caption
    // and block members that they create.
    setSystemType(UnknownSystemType);
    setControlPage(0);
}

JurelView::~JurelView() = default;

// ---- Building ---------------------------------------------------------------------------------

QWidget* JurelView::valueRow(const QString& caption, const QString& unit, const char* name, QLabel** value,
                             QLabel** captionLabel)
{
    auto* row = new QWidget;
    // Object names derive from name: for "power" the row is "powerRow", the value label "power"
    // and, when asked for, the caption "powerCaption".
    row->setObjectName(QLatin1String(name) + QStringLiteral("Row"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(25, 0, 25, 0);
    QLabel* label = styledLabel(caption, "label");
    layout->addWidget(label);
    layout->addStretch();
    *value = styledLabel(QStringLiteral("??"), "label", name);
    layout->addWidget(*value);
    layout->addWidget(styledLabel(unit, "label"));
    // The caption label is named and handed back only when the caller wants to relabel it later;
    // setSystemType needs this for the board, supply and power rows.
    if (captionLabel) {
        label->setObjectName(QLatin1String(name) + QStringLiteral("Caption"));
        *captionLabel = label;
    }
    return row;
}

LineEditNumberNG* JurelView::numberField(const char* name, int decimals)
{
    auto* field = new LineEditNumberNG;
    field->setObjectName(QLatin1String(name));
    field->setProperty("flat", true);
    field->setProperty("type", QStringLiteral("label"));
    // Every field gets the same 0 to 100 range and three integer digits, whatever it holds; only
    // the number of decimals differs between callers.
    field->setMaximumWidth(50);
    field->setValuePrecision(decimals);
    field->setIntegerDigits(3, false);
    field->setRange(0, 100, false);
    return field;
}

IndicatorButton* JurelView::stateButton(const QString& caption, const char* name)
{
    // The lamp sits to the left of the caption, lit in kOrange and dark in kGrey.
    auto* button = new IndicatorButton(caption, IndicatorButton::Left);
    button->setObjectName(QLatin1String(name));
    button->setColors(kOrange, kGrey);
    button->setButtonColor(Button::DarkGrey);
    button->setButtonSize(75, 40);
    // Toggling is turned off, so a click does not flip the lamp by itself; its look changes only
    // when setPDAutoScaleState or setSHGConvAutoTuneState calls showButton.
    button->enableToggle(false);
    return button;
}

QWidget* JurelView::createControlPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // Section titles get the same 25 px side margins that valueRow gives its rows, so titles and
    // rows line up.
    const auto title = [](const QString& text, const char* name = nullptr) {
        QLabel* label = styledLabel(text, "title", name);
        label->setContentsMargins(25, 0, 25, 0);
        return label;
    };

    QVBoxLayout* group = nullptr;
    m_powerGroup = block("powerGroup", &group);
    group->addWidget(title(tr("Power")));
    group->addWidget(valueRow(tr("Input power"), tr("mW"), "inputPower", &m_inputPower));
    QWidget* output = valueRow(tr("Output power"), tr("mW"), "outputPower", &m_outputPower);
    // findChildren returns the caption, value and unit labels of the row; the value label gets the
    // stronger "heading" style and the other two "heading-light".
    for (QLabel* label : output->findChildren<QLabel*>())
        label->setProperty("type", label == m_outputPower ? "heading" : "heading-light");
    group->addWidget(output);
    layout->addWidget(m_powerGroup);

    m_conversionGroup = block("conversionGroup", &group);
    group->addWidget(title(tr("Conversion Efficiency")));
    group->addWidget(valueRow(tr("Efficiency"), tr("%"), "efficiency", &m_efficiency));
    auto* tuneRow = new QWidget;
    lightGrey(tuneRow);
    auto* tuneLayout = new QHBoxLayout(tuneRow);
    tuneLayout->setContentsMargins(25, 0, 25, 0);
    tuneLayout->addWidget(styledLabel(tr("Autotune:"), "label"));
    tuneLayout->addStretch();
    // These captions stand only until the first setSHGConvAutoTuneState call, which replaces them
    // with "Full scan" and "Fine scan" texts.
    m_wideTune = stateButton(QStringLiteral("Wide\nStart"), "wideTuneButton");
    m_narrowTune = stateButton(QStringLiteral("Narrow\nStart"), "narrowTuneButton");
    tuneLayout->addWidget(m_wideTune);
    tuneLayout->addWidget(m_narrowTune);
    group->addWidget(tuneRow);
    layout->addWidget(m_conversionGroup);
    // The clicks go straight out as signals; the button look changes only when the owner reports a
    // new state through setSHGConvAutoTuneState.
    connect(m_wideTune, &IndicatorButton::toggled, this, &JurelView::sigSHGConvWideTuneChanged);
    connect(m_narrowTune, &IndicatorButton::toggled, this, &JurelView::sigSHGConvNarrowTuneChanged);

    m_tecGroup = block("tecGroup", &group);
    // Both titles go into the TEC group, and setSystemType shows or hides each one on its own from
    // the shgTitle and fbgTitle flags.
    m_shgTecTitle = title(tr("SHG TEC"), "shgTecTitle");
    m_fbgTecTitle = title(tr("FBG TEC"), "fbgTecTitle");
    group->addWidget(m_shgTecTitle);
    group->addWidget(m_fbgTecTitle);
    group->addWidget(valueRow(tr("Temperature"), tr("\u00B0C"), "tecTemperature", &m_tecTemperature));
    auto* setpointRow = new QWidget;
    lightGrey(setpointRow);
    auto* setpointLayout = new QHBoxLayout(setpointRow);
    setpointLayout->setContentsMargins(25, 0, 25, 0);
    setpointLayout->addWidget(styledLabel(tr("Setpoint"), "label"));
    setpointLayout->addStretch();
    m_tecSetpoint = numberField("tecSetpoint", 2);
    setpointLayout->addWidget(m_tecSetpoint);
    setpointLayout->addWidget(styledLabel(tr("\u00B0C"), "label"));
    group->addWidget(setpointRow);
    layout->addWidget(m_tecGroup);
    // Each change to the setpoint field goes straight out as a signal; setTECSetpointTemperature
    // writes the field back from the device side.
    connect(m_tecSetpoint, &LineEditNumberNG::valueChanged, this, &JurelView::sigTECTempSetpointChanged);

    layout->addWidget(title(tr("Status")));
    layout->addWidget(valueRow(tr("Mainboard temperature"), tr("\u00B0C"), "mainboardTemperature",
                               &m_mainboardTemperature));
    // The default captions of this row and the two rows below are overwritten by setSystemType for
    // each kind in kKinds.
    layout->addWidget(valueRow(tr("TEC Board temperature"), tr("\u00B0C"), "boardTemperature", &m_boardTemperature,
                               &m_boardTemperatureCaption));
    // The row is kept so setAdditionalTemperatureVisible can show or hide it; nothing else in this
    // view changes its visibility.
    m_additionalTemperatureRow = valueRow(tr("Additional temperature"), tr("\u00B0C"), "additionalTemperature",
                                          &m_additionalTemperature);
    layout->addWidget(m_additionalTemperatureRow);
    layout->addWidget(valueRow(tr("12V supply voltage"), tr("V"), "inputVoltage", &m_inputVoltage));
    layout->addWidget(valueRow(tr("TEC supply voltage"), tr("V"), "supplyVoltage", &m_supplyVoltage,
                               &m_supplyVoltageCaption));
    layout->addWidget(valueRow(tr("RF AMP power"), tr("W"), "power", &m_power, &m_powerCaption));
    layout->addStretch();
    return page;
}

void JurelView::createStatusColumn()
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    // Leaves a fixed 100 px gap above the lamps.
    column->addSpacing(100);

    auto* lamps = new QGridLayout;
    lamps->setContentsMargins(25, 0, 25, 25);
    // Grid rows start at 2, leaving rows 0 and 1 empty.
    lamps->addWidget(styledLabel(tr("Power"), "panel-label"), 2, 0);
    m_powerLamp = new DHIndicator;
    m_powerLamp->setObjectName(QStringLiteral("powerLamp"));
    lamps->addWidget(m_powerLamp, 2, 1, Qt::AlignRight);
    lamps->addWidget(styledLabel(tr("Status"), "panel-label"), 3, 0);
    m_statusLamp = new DHIndicator;
    m_statusLamp->setObjectName(QStringLiteral("statusLamp"));
    lamps->addWidget(m_statusLamp, 3, 1, Qt::AlignRight);
    // The status text spans both grid columns. It wraps within a fixed 50 px height, so long
    // messages are clipped rather than growing the column.
    m_statusText = styledLabel(QString(), "panel-text", "statusText");
    m_statusText->setWordWrap(true);
    m_statusText->setFixedHeight(50);
    m_statusText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lamps->addWidget(m_statusText, 4, 0, 1, 2);
    column->addLayout(lamps);

    // Kept as a member so setModuleInfoView can hide the whole info block in one call.
    m_moduleInfo = new QWidget;
    m_moduleInfo->setObjectName(QStringLiteral("moduleInfo"));
    auto* info = new QGridLayout(m_moduleInfo);
    info->setContentsMargins(25, 0, 25, 0);
    info->addWidget(styledLabel(tr("Module info"), "panel-label"), 0, 0, 1, 2);
    info->addWidget(styledLabel(tr("Serial number:"), "panel-text"), 1, 0);
    m_serialNumber = styledLabel(QString(), "panel-text", "serialNumber");
    info->addWidget(m_serialNumber, 1, 1, Qt::AlignRight);
    info->addWidget(styledLabel(tr("Firmware version:"), "panel-text"), 2, 0);
    m_firmwareRevision = styledLabel(QString(), "panel-text", "firmwareRevision");
    info->addWidget(m_firmwareRevision, 2, 1, Qt::AlignRight);
    column->addWidget(m_moduleInfo);

    m_measurements = new QWidget;
    m_measurements->setObjectName(QStringLiteral("measurements"));
    auto* measurements = new QVBoxLayout(m_measurements);
    measurements->setContentsMargins(25, 0, 25, 0);
    measurements->addWidget(styledLabel(tr("Measurements"), "panel-label"));
    // Adds each row to the measurements layout itself and returns the row so that its visibility
    // can be switched later. These value labels carry no unit label, so the setters append " mA"
    // or " V" to the text.
    const auto measurementRow = [&](const QString& caption, const char* name, QLabel** value) {
        auto* row = new QWidget;
        row->setObjectName(QLatin1String(name) + QStringLiteral("Row"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(styledLabel(caption, "panel-text"));
        *value = styledLabel(QString(), "panel-text", name);
        rowLayout->addWidget(*value, 0, Qt::AlignRight);
        measurements->addWidget(row);
        return row;
    };
    m_moduleCurrentRow = measurementRow(tr("Module current:"), "moduleCurrent", &m_moduleCurrent);
    m_mcuVoltageRow = measurementRow(tr("MCU 3V3 voltage:"), "mcuVoltage", &m_mcuVoltage);
    column->addWidget(m_measurements);
    column->addStretch();
    // The column becomes the layout of the status area that MainView provides.
    statusAreaWidget()->setLayout(column);
}

QWidget* JurelView::createSettingsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(25, 0, 25, 0);
    layout->setSpacing(15);
    const auto fieldRow = [](QHBoxLayout* row, const QString& caption, QWidget* field, const QString& unit) {
        row->addWidget(styledLabel(caption, "label"));
        row->addStretch();
        row->addWidget(field);
        // An empty unit adds no label at all, so the TEC On/Off row ends with its combo box.
        if (!unit.isEmpty())
            row->addWidget(styledLabel(unit, "label"));
    };

    QVBoxLayout* group = nullptr;
    m_pidBlock = block("pidBlock", &group);
    group->addWidget(styledLabel(tr("PID Parameters"), "heading"));
    group->addWidget(styledLabel(tr("Settings"), "label"));
    auto* pidRow = new QWidget;
    lightGrey(pidRow);
    auto* pidLayout = new QHBoxLayout(pidRow);
    m_p = numberField("pField", 1);
    m_i = numberField("iField", 1);
    m_d = numberField("dField", 1);
    const struct
    {
        const char* caption;
        LineEditNumberNG* field;
    } pid[] = {{"P:", m_p}, {"I:", m_i}, {"D:", m_d}};
    // Each field after P gets 20 px of space before its caption, P being found by comparing the
    // field pointer with m_p.
    for (const auto& entry : pid) {
        if (entry.field != m_p)
            pidLayout->addSpacing(20);
        pidLayout->addWidget(styledLabel(QLatin1String(entry.caption), "label"));
        pidLayout->addWidget(entry.field);
    }
    group->addWidget(pidRow);
    layout->addWidget(m_pidBlock);
    connect(m_p, &LineEditNumberNG::valueChanged, this, &JurelView::sigPIDParam_P_Changed);
    connect(m_i, &LineEditNumberNG::valueChanged, this, &JurelView::sigPIDParam_I_Changed);
    connect(m_d, &LineEditNumberNG::valueChanged, this, &JurelView::sigPIDParam_D_Changed);

    m_tecBlock = block("tecBlock", &group);
    group->addWidget(styledLabel(tr("TEC Settings"), "heading"));
    m_tecOnOff = new ComboBox;
    m_tecOnOff->setObjectName(QStringLiteral("tecOnOff"));
    m_tecOnOff->setProperty("type", QStringLiteral("label"));
    // Item index 0 is Off and 1 is On; setTECEnableOnOff relies on this order when it maps bool to
    // index.
    m_tecOnOff->addItems({QStringLiteral("Off"), QStringLiteral("On")});
    auto* onOffRow = new QHBoxLayout;
    fieldRow(onOffRow, tr("TEC On/Off"), m_tecOnOff, QString());
    group->addLayout(onOffRow);
    m_tecChangeLimit = numberField("tecChangeLimit", 2);
    auto* limitRow = new QHBoxLayout;
    fieldRow(limitRow, tr("TEC Temperature change limit"), m_tecChangeLimit, QStringLiteral("\u00B0C/sec"));
    group->addLayout(limitRow);
    layout->addWidget(m_tecBlock);
    // The index reported by activated is forwarded unchanged, so a receiver gets 0 for Off and 1
    // for On.
    connect(m_tecOnOff, &ComboBox::activated, this, &JurelView::sigTECOnOffStateChanged);
    connect(m_tecChangeLimit, &LineEditNumberNG::valueChanged, this, &JurelView::sigTECTempChangeLimitChanged);

    m_pdBlock = block("pdBlock", &group);
    group->addWidget(styledLabel(tr("PD Settings"), "heading"));
    m_pdScale = numberField("pdScale", 1);
    auto* scaleRow = new QHBoxLayout;
    fieldRow(scaleRow, tr("PD output scale"), m_pdScale, tr("%"));
    group->addLayout(scaleRow);
    // Starts idle; setPDAutoScaleState switches its caption between Start and Stop.
    m_autoScale = stateButton(QStringLiteral("Autoscale\nStart"), "autoScaleButton");
    auto* autoScaleRow = new QHBoxLayout;
    autoScaleRow->addStretch();
    autoScaleRow->addWidget(m_autoScale);
    group->addLayout(autoScaleRow);
    layout->addWidget(m_pdBlock);
    layout->addStretch();
    connect(m_pdScale, &LineEditNumberNG::valueChanged, this, &JurelView::sigPDOutputSetpointChanged);
    connect(m_autoScale, &IndicatorButton::toggled, this, &JurelView::sigPDOutputAutoScaleChanged);
    return page;
}

QWidget* JurelView::createViewPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(25, 0, 25, 0);
    layout->addWidget(styledLabel(tr("View"), "heading"));
    const auto checkBox = [&](const char* text, const char* name) {
        auto* box = new QCheckBox(QLatin1String(text));
        box->setObjectName(QLatin1String(name));
        box->setProperty("flat", true);
        layout->addWidget(box);
        return box;
    };
    m_moduleInfoBox = checkBox("Module info", "moduleInfoBox");
    m_moduleCurrentBox = checkBox("Module current", "moduleCurrentBox");
    m_mcuVoltageBox = checkBox("MCU 3V3 voltage", "mcuVoltageBox");
    layout->addSpacing(25);
    layout->addWidget(styledLabel(tr("User text:"), "label"));
    m_userText = new LineEdit;
    m_userText->setObjectName(QStringLiteral("userText"));
    m_userText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_userText->setProperty("flat", true);
    m_userText->setProperty("type", QStringLiteral("label"));
    // Edits leave only through textSaved, which is linked to sigUserAreaChanged below.
    m_userText->enableTimeout(true);
    m_userText->setDarkBackground();
    layout->addWidget(m_userText);
    layout->addStretch();

    // Each checkbox drives two slots in connection order: first the local show or hide, then the
    // outgoing signal. Because the setXView methods call setChecked, a setter call from outside
    // that changes the state also emits the matching sig*ViewChanged.
    connect(m_moduleInfoBox, &QCheckBox::toggled, this, &JurelView::setModuleInfoView);
    connect(m_moduleInfoBox, &QCheckBox::toggled, this, &JurelView::sigModuleInfoViewChanged);
    connect(m_moduleCurrentBox, &QCheckBox::toggled, this, &JurelView::setModuleCurrentView);
    connect(m_moduleCurrentBox, &QCheckBox::toggled, this, &JurelView::sigModuleCurrentViewChanged);
    connect(m_mcuVoltageBox, &QCheckBox::toggled, this, &JurelView::setMCU3V3VoltageView);
    connect(m_mcuVoltageBox, &QCheckBox::toggled, this, &JurelView::sigMCU3V3VoltageViewChanged);
    // setUserAreaText writes the field back from outside.
    connect(m_userText, &LineEdit::textSaved, this, &JurelView::sigUserAreaChanged);

    // The boxes start unchecked, so each call here flips its box and emits toggled. That re-enters
    // the setter, whose setChecked now does nothing, and emits every sig*ViewChanged once with
    // true while the view is being built.
    setModuleInfoView(true);
    setModuleCurrentView(true);
    setMCU3V3VoltageView(true);
    return page;
}

// ---- System kind ------------------------------------------------------------------------------

void JurelView::setAddress(int address)
{
    // The module address is shown as the main header in plain decimal.
    setHeader(QString::number(address));
}

void JurelView::setSystemType(JurelView::tSystemType sType)
{
    // The type is stored before the range check, so an out-of-range value is still kept while the
    // widgets stay as the last valid type left them.
    m_systemType = sType;
    if (int(sType) < 0 || int(sType) > 4)
        return;
    // Casting the enum to int selects the table row, and the range check above keeps this index
    // inside kKinds.
    const KindLayout& kind = kKinds[int(sType)];
    setTinyHeader(tr(kind.header));
    m_powerGroup->setVisible(kind.power);
    m_conversionGroup->setVisible(kind.conversion);
    m_shgTecTitle->setVisible(kind.shgTitle);
    m_fbgTecTitle->setVisible(kind.fbgTitle);
    m_tecGroup->setVisible(kind.tec);
    m_boardTemperatureCaption->setText(tr(kind.boardCaption));
    m_supplyVoltageCaption->setText(tr(kind.supplyCaption));
    m_powerCaption->setText(tr(kind.powerCaption));
    setSettingsPageAccess(kSettingsPage, kind.settings);
    m_pidBlock->setVisible(kind.pid);
    m_tecBlock->setVisible(kind.tecBlock);
    m_pdBlock->setVisible(kind.pd);
    // Whatever the kind, the View page stays reachable and both measurement checkboxes stay
    // visible.
    setSettingsPageAccess(kViewPage, true);
    m_moduleCurrentBox->setVisible(true);
    m_mcuVoltageBox->setVisible(true);
}

// ---- Values -----------------------------------------------------------------------------------

void JurelView::setUserAreaText(QString text)
{
    m_userText->setText(text);
}

void JurelView::setMainboardTemperature(QString text)
{
    m_mainboardTemperature->setText(text);
}

void JurelView::setTECDCDCBoardTemperature(QString text)
{
    m_boardTemperature->setText(text);
}

void JurelView::setAdditionalTemperature(QString text)
{
    m_additionalTemperature->setText(text);
}

void JurelView::setAdditionalTemperatureVisible(bool visible)
{
    m_additionalTemperatureRow->setVisible(visible);
}

void JurelView::setTECActualTemperature(QString text)
{
    m_tecTemperature->setText(text);
}

void JurelView::setInputPower(QString text)
{
    m_inputPower->setText(text);
}

void JurelView::setOutputPower(QString text)
{
    m_outputPower->setText(text);
}

void JurelView::set12VInputVoltage(QString text)
{
    m_inputVoltage->setText(text);
}

void JurelView::setTECDCDCInputVoltage(QString text)
{
    m_supplyVoltage->setText(text);
}

void JurelView::set12VTECInputCurrent(QString text)
{
    // The measurement row has no unit label, so the unit is added to the text itself; "120" shows
    // as "120 mA".
    m_moduleCurrent->setText(text + QStringLiteral(" mA"));
}

void JurelView::setRFAmpModulePowerValue(QString text)
{
    m_power->setText(text);
}

void JurelView::set3V3MCUVoltage(QString text)
{
    // As with the module current, the unit is added to the text: "3.30" shows as "3.30 V".
    m_mcuVoltage->setText(text + QStringLiteral(" V"));
}

void JurelView::setSHGConvEfficiency(QString text)
{
    m_efficiency->setText(text);
}

void JurelView::setCabinetTemperature(QString)
{
}

void JurelView::setRFGainVoltage(double)
{
}

void JurelView::setTECSetpointTemperature(double value)
{
    // The setter writes the field from the device side; the connection made in createControlPage
    // links its valueChanged to sigTECTempSetpointChanged.
    m_tecSetpoint->setValue(value);
}

void JurelView::setTEC_P_Setpoint(double value)
{
    m_p->setValue(value);
}

void JurelView::setTEC_I_Setpoint(double value)
{
    m_i->setValue(value);
}

void JurelView::setTEC_D_Setpoint(double value)
{
    m_d->setValue(value);
}

void JurelView::setPDScaleSetpoint(double value)
{
    m_pdScale->setValue(value);
}

void JurelView::setTECChangeLimitSetpoint(double value)
{
    m_tecChangeLimit->setValue(value);
}

void JurelView::setTECEnableOnOff(bool on)
{
    // blockSignals returns the previous state, which is restored afterwards, so an outer block
    // stays in force and the index change sends nothing during the update.
    const bool blocked = m_tecOnOff->blockSignals(true);
    m_tecOnOff->setCurrentIndex(on ? 1 : 0);
    m_tecOnOff->blockSignals(blocked);
}

// ---- Button states ----------------------------------------------------------------------------

void JurelView::setPDAutoScaleState(int state)
{
    // States 1 and 2 mean running and anything else idle. State 2 gives "Autoscale\nStop" with the
    // lamp lit and blinking at 500; state 1 gives the same look held steady. The button stays
    // enabled in every state.
    const bool running = state == 1 || state == 2;
    showButton(m_autoScale, running ? QStringLiteral("Autoscale\nStop") : QStringLiteral("Autoscale\nStart"),
               running, state == 2 ? 500 : 0, true);
}

void JurelView::setSHGConvAutoTuneState(int state)
{
    const QString fullStart = QStringLiteral("Full scan\nStart"), fullStop = QStringLiteral("Full scan\nStop");
    const QString fineStart = QStringLiteral("Fine scan\nStart"), fineStop = QStringLiteral("Fine scan\nStop");
    // States 1 and 3 run the wide scan and disable the narrow button, and 3 also blinks the wide
    // lamp at 500. States 2 and 4 do the reverse, with 4 blinking the narrow lamp at 250. Any
    // other value shows both buttons idle and enabled.
    switch (state) {
    case 1:
    case 3:
        showButton(m_wideTune, fullStop, true, state == 3 ? 500 : 0, true);
        showButton(m_narrowTune, fineStart, false, 0, false);
        break;
    case 2:
    case 4:
        showButton(m_wideTune, fullStart, false, 0, false);
        showButton(m_narrowTune, fineStop, true, state == 4 ? 250 : 0, true);
        break;
    default:
        showButton(m_wideTune, fullStart, false, 0, true);
        showButton(m_narrowTune, fineStart, false, 0, true);
        break;
    }
}

// ---- Status column ----------------------------------------------------------------------------

void JurelView::setPowerLed(DHIndicator::Color color, int blinkFreq)
{
    showLamp(m_powerLamp, color, blinkFreq);
}

// The single-argument form turns blinking off by passing a blink frequency of zero.
void JurelView::setPowerLed(DHIndicator::Color color)
{
    showLamp(m_powerLamp, color, 0);
}

void JurelView::setStatusLed(DHIndicator::Color color, int blinkFreq)
{
    showLamp(m_statusLamp, color, blinkFreq);
}

void JurelView::setStatusLed(DHIndicator::Color color)
{
    // As with setPowerLed, the single-argument form gives a steady lamp.
    showLamp(m_statusLamp, color, 0);
}

void JurelView::setStatusText(QString text)
{
    m_statusText->setText(text);
}

void JurelView::setSerialNumber(QString text)
{
    m_serialNumber->setText(text);
}

void JurelView::setFirmwareRevision(QString text)
{
    m_firmwareRevision->setText(text);
}

void JurelView::setModuleInfoView(bool view)
{
    m_moduleInfo->setVisible(view);
    // setChecked emits toggled only when the state changes, so the re-entry through the connected
    // slot stops after one round.
    m_moduleInfoBox->setChecked(view);
}

void JurelView::setModuleCurrentView(bool view)
{
    m_moduleCurrentRow->setVisible(view);
    m_moduleCurrentBox->setChecked(view);
    // Must run after setChecked, because updateMeasurementsBlock reads the checkbox state, not the
    // row visibility.
    updateMeasurementsBlock();
}

void JurelView::setMCU3V3VoltageView(bool view)
{
    m_mcuVoltageRow->setVisible(view);
    m_mcuVoltageBox->setChecked(view);
    updateMeasurementsBlock();
}

void JurelView::updateMeasurementsBlock()
{
    // Hides the whole Measurements block, heading included, when both rows are switched off, so
    // the heading never shows with no rows under it.
    m_measurements->setVisible(m_moduleCurrentBox->isChecked() || m_mcuVoltageBox->isChecked());
}
