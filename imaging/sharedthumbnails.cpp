#include "imaging/sharedthumbnails.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryFile>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr std::array<ThumbnailClass, 4> kClasses {{
    {"normal", 128},
    {"large", 256},
    {"x-large", 512},
    {"xx-large", 1024},
}};

// Where the failures of this program are recorded, apart from other programs'.
constexpr const char *kFailFolder = "fail/brindlewick";
// Our own key on a failure entry: the picture decodes, though only in part.
constexpr const char *kPartialKey = "X-Brindlewick::Partial";

// A path escaped as the desktop's libraries escape it for a file:// URI,
// so that other programs find the same entry: every byte but the unreserved
// ones and those a path may hold as they are becomes %XX.
QByteArray escapedPath(const QByteArray &path)
{
    static constexpr char kKept[] = "-._~!$&'()*+,;=:@/";
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray escaped;
    escaped.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
            || (byte >= '0' && byte <= '9') || (byte != 0 && std::strchr(kKept, byte))) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 15];
        }
    }
    return escaped;
}

// A folder of the cache, made (0700, as the standard asks) when missing.
// Only a real folder will do: a link or a file standing in its place makes
// the cache unusable here rather than leading writes elsewhere.
bool ensureFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status { };
    if (::lstat(name.constData(), &status) != 0) {
        if (errno != ENOENT || ::mkdir(name.constData(), 0700) != 0)
            return false;
        if (::lstat(name.constData(), &status) != 0)
            return false;
    }
    return S_ISDIR(status.st_mode);
}

bool ensureFolders(const QString &root, const QString &relative)
{
    // The cache's own folder may be reached through a link the user made;
    // the folders inside it may not.
    // Made private (0700) like the folders in it; one there already is kept
    // as it is.
    if (!QFileInfo::exists(root)) {
        QDir().mkpath(QFileInfo(root).absolutePath());
        ::mkdir(QFile::encodeName(root).constData(), 0700);
    }
    if (!QFileInfo(root).isDir())
        return false;
    QString path = root;
    for (const QString &part : relative.split(u'/')) {
        path += u'/' + part;
        if (!ensureFolder(path))
            return false;
    }
    return true;
}

} // namespace

bool pngChunksHeld(QByteArrayView png)
{
    constexpr qsizetype kMostCompressedChunk = qsizetype(64) << 10;
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (!png.startsWith(QByteArrayView(kSignature, 8)))
        return false;
    qsizetype at = 8;
    while (png.size() - at >= 12) {
        const auto byte = [&](qsizetype i) { return quint32(quint8(png[at + i])); };
        const quint32 length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        const QByteArrayView type = png.sliced(at + 4, 4);
        if (length > quint64(png.size() - at - 12))
            return false;
        if ((type == "zTXt" || type == "iTXt" || type == "iCCP") && length > kMostCompressedChunk)
            return false;
        if (type == "IEND")
            return true;
        at += 12 + qsizetype(length);
    }
    return false;
}

