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
#include "stretchersettingsbutton.h"
#include "stretchersettingsbuttonsgroup.h"
#include "stretchersettingsbuttonslayout.h"
#include "synchronisationtab.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// In Axis order. Object names are built from these entries: axis WL gives "stretcherWLSlider" and
// "actualWLLabel".
const char* const kAxisNames[] = {"D2", "D3", "D4", "WL"};
// In the status column's measurement order, matching the captions in createStatusColumn. Each
// entry gives a row and a value name, for example "cageHumidityRow" and "cageHumidityLabel".
const char* const kMeasurementNames[] = {"booster1PumpCurrent", "booster2PumpCurrent", "amplifierOutputPower",
                                         "systemOutputPower",   "peakOutputPower",     "pump1Temperature",
                                         "pump2Temperature",    "modulatorTemperature", "cageHumidity",
                                         "housingHumidity"};

// A label typed "panel-text" for the status column's captions and values.
QLabel* panelText(const QString& text)
{
    return PageWidgets::typedLabel(text, "panel-text");
}

} // namespace

// ---- Pulse stretcher tab ----------------------------------------------------------------------

QWidget* TalvexFS20AlphaView::createStretcherTab()
{
    // In Axis order, so titles[axis] heads the row built for that axis.
    const QString titles[AxisCount] = {tr("Dispersion β2"), tr("Dispersion β3"), tr("Dispersion β4"),
                                       tr("Wavelength offset")};
    // SIGNAL strings in the order connectTo takes them: value, step, add, subtract. Row D3 thus
    // gets the stretcher_D3_* signals.
    const char* const relays[AxisCount][4] = {
        {SIGNAL(stretcher_D2_ValueChanged(double)), SIGNAL(stretcher_D2_DeltaChanged(double)),
         SIGNAL(stretcher_D2_AddClicked()), SIGNAL(stretcher_D2_SubClicked())},
        {SIGNAL(stretcher_D3_ValueChanged(double)), SIGNAL(stretcher_D3_DeltaChanged(double)),
         SIGNAL(stretcher_D3_AddClicked()), SIGNAL(stretcher_D3_SubClicked())},
        {SIGNAL(stretcher_D4_ValueChanged(double)), SIGNAL(stretcher_D4_DeltaChanged(double)),
         SIGNAL(stretcher_D4_AddClicked()), SIGNAL(stretcher_D4_SubClicked())},
        {SIGNAL(stretcher_WL_ValueChanged(double)), SIGNAL(stretcher_WL_DeltaChanged(double)),
         SIGNAL(stretcher_WL_AddClicked()), SIGNAL(stretcher_WL_SubClicked())}};

    auto* values = new QWidget();
    auto* valuesGrid = new QGridLayout(values);
    valuesGrid->setContentsMargins(0, 0, 0, 25);
    // Each row is built before it is connected or named, because connectTo and setObjectName need
    // its widgets to exist.
    for (int axis = 0; axis < AxisCount; ++axis) {
        const QString name = QLatin1String(kAxisNames[axis]);
        TPSRDispersionControls& row = stretcherRows[axis];
        row.build(this, titles[axis]);
        row.connectTo(this, relays[axis][0], relays[axis][1], relays[axis][2], relays[axis][3]);
        // For axis D4 this gives "stretcherD4Box", and the lines below give "stretcherD4Slider",
        // "stretcherD4AddButton", "stretcherD4SubButton" and "stretcherD4Step".
        row.container->setObjectName(QStringLiteral("stretcher%1Box").arg(name));
        row.slider->setObjectName(QStringLiteral("stretcher%1Slider").arg(name));
        row.upButton->setObjectName(QStringLiteral("stretcher%1AddButton").arg(name));
        row.downButton->setObjectName(QStringLiteral("stretcher%1SubButton").arg(name));
        row.stepEdit->setObjectName(QStringLiteral("stretcher%1Step").arg(name));
        valuesGrid->addWidget(row.container, axis, 0);
    }
    setAllButton = new Button(tr("Set all"));
    setAllButton->setObjectName(QStringLiteral("setAllButton"));
    setAllButton->setSize(Button::Normal);
    setAllButton->setProperty("style", QStringLiteral("fat"));
    // Bound to pressed rather than clicked, so the request goes out when the button goes down.
    connect(setAllButton, SIGNAL(pressed()), this, SIGNAL(setAllValuesClicked()));
    // Grid row AxisCount (4) is the first row below the four axis rows, aligned right.
    valuesGrid->addWidget(setAllButton, AxisCount, 0, Qt::AlignRight);
    auto* valuesColumn = new QWidget();
    valuesColumn->setObjectName(QStringLiteral("stretcherValuesColumn"));
    auto* valuesLayout = new QVBoxLayout(valuesColumn);
    valuesLayout->addWidget(values);
    // The stretch keeps the rows at the top of a taller column.
    valuesLayout->addStretch(1);

    // Three slots each: F1-F3 recalled, U1-U3 recalled and saved.
    profileButtons = new StretcherSettingsButtonsLayout();
    profileButtons->setContentsMargins(0, 0, 0, 25);
    // Each group holds a title, a button prefix, an object-name stem and three member-pointer
    // signals. The loop binds these with typed connections instead of SIGNAL strings.
    const struct
    {
        const char* title;
        const char* prefix;
        const char* name;
        void (TalvexFS20AlphaView::*relays[3])();
    } groups[] = {
        {"Recall factory settings", "F", "recallFactory",
         {&TalvexFS20AlphaView::recallFactory1Clicked, &TalvexFS20AlphaView::recallFactory2Clicked,
          &TalvexFS20AlphaView::recallFactory3Clicked}},
        {"Recall user settings", "U", "recallUser",
         {&TalvexFS20AlphaView::recallUser1Clicked, &TalvexFS20AlphaView::recallUser2Clicked,
          &TalvexFS20AlphaView::recallUser3Clicked}},
        {"Save user settings", "U", "saveUser",
         {&TalvexFS20AlphaView::saveUser1Clicked, &TalvexFS20AlphaView::saveUser2Clicked,
          &TalvexFS20AlphaView::saveUser3Clicked}},
    };
    for (const auto& g : groups) {
        StretcherSettingsButtonsGroup* group =
            profileButtons->addGroup(tr(g.title), QLatin1String(g.prefix))->addButtons(3, true);
        for (int n = 0; n < 3; ++n) {
            StretcherSettingsButton* button = group->button(n);
            // n is 0-based, so the third button of "saveUser" is named "saveUser3Button".
            button->setObjectName(QStringLiteral("%1%2Button").arg(QLatin1String(g.name)).arg(n + 1));
            // Button n of each group emits its group's n-th signal.
            connect(button, &Button::clicked, this, g.relays[n]);
        }
    }
    // Called after every group has been added, so the layout places all three groups.
    profileButtons->arrange();
    autoCalibrationBox = new QWidget();
    autoCalibrationBox->setObjectName(QStringLiteral("autoCalibrationBox"));
    auto* calibration = new QVBoxLayout(autoCalibrationBox);
    calibration->setContentsMargins(0, 0, 0, 0);
    calibration->addWidget(PageWidgets::typedLabel(tr("Auto Calibration"), "label"));
    // autoCalibrationButton's toggled signal reaches the view through the
    // autoCalibrationButtonClicked relay.
    autoCalibrationButton = new IndicatorButton(tr("ON / OFF"), IndicatorButton::Left, this);
    autoCalibrationButton->setObjectName(QStringLiteral("autoCalibrationButton"));
    autoCalibrationButton->setButtonSize(Button::Fat65x40);
    autoCalibrationButton->setButtonSize(85, 40);
    autoCalibrationButton->setButtonColor(Button::DarkGrey);
    autoCalibrationButton->setColors(Indicator::Green, Indicator::Grey);
    connect(autoCalibrationButton, SIGNAL(toggled(bool)), this, SLOT(autoCalibrationButtonClicked(bool)));
    calibration->addWidget(autoCalibrationButton);
    // The box starts hidden, and its space in the profile column stays empty until it is shown.
    autoCalibrationBox->hide();
    profileButtons->addRowWidget(autoCalibrationBox);
    auto* profilesColumn = new QWidget();
    profilesColumn->setObjectName(QStringLiteral("stretcherProfilesColumn"));
    auto* profilesLayout = new QVBoxLayout(profilesColumn);
    profilesLayout->addLayout(profileButtons);
    profilesLayout->addStretch(1);

    auto* tab = new QWidget();
    tab->setObjectName(QStringLiteral("pulseStretcherTab"));
    auto* grid = new QGridLayout(tab);
    // Two columns with no outer margin: values on the left, profiles and calibration on the right.
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(valuesColumn, 0, 0);
    grid->addWidget(profilesColumn, 0, 1);
    return tab;
}

