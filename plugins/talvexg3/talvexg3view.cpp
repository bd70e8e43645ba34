/*
 * Builds the Talvex G3 control view on the shared Gorvik view. It adds a wavelength row to the
 * status grid, a measurements panel of six caption and value rows to the status column, and
 * measured and estimated power rows above the power slider. The six rows are indexed by the
 * Measurement enum. kRowNames, the captions, the slot and signal tables and the base's option
 * boxes are all read in that same order. Each option box both shows or hides its row and re-emits
 * its state as a view signal, and the panel is hidden whenever no box is checked.
 */
#include "talvexg3view.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Object-name stems in Measurement order; for example, index 4 yields pumpTemperatureRow,
// pumpTemperatureValue and pumpTemperatureViewBox.
const char* const kRowNames[] = {"outputPower", "inputPower", "reflectionPower",
                                 "pumpCurrent", "pumpTemperature", "runtime"};

} // namespace

// The six option names given to the base follow the Measurement order too, since box m is later
// bound to row m.
TalvexG3View::TalvexG3View(int, QWidget* parent)
    : GorvikViewBase(QStringLiteral("Talvex G3\n"),
                     QStringList{QStringLiteral("Measured output power"), QStringLiteral("Measured input power"),
                                 QStringLiteral("Measured reflection power"), QStringLiteral("Measured pump current"),
                                 QStringLiteral("Measured pump temperature"), QStringLiteral("Runtime")},
                     parent)
{
    // Status column: the wavelength row below the status text, the measurements below the
    // system information.
    m_wavelengthRow = readoutRow(tr("Wavelength"), "panel-label", &m_wavelength);
    m_wavelengthRow->setObjectName(QStringLiteral("wavelengthRow"));
    m_wavelength->setObjectName(QStringLiteral("wavelengthValue"));
    m_wavelengthRow->hide();
    // Row 3 of the status grid, spanning three columns.
    statusGrid()->addWidget(m_wavelengthRow, 3, 0, 1, 3);

    m_measurementsPanel = new QWidget;
    m_measurementsPanel->setObjectName(QStringLiteral("measurementsPanel"));
    auto* measurements = new QVBoxLayout(m_measurementsPanel);
    measurements->setContentsMargins(25, 0, 25, 0);
    measurements->setSpacing(5);
    measurements->addWidget(styledLabel(tr("Measurements"), "panel-label"));
    const QString captions[MeasurementCount] = {tr("Output power:"), tr("Input power:"),       tr("Reflection power:"),
                                                tr("Pump current:"), tr("Pump temperature:"), tr("Runtime:")};
    for (int m = 0; m < MeasurementCount; ++m) {
        m_rows[m] = readoutRow(captions[m], "panel-text", &m_values[m]);
        m_rows[m]->setObjectName(QLatin1String(kRowNames[m]) + QStringLiteral("Row"));
        m_values[m]->setObjectName(QLatin1String(kRowNames[m]) + QStringLiteral("Value"));
        m_rows[m]->hide();
        measurements->addWidget(m_rows[m]);
    }
    statusColumn()->addWidget(m_measurementsPanel);

    // Control page: measured (kept hidden) and estimated power above the power slider.
    m_measuredPowerRow = readoutRow(tr("Measured power"), "label", &m_measuredPower);
    m_measuredPowerRow->setObjectName(QStringLiteral("measuredPowerRow"));
    m_measuredPower->setObjectName(QStringLiteral("measuredPowerValue"));
    m_measuredPowerRow->hide();
    QWidget* estimatedRow = readoutRow(tr("Estimated power"), "label", &m_estimatedPower);
    estimatedRow->setObjectName(QStringLiteral("estimatedPowerRow"));
    m_estimatedPower->setObjectName(QStringLiteral("estimatedPowerValue"));
    // Both rows go in at the same index, so the second insert pushes the first one down: measured
    // power ends up above estimated power, and both sit above the slider.
    const int sliderAt = powerSliderPosition();
    controlColumn()->insertWidget(sliderAt, estimatedRow);
    controlColumn()->insertWidget(sliderAt, m_measuredPowerRow);

    using ViewSlot = void (TalvexG3View::*)(bool);
    using ViewSignal = void (TalvexG3View::*)(bool);
    // Parallel tables indexed by Measurement; entry m of each table must belong to the same row as
    // box m.
    const ViewSlot viewSlots[MeasurementCount] = {
        &TalvexG3View::setMeasuredPowerInfoView, &TalvexG3View::setInputMonitorInfoView,
        &TalvexG3View::setReflectionInfoView,    &TalvexG3View::setPumpCurrentInfoView,
        &TalvexG3View::setPumpTempInfoView,      &TalvexG3View::setRuntimeInfoView};
    const ViewSignal signals_[MeasurementCount] = {
        &TalvexG3View::measuredPowerInfoViewChanged, &TalvexG3View::inputMonitorInfoViewChanged,
        &TalvexG3View::reflectionInfoViewChanged,    &TalvexG3View::pumpCurrentInfoViewChanged,
        &TalvexG3View::pumpTempInfoViewChanged,      &TalvexG3View::runtimeInfoViewChanged};
    const QList<QCheckBox*> boxes = productViewBoxes();
    // The loop is also bounded by the box count, so if the base supplies fewer boxes than rows,
    // the extra rows get no option.
    for (int m = 0; m < MeasurementCount && m < boxes.size(); ++m) {
        boxes.at(m)->setObjectName(QLatin1String(kRowNames[m]) + QStringLiteral("ViewBox"));
        // The first connection updates the row and the panel; the second forwards the state
        // through the view's own signal.
        connect(boxes.at(m), &QCheckBox::toggled, this, viewSlots[m]);
        connect(boxes.at(m), &QCheckBox::toggled, this, signals_[m]);
    }

    // Pump temperature starts shown. Because the boxes are already connected, checking its box
    // re-enters this slot once and emits pumpTempInfoViewChanged(true). The nested setChecked
    // finds the box already checked and emits nothing, which ends the chain.
    setPumpTempInfoView(true);
}

