/*
 * Builds the widgets that the Larvox views share and keeps a slider's value for each of its units.
 * The builders return new widgets without a parent; the layout the caller adds them to then owns
 * them. Object names and the "type", "flat" and "widget-color" properties give each widget its
 * name and style. UnitValues stores one value per slider unit, so switching units or changing a
 * range shows the value last set for that unit.
 */
#include "larvoxviewparts.h"

#include "combobox.h"
#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"
#include "lineedit.h"
#include "pagewidgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace LarvoxViewParts {

QWidget* panelRow(const QString& caption, QLabel** value, const char* name)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageWidgets::typedLabel(caption, "panel-text"));
    *value = PageWidgets::typedLabel(QString(), "panel-text");
    (*value)->setObjectName(QLatin1String(name));
    layout->addWidget(*value, 0, Qt::AlignRight);
    return row;
}

QWidget* panelBlock(const char* name, const QString& heading, QVBoxLayout** layout)
{
    auto* widget = new QWidget;
    widget->setObjectName(QLatin1String(name));
    auto* column = new QVBoxLayout(widget);
    // Margins of 25 on the left, right and bottom, and none on top.
    column->setContentsMargins(25, 0, 25, 25);
    column->setSpacing(5);
    column->addWidget(PageWidgets::typedLabel(heading, "panel-label"));
    *layout = column;
    return widget;
}

QCheckBox* flatCheckBox(const QString& text, const char* name)
{
    auto* box = new QCheckBox(text);
    box->setObjectName(QLatin1String(name));
    box->setProperty("flat", true);
    return box;
}

ComboSlider* lightSlider(const char* name, const QString& scaleTitle, const QList<ComboSliderUnit*>& units)
{
    auto* slider = new ComboSlider(25);
    slider->setObjectName(QLatin1String(name));
    slider->setProperty("widget-color", QStringLiteral("light-grey"));
    auto* scale = new ComboSliderScale(scaleTitle);
    for (ComboSliderUnit* unit : units)
        scale->addUnit(unit);
    slider->addScale(scale);
    return slider;
}

void showLamp(DHIndicator* lamp, DHIndicator::Color color, bool blink)
{
    lamp->setColor(color);
    // The blink flag is passed on every call, so a call with false is applied as well.
    lamp->setBlink(blink, 500, DHIndicator::Grey);
}

ComboBox* chooser(const char* name, const char* type, const QStringList& items)
{
    auto* box = new ComboBox;
    box->setObjectName(QLatin1String(name));
    box->setProperty("type", QString::fromLatin1(type));
    for (const QString& item : items)
        box->addItem(item);
    return box;
}

LineEdit* userTextField()
{
    auto* field = new LineEdit;
    field->setObjectName(QStringLiteral("userText"));
    field->setProperty("type", QStringLiteral("label"));
    field->setProperty("flat", true);
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    field->enableTimeout(true);
    field->setDarkBackground();
    return field;
}

ViewOptionsPage viewOptionsPage(QWidget* view, const QString& heading, const QString& moduleInfoText,
                                const QString& measurementsText, const QString& userTextCaption)
{
    ViewOptionsPage parts;
    parts.page = new QWidget;
    auto* layout = new QVBoxLayout(parts.page);
    layout->setContentsMargins(25, 0, 25, 0);
    layout->setSpacing(15);
    layout->addWidget(PageWidgets::typedLabel(heading, "heading"));
    parts.moduleInfo = flatCheckBox(moduleInfoText, "moduleInfoBox");
    parts.measurements = flatCheckBox(measurementsText, "measurementsBox");
    layout->addWidget(parts.moduleInfo);
    layout->addWidget(parts.measurements);
    layout->addSpacing(25);
    layout->addWidget(PageWidgets::typedLabel(userTextCaption, "label"));
    parts.userText = userTextField();
    layout->addWidget(parts.userText);
    layout->addStretch();
    // Each box both updates the view's own panel and re-emits the change as the view's signal,
    // which the synchroniser stores and passes on to the other views.
    QObject::connect(parts.moduleInfo, SIGNAL(toggled(bool)), view, SLOT(setModuleInfoView(bool)));
    QObject::connect(parts.moduleInfo, SIGNAL(toggled(bool)), view, SIGNAL(moduleInfoViewChanged(bool)));
    QObject::connect(parts.measurements, SIGNAL(toggled(bool)), view, SLOT(setMeasurementsView(bool)));
    QObject::connect(parts.measurements, SIGNAL(toggled(bool)), view, SIGNAL(measurementsViewChanged(bool)));
    // Only a saved text leaves the field, as the view's userAreaChanged signal.
    QObject::connect(parts.userText, SIGNAL(textSaved(QString)), view, SIGNAL(userAreaChanged(QString)));
    return parts;
}

QString fixed(double value, int decimals)
{
    // QString::number ignores the locale, so the decimal mark is always a point.
    return QString::number(value, 'f', decimals);
}

UnitValues::UnitValues(ComboSlider* slider, const QList<ComboSliderUnit*>& units)
    : m_slider(slider)
    , m_units(units)
    , m_values(units.size(), 0.0)
{
}

void UnitValues::setValue(int unit, double value)
{
    m_values[unit] = value;
    // The value is always stored, but the slider shows it only when that unit is current; a value
    // for unit 1 set while unit 0 is shown waits until selectUnit(1).
    if (m_slider->unitIndex() == unit)
        m_slider->setValue(value);
}

void UnitValues::setRange(int unit, double min, double max)
{
    m_units.at(unit)->setRange(min, max);
    if (m_slider->unitIndex() == unit) {
        // After the slider takes the new range, the stored value is set on it again.
        m_slider->updateSlider();
        m_slider->setValue(m_values.at(unit));
    }
}

void UnitValues::selectUnit(int unit)
{
    m_slider->setCurrentUnitIndex(unit);
    // The index is read back from the slider instead of taken from the argument; showStored skips
    // any index that has no stored value.
    showStored(m_slider->unitIndex());
}

void UnitValues::showStored(int unit)
{
    if (unit >= 0 && unit < m_values.size())
        m_slider->setValue(m_values.at(unit));
}

int UnitValues::accept(double value)
{
    // Returns -1 when the slider's unit has no stored value; otherwise the value is kept under the
    // current unit, and that unit is returned so the caller knows which unit it belongs to.
    const int unit = m_slider->unitIndex();
    if (unit < 0 || unit >= m_values.size())
        return -1;
    m_values[unit] = value;
    return unit;
}

} // namespace LarvoxViewParts
