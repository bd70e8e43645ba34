// The VU-50 panel's "View" settings page: which parts of the status column and the control
// page are shown, and the laser's user text. Each choice acts at once and is reported; the
// extension's synchroniser sends it back to the same setter of every VU-50 panel, where a
// second call changes nothing, so the exchange ends.
#include "talvexvu50view.h"

#include "controlcomponentcaptionandslider.h"
#include "lineedit.h"
#include "stretcherlaserstatus.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariant>

// Builds the page from top to bottom: the heading, one flat check box for each table row, the
// user-text field, and then registers the page as the control page "View". Every setter below
// dereferences the box pointers that this method stores, so it must run before any setter is
// called.
void TalvexVU50View::createViewPage()
{
    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(25, 0, 25, 0);
    layout->setSpacing(15);
    auto* heading = new QLabel(tr("View"));
    heading->setProperty("type", QStringLiteral("heading"));
    layout->addWidget(heading);

    // Each row binds a check box to the setter that applies the choice and to the signal that
    // reports it. The box pointer is written through so that the setters can find the box later.
    const struct
    {
        const char* text;
        const char* name;
        QCheckBox** box;
        void (TalvexVU50View::*setter)(bool);
        void (TalvexVU50View::*signal)(bool);
        // True for the four rows whose setters always force false. Their boxes are still created
        // and wired, but they are never put on screen.
        bool hidden;
    } rows[] = {
        {"System info", "systemInfoCheckBox", &m_systemInfoCheckBox, &TalvexVU50View::setSystemInfoView,
         &TalvexVU50View::systemInfoViewChanged, false},
        {"Amp 3 diode current", "booster1PumpCurrentCheckBox", &m_booster1PumpCurrentCheckBox,
         &TalvexVU50View::setBooster1PumpCurrentView, &TalvexVU50View::booster1PumpCurrentViewChanged, false},
        {"Amp 4 diode current", "booster2PumpCurrentCheckBox", &m_booster2PumpCurrentCheckBox,
         &TalvexVU50View::setBooster2PumpCurrentView, &TalvexVU50View::booster2PumpCurrentViewChanged, false},
        {"Amplifier output power", "amplifierOutputPowerCheckBox", &m_amplifierOutputPowerCheckBox,
         &TalvexVU50View::setAmplifierOutputPowerView, &TalvexVU50View::amplifierOutputPowerViewChanged, true},
        {"System output power", "systemOutputPowerCheckBox", &m_systemOutputPowerCheckBox,
         &TalvexVU50View::setSystemOutputPowerView, &TalvexVU50View::systemOutputPowerViewChanged, false},
        {"Peak output power", "peakOutputPowerCheckBox", &m_peakOutputPowerCheckBox,
         &TalvexVU50View::setPeakOutputPowerView, &TalvexVU50View::peakOutputPowerViewChanged, false},
        {"Amp 3 diode temperature", "pump1TemperatureCheckBox", &m_pump1TemperatureCheckBox,
         &TalvexVU50View::setPump1TemperatureView, &TalvexVU50View::pump1TemperatureViewChanged, false},
        {"Amp 4 diode temperature", "pump2TemperatureCheckBox", &m_pump2TemperatureCheckBox,
         &TalvexVU50View::setPump2TemperatureView, &TalvexVU50View::pump2TemperatureViewChanged, false},
        {"Amp 4 drive current slider", "amp4DriveCurrentSliderCheckBox", &m_amp4DriveCurrentSliderCheckBox,
         &TalvexVU50View::slotSetAmp4DriveCurrentSliderView, &TalvexVU50View::signalAmp4DriveCurrentSliderViewChanged,
         false},
        {"Modulator temperature", "modulatorTemperatureCheckBox", &m_modulatorTemperatureCheckBox,
         &TalvexVU50View::setModulatorTemperatureView, &TalvexVU50View::modulatorTemperatureViewChanged, true},
        {"Cage humidity", "cageHumidityCheckBox", &m_cageHumidityCheckBox, &TalvexVU50View::setCageHumidityView,
         &TalvexVU50View::cageHumidityViewChanged, true},
        {"Housing humidity", "housingHumidityCheckBox", &m_housingHumidityCheckBox,
         &TalvexVU50View::setHousingHumidityView, &TalvexVU50View::housingHumidityViewChanged, true},
    };
    for (const auto& row : rows) {
        auto* box = new QCheckBox(QString::fromLatin1(row.text));
        box->setObjectName(QString::fromLatin1(row.name));
        box->setProperty("flat", true);
        layout->addWidget(box);
        if (row.hidden)
            box->hide();
        *row.box = box;
        // Qt runs slots in connection order, so on a toggle the setter changes the status column
        // or the control page before the signal reports the choice.
        connect(box, &QCheckBox::toggled, this, row.setter);
        connect(box, &QCheckBox::toggled, this, row.signal);
    }

    layout->addSpacing(25);
    auto* userText = new QLabel(tr("User text:"));
    userText->setProperty("type", QStringLiteral("label"));
    layout->addWidget(userText);
    m_userTextEdit = new LineEdit();
    m_userTextEdit->setObjectName(QStringLiteral("userTextEdit"));
    m_userTextEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_userTextEdit->setProperty("flat", true);
    m_userTextEdit->setProperty("type", QStringLiteral("label"));
    m_userTextEdit->enableTimeout(true);
    m_userTextEdit->setDarkBackground();
    // The text reaches the extension only through textSaved, not on each change of the field.
    connect(m_userTextEdit, &LineEdit::textSaved, this, &TalvexVU50View::userAreaChanged);
    layout->addWidget(m_userTextEdit);

    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("viewPage"));
    // The page takes over the layout and with it every widget added above, so none of them needs a
    // parent of its own.
    page->setLayout(layout);
    addControlPage(QStringLiteral("View"), page);
}

