#pragma once

// Checks on a laid-out widget tree as a user sees it: texts that do not fit their widget, and
// widgets that lie outside what their scroll areas show. Header-only, for widget tests.

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QTreeView>
#include <QWidget>

namespace LayoutChecks {

// Shown to the user: visible in its window and not clipped away entirely by its ancestors.
inline bool isShown(const QWidget* widget)
{
    return widget->isVisible() && !widget->visibleRegion().isEmpty();
}

// Whether the whole widget is inside what its ancestors (scroll areas, the window) show.
inline bool isFullyShown(const QWidget* widget)
{
    if (!widget->isVisible())
        return false;
    const QRegion shown = widget->visibleRegion();
    return QRegion(widget->rect()).subtracted(shown).isEmpty();
}

// The width of the widget left to see after its ancestors clip it, up to the nearest scroll
// area (content that scrolls is not cut: the user scrolls to it).
inline int unclippedWidth(const QWidget* widget)
{
    QRect rect = widget->rect();
    const QWidget* child = widget;
    for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (parent->objectName() == QLatin1String("qt_scrollarea_viewport") || parent->inherits("QAbstractScrollArea"))
            break;
        rect.translate(child->pos());
        rect = rect.intersected(parent->rect());
        child = parent;
        if (child->isWindow())
            break;
    }
    return qMax(0, rect.width());
}

inline QString describe(const QWidget* widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char('#') + widget->objectName();
    for (const QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_"))) {
            name += QStringLiteral(" in ") + p->objectName();
            break;
        }
    }
    return name;
}

inline int widestLine(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest;
}

inline QString plainText(const QLabel* label)
{
    if (Qt::mightBeRichText(label->text()) && label->textFormat() != Qt::PlainText) {
        QTextDocument document;
        document.setHtml(label->text());
        return document.toPlainText();
    }
    return label->text();
}

// The text a graphics item draws, for QGraphicsTextItem and QGraphicsSimpleTextItem alike
// (chart titles, axis titles and legend entries); empty for other items.
inline QString sceneText(const QGraphicsItem* item)
{
    if (const auto* text = qgraphicsitem_cast<const QGraphicsTextItem*>(item))
        return text->toPlainText().trimmed();
    if (const auto* text = qgraphicsitem_cast<const QGraphicsSimpleTextItem*>(item))
        return text->text().trimmed();
    return QString();
}

// Texts drawn in a graphics view that do not show whole: cut to their room with an ellipsis
// (chart legends and axis titles elide what does not fit: "Peak output pow..."), or lying partly
// outside what the view shows or outside an item that clips its children (a legend's box), so
// that only a piece of them is drawn ("W/nm]").
inline void cutViewTexts(const QGraphicsView* view, QStringList& cut)
{
    // A chart cuts its texts to its own size, wherever its scroll area shows it.
    if (!view->isVisible() || !view->scene() || view->width() <= 0 || view->height() <= 0)
        return;
    const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
    for (const QGraphicsItem* item : view->scene()->items()) {
        const QString shownText = sceneText(item);
        if (shownText.isEmpty() || !item->isVisible() || item->effectiveOpacity() <= 0.0)
            continue;
        if (shownText.endsWith(QLatin1String("...")) || shownText.endsWith(QChar(0x2026))) {
            cut << QStringLiteral("%1 \"%2\": cut to its room").arg(describe(view), shownText);
            continue;
        }
        // The text's own box: a text item's document has a margin of empty room around it.
        QRectF box = item->boundingRect();
        if (const auto* text = qgraphicsitem_cast<const QGraphicsTextItem*>(item)) {
            const qreal margin = text->document()->documentMargin();
            box.adjust(margin, margin, -margin, -margin);
        }
        const QRectF inScene = item->mapToScene(box).boundingRect().adjusted(1, 1, -1, -1);
        if (!shown.contains(inScene)) {
            cut << QStringLiteral("%1 \"%2\": partly outside the view").arg(describe(view), shownText);
            continue;
        }
        for (const QGraphicsItem* clip = item->parentItem(); clip; clip = clip->parentItem()) {
            if (!(clip->flags() & QGraphicsItem::ItemClipsChildrenToShape))
                continue;
            if (!clip->mapToScene(clip->shape()).boundingRect().contains(inScene)) {
                cut << QStringLiteral("%1 \"%2\": cut by its box").arg(describe(view), shownText);
                break;
            }
        }
    }
}

