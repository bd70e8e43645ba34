#pragma once

#include <QDialog>

class ExtensionsCollection;

// The extensions overview: the catalogue's tree of loaded plug-ins and their extensions with a
// Close button below it.
class ExtensionDialog : public QDialog
{
    Q_OBJECT

public:
    ExtensionDialog(ExtensionsCollection* extensions, QWidget* parent = nullptr);

    QSize sizeHint() const override;
};
