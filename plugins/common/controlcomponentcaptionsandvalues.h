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
//
// The gateway variant differs from the standard one in its margins (the side margin left and
// right only, in place of 10 all round), in its value rows (both labels on the heading style in
// place of the label style), in rows with an empty caption (the empty caption keeps column 0)
// and in having no slider rows.
class ControlComponentCaptionsAndValues : public QGridLayout
{
    Q_OBJECT

public:
    enum class Variant { Standard, Gateway };

    // margin: the side margin of slider rows (standard), of the grid itself (gateway).
    explicit ControlComponentCaptionsAndValues(QWidget* parentWidget, int margin,
                                               ControlComponentStyles* styles = nullptr,
                                               Variant variant = Variant::Standard);
    ~ControlComponentCaptionsAndValues() override;

    ControlComponentTitle* addTitle(const char* text);
    ControlComponentCaptionAndValue* addCaptionAndValue(const char* caption, const char* valueText,
                                                        const char* unit);
    ControlComponentCaptionAndComboBox* addCaptionAndComboBox(const char* caption);
    // Standard grids only: a gateway grid adds no slider row (and returns null).
    ControlComponentCaptionAndSlider* addCaptionAndSlider(const char* caption, ScaleSlider::ScaleType scaleType,
                                                          const char* unit, double min, double max, int precision);
    void addSpacer();

    QWidget* parentWidget() const { return m_parentWidget; }
    const ControlComponentStyles* styles() const { return m_styles; }
    int sliderMargin() const { return m_sliderMargin; }
    Variant variant() const { return m_variant; }
    // The style of a caption-and-value row's two labels.
    QString valueRowStyle() const;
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
    Variant m_variant;
};
