#pragma once

#include "pellix_global.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

// Shows one pixmap scaled to the widget's width, keeping its aspect ratio.
class PELLIX_EXPORT OverlayImage : public QWidget
{
    Q_OBJECT

public:
    explicit OverlayImage(QWidget* parent = nullptr);
    ~OverlayImage() override;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QPixmap image() const { return m_image; }

public slots:
    void setImage(QPixmap image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_image;
};
