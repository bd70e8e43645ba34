#include "splashimage.h"

#include <QtGui/QPainter>

SplashImage::SplashImage(QWidget* parent)
    : QWidget(parent)
    , m_picture(QStringLiteral(":/MainControlPanel/Images/Halvio_software_splash_screen.png"))
{
    // The picture comes from the device-handling library's resources; without it the widget
    // stays empty and takes no room of its own.
    if (m_picture.isNull())
        return;
    setMaximumSize(m_picture.size());
    setMinimumSize(m_picture.scaledToWidth(200, Qt::FastTransformation).size());
}

bool SplashImage::hasHeightForWidth() const
{
    return true;
}

int SplashImage::heightForWidth(int w) const
{
    if (m_picture.isNull() || w <= 0)
        return 0;
    return m_picture.scaledToWidth(w, Qt::FastTransformation).height();
}

void SplashImage::paintEvent(QPaintEvent* /*event*/)
{
    if (m_picture.isNull() || width() <= 0)
        return;
    const QPixmap scaled = m_picture.scaledToWidth(width(), Qt::SmoothTransformation);
    QPainter painter(this);
    painter.drawPixmap(0, 0, scaled);
}