// A change of the box makes it toggle, which runs its setter again and reports the choice.
void TalvexVU50View::setViewCheckBox(QCheckBox* box, bool checked)
{
    // setChecked emits toggled only when the state changes, so the setter's nested call with the
    // same value ends here.
    box->setChecked(checked);
}

// A Measurements row, its check box, then the group around the rows.
void TalvexVU50View::setMeasurementRowVisible(int row, QCheckBox* box, bool visible)
{
    // The status column is set before the box, so by the time the box's toggle runs the setter
    // again, the row already has its final state.
    m_status->setMeasurementShown(row, visible);
    setViewCheckBox(box, visible);
}

void TalvexVU50View::setSystemInfoView(bool visible)
{
    // System info is a widget of its own in the status column, not a Measurements row, so it is
    // shown or hidden directly.
    m_status->systemInfo->setVisible(visible);
    setViewCheckBox(m_systemInfoCheckBox, visible);
}

void TalvexVU50View::setBooster1PumpCurrentView(bool visible)
{
    // Row numbers come from StretcherLaserStatus, so the box and its status row are paired only by
    // this call.
    setMeasurementRowVisible(StretcherLaserStatus::Booster1PumpCurrent, m_booster1PumpCurrentCheckBox, visible);
}

void TalvexVU50View::setBooster2PumpCurrentView(bool visible)
{
    setMeasurementRowVisible(StretcherLaserStatus::Booster2PumpCurrent, m_booster2PumpCurrentCheckBox, visible);
}

void TalvexVU50View::setSystemOutputPowerView(bool visible)
{
    setMeasurementRowVisible(StretcherLaserStatus::SystemOutputPower, m_systemOutputPowerCheckBox, visible);
}

void TalvexVU50View::setPeakOutputPowerView(bool visible)
{
    setMeasurementRowVisible(StretcherLaserStatus::PeakOutputPower, m_peakOutputPowerCheckBox, visible);
}

void TalvexVU50View::setPump1TemperatureView(bool visible)
{
    setMeasurementRowVisible(StretcherLaserStatus::Pump1Temperature, m_pump1TemperatureCheckBox, visible);
}

void TalvexVU50View::setPump2TemperatureView(bool visible)
{
    setMeasurementRowVisible(StretcherLaserStatus::Pump2Temperature, m_pump2TemperatureCheckBox, visible);
}

// These four rows are never shown on this laser, whatever is asked.
void TalvexVU50View::setAmplifierOutputPowerView(bool)
{
    // The argument is dropped: a click that checks the box leads here and unchecks it again at
    // once.
    setMeasurementRowVisible(StretcherLaserStatus::AmplifierOutputPower, m_amplifierOutputPowerCheckBox, false);
}

void TalvexVU50View::setModulatorTemperatureView(bool)
{
    setMeasurementRowVisible(StretcherLaserStatus::ModulatorTemperature, m_modulatorTemperatureCheckBox, false);
}

void TalvexVU50View::setCageHumidityView(bool)
{
    setMeasurementRowVisible(StretcherLaserStatus::CageHumidity, m_cageHumidityCheckBox, false);
}

void TalvexVU50View::setHousingHumidityView(bool)
{
    setMeasurementRowVisible(StretcherLaserStatus::HousingHumidity, m_housingHumidityCheckBox, false);
}

void TalvexVU50View::slotSetAmp4DriveCurrentSliderView(bool visible)
{
    // Unlike the rows above, this hides a row of the control page, not of the status column.
    m_amp4DriveCurrentRow->setVisible(visible);
    setViewCheckBox(m_amp4DriveCurrentSliderCheckBox, visible);
}
