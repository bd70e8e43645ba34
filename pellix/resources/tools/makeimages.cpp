// Draws the small images of the widget library's style sheet into the folder given as the first
// argument. The pictures are plain vector drawings so that they can be regenerated at any time:
//   g++ -std=c++17 -fPIC makeimages.cpp $(pkg-config --cflags --libs Qt5Gui) -o makeimages
//   QT_QPA_PLATFORM=offscreen ./makeimages ../images
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <functional>

namespace {

const QColor kRed(0x87, 0x21, 0x2E);
const QColor kOrange(0xED, 0x6E, 0x00);
const QColor kPale(0xDD, 0xDD, 0xDD);
const QColor kMid(0xC6, 0xC6, 0xC6);
const QColor kDark(0x44, 0x44, 0x44);
const QColor kGreyText(0x66, 0x66, 0x66);
const QColor kDisabledText(0x99, 0x99, 0x99);
const QColor kGreen(0x95, 0xD4, 0x00);
const QColor kWhite(Qt::white);

// The output folder, set from the command line in main before any image is drawn.
QString gFolder;

// Each image starts fully transparent in premultiplied ARGB, with antialiasing. The painter is
// ended before saving so that all drawing is in the image, and QImage takes the file format from
// the name's suffix.
void draw(const QString& name, int w, int h, const std::function<void(QPainter&)>& paint)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    p.end();
    img.save(gFolder + QLatin1Char('/') + name);
}

// Up puts the base along the bottom and the apex at the top centre; down puts the base along the
// top and the apex at the bottom centre.
QPainterPath triangle(QRectF r, bool up)
{
    QPainterPath path;
    if (up) {
        path.moveTo(r.left(), r.bottom());
        path.lineTo(r.center().x(), r.top());
        path.lineTo(r.right(), r.bottom());
    } else {
        path.moveTo(r.left(), r.top());
        path.lineTo(r.right(), r.top());
        path.lineTo(r.center().x(), r.bottom());
    }
    path.closeSubpath();
    return path;
}

void arrow(const QString& name, int w, int h, bool up, const QColor& c)
{
    draw(name, w, h, [&](QPainter& p) {
        // Inset by half a pixel so the antialiased edges fall inside the image; e.g. 20×12 gives a
        // triangle in the rect 0.5, 0.5, 19, 11.
        p.fillPath(triangle(QRectF(0.5, 0.5, w - 1.0, h - 1.0), up), c);
    });
}

// A check mark through three points given as fractions of r, so it scales with the rect. Round
// caps and joins soften its ends and its corner.
void tick(QPainter& p, QRectF r, const QColor& c, qreal width)
{
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(r.left() + r.width() * 0.18, r.top() + r.height() * 0.52);
    path.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.76);
    path.lineTo(r.left() + r.width() * 0.82, r.top() + r.height() * 0.26);
    p.drawPath(path);
}

