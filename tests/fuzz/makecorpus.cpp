// Writes the fuzzers' seed corpora, or the inputs of the regression corpus:
//
//     bw_makecorpus seeds DIR     DIR/jpeg, DIR/bitmap, DIR/icon, DIR/settings,
//                                 DIR/exif, DIR/thumbnail, DIR/png, DIR/gif,
//                                 DIR/webp, DIR/tiff, DIR/raw (small pictures
//                                 and bombs)
//     bw_makecorpus regressions DIR
//         DIR/jpeg/bomb-*.jpg, DIR/bitmap/bomb-*.bmp, DIR/settings/*.reg:
//         the inputs that failed before the fixes, for the regression corpus;
//         DIR/exif/*.jpg: damaged and hostile Exif blocks the reader must
//         read without reading outside their marker, as 1 where damaged
//         (an Orientation stored as LONG is read as the common readers
//         read it), and ICC profiles of another colour model than their
//         picture's, never applied; DIR/thumbnail/*.png:
//         the shared thumbnail cache's entries, current and hostile
//
// Every file is made here, from pictures drawn here.
#include "hostilefiles.h"
#include "qtformatfiles.h"
#include "rawfiles.h"
#include "support/metadatafiles.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <jpeglib.h>

namespace {
// Gradients and a few edges, so every coefficient band carries something.
QImage drawing(QSize size)
{
    // Red runs 0 to 255 left to right and green top to bottom; the qMax(1, ...) divisors keep a
    // side of one pixel from dividing by zero. Blue jumps between 0 and 200 in squares of four
    // pixels, which gives the hard edges. Format_RGB32 matters to callers: writeJpeg() reads the
    // rows directly as QRgb.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                qRgb(x * 255 / qMax(1, size.width() - 1), y * 255 / qMax(1, size.height() - 1),
                    ((x / 4 + y / 4) % 2) * 200));
    }
    return image;
}

// What writeJpeg() is to produce. The defaults give a baseline YCbCr file with chroma halved both
// ways (luma 2x2 against 1x1). The setters change the object and return it, so they chain on a
// temporary as well as on a named object; a later setter overrides an earlier one where they touch
// the same field.
struct JpegOptions {
    J_COLOR_SPACE space = JCS_YCbCr;
    int components = 3;
    int lumaH = 2; // sampling factors of the first component
    int lumaV = 2;
    bool progressive = false;
    bool arithmetic = false;
    bool optimised = false;
    // Counted in rows of MCUs, not of pixels; 0 writes no restart markers.
    int restartRows = 0;
    bool separateScans = false; // one sequential scan per component
    int quality = 75;
    QByteArray comment;

    // A single component has no other to be sampled against, so the factors drop to 1x1 too.
    JpegOptions &gray()
    {
        space = JCS_GRAYSCALE;
        components = 1;
        return fullChroma();
    }
    // `stored` is the colour space in the file, JCS_CMYK or JCS_YCCK; writeJpeg() hands in CMYK
    // samples for both. The sampling factors stay as they were, so plain CMYK wants fullChroma()
    // after it, or the first ink alone would be stored at double resolution.
    JpegOptions &cmyk(J_COLOR_SPACE stored)
    {
        space = stored;
        components = 4;
        return *this;
    }
    JpegOptions &fullChroma()
    {
        lumaH = lumaV = 1;
        return *this;
    }
    // Leaves lumaH at its default 2, so chroma is halved across only: 4:2:2.
    JpegOptions &halfChroma()
    {
        lumaV = 1;
        return *this;
    }
    // Takes a pointer to member, so one setter serves the bool fields; the int and QByteArray
    // fields are assigned on a named object instead.
    JpegOptions &set(bool JpegOptions::*flag)
    {
        this->*flag = true;
        return *this;
    }
};

