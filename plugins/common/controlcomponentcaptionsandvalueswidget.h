#pragma once

#include <QWidget>

// A plain widget that carries a caption-and-value grid as its layout.
class ControlComponentCaptionsAndValuesWidget : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

public slots:
    void slotSetVisible(bool visible) { setVisible(visible); }
};
