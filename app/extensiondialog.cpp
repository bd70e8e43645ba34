/*
 * Shows the extensions catalogue's tree above a right-aligned Close button in a plain dialog.
 */
#include "extensiondialog.h"

#include "extensionscollection.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

ExtensionDialog::ExtensionDialog(ExtensionsCollection* extensions, QWidget* parent)
    : QDialog(parent)
{
    // Removes the title bar's context-help button.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("Extensions Overview"));

    // The catalogue builds a fresh tree on every call; the layout makes it our child.
    QTreeWidget* tree = extensions->GetExtensionTreeWidget(nullptr);

    auto* closeButton = new QPushButton(tr("Close"));
    connect(closeButton, &QPushButton::clicked, this, &ExtensionDialog::close);

    auto* layout = new QVBoxLayout;
    layout->addWidget(tree, 0);
    layout->addWidget(closeButton, 0, Qt::AlignRight);
    setLayout(layout);
}

QSize ExtensionDialog::sizeHint() const
{
    // The layout starts the dialog at this size, 640 by 480, whatever the tree's own hint.
    return QSize(640, 480);
}
