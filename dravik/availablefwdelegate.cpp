/*
 * Keeps an AvailableFWEditor open in the cells it handles and moves data between that editor and
 * the model, leaving other cells to the base delegate, as isDelegateCell decides. createEditor
 * connects the editor's sigActionRequested to slotPriActionRequested, which emits commitData so
 * that the view calls setModelData. setEditorData feeds the editor from the cell's display value,
 * either a progress number or a details record.
 */
#include "availablefwdelegate.h"

#include "availablefweditor.h"
#include "devicedata.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>

namespace {

// Only integer types count as a progress value; anything else, a double or a string included, is
// read as a details record.
bool isIntValue(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Tries the stored type, then a conversion, and falls back to a default-constructed record.
tFirmwareDelegateDetails detailsOf(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<tFirmwareDelegateDetails>())
        return value.value<tFirmwareDelegateDetails>();
    QVariant copy = value;
    if (copy.isValid() && copy.convert(qMetaTypeId<tFirmwareDelegateDetails>()))
        return copy.value<tFirmwareDelegateDetails>();
    return tFirmwareDelegateDetails();
}

} // namespace

AvailableFWDelegate::AvailableFWDelegate(int columnId, QAbstractItemView* view)
    : DHStyledDeviceDelegate(columnId, view)
{
}

AvailableFWDelegate::~AvailableFWDelegate() = default;

bool AvailableFWDelegate::hasPersistentEditor() const
{
    return true;
}

QSize AvailableFWDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The size read here is the one setModelData stores from the editor. An invalid QSize (-1, -1)
    // fails the check and gets the base delegate's size.
    const QVariant value = index.data(Qt::SizeHintRole);
    if (value.isValid()) {
        const QSize size = value.toSize();
        if (size.width() >= 0 && size.height() >= 0)
            return size;
    }
    return DHStyledDeviceDelegate::sizeHint(option, index);
}

QWidget* AvailableFWDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    if (!isDelegateCell(index))
        return DHStyledDeviceDelegate::createEditor(parent, option, index);
    auto* editor = new AvailableFWEditor(parent);
    connect(editor, &AvailableFWEditor::sigActionRequested, this, &AvailableFWDelegate::slotPriActionRequested);
    return editor;
}

// Deleted later rather than at once, so the editor outlives the signal that may have led here.
void AvailableFWDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    Q_UNUSED(index)
    // The editor may be the sender of the signal that led here.
    if (editor)
        editor->deleteLater();
}

void AvailableFWDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* fwEditor = qobject_cast<AvailableFWEditor*>(editor);
    if (!fwEditor || !isDelegateCell(index)) {
        DHStyledDeviceDelegate::setEditorData(editor, index);
        return;
    }

    const QVariant value = index.data(Qt::DisplayRole);
    // Example: 42 enables the editor and shows 42 percent; -1 only disables it, and the editor
    // keeps whatever it showed last.
    if (isIntValue(value)) {
        const int percent = value.toInt();
        if (percent < 0) {
            fwEditor->setEnabled(false);
        } else {
            fwEditor->setEnabled(true);
            fwEditor->setUploadProgress(percent);
        }
        return;
    }

    const tFirmwareDelegateDetails details = detailsOf(value);
    fwEditor->setEnabled(true);
    // The list goes in before the selection, so setSelectedFW searches the refilled combo box.
    fwEditor->setAvailableFWs(details.available);
    fwEditor->setSelectedFW(details.selected);
}

void AvailableFWDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* fwEditor = qobject_cast<AvailableFWEditor*>(editor);
    if (!fwEditor || !isDelegateCell(index)) {
        DHStyledDeviceDelegate::setModelData(editor, model, index);
        return;
    }
    // Read before the first write: the view feeds the editor anew on each data change, which
    // clears its upload request.
    const QSize size = fwEditor->sizeHint();
    const tFirmwareDetails chosen = fwEditor->selectedFW();
    const bool upload = fwEditor->uploadRequested();
    // The size is written first, then the choice under exactly one of the two roles, picked by the
    // upload flag read above.
    model->setData(index, QVariant(size), Qt::SizeHintRole);
    model->setData(index, QVariant::fromValue(chosen), upload ? UploadRole : SelectRole);
}

void AvailableFWDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const
{
    if (!isDelegateCell(index)) {
        DHStyledDeviceDelegate::updateEditorGeometry(editor, option, index);
        return;
    }
    // The editor covers the whole cell rectangle.
    editor->setGeometry(option.rect);
}

void AvailableFWDelegate::slotPriActionRequested()
{
    // The cast leaves out any sender that is not an editor, so only editors trigger a commit.
    if (auto* editor = qobject_cast<AvailableFWEditor*>(sender()))
        emit commitData(editor);
}
