/*
 * Encodes pictures as JPEG in memory through libjpeg, with the file's layout left to a callback.
 * The shared encoder converts to packed RGB, sets the library's defaults, hands the struct to the
 * callback and then writes row by row. The public encoders differ only in what their callbacks
 * change.
 */
#include "support/jpegfiles.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <jpeglib.h>

namespace {
// `picture` through libjpeg's defaults, changed by `tune` before it starts.
QByteArray compressed(
    const QImage &picture, const std::function<void(jpeg_compress_struct &)> &tune)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(rgb.width());
    cinfo.image_height = JDIMENSION(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Runs after the defaults, which would overwrite its changes, and before the start, which
    // fixes the parameters.
    tune(cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uchar *>(rgb.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    jpeg_destroy_compress(&cinfo);
    // jpeg_mem_dest allocated this buffer with malloc and leaves it to the caller; the bytes were
    // copied above.
    std::free(buffer);
    return bytes;
}
} // namespace

QByteArray multiScanJpeg(const QImage &picture, JpegScans scans, int lumaH, int lumaV, bool gray)
{
    // Declared outside the callback because scan_info keeps only a pointer, still read while the
    // rows are compressed.
    jpeg_scan_info sequential[3];
    return compressed(picture, [&](jpeg_compress_struct &cinfo) {
        // Resets the component table, so it must come before the sampling factors are set.
        if (gray)
            jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
        jpeg_set_quality(&cinfo, 90, TRUE);
        cinfo.comp_info[0].h_samp_factor = lumaH;
        cinfo.comp_info[0].v_samp_factor = lumaV;
        if (scans == JpegScans::Progressive) {
            jpeg_simple_progression(&cinfo);
        } else {
            for (int c = 0; c < cinfo.num_components; ++c)
                sequential[c] = jpeg_scan_info {1, {c, 0, 0, 0}, 0, 63, 0, 0};
            cinfo.scan_info = sequential;
            cinfo.num_scans = cinfo.num_components;
        }
    });
}

QByteArray restartedJpeg(const QImage &picture)
{
    return compressed(picture, [](jpeg_compress_struct &cinfo) { cinfo.restart_in_rows = 1; });
}

QImage detailedPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // Pixel (20, 3) gets red 403 % 256 = 147, green 140 + 3 = 143 and blue 20 ^ 3 = 23.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * x + y) % 256, (x * 7 + y * y / 3) % 256, (x ^ y) % 256));
    return image;
}
