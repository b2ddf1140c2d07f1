#include "imaging/jpegcodec.h"

#include "imaging/jpegcoefficientmemory.h"
#include "imaging/jpegscans.h"
#include "imaging/picturefile.h"
#include "imaging/pictureheaders.h"
#include "imaging/uprightplacer.h"

#include <QFile>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <jpeglib.h>

#include <jerror.h>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

// libjpeg reports fatal errors by calling error_exit, which by default ends
// the process. We jump back out instead. longjmp skips destructors, so each
// jump-protected function below only touches plain C data: results go through
// a POD job struct, pixels through raw pointers into memory sized beforehand.

namespace {

struct ErrorTrap {
    jpeg_error_mgr mgr; // first, so a j_common_ptr's err can be cast back
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool lostData; // a warning said part of the picture's data is missing
};

void trapErrorExit(j_common_ptr cinfo)
{
    auto *trap = reinterpret_cast<ErrorTrap *>(cinfo->err);
    trap->mgr.format_message(cinfo, trap->message);
    std::longjmp(trap->jump, 1);
}

// Warnings (e.g. truncated or corrupt entropy data) are recoverable; the
// decoder keeps going and fills in grey. Never print them, but note those
// that mean blocks are missing: data that ended early or broke off. Stray
// bytes between segments, which some cameras write, lose nothing.
void noteWarning(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return; // a trace message, not a warning
    const int code = cinfo->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC)
        reinterpret_cast<ErrorTrap *>(cinfo->err)->lostData = true;
}
void ignoreOutput(j_common_ptr) { }

// libjpeg calls the monitor between rows and, for a multi-scan file, for
// every row of blocks of every scan it reads: there another thread (or a
// signal) can make a decode under way give up, and there the scans libjpeg
// has reached are counted, whatever a walk over the bytes found.
struct DecodeMonitor {
    jpeg_progress_mgr mgr; // first, so cinfo->progress can be cast back
    const std::atomic<bool> *stop; // may be null
};

void watchDecode(j_common_ptr cinfo)
{
    const auto *monitor = reinterpret_cast<DecodeMonitor *>(cinfo->progress);
    auto *trap = reinterpret_cast<ErrorTrap *>(cinfo->err);
    if (monitor->stop && monitor->stop->load(std::memory_order_relaxed)) {
        std::snprintf(trap->message, sizeof trap->message, "Decoding stopped");
        std::longjmp(trap->jump, 1);
    }
    const int scans = reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number;
    if (scans > kJpegMostScans) {
        std::snprintf(trap->message, sizeof trap->message, "Too many scans (%d)", scans);
        std::longjmp(trap->jump, 1);
    }
}

void installTrap(ErrorTrap *trap)
{
    jpeg_std_error(&trap->mgr);
    trap->mgr.error_exit = trapErrorExit;
    trap->mgr.emit_message = noteWarning;
    trap->mgr.output_message = ignoreOutput;
    trap->message[0] = '\0';
    trap->lostData = false;
}

void setError(QString *error, const char *message)
{
    if (error)
        *error = QString::fromLocal8Bit(message);
}

// RGB32 is a native-endian 0xffRRGGBB word; pick the libjpeg layout that
// matches its bytes in memory. The alpha variant guarantees a 0xff filler.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr J_COLOR_SPACE kRgb32Out = JCS_EXT_BGRA;
constexpr J_COLOR_SPACE kRgb32In = JCS_EXT_BGRX;
#else
constexpr J_COLOR_SPACE kRgb32Out = JCS_EXT_ARGB;
constexpr J_COLOR_SPACE kRgb32In = JCS_EXT_XRGB;
#endif

// Asks the caller for somewhere to put width x height RGB32 pixels once the
// header is known. Returns the first row and the row stride, or nullptr.
using AllocateFn = unsigned char *(*)(void *context, int width, int height, std::size_t *stride);

// From this size a thread of its own, started for the one picture, costs
// far less than the placing it takes over.
constexpr qint64 kPlacedOnItsOwnThreadPixels = qint64(1) << 20;

struct DecodeJob {
    const unsigned char *data;
    unsigned long size;
    std::FILE *file; // read from here instead when set
    int scaleDenom;
    bool fastDct;
    bool noSmoothing; // a file missing scans on purpose: guess no AC coefficients
    bool headerOnly;
    AllocateFn allocate;
    void *allocateContext;
    const std::atomic<bool> *stop; // checked while decoding when set
    int orientation; // EXIF orientation the pixels are placed by; 0 or 1: as stored
    // results
    int fullWidth;
    int fullHeight;
    bool partial; // decoded, but part of its data was missing
    char message[JMSG_LENGTH_MAX];
};

