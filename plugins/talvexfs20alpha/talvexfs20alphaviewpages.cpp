// The RI-20 Alpha panel's "Pulse stretcher" and "Synchronisation" tabs, its status column and
// its "View" page.
#include "talvexfs20alphaview.h"

#include "button.h"
#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"
#include "containerwidget.h"
#include "indicatorbutton.h"
#include "lineedit.h"
#include "lineeditnumber.h"
#include "pagewidgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const char* const kAxisNames[] = {"D2", "D3", "D4", "WL"};

Button* smallButton(const QString& text, const char* name)
{
    auto* button = new Button(text);
    button->setObjectName(QLatin1String(name));
    button->setSize(Button::Small);
    button->setColor(Button::DarkGrey);
    return button;
}

QLabel* panelText(const QString& text)
{
    return PageWidgets::typedLabel(text, "panel-text");
}

} // namespace

// ---- Pulse stretcher tab ----------------------------------------------------------------------

QWidget* TalvexFS20AlphaView::createStretcherTab()
{
    const QString titles[AxisCount] = {tr("Dispersion β2"), tr("Dispersion β3"), tr("Dispersion β4"),
                                       tr("Wavelength offset")};
    const char* const valueSignals[AxisCount] = {SIGNAL(stretcher_D2_ValueChanged(double)),
                                                 SIGNAL(stretcher_D3_ValueChanged(double)),
                                                 SIGNAL(stretcher_D4_ValueChanged(double)),
                                                 SIGNAL(stretcher_WL_ValueChanged(double))};
    const char* const deltaSignals[AxisCount] = {SIGNAL(stretcher_D2_DeltaChanged(double)),
                                                 SIGNAL(stretcher_D3_DeltaChanged(double)),
                                                 SIGNAL(stretcher_D4_DeltaChanged(double)),
                                                 SIGNAL(stretcher_WL_DeltaChanged(double))};
    const char* const addSignals[AxisCount] = {SIGNAL(stretcher_D2_AddClicked()), SIGNAL(stretcher_D3_AddClicked()),
                                               SIGNAL(stretcher_D4_AddClicked()), SIGNAL(stretcher_WL_AddClicked())};
    const char* const subSignals[AxisCount] = {SIGNAL(stretcher_D2_SubClicked()), SIGNAL(stretcher_D3_SubClicked()),
                                               SIGNAL(stretcher_D4_SubClicked()), SIGNAL(stretcher_WL_SubClicked())};

    auto* values = new QWidget();
    auto* valuesGrid = new QGridLayout(values);
    valuesGrid->setContentsMargins(0, 0, 0, 25);
    for (int axis = 0; axis < AxisCount; ++axis) {
        const QString name = QLatin1String(kAxisNames[axis]);
        auto* slider = new ComboSlider(25, this);
        slider->setObjectName(QStringLiteral("stretcher%1Slider").arg(name));
        auto* scale = new ComboSliderScale(titles[axis], slider);
        auto* unit = new ComboSliderUnit(tr(""), -100, 100, 1);
        unit->setScaleType(ScaleSlider::Linear);
        scale->addUnit(unit);
        slider->addScale(scale);
        stretcherSlider[axis] = slider;

        auto* up = new Button();
        up->setObjectName(QStringLiteral("stretcher%1AddButton").arg(name));
        up->setSize(Button::Fat46x38);
        up->setProperty("style", QStringLiteral("biguparrow"));
        connect(up, SIGNAL(pressed()), this, addSignals[axis]);
        auto* down = new Button();
        down->setObjectName(QStringLiteral("stretcher%1SubButton").arg(name));
        down->setSize(Button::Fat46x38);
        down->setProperty("style", QStringLiteral("bigdnarrow"));
        connect(down, SIGNAL(pressed()), this, subSignals[axis]);

        auto* stepCaption = PageWidgets::typedLabel(QStringLiteral("Step"), "label");
        stepCaption->setMaximumWidth(40);
        auto* step = new LineEditNumber();
        step->setObjectName(QStringLiteral("stretcher%1Step").arg(name));
        step->setProperty("flat", true);
        step->setProperty("type", QStringLiteral("label"));
        step->setMaximumWidth(40);
        step->setNumber(0.1, 1, false);
        connect(step, SIGNAL(numberChanged(double)), this, deltaSignals[axis]);
        stretcherStep[axis] = step;

        auto* arrows = new QVBoxLayout();
        arrows->setContentsMargins(0, 0, 0, 0);
        arrows->addWidget(up);
        arrows->addWidget(down);
        auto* stepRow = new QHBoxLayout();
        stepRow->setContentsMargins(0, 0, 0, 0);
        stepRow->addWidget(stepCaption, 0, Qt::AlignRight);
        stepRow->addWidget(step);
        stepRow->addLayout(arrows);
        auto* box = new ContainerWidget();
        box->setObjectName(QStringLiteral("stretcher%1Box").arg(name));
        box->setDarkBackground(true);
        auto* boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 25, 0);
        boxLayout->addWidget(slider);
        boxLayout->addLayout(stepRow);
        connect(slider, SIGNAL(valueChanged(double)), this, valueSignals[axis]);
        stretcherBox[axis] = box;
        stretcherLocked.append(box);
        valuesGrid->addWidget(box, axis, 0);
    }
    auto* setAll = new Button(tr("Set all"));
    setAll->setObjectName(QStringLiteral("setAllButton"));
    setAll->setSize(Button::Normal);
    setAll->setProperty("style", QStringLiteral("fat"));
    connect(setAll, SIGNAL(pressed()), this, SIGNAL(setAllValuesClicked()));
    stretcherLocked.append(setAll);
    valuesGrid->addWidget(setAll, AxisCount, 0, Qt::AlignRight);
    auto* valuesColumn = new QWidget();
    valuesColumn->setObjectName(QStringLiteral("stretcherValuesColumn"));
    auto* valuesLayout = new QVBoxLayout(valuesColumn);
    valuesLayout->addWidget(values);
    valuesLayout->addStretch(1);

    auto* profiles = new QWidget();
    auto* profilesGrid = new QGridLayout(profiles);
    profilesGrid->setContentsMargins(0, 0, 0, 25);
    const struct
    {
        int row;
        const char* caption;
        const char* prefix;
        const char* name;
        const char* signal[3];
    } rows[] = {
        {0, "Recall factory settings", "F", "recallFactory",
         {SIGNAL(recallFactory1Clicked()), SIGNAL(recallFactory2Clicked()), SIGNAL(recallFactory3Clicked())}},
        {3, "Recall user settings", "U", "recallUser",
         {SIGNAL(recallUser1Clicked()), SIGNAL(recallUser2Clicked()), SIGNAL(recallUser3Clicked())}},
        {6, "Save user settings", "U", "saveUser",
         {SIGNAL(saveUser1Clicked()), SIGNAL(saveUser2Clicked()), SIGNAL(saveUser3Clicked())}},
    };
    for (const auto& row : rows) {
        profilesGrid->addWidget(PageWidgets::typedLabel(tr(row.caption), "label"), row.row, 0, 1, 3, Qt::AlignCenter);
        for (int n = 0; n < 3; ++n) {
            auto* button = new Button(tr("%1%2").arg(QLatin1String(row.prefix)).arg(n + 1));
            button->setObjectName(QStringLiteral("%1%2Button").arg(QLatin1String(row.name)).arg(n + 1));
            button->setSize(Button::Square40);
            button->setColor(Button::DarkGrey);
            connect(button, SIGNAL(clicked()), this, row.signal[n]);
            stretcherLocked.append(button);
            profilesGrid->addWidget(button, row.row + 1, n, Qt::AlignCenter);
        }
    }
    profilesGrid->addItem(new QSpacerItem(10, 20), 5, 0, 1, 3);
    profilesGrid->addItem(new QSpacerItem(10, 20), 8, 0, 1, 3);
    autoCalibrationBox = new QWidget();
    autoCalibrationBox->setObjectName(QStringLiteral("autoCalibrationBox"));
    auto* calibration = new QVBoxLayout(autoCalibrationBox);
    calibration->setContentsMargins(0, 0, 0, 0);
    calibration->addWidget(PageWidgets::typedLabel(tr("Auto Calibration"), "label"));
    autoCalibrationButton = new IndicatorButton(tr("ON / OFF"), IndicatorButton::Left, this);
    autoCalibrationButton->setObjectName(QStringLiteral("autoCalibrationButton"));
    autoCalibrationButton->setButtonSize(Button::Fat65x40);
    autoCalibrationButton->setButtonSize(85, 40);
    autoCalibrationButton->setButtonColor(Button::DarkGrey);
    autoCalibrationButton->setColors(Indicator::Green, Indicator::Grey);
    connect(autoCalibrationButton, SIGNAL(toggled(bool)), this, SLOT(autoCalibrationButtonClicked(bool)));
    calibration->addWidget(autoCalibrationButton);
    autoCalibrationBox->hide();
    profilesGrid->addWidget(autoCalibrationBox, 9, 0, 1, 3, Qt::AlignCenter);
    auto* profilesColumn = new QWidget();
    profilesColumn->setObjectName(QStringLiteral("stretcherProfilesColumn"));
    auto* profilesLayout = new QVBoxLayout(profilesColumn);
    profilesLayout->addWidget(profiles);
    profilesLayout->addStretch(1);

    auto* tab = new QWidget();
    tab->setObjectName(QStringLiteral("pulseStretcherTab"));
    auto* grid = new QGridLayout(tab);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(valuesColumn, 0, 0);
    grid->addWidget(profilesColumn, 0, 1);
    return tab;
}

