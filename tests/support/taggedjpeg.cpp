/*
 * Makes JPEGs with chosen application segments or stored orientations, and reads back what a
 * result holds. The segment builders give complete marker segments, which withTestSegments inserts
 * near the start of a file and appSegments lists again. For orientations, an upright picture is
 * turned the opposite way from a viewer, either pixel by pixel or losslessly through TurboJPEG.
 * The corner letters then tell which way a decoded picture lies.
 */
#include "support/taggedjpeg.h"

#include <QColorSpace>

#include <climits>

#include <turbojpeg.h>

namespace {

QByteArray segment(int marker, const QByteArray &body)
{
    QByteArray out;
    out += char(0xFF);
    out += char(marker);
    // The length counts its own two bytes: a body of 300 gives 302, written 01 2E.
    out += char((body.size() + 2) >> 8);
    out += char((body.size() + 2) & 0xFF);
    return out + body;
}

} // namespace

QByteArray xmpSegment(const QByteArray &creator)
{
    const QByteArray packet = "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
                              "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                              "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                              "<rdf:Description xmlns:dc='http://purl.org/dc/elements/1.1/'>"
                              "<dc:creator>"
        + creator + "</dc:creator></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
    // The explicit size of 29 keeps the closing zero, which is part of the identifier and would be
    // lost from a plain literal.
    return segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + packet);
}

QByteArray iccSegment()
{
    const QByteArray profile = QColorSpace(QColorSpace::SRgb).iccProfile();
    // Numbered as chunk 1 of 1, so the whole profile has to fit in this segment.
    return segment(0xE2, QByteArray("ICC_PROFILE\0", 12) + char(1) + char(1) + profile);
}

QList<QByteArray> appSegments(const QByteArray &jpeg)
{
    QList<QByteArray> out;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        const int marker = uchar(jpeg[at + 1]);
        const int length = (uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]);
        // Compressed data without length fields follows the scan header, so stepping by lengths
        // has to end here.
        if (marker == 0xDA)
            break;
        // These are APP0 to APP15. The copy adds 2 because the length leaves out the marker's own
        // bytes.
        if (marker >= 0xE0 && marker <= 0xEF)
            out << jpeg.mid(at, 2 + length);
        at += 2 + length;
    }
    return out;
}

QByteArray withTestSegments(const QByteArray &jpeg, const QList<QByteArray> &segments)
{
    qsizetype at = 2;
    // A leading JFIF segment keeps its place right after the start of image: with a length of 16,
    // the insertion point moves from 2 to 20.
    if (jpeg.size() > 10 && uchar(jpeg[2]) == 0xFF && uchar(jpeg[3]) == 0xE0
        && jpeg.mid(6, 5) == QByteArray("JFIF\0", 5))
        at += 2 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5]));
    QByteArray out = jpeg.left(at);
    for (const QByteArray &s : segments)
        out += s;
    return out + jpeg.mid(at);
}

QImage storedForOrientation(const QImage &upright, int orientation)
{
    // For each tag: the side of the upright picture where the stored first
    // row lies, and where the stored first column lies.
    enum Side { Top, Bottom, Left, Right };
    struct Lay {
        Side row0, col0;
    };
    static const Lay lays[8] = {{Top, Left}, {Top, Right}, {Bottom, Right}, {Bottom, Left},
        {Left, Top}, {Right, Top}, {Right, Bottom}, {Left, Bottom}};
    // The tag must be 1 to 8, as it indexes the table directly.
    const Lay lay = lays[orientation - 1];
    const int uw = upright.width(), uh = upright.height();
    const bool across = lay.row0 == Top || lay.row0 == Bottom;
    // Tags 5 to 8 store upright columns as rows, so a 40 x 30 picture is stored as 30 x 40.
    const int sw = across ? uw : uh, sh = across ? uh : uw;
    QImage stored(sw, sh, QImage::Format_RGB32);
    for (int r = 0; r < sh; ++r) {
        for (int c = 0; c < sw; ++c) {
            int x, y;
            if (across) {
                x = lay.col0 == Left ? c : uw - 1 - c;
                y = lay.row0 == Top ? r : uh - 1 - r;
            } else {
                // Tag 6 has its first row on the right and first column at the top, so stored (0,
                // 0) takes upright (uw - 1, 0).
                x = lay.row0 == Left ? r : uw - 1 - r;
                y = lay.col0 == Top ? c : uh - 1 - c;
            }
            stored.setPixel(c, r, upright.pixel(x, y));
        }
    }
    return stored;
}

QByteArray turboTransform(const QByteArray &jpeg, int op)
{
    tjhandle handle = tjInitTransform();
    tjtransform how {};
    how.op = op;
    // Makes the call fail when partial edge blocks cannot be transformed exactly; the caller then
    // gets an empty array.
    how.options = TJXOPT_PERFECT;
    // Left null so that TurboJPEG allocates the output, which is why tjFree releases it after the
    // copy.
    unsigned char *out = nullptr;
    unsigned long size = 0;
    const int result
        = tjTransform(handle, reinterpret_cast<const unsigned char *>(jpeg.constData()),
            (unsigned long)jpeg.size(), 1, &out, &size, &how, 0);
    QByteArray bytes;
    if (result == 0)
        bytes = QByteArray(reinterpret_cast<const char *>(out), qsizetype(size));
    tjFree(out);
    tjDestroy(handle);
    return bytes;
}

QByteArray storedJpegForOrientation(const QByteArray &upright, int orientation)
{
    // Undoes what a viewer does for the tag: the quarter turns swap, the
    // mirrors are their own undoing.
    static const int undo[8] = {TJXOP_NONE, TJXOP_HFLIP, TJXOP_ROT180, TJXOP_VFLIP, TJXOP_TRANSPOSE,
        TJXOP_ROT270, TJXOP_TRANSVERSE, TJXOP_ROT90};
    // Tag 6 has a viewer turn the picture 90 degrees clockwise, so the file is stored turned by
    // 270.
    return turboTransform(upright, undo[orientation - 1]);
}

char quadrantOf(QRgb pixel)
{
    const struct {
        char name;
        QRgb colour;
    } quadrants[] = {{'r', qRgb(255, 0, 0)}, {'g', qRgb(0, 255, 0)}, {'b', qRgb(0, 0, 255)},
        {'y', qRgb(255, 255, 0)}};
    char best = '?';
    int bestDistance = INT_MAX;
    for (const auto &q : quadrants) {
        const int d = qAbs(qRed(pixel) - qRed(q.colour)) + qAbs(qGreen(pixel) - qGreen(q.colour))
            + qAbs(qBlue(pixel) - qBlue(q.colour));
        // Strictly less, so a tie goes to the earlier entry: black is 255 away from red, green and
        // blue, and gives 'r'.
        if (d < bestDistance) {
            bestDistance = d;
            best = q.name;
        }
    }
    return best;
}

QString quadrantCorners(const QImage &image, int inset)
{
    // With a width of 100 and an inset of 5, the samples lie at x = 5 and x = 94.
    const int right = image.width() - 1 - inset;
    const int bottom = image.height() - 1 - inset;
    QString text;
    // Reads the top corners, then the bottom ones, left to right: red and green above blue and
    // yellow gives "rgby".
    for (const QPoint at :
        {QPoint(inset, inset), QPoint(right, inset), QPoint(inset, bottom), QPoint(right, bottom)})
        text += QChar::fromLatin1(quadrantOf(image.pixel(at)));
    return text;
}
