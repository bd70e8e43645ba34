#include "pagewidgets.h"

#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVariant>

namespace {

// Follows the scroll area's visible width with the widget's maximum width.
class VisibleWidthBound : public QObject
{
public:
    VisibleWidthBound(QWidget* widget, QScrollArea* scroll)
        : QObject(widget)
        , m_widget(widget)
        , m_scroll(scroll)
    {
        scroll->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply()
    {
        QWidget* page = m_scroll->widget();
        const int left = page && page->isAncestorOf(m_widget) ? m_widget->mapTo(page, QPoint()).x() : 0;
        const int visible = m_scroll->viewport()->width() - left;
        m_widget->setMaximumWidth(qMax(m_widget->minimumSizeHint().width(), visible));
    }

    QWidget* m_widget;
    QScrollArea* m_scroll;
};

} // namespace

namespace PageWidgets {

QLabel* typedLabel(const QString& text, const char* type)
{
    auto* label = new QLabel(text);
    label->setProperty("type", QString::fromLatin1(type));
    return label;
}

QWidget* valueRow(const QString& caption, QWidget* value, int spacing)
{
    auto* row = new QWidget();
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(25, 0, 25, 0);
    if (spacing >= 0)
        grid->setSpacing(spacing);
    grid->addWidget(typedLabel(caption, "label"), 0, 0);
    grid->addWidget(value, 0, 1, Qt::AlignRight);
    return row;
}

ComboSlider* settingSlider(QWidget* parent, const QString& scaleTitle, const QString& unitText, double min,
                           double max, int precision, ComboSliderUnit** unitOut,
                           ComboSliderScale** scaleOut)
{
    auto* slider = new ComboSlider(25, parent);
    auto* scale = new ComboSliderScale(scaleTitle);
    auto* unit = new ComboSliderUnit(unitText, min, max, precision);
    scale->addUnit(unit);
    slider->addScale(scale);
    *unitOut = unit;
    if (scaleOut)
        *scaleOut = scale;
    return slider;
}

void addYieldingGap(QBoxLayout* layout, int height)
{
    layout->addSpacerItem(new QSpacerItem(0, height, QSizePolicy::Minimum, QSizePolicy::Preferred));
}

QScrollArea* whiteScrollPage(QLayout* layout)
{
    auto* page = new QWidget();
    QPalette palette = page->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::white));
    page->setPalette(palette);
    page->setAutoFillBackground(true);
    page->setLayout(layout);
    auto* scroll = new QScrollArea();
    // A page narrower than its content scrolls sideways rather than cutting it.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    return scroll;
}

void boundToVisibleWidth(QWidget* widget, QScrollArea* scroll)
{
    new VisibleWidthBound(widget, scroll);
}

} // namespace PageWidgets