namespace {
quint32 bigEndian32(QByteArrayView bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return quint32(quint8(bytes[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// The bytes of filtered rows a PNG's pixels make, a filter byte a row, in
// each of the seven passes of an interlaced one; 0 for a header no PNG has.
qint64 pngRawBytes(qint64 width, qint64 height, int depth, int colourType, bool interlaced)
{
    static constexpr int kChannels[] = {1, 0, 3, 1, 2, 0, 4}; // by colour type
    if (colourType < 0 || colourType > 6 || kChannels[colourType] == 0
        || (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16))
        return 0;
    const qint64 bitsPerPixel = qint64(kChannels[colourType]) * depth;
    const auto rows = [bitsPerPixel](qint64 columns, qint64 count) {
        return columns > 0 && count > 0 ? count * (1 + (columns * bitsPerPixel + 7) / 8) : 0;
    };
    if (!interlaced)
        return rows(width, height);
    static constexpr struct {
        int x, y, dx, dy;
    } kPasses[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4},
        {1, 0, 2, 2}, {0, 1, 1, 2}};
    qint64 bytes = 0;
    for (const auto &pass : kPasses)
        bytes += rows(
            (width - pass.x + pass.dx - 1) / pass.dx, (height - pass.y + pass.dy - 1) / pass.dy);
    return bytes;
}

// Inflates a zlib stream given in pieces, keeping nothing, and says whether
// it ends within `most` bytes.
class BoundedInflate {
public:
    BoundedInflate() { good = inflateInit(&stream) == Z_OK; }
    ~BoundedInflate() { inflateEnd(&stream); }
    BoundedInflate(const BoundedInflate &) = delete;
    BoundedInflate &operator=(const BoundedInflate &) = delete;

    // False once the stream is damaged or has inflated to more than `most`.
    bool feed(QByteArrayView piece, qint64 most)
    {
        if (!good || ended)
            return good;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.data()));
        stream.avail_in = uInt(piece.size());
        while (stream.avail_in > 0 && !ended) {
            unsigned char scratch[32 << 10];
            stream.next_out = scratch;
            stream.avail_out = sizeof scratch;
            const int result = inflate(&stream, Z_NO_FLUSH);
            inflated += qint64(sizeof scratch - stream.avail_out);
            if (inflated > most || (result != Z_OK && result != Z_STREAM_END))
                return good = false;
            ended = result == Z_STREAM_END;
        }
        return true;
    }
    bool endedWithin() const { return good && ended; }

private:
    z_stream stream {};
    bool good = false; // neither damaged nor inflated past the bound
    bool ended = false;
    qint64 inflated = 0;
};
} // namespace

bool pngImageDataHeld(QByteArrayView png, int maxSide)
{
    // The IHDR chunk comes first, after the 8-byte signature.
    if (png.size() < 8 + 25 || png.sliced(12, 4) != "IHDR" || bigEndian32(png, 8) != 13)
        return false;
    const qint64 width = bigEndian32(png, 16);
    const qint64 height = bigEndian32(png, 20);
    if (width < 1 || height < 1 || width > maxSide || height > maxSide)
        return false;
    const qint64 raw = pngRawBytes(width, height, quint8(png[24]), quint8(png[25]), png[28] != 0);
    if (raw == 0)
        return false;
    // An encoder of fixed Huffman codes writes at most 9 bits a byte, one of
    // stored blocks a few bytes a block; libpng needs exactly `raw`.
    const qint64 most = raw + raw / 8 + 1024;

    // Measured whole before any is inflated.
    std::vector<QByteArrayView> data;
    qint64 compressed = 0;
    for (qsizetype at = 8; png.size() - at >= 12;) {
        const qint64 length = bigEndian32(png, at);
        const QByteArrayView type = png.sliced(at + 4, 4);
        if (length > png.size() - at - 12 || type == "IEND")
            break;
        if (type == "IDAT") {
            compressed += length;
            if (compressed > most)
                return false;
            data.push_back(png.sliced(at + 8, length));
        }
        at += 12 + qsizetype(length);
    }
    BoundedInflate stream;
    for (const QByteArrayView piece : data) {
        if (!stream.feed(piece, most))
            return false;
    }
    return stream.endedWithin();
}

std::optional<ThumbnailClass> thumbnailClassFor(int longestSide)
{
    for (const ThumbnailClass &sizeClass : kClasses) {
        if (longestSide <= sizeClass.side)
            return sizeClass;
    }
    return std::nullopt;
}

SharedThumbnails::SharedThumbnails(QString root) : root_(std::move(root)) { }

QString SharedThumbnails::defaultRoot()
{
    // A relative XDG path is invalid and is ignored, as the desktop does.
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || QDir::isRelativePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/thumbnails");
}

std::optional<ThumbnailSource> SharedThumbnails::sourceOf(const QString &path) const
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return std::nullopt;
    const QByteArray name = QFile::encodeName(canonical);
    struct stat status { };
    if (::stat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const QString cache = QFileInfo(root_).canonicalFilePath();
    if (!cache.isEmpty() && canonical.startsWith(cache + u'/'))
        return std::nullopt;
    return ThumbnailSource {
        "file://" + escapedPath(name), qint64(status.st_mtime), qint64(status.st_size)};
}

QString SharedThumbnails::entryName(const QByteArray &uri)
{
    return QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex())
        + QStringLiteral(".png");
}

QImage SharedThumbnails::find(const ThumbnailSource &source, const ThumbnailClass &sizeClass) const
{
    return readEntry(QString::fromLatin1(sizeClass.folder), source, sizeClass.side);
}