// ---- Synchronisation tab ----------------------------------------------------------------------

QWidget* TalvexFS20AlphaView::createSynchronisationTab()
{
    const auto delaySlider = [this](const char* name, const QString& title, double max, ComboSliderUnit** unit,
                                    const char* signal) {
        ComboSlider* slider = PageWidgets::settingSlider(this, title, tr("ps"), 0, max, 0, unit);
        slider->setObjectName(QLatin1String(name));
        (*unit)->setScaleType(ScaleSlider::Stepped);
        slider->updateSlider();
        connect(slider, SIGNAL(valueChanged(double)), this, signal);
        return slider;
    };
    nimDelay1Slider = delaySlider("nimDelay1Slider", tr("NIM output 1 delay"), 9220, &nimDelay1Unit,
                                  SIGNAL(nimDelay1Changed(double)));
    nimDelay2Slider = delaySlider("nimDelay2Slider", tr("NIM output 2 delay"), 9220, &nimDelay2Unit,
                                  SIGNAL(nimDelay2Changed(double)));
    syncDelaySlider = delaySlider("syncDelaySlider", tr("Sync output delay"), 63750, &syncDelayUnit,
                                  SIGNAL(syncDelayChanged(double)));
    auto* tab = new QWidget();
    tab->setObjectName(QStringLiteral("synchronisationTab"));
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(nimDelay1Slider);
    layout->addWidget(nimDelay2Slider);
    layout->addWidget(syncDelaySlider);
    layout->addStretch(2);
    return tab;
}

