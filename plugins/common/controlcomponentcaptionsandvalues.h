#pragma once

#include "controlcomponentstyles.h"
#include "scaleslider.h"

#include <QGridLayout>
#include <QList>

class ControlComponentCaptionAndComboBox;
class ControlComponentCaptionAndSlider;
class ControlComponentCaptionAndValue;
class ControlComponentCaptionAndX;
class ControlComponentTitle;

// A two-column settings grid: a caption at the left, its value widget (label, combo box or
// slider) at the right, one row per add call in call order. The grid owns its styles and its
// rows; the rows' widgets become children of the widget the grid is installed on.
class ControlComponentCaptionsAndValues : public QGridLayout
{
    Q_OBJECT

public:
    explicit ControlComponentCaptionsAndValues(QWidget* parentWidget, int sliderMargin,
                                               ControlComponentStyles* styles = nullptr);
    ~ControlComponentCaptionsAndValues() override;

    ControlComponentTitle* addTitle(const char* text);
    ControlComponentCaptionAndValue* addCaptionAndValue(const char* caption, const char* valueText,
                                                        const char* unit);
    ControlComponentCaptionAndComboBox* addCaptionAndComboBox(const char* caption);
    ControlComponentCaptionAndSlider* addCaptionAndSlider(const char* caption, ScaleSlider::ScaleType scaleType,
                                                          const char* unit, double min, double max, int precision);
    void addSpacer();

    QWidget* parentWidget() const { return m_parentWidget; }
    const ControlComponentStyles* styles() const { return m_styles; }
    int sliderMargin() const { return m_sliderMargin; }
    const QList<ControlComponentCaptionAndX*>& rows() const { return m_rows; }

private:
    template<typename Row>
    Row* keep(Row* row)
    {
        m_rows.append(row);
        return row;
    }

    QWidget* m_parentWidget;
    QList<ControlComponentCaptionAndX*> m_rows;
    ControlComponentStyles* m_styles;
    int m_sliderMargin;
};