// The same for every graphics view below root.
inline void cutSceneTexts(const QWidget* root, QStringList& cut)
{
    for (const QGraphicsView* view : root->findChildren<QGraphicsView*>())
        cutViewTexts(view, cut);
}

// A column as a report names it: by its header text, or by its number where it has none.
inline QString columnName(const QAbstractItemModel* model, int column)
{
    const QString title = model->headerData(column, Qt::Horizontal).toString();
    return title.isEmpty() ? QStringLiteral("column %1").arg(column)
                           : QStringLiteral("column \"%1\"").arg(title);
}

// Cells of shown tables and trees whose text does not fit the cell: elided ("Simul..."), or
// wrapped into more lines than the row shows.
inline void cutCellTexts(const QWidget* root, QStringList& cut)
{
    for (const QAbstractItemView* view : root->findChildren<QAbstractItemView*>()) {
        const auto* table = qobject_cast<const QTableView*>(view);
        const auto* tree = qobject_cast<const QTreeView*>(view);
        if ((!table && !tree) || !isShown(view) || !view->model())
            continue;
        const QAbstractItemModel* model = view->model();
        const bool wrap = table ? table->wordWrap() : tree->wordWrap();
        // The room a delegate leaves around a cell's text.
        const int textMargin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        QList<QModelIndex> parents{view->rootIndex()};
        int checked = 0;
        while (!parents.isEmpty() && checked < 2000) {
            const QModelIndex parent = parents.takeFirst();
            for (int row = 0; row < model->rowCount(parent) && checked < 2000; ++row) {
                if (table ? table->isRowHidden(row) : tree->isRowHidden(row, parent))
                    continue;
                for (int column = 0; column < model->columnCount(parent); ++column) {
                    if (table ? table->isColumnHidden(column) : tree->isColumnHidden(column))
                        continue;
                    const QModelIndex index = model->index(row, column, parent);
                    if (column == 0 && tree && tree->isExpanded(index))
                        parents << index;
                    ++checked;
                    const QString text = index.data(Qt::DisplayRole).toString();
                    if (text.trimmed().isEmpty() || view->indexWidget(index))
                        continue;
                    const QRect cell = view->visualRect(index);
                    if (cell.isEmpty())
                        continue;
                    const QVariant fontData = index.data(Qt::FontRole);
                    const QFontMetrics metrics(fontData.isValid() ? fontData.value<QFont>() : view->font());
                    int have = cell.width() - textMargin;
                    if (!index.data(Qt::DecorationRole).isNull())
                        have -= view->iconSize().isValid() ? view->iconSize().width() + 4 : 20;
                    if (index.data(Qt::CheckStateRole).isValid())
                        have -= view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view) + 4;
                    const QRect need = metrics.boundingRect(QRect(0, 0, qMax(1, have), 100000),
                                                            wrap ? Qt::TextWordWrap : Qt::TextSingleLine, text);
                    if (need.width() > have || (wrap && need.height() > cell.height())) {
                        cut << QStringLiteral("%1 %2 cell \"%3\": needs %4 px, has %5 px")
                                   .arg(describe(view), columnName(model, column), text)
                                   .arg(need.width())
                                   .arg(have);
                    }
                }
            }
        }
    }
}

// The width a button's caption needs and the width the button gives it. A check box or radio
// button draws its indicator and a gap before the text: it needs its size hint's width, and
// cuts its text at its right edge ("Excitatio") when it is narrower. A push button draws its
// caption (and icon) inside its bevel and padding, which the style's contents rectangle leaves.
struct ButtonRoom
{
    QString text;
    int need = 0;
    int have = 0;
};

