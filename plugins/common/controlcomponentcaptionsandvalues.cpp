/*
 * Implements the two-column grid. The constructor fixes the styles, the slider margin and the
 * contents margins by variant. Each add method constructs a row, which places itself at the next
 * free row, then records it through keep so the destructor can delete it. Rows must therefore be
 * added in display order, and addSpacer takes the remaining height below them.
 */
#include "controlcomponentcaptionsandvalues.h"

#include "controlcomponentcaptionandcombobox.h"
#include "controlcomponentcaptionandslider.h"
#include "controlcomponentcaptionandvalue.h"
#include "controlcomponenttitle.h"

#include <QVariant>
#include <QSpacerItem>

ControlComponentCaptionsAndValues::ControlComponentCaptionsAndValues(QWidget* parentWidget, int margin,
                                                                     ControlComponentStyles* styles, Variant variant)
    : m_parentWidget(parentWidget)
    , m_styles(styles ? styles : new ControlComponentStyles)
    , m_sliderMargin(variant == Variant::Standard ? margin : 0)
    , m_variant(variant)
{
    // Gateway: the margin on the left and right only; standard: 10 on every side.
    if (variant == Variant::Gateway)
        setContentsMargins(margin, 0, margin, 0);
    else
        setContentsMargins(10, 10, 10, 10);
}

QString ControlComponentCaptionsAndValues::valueRowStyle() const
{
    return m_variant == Variant::Gateway ? m_styles->headingStyle() : m_styles->labelStyle();
}

ControlComponentCaptionsAndValues::~ControlComponentCaptionsAndValues()
{
    // The rows are QObjects without a parent and are deleted here; a row whose caption was never
    // placed deletes that caption itself.
    qDeleteAll(m_rows);
    delete m_styles;
}

ControlComponentTitle* ControlComponentCaptionsAndValues::addTitle(const char* text)
{
    return keep(new ControlComponentTitle(this, text));
}

ControlComponentCaptionAndValue* ControlComponentCaptionsAndValues::addCaptionAndValue(const char* caption,
                                                                                      const char* valueText,
                                                                                      const char* unit)
{
    return keep(new ControlComponentCaptionAndValue(this, caption, valueText, unit));
}

ControlComponentCaptionAndComboBox* ControlComponentCaptionsAndValues::addCaptionAndComboBox(const char* caption)
{
    return keep(new ControlComponentCaptionAndComboBox(this, caption));
}

ControlComponentCaptionAndSlider* ControlComponentCaptionsAndValues::addCaptionAndSlider(
    const char* caption, ScaleSlider::ScaleType scaleType, const char* unit, double min, double max, int precision)
{
    // Debug builds stop at the assertion; other builds return null, so callers must check the
    // result.
    Q_ASSERT_X(m_variant == Variant::Standard, "ControlComponentCaptionsAndValues", "no slider rows in a gateway grid");
    if (m_variant != Variant::Standard)
        return nullptr;
    return keep(new ControlComponentCaptionAndSlider(this, caption, scaleType, unit, min, max, precision));
}

void ControlComponentCaptionsAndValues::addSpacer()
{
    const int row = rowCount();
    // A tall, expanding spacer with stretch 1 takes all spare height and keeps the earlier rows
    // packed at the top.
    addItem(new QSpacerItem(0, 1024, QSizePolicy::Minimum, QSizePolicy::Expanding), row, 0);
    setRowStretch(row, 1);
}
