/*
 * Paints one pixmap scaled to the widget's width from the top-left corner, and reports the
 * matching height through heightForWidth so layouts keep its aspect ratio.
 */
#include "overlayimage.h"

#include <QtGui/QPainter>

OverlayImage::OverlayImage(QWidget* parent)
    : QWidget(parent)
{
}

OverlayImage::~OverlayImage() = default;

bool OverlayImage::hasHeightForWidth() const
{
    return true;
}

int OverlayImage::heightForWidth(int width) const
{
    if (m_image.isNull() || width <= 0)
        return 0;
    return m_image.scaledToWidth(width, Qt::FastTransformation).height();
}

void OverlayImage::setImage(QPixmap image)
{
    m_image = image;
    setMaximumSize(image.width(), image.height());
    // Example: an 800 x 400 pixmap gives a minimum of 200 x 100 and a maximum of 800 x 400.
    const QSize minimum =
        image.isNull() ? QSize(0, 0) : image.scaledToWidth(200, Qt::FastTransformation).size();
    setMinimumSize(minimum);
}

void OverlayImage::paintEvent(QPaintEvent*)
{
    if (m_image.isNull() || width() <= 0)
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_image.scaledToWidth(width(), Qt::SmoothTransformation));
}
