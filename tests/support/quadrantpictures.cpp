/*
 * Paints a picture whose colour depends only on the quadrant, and averages the absolute channel
 * differences of two pictures.
 */
#include "support/quadrantpictures.h"

#include <cstdlib>

QImage quadrantPicture(QSize size, bool transparent)
{
    QImage image(size, QImage::Format_ARGB32);
    const int w = size.width() / 2, h = size.height() / 2;
    const QRgb colours[]
        = {qRgb(220, 40, 40), qRgb(40, 200, 60), qRgb(50, 60, 210), qRgb(230, 230, 220)};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Both quotients are 0 or 1: in an 8 x 8 picture, pixel (5, 2) gives 0 * 2 + 1, the
            // second colour. Sizes need to be even, as x = 4 in a width of 5 would give 2.
            QRgb colour = colours[(y / h) * 2 + x / w];
            if (transparent && y >= h)
                colour = qRgba(qRed(colour), qGreen(colour), qBlue(colour), 128);
            image.setPixel(x, y, colour);
        }
    }
    return transparent ? image : image.convertToFormat(QImage::Format_RGB32);
}

double meanDifference(const QImage &a, const QImage &b)
{
    // Premultiplied, so colour under zero alpha does not count as a difference.
    const QImage first = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage second = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum = 0;
    for (int y = 0; y < first.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(first.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            sum += std::abs(qRed(p[x]) - qRed(q[x])) + std::abs(qGreen(p[x]) - qGreen(q[x]))
                + std::abs(qBlue(p[x]) - qBlue(q[x])) + std::abs(qAlpha(p[x]) - qAlpha(q[x]));
        }
    }
    // Red off by 8 everywhere, with the other three channels equal, gives 2.
    return sum / (4.0 * first.width() * first.height());
}
