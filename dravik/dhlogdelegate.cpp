/*
 * Builds the log row once as a parentless widget that the delegate deletes itself. The row's size
 * hint sizes every cell, and the button flips the delegate between saving and not saving,
 * relabelling itself.
 */
#include "dhlogdelegate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

DHLogDelegate::DHLogDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , editorWidget(new QWidget)
    , saveButton(new QPushButton(tr("Save log"), editorWidget))
    , progressBar(new QProgressBar(editorWidget))
    , infoLabel(new QLabel(editorWidget))
{
    auto* layout = new QHBoxLayout(editorWidget);
    layout->addWidget(saveButton, 0);
    // Only the label has stretch 1, so it takes whatever width the button and bar leave.
    layout->addWidget(infoLabel, 1);
    layout->addWidget(progressBar, 0);
    connect(saveButton, &QPushButton::clicked, this, &DHLogDelegate::slotSaveCancelClicked);
}

DHLogDelegate::~DHLogDelegate()
{
    // The row has no QObject parent, so this delete is the only place it goes; its children go
    // with it.
    delete editorWidget;
}

void DHLogDelegate::slotSaveCancelClicked()
{
    // The first click gives saving and "Cancel"; the second returns to "Save log".
    saving = !saving;
    saveButton->setText(saving ? tr("Cancel") : tr("Save log"));
}

void DHLogDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(option) Q_UNUSED(index)
    painter->save();
    painter->restore();
}

QSize DHLogDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(option) Q_UNUSED(index)
    return editorWidget->sizeHint();
}