// ---- Synchronisation tab ----------------------------------------------------------------------

QWidget* TalvexFS20AlphaView::createSynchronisationTab()
{
    // The SynchronisationTab is itself the returned page; the view keeps a pointer to feed its
    // slots.
    synchronisationTab = new SynchronisationTab();
    connect(synchronisationTab, SIGNAL(nimDelay1Changed(double)), this, SIGNAL(nimDelay1Changed(double)));
    connect(synchronisationTab, SIGNAL(nimDelay2Changed(double)), this, SIGNAL(nimDelay2Changed(double)));
    connect(synchronisationTab, SIGNAL(syncDelayChanged(double)), this, SIGNAL(syncDelayChanged(double)));
    return synchronisationTab;
}

// ---- Status column ----------------------------------------------------------------------------

void TalvexFS20AlphaView::createStatusColumn()
{
    // The caption order must match kMeasurementNames, since the loop below names row i from entry
    // i.
    QList<StretcherLaserStatus::Measurement> rows = StretcherLaserStatus::standardRows(
        {tr("Booster 1 pump current:"), tr("Booster 2 pump current:"), tr("Amplifier output power:"),
         tr("System output power:"), tr("Peak output power:"), tr("Pump 1 temperature:"), tr("Pump 2 temperature:"),
         tr("Modulator temperature:"), tr("Cage humidity:"), tr("Housing humidity:")},
        QStringLiteral("MW"));
    // rows.size() bounds the loop, and kMeasurementNames holds ten names. More than ten rows would
    // read past the end of the array.
    for (int row = 0; row < rows.size(); ++row) {
        const QString name = QLatin1String(kMeasurementNames[row]);
        rows[row].rowName = name + QStringLiteral("Row");
        rows[row].valueName = name + QStringLiteral("Label");
    }
    // The status column owns the measurement rows and the reset and prompt buttons whose signals
    // are forwarded below.
    status = new StretcherLaserStatus(rows, this);
    connect(status, SIGNAL(interlockResetClicked()), this, SIGNAL(interlockResetClicked()));
    // Both connections use statusResetClicked. Qt calls direct connections in the order they were
    // made, so safeModeResetClicked goes out before the modal note blocks.
    connect(status, SIGNAL(statusResetClicked()), this, SIGNAL(safeModeResetClicked()));
    connect(status, SIGNAL(statusResetClicked()), this, SLOT(safeModeShowResetPopup()));
    connect(status, SIGNAL(stretcherResetClicked()), this, SIGNAL(pulseStretcherResetClicked()));
    connect(status, SIGNAL(invalidProfileOkClicked()), this, SIGNAL(pulseStretcherInvalidProfileResetClicked()));
    connect(status, SIGNAL(setpointUnreachableOkClicked()), this,
            SIGNAL(pulseStretcherSetpointUnreachableResetClicked()));

    // The stretcher's actual values below its prompts.
    auto* actual = new QGridLayout();
    actual->setContentsMargins(0, 0, 0, 0);
    // Column 0 takes the spare width, so the values sit at the right edge.
    actual->setColumnStretch(0, 1);
    const QString actualCaptions[AxisCount] = {tr("Actual dispersion β2:"), tr("Actual dispersion β3:"),
                                               tr("Actual dispersion β4:"), tr("Actual wavelength offset γ:")};
    for (int axis = 0; axis < AxisCount; ++axis) {
        // Shows "0.0" until the first actual value is reported.
        actualLabel[axis] = panelText(QStringLiteral("0.0"));
        actualLabel[axis]->setObjectName(QStringLiteral("actual%1Label").arg(QLatin1String(kAxisNames[axis])));
        actual->addWidget(panelText(actualCaptions[axis]), axis, 0, Qt::AlignLeft);
        actual->addWidget(actualLabel[axis], axis, 1);
    }
    // The block spans three columns of the stretcher grid, starting at row 7.
    status->stretcherGrid()->addLayout(actual, 7, 0, 1, 3);

    stretcherFwCaption = panelText(tr("Stretcher FW version:"));
    stretcherFwCaption->setObjectName(QStringLiteral("stretcherFwCaption"));
    stretcherFwVersionLabel = panelText(QString());
    stretcherFwVersionLabel->setObjectName(QStringLiteral("stretcherFwVersionLabel"));
    // The stretcher firmware row joins the system information rows of the status column.
    status->addSystemInfoRow(stretcherFwCaption, stretcherFwVersionLabel);
    status->install(statusAreaWidget());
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
    // The local slot is connected before the outgoing signal, so the panel updates before the
    // signal leaves.
    connect(systemInfoCheckBox, SIGNAL(toggled(bool)), this, SLOT(setSystemInfoView(bool)));
    connect(systemInfoCheckBox, SIGNAL(toggled(bool)), this, SIGNAL(systemInfoViewChanged(bool)));
    layout->addWidget(systemInfoCheckBox);
    // In measurement enum order, because the loop stores box m at measurementCheckBox[m].
    const struct
    {
        const char* text;
        const char* name;
        const char* slot;
        const char* signal;
    } boxes[StretcherLaserStatus::MeasurementRowCount] = {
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
    for (int m = 0; m < StretcherLaserStatus::MeasurementRowCount; ++m) {
        auto* box = new QCheckBox(QLatin1String(boxes[m].text));
        box->setObjectName(QLatin1String(boxes[m].name));
        box->setProperty("flat", true);
        // Each box updates the panel first and then reports the choice, just like the system info
        // box.
        connect(box, SIGNAL(toggled(bool)), this, boxes[m].slot);
        connect(box, SIGNAL(toggled(bool)), this, boxes[m].signal);
        measurementCheckBox[m] = box;
        layout->addWidget(box);
    }
    // These four boxes are hidden but remain built and connected, so their entries in
    // measurementCheckBox are never null.
    for (int m : {StretcherLaserStatus::AmplifierOutputPower, StretcherLaserStatus::ModulatorTemperature,
                  StretcherLaserStatus::CageHumidity, StretcherLaserStatus::HousingHumidity})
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
    // Only text reported by textSaved is sent out as the user area.
    connect(userTextEdit, SIGNAL(textSaved(QString)), this, SIGNAL(userAreaChanged(QString)));
    layout->addWidget(userTextEdit);
    layout->addStretch();
    // The built layout is wrapped in a white scrolling page, which is returned as the View page.
    return PageWidgets::whiteScrollPage(layout);
}
