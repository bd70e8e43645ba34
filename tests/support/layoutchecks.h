#pragma once

// Checks on a laid-out widget tree as a user sees it: texts that do not fit their widget, and
// widgets that lie outside what their scroll areas show. Header-only, for widget tests.

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFontMetrics>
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
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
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
                        cut << QStringLiteral("%1 cell \"%2\": needs %3 px, has %4 px")
                                   .arg(describe(view), text)
                                   .arg(need.width())
                                   .arg(have);
                    }
                }
            }
        }
    }
}

// Every shown text below root that is wider than the room its widget gives it: labels without
// word wrap, button captions, tab texts of tab rows squeezed below their natural width,
// horizontal header sections, progress-bar texts, table cells, and chart legends and axis titles
// cut with an ellipsis or by the chart's edge. One line per cut text.
inline QStringList cutTexts(const QWidget* root)
{
    QStringList cut;
    const auto report = [&cut](const QWidget* w, const QString& text, int need, int have) {
        cut << QStringLiteral("%1 \"%2\": needs %3 px, has %4 px").arg(describe(w), text).arg(need).arg(have);
    };
    for (const QLabel* label : root->findChildren<QLabel*>()) {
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
    for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (!isShown(button) || button->text().isEmpty() || button->inherits("QToolButton"))
            continue;
        QString text = button->text();
        text.remove(QLatin1Char('&'));
        int need = widestLine(button->fontMetrics(), text);
        if (!button->icon().isNull())
            need += button->iconSize().width();
        if (need > button->contentsRect().width())
            report(button, text, need, button->contentsRect().width());
    }
    for (const QTabBar* bar : root->findChildren<QTabBar*>()) {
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
    for (const QHeaderView* header : root->findChildren<QHeaderView*>()) {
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
    for (const QProgressBar* bar : root->findChildren<QProgressBar*>()) {
        if (!isShown(bar) || !bar->isTextVisible() || bar->text().isEmpty())
            continue;
        const int need = widestLine(bar->fontMetrics(), bar->text());
        if (need > bar->contentsRect().width())
            report(bar, bar->text(), need, bar->contentsRect().width());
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

// Whether a shown scroll bar can be told from what lies behind it: its handle drawn in the
// colour of the panel under it is no sign that more content exists.
inline bool barToBeSeen(const QScrollBar* bar)
{
    if (!bar->isVisible() || bar->width() <= 0 || bar->height() <= 0)
        return false;
    QWidget* window = bar->window();
    const QImage image = window->grab(QRect(bar->mapTo(window, QPoint()), bar->size())).toImage();
    int darkest = 255;
    int lightest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            darkest = qMin(darkest, grey);
            lightest = qMax(lightest, grey);
        }
    }
    return lightest - darkest >= 48;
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

} // namespace LayoutChecks