// Writes through libjpeg itself, for the layouts our encoder never makes.
QByteArray writeJpeg(const QImage &picture, const JpegOptions &options)
{
    // The standard error manager prints its message and exits the process on a libjpeg error, so
    // nothing below checks for failure. The error manager has to be in place before
    // jpeg_create_compress(), which may already report through it.
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0, libjpeg allocates the memory and enlarges it as needed. The
    // two variables hold the finished file only after jpeg_finish_compress(), and the memory is
    // then the caller's to free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(picture.width());
    cinfo.image_height = JDIMENSION(picture.height());
    const bool gray = options.components == 1;
    const bool cmyk = options.components == 4;
    cinfo.input_components = options.components;
    // The order from here on matters. jpeg_set_defaults() picks its settings from in_color_space
    // and overwrites what was set before; jpeg_set_colorspace() then resets the components,
    // sampling factors included. Our own factors and coding flags must therefore come after both.
    cinfo.in_color_space = gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, options.space);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    // Only the first component is changed; the others keep what jpeg_set_colorspace() gave them.
    // For YCCK that is 2x2 for the black channel, which matches the default lumaH and lumaV.
    cinfo.comp_info[0].h_samp_factor = options.lumaH;
    cinfo.comp_info[0].v_samp_factor = options.lumaV;
    cinfo.arith_code = options.arithmetic ? TRUE : FALSE;
    cinfo.optimize_coding = options.optimised ? TRUE : FALSE;
    cinfo.restart_in_rows = options.restartRows;
    // Declared outside the branch because cinfo.scan_info only points here, and libjpeg reads the
    // script until compression finishes.
    jpeg_scan_info scans[4];
    // The progressive script depends on the number of components and their colour space, so it is
    // built after those are set. If both flags are given, progressive wins and separateScans is
    // ignored.
    if (options.progressive) {
        jpeg_simple_progression(&cinfo);
    } else if (options.separateScans) {
        // Each scan holds one component with coefficients 0 to 63 and no successive approximation,
        // which keeps the file sequential though it has several scans.
        for (int c = 0; c < cinfo.num_components; ++c)
            scans[c] = {1, {c, 0, 0, 0}, 0, 63, 0, 0};
        cinfo.scan_info = scans;
        cinfo.num_scans = cinfo.num_components;
    }
    // A comment marker can be written only between jpeg_start_compress() and the first scanline,
    // hence its place here.
    jpeg_start_compress(&cinfo, TRUE);
    if (!options.comment.isEmpty())
        jpeg_write_marker(&cinfo, JPEG_COM,
            reinterpret_cast<const JOCTET *>(options.comment.constData()),
            unsigned(options.comment.size()));
    // One byte per component without padding, reused for each row: 48 pixels of CMYK take 192
    // bytes.
    QByteArray row(picture.width() * options.components, '\0');
    // jpeg_write_scanlines() advances next_scanline, which is both the loop's counter and the row
    // to read from the picture.
    while (cinfo.next_scanline < cinfo.image_height) {
        const QRgb *pixels
            = reinterpret_cast<const QRgb *>(picture.constScanLine(int(cinfo.next_scanline)));
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = pixels[x];
            char *out = row.data() + x * options.components;
            if (gray) {
                out[0] = char(qGray(p));
            } else if (cmyk) { // inverted ink, as Adobe writes it
                out[0] = char(qRed(p));
                out[1] = char(qGreen(p));
                out[2] = char(qBlue(p));
                // Black is inverted like the other inks, so 255 means none. The value falls from
                // 255 to 192 over 64 columns and starts again, giving the fourth channel some
                // content of its own.
                out[3] = char(255 - (x & 63));
            } else {
                out[0] = char(qRed(p));
                out[1] = char(qGreen(p));
                out[2] = char(qBlue(p));
            }
        }
        JSAMPROW rowPointer = reinterpret_cast<JSAMPROW>(row.data());
        jpeg_write_scanlines(&cinfo, &rowPointer, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Copies the bytes out, so the buffer can be freed. jpeg_destroy_compress() does not free it,
    // since it was handed over through jpeg_mem_dest().
    QByteArray result(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return result;
}

// Lowest byte first: 2835 in four bytes gives 13 0b 00 00 in hex. `size` must be at most 4, as a
// shift by 32 or more is undefined; higher bytes of `value` that do not fit are dropped.
void appendLittleEndian(QByteArray &out, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// A bitmap file with the given info header fields, palette and pixel data.
QByteArray bitmapFile(int infoSize, QSize size, int bits, int compression,
    const QByteArray &palette, const QByteArray &pixels)
{
    // infoSize both goes into the file and selects the layout. 12 is the old core header, with
    // 16-bit sides and no compression field; other values start with the 40-byte layout. The
    // pixels are taken as given, so `compression` has to agree with how the caller coded them.
    QByteArray info;
    appendLittleEndian(info, quint32(infoSize), 4);
    if (infoSize == 12) {
        appendLittleEndian(info, quint32(size.width()), 2);
        appendLittleEndian(info, quint32(size.height()), 2);
        appendLittleEndian(info, 1, 2);
        appendLittleEndian(info, quint32(bits), 2);
    } else {
        appendLittleEndian(info, quint32(size.width()), 4);
        appendLittleEndian(info, quint32(size.height()), 4);
        appendLittleEndian(info, 1, 2);
        appendLittleEndian(info, quint32(bits), 2);
        appendLittleEndian(info, quint32(compression), 4);
        appendLittleEndian(info, quint32(pixels.size()), 4);
        // Horizontal and vertical resolution in pixels per metre, about 72 per inch.
        appendLittleEndian(info, 2835, 4);
        appendLittleEndian(info, 2835, 4);
        info += QByteArray(8, '\0'); // colours used and important
        // The fields so far come to 40 bytes. A 40-byte header gets nothing more here, a 124-byte
        // one gets 84 zeros for its later fields.
        info += QByteArray(infoSize - info.size(), '\0');
    }
    QByteArray out("BM");
    // Pixels start after the 14-byte file header, the info header and the palette. With 256
    // four-byte colours that is 14 + 40 + 1024 = 1078. Colour masks passed as the palette are
    // counted the same way.
    const int offset = 14 + int(info.size()) + int(palette.size());
    appendLittleEndian(out, quint32(offset + pixels.size()), 4);
    appendLittleEndian(out, 0, 4);
    appendLittleEndian(out, quint32(offset), 4);
    return out + info + palette + pixels;
}

// Even steps from black to white: 2 colours give 0 and 255, 16 give multiples of 17. Entries are
// three bytes for the core header and four, the last one zero, for the later ones.
QByteArray grayPalette(int colours, int entryBytes)
{
    QByteArray palette;
    for (int i = 0; i < colours; ++i) {
        const char level = char(i * 255 / qMax(1, colours - 1));
        palette += QByteArray(3, level);
        if (entryBytes == 4)
            palette += '\0';
    }
    return palette;
}

// Rows bottom first, each padded to four bytes; pixel values from `value`.
QByteArray packedRows(QSize size, int bits, const std::function<quint32(int, int)> &value)
{
    QByteArray out;
    // Rounds the row up to whole 32-bit words. 13 pixels at 1 bit: (13 + 31) / 32 * 4 = 4 bytes;
    // at 24 bits: (312 + 31) / 32 * 4 = 40 bytes, one of them padding.
    const int rowBytes = (size.width() * bits + 31) / 32 * 4;
    for (int y = size.height() - 1; y >= 0; --y) {
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < size.width(); ++x) {
            const quint32 v = value(x, y);
            if (bits < 8) {
                // The leftmost pixel takes the highest bits of its byte: at 4 bits, pixel 0 is
                // shifted by 4 and pixel 1 by 0. Values are ORed into the zeroed row unmasked, so
                // one wider than `bits` would spill into its neighbours.
                const int bit = x * bits;
                row[bit / 8] = char(uchar(row[bit / 8]) | (v << (8 - bits - bit % 8)));
            } else {
                // Whole bytes go lowest first, so a 24- or 32-bit value written as 0xRRGGBB lands
                // in the file as blue, green, red.
                for (int b = 0; b < bits / 8; ++b)
                    row[x * bits / 8 + b] = char((v >> (8 * b)) & 0xff);
            }
        }
        out += row;
    }
    return out;
}

// For the layouts Qt's own writers produce. `format` is named outright because a QBuffer has no
// file suffix to choose a writer by.
QByteArray qtWritten(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// An icon directory over the given images, each a BMP without its file
// header (with the AND mask) or a PNG.
QByteArray iconFile(const QList<QPair<QSize, QByteArray>> &images)
{
    QByteArray out;
    appendLittleEndian(out, 0, 2);
    appendLittleEndian(out, 1, 2);
    appendLittleEndian(out, quint32(images.size()), 2);
    // Image data begins after the 6-byte header and one 16-byte entry per image. Entries and data
    // are gathered separately and joined at the end, so each offset must already count every
    // entry: 38 for the first of two images.
    int offset = 6 + 16 * int(images.size());
    QByteArray data;
    for (const auto &[size, bytes] : images) {
        // One byte a side. A side of 256 becomes 0, which is how the format spells 256.
        out += char(size.width() & 0xff);
        out += char(size.height() & 0xff);
        out += '\0';
        out += '\0';
        // One plane and 32 bits are written for each entry, PNG images included.
        appendLittleEndian(out, 1, 2);
        appendLittleEndian(out, 32, 2);
        appendLittleEndian(out, quint32(bytes.size()), 4);
        appendLittleEndian(out, quint32(offset), 4);
        offset += int(bytes.size());
        data += bytes;
    }
    return out + data;
}

// A 32-bit icon image: BITMAPINFOHEADER of double height, pixels, AND mask.
QByteArray iconBitmap(QSize size)
{
    // Both sets of rows go in as one pixel block, under a height that counts them together. 16x16
    // gives 1024 bytes of colour and 64 of mask, as each 1-bit row is padded to four bytes. The
    // pixels are half transparent (alpha 0x80), and the mask sets every other column.
    const QByteArray file = bitmapFile(40, QSize(size.width(), size.height() * 2), 32, 0, {},
        packedRows(size, 32, [](int x, int y) {
            return 0x80000000u | quint32(x * 8) << 16 | y * 8;
        }) + packedRows(size, 1, [](int x, int) { return quint32(x % 2); }));
    // Drops the 14-byte file header, which images inside an icon do not carry.
    return file.mid(14);
}

// Puts files into one folder, which is created with any missing parents on construction. Calling
// it with a name and bytes replaces a file of that name. When a file cannot be opened or does not
// take all its bytes, the program ends with status 1, so callers need no checks of their own.
class Writer {
public:
    explicit Writer(const QString &folder) : folder(folder) { QDir().mkpath(folder); }
    void operator()(const QString &name, const QByteArray &bytes) const
    {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            std::exit(1);
        }
    }

private:
    QString folder;
};

void writeJpegSeeds(const Writer &put)
{
    // 48x32 is a whole number of 16x16 MCUs, three by two. The 13x7 picture further down fills
    // none, so its blocks have to be padded at the right and bottom edges.
    const QImage picture = drawing(QSize(48, 32));
    put("baseline-420.jpg", writeJpeg(picture, {}));
    JpegOptions best;
    best.quality = 95;
    // fullChroma() changes `best` itself, not a copy.
    put("baseline-444.jpg", writeJpeg(picture, best.fullChroma()));
    put("baseline-422.jpg", writeJpeg(picture, JpegOptions().halfChroma()));
    put("odd-13x7.jpg", writeJpeg(drawing(QSize(13, 7)), {}));
    put("gray.jpg", writeJpeg(picture, JpegOptions().gray()));
    // Plain CMYK needs equal sampling for all four inks, hence fullChroma(). The YCCK file below
    // keeps the default 2x2, so its two chroma channels are subsampled.
    put("cmyk.jpg", writeJpeg(picture, JpegOptions().cmyk(JCS_CMYK).fullChroma()));
    put("ycck.jpg", writeJpeg(picture, JpegOptions().cmyk(JCS_YCCK)));
    put("progressive-420.jpg", writeJpeg(picture, JpegOptions().set(&JpegOptions::progressive)));
    put("progressive-gray.jpg",
        writeJpeg(picture, JpegOptions().gray().set(&JpegOptions::progressive)));
    put("arithmetic.jpg", writeJpeg(picture, JpegOptions().set(&JpegOptions::arithmetic)));
    put("arithmetic-progressive.jpg",
        writeJpeg(
            picture, JpegOptions().set(&JpegOptions::progressive).set(&JpegOptions::arithmetic)));
    JpegOptions restarts;
    // One restart interval per MCU row: 48 pixels at 16 per MCU make an interval of 3. The picture
    // has two such rows, so one restart marker falls between them.
    restarts.restartRows = 1;
    put("restarts.jpg", writeJpeg(picture, restarts));
    put("optimised.jpg", writeJpeg(picture, JpegOptions().set(&JpegOptions::optimised)));
    put("separate-scans.jpg",
        writeJpeg(picture, JpegOptions().fullChroma().set(&JpegOptions::separateScans)));
    JpegOptions commented;
    commented.comment = "Brindlewick seed";
    put("comment.jpg", writeJpeg(picture, commented));
    put("progressive-dc-only.jpg",
        hostile::progressiveJpeg(QSize(64, 48), hostile::Sampling::Quarter));
    put("multi-scan-luma-only.jpg", hostile::multiScanJpeg(QSize(40, 24)));
}

void writeBitmapSeeds(const Writer &put)
{
    // Odd on both sides, so rows at every depth below 32 bits end in padding and the sub-byte
    // depths end in the middle of a byte.
    const QSize size(13, 7);
    const auto index = [](int x, int y) { return quint32((x + y) % 2); };
    put("1-bit.bmp", bitmapFile(40, size, 1, 0, grayPalette(2, 4), packedRows(size, 1, index)));
    put("4-bit.bmp",
        bitmapFile(40, size, 4, 0, grayPalette(16, 4),
            packedRows(size, 4, [](int x, int y) { return quint32(x + y) % 16; })));
    // The largest index is 12 * 16 + 6 = 198, so it fits the byte without wrapping.
    put("8-bit.bmp",
        bitmapFile(40, size, 8, 0, grayPalette(256, 4),
            packedRows(size, 8, [](int x, int y) { return quint32(x * 16 + y); })));
    // Uncompressed 16-bit pixels are 5-5-5: x goes into red at bit 10 and y into blue.
    put("16-bit.bmp", bitmapFile(40, size, 16, 0, {}, packedRows(size, 16, [](int x, int y) {
        return quint32(x << 10 | y);
    })));
    put("24-bit.bmp", qtWritten(drawing(size), "bmp"));
    put("32-bit.bmp", bitmapFile(40, size, 32, 0, {}, packedRows(size, 32, [](int x, int y) {
        return quint32(x << 16 | y);
    })));
    // Compression 3 says that three channel masks follow the 40-byte header, where a palette would
    // stand. Passing them as the palette puts them there and moves the pixel offset to 14 + 40 +
    // 12 = 66. Red now begins at bit 11, so x is shifted by 11.
    QByteArray masks;
    appendLittleEndian(masks, 0xf800, 4);
    appendLittleEndian(masks, 0x07e0, 4);
    appendLittleEndian(masks, 0x001f, 4);
    put("16-bit-565.bmp", bitmapFile(40, size, 16, 3, masks, packedRows(size, 16, [](int x, int y) {
        return quint32(x << 11 | y);
    })));
    // The core header has three-byte palette entries, so grayPalette() is asked for 3 here and 4
    // elsewhere.
    put("core-header.bmp",
        bitmapFile(12, size, 8, 0, grayPalette(256, 3),
            packedRows(size, 8, [](int x, int) { return quint32(x); })));
    put("v5-header.bmp", bitmapFile(124, size, 24, 0, {}, packedRows(size, 24, index)));
    // Byte 22 is the height: 14 bytes of file header, then 4 of header size and 4 of width. Only
    // the sign is changed and the rows stay in place, so a reader takes the first stored row as
    // the top one.
    QByteArray topDown = bitmapFile(40, size, 24, 0, {}, packedRows(size, 24, index));
    topDown.replace(22, 4, QByteArray("\xf9\xff\xff\xff", 4)); // height -7
    put("top-down.bmp", topDown);
    // Runs, a literal stretch, an end of line, a jump and the end.
    const QByteArray rle8(
        "\x05\x01\x00\x03\x02\x03\x04\x00\x00\x00\x02\x01\x01\x03\x07\x00\x01", 17);
    put("rle8.bmp", bitmapFile(40, size, 8, 1, grayPalette(256, 4), rle8));
    // The explicit length is needed because the data holds zero bytes, at which a bare literal
    // would end.
    const QByteArray rle4("\x06\x12\x00\x04\x34\x56\x00\x00\x04\x78\x00\x01", 12);
    put("rle4.bmp", bitmapFile(40, size, 4, 2, grayPalette(16, 4), rle4));
}

void writeIconSeeds(const Writer &put)
{
    // RGB32 has no alpha, so the picture is converted first; otherwise the transparent corner
    // pixel would come out opaque.
    QImage withAlpha = drawing(QSize(16, 16)).convertToFormat(QImage::Format_ARGB32);
    withAlpha.setPixel(0, 0, qRgba(0, 0, 0, 0));
    put("qt-written.ico", qtWritten(withAlpha, "ico"));
    put("bitmap-32.ico", iconFile({{QSize(16, 16), iconBitmap(QSize(16, 16))}}));
    put("png.ico", iconFile({{QSize(24, 24), qtWritten(drawing(QSize(24, 24)), "png")}}));
    // The second image's offset depends on the first one's length: an 8x8 image is 40 + 256 + 32 =
    // 328 bytes, so the images lie at 38 and 366.
    put("two-images.ico",
        iconFile(
            {{QSize(8, 8), iconBitmap(QSize(8, 8))}, {QSize(16, 16), iconBitmap(QSize(16, 16))}}));
}

// The rows read through Qt's readers: small pictures of their common
// layouts, then files whose headers claim far more than they hold.
void writeQtReadSeeds(const QString &dir)
{
    using namespace qtfiles;
    const QImage picture = drawing(QSize(24, 16));
    QImage clear = picture.convertToFormat(QImage::Format_ARGB32);
    clear.setPixel(0, 0, qRgba(0, 0, 0, 0));
    // Two sizes for two kinds of limit. 60000x60000 is 3.6 billion pixels, past what a signed
    // 32-bit count holds. 16000x16000 at four bytes a pixel is 1,024,000,000 bytes, which still
    // fits one, so a check for overflow alone would let it pass.
    const QSize huge(60000, 60000);
    const QSize dense(16000, 16000);

    // Each format gets a folder and a Writer of its own, which is why this function takes the
    // parent folder where the other seed functions take a Writer.
    const Writer png(dir + QStringLiteral("/png"));
    png("rgb.png", qtWritten(picture, "png"));
    png("alpha.png", qtWritten(clear, "png"));
    png("grey.png", qtWritten(picture.convertToFormat(QImage::Format_Grayscale8), "png"));
    png("indexed.png", qtWritten(picture.convertToFormat(QImage::Format_Indexed8), "png"));
    png("bomb-60000x60000.png", pngClaim(huge));
    png("bomb-16000x16000.png", pngClaim(dense));

    const Writer gif(dir + QStringLiteral("/gif"));
    // One byte per pixel, values 0 to 3, in runs of four pixels. i / 4 grows by 6 a row, so the
    // pattern moves by two values from row to row, and i / 96 moves it once more every four rows.
    // The same 384 indices also stand behind the oversized claims below.
    QByteArray indices;
    for (int i = 0; i < 24 * 16; ++i)
        indices += char((i / 4 + i / 96) % 4);
    gif("24x16.gif", gifClaim(QSize(24, 16), QSize(24, 16), indices));
    gif("bomb-60000x60000.gif", gifClaim(huge, huge, indices));
    // The screen is small and only the frame is huge, so a reader that looks at the screen size
    // alone would accept it.
    gif("bomb-frame-beyond-its-screen.gif", gifClaim(QSize(24, 16), huge, indices));
    gif("bomb-16000x16000.gif", gifClaim(dense, dense, indices));

    const Writer webp(dir + QStringLiteral("/webp"));
    webp("lossy.webp", qtWritten(picture, "webp"));
    webp("alpha.webp", qtWritten(clear, "webp"));
    // The largest sides the two codings can state: both use 14 bits, but the lossless one stores
    // the side less one, so it reaches 16384 where the lossy one stops at 16383.
    webp("bomb-lossless-16384x16384.webp", webpClaim("VP8L", QSize(16384, 16384)));
    webp("bomb-lossy-16383x16383.webp", webpClaim("VP8 ", QSize(16383, 16383)));

    const Writer tiff(dir + QStringLiteral("/tiff"));
    tiff("rgb.tif", qtWritten(picture, "tiff"));
    tiff("alpha.tif", qtWritten(clear, "tiff"));
    tiff("grey.tif", qtWritten(picture.convertToFormat(QImage::Format_Grayscale8), "tiff"));
    tiff("bomb-60000x60000.tif", tiffClaim(huge, 1));
    tiff("bomb-billion-strips.tif", tiffClaim(QSize(8, 1 << 30), 1u << 30));
    tiff("bomb-16000-strips-beyond-the-file.tif", tiffClaim(dense, 16000));
}

// Small DNGs, with and without the camera's preview, turned, and one whose
// preview lies beyond the file.
void writeRawSeeds(const Writer &put)
{
    // Each Dng is changed and written again, so settings carry over from one file to the next. The
    // last file, with its preview moved by 1 << 20 (1,048,576), is therefore also a turned one
    // with orientation 8.
    rawfiles::Dng plain;
    put("no-preview.dng", rawfiles::dng(plain));
    plain.orientation = 6;
    put("no-preview-turned.dng", rawfiles::dng(plain));
    rawfiles::Dng previewed;
    previewed.preview = rawfiles::quadrantsJpeg(QSize(32, 24));
    put("preview.dng", rawfiles::dng(previewed));
    previewed.orientation = 8;
    put("preview-turned.dng", rawfiles::dng(previewed));
    previewed.previewShift = 1 << 20;
    put("preview-beyond-the-file.dng", rawfiles::dng(previewed));
}

void writeSettingsSeeds(const Writer &put)
{
    const QByteArray key = "[HKEY_CURRENT_USER\\Software\\Oskel\\Brindlewick]";
    // The version line, a blank line, then the key. Values appended after `head` belong to that
    // key until another bracketed line begins. Dwords are hexadecimal, so 00000032 is 50.
    const QByteArray head = "Windows Registry Editor Version 5.00\n\n" + key + "\n";
    put("defaults.reg",
        head
            + "\"dirprogramm\"=\"/home/user/Pictures\"\n\"left\"=dword:00000032\n"
              "\"pausa\"=dword:00000003\n\"namedir00\"=\"\"\n");
    // One value of each spelling. A quoted string escapes backslashes and quotes; hex(1), hex(2)
    // and hex(7) carry string types as UTF-16 bytes, low byte first and ended by a zero pair;
    // plain hex is raw binary.
    put("all-types.reg",
        head
            + "\"s\"=\"C:\\\\a \\\"b\\\"\"\n\"e\"=hex(2):25,00,48,00,00,00\n"
              "\"u\"=hex(1):41,00,0a,00,42,00,00,00\n\"bin\"=hex:01,02\n"
              "\"multi\"=hex(7):41,00,00,00,00,00\n");
    // A backslash at the end of a line continues the value on the next, whose leading spaces do
    // not count. These three lines are a single value.
    put("wrapped.reg", head + "\"w\"=hex(2):41,00,42,00,\\\n  43,00,44,00,\\\n  00,00\n");
    put("crlf-and-comments.reg",
        "Windows Registry Editor Version 5.00\r\n\r\n" + key
            + "\r\n; note\r\n\"left\"=dword:00000001\r\n");
    // The same value name stands under a foreign key before ours, so a reader that overlooked the
    // key lines would pick up a "left" that is not its own.
    put("other-keys.reg",
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Other]\n"
        "\"left\"=dword:00000001\n\n"
            + key + "\n\"top\"=dword:00000002\n\n[HKEY_CURRENT_USER\\Software\\Third]\n");
    put("empty.reg", QByteArray());
}

