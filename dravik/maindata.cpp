/*
 * Supplies the cells, headers and flags of a main item in the selector tree. Column ids above 99
 * are passed to the extension that extensionGetPri returns. Ids 0 to 6 give fixed translated
 * texts, a spacer image, the item's icons and m_itemText. setItemText and onDHDataItemIconChanged
 * report columns 5 and 6 as changed through sigDataChanged.
 */
#include "maindata.h"

#include "devicehandlerdata.h"
#include "dhextension.h"

#include <QDebug>
#include <QPixmap>

MainData::MainData(DeviceHandlerData* handler)
    : DHDataItem(handler)
{
}

MainData::~MainData() = default;

Qt::ItemFlags MainData::columnFlags(int columnId)
{
    // Every column is selectable and enabled but never editable.
    Q_UNUSED(columnId)
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant MainData::columnData(int columnId, int role)
{
    if (columnId > 99) {
        // Without that extension, extension columns are empty.
        DHExtension* extension = extensionGetPri();
        return extension ? extension->extColumnData(columnId, role) : QVariant();
    }

    if (role == Qt::DisplayRole) {
        switch (columnId) {
        case 2: return tr("MainName");
        case 3: return tr("MainType");
        case 4: return tr("MainDescStr");
        case 5:
        // Ids 5 and 6 carry the name beside the icons; an empty name gives no value, so only the
        // icon shows.
        case 6: return m_itemText.isEmpty() ? QVariant() : QVariant(m_itemText);
        default: return QVariant();
        }
    }
    if (role == Qt::DecorationRole) {
        switch (columnId) {
        case 0:
        // Columns 0 and 1 carry only the spacer image from the resources.
        case 1: return resourcePixmap(QStringLiteral(":/DeviceHandlerData/Images/RowHeightSpacer.png"));
        case 5: return getIconH16();
        case 6: return getIconH32();
        default: return QVariant();
        }
    }
    return QVariant();
}

bool MainData::setColumnData(int columnId, const QVariant& value, int role)
{
    // Every cell is read-only: writes are refused.
    Q_UNUSED(columnId) Q_UNUSED(value) Q_UNUSED(role)
    return false;
}

QVariant MainData::columnHeader(int columnId, int role)
{
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (columnId) {
    case 2: return tr("Name");
    case 3: return tr("Type");
    case 4: return tr("Description");
    case 5:
    case 6: return tr("Type");
    default: return QVariant();
    }
}

bool MainData::setColumnHeader(int columnId, const QVariant& value, int role)
{
    Q_UNUSED(columnId) Q_UNUSED(value) Q_UNUSED(role)
    return false;
}

QAbstractItemDelegate* MainData::columnDelegate(QAbstractItemView* view, int columnId)
{
    Q_UNUSED(view) Q_UNUSED(columnId)
    return nullptr;
}

QWidget* MainData::columnHeaderWidget(int unused, int columnId)
{
    qDebug() << "MainData::columnHeaderWidget" << unused << columnId;
    return nullptr;
}

void MainData::setItemText(const QString& text)
{
    // An unchanged name emits nothing.
    if (text == m_itemText)
        return;
    m_itemText = text;
    emit sigDataChanged(this, 5);
    emit sigDataChanged(this, 6);
}

void MainData::onDHDataItemIconChanged()
{
    emit sigDataChanged(this, 5);
    emit sigDataChanged(this, 6);
}
