#pragma once

#include "dhstyleddevicedelegate.h"
#include "dravik_global.h"

// The delegate of the firmware-available and bootloader-available columns of device rows. Its
// cells keep an AvailableFWEditor open; the delegate feeds it from the cell's value (a
// percentage while the device uploads, -1 while no choice is possible, else the offered and
// chosen versions) and writes the editor's size and its choice (Qt::UserRole + 2) or upload
// request (Qt::UserRole + 3) back into the model. Other cells get the plain styled-delegate
// behaviour. GUI thread only; a child of its view.
class DRAVIK_EXPORT AvailableFWDelegate : public DHStyledDeviceDelegate
{
    Q_OBJECT

public:
    // The roles under which the chosen record is written back.
    static constexpr int SelectRole = Qt::UserRole + 2;
    static constexpr int UploadRole = Qt::UserRole + 3;

    AvailableFWDelegate(int columnId, QAbstractItemView* view);
    ~AvailableFWDelegate() override;

    bool hasPersistentEditor() const override;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

public slots:
    // Commits the sending editor's choice or upload request.
    void slotPriActionRequested();
};
