// Draws Brindlewick's own pictures: the toolbar buttons, the window icon and
// the cover shown at start-up.  Run once by hand, the results are committed:
//
//   drawresources <resources folder>
//
// It needs no display: the offscreen platform is used unless QT_QPA_PLATFORM
// says otherwise.
//
// Everything is painted with QPainter from simple shapes and gradients.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QtMath>
#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>

#include <cstdio>
#include <functional>

namespace {

// Palette shared by the buttons.
const QColor kInk(0x1f, 0x3a, 0x5f); // outlines
const QColor kBlue(0x2f, 0x7f, 0xd0); // arrows
const QColor kBlueLight(0x6c, 0xb4, 0xf2);
const QColor kBlueDark(0x1c, 0x5a, 0xa8);
const QColor kGreen(0x3f, 0xa3, 0x4d);
const QColor kGreenDark(0x2a, 0x7a, 0x36);
const QColor kSun(0xf5, 0xb8, 0x2e);
const QColor kRed(0xd2, 0x3a, 0x2e);
const QColor kSky(0xa9, 0xdc, 0xff);
const QColor kSkyDeep(0x5c, 0xa8, 0xe8);

// Set once by main() before the first save(), which adds the slash itself, so the folder may be
// given without one.
QString g_outDir;
// Cleared by save() when a write fails and not set back, so one failure makes main() return 1
// while the remaining pictures are still drawn.
bool g_ok = true;

// The fill matters: a new QImage holds uninitialised memory, and whatever the painter leaves
// untouched must end up see-through.
QImage blankImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// `name` is relative to g_outDir and may hold a subfolder, which must already exist because
// QImage::save() creates none. A quality of -1 leaves the setting to the format's writer.
void save(const QImage &image, const QString &name, const char *format = "PNG", int quality = -1)
{
    const QString path = g_outDir + QLatin1Char('/') + name;
    QImage out = image;
    // Painting is done with premultiplied alpha, while PNG stores straight alpha, so the colours
    // are converted back first. The JPEG cover has no alpha and is written as it is.
    if (qstrcmp(format, "PNG") == 0)
        out = image.convertToFormat(QImage::Format_ARGB32);
    if (!out.save(path, format, quality)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        g_ok = false;
        return;
    }
    std::printf("wrote %s\n", qPrintable(path));
}

// Paints a 20 x 20 button through `draw` and saves it under buttons/.
void button(const QString &name, const std::function<void(QPainter &)> &draw)
{
    QImage image = blankImage(20);
    {
        // The inner block ends the painter before save() reads the image. A new painter for each
        // button also means `draw` may leave pens, clips or transforms changed without harming the
        // next one.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    save(image, QStringLiteral("buttons/") + name);
}

// The sine is negated because y grows downwards in an image while angles count counter-clockwise:
// 90 degrees on a circle of radius 5 around (10, 10) gives (10, 5), the top.
QPointF onCircle(QPointF centre, qreal radius, qreal degrees)
{
    const qreal a = qDegreesToRadians(degrees);
    return centre + QPointF(radius * qCos(a), -radius * qSin(a));
}

// A circular arrow: arc around `centre` starting at `startDeg` (0 = east,
// counter-clockwise positive, as in QPainterPath::arcTo) and running over
// `spanDeg`; the head sits at the end.
void arcArrow(QPainter &p, QPointF centre, qreal radius, qreal startDeg, qreal spanDeg,
    const QColor &colour, qreal width, qreal headLength, qreal headHalfWidth)
{
    // A negative span runs clockwise. The sign makes the shortening of the shaft and the reach of
    // the tip follow the direction of travel.
    const qreal sign = spanDeg < 0 ? -1.0 : 1.0;
    // Leave room for the head so the shaft does not poke through its tip.
    const qreal headDeg = qRadiansToDegrees(headLength * 0.55 / radius);
    // For rotate180, a head of 5.0 on radius 7.6 gives 5.0 * 0.55 / 7.6 = 0.362 rad, about 20.7
    // degrees, so the span of -195 leaves a shaft of about -174.3.
    const qreal shaftSpan = spanDeg - sign * headDeg;

    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath arc;
    // Moves to the start of the arc without drawing; otherwise arcTo() would add a straight line
    // from the path's origin at (0, 0).
    arc.arcMoveTo(box, startDeg);
    arc.arcTo(box, startDeg, shaftSpan);
    // An open path is still filled when a brush is set, so the brush is switched off to leave just
    // the stroke. The flat cap ends the shaft exactly at the base of the head.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.drawPath(arc);

    // Head: base on the arc at the end of the shaft, tip further along the
    // circle so the head follows the curve.
    const qreal baseDeg = startDeg + shaftSpan;
    const qreal tipDeg = startDeg + spanDeg;
    const QPointF base = onCircle(centre, radius, baseDeg);
    // The tip goes 35 % of the head's angle past the nominal end. In rotate180 the base lies at
    // about 20.7 degrees and the tip at about -7.3, not at 0.
    const QPointF tip = onCircle(centre, radius, tipDeg + sign * headDeg * 0.35);
    // The base is exactly one radius from the centre, so dividing by the radius gives a unit
    // vector. It sets the two rear corners of the head outside and inside the arc.
    const QPointF outward = (base - centre) / radius;
    QPolygonF head;
    head << tip << base + outward * headHalfWidth << base - outward * headHalfWidth;
    // The thin round-joined outline softens the corners and makes the head 0.4 larger on each
    // side.
    p.setPen(QPen(colour, 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(colour);
    p.drawPolygon(head);
}

// A small landscape (sky, sun, two hills) filling `r`.
void landscape(QPainter &p, const QRectF &r, const QColor &sky = kSky,
    const QColor &skyLow = kSkyDeep, const QColor &hill = kGreen,
    const QColor &hillFar = QColor(0x7c, 0xc5, 0x6f), bool sun = true)
{
    // Clip, pen and brush are put back at the end, so callers can go on drawing with their own
    // settings.
    p.save();
    p.setClipRect(r);
    // `skyLow` colours the upper edge and `sky` the lower one, so with the defaults the sky is
    // deeper at the top.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, skyLow);
    g.setColorAt(1, sky);
    p.fillRect(r, g);
    const qreal w = r.width();
    const qreal h = r.height();
    if (sun) {
        p.setPen(Qt::NoPen);
        p.setBrush(kSun);
        // The radius is 14 % of the shorter side but at least 0.9, so the sun stays visible in
        // tiny pictures: 14 x 10 gives 1.4, while 5.2 x 7.2 would give 0.73 and gets 0.9.
        const qreal sr = qMax<qreal>(0.9, qMin(w, h) * 0.14);
        p.drawEllipse(QPointF(r.left() + w * 0.74, r.top() + h * 0.3), sr, sr);
    }
    // The far hill is painted first so the near one overlaps it. Several corners lie half a unit
    // outside `r`, which keeps smoothed polygon edges off the border; the clip cuts off the
    // excess.
    QPolygonF far;
    far << QPointF(r.left() + w * 0.35, r.bottom())
        << QPointF(r.left() + w * 0.68, r.top() + h * 0.45)
        << QPointF(r.right() + 0.5, r.top() + h * 0.7)
        << QPointF(r.right() + 0.5, r.bottom() + 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(hillFar);
    p.drawPolygon(far);
    QPolygonF near;
    near << QPointF(r.left() - 0.5, r.bottom() + 0.5) << QPointF(r.left() - 0.5, r.top() + h * 0.75)
         << QPointF(r.left() + w * 0.3, r.top() + h * 0.35)
         << QPointF(r.left() + w * 0.62, r.bottom() + 0.5);
    p.setBrush(hill);
    p.drawPolygon(near);
    p.restore();
}

// A framed picture: outline in ink, landscape inside.
void framedPicture(QPainter &p, const QRectF &outer, qreal border)
{
    // The outline reaches 0.5 inwards from `outer`, so a border of 1.5 leaves a white rim 1.0 wide
    // around the landscape.
    p.setPen(QPen(kInk, 1.0));
    p.setBrush(Qt::white);
    p.drawRoundedRect(outer, 1.2, 1.2);
    landscape(p, outer.adjusted(border, border, -border, -border));
}

// --- view modes -------------------------------------------------------------

void modePhoto(QPainter &p)
{
    // Edges at half units let the one-unit outline cover whole pixels: the left one, centred on
    // 1.5, fills 1 to 2 and stays sharp.
    framedPicture(p, QRectF(1.5, 3.5, 17, 13), 1.5);
}

void modeSlides(QPainter &p)
{
    framedPicture(p, QRectF(3.5, 1.5, 13, 10), 1.3);
    // Film strip.
    const QRectF strip(0.5, 13, 19, 6.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2b, 0x33, 0x40));
    p.drawRoundedRect(strip, 1, 1);
    // Sprocket holes.
    p.setBrush(QColor(0xea, 0xff, 0xff));
    // Six holes 3.2 apart run from 1.6 to 19.0, inside the strip's 0.5 to 19.5.
    for (int i = 0; i < 6; ++i) {
        p.drawRect(QRectF(1.6 + i * 3.2, 13.6, 1.4, 0.8));
        p.drawRect(QRectF(1.6 + i * 3.2, 18.1, 1.4, 0.8));
    }
    const QColor skies[] = {QColor(0xff, 0xd6, 0x8a), kSky, QColor(0xc9, 0xb7, 0xf0)};
    for (int i = 0; i < 3; ++i) {
        // The frames start at 1.8, 7.8 and 13.8 and span 14.8 to 17.8 vertically, between the
        // upper holes, which end at 14.4, and the lower ones, which start at 18.1.
        const QRectF frame(1.8 + i * 6.0, 14.8, 4.8, 3.0);
        landscape(p, frame, skies[i], skies[i].darker(125), kGreen, kGreen.lighter(130), false);
    }
}

void modePanorama(QPainter &p)
{
    const QColor skies[] = {kSky, QColor(0xff, 0xd6, 0x8a), QColor(0xc9, 0xb7, 0xf0)};
    const QColor hills[] = {kGreen, QColor(0x4d, 0x8f, 0xc8), QColor(0xb0, 0x7a, 0x3a)};
    const qreal size = 5.2;
    const qreal gap = 1.2;
    // Centres the grid: (20 - 15.6 - 2.4) / 2 = 1.0, so the tiles start at 1.0, 7.4 and 13.8 and
    // the last ends at 19.0.
    const qreal origin = (20 - 3 * size - 2 * gap) / 2;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF r(origin + col * (size + gap), origin + row * (size + gap), size, size);
            // Picks 0, 2, 1 in the first row, 1, 0, 2 in the second and 2, 1, 0 in the third, so
            // tiles that share a side differ.
            const int k = (row + col * 2) % 3;
            landscape(p, r.adjusted(0.5, 0.5, -0.5, -0.5), skies[k], skies[k].darker(120), hills[k],
                hills[k].lighter(140), false);
            // Drawn after the landscape so that it covers the picture's edge. The pen is centred
            // 0.45 inside the tile and 0.9 wide, so it stays within the tile and leaves the gaps
            // clear.
            p.setPen(QPen(kInk, 0.9));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(0.45, 0.45, -0.45, -0.45));
        }
    }
}

// --- slide show -------------------------------------------------------------

struct LoopColours {
    QColor arc;
    QColor play;
    QColor playEdge;
};

// `lit` puts a golden panel behind the symbol. `shift` moves the symbol alone, because the panel
// is painted before the translation. The translation is left in place, as button() discards the
// painter afterwards.
void slideshow(QPainter &p, const LoopColours &c, QPointF shift, bool lit)
{
    if (lit) {
        QLinearGradient g(0, 0, 0, 20);
        g.setColorAt(0, QColor(0xff, 0xe9, 0xa8));
        g.setColorAt(1, QColor(0xf7, 0xc2, 0x55));
        p.setPen(QPen(QColor(0xb5, 0x85, 0x20), 1.0));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(0.5, 0.5, 19, 19), 3.5, 3.5);
    }
    p.translate(shift);
    // Runs clockwise from 65 degrees to -235, which is 125, leaving a gap of 60 degrees centred on
    // the top. The tip of the head reaches a little into it.
    arcArrow(p, QPointF(10, 10), 7.2, 65, -300, c.arc, 1.9, 4.4, 2.6);
    QPolygonF play;
    // The triangle's centre of gravity is about (9.9, 10.1), close to the arrow's centre. Centring
    // its bounding box instead would move it left.
    play << QPointF(7.9, 6.6) << QPointF(7.9, 13.6) << QPointF(13.9, 10.1);
    p.setPen(QPen(c.playEdge, 0.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(c.play);
    p.drawPolygon(play);
}

// --- turning ----------------------------------------------------------------

// A tiny upright picture used by the turning buttons.
void smallPortrait(QPainter &p, const QRectF &r)
{
    // Half of the pen, 0.45, falls inside `r`, and the landscape starts 0.9 in, so a white rim of
    // 0.45 remains.
    p.setPen(QPen(kInk, 0.9));
    p.setBrush(Qt::white);
    p.drawRect(r);
    landscape(p, r.adjusted(0.9, 0.9, -0.9, -0.9));
}

void rotateRight(QPainter &p)
{
    smallPortrait(p, QRectF(2.5, 8.5, 7, 9));
    // Sweeps clockwise from just left of the top down to the right of the picture. The rotate_left
    // button mirrors this same drawing, so a change here alters both.
    arcArrow(p, QPointF(6, 13), 10.2, 100, -95, kBlue, 2.0, 5.0, 3.0);
}

void rotate180(QPainter &p)
{
    smallPortrait(p, QRectF(6.5, 9.5, 7, 9));
    // Starts at 195 degrees, 15 below due west, and passes over the top to due east.
    arcArrow(p, QPointF(10, 11), 7.6, 195, -195, kBlue, 2.0, 5.0, 3.0);
}

void rotateInitial(QPainter &p)
{
    smallPortrait(p, QRectF(6.5, 5.5, 7, 9));
    // The positive span turns counter-clockwise, from -60 to 230 degrees, leaving a gap of 70
    // degrees at the bottom.
    arcArrow(p, QPointF(10, 10), 8.3, -60, 290, kGreenDark, 1.8, 4.0, 2.4);
}

// --- stepping ---------------------------------------------------------------

void stepForward(QPainter &p)
{
    QPolygonF arrow;
    // The corners mirror each other about y = 10, for example 7.2 with 12.8 and 2.8 with 17.2.
    // step_back reuses this shape flipped, so it points the other way without points of its own.
    arrow << QPointF(2.5, 7.2) << QPointF(10.0, 7.2) << QPointF(10.0, 2.8) << QPointF(17.8, 10.0)
          << QPointF(10.0, 17.2) << QPointF(10.0, 12.8) << QPointF(2.5, 12.8);
    QLinearGradient g(0, 3, 0, 17);
    g.setColorAt(0, kBlueLight);
    g.setColorAt(1, kBlueDark);
    p.setPen(QPen(kInk, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(g);
    p.drawPolygon(arrow);
}

// --- help, about, exit ------------------------------------------------------

void roundBadge(QPainter &p, const QColor &light, const QColor &dark)
{
    // The gradient's centre lies up and left of the disc's centre, which makes the badge look lit
    // from there. The far rim is about 13 away, beyond the gradient's radius of 11, and simply
    // keeps the dark colour.
    QRadialGradient g(QPointF(7.5, 6.5), 11);
    g.setColorAt(0, light);
    g.setColorAt(1, dark);
    p.setPen(QPen(dark.darker(130), 1.0));
    p.setBrush(g);
    p.drawEllipse(QPointF(10, 10), 8.8, 8.8);
}

void help(QPainter &p)
{
    roundBadge(p, kBlueLight, kBlueDark);
    // Question mark built from strokes: hook, stem and dot.
    QPainterPath hook;
    hook.moveTo(6.9, 7.6);
    // The first curve goes over the top from left to right, the second swings back to the middle
    // at y = 11.6. With the round cap the stroke ends at 12.75, and the dot starts at 13.5, so the
    // two stay apart.
    hook.cubicTo(6.9, 4.0, 13.1, 4.0, 13.1, 7.4);
    hook.cubicTo(13.1, 9.4, 10.0, 9.6, 10.0, 11.6);
    p.setPen(QPen(Qt::white, 2.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(10.0, 14.9), 1.4, 1.4);
}

void about(QPainter &p)
{
    roundBadge(p, QColor(0x7f, 0xd8, 0x8c), kGreenDark);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(10.0, 5.6), 1.5, 1.5);
    QPainterPath stem;
    // Traces the letter's body corner by corner. Stem (8.8 to 11.2) and foot (7.6 to 12.4) are
    // both centred on x = 10, under the dot; the flag sticks out to the left only.
    stem.moveTo(7.8, 8.4);
    stem.lineTo(11.2, 8.4);
    stem.lineTo(11.2, 13.6);
    stem.lineTo(12.4, 13.6);
    stem.lineTo(12.4, 15.2);
    stem.lineTo(7.6, 15.2);
    stem.lineTo(7.6, 13.6);
    stem.lineTo(8.8, 13.6);
    stem.lineTo(8.8, 9.9);
    stem.lineTo(7.8, 9.9);
    stem.closeSubpath();
    p.drawPath(stem);
}

void exitButton(QPainter &p)
{
    // Power symbol: broken ring and a bar through the gap.
    QRadialGradient g(QPointF(8, 7), 12);
    g.setColorAt(0, QColor(0xf0, 0x60, 0x50));
    g.setColorAt(1, kRed);
    const QRectF ring(3.2, 3.9, 13.6, 13.6);
    QPainterPath arc;
    // The ring is left open from 55 to 125 degrees, symmetric about the top, so that the bar can
    // pass between its ends.
    arc.arcMoveTo(ring, 55);
    arc.arcTo(ring, 55, -290);
    p.setBrush(Qt::NoBrush);
    // The gradient colours the stroke rather than a filled area, so the ring and the bar share one
    // shading.
    p.setPen(QPen(QBrush(g), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(arc);
    p.drawLine(QPointF(10, 2.2), QPointF(10, 9.6));
}

// --- window icon ------------------------------------------------------------

// A camera drawn on a 64-unit grid; scaled for smaller sizes.
void camera(QPainter &p)
{
    // Body with the viewfinder hump.
    QPainterPath body;
    body.addRoundedRect(QRectF(3, 17, 58, 40), 7, 7);
    QPainterPath hump;
    hump.moveTo(19, 18);
    hump.lineTo(24, 9);
    hump.lineTo(40, 9);
    hump.lineTo(45, 18);
    hump.closeSubpath();
    // The hump reaches 1 unit below the body's top edge so the shapes overlap. Merging them gives
    // one outline, without a line across the join.
    body = body.united(hump);
    QLinearGradient bodyFill(0, 9, 0, 57);
    bodyFill.setColorAt(0, QColor(0x5d, 0x6e, 0x86));
    bodyFill.setColorAt(1, QColor(0x22, 0x2b, 0x3a));
    p.setPen(QPen(QColor(0x15, 0x1b, 0x26), 1.5));
    p.setBrush(bodyFill);
    p.drawPath(body);

    // Grip band.
    p.setPen(Qt::NoPen);
    // Partly transparent, so the body's shading shows through. The band starts at 3.8, just inside
    // the body's outline, and must come before the lens, which covers its middle.
    p.setBrush(QColor(0x18, 0x1f, 0x2b, 150));
    p.drawRect(QRectF(3.8, 30, 56.4, 15));

    // Shutter button and flash.
    p.setBrush(QColor(0xe0, 0x3c, 0x31));
    p.setPen(QPen(QColor(0x8a, 0x1e, 0x17), 1));
    p.drawRoundedRect(QRectF(8, 12.5, 8, 5), 1.5, 1.5);
    QLinearGradient flash(0, 22, 0, 28);
    flash.setColorAt(0, QColor(0xff, 0xff, 0xf2));
    flash.setColorAt(1, QColor(0xf0, 0xd8, 0x8a));
    p.setBrush(flash);
    p.setPen(QPen(QColor(0x15, 0x1b, 0x26), 1));
    p.drawRoundedRect(QRectF(47, 21.5, 9, 6), 1.2, 1.2);

    // Lens: metal ring, dark barrel, glass with a landscape reflection.
    const QPointF c(32, 37);
    QLinearGradient metal(0, 20, 0, 54);
    metal.setColorAt(0, QColor(0xf2, 0xf5, 0xf8));
    metal.setColorAt(1, QColor(0x8c, 0x98, 0xa6));
    p.setPen(QPen(QColor(0x15, 0x1b, 0x26), 1.2));
    p.setBrush(metal);
    p.drawEllipse(c, 16.5, 16.5);
    p.setBrush(QColor(0x14, 0x1a, 0x24));
    // The pen stays off for the rest of the function, so the glass, reflection and highlight get
    // no outline.
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, 13, 13);
    QRadialGradient glass(QPointF(28, 32), 14);
    glass.setColorAt(0, QColor(0x8c, 0xd2, 0xff));
    glass.setColorAt(0.6, QColor(0x2a, 0x6c, 0xb8));
    glass.setColorAt(1, QColor(0x0d, 0x2a, 0x55));
    p.setBrush(glass);
    p.drawEllipse(c, 10, 10);
    // Mountain and sun reflected in the glass.
    p.save();
    QPainterPath glassClip;
    glassClip.addEllipse(c, 10, 10);
    // The hill's lower corners lie outside the glass, and this clip cuts them to its circle.
    // restore() removes the clip again.
    p.setClipPath(glassClip);
    p.setBrush(QColor(0xff, 0xd0, 0x5a, 220));
    p.drawEllipse(QPointF(36, 32), 2.6, 2.6);
    QPolygonF hill;
    hill << QPointF(21, 47) << QPointF(29, 36) << QPointF(33, 40) << QPointF(36, 37.5)
         << QPointF(43, 47);
    p.setBrush(QColor(0x3f, 0xa3, 0x4d, 220));
    p.drawPolygon(hill);
    p.restore();
    // Highlight.
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawEllipse(QPointF(27.5, 31.5), 3.2, 2.2);
}

QImage windowIcon(int size)
{
    QImage image = blankImage(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 64-unit grid onto the image, line widths included: a size of 32 gives 0.5. The
    // divisor must be floating point, since 32 / 64 in integers would be 0.
    p.scale(size / 64.0, size / 64.0);
    camera(p);
    return image;
}

// --- cover ------------------------------------------------------------------

// Smooth hill line through the given heights, spread evenly across `width`,
// closed down to `bottom`.
QPainterPath hillPath(const QList<qreal> &heights, qreal width, qreal bottom)
{
    QPainterPath path;
    // Needs at least two heights, as one would divide by zero. Eight heights across 800 lie about
    // 114.3 apart.
    const qreal step = width / (heights.size() - 1);
    path.moveTo(-10, bottom);
    path.lineTo(-10, heights.first());
    path.lineTo(0, heights.first());
    for (int i = 1; i < heights.size(); ++i) {
        const qreal x0 = (i - 1) * step;
        const qreal x1 = i * step;
        // Each control point has the height of its own end, so the curve is level at every given
        // height and the pieces join without a kink.
        path.cubicTo(x0 + step / 2, heights[i - 1], x1 - step / 2, heights[i], x1, heights[i]);
    }
    path.lineTo(width + 10, heights.last());
    path.lineTo(width + 10, bottom);
    path.closeSubpath();
    return path;
}

// A tilted paper photo with a little scene inside and a soft shadow.
void coverPhoto(QPainter &p, QPointF centre, qreal angle, QSizeF size, int scene)
{
    p.save();
    // Moving before turning lets the photo, laid out around (0, 0), rotate about its own middle.
    // In the other order the centre itself would be swung around the image's corner.
    p.translate(centre);
    p.rotate(angle);
    const QRectF paper(-size.width() / 2, -size.height() / 2, size.width(), size.height());
    // Shadow: a few widening translucent layers.
    p.setPen(Qt::NoPen);
    // Each layer adds about 5 % black and reaches `i` beyond the paper. Where all six overlap they
    // add up to about 29 %, fading to a single layer at the outer edge.
    for (int i = 6; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, 14));
        p.drawRoundedRect(paper.translated(4, 6).adjusted(-i, -i, i, i), 3 + i, 3 + i);
    }
    p.setBrush(QColor(0xfb, 0xfa, 0xf5));
    p.setPen(QPen(QColor(0xd8, 0xd4, 0xc8), 1));
    p.drawRoundedRect(paper, 2, 2);

    // Margins of 9 on three sides and 24 below give the look of an instant print: paper of 190 x
    // 160 holds a picture of 172 x 127.
    const QRectF pic = paper.adjusted(9, 9, -9, -24);
    p.setClipRect(pic);
    QLinearGradient sky(pic.topLeft(), pic.bottomLeft());
    QColor sun, hillFar, hillNear;
    // Values other than 0 and 1 take the lake's colours, but the mountains further down are drawn
    // for exactly 2.
    switch (scene) {
    case 0: // midday
        sky.setColorAt(0, QColor(0x4a, 0x9a, 0xe8));
        sky.setColorAt(1, QColor(0xc8, 0xe8, 0xff));
        sun = QColor(0xff, 0xe0, 0x70);
        hillFar = QColor(0x7c, 0xc0, 0x78);
        hillNear = QColor(0x3a, 0x8a, 0x44);
        break;
    case 1: // evening
        sky.setColorAt(0, QColor(0x5a, 0x4c, 0x9a));
        sky.setColorAt(1, QColor(0xff, 0xb0, 0x70));
        sun = QColor(0xff, 0x8a, 0x4a);
        hillFar = QColor(0x8a, 0x5a, 0x8a);
        hillNear = QColor(0x3a, 0x2c, 0x5a);
        break;
    default: // lake
        sky.setColorAt(0, QColor(0x8f, 0xc8, 0xf0));
        sky.setColorAt(0.55, QColor(0xe8, 0xf6, 0xff));
        // Two stops this close together make a nearly hard edge, the shoreline. The mountains'
        // feet are set at 0.56 of the height to meet it, so both must change together.
        sky.setColorAt(0.56, QColor(0x4a, 0x8c, 0xc0));
        sky.setColorAt(1, QColor(0x2a, 0x5c, 0x90));
        sun = QColor(0xff, 0xf2, 0xb0);
        hillFar = QColor(0x6a, 0x8c, 0xb0);
        hillNear = QColor(0x2f, 0x6a, 0x4a);
        break;
    }
    p.fillRect(pic, sky);
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(pic.left() + pic.width() * 0.7, pic.top() + pic.height() * 0.3),
        pic.height() * 0.12, pic.height() * 0.12);
    const qreal w = pic.width();
    const qreal h = pic.height();
    if (scene == 2) {
        QPolygonF far;
        far << QPointF(pic.left(), pic.top() + h * 0.56)
            << QPointF(pic.left() + w * 0.25, pic.top() + h * 0.3)
            << QPointF(pic.left() + w * 0.45, pic.top() + h * 0.45)
            << QPointF(pic.left() + w * 0.6, pic.top() + h * 0.25)
            << QPointF(pic.right(), pic.top() + h * 0.56);
        p.setBrush(hillFar);
        p.drawPolygon(far);
        // Two faint streaks on the water, at 66 % and 78 % of the height, below the shoreline at
        // 56 %.
        p.setBrush(QColor(255, 255, 255, 90));
        p.drawRect(QRectF(pic.left() + w * 0.2, pic.top() + h * 0.66, w * 0.35, 1.5));
        p.drawRect(QRectF(pic.left() + w * 0.5, pic.top() + h * 0.78, w * 0.3, 1.5));
    } else {
        QPolygonF far;
        far << QPointF(pic.left() + w * 0.25, pic.bottom())
            << QPointF(pic.left() + w * 0.65, pic.top() + h * 0.35)
            << QPointF(pic.right() + 1, pic.top() + h * 0.6)
            << QPointF(pic.right() + 1, pic.bottom());
        p.setBrush(hillFar);
        p.drawPolygon(far);
        QPainterPath near;
        near.moveTo(pic.left() - 1, pic.bottom() + 1);
        near.lineTo(pic.left() - 1, pic.top() + h * 0.6);
        near.cubicTo(pic.left() + w * 0.25, pic.top() + h * 0.4, pic.left() + w * 0.45,
            pic.top() + h * 0.7, pic.right() + 1, pic.top() + h * 0.8);
        near.lineTo(pic.right() + 1, pic.bottom() + 1);
        near.closeSubpath();
        p.setBrush(hillNear);
        p.drawPath(near);
    }
    p.restore();
}

QFont titleFont()
{
    const QString bold = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf");
    if (QFile::exists(bold)) {
        // A font that cannot be loaded gives id -1, for which the family list is empty, so the
        // code falls through to the generic family below.
        const int id = QFontDatabase::addApplicationFont(bold);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) {
            QFont f(families.first());
            f.setBold(true);
            return f;
        }
    }
    QFont f(QStringLiteral("Serif"));
    f.setBold(true);
    return f;
}

QImage cover()
{
    const int W = 800;
    const int H = 600;
    // Needs no clearing first, because the sky is painted over every pixel.
    QImage image(W, H, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Sky: deep blue at the top warming towards the horizon.
    QLinearGradient sky(0, 0, 0, 420);
    sky.setColorAt(0.0, QColor(0x1d, 0x3b, 0x78));
    sky.setColorAt(0.35, QColor(0x4f, 0x7c, 0xc4));
    sky.setColorAt(0.7, QColor(0xe6, 0xa9, 0xa0));
    sky.setColorAt(1.0, QColor(0xff, 0xd9, 0x9a));
    p.fillRect(image.rect(), sky);

    // Sun with a wide glow.
    const QPointF sunCentre(590, 318);
    QRadialGradient glow(sunCentre, 260);
    glow.setColorAt(0, QColor(255, 240, 190, 210));
    glow.setColorAt(0.25, QColor(255, 215, 150, 110));
    // Fades to fully transparent exactly at the ellipse's radius of 260, so the glow has no
    // visible edge.
    glow.setColorAt(1, QColor(255, 200, 140, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(sunCentre, 260, 260);
    QRadialGradient disc(sunCentre - QPointF(12, 14), 60);
    disc.setColorAt(0, QColor(0xff, 0xfb, 0xe6));
    disc.setColorAt(1, QColor(0xff, 0xcf, 0x6a));
    p.setBrush(disc);
    p.drawEllipse(sunCentre, 52, 52);

    // A few soft clouds.
    auto cloud = [&](QPointF at, qreal s) {
        // The three ellipses are merged before painting because the fill is translucent; drawn one
        // by one, their overlaps would show as denser patches. Every length is multiplied by `s`,
        // so the shape keeps its proportions.
        QPainterPath puff;
        puff.addEllipse(at, 70 * s, 14 * s);
        QPainterPath more;
        more.addEllipse(at + QPointF(-26 * s, -9 * s), 34 * s, 15 * s);
        puff = puff.united(more);
        more.clear();
        more.addEllipse(at + QPointF(22 * s, -13 * s), 40 * s, 19 * s);
        puff = puff.united(more);
        // Spans the whole cloud: the highest puff tops out 13 + 19 = 32 above `at`, and the base
        // reaches 14 below it, both times `s`.
        QLinearGradient shade(0, at.y() - 32 * s, 0, at.y() + 14 * s);
        shade.setColorAt(0, QColor(255, 255, 255, 110));
        shade.setColorAt(1, QColor(255, 235, 225, 40));
        p.setBrush(shade);
        p.drawPath(puff);
    };
    cloud(QPointF(170, 255), 1.2);
    cloud(QPointF(705, 245), 0.8);
    cloud(QPointF(420, 282), 0.7);

    // Hills, far to near.
    struct Layer {
        QList<qreal> heights;
        QColor top;
        QColor bottom;
    };
    // Heights are y coordinates, so smaller numbers stand higher. The order matters, as each layer
    // hides the lower part of those before it.
    const Layer layers[] = {
        {{360, 330, 352, 318, 340, 300, 336, 350}, QColor(0x9a, 0x8e, 0xc0),
            QColor(0xc8, 0xa8, 0xb8)},
        {{392, 372, 398, 366, 380, 360, 388, 376}, QColor(0x6c, 0x7c, 0xb0),
            QColor(0x9a, 0xa0, 0xbc)},
        {{440, 410, 428, 452, 418, 404, 430, 420}, QColor(0x4f, 0x8a, 0x64),
            QColor(0x3a, 0x6a, 0x52)},
        {{500, 470, 488, 520, 496, 470, 484, 500}, QColor(0x3c, 0x7a, 0x46),
            QColor(0x24, 0x4c, 0x30)},
    };
    for (const Layer &layer : layers) {
        QPainterPath path = hillPath(layer.heights, W, H + 10);
        const QRectF b = path.boundingRect();
        // The shading starts at the layer's own highest crest, y = 300 for the first one, so each
        // range uses its full colour change.
        QLinearGradient fill(0, b.top(), 0, H);
        fill.setColorAt(0, layer.top);
        fill.setColorAt(1, layer.bottom);
        p.setBrush(fill);
        p.drawPath(path);
    }

    // Photos scattered in the foreground.
    coverPhoto(p, QPointF(150, 455), -11, QSizeF(190, 160), 0);
    coverPhoto(p, QPointF(650, 470), 9, QSizeF(180, 150), 2);
    coverPhoto(p, QPointF(395, 490), -2, QSizeF(200, 165), 1);

    // Title.
    QFont font = titleFont();
    // A size in pixels keeps the title the same whatever resolution the platform reports.
    font.setPixelSize(104);
    const QString title = QStringLiteral("Brindlewick");
    QPainterPath text;
    text.addText(0, 0, font, title);
    const QRectF tb = text.boundingRect();
    // The text was laid out from its baseline at (0, 0). Measuring the outline and moving the
    // middle of its box to (400, 150) centres the visible letters.
    text.translate(W / 2.0 - tb.center().x(), 150 - tb.center().y());
    // Strokes from 16 down to 2 wide, nearly transparent and offset by (3, 5), pile up into a soft
    // shadow that is densest along the letter edges.
    for (int i = 8; i >= 1; --i) {
        p.setPen(QPen(QColor(10, 20, 50, 16), i * 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(text.translated(3, 5));
    }
    QLinearGradient letters(0, 150 - tb.height() / 2, 0, 150 + tb.height() / 2);
    letters.setColorAt(0, QColor(0xff, 0xff, 0xff));
    letters.setColorAt(0.55, QColor(0xff, 0xf1, 0xc8));
    letters.setColorAt(1, QColor(0xff, 0xc8, 0x6e));
    p.setPen(QPen(QColor(0x2a, 0x2a, 0x5a), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(letters);
    p.drawPath(text);

    p.end();
    return image;
}

} // namespace

// Returns 2 for wrong usage, 1 when the folder cannot be created or a picture cannot be written,
// and 0 otherwise.
int main(int argc, char **argv)
{
    // No window is ever shown; run without a display unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must follow the environment setting, which is read during construction, and come before
    // cover(), which needs fonts. It also removes Qt's own options from argc, so the count is
    // checked afterwards.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    g_outDir = QString::fromLocal8Bit(argv[1]);
    // Creates missing parent folders too and succeeds if the folder exists, so this one call
    // prepares the places for both the buttons and the larger pictures.
    if (!QDir().mkpath(g_outDir + QStringLiteral("/buttons"))) {
        std::fprintf(stderr, "cannot create %s/buttons\n", argv[1]);
        return 1;
    }

    button(QStringLiteral("mode_photo.png"), modePhoto);
    button(QStringLiteral("mode_slides.png"), modeSlides);
    button(QStringLiteral("mode_panorama.png"), modePanorama);

    // The lambdas below hold these colour sets by reference, which works because button() calls
    // them before it returns.
    const LoopColours normal {kBlue, kGreen, kGreenDark};
    const LoopColours grey {
        QColor(0xa9, 0xb0, 0xb8), QColor(0xc6, 0xcc, 0xd2), QColor(0x9a, 0xa2, 0xaa)};
    const LoopColours dark {kBlueDark.darker(115), kGreenDark, kGreenDark.darker(140)};
    button(
        QStringLiteral("slideshow_up.png"), [&](QPainter &p) { slideshow(p, normal, {}, false); });
    button(QStringLiteral("slideshow_disabled.png"),
        [&](QPainter &p) { slideshow(p, grey, {}, false); });
    // The symbol moves 0.8 right and down, as if pushed in; the slideshow_down picture keeps it in
    // place on the lit panel instead.
    button(QStringLiteral("slideshow_pressed.png"),
        [&](QPainter &p) { slideshow(p, dark, QPointF(0.8, 0.8), false); });
    button(
        QStringLiteral("slideshow_down.png"), [&](QPainter &p) { slideshow(p, dark, {}, true); });

    button(QStringLiteral("rotate_right.png"), rotateRight);
    button(QStringLiteral("rotate_180.png"), rotate180);
    button(QStringLiteral("rotate_initial.png"), rotateInitial);
    // Counter-clockwise is the clockwise button seen in a mirror.
    button(QStringLiteral("rotate_left.png"), [](QPainter &p) {
        // Together these two calls turn x into 20 - x, so the arrow's tip at about 16.2 lands at
        // 3.8. Without the translation the mirrored drawing would fall outside the image.
        p.translate(20, 0);
        p.scale(-1, 1);
        rotateRight(p);
    });

    button(QStringLiteral("step_forward.png"), stepForward);
    button(QStringLiteral("step_back.png"), [](QPainter &p) {
        p.translate(20, 0);
        p.scale(-1, 1);
        stepForward(p);
    });

    button(QStringLiteral("help.png"), help);
    button(QStringLiteral("about.png"), about);
    button(QStringLiteral("exit.png"), exitButton);

    save(windowIcon(64), QStringLiteral("brindlewick.png"));
    save(windowIcon(32), QStringLiteral("brindlewick32.png"));
    // JPEG has no transparency, which suits the cover's opaque image format.
    save(cover(), QStringLiteral("cover.jpg"), "JPG", 90);

    return g_ok ? 0 : 1;
}
