/*
 * Extends QComboBox with per-item visibility, enabled state and tool tips. Visibility hides rows
 * in the view when it is a QListView. The enabled state is stored under Qt::UserRole, which
 * ComboBoxNGItemModel turns into selectability. Tool tips sit in Qt::ToolTipRole, and with
 * relaying on, the box takes the current item's tip when a tool tip event arrives. Each per-item
 * call first checks the index against count().
 */
#include "comboboxng.h"

#include "comboboxngitemmodel.h"

#include <QtGui/QWheelEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>

ComboBoxNG::ComboBoxNG(QWidget* parent)
    : QComboBox(parent)
{
    setObjectName(QStringLiteral("ComboBoxNG"));
    // The delegate has no parent (the style sheet's item rules then apply); it is deleted
    // together with the list view that uses it.
    auto* delegate = new QStyledItemDelegate();
    setItemDelegate(delegate);
    connect(view(), &QObject::destroyed, delegate, [delegate] { delete delegate; });
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_model = new ComboBoxNGItemModel(this);
    setModel(m_model);
}

ComboBoxNG::~ComboBoxNG() = default;

void ComboBoxNG::setItemVisible(int index, bool visible)
{
    if (!isRow(index))
        return;
    // Only a QListView can hide rows: with another view the call does nothing, and isItemVisible
    // reports true.
    if (auto* list = qobject_cast<QListView*>(view()))
        list->setRowHidden(index, !visible);
}

bool ComboBoxNG::isItemVisible(int index)
{
    if (!isRow(index))
        return false;
    if (auto* list = qobject_cast<QListView*>(view()))
        return !list->isRowHidden(index);
    return true;
}

void ComboBoxNG::setItemEnabled(int index, bool enabled)
{
    if (!isRow(index))
        return;
    setItemData(index, enabled, Qt::UserRole);
}

bool ComboBoxNG::isItemEnabled(int index)
{
    // Only the own model keeps an enabled state under UserRole; after setModel with another model
    // this reports false.
    if (!isRow(index) || model() != m_model)
        return false;
    return itemData(index, Qt::UserRole).toBool();
}

void ComboBoxNG::setItemToolTip(int index, QString text)
{
    if (!isRow(index))
        return;
    setItemData(index, text, Qt::ToolTipRole);
}

QString ComboBoxNG::itemTooltip(int index)
{
    if (!isRow(index))
        return QString();
    return itemData(index, Qt::ToolTipRole).toString();
}

void ComboBoxNG::setRelayItemToolTip(bool relay)
{
    m_relayItemToolTip = relay;
}

bool ComboBoxNG::hasReayItemTooltip()
{
    return m_relayItemToolTip;
}

void ComboBoxNG::refreshToolTip()
{
    if (m_relayItemToolTip && model() == m_model)
        setToolTip(itemTooltip(currentIndex()));
}

void ComboBoxNG::setCurrentIndexWithoutEmits(int index)
{
    // While signals are blocked, currentIndexChanged and every other signal of the box stay silent
    // for this call.
    blockSignals(true);
    QComboBox::setCurrentIndex(index);
    blockSignals(false);
}

bool ComboBoxNG::event(QEvent* event)
{
    // Refreshing just before QComboBox handles the event makes the tip match the item that is
    // current at hover time.
    if (event->type() == QEvent::ToolTip)
        refreshToolTip();
    return QComboBox::event(event);
}

void ComboBoxNG::wheelEvent(QWheelEvent* event)
{
    // Without focus the wheel event is ignored, so it passes to the parent.
    if (hasFocus()) {
        QComboBox::wheelEvent(event);
        return;
    }
    // Let the surrounding page scroll instead of changing the value.
    event->ignore();
}

void ComboBoxNG::resizeEvent(QResizeEvent* event)
{
    // The pop-up container: frameless and translucent so the style sheet's rounded corners show.
    if (auto* popup = findChild<QFrame*>()) {
        // The flags are set again on every resize.
        popup->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
        popup->setAttribute(Qt::WA_TranslucentBackground);
    }
    QComboBox::resizeEvent(event);
}
