#pragma once

// Input and rendering helpers shared by the widget tests.

#include "rangedinputslider.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

namespace SliderTest {

// Sends one mouse event at pos; a move carries no button of its own, only the held ones.
inline void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Replaces the field's text by typing and accepts it with Return.
inline void typeAndAccept(QLineEdit* input, const QString& text)
{
    input->selectAll();
    QTest::keyClicks(input, text);
    QTest::keyClick(input, Qt::Key_Return);
}

// A range panel in nm whose start and stop both take 2 to 50 with one decimal, the stop at 50.
inline RangedInputSlider* rangeTwoToFifty()
{
    auto* range = new RangedInputSlider(0);
    range->setUnitText(QStringLiteral("nm"));
    range->setPrecision(1);
    range->setStartRange(2, 50);
    range->setStopRange(2, 50);
    range->setStopValue(50);
    return range;
}

// Paints the widget onto a white image of its size.
inline QImage render(QWidget& w)
{
    QImage image(w.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    w.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

} // namespace SliderTest
