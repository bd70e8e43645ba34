#pragma once

#include "dhindicator.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class ComboBox;
class ComboSlider;
class ComboSliderUnit;
class LineEdit;
class QCheckBox;
class QLabel;
class QVBoxLayout;
class QWidget;

// Pieces the Larvox views (line card and benchtop amplifier) share, styled through the style
// sheet's "type" property.
namespace LarvoxViewParts {

// A "panel-text" caption with its value label (named name) on the right, without margins.
QWidget* panelRow(const QString& caption, QLabel** value, const char* name);

// A status-column block named name: a "panel-label" heading in a vertical layout (margins 25,
// 0, 25, 25; spacing 5) that *layout receives for the rows.
QWidget* panelBlock(const char* name, const QString& heading, QVBoxLayout** layout);

// A "flat" check box named name.
QCheckBox* flatCheckBox(const QString& text, const char* name);

// A light-grey slider named name with side margins of 25 and one scale of the units given.
ComboSlider* lightSlider(const char* name, const QString& scaleTitle, const QList<ComboSliderUnit*>& units);

// A lamp's colour, then its blinking towards grey every 500 ms (stopped when blink is false).
void showLamp(DHIndicator* lamp, DHIndicator::Color color, bool blink);

// A chooser of type "heading" or "label" (as given) named name, with its items.
ComboBox* chooser(const char* name, const char* type, const QStringList& items);

// The user-text field: expanding, flat, type "label", edit time-out on, dark background.
LineEdit* userTextField();

// The "View" settings page of a view with a module-info panel, a measurements panel and a user
// text: the heading, the two flat boxes ("moduleInfoBox", "measurementsBox"), 25 pixels of space,
// the caption and the user-text field. Each box shows its panel through the view's slot
// setModuleInfoView(bool) or setMeasurementsView(bool) and reports through its signal
// moduleInfoViewChanged(bool) or measurementsViewChanged(bool); the saved text goes out as the
// view's userAreaChanged(QString).
struct ViewOptionsPage
{
    QWidget* page = nullptr;
    QCheckBox* moduleInfo = nullptr;
    QCheckBox* measurements = nullptr;
    LineEdit* userText = nullptr;
};
ViewOptionsPage viewOptionsPage(QWidget* view, const QString& heading, const QString& moduleInfoText,
                                const QString& measurementsText, const QString& userTextCaption);

// A number in fixed notation with the decimals given.
QString fixed(double value, int decimals);

// The values of a slider's units, each kept apart (no unit converts into another): a value or
// range given for a unit shows only while that unit is selected, and choosing a unit shows its
// stored value.
class UnitValues
{
public:
    UnitValues(ComboSlider* slider, const QList<ComboSliderUnit*>& units);

    ComboSlider* slider() const { return m_slider; }
    void setValue(int unit, double value);
    void setRange(int unit, double min, double max);
    // Selects the unit, then shows its stored value.
    void selectUnit(int unit);
    void showStored(int unit);
    // A value accepted on the slider, stored for the selected unit; that unit's index, or -1.
    int accept(double value);

private:
    ComboSlider* m_slider;
    QList<ComboSliderUnit*> m_units;
    QVector<double> m_values;
};

} // namespace LarvoxViewParts
