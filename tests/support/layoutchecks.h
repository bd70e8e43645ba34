#pragma once

// Checks on a laid-out widget tree as a user sees it: texts that do not fit their widget, and
// widgets that lie outside what their scroll areas show. Header-only, for widget tests.

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QRegion>
#include <QStringList>
#include <QTabBar>
#include <QTextDocument>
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

// Texts drawn in a graphics view that were cut to their room with an ellipsis: chart legends
// and axis titles elide what does not fit ("Peak output pow...").
inline void cutSceneTexts(const QWidget* root, QStringList& cut)
{
    for (const QGraphicsView* view : root->findChildren<QGraphicsView*>()) {
        // A chart cuts its texts to its own size, wherever its scroll area shows it.
        if (!view->isVisible() || !view->scene())
            continue;
        for (const QGraphicsItem* item : view->scene()->items()) {
            const auto* text = qgraphicsitem_cast<const QGraphicsTextItem*>(item);
            if (!text || !text->isVisible())
                continue;
            const QString shown = text->toPlainText().trimmed();
            if (shown.endsWith(QLatin1String("...")) || shown.endsWith(QChar(0x2026)))
                cut << QStringLiteral("%1 \"%2\": cut to its room").arg(describe(view), shown);
        }
    }
}

// Every shown text below root that is wider than the room its widget gives it: labels without
// word wrap, button captions, tab texts of tab rows squeezed below their natural width,
// horizontal header sections, progress-bar texts, and chart legends and axis titles cut with
// an ellipsis. One line per cut text.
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

} // namespace LayoutChecks
