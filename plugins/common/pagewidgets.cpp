/*
 * Builds the small widgets of the product pages, plus two helpers that reshape a widget as its
 * space changes. The builder functions return new widgets or scroll areas without a parent, and
 * the caller places them. Each helper is an event filter whose parent is the widget it adjusts, so
 * it lives as long as that widget and no handle needs to be kept. VisibleWidthBound watches the
 * scroll area's viewport and caps the widget's width to the part of the page shown right of it.
 * RowOrColumn watches the widget itself and switches its box layout between a row and a column.
 */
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
    // Its parent is widget, so it is deleted with it. It filters the viewport rather than the
    // widget, because the viewport's width is what sets the bound.
    VisibleWidthBound(QWidget* widget, QScrollArea* scroll)
        : QObject(widget)
        , m_widget(widget)
        , m_scroll(scroll)
    {
        scroll->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The bound is reapplied only on a viewport resize, so a widget that moves on the page
        // without one keeps its old bound.
        if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
            apply();
        // The event is never consumed, so the viewport still handles its own resize.
        return QObject::eventFilter(watched, event);
    }

private:
    void apply()
    {
        QWidget* page = m_scroll->widget();
        // This is the widget's left edge in page coordinates, or 0 when the widget is not on the
        // scroll area's page. For example, a 600-wide viewport and a widget at x 150 with a
        // minimum hint of 300 give a maximum of 450. A 400-wide viewport gives 250, which is
        // raised to 300.
        const int left = page && page->isAncestorOf(m_widget) ? m_widget->mapTo(page, QPoint()).x() : 0;
        const int visible = m_scroll->viewport()->width() - left;
        m_widget->setMaximumWidth(qMax(m_widget->minimumSizeHint().width(), visible));
    }

    QWidget* m_widget;
    QScrollArea* m_scroll;
};

// Turns a box layout from a row into a column while its widget is narrower than the row needs.
class RowOrColumn : public QObject
{
public:
    RowOrColumn(QWidget* widget, QBoxLayout* layout)
        : QObject(widget)
        , m_widget(widget)
        , m_layout(layout)
    {
        // The first update runs here, so the minimum width and direction are right before any
        // resize arrives.
        widget->installEventFilter(this);
        update();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Resize follows width changes, LayoutRequest follows changes in the items' minimum sizes,
        // and Show catches the first real width.
        if (watched == m_widget
            && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest
                || event->type() == QEvent::Show))
            update();
        return QObject::eventFilter(watched, event);
    }

private:
    void update()
    {
        // An explicit minimum width: the widget may be narrower than its columns side by side.
        m_widget->setMinimumWidth(columnWidth());
        // For example, columns with minimums of 200 and 300, spacing 6 and margins of 10 each side
        // need 526 as a row. A widget 500 wide stacks them, and one 526 or wider sets them side by
        // side.
        const auto direction = m_widget->width() >= rowWidth() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // The direction is set only when it differs, so repeated layout requests do not set it
        // again and again.
        if (direction != m_layout->direction())
            m_layout->setDirection(direction);
    }

    int margins() const
    {
        const QMargins margins = m_layout->contentsMargins();
        return margins.left() + margins.right();
    }

    // The width the columns need side by side.
    int rowWidth() const
    {
        int width = 0;
        int shown = 0;
        for (int i = 0; i < m_layout->count(); ++i) {
            QLayoutItem* item = m_layout->itemAt(i);
            // Hidden widgets and spacers that take no space add neither their width nor a spacing.
            if (item->isEmpty())
                continue;
            width += item->minimumSize().width();
            ++shown;
        }
        // A spacing below 0 counts as 0.
        return width + qMax(0, shown - 1) * qMax(0, m_layout->spacing()) + margins();
    }

    // The width the widest column needs.
    int columnWidth() const
    {
        int width = 0;
        // Unlike rowWidth, this loop counts every item, including empty ones.
        for (int i = 0; i < m_layout->count(); ++i)
            width = qMax(width, m_layout->itemAt(i)->minimumSize().width());
        return width + margins();
    }

    QWidget* m_widget;
    QBoxLayout* m_layout;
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
    // The fixed side margins of 25 line up every value row, and only the spacing between caption
    // and value can vary.
    grid->setContentsMargins(25, 0, 25, 0);
    if (spacing >= 0)
        grid->setSpacing(spacing);
    grid->addWidget(typedLabel(caption, "label"), 0, 0);
    // The value is right-aligned in column 1, so it stays at the row's right edge however long the
    // caption is.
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
    // The zero width with the Minimum policy asks for no width. The Preferred vertical policy lets
    // the gap shrink below its height when space runs short.
    layout->addSpacerItem(new QSpacerItem(0, height, QSizePolicy::Minimum, QSizePolicy::Preferred));
}

QScrollArea* whiteScrollPage(QLayout* layout)
{
    auto* page = new QWidget();
    QPalette palette = page->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::white));
    page->setPalette(palette);
    // Without auto-fill, the white window brush would not be painted behind the page.
    page->setAutoFillBackground(true);
    page->setLayout(layout);
    auto* scroll = new QScrollArea();
    // A page narrower than its content scrolls sideways rather than cutting it.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With a resizable widget, the page follows the viewport's size down to its own minimum, and
    // the scroll bars take over below that.
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    return scroll;
}

void boundToVisibleWidth(QWidget* widget, QScrollArea* scroll)
{
    // Nothing holds the helper but its parent widget.
    new VisibleWidthBound(widget, scroll);
}

void besideOrBelow(QWidget* widget, QBoxLayout* layout)
{
    new RowOrColumn(widget, layout);
}

} // namespace PageWidgets