TalvexG3View::~TalvexG3View() = default;

QWidget* TalvexG3View::readoutRow(const QString& caption, const char* type, QLabel** value)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(styledLabel(caption, type));
    layout->addStretch();
    *value = styledLabel(QStringLiteral("???"), type);
    layout->addWidget(*value, 0, Qt::AlignRight);
    return row;
}

void TalvexG3View::setHarmonicWavelength(QString wavelength)
{
    m_wavelength->setText(wavelength);
    // An empty text hides the whole row, so clearing the wavelength also hides its caption.
    m_wavelengthRow->setVisible(!wavelength.isEmpty());
}

void TalvexG3View::setPowerMeasured(double value)
{
    // One decimal place; for example, 3.14159 gives 3.1 W.
    m_measuredPower->setText(QString::number(value, 'f', 1) + QStringLiteral(" W"));
}

void TalvexG3View::setPowerEstimated(double value)
{
    m_estimatedPower->setText(QString::number(value, 'f', 1) + QStringLiteral(" W"));
}

void TalvexG3View::setMeasuredPowerInfoValue(QString text)
{
    m_values[OutputPower]->setText(text);
}

void TalvexG3View::setInputMonitorInfoValue(QString text)
{
    m_values[InputPower]->setText(text);
}

void TalvexG3View::setReflectionInfoValue(QString text)
{
    m_values[Reflection]->setText(text);
}

void TalvexG3View::setPumpCurrentInfoValue(QString text)
{
    m_values[PumpCurrent]->setText(text);
}

void TalvexG3View::setPumpTempInfoValue(QString text)
{
    m_values[PumpTemperature]->setText(text);
}

void TalvexG3View::setRuntimeInfoValue(QString text)
{
    m_values[Runtime]->setText(text);
}

// Keeps the row, its box and the panel in step; setChecked can emit toggled, which calls back into
// this method through the connected slot.
void TalvexG3View::showMeasurement(Measurement m, bool view)
{
    m_rows[m]->setVisible(view);
    const QList<QCheckBox*> boxes = productViewBoxes();
    boxes.at(m)->setChecked(view);
    // The panel stays visible while at least one of the base's boxes is checked.
    bool any = false;
    for (QCheckBox* box : boxes)
        any = any || box->isChecked();
    m_measurementsPanel->setVisible(any);
}

void TalvexG3View::setMeasuredPowerInfoView(bool view)
{
    showMeasurement(OutputPower, view);
}

void TalvexG3View::setInputMonitorInfoView(bool view)
{
    showMeasurement(InputPower, view);
}

void TalvexG3View::setReflectionInfoView(bool view)
{
    showMeasurement(Reflection, view);
}

void TalvexG3View::setPumpCurrentInfoView(bool view)
{
    showMeasurement(PumpCurrent, view);
}

void TalvexG3View::setPumpTempInfoView(bool view)
{
    showMeasurement(PumpTemperature, view);
}

void TalvexG3View::setRuntimeInfoView(bool view)
{
    showMeasurement(Runtime, view);
}