inline ButtonRoom buttonRoom(const QAbstractButton* button)
{
    ButtonRoom room;
    room.text = button->text();
    room.text.remove(QLatin1Char('&'));
    // What the button's ancestors cut off its right edge.
    const int clipped = button->width() - unclippedWidth(button);
    if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button)) {
        room.need = button->sizeHint().width();
        room.have = button->width() - clipped;
        return room;
    }
    room.need = widestLine(button->fontMetrics(), room.text);
    if (!button->icon().isNull())
        room.need += button->iconSize().width() + 4;
    room.have = button->contentsRect().width();
    if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = push->text();
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
        if (push->menu())
            option.features |= QStyleOptionButton::HasMenu;
        if (push->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        room.have = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push).width();
    }
    room.have -= clipped;
    return room;
}

// The widgets of type T below root, and root itself when it is one and withRoot is set.
template <typename T>
QList<const T*> widgetsBelow(const QWidget* root, bool withRoot)
{
    QList<const T*> widgets;
    if (withRoot) {
        if (const auto* self = qobject_cast<const T*>(root))
            widgets << self;
    }
    for (const T* widget : root->findChildren<T*>())
        widgets << widget;
    return widgets;
}

// Texts of labels without word wrap, button captions, tab texts of tab rows squeezed below their
// natural width, horizontal header sections and progress-bar texts below root (and root's own
// with withRoot) that are wider than the room their widget gives them.
inline void cutWidgetTexts(const QWidget* root, bool withRoot, QStringList& cut)
{
    const auto report = [&cut](const QWidget* w, const QString& text, int need, int have) {
        cut << QStringLiteral("%1 \"%2\": needs %3 px, has %4 px").arg(describe(w), text).arg(need).arg(have);
    };
    for (const QLabel* label : widgetsBelow<QLabel>(root, withRoot)) {
        if (!isShown(label) || label->wordWrap() || !label->pixmap(Qt::ReturnByValue).isNull())
            continue;
        const QString text = plainText(label);
        if (text.trimmed().isEmpty())
            continue;
        // A vertical label writes its text upwards in a font of its own: its length is the
        // height the label asks for.
        if (label->inherits("VerticalLabel")) {
            if (label->minimumHeight() > label->height())
                report(label, text, label->minimumHeight(), label->height());
            continue;
        }
        const int need = widestLine(label->fontMetrics(), text);
        const int have = qMin(label->contentsRect().width() - 2 * label->margin() - qMax(0, label->indent()),
                              unclippedWidth(label));
        if (need > have + 1)
            report(label, text, need, have);
    }
    for (const QAbstractButton* button : widgetsBelow<QAbstractButton>(root, withRoot)) {
        if (!isShown(button) || button->text().isEmpty() || button->inherits("QToolButton"))
            continue;
        const ButtonRoom room = buttonRoom(button);
        if (room.need > room.have)
            report(button, room.text, room.need, room.have);
    }
    for (const QTabBar* bar : widgetsBelow<QTabBar>(root, withRoot)) {
        if (!isShown(bar))
            continue;
        // A tab narrower than its text shows it elided; a row longer than the bar may scroll.
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i))
                continue;
            const int need = bar->fontMetrics().horizontalAdvance(bar->tabText(i));
            const QRect tab = bar->tabRect(i);
            const int have = bar->shape() == QTabBar::RoundedWest || bar->shape() == QTabBar::RoundedEast
                                 ? tab.height()
                                 : tab.width();
            if (need > have)
                report(bar, bar->tabText(i), need, have);
        }
    }
    for (const QHeaderView* header : widgetsBelow<QHeaderView>(root, withRoot)) {
        if (!isShown(header) || header->orientation() != Qt::Horizontal || !header->model())
            continue;
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section) || header->sectionSize(section) == 0)
                continue;
            const QString text = header->model()->headerData(section, Qt::Horizontal).toString();
            if (text.isEmpty())
                continue;
            const int need = widestLine(header->fontMetrics(), text) + 6;
            if (need > header->sectionSize(section))
                report(header, text, need, header->sectionSize(section));
        }
    }
    for (const QProgressBar* bar : widgetsBelow<QProgressBar>(root, withRoot)) {
        if (!isShown(bar) || !bar->isTextVisible() || bar->text().isEmpty())
            continue;
        const int need = widestLine(bar->fontMetrics(), bar->text());
        if (need > bar->contentsRect().width())
            report(bar, bar->text(), need, bar->contentsRect().width());
    }
}