// Adobe applications write CMYK JPEGs inverted (0 = full ink), which is what
// nearly every CMYK JPEG in the wild is, so convert assuming that. The CMYK
// and RGB32 pixels are both four bytes, so this works in place.
void cmykRowToRgb32(unsigned char *row, int width)
{
    auto *out = reinterpret_cast<quint32 *>(row);
    for (int x = 0; x < width; ++x) {
        const unsigned char *p = row + 4 * x;
        const unsigned c = p[0], m = p[1], y = p[2], k = p[3];
        const unsigned r = c * k / 255, g = m * k / 255, b = y * k / 255;
        out[x] = 0xff000000u | (r << 16) | (g << 8) | b;
    }
}

bool runDecode(DecodeJob *job)
{
    jpeg_decompress_struct cinfo;
    ErrorTrap trap;
    installTrap(&trap);
    cinfo.err = &trap.mgr;
    jpeg_create_decompress(&cinfo);
    JpegCoefficientMemory coefficients; // outlives the decoder, destroyed on every path
    UprightPlacer placer; // waits for its thread on every path

    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::memcpy(job->message, trap.message, sizeof job->message);
        return false;
    }

    DecodeMonitor monitor {};
    monitor.mgr.progress_monitor = watchDecode;
    monitor.stop = job->stop;
    cinfo.progress = &monitor.mgr;
    // Whole-picture buffers beyond the bound fail as damaged data would,
    // since no backing store is built in.
    cinfo.mem->max_memory_to_use = kJpegMaxWorkingMemory;
    if (job->file)
        jpeg_stdio_src(&cinfo, job->file); // reads as the header asks
    else
        jpeg_mem_src(&cinfo, job->data, job->size); // errors out on empty input
    jpeg_read_header(&cinfo, TRUE);
    job->fullWidth = int(cinfo.image_width);
    job->fullHeight = int(cinfo.image_height);
    if (std::uint64_t(cinfo.image_width) * cinfo.image_height > std::uint64_t(kJpegMaxPixels)) {
        std::snprintf(job->message, sizeof job->message, "Picture too large (%dx%d)",
            job->fullWidth, job->fullHeight);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (job->headerOnly) {
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    // libjpeg reads every scan of a multi-scan file before the first row;
    // more than an encoder writes are refused before any is decoded.
    if (job->data && jpeg_has_multiple_scans(&cinfo)) {
        const int scans = jpegScanCount(QByteArrayView(job->data, qsizetype(job->size)));
        if (scans > kJpegMostScans) {
            std::snprintf(job->message, sizeof job->message, "Too many scans (%d)", scans);
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
    }

    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : kRgb32Out;
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(job->scaleDenom);
    cinfo.dct_method = job->fastDct ? JDCT_IFAST : JDCT_ISLOW;
    if (job->noSmoothing)
        cinfo.do_block_smoothing = FALSE;
    jpeg_calc_output_dimensions(&cinfo);
    if (cinfo.output_components != 4) {
        // e.g. a two-component file: nothing we can lay out as RGB32
        std::snprintf(job->message, sizeof job->message,
            "Unsupported JPEG colour layout (%d components)", cinfo.num_components);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }

    // Sets up libjpeg's own buffers within its bound before the picture's
    // pixels are asked for.
    coefficients.attach(reinterpret_cast<j_common_ptr>(&cinfo));
    jpeg_start_decompress(&cinfo);
    const int width = int(cinfo.output_width);
    const int height = int(cinfo.output_height);
    const bool placed = job->orientation >= 2 && job->orientation <= 8;
    std::size_t stride = 0;
    unsigned char *pixels = orientationTransposes(job->orientation)
        ? job->allocate(job->allocateContext, height, width, &stride)
        : job->allocate(job->allocateContext, width, height, &stride);
    if (!pixels) {
        std::snprintf(job->message, sizeof job->message, "Not enough memory for a %dx%d picture",
            width, height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }

    // Placed pixels go through strips of rows, placed once a strip is full:
    // libjpeg gives a row or two at a time, and a turned row written alone
    // touches a page of the target for every pixel. A large picture is
    // placed on a thread of its own while the next strip is decoded.
    constexpr unsigned kStripRows = UprightPlacer::kStripRows;
    if (placed) {
        try {
            placer.begin(width, height, job->orientation, pixels, stride,
                qint64(width) * height >= kPlacedOnItsOwnThreadPixels);
        } catch (const std::bad_alloc &) {
            std::snprintf(job->message, sizeof job->message,
                "Not enough memory to place a %dx%d picture", width, height);
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
    }
    unsigned stripFirst = 0; // the picture row in strip[0]
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[kStripRows];
        const unsigned first = cinfo.output_scanline;
        unsigned count = std::min(
            cinfo.output_height - first, placed ? kStripRows - (first - stripFirst) : 16u);
        for (unsigned i = 0; i < count; ++i)
            rows[i] = placed ? placer.row(first - stripFirst + i) : pixels + (first + i) * stride;
        const unsigned got = jpeg_read_scanlines(&cinfo, rows, count);
        if (got == 0) {
            // Cannot happen with an in-memory source, but never spin.
            std::snprintf(
                job->message, sizeof job->message, "JPEG decoder stopped making progress");
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
        if (cmyk) {
            for (unsigned i = 0; i < got; ++i)
                cmykRowToRgb32(rows[i], width);
        }
        const unsigned filled = first + got - stripFirst;
        if (placed && (filled == kStripRows || cinfo.output_scanline == cinfo.output_height)) {
            placer.hand(int(stripFirst), filled);
            stripFirst += filled;
        }
    }
    placer.finish();
    // Skipping jpeg_finish_decompress on purpose: every pixel is in, and
    // junk after the last scan should not turn a good picture into a failure.
    job->partial = trap.lostData;
    jpeg_destroy_decompress(&cinfo);
    return true;
}

struct EncodeJob {
    const unsigned char *pixels; // RGB32 rows
    std::size_t stride;
    int width;
    int height;
    int quality;
    // results; buffer is malloc'd by libjpeg and freed by the caller
    unsigned char *buffer;
    unsigned long bufferSize;
    char message[JMSG_LENGTH_MAX];
};

bool runEncode(EncodeJob *job)
{
    jpeg_compress_struct cinfo;
    ErrorTrap trap;
    installTrap(&trap);
    cinfo.err = &trap.mgr;
    jpeg_create_compress(&cinfo);

    if (setjmp(trap.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::memcpy(job->message, trap.message, sizeof job->message);
        return false;
    }

    jpeg_mem_dest(&cinfo, &job->buffer, &job->bufferSize);
    cinfo.image_width = JDIMENSION(job->width);
    cinfo.image_height = JDIMENSION(job->height);
    cinfo.input_components = 4;
    cinfo.in_color_space = kRgb32In;
    // Defaults give baseline, Huffman-coded YCbCr with 2x2 chroma subsampling.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, job->quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg's row type is non-const but it only reads input rows.
        JSAMPROW row = const_cast<unsigned char *>(
            job->pixels + std::size_t(cinfo.next_scanline) * job->stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

int normalisedScale(int scaleDenom)
{
    switch (scaleDenom) {
    case 1:
    case 2:
    case 4:
    case 8:
        return scaleDenom;
    default:
        return 8;
    }
}

DecodeJob makeDecodeJob(QByteArrayView bytes)
{
    DecodeJob job {};
    job.data = reinterpret_cast<const unsigned char *>(bytes.data());
    job.size = static_cast<unsigned long>(bytes.size());
    job.scaleDenom = 8;
    return job;
}

struct DecodeTarget {
    QImage *image;
    const std::function<QImage(QSize)> *takeBuffer;
};

unsigned char *allocateInto(void *context, int width, int height, std::size_t *stride)
{
    auto *target = static_cast<DecodeTarget *>(context);
    QImage &image = *target->image;
    if (image.width() != width || image.height() != height
        || image.format() != QImage::Format_RGB32) {
        const QSize size(width, height);
        image = *target->takeBuffer ? (*target->takeBuffer)(size)
                                    : QImage(size, QImage::Format_RGB32);
    }
    if (image.isNull() || image.size() != QSize(width, height)
        || image.format() != QImage::Format_RGB32)
        return nullptr;
    *stride = std::size_t(image.bytesPerLine());
    return image.bits(); // detaches if shared, so copies stay untouched
}

} // namespace

std::optional<QSize> readJpegSize(QByteArrayView bytes, QString *error)
{
    DecodeJob job = makeDecodeJob(bytes);
    job.headerOnly = true;
    if (!runDecode(&job)) {
        setError(error, job.message);
        return std::nullopt;
    }
    return QSize(job.fullWidth, job.fullHeight);
}

std::optional<QSize> readJpegFileSize(QFile &file, QString *error)
{
    // The header is read through a stdio stream of its own, on a copy of
    // the descriptor; the file's place is put back afterwards.
    const qint64 at = file.pos();
#ifdef Q_OS_WIN
    const int copy = _dup(file.handle());
    std::FILE *stream = copy < 0 ? nullptr : _fdopen(copy, "rb");
#else
    const int copy = ::dup(file.handle());
    std::FILE *stream = copy < 0 ? nullptr : ::fdopen(copy, "rb");
#endif
    if (!stream) {
        if (copy >= 0)
#ifdef Q_OS_WIN
            _close(copy);
#else
            ::close(copy);
#endif
        setError(error, "Cannot open the file");
        return std::nullopt;
    }
    std::rewind(stream);
    DecodeJob job = makeDecodeJob({});
    job.file = stream;
    job.headerOnly = true;
    const bool read = runDecode(&job);
    std::fclose(stream);
    file.seek(at);
    if (!read) {
        setError(error, job.message);
        return std::nullopt;
    }
    const QSize size(job.fullWidth, job.fullHeight);
    if (file.size() > jpegFileBytesBound(size)) {
        setError(error, "File too large for the picture its header claims");
        return std::nullopt;
    }
    return size;
}

std::optional<QSize> readJpegFileSize(const QString &path, QString *error)
{
    const auto file = openPictureFile(path);
    if (!file) {
        setError(error, "Cannot open the file as a picture");
        return std::nullopt;
    }
    return readJpegFileSize(*file, error);
}

bool decodeJpegInto(QByteArrayView bytes, int scaleDenom, DctMethod dct, QImage &target,
    const std::function<QImage(QSize)> &takeBuffer, QString *error, const std::atomic<bool> *stop)
{
    return decodeJpegUprightInto(bytes, scaleDenom, dct, 1, target, takeBuffer, error, stop);
}

bool decodeJpegUprightInto(QByteArrayView bytes, int scaleDenom, DctMethod dct, int orientation,
    QImage &target, const std::function<QImage(QSize)> &takeBuffer, QString *error,
    const std::atomic<bool> *stop, bool *partial)
{
    DecodeJob job = makeDecodeJob(bytes);
    job.orientation = orientation;
    job.stop = stop;
    job.scaleDenom = normalisedScale(scaleDenom);
    job.fastDct = dct == DctMethod::FastInteger;
    DecodeTarget into {&target, &takeBuffer};
    job.allocate = allocateInto;
    job.allocateContext = &into;
    if (!runDecode(&job)) {
        setError(error, job.message);
        return false;
    }
    if (partial)
        *partial = job.partial;
    return true;
}

bool decodeJpegInto(
    QByteArrayView bytes, int scaleDenom, DctMethod dct, QImage &target, QString *error)
{
    return decodeJpegInto(bytes, scaleDenom, dct, target, {}, error);
}

std::optional<QImage> decodeJpeg(
    QByteArrayView bytes, int scaleDenom, DctMethod dct, QString *error)
{
    QImage image;
    if (!decodeJpegInto(bytes, scaleDenom, dct, image, error))
        return std::nullopt;
    return image;
}

std::optional<QImage> decodeJpegSlide(
    QByteArrayView bytes, bool *partial, const std::atomic<bool> *stop)
{
    const std::optional<QByteArray> few = scansNeededAtEighth(bytes);
    QImage image;
    const std::function<QImage(QSize)> freshBuffer;
    DecodeTarget into {&image, &freshBuffer};
    DecodeJob job = makeDecodeJob(few ? QByteArrayView(*few) : bytes);
    job.scaleDenom = 8;
    job.fastDct = true;
    job.noSmoothing = true;
    job.stop = stop;
    job.allocate = allocateInto;
    job.allocateContext = &into;
    if (!runDecode(&job))
        return std::nullopt;
    if (partial)
        *partial = job.partial;
    return image;
}

std::optional<QByteArray> encodeJpeg(const QImage &image, int quality, QString *error)
{
    if (image.isNull()) {
        setError(error, "Cannot encode an empty picture");
        return std::nullopt;
    }
    // convertToFormat hands back a shallow copy when already RGB32.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull()) {
        setError(error, "Not enough memory to convert the picture");
        return std::nullopt;
    }

    EncodeJob job {};
    job.pixels = rgb.constBits();
    job.stride = std::size_t(rgb.bytesPerLine());
    job.width = rgb.width();
    job.height = rgb.height();
    job.quality = quality;
    const bool ok = runEncode(&job);

    std::optional<QByteArray> result;
    if (ok)
        result = QByteArray(reinterpret_cast<const char *>(job.buffer), qsizetype(job.bufferSize));
    else
        setError(error, job.message);
    std::free(job.buffer);
    return result;
}