int SharedThumbnails::openEntry(const QString &folder, const QByteArray &uri) const
{
    // Folder by folder from the cache's own, which may be reached through a
    // link the user made, as writes allow; below it no folder and no entry
    // is taken through a link, and nothing that is no file is waited on.
    int at = ::open(QFile::encodeName(root_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const QString &part : folder.split(u'/')) {
        if (at < 0)
            return -1;
        const int inner = ::openat(at, QFile::encodeName(part).constData(),
            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(at);
        at = inner;
    }
    if (at < 0)
        return -1;
    const int fd = ::openat(at, QFile::encodeName(entryName(uri)).constData(),
        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    ::close(at);
    return fd;
}

QImage SharedThumbnails::readEntry(
    const QString &folder, const ThumbnailSource &source, int maxSide) const
{
    const int fd = openEntry(folder, source.uri);
    if (fd < 0)
        return {};
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    struct stat status { };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0
        || status.st_size > kMaxThumbnailFileBytes)
        return {};
    QByteArray bytes = file.read(kMaxThumbnailFileBytes + 1);
    if (bytes.size() > kMaxThumbnailFileBytes || !pngChunksHeld(bytes)
        || !pngImageDataHeld(bytes, maxSide))
        return {};

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > maxSide || size.height() > maxSide)
        return {};
    QImage image;
    if (!reader.read(&image) || image.size() != size)
        return {};

    // Stale unless it names this file as it is now; the size is optional.
    if (image.text(QStringLiteral("Thumb::URI")).toUtf8() != source.uri)
        return {};
    bool ok = false;
    if (image.text(QStringLiteral("Thumb::MTime")).trimmed().toLongLong(&ok) != source.mtime || !ok)
        return {};
    const QString storedSize = image.text(QStringLiteral("Thumb::Size")).trimmed();
    if (!storedSize.isEmpty() && storedSize.toLongLong() != source.size)
        return {};
    return image;
}

bool SharedThumbnails::store(
    const ThumbnailSource &source, const ThumbnailClass &sizeClass, const QImage &picture) const
{
    if (picture.isNull())
        return false;
    QImage thumbnail = picture;
    if (picture.width() > sizeClass.side || picture.height() > sizeClass.side)
        thumbnail = picture.scaled(
            sizeClass.side, sizeClass.side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return writeEntry(QString::fromLatin1(sizeClass.folder), source, thumbnail);
}

bool SharedThumbnails::storeFailure(const ThumbnailSource &source, Failure kind) const
{
    QImage mark(1, 1, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    if (kind == Failure::Partial)
        mark.setText(QLatin1StringView(kPartialKey), QStringLiteral("1"));
    return writeEntry(QString::fromLatin1(kFailFolder), source, mark);
}

SharedThumbnails::Failure SharedThumbnails::failure(const ThumbnailSource &source) const
{
    const QImage mark = readEntry(QString::fromLatin1(kFailFolder), source, kClasses.back().side);
    if (mark.isNull())
        return Failure::None;
    return mark.text(QLatin1StringView(kPartialKey)) == u"1" ? Failure::Partial
                                                             : Failure::Undecodable;
}

bool SharedThumbnails::writeEntry(
    const QString &folder, const ThumbnailSource &source, const QImage &picture) const
{
    if (!ensureFolders(root_, folder))
        return false;
    const QString directory = root_ + u'/' + folder;

    // Made 0600 under a fresh name beside the entry, then renamed over it:
    // a reader never sees half a file, and a link in the entry's place is
    // replaced, not followed.
    QTemporaryFile temporary(directory + QStringLiteral("/.brindlewick-XXXXXX.png"));
    if (!temporary.open())
        return false;
    // The standard's format: 8 bits a channel with alpha, the keys as text.
    QImage entry = picture.convertToFormat(QImage::Format_ARGB32);
    entry.setText(QStringLiteral("Thumb::URI"), QString::fromLatin1(source.uri));
    entry.setText(QStringLiteral("Thumb::MTime"), QString::number(source.mtime));
    entry.setText(QStringLiteral("Thumb::Size"), QString::number(source.size));
    entry.setText(QStringLiteral("Software"), QStringLiteral("Brindlewick"));
    QImageWriter writer(&temporary, "png");
    // Qt maps quality 80 to zlib's level 1: a few per cent larger than its
    // best, at a fraction of the time, for files that are rewritten often.
    writer.setQuality(80);
    if (!writer.write(entry) || !temporary.flush())
        return false;
    if (::fchmod(temporary.handle(), 0600) != 0)
        return false;
    const QString target = directory + u'/' + entryName(source.uri);
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
            QFile::encodeName(target).constData())
        != 0)
        return false;
    temporary.setAutoRemove(false);
    return true;
}