// The widgets that the shown graphics views below root hold in their scenes (a chart's row of
// check boxes), with their views. Each is a window of its own, out of root's findChildren.
inline QList<QPair<const QGraphicsView*, const QGraphicsProxyWidget*>> embeddedWidgets(const QWidget* root)
{
    QList<QPair<const QGraphicsView*, const QGraphicsProxyWidget*>> embedded;
    for (const QGraphicsView* view : root->findChildren<QGraphicsView*>()) {
        if (!isShown(view) || !view->scene())
            continue;
        for (const QGraphicsItem* item : view->scene()->items()) {
            const auto* proxy = qgraphicsitem_cast<const QGraphicsProxyWidget*>(item);
            if (proxy && proxy->widget() && proxy->isVisible() && proxy->effectiveOpacity() > 0.0)
                embedded.append({view, proxy});
        }
    }
    return embedded;
}

// Every shown text below root that is wider than the room its widget gives it: labels without
// word wrap, button captions (a check box's beside its indicator), tab texts of tab rows
// squeezed below their natural width, horizontal header sections, progress-bar texts, table
// cells, the same in widgets that charts hold in their scenes, and chart legends and axis titles
// cut with an ellipsis or by the chart's edge. One line per cut text.
inline QStringList cutTexts(const QWidget* root)
{
    QStringList cut;
    cutWidgetTexts(root, false, cut);
    for (const auto& embedded : embeddedWidgets(root)) {
        const QGraphicsView* view = embedded.first;
        const QGraphicsProxyWidget* proxy = embedded.second;
        QStringList inside;
        cutWidgetTexts(proxy->widget(), true, inside);
        // A widget that lies partly outside what the view shows is cut by the view's edge.
        const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
        if (!shown.contains(proxy->sceneBoundingRect().adjusted(1, 1, -1, -1)))
            inside << QStringLiteral("%1: partly outside the view").arg(describe(proxy->widget()));
        for (const QString& line : qAsConst(inside))
            cut << QStringLiteral("%1, in its scene: %2").arg(describe(view), line);
    }
    cutSceneTexts(root, cut);
    cutCellTexts(root, cut);
    return cut;
}

// Entries of shown lists that are wider than the list shows them, so that the user has to
// scroll sideways to read them. One line per such entry.
inline QStringList cutListEntries(const QWidget* root)
{
    QStringList cut;
    for (const QListView* list : root->findChildren<QListView*>()) {
        if (!isShown(list) || !list->model() || list->viewMode() != QListView::ListMode)
            continue;
        const QAbstractItemModel* model = list->model();
        const int have = list->viewport()->width();
        for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, list->modelColumn(), list->rootIndex());
            const int need = list->sizeHintForIndex(index).width();
            if (need > have) {
                cut << QStringLiteral("%1 \"%2\": needs %3 px, has %4 px")
                           .arg(describe(list), index.data().toString())
                           .arg(need)
                           .arg(have);
            }
        }
    }
    return cut;
}

// Whether the widget shows a value or a state a user reads: value fields, texts, lamps.
inline bool showsAValue(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return !label->text().trimmed().isEmpty();
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
           || qobject_cast<const QComboBox*>(widget) || widget->inherits("Indicator");
}

// The part of the widget's width that its ancestors leave in sight, up to its window; what
// scrolls away vertically does not count.
inline int widthInSight(const QWidget* widget)
{
    int left = 0;
    int right = widget->width();
    const QWidget* child = widget;
    for (const QWidget* parent = widget->parentWidget(); parent && !child->isWindow();
         parent = parent->parentWidget()) {
        left += child->x();
        right += child->x();
        left = qMax(left, 0);
        right = qMin(right, parent->width());
        child = parent;
    }
    return qMax(0, right - left);
}

