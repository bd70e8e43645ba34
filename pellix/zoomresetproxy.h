#pragma once

#include "pellix_global.h"

#include <QtWidgets/QGraphicsProxyWidget>

// Carries the wavelength chart's zoom-reset button into the chart's scene. Each time it is
// shown it clears the button's hover state, so no stale highlight reappears with it.
class PELLIX_EXPORT ZoomResetProxy : public QGraphicsProxyWidget
{
    Q_OBJECT

public:
    explicit ZoomResetProxy(QGraphicsItem* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

protected:
    void showEvent(QShowEvent* event) override;
};