ExifFields exifFields(int orientation, bool bigEndian, const QByteArray &make = {})
{
    ExifFields fields;
    fields.orientation = orientation;
    fields.bigEndian = bigEndian;
    fields.make = make;
    return fields;
}

void writeExifSeeds(const Writer &put)
{
    // Twice as wide as high, so a quarter turn shows in the picture's size.
    const QByteArray plain = writeJpeg(drawing(QSize(16, 8)), {});
    // The eight orientations Exif defines, each in both byte orders: "ii" for little endian, "mm"
    // for big endian.
    for (int value = 1; value <= 8; ++value) {
        put(QStringLiteral("orientation-%1-ii.jpg").arg(value),
            withExif(plain, exifFields(value, false)));
        put(QStringLiteral("orientation-%1-mm.jpg").arg(value),
            withExif(plain, exifFields(value, true)));
    }
    ExifFields camera = exifFields(6, true, "Brindle Optics");
    camera.dateTimeOriginal = "2024:05:01 10:20:30";
    put("camera.jpg", withExif(plain, camera));
    put("no-orientation.jpg", withExif(plain, exifFields(0, false, "Brindle")));
    for (const bool bigEndian : {false, true}) {
        const CameraPreview preview {writeJpeg(drawing(QSize(16, 8)), {})};
        put(bigEndian ? QStringLiteral("preview-mm.jpg") : QStringLiteral("preview-ii.jpg"),
            withExif(plain, exifFields(6, bigEndian, "Brindle Optics"), preview));
    }
}