// Values, texts and lamps below root that lie partly or wholly beyond the left or right edge of
// what their scroll areas and window show: the user would have to scroll sideways to read
// them. One line per such widget.
inline QStringList hiddenSideways(const QWidget* root)
{
    QStringList hidden;
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !showsAValue(widget) || widget->width() <= 0)
            continue;
        const int inSight = widthInSight(widget);
        if (inSight < widget->width()) {
            hidden << QStringLiteral("%1: %2 of %3 px in sight sideways")
                          .arg(describe(widget))
                          .arg(inSight)
                          .arg(widget->width());
        }
    }
    return hidden;
}

// What a product's status column must show without scrolling: its lamps and the texts down to
// and including its "System info" block (or the whole column when it has none). One line per
// part not wholly in sight.
inline QStringList statusHidden(const QWidget* statusArea)
{
    QStringList hidden;
    if (!statusArea || !statusArea->isVisible())
        return hidden;
    int end = -1; // the bottom of the System info block, in the column's coordinates
    for (const QLabel* label : statusArea->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text() != QLatin1String("System info"))
            continue;
        const QWidget* block = label->parentWidget() != statusArea ? label->parentWidget() : label;
        end = qMax(end, block->mapTo(statusArea, QPoint(0, block->height())).y());
    }
    for (const QWidget* widget : statusArea->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !(showsAValue(widget) && !qobject_cast<const QComboBox*>(widget)))
            continue;
        if (end >= 0 && widget->mapTo(statusArea, QPoint()).y() >= end)
            continue;
        if (!isFullyShown(widget)) {
            const auto* label = qobject_cast<const QLabel*>(widget);
            hidden << QStringLiteral("%1 \"%2\": not wholly in sight")
                          .arg(describe(widget), label ? plainText(label) : QString());
        }
    }
    return hidden;
}

// Whether the scroll area that shows widget is shorter than its content, so that part of the
// content lies below what it shows until the user scrolls.
inline bool scrollsItsContent(const QWidget* widget)
{
    for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (const auto* area = qobject_cast<const QScrollArea*>(parent))
            return area->widget() && area->viewport()->height() < area->widget()->height();
    }
    return false;
}

// Whether a shown scroll bar's handle can be told from the groove it moves in: a handle drawn in
// the colour of the panel under it is no sign that more content exists. A handle counts as seen
// when at least a tenth of its pixels (its fill, or at least its outline) differ clearly from
// the groove beside it.
inline bool barToBeSeen(const QScrollBar* bar)
{
    if (!bar->isVisible() || bar->width() <= 0 || bar->height() <= 0 || bar->maximum() <= bar->minimum())
        return false;
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    if (bar->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    const QStyle* style = bar->style();
    const QRect handle = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    const QRect groove = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar);
    // The longer stretch of the groove before or after the handle, as wide as the handle.
    const bool vertical = bar->orientation() == Qt::Vertical;
    const QRect before = vertical ? QRect(QPoint(handle.left(), groove.top()), QPoint(handle.right(), handle.top() - 1))
                                  : QRect(QPoint(groove.left(), handle.top()), QPoint(handle.left() - 1, handle.bottom()));
    const QRect after = vertical
                            ? QRect(QPoint(handle.left(), handle.bottom() + 1), QPoint(handle.right(), groove.bottom()))
                            : QRect(QPoint(handle.right() + 1, handle.top()), QPoint(groove.right(), handle.bottom()));
    const auto area = [](const QRect& rect) { return rect.isValid() ? rect.width() * rect.height() : 0; };
    const QRect beside = area(before) >= area(after) ? before : after;
    if (area(handle) == 0 || area(beside) == 0)
        return false;

    QWidget* window = bar->window();
    const QImage image = window->grab(QRect(bar->mapTo(window, QPoint()), bar->size())).toImage();
    const qreal scale = image.devicePixelRatio();
    const auto pixels = [&image, scale](const QRect& rect) {
        QList<QRgb> found;
        const QRect inImage = QRectF(QPointF(rect.topLeft()) * scale, QSizeF(rect.size()) * scale)
                                  .toAlignedRect()
                                  .intersected(image.rect());
        for (int y = inImage.top(); y <= inImage.bottom(); ++y) {
            for (int x = inImage.left(); x <= inImage.right(); ++x)
                found << image.pixel(x, y);
        }
        return found;
    };
    const QList<QRgb> grooveShown = pixels(beside);
    const QList<QRgb> handleShown = pixels(handle);
    if (grooveShown.isEmpty() || handleShown.isEmpty())
        return false;
    qint64 red = 0;
    qint64 green = 0;
    qint64 blue = 0;
    for (QRgb pixel : grooveShown) {
        red += qRed(pixel);
        green += qGreen(pixel);
        blue += qBlue(pixel);
    }
    const int n = grooveShown.size();
    const QRgb grooveColour = qRgb(int(red / n), int(green / n), int(blue / n));
    int differing = 0;
    for (QRgb pixel : handleShown) {
        const int distance = qMax(qAbs(qRed(pixel) - qRed(grooveColour)),
                                  qMax(qAbs(qGreen(pixel) - qGreen(grooveColour)),
                                       qAbs(qBlue(pixel) - qBlue(grooveColour))));
        if (distance >= 48)
            ++differing;
    }
    return differing * 10 >= handleShown.size();
}