// The two diagonals of r; the round caps reach half the pen width beyond its corners.
void cross(QPainter& p, QRectF r, const QColor& c, qreal width)
{
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

// s is the side in pixels, and the box leaves a 1 px margin. A checked box is a filled rounded
// square, orange on hover and red otherwise, with a white tick of pen width s / 9 (about 2.8 for
// 25).
void checkbox(const QString& name, int s, bool checked, bool hover)
{
    draw(name, s, s, [&](QPainter& p) {
        const QRectF r(1, 1, s - 2, s - 2);
        if (checked) {
            p.setPen(Qt::NoPen);
            p.setBrush(hover ? kOrange : kRed);
            p.drawRoundedRect(r, 3, 3);
            tick(p, r, kWhite, s / 9.0);
        } else {
            // An unchecked box has a white fill and a 1.5 px outline. The rect is inset by half a
            // pixel more so the stroke stays within the margin.
            p.setPen(QPen(hover ? kOrange : QColor(0x99, 0x99, 0x99), 1.5));
            p.setBrush(kWhite);
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        }
    });
}

void radio(const QString& name, bool checked, bool hover)
{
    draw(name, 16, 16, [&](QPainter& p) {
        // The outline colour goes to hover first, then checked, then grey. A checked button adds a
        // 7 px dot centred in the 16 px image.
        p.setPen(QPen(hover ? kOrange : (checked ? kRed : kGreyText), 1.5));
        p.setBrush(kWhite);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        if (checked) {
            p.setPen(Qt::NoPen);
            p.setBrush(kRed);
            p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
        }
    });
}

// A filled triangle with a white bar and, below it, a dot drawn as a point with the round-capped
// 2.2 px pen.
void warning(const QString& name, const QColor& c)
{
    draw(name, 22, 22, [&](QPainter& p) {
        QPainterPath path;
        path.moveTo(11, 1.5);
        path.lineTo(21, 20);
        path.lineTo(1, 20);
        path.closeSubpath();
        p.fillPath(path, c);
        p.setPen(QPen(kWhite, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11, 7.5), QPointF(11, 13.5));
        p.drawPoint(QPointF(11, 17));
    });
}

void cog(const QString& name, const QColor& c)
{
    draw(name, 20, 20, [&](QPainter& p) {
        // Drawn around the image centre: eight teeth, each after a further 45° turn, so the turns
        // add up to a full circle.
        p.translate(10, 10);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        for (int i = 0; i < 8; ++i) {
            p.drawRoundedRect(QRectF(-1.8, -9.5, 3.6, 5), 1, 1);
            p.rotate(45);
        }
        QPainterPath ring;
        // Two circles in one path; with the path's default odd-even fill, the inner one stays open
        // and leaves a ring.
        ring.addEllipse(QPointF(0, 0), 6.8, 6.8);
        ring.addEllipse(QPointF(0, 0), 2.6, 2.6);
        p.drawPath(ring);
    });
}

void roundButton(const QString& name, const QColor& c, bool play)
{
    // A 32 px disc with a white right-pointing triangle when play is set, otherwise a white 12 px
    // square.
    draw(name, 34, 34, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QRectF(1, 1, 32, 32));
        p.setBrush(kWhite);
        if (play) {
            QPainterPath path;
            path.moveTo(13, 9);
            path.lineTo(25, 17);
            path.lineTo(13, 25);
            path.closeSubpath();
            p.drawPath(path);
        } else {
            p.drawRect(QRectF(11, 11, 12, 12));
        }
    });
}

void pencil(const QString& name, const QColor& c)
{
    draw(name, 24, 24, [&](QPainter& p) {
        // Turned 45° about the centre, a body rect with a triangular tip below it is drawn in the
        // turned frame.
        p.translate(12, 12);
        p.rotate(45);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRect(QRectF(-3, -10, 6, 15));
        QPainterPath tip;
        tip.moveTo(-3, 6);
        tip.lineTo(3, 6);
        tip.lineTo(0, 11);
        tip.closeSubpath();
        p.drawPath(tip);
    });
}

void floppy(const QString& name, int s, const QColor& c)
{
    draw(name, s, s, [&](QPainter& p) {
        // Laid out on a 32-unit grid scaled by u; e.g. s 18 gives u 0.5625. The body has its
        // top-right corner cut, and two white rects sit inside it.
        const qreal u = s / 32.0;
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        QPainterPath body;
        body.moveTo(3 * u, 3 * u);
        body.lineTo(24 * u, 3 * u);
        body.lineTo(29 * u, 8 * u);
        body.lineTo(29 * u, 29 * u);
        body.lineTo(3 * u, 29 * u);
        body.closeSubpath();
        p.drawPath(body);
        p.setBrush(kWhite);
        p.drawRect(QRectF(8 * u, 5 * u, 13 * u, 8 * u));
        p.drawRect(QRectF(8 * u, 18 * u, 16 * u, 9 * u));
    });
}

