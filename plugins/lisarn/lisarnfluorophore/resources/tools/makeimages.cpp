// Draws the button images of the fluorophore panel and manager into the folder given as the
// first argument. Plain vector drawings, so they can be regenerated at any time:
//   g++ -std=c++17 -fPIC makeimages.cpp $(pkg-config --cflags --libs Qt5Gui) -o makeimages
//   QT_QPA_PLATFORM=offscreen ./makeimages ../../images
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <functional>

namespace {

const QColor kRed(0x87, 0x21, 0x2E);
const QColor kOrange(0xED, 0x6E, 0x00);
const QColor kGrey(0x55, 0x55, 0x55);
const QColor kWhite(Qt::white);

QString gFolder;

void draw(const QString& name, int size, const std::function<void(QPainter&, double)>& paint)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, size);
    p.end();
    img.save(gFolder + QLatin1Char('/') + name);
}

// A filled disc with a white cross.
void cross(QPainter& p, double s, const QColor& disc)
{
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(QRectF(1, 1, s - 2, s - 2));
    p.setPen(QPen(kWhite, s / 9.0, Qt::SolidLine, Qt::RoundCap));
    const double a = s * 0.32, b = s * 0.68;
    p.drawLine(QPointF(a, a), QPointF(b, b));
    p.drawLine(QPointF(a, b), QPointF(b, a));
}

// A filled disc with a white plus.
void plus(QPainter& p, double s, const QColor& disc)
{
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(QRectF(1, 1, s - 2, s - 2));
    p.setPen(QPen(kWhite, s / 8.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s * 0.5, s * 0.27), QPointF(s * 0.5, s * 0.73));
    p.drawLine(QPointF(s * 0.27, s * 0.5), QPointF(s * 0.73, s * 0.5));
}

// A small bell curve with an arrow into it: show in the view.
void addToView(QPainter& p, double s, const QColor& c)
{
    QPainterPath curve;
    curve.moveTo(2, s - 3);
    curve.cubicTo(s * 0.35, s - 3, s * 0.35, 4, s * 0.5, 4);
    curve.cubicTo(s * 0.65, 4, s * 0.65, s - 3, s - 2, s - 3);
    p.setPen(QPen(c, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    p.drawLine(QPointF(1, s - 2), QPointF(s - 1, s - 2));
}

// A pencil.
void pencil(QPainter& p, double s, const QColor& c)
{
    p.translate(s / 2, s / 2);
    p.rotate(45);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRect(QRectF(-s * 0.12, -s * 0.42, s * 0.24, s * 0.6));
    QPainterPath tip;
    tip.moveTo(-s * 0.12, s * 0.22);
    tip.lineTo(s * 0.12, s * 0.22);
    tip.lineTo(0, s * 0.42);
    tip.closeSubpath();
    p.drawPath(tip);
}

// Three lines of a list with bullets.
void list(QPainter& p, double s)
{
    p.setPen(QPen(kWhite, 2.0, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        const double y = s * (0.25 + 0.25 * i);
        p.drawPoint(QPointF(s * 0.18, y));
        p.drawLine(QPointF(s * 0.35, y), QPointF(s * 0.85, y));
    }
}

// Two chain links: a link to a file on the web.
void chain(QPainter& p, double s)
{
    p.setPen(QPen(kWhite, 2.2));
    p.setBrush(Qt::NoBrush);
    p.translate(s / 2, s / 2);
    p.rotate(-45);
    p.drawRoundedRect(QRectF(-s * 0.42, -s * 0.13, s * 0.48, s * 0.26), s * 0.13, s * 0.13);
    p.drawRoundedRect(QRectF(-s * 0.06, -s * 0.13, s * 0.48, s * 0.26), s * 0.13, s * 0.13);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    gFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    draw(QStringLiteral("delete18.png"), 18, [](QPainter& p, double s) { cross(p, s, kGrey); });
    draw(QStringLiteral("deleteHover18.png"), 18, [](QPainter& p, double s) { cross(p, s, kRed); });
    draw(QStringLiteral("Delete24.png"), 24, [](QPainter& p, double s) { cross(p, s, kGrey); });
    draw(QStringLiteral("Delete24Hover.png"), 24, [](QPainter& p, double s) { cross(p, s, kOrange); });
    draw(QStringLiteral("AddToView24.png"), 24, [](QPainter& p, double s) { addToView(p, s, kGrey); });
    draw(QStringLiteral("AddToView24Hover.png"), 24, [](QPainter& p, double s) { addToView(p, s, kOrange); });
    draw(QStringLiteral("Edit24.png"), 24, [](QPainter& p, double s) { pencil(p, s, kGrey); });
    draw(QStringLiteral("Edit24Hover.png"), 24, [](QPainter& p, double s) { pencil(p, s, kOrange); });
    draw(QStringLiteral("add18.png"), 18, [](QPainter& p, double s) { plus(p, s, kOrange); });
    draw(QStringLiteral("list20.png"), 20, [](QPainter& p, double s) { list(p, s); });
    draw(QStringLiteral("url_icon24.png"), 24, [](QPainter& p, double s) { chain(p, s); });
    return 0;
}