// Where a widget lies that its scroll areas and its other ancestors do not show whole, up to
// root's window, or an empty text when the user sees it or reaches it by a vertical scroll bar
// that is shown. Content below or above what a scroll area shows counts as shown when the
// area's vertical scroll bar is visible and its range reaches it; content beside it, content
// that a parent without scrolling cuts, and content with no room at all do not. Item views
// (tables, trees) may also scroll their cells sideways with a shown horizontal scroll bar.
inline QString placementFault(const QWidget* widget, const QWidget* root,
                              QHash<const QScrollBar*, bool>* barsSeen = nullptr)
{
    if (widget->width() <= 0 || widget->height() <= 0)
        return QStringLiteral("no room (%1x%2 px)").arg(widget->width()).arg(widget->height());
    const QWidget* window = root->window();
    QRect rect = widget->rect();
    const QWidget* child = widget;
    for (const QWidget* parent = widget->parentWidget(); parent && !child->isWindow();
         parent = parent->parentWidget()) {
        rect.translate(child->pos());
        const QRect room = parent->rect();
        const auto* area = parent->objectName() == QLatin1String("qt_scrollarea_viewport")
                               ? qobject_cast<const QAbstractScrollArea*>(parent->parentWidget())
                               : nullptr;
        if (area) {
            const bool itemView = qobject_cast<const QAbstractItemView*>(area) != nullptr;
            const QScrollBar* across = area->horizontalScrollBar();
            if (rect.left() < room.left() || rect.right() > room.right()) {
                if (!itemView || !across->isVisible())
                    return QStringLiteral("beside the visible part of %1 (x %2..%3 of 0..%4)")
                        .arg(describe(area))
                        .arg(rect.left())
                        .arg(rect.right())
                        .arg(room.right());
            }
            if (rect.top() < room.top() || rect.bottom() > room.bottom()) {
                const QScrollBar* bar = area->verticalScrollBar();
                const bool seen = barsSeen && barsSeen->contains(bar) ? barsSeen->value(bar) : barToBeSeen(bar);
                if (barsSeen)
                    barsSeen->insert(bar, seen);
                if (!seen)
                    return QStringLiteral("outside the visible part of %1 (y %2..%3 of 0..%4), no scroll bar to be seen")
                        .arg(describe(area))
                        .arg(rect.top())
                        .arg(rect.bottom())
                        .arg(room.bottom());
                // Where the widget lies when the bar is at its top.
                const int top = rect.top() + bar->value() - bar->minimum();
                const int bottom = rect.bottom() + bar->value() - bar->minimum();
                if (top < 0 || bottom > room.bottom() + bar->maximum() - bar->minimum())
                    return QStringLiteral("beyond the scroll bar's reach in %1 (y %2..%3, reach 0..%4)")
                        .arg(describe(area))
                        .arg(top)
                        .arg(bottom)
                        .arg(room.bottom() + bar->maximum() - bar->minimum());
                // Scrolled to: the widget's part the area can bring into sight.
                if (rect.height() > room.height())
                    rect = QRect(rect.left(), room.top(), rect.width(), room.height());
                else if (rect.top() < room.top())
                    rect.moveTop(room.top());
                else
                    rect.moveBottom(room.bottom());
            }
            if (itemView)
                rect = rect.intersected(room);
        } else if (!room.contains(rect)) {
            return QStringLiteral("cut by %1 (%2x%3 px at %4,%5 in its %6x%7)")
                .arg(describe(parent))
                .arg(rect.width())
                .arg(rect.height())
                .arg(rect.x())
                .arg(rect.y())
                .arg(room.width())
                .arg(room.height());
        }
        child = parent;
        if (parent == window)
            break;
    }
    return QString();
}