void setMark(const QString& name, const QColor& c)
{
    // A rounded square with a white tick inset by 2 px from it.
    draw(name, 32, 32, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
        tick(p, QRectF(4, 4, 24, 24), kWhite, 3.5);
    });
}

void trash(const QString& name, const QColor& c)
{
    // Lid and handle bars above a rounded body with three white slots.
    draw(name, 20, 20, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRect(QRectF(3, 4, 14, 2));
        p.drawRect(QRectF(8, 2, 4, 2));
        p.drawRoundedRect(QRectF(4.5, 7, 11, 12), 1.5, 1.5);
        p.setBrush(kWhite);
        for (qreal x : {7.5, 9.5, 11.5})
            p.drawRect(QRectF(x, 9, 1, 8));
    });
}

void magnifier(const QString& name, const QColor& c)
{
    draw(name, 18, 18, [&](QPainter& p) {
        // A 2 px ring, with a round-capped 3 px handle running from its lower right.
        p.setPen(QPen(c, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2, 2, 10, 10));
        p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11.5, 11.5), QPointF(16, 16));
    });
}

void prerequisite(const QString& name, bool fulfilled)
{
    // A green disc with a tick when fulfilled, otherwise a reddish disc with a cross.
    draw(name, 25, 25, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(fulfilled ? kGreen : QColor(0xE5, 0x58, 0x30));
        p.drawEllipse(QRectF(1, 1, 23, 23));
        if (fulfilled)
            tick(p, QRectF(3, 3, 19, 19), kWhite, 3);
        else
            cross(p, QRectF(8, 8, 9, 9), kWhite, 3);
    });
}

void logo(const QString& name)
{
    // A six-point mark at the left, and bold letter-spaced text vertically centred in the 125 px
    // to its right. How the text looks depends on the fonts installed.
    draw(name, 157, 35, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        QPainterPath mark;
        mark.moveTo(2, 33);
        mark.lineTo(14, 2);
        mark.lineTo(26, 33);
        mark.lineTo(20, 33);
        mark.lineTo(14, 17);
        mark.lineTo(8, 33);
        mark.closeSubpath();
        p.drawPath(mark);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(26);
        f.setBold(true);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        p.setFont(f);
        p.setPen(QColor(0x55, 0x55, 0x55));
        p.drawText(QRectF(32, 0, 125, 35), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("MARVO"));
    });
}

} // namespace

