#pragma once

#include "pellix_global.h"

#include <QtWidgets/QWidget>

// A plain widget that paints its style-sheet background, white or light grey.
class PELLIX_EXPORT ContainerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ContainerWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Takes effect when the widget is polished, so it is set before the widget is first shown.
    void setDarkBackground(bool dark);

protected:
    void paintEvent(QPaintEvent* event) override;
};