// Overwrites bytes in place and never grows the array, so at + size must lie within it. It suits
// only blocks built with bigEndian false, as the bodies patched below are.
void putLittleEndian(QByteArray &bytes, qsizetype at, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

void writeExifRegressions(const Writer &put)
{
    const QByteArray plain = writeJpeg(drawing(QSize(16, 8)), {});
    const QByteArray body = exifBody(exifFields(6, false, "Brindle"));
    // Positions within the marker's body. Six bytes of Exif identifier come first, then the TIFF
    // header, whose bytes 4 to 7 hold the offset of IFD0. Offsets stored in the block count from
    // the TIFF header, so a stored 8 means position 14 here, which is kIfd0.
    constexpr qsizetype kIfd0Offset = 6 + 4;
    constexpr qsizetype kIfd0 = 6 + 8;
    // Damages a fresh copy of `body` on each call, so the files do not build on one another. The
    // changes rely on the body's layout: a two-byte entry count at kIfd0, then 12 bytes per entry,
    // Make first and Orientation second.
    const auto changed = [&](const std::function<void(QByteArray &)> &change) {
        QByteArray bytes = body;
        change(bytes);
        return withMarkers(plain, jpegMarker(0xe1, bytes));
    };
    put("ifd0-beyond-the-marker.jpg",
        changed([](QByteArray &b) { putLittleEndian(b, kIfd0Offset, 0x7ffffff0u, 4); }));
    // Offset 4 is the pointer's own place, so a reader takes the pointer's bytes, 04 00, as a
    // count of four entries.
    put("ifd0-at-its-own-pointer.jpg",
        changed([](QByteArray &b) { putLittleEndian(b, kIfd0Offset, 4, 4); }));
    // 65535 entries of 12 bytes would need 786,420 bytes, far more than a marker can hold.
    put("huge-entry-count.jpg",
        changed([](QByteArray &b) { putLittleEndian(b, kIfd0, 0xffff, 2); }));
    // Keeps the count, the first entry and five of the second entry's twelve bytes, so the
    // Orientation entry has begun but is not complete.
    put("truncated-directory.jpg", changed([](QByteArray &b) { b.truncate(kIfd0 + 2 + 12 + 5); }));
    // The next directory pointing back at IFD0: never followed.
    put("next-directory-loop.jpg",
        changed([](QByteArray &b) { putLittleEndian(b, kIfd0 + 2 + 2 * 12, 8, 4); }));
    // Changes the type field of the second entry from SHORT to LONG (4) and leaves the value
    // alone. In little endian the low byte comes first for both types.
    put("orientation-as-long.jpg",
        changed([](QByteArray &b) { putLittleEndian(b, kIfd0 + 2 + 12 + 2, 4, 2); }));
    // In big endian a SHORT and a LONG put their low byte in different places, so patching the
    // type alone would change the value. The type is given to the builder instead.
    ExifFields asLong = exifFields(8, true, "Brindle");
    asLong.orientationType = 4;
    put("orientation-as-long-mm.jpg", withExif(plain, asLong));
    // Directories running past their block, the tag or the preview's
    // entries first: damaged all the same.
    const QByteArray alone = exifBody(exifFields(6, false));
    QByteArray tagFirst = alone;
    putLittleEndian(tagFirst, kIfd0, 0xffff, 2);
    put("huge-entry-count-tag-first.jpg", withMarkers(plain, jpegMarker(0xe1, tagFirst)));
    put("next-pointer-past-the-block.jpg", withMarkers(plain, jpegMarker(0xe1, alone.chopped(2))));
    // The marker says it ends before the Orientation entry that follows.
    QByteArray shortMarker = jpegMarker(0xe1, body);
    // Comes to 30. A marker's length counts its own two bytes, so 28 bytes of body remain: up to
    // the end of the first entry, 14 + 2 + 12. The Orientation entry is still in the file but
    // outside the marker.
    const int shorter = int(kIfd0 + 2 + 12 + 2);
    shortMarker[2] = char(shorter >> 8);
    shortMarker[3] = char(shorter & 0xff);
    put("marker-shorter-than-its-block.jpg", withMarkers(plain, shortMarker));
    // Only the first 24 bytes of the whole file are kept, so the marker's stated length runs past
    // the end.
    put("marker-beyond-the-file.jpg", withExif(plain, exifFields(6, true)).left(24));

    // The camera's preview, where IFD1 lies about it.
    const ExifFields previewed = exifFields(6, false, "Brindle");
    // `shift` and `length` are what IFD1 is made to say, while the preview itself stays a whole
    // JPEG. `shift` is signed and 64 bits wide so that it can also point backwards.
    const auto lying = [&](qint64 shift, quint32 length) {
        return withExif(plain, previewed, CameraPreview {plain, shift, length});
    };
    // 70000 is more than the 65535 a marker's length can state, so the offset lies outside
    // whatever the block holds.
    put("preview-beyond-the-marker.jpg", lying(70000, 0));
    put("preview-offset-wrapping.jpg", lying(-0x7fffffffLL, 0));
    // Added to an offset of 16 or more in 32 bits, this length wraps round to a small number, so
    // an end computed that way would seem to lie within the block.
    put("preview-huge-length.jpg", lying(0, 0xfffffff0u));
    // One byte too many, the tightest case for a bounds check.
    put("preview-length-past-the-marker.jpg", lying(0, quint32(plain.size()) + 1));
    // Skips the two bytes of the start marker and shortens the length to match. The range stays
    // within the block, but what it holds does not begin as a JPEG.
    put("preview-not-a-jpeg.jpg", lying(2, quint32(plain.size()) - 2));
    // The preview runs past a marker that ends before it does.
    QByteArray cut = jpegMarker(0xe1, exifBody(previewed, CameraPreview {plain}));
    // The true length is the size less the two bytes of the marker code. Ten less than that ends
    // the marker inside the preview.
    const int cutLength = int(cut.size()) - 2 - 10;
    cut[2] = char(cutLength >> 8);
    cut[3] = char(cutLength & 0xff);
    put("preview-past-a-short-marker.jpg", withMarkers(plain, cut));
    // IFD1 said to be IFD0 itself.
    QByteArray looped = exifBody(previewed, CameraPreview {plain});
    // The next-directory pointer follows the count and IFD0's two entries. 8 is IFD0's own offset.
    putLittleEndian(looped, kIfd0 + 2 + 2 * 12, 8, 4);
    put("ifd1-is-ifd0.jpg", withMarkers(plain, jpegMarker(0xe1, looped)));
    // IFD1 claiming 65535 entries, the preview's two first.
    QByteArray manyEntries = exifBody(previewed, CameraPreview {plain});
    // Follows the stored pointer to find IFD1 instead of assuming its place. Two bytes of the
    // pointer are enough because the block fits in a marker, and the 6 turns an offset from the
    // TIFF header into a position in the body. The quint8 casts keep bytes above 127 from turning
    // negative.
    const qsizetype nextPointer = kIfd0 + 2 + 2 * 12;
    const qsizetype ifd1 = 6 + qsizetype(quint8(manyEntries[nextPointer]))
        + 256 * qsizetype(quint8(manyEntries[nextPointer + 1]));
    putLittleEndian(manyEntries, ifd1, 0xffff, 2);
    put("ifd1-huge-entry-count.jpg", withMarkers(plain, jpegMarker(0xe1, manyEntries)));
    // Previews whose data ends early, which slides leave for the photo: a
    // stub whose header claims a camera's size in a few hundred bytes, and
    // one cut short.
    put("preview-stub-4096x3072.jpg",
        withExif(plain, previewed, CameraPreview {hostile::baselineJpeg(QSize(4096, 3072))}));
    // The first half keeps the start marker, so it passes for a JPEG until its data runs out.
    put("preview-cut-short.jpg",
        withExif(plain, previewed, CameraPreview {plain.first(plain.size() / 2)}));

    // Profiles of another colour model than the picture's: never applied.
    put("grey-profile-in-colour-photo.jpg", withIccProfile(plain, hostile::greyIccProfile()));
    put("rgb-profile-in-grey-photo.jpg",
        withIccProfile(writeJpeg(drawing(QSize(16, 8)), JpegOptions().gray()),
            QColorSpace(QColorSpace::DisplayP3).iccProfile()));
    // Here profile and picture are both grey, the matching counterpart to the two mismatched files
    // above.
    put("grey-profile-in-grey-photo.jpg",
        withIccProfile(
            writeJpeg(drawing(QSize(16, 8)), JpegOptions().gray()), hostile::greyIccProfile()));

    // The XMP orientation a save sets with the tag: set only where a value
    // of one digit stands whole in the XMP segment.
    const QByteArray tagged = withExif(plain, exifFields(6, false));
    // The identifier ends in a zero byte that belongs to it; the explicit length of 29 keeps that
    // byte, which a bare literal would lose.
    const auto xmp = [](const QByteArray &packet) {
        return jpegMarker(0xe1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + packet);
    };
    put("xmp-orientation-both-forms.jpg",
        withMarkers(tagged,
            xmp("<rdf:Description tiff:Orientation='6'><tiff:Orientation> 6 "
                "</tiff:Orientation></rdf:Description>")));
    // The digit and closing quote lie in a comment marker right behind the packet. A scan that ran
    // on past the segment would have to cross that marker's header to find them.
    put("xmp-orientation-cut-by-its-segment.jpg",
        withMarkers(tagged, xmp("<a tiff:Orientation=\"") + jpegMarker(0xfe, "6\"/>")));
    // The name is the last thing in the packet, with no equals sign or value after it. The next
    // file does have its digit, but the packet ends before the closing tag.
    put("xmp-orientation-at-the-packet-end.jpg", withMarkers(tagged, xmp("<a tiff:Orientation")));
    put("xmp-element-at-the-packet-end.jpg", withMarkers(tagged, xmp("<tiff:Orientation>6")));
    // A value that merely ends in 6 must not be taken for the single digit 6.
    put("xmp-orientation-two-digits.jpg", withMarkers(tagged, xmp("<a tiff:Orientation='16'/>")));
    put("xmp-orientation-in-the-extension.jpg",
        withMarkers(tagged,
            jpegMarker(0xe1,
                QByteArray("http://ns.adobe.com/xmp/extension/\0", 35)
                    + "<a tiff:Orientation='6'/>")));
}

// Photos with more after the end of their picture, or markers about it,
// that the walk to that end must take as libjpeg does: the picture up to
// there decodes as the whole file.
void writeJpegEndRegressions(const Writer &jpeg)
{
    const QImage picture = drawing(QSize(48, 32));
    const QByteArray plain = writeJpeg(picture, {});
    // The literal is split because "\x18f" would be read as one longer hex escape, f being a hex
    // digit. The length of 12 keeps the leading zeros.
    QByteArray video("\0\0\0\x18"
                     "ftypmp42",
        12);
    // Mixed byte values, the same on each run, so the corpus does not change from one build to the
    // next.
    for (int i = 0; i < 2048; ++i)
        video += char((i * 131 + i / 7) & 0xff);
    // Start and end markers close the tail, so a search for the last end marker in the file finds
    // this one and not the picture's.
    video += QByteArray("\xff\xd8\xff\xd9", 4);
    jpeg("end-then-a-video.jpg", plain + video);
    jpeg("end-then-a-second-picture.jpg", plain + plain);
    jpeg("end-then-zeros.jpg", plain + QByteArray(4096, '\0'));
    jpeg("progressive-end-then-a-video.jpg",
        writeJpeg(picture, JpegOptions().set(&JpegOptions::progressive)) + video);
    JpegOptions restarts;
    restarts.restartRows = 1;
    jpeg("restarts-end-then-a-video.jpg", writeJpeg(picture, restarts) + video);
    // The preview in the Exif marker has an end marker of its own, ahead of the photo's. Only
    // stepping over the segment by its length gets past it.
    jpeg("end-marker-in-the-camera-preview.jpg",
        withExif(plain, exifFields(6, false), CameraPreview {plain}) + video);
    // Takes off the two-byte end marker and puts it back behind two more 0xff bytes, which JPEG
    // allows as fill before a marker.
    jpeg("fill-bytes-before-the-end.jpg",
        plain.chopped(2) + QByteArray("\xff\xff\xff\xd9", 4) + video);
    // Put after the JFIF segment: stray bytes, a stuffed zero and a restart
    // marker, which libjpeg passes over; then markers it stops at, where the
    // walk takes the file whole.
    const qsizetype second = 4 + ((quint8(plain[4]) << 8) | quint8(plain[5]));
    // Inserts at `second`, the first byte after the JFIF segment. The segment's length stands at
    // bytes 4 and 5, high byte first, and counts itself: a length of 16 puts the next marker at 4
    // + 16 = 20.
    const auto between = [&](const QByteArray &inserted) {
        return plain.left(second) + inserted + plain.mid(second) + video;
    };
    jpeg("stray-bytes-then-end.jpg", between(QByteArray("stray\xff\x00\xff\xd0 bytes", 15)));
    jpeg("unknown-marker-then-end.jpg", between(QByteArray("\xff\x02\x00\x04xx", 6)));
    jpeg("second-start-then-end.jpg", between(QByteArray("\xff\xd8", 2)));
    // The length field counts its own two bytes, so 1 is impossible; a walk that subtracted 2 from
    // it would go backwards or wrap.
    jpeg("length-below-two-then-end.jpg", between(QByteArray("\xff\xe5\x00\x01", 4)));
}

void writeRegressions(const QString &dir)
{
    writeExifRegressions(Writer(dir + QStringLiteral("/exif")));
    using hostile::Sampling;
    const Writer jpeg(dir + QStringLiteral("/jpeg"));
    // 65498 * 31256 is 2,047,205,488 pixels: the count still fits a signed 32-bit integer, its
    // size in bytes does not.
    jpeg("bomb-progressive-65498x31256.jpg",
        hostile::progressiveJpeg(QSize(65498, 31256), Sampling::Quarter));
    jpeg("bomb-baseline-65500x65500.jpg", hostile::baselineJpeg(QSize(65500, 65500)));
    // 16384x16384 is 2^28 pixels, exactly 1 GiB at four bytes each. This one is a single row over
    // that, the files below are right at it.
    jpeg("bomb-baseline-16384x16385.jpg", hostile::baselineJpeg(QSize(16384, 16385)));
    // Progressive decoding keeps two-byte coefficients for the whole picture. At full chroma that
    // is 2^28 * 3 * 2 bytes, 1.5 GiB; with quarter chroma in the next file it is half of that, 768
    // MiB.
    jpeg("bomb-progressive-444-16384x16384.jpg",
        hostile::progressiveJpeg(QSize(16384, 16384), Sampling::Full));
    jpeg("bomb-progressive-420-16384x16384.jpg",
        hostile::progressiveJpeg(QSize(16384, 16384), Sampling::Quarter));
    jpeg("bomb-multi-scan-16384x16384.jpg", hostile::multiScanJpeg(QSize(16384, 16384)));
    writeJpegEndRegressions(jpeg);
    // Its last scan repeated: a dozen bytes a scan, each a pass over the
    // picture's blocks.
    QImage grey(1024, 1024, QImage::Format_RGB32);
    // A flat colour leaves the scans next to nothing to code, which keeps them so short. At
    // 1024x1024 there are still 16,384 luma blocks, so 2000 passes over them make about 33 million
    // block visits.
    grey.fill(Qt::gray);
    jpeg("bomb-2000-scans-1024x1024.jpg",
        hostile::scansRepeated(
            writeJpeg(grey, JpegOptions().set(&JpegOptions::progressive)), 2000));
    const Writer bitmap(dir + QStringLiteral("/bitmap"));
    // One row below 16384x16384, so at four bytes a pixel it stays 64 KiB under 1 GiB.
    bitmap("bomb-16384x16383-32bit.bmp", hostile::bitmapClaim(QSize(16384, 16383), 32, 64));
    bitmap("bomb-16384x16383-rle8.bmp",
        hostile::bitmapClaim(QSize(16384, 16383), 8, 64, hostile::Coding::RunLength8));

    // Files cut inside a wrapped hex value swallowed what was written after.
    const Writer settings(dir + QStringLiteral("/settings"));
    const QByteArray head = "Windows Registry Editor Version 5.00\n\n"
                            "[HKEY_CURRENT_USER\\Software\\Oskel\\Brindlewick]\n";
    // Ends in the backslash that promises another line. Whatever comes next, be it the end of the
    // file, a new key or text appended later, stands where the continuation should be.
    const QByteArray cut = "\"note\"=hex(2):25,00,48,00,\\";
    settings("cut-inside-wrapped-hex.reg", head + "\"left\"=dword:00000032\n" + cut);
    settings("cut-before-another-key.reg",
        head + cut + "\n[HKEY_CURRENT_USER\\Software\\Other]\n\"o\"=dword:00000001\n");
    settings("cut-in-another-key.reg",
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Other]\n" + cut);
}

// Entries of the shared thumbnail cache for the file the thumbnail target
// reads them for ("file:///fuzz/photo.jpg", time 1000000000, 1234 bytes).
QByteArray thumbnailEntry(QSize size, QImage::Format format, const QByteArray &uri)
{
    // The text is set after the conversion, on the image that is saved, and goes into the PNG as
    // text chunks. Time and size are the same in every entry, so the URI alone decides whether an
    // entry belongs to the file.
    QImage image = drawing(size).convertToFormat(format);
    image.setText(QStringLiteral("Thumb::URI"), QString::fromLatin1(uri));
    image.setText(QStringLiteral("Thumb::MTime"), QStringLiteral("1000000000"));
    image.setText(QStringLiteral("Thumb::Size"), QStringLiteral("1234"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

// The CRC-32 that PNG uses, bit by bit and without a table, which is fast enough for a few bytes.
// 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
// applied without a branch. Empty input gives 0.
quint32 pngCrc(QByteArrayView bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small entry whose header claims `claimed`: what a hostile cache holds.
QByteArray thumbnailClaim(QSize claimed)
{
    QByteArray bytes = thumbnailEntry(QSize(8, 8), QImage::Format_ARGB32, "file:///fuzz/photo.jpg");
    // PNG stores its numbers high byte first, the reverse of appendLittleEndian().
    const auto put32 = [&bytes](qsizetype at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(value >> (24 - 8 * i));
    };
    // The IHDR chunk follows the 8-byte signature: length, type, data, CRC.
    put32(16, quint32(claimed.width()));
    put32(20, quint32(claimed.height()));
    // Must come after both sides are changed, since the CRC covers them. It runs over the 4 bytes
    // of type and 13 of data from position 12, 17 in all, and is stored right behind them at 29.
    // With a stale CRC a reader could reject the header before looking at the size.
    put32(29, pngCrc(QByteArrayView(bytes).sliced(12, 17)));
    return bytes;
}

void writeThumbnailEntries(const Writer &thumbnail)
{
    const QByteArray uri = "file:///fuzz/photo.jpg";
    thumbnail("current.png", thumbnailEntry(QSize(128, 96), QImage::Format_ARGB32, uri));
    thumbnail("current-grey.png", thumbnailEntry(QSize(96, 128), QImage::Format_Grayscale8, uri));
    thumbnail("current-indexed.png", thumbnailEntry(QSize(64, 64), QImage::Format_Indexed8, uri));
    thumbnail("another-file.png",
        thumbnailEntry(QSize(128, 96), QImage::Format_ARGB32, "file:///fuzz/other.jpg"));
    // 256 wide, where the entries above stay within 128 on both sides.
    thumbnail("over-its-class.png", thumbnailEntry(QSize(256, 96), QImage::Format_RGB32, uri));
    thumbnail("claims-30000x30000.png", thumbnailClaim(QSize(30000, 30000)));
    // 0x7fffffff is the largest side PNG permits. The width is ordinary, so only a check of the
    // height or of the product can refuse it.
    thumbnail("claims-128x2147483647.png", thumbnailClaim(QSize(128, 0x7fffffff)));
    // Image data beyond what the pixels need: 32 KB inflating to 32 MB,
    // and pixels in stored blocks of one byte each, six bytes a byte.
    thumbnail("image-data-inflating-to-32MB.png",
        hostile::pngWithImageData(thumbnailEntry(QSize(128, 128), QImage::Format_RGB32, uri),
            hostile::deflatedZeros(qint64(32) << 20)));
    // 16 rows of one filter byte and 16 * 3 colour bytes make 784 bytes, exactly what the picture
    // needs. A stored block spends five bytes on its header, so one byte per block turns that into
    // about 4,700.
    thumbnail("image-data-in-one-byte-blocks.png",
        hostile::pngWithImageData(thumbnailEntry(QSize(16, 16), QImage::Format_RGB32, uri),
            hostile::storedByteByByte(QByteArray(16 * (1 + 16 * 3), '\0'))));
}
} // namespace

// Exits with 0 when the files are written, 2 on wrong arguments, and 1 from inside Writer when a
// file cannot be written.
int main(int argc, char *argv[])
{
    // Needed even without an event loop: Qt finds its image format plugins through the
    // application's library paths, and arguments() reads from it.
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: bw_makecorpus seeds|regressions DIR\n");
        return 2;
    }
    const QString dir = arguments.at(2);
    if (arguments.at(1) == u"regressions") {
        writeRegressions(dir);
        // The thumbnail entries are written in both modes, so seeds and regressions hold the same
        // set.
        writeThumbnailEntries(Writer(dir + QStringLiteral("/thumbnail")));
        return 0;
    }
    if (arguments.at(1) != u"seeds")
        return 2;
    writeJpegSeeds(Writer(dir + QStringLiteral("/jpeg")));
    writeBitmapSeeds(Writer(dir + QStringLiteral("/bitmap")));
    writeIconSeeds(Writer(dir + QStringLiteral("/icon")));
    writeSettingsSeeds(Writer(dir + QStringLiteral("/settings")));
    writeExifSeeds(Writer(dir + QStringLiteral("/exif")));
    writeThumbnailEntries(Writer(dir + QStringLiteral("/thumbnail")));
    // Gets the parent folder itself, because it fills four folders of its own beneath it.
    writeQtReadSeeds(dir);
    writeRawSeeds(Writer(dir + QStringLiteral("/raw")));
    return 0;
}