int main(int argc, char** argv)
{
    // The application object comes first so that painting with fonts works.
    QGuiApplication app(argc, argv);
    // The first argument is read in the local 8-bit encoding; without one, the images go to the
    // current directory.
    gFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    // Each call writes one file, and the hover variants use the orange colour.
    radio(QStringLiteral("radio.png"), false, false);
    radio(QStringLiteral("radioHover.png"), false, true);
    radio(QStringLiteral("radioChecked.png"), true, false);
    // The checkboxes in two sizes, 25 and 18 px, each in all four combinations of checked and
    // hover.
    checkbox(QStringLiteral("checkbox.png"), 25, false, false);
    checkbox(QStringLiteral("checkboxHover.png"), 25, false, true);
    checkbox(QStringLiteral("checkboxChecked.png"), 25, true, false);
    checkbox(QStringLiteral("checkboxCheckedHover.png"), 25, true, true);
    checkbox(QStringLiteral("checkbox18.png"), 18, false, false);
    checkbox(QStringLiteral("checkboxHover18.png"), 18, false, true);
    checkbox(QStringLiteral("checkboxChecked18.png"), 18, true, false);
    checkbox(QStringLiteral("checkboxCheckedHover18.png"), 18, true, true);
    prerequisite(QStringLiteral("PreRequisiteMissing.png"), false);
    prerequisite(QStringLiteral("PreRequisiteFulfilled.png"), true);
    magnifier(QStringLiteral("zoomreset18.png"), kDark);
    magnifier(QStringLiteral("zoomresetHover18.png"), kOrange);
    floppy(QStringLiteral("save18.png"), 18, kDark);
    floppy(QStringLiteral("saveHover18.png"), 18, kOrange);

    // Arrows in small and big sizes, pointing up and down, pale with an orange hover state.
    arrow(QStringLiteral("upArrowSmall1.png"), 20, 12, true, kPale);
    arrow(QStringLiteral("upArrowSmall1Hover.png"), 20, 12, true, kOrange);
    arrow(QStringLiteral("dnArrowSmall1.png"), 20, 12, false, kPale);
    arrow(QStringLiteral("dnArrowSmall1Hover.png"), 20, 12, false, kOrange);
    arrow(QStringLiteral("upArrowBig1.png"), 36, 22, true, kPale);
    arrow(QStringLiteral("upArrowBig1Hover.png"), 36, 22, true, kOrange);
    arrow(QStringLiteral("dnArrowBig1.png"), 36, 22, false, kPale);
    arrow(QStringLiteral("dnArrowBig1Hover.png"), 36, 22, false, kOrange);
    // Smaller arrows in grey, hover, disabled and dark states.
    arrow(QStringLiteral("downArrow.png"), 12, 8, false, kGreyText);
    arrow(QStringLiteral("downArrowHover.png"), 12, 8, false, kOrange);
    arrow(QStringLiteral("downArrowDisabled.png"), 12, 8, false, kDisabledText);
    arrow(QStringLiteral("upArrow.png"), 12, 8, true, kGreyText);
    arrow(QStringLiteral("downArrowDark.png"), 12, 8, false, kDark);
    arrow(QStringLiteral("downArrow10Dark.png"), 10, 6, false, kDark);
    arrow(QStringLiteral("downArrow10Hover.png"), 10, 6, false, kOrange);
    arrow(QStringLiteral("downArrow10Disabled.png"), 10, 6, false, kDisabledText);

    // The cross images call draw directly with a lambda around cross.
    draw(QStringLiteral("cross.png"), 14, 14, [](QPainter& p) { cross(p, QRectF(2, 2, 10, 10), kDark, 2.5); });
    draw(QStringLiteral("crossHover.png"), 14, 14, [](QPainter& p) { cross(p, QRectF(2, 2, 10, 10), kOrange, 2.5); });
    warning(QStringLiteral("warningGrey.png"), kMid);
    warning(QStringLiteral("warningOrange.png"), kOrange);
    cog(QStringLiteral("settings.png"), kMid);
    cog(QStringLiteral("settingsHover.png"), kOrange);

    // Play, stop and save come in normal, hover and pale disabled states; edit, set and trash have
    // only normal and hover.
    roundButton(QStringLiteral("PlayNormal.png"), kRed, true);
    roundButton(QStringLiteral("PlayHover.png"), kOrange, true);
    roundButton(QStringLiteral("PlayDisabled.png"), kPale, true);
    roundButton(QStringLiteral("StopNormal.png"), kRed, false);
    roundButton(QStringLiteral("StopHover.png"), kOrange, false);
    roundButton(QStringLiteral("StopDisabled.png"), kPale, false);
    pencil(QStringLiteral("EditNormal.png"), kDark);
    pencil(QStringLiteral("EditHover.png"), kOrange);
    floppy(QStringLiteral("SaveNormal.png"), 32, kRed);
    floppy(QStringLiteral("SaveHover.png"), 32, kOrange);
    floppy(QStringLiteral("SaveDisabled.png"), 32, kPale);
    setMark(QStringLiteral("SetNormal.png"), kRed);
    setMark(QStringLiteral("SetHover.png"), kOrange);
    trash(QStringLiteral("TrashNormal.png"), kDark);
    trash(QStringLiteral("TrashHover.png"), kOrange);

    logo(QStringLiteral("marvoLogo.png"));
    // The event loop is never started; every image has been written by the time main returns.
    return 0;
}
