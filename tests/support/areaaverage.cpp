/*
 * Draws a test pattern, shrinks pictures by exact area averaging, and scores a drawn picture
 * against such an average in decibels. Both shrinking functions first turn each axis into a list
 * of source weights through boxSpans, then apply columns and rows separately, which equals
 * weighting every source pixel by its covered area. boxDownscale keeps unrounded doubles of the
 * red channel, the form psnr takes as its reference, while areaAverage rounds to a picture.
 */
#include "support/areaaverage.h"

#include <algorithm>
#include <cmath>

namespace {
// Weights of the source pixels that target pixel `i` covers, when `from`
// pixels are averaged into `to`.
struct Span {
    int first = 0;
    std::vector<double> weights;
};

// Target pixel i covers the source from i * step to (i + 1) * step, and a weight is the overlap
// divided by step, so the weights of a span add up to 1. From 3 to 2 the step is 1.5: pixel 0 gets
// weights 2/3 and 1/3 starting at source 0, pixel 1 gets 1/3 and 2/3 starting at source 1. `to`
// must not be zero.
std::vector<Span> boxSpans(int from, int to)
{
    std::vector<Span> spans(static_cast<std::size_t>(to));
    const double step = double(from) / to;
    for (int i = 0; i < to; ++i) {
        const double begin = i * step;
        const double end = (i + 1) * step;
        Span &span = spans[std::size_t(i)];
        span.first = int(std::floor(begin));
        // The bound on `from` matters when rounding puts `end` just past the last source pixel;
        // without it a span could point outside the picture.
        for (int j = span.first; j < from && j < end; ++j)
            span.weights.push_back((std::min(end, j + 1.0) - std::max(begin, double(j))) / step);
    }
    return spans;
}

} // namespace

QImage zonePlate(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    const double cx = size.width() / 2.0;
    const double cy = size.height() / 2.0;
    const double corner = std::hypot(cx, cy);
    const double k = M_PI / 2.0 / corner; // d(k r^2)/dr / 2pi = 1/2 at the corner
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Measured from pixel centres, so the rings are symmetric about the middle.
            const double dx = x + 0.5 - cx;
            const double dy = y + 0.5 - cy;
            const int v = int(std::lround(127.5 + 127.5 * std::cos(k * (dx * dx + dy * dy))));
            row[x] = qRgb(v, v, v);
        }
    }
    return image;
}

// Reads the lines as QRgb without converting, so `source` must already be in a 32-bit format.
std::vector<double> boxDownscale(const QImage &source, QSize size)
{
    const auto columns = boxSpans(source.width(), size.width());
    const auto rows = boxSpans(source.height(), size.height());
    // Every source row at the target width, which the second pass then averages down the columns.
    std::vector<double> across(std::size_t(source.height()) * std::size_t(size.width()));
    for (int y = 0; y < source.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const Span &span = columns[std::size_t(x)];
            double sum = 0;
            for (std::size_t j = 0; j < span.weights.size(); ++j)
                sum += span.weights[j] * qRed(line[span.first + int(j)]);
            across[std::size_t(y) * std::size_t(size.width()) + std::size_t(x)] = sum;
        }
    }
    std::vector<double> result(std::size_t(size.width()) * std::size_t(size.height()));
    for (int y = 0; y < size.height(); ++y) {
        const Span &span = rows[std::size_t(y)];
        for (int x = 0; x < size.width(); ++x) {
            double sum = 0;
            for (std::size_t j = 0; j < span.weights.size(); ++j)
                sum += span.weights[j]
                    * across[std::size_t(span.first + int(j)) * std::size_t(size.width())
                        + std::size_t(x)];
            result[std::size_t(y) * std::size_t(size.width()) + std::size_t(x)] = sum;
        }
    }
    return result;
}

// `reference` must hold one value for each pixel of `drawn`, row by row. An error of one level in
// every channel gives a mean square of 1 and about 48.1 dB; an exact match divides by zero and
// gives infinity.
double psnr(const QImage &drawn, const std::vector<double> &reference)
{
    const QImage rgb = drawn.convertToFormat(QImage::Format_RGB32);
    double squares = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const double want
                = reference[std::size_t(y) * std::size_t(rgb.width()) + std::size_t(x)];
            for (const int got : {qRed(line[x]), qGreen(line[x]), qBlue(line[x])})
                squares += (got - want) * (got - want);
        }
    }
    const double mse = squares / (3.0 * rgb.width() * rgb.height());
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

QImage areaAverage(const QImage &source, QSize size)
{
    const auto columns = boxSpans(source.width(), size.width());
    const auto rows = boxSpans(source.height(), size.height());
    const QImage pixels = source.convertToFormat(QImage::Format_RGB32);
    QImage result(size, QImage::Format_RGB32);
    std::vector<double> sum(std::size_t(size.width()) * 3);
    for (int y = 0; y < size.height(); ++y) {
        const Span &row = rows[std::size_t(y)];
        // The sums belong to one target row and must start from zero each time.
        std::fill(sum.begin(), sum.end(), 0.0);
        for (std::size_t r = 0; r < row.weights.size(); ++r) {
            const auto *line
                = reinterpret_cast<const QRgb *>(pixels.constScanLine(row.first + int(r)));
            for (int x = 0; x < size.width(); ++x) {
                const Span &column = columns[std::size_t(x)];
                double red = 0, green = 0, blue = 0;
                for (std::size_t c = 0; c < column.weights.size(); ++c) {
                    const QRgb pixel = line[column.first + int(c)];
                    red += column.weights[c] * qRed(pixel);
                    green += column.weights[c] * qGreen(pixel);
                    blue += column.weights[c] * qBlue(pixel);
                }
                double *out = &sum[std::size_t(x) * 3];
                out[0] += row.weights[r] * red;
                out[1] += row.weights[r] * green;
                out[2] += row.weights[r] * blue;
            }
        }
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const double *out = &sum[std::size_t(x) * 3];
            const auto channel
                = [](double value) { return std::clamp(int(std::lround(value)), 0, 255); };
            line[x] = qRgb(channel(out[0]), channel(out[1]), channel(out[2]));
        }
    }
    return result;
}
