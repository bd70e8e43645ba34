#pragma once

#include "pellix_global.h"

#include <QtWidgets/QWidget>

// Plain widget that paints its style-sheet background and border.
class PELLIX_EXPORT QWidgetNG : public QWidget
{
    Q_OBJECT

public:
    explicit QWidgetNG(QWidget* parent = nullptr);
    ~QWidgetNG() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