// The height a label's text needs: one line of its font per line of text, or the lines its
// word wrap makes at its width.
inline int textHeight(const QLabel* label)
{
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                      -label->margin());
    const QString text = plainText(label);
    const QFontMetrics metrics = label->fontMetrics();
    if (label->wordWrap())
        return metrics.boundingRect(QRect(0, 0, qMax(1, room.width()), 100000), Qt::TextWordWrap, text).height();
    return metrics.boundingRect(QRect(0, 0, 100000, 100000), 0, text).height();
}

// Every shown button and text label below root (and, in statusColumn, every line: texts, lamps
// and buttons) that the user neither sees whole nor reaches by a shown vertical scroll bar, or
// that is squeezed below the height of its text, so that it is sliced. One line per widget.
inline QStringList hiddenWidgets(const QWidget* root, const QWidget* statusColumn = nullptr)
{
    QStringList hidden;
    QHash<const QScrollBar*, bool> barsSeen;
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        const auto* label = qobject_cast<const QLabel*>(widget);
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        const bool inStatus = statusColumn && statusColumn->isAncestorOf(widget) && showsAValue(widget);
        // The tab rows' own scroll arrows and the corner buttons of tables are parts of those.
        if (button && (widget->inherits("QToolButton") || widget->inherits("QTableCornerButton")))
            button = nullptr;
        if (label && plainText(label).trimmed().isEmpty() && label->pixmap(Qt::ReturnByValue).isNull())
            label = nullptr;
        if (!label && !button && !inStatus)
            continue;
        QString fault = placementFault(widget, root, &barsSeen);
        if (fault.isEmpty() && label && !label->inherits("VerticalLabel") && label->pixmap(Qt::ReturnByValue).isNull()) {
            const int need = textHeight(label);
            const int have = label->contentsRect().height() - 2 * label->margin();
            if (need > have + 1)
                fault = QStringLiteral("squeezed: its text needs %1 px high, has %2 px").arg(need).arg(have);
        }
        if (!fault.isEmpty()) {
            const QString text = label ? plainText(label) : button ? button->text() : QString();
            hidden << QStringLiteral("%1 \"%2\": %3").arg(describe(widget), text.simplified(), fault);
        }
    }
    return hidden;
}

// Where a top-level window leaves its screen's available area, or its button is not seen within
// its frame: a description of the frame and the area; empty when both lie on the screen.
inline QString offScreen(const QWidget* window, const QWidget* button)
{
    const QRect available = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QRect buttonArea(button->mapToGlobal(QPoint()), button->size());
    if (available.contains(frame) && frame.contains(buttonArea) && button->isVisible())
        return QString();
    return QStringLiteral("frame %1,%2 %3x%4 on %5x%6")
        .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
        .arg(available.width()).arg(available.height());
}

} // namespace LayoutChecks