// ---- Status column ----------------------------------------------------------------------------

void TalvexFS20AlphaView::createStatusColumn()
{
    interlockResetButton = smallButton(tr("RESET"), "interlockResetButton");
    connect(interlockResetButton, SIGNAL(clicked()), this, SIGNAL(interlockResetClicked()));
    interlockIndicator = new Indicator();
    interlockIndicator->setObjectName(QStringLiteral("interlockIndicator"));
    safeModeResetButton = smallButton(tr("RESET"), "safeModeResetButton");
    connect(safeModeResetButton, SIGNAL(clicked()), this, SIGNAL(safeModeResetClicked()));
    connect(safeModeResetButton, SIGNAL(clicked()), this, SLOT(safeModeShowResetPopup()));
    statusIndicator = new Indicator();
    statusIndicator->setObjectName(QStringLiteral("statusIndicator"));
    statusText = panelText(QString());
    statusText->setObjectName(QStringLiteral("statusText"));
    statusText->setWordWrap(true);
    statusText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    statusText->setFixedHeight(50);

    // The pulse stretcher's block: lamps, reset, message, the two prompts, actual values.
    pulseStretcherReadyIndicator = new Indicator();
    pulseStretcherReadyIndicator->setObjectName(QStringLiteral("pulseStretcherReadyIndicator"));
    pulseStretcherErrorIndicator = new Indicator();
    pulseStretcherErrorIndicator->setObjectName(QStringLiteral("pulseStretcherErrorIndicator"));
    pulseStretcherResetButton = smallButton(tr("RESET"), "pulseStretcherResetButton");
    connect(pulseStretcherResetButton, SIGNAL(clicked()), this, SIGNAL(pulseStretcherResetClicked()));
    pulseStretcherText = panelText(QString());
    pulseStretcherText->setObjectName(QStringLiteral("pulseStretcherText"));
    pulseStretcherText->setWordWrap(true);
    pulseStretcherText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    pulseStretcherText->hide();
    const auto prompt = [this](const char* name, const char* buttonName, const QString& message,
                               const char* signal) {
        auto* box = new QWidget();
        box->setObjectName(QLatin1String(name));
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(0, 0, 0, 25);
        grid->setColumnStretch(1, 1);
        Button* ok = smallButton(tr("OK"), buttonName);
        connect(ok, SIGNAL(clicked()), this, signal);
        grid->addWidget(ok, 0, 0, Qt::AlignLeft);
        grid->addWidget(panelText(message), 0, 1, Qt::AlignLeft);
        box->hide();
        return box;
    };
    invalidProfileBox = prompt("invalidProfileBox", "invalidProfileResetButton",
                               tr("** Invalid profile applied **\n\rClick to restore previous"),
                               SIGNAL(pulseStretcherInvalidProfileResetClicked()));
    setpointUnreachableBox = prompt("setpointUnreachableBox", "setpointUnreachableResetButton",
                                    tr("** Setpoint unreachable **\n\rClick to restore previous"),
                                    SIGNAL(pulseStretcherSetpointUnreachableResetClicked()));
    auto* actual = new QGridLayout();
    actual->setContentsMargins(0, 0, 0, 0);
    actual->setColumnStretch(0, 1);
    const QString actualCaptions[AxisCount] = {tr("Actual dispersion β2:"), tr("Actual dispersion β3:"),
                                               tr("Actual dispersion β4:"), tr("Actual wavelength offset γ:")};
    for (int axis = 0; axis < AxisCount; ++axis) {
        actualLabel[axis] = panelText(QStringLiteral("0.0"));
        actualLabel[axis]->setObjectName(QStringLiteral("actual%1Label").arg(QLatin1String(kAxisNames[axis])));
        actual->addWidget(panelText(actualCaptions[axis]), axis, 0, Qt::AlignLeft);
        actual->addWidget(actualLabel[axis], axis, 1);
    }
    auto* stretcher = new QWidget();
    stretcher->setObjectName(QStringLiteral("pulseStretcherBox"));
    auto* stretcherGrid = new QGridLayout(stretcher);
    stretcherGrid->setContentsMargins(0, 0, 0, 0);
    stretcherGrid->setColumnStretch(0, 1);
    stretcherGrid->addWidget(PageWidgets::typedLabel(tr("Pulse stretcher"), "panel-label"), 1, 0);
    stretcherGrid->addWidget(panelText(tr("Ready")), 1, 1);
    stretcherGrid->addWidget(pulseStretcherReadyIndicator, 1, 2, Qt::AlignRight);
    stretcherGrid->addWidget(pulseStretcherResetButton, 2, 0, 2, 1, Qt::AlignLeft | Qt::AlignBottom);
    stretcherGrid->addWidget(panelText(tr("Error")), 2, 1);
    stretcherGrid->addWidget(pulseStretcherErrorIndicator, 2, 2, Qt::AlignRight);
    stretcherGrid->addWidget(pulseStretcherText, 4, 0, 1, 2);
    stretcherGrid->addWidget(invalidProfileBox, 5, 0, 1, 2);
    stretcherGrid->addWidget(setpointUnreachableBox, 6, 0, 1, 2);
    stretcherGrid->addLayout(actual, 7, 0, 1, 3);

    auto* status = new QGridLayout();
    status->setContentsMargins(25, 0, 25, 25);
    status->setVerticalSpacing(10);
    status->setColumnStretch(0, 1);
    status->addWidget(PageWidgets::typedLabel(tr("Interlock"), "panel-label"), 0, 0);
    status->addWidget(interlockResetButton, 0, 1, Qt::AlignRight);
    status->addWidget(interlockIndicator, 0, 2, Qt::AlignRight);
    status->setRowMinimumHeight(0, interlockResetButton->height());
    status->addWidget(PageWidgets::typedLabel(tr("Status"), "panel-label"), 1, 0);
    status->addWidget(safeModeResetButton, 1, 1, Qt::AlignRight);
    status->addWidget(statusIndicator, 1, 2, Qt::AlignRight);
    status->addWidget(statusText, 2, 0, 1, 3);
    status->addWidget(stretcher, 3, 0, 1, 3);

    // System information.
    systemInfoBox = new QWidget();
    systemInfoBox->setObjectName(QStringLiteral("systemInfoBox"));
    auto* info = new QVBoxLayout(systemInfoBox);
    info->setContentsMargins(25, 0, 25, 25);
    info->setSpacing(5);
    info->addWidget(PageWidgets::typedLabel(tr("System info"), "panel-label"));
    serialNumberLabel = panelText(QString());
    serialNumberLabel->setObjectName(QStringLiteral("serialNumberLabel"));
    firmwareVersionLabel = panelText(QString());
    firmwareVersionLabel->setObjectName(QStringLiteral("firmwareVersionLabel"));
    stretcherFwCaption = panelText(tr("Stretcher FW version:"));
    stretcherFwCaption->setObjectName(QStringLiteral("stretcherFwCaption"));
    stretcherFwVersionLabel = panelText(QString());
    stretcherFwVersionLabel->setObjectName(QStringLiteral("stretcherFwVersionLabel"));
    const struct
    {
        QLabel* caption;
        QLabel* value;
    } infoRows[] = {{panelText(tr("Serial number:")), serialNumberLabel},
                    {panelText(tr("Firmware version:")), firmwareVersionLabel},
                    {stretcherFwCaption, stretcherFwVersionLabel}};
    for (const auto& row : infoRows) {
        auto* line = new QHBoxLayout();
        line->addWidget(row.caption);
        line->addWidget(row.value, 0, Qt::AlignRight);
        info->addLayout(line);
    }

    // Measurements.
    const QString captions[MeasurementCount] = {
        tr("Booster 1 pump current:"), tr("Booster 2 pump current:"), tr("Amplifier output power:"),
        tr("System output power:"),    tr("Peak output power:"),      tr("Pump 1 temperature:"),
        tr("Pump 2 temperature:"),     tr("Modulator temperature:"),  tr("Cage humidity:"),
        tr("Housing humidity:")};
    const char* const names[MeasurementCount] = {"booster1PumpCurrent", "booster2PumpCurrent", "amplifierOutputPower",
                                                 "systemOutputPower",   "peakOutputPower",     "pump1Temperature",
                                                 "pump2Temperature",    "modulatorTemperature", "cageHumidity",
                                                 "housingHumidity"};
    measurementsBox = new QWidget();
    measurementsBox->setObjectName(QStringLiteral("measurementsBox"));
    auto* measurements = new QVBoxLayout(measurementsBox);
    measurements->setContentsMargins(25, 0, 25, 25);
    measurements->addWidget(PageWidgets::typedLabel(tr("Measurements"), "panel-label"));
    for (int m = 0; m < MeasurementCount; ++m) {
        auto* row = new QWidget();
        row->setObjectName(QLatin1String(names[m]) + QStringLiteral("Row"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(panelText(captions[m]));
        line->addStretch();
        measurementLabel[m] = panelText(QString());
        measurementLabel[m]->setObjectName(QLatin1String(names[m]) + QStringLiteral("Label"));
        line->addWidget(measurementLabel[m]);
        measurementRow[m] = row;
        measurements->addWidget(row);
    }
    for (Measurement m : {AmplifierOutputPower, ModulatorTemperature, CageHumidity, HousingHumidity})
        measurementRow[m]->hide();

    auto* column = new QVBoxLayout(statusAreaWidget());
    column->setContentsMargins(0, 0, 0, 0);
    column->addSpacing(100);
    column->addLayout(status);
    column->addWidget(systemInfoBox);
    column->addWidget(measurementsBox);
    column->addStretch();
}

// ---- View page --------------------------------------------------------------------------------

QWidget* TalvexFS20AlphaView::createViewPage()
{
    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(25, 0, 25, 0);
    layout->setSpacing(15);
    layout->addWidget(PageWidgets::typedLabel(tr("View"), "heading"));
    systemInfoCheckBox = new QCheckBox(QStringLiteral("System info"));
    systemInfoCheckBox->setObjectName(QStringLiteral("systemInfoCheckBox"));
    systemInfoCheckBox->setProperty("flat", true);
    connect(systemInfoCheckBox, SIGNAL(toggled(bool)), this, SLOT(setSystemInfoView(bool)));
    connect(systemInfoCheckBox, SIGNAL(toggled(bool)), this, SIGNAL(systemInfoViewChanged(bool)));
    layout->addWidget(systemInfoCheckBox);
    const struct
    {
        const char* text;
        const char* name;
        const char* slot;
        const char* signal;
    } boxes[MeasurementCount] = {
        {"Booster 1 pump current", "booster1PumpCurrentCheckBox", SLOT(setBooster1PumpCurrentView(bool)),
         SIGNAL(booster1PumpCurrentViewChanged(bool))},
        {"Booster 2 pump current", "booster2PumpCurrentCheckBox", SLOT(setBooster2PumpCurrentView(bool)),
         SIGNAL(booster2PumpCurrentViewChanged(bool))},
        {"Amplifier output power", "amplifierOutputPowerCheckBox", SLOT(setAmplifierOutputPowerView(bool)),
         SIGNAL(amplifierOutputPowerViewChanged(bool))},
        {"System output power", "systemOutputPowerCheckBox", SLOT(setSystemOutputPowerView(bool)),
         SIGNAL(systemOutputPowerViewChanged(bool))},
        {"Peak output power", "peakOutputPowerCheckBox", SLOT(setPeakOutputPowerView(bool)),
         SIGNAL(peakOutputPowerViewChanged(bool))},
        {"Pump 1 temperature", "pump1TemperatureCheckBox", SLOT(setPump1TemperatureView(bool)),
         SIGNAL(pump1TemperatureViewChanged(bool))},
        {"Pump 2 temperature", "pump2TemperatureCheckBox", SLOT(setPump2TemperatureView(bool)),
         SIGNAL(pump2TemperatureViewChanged(bool))},
        {"Modulator temperature", "modulatorTemperatureCheckBox", SLOT(setModulatorTemperatureView(bool)),
         SIGNAL(modulatorTemperatureViewChanged(bool))},
        {"Cage humidity", "cageHumidityCheckBox", SLOT(setCageHumidityView(bool)),
         SIGNAL(cageHumidityViewChanged(bool))},
        {"Housing humidity", "housingHumidityCheckBox", SLOT(setHousingHumidityView(bool)),
         SIGNAL(housingHumidityViewChanged(bool))},
    };
    for (int m = 0; m < MeasurementCount; ++m) {
        auto* box = new QCheckBox(QLatin1String(boxes[m].text));
        box->setObjectName(QLatin1String(boxes[m].name));
        box->setProperty("flat", true);
        connect(box, SIGNAL(toggled(bool)), this, boxes[m].slot);
        connect(box, SIGNAL(toggled(bool)), this, boxes[m].signal);
        measurementCheckBox[m] = box;
        layout->addWidget(box);
    }
    for (Measurement m : {AmplifierOutputPower, ModulatorTemperature, CageHumidity, HousingHumidity})
        measurementCheckBox[m]->hide();
    layout->addSpacing(25);
    layout->addWidget(PageWidgets::typedLabel(tr("User text:"), "label"));
    userTextEdit = new LineEdit();
    userTextEdit->setObjectName(QStringLiteral("userTextEdit"));
    userTextEdit->setProperty("flat", true);
    userTextEdit->setProperty("type", QStringLiteral("label"));
    userTextEdit->setDarkBackground();
    userTextEdit->enableTimeout(true);
    userTextEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(userTextEdit, SIGNAL(textSaved(QString)), this, SIGNAL(userAreaChanged(QString)));
    layout->addWidget(userTextEdit);
    layout->addStretch();
    return PageWidgets::whiteScrollPage(layout);
}
