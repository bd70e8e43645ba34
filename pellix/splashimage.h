#pragma once

#include "pellix_global.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

// The picture on the Welcome tab, scaled to the widget's width with its aspect ratio kept.
class PELLIX_EXPORT SplashImage : public QWidget
{
    Q_OBJECT

public:
    explicit SplashImage(QWidget* parent = nullptr);

    bool hasHeightForWidth() const override;
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
};
