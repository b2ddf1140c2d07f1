// Slides and the desktop's shared thumbnails: a slide comes from a current
// thumbnail or the camera's preview without decoding the photo, looks as
// the decoded one does, and the cache is written from the decode it made.
#include "fuzz/hostilefiles.h"
#include "imaging/jpegcodec.h"
#include "imaging/orientation.h"
#include "imaging/sharedthumbnails.h"
#include "imaging/slidepicture.h"
#include "imaging/slidethumbnails.h"
#include "support/browserfixture.h"
#include "support/jpegfiles.h"
#include "support/metadatafiles.h"
#include "support/taggedjpeg.h"
#include "system/memorybudget.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include <sys/stat.h>

using Outcome = SlidePicture::Outcome;

namespace {
const QSize kSlide(200, 150); // needs the "large" class

// Smooth shapes and gradients, as a photo scaled down is.
QImage photoPicture(QSize size, QColor tint)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, tint);
    gradient.setColorAt(1, QColor(250, 240, 200));
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(30, 90, 160));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(
        QRectF(size.width() * 0.2, size.height() * 0.3, size.width() * 0.35, size.height() * 0.4));
    return image;
}

QByteArray jpegOf(const QImage &image)
{
    return encodeJpeg(image, 92).value_or(QByteArray());
}

// Left half red, right half blue: shows which picture a slide came from
// and which way it stands.
QImage halves(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
    return image;
}

double psnr(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size())
        return 0;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            for (const int shift : {0, 8, 16}) {
                const double d = int((p[col] >> shift) & 0xff) - int((q[col] >> shift) & 0xff);
                sum += d * d;
            }
        }
    }
    const double mse = sum / (3.0 * x.width() * x.height());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

bool isMostly(const QImage &image, QColor colour)
{
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    return std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40
        && std::abs(c.blue() - colour.blue()) < 40;
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

void setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

QDateTime modified(const QString &path)
{
    return QFileInfo(path).lastModified();
}

// `bytes` made `size` long by bytes after its end, which no reader looks at.
QByteArray paddedTo(QByteArray bytes, qsizetype size)
{
    bytes.append(size - bytes.size(), '\0');
    return bytes;
}
} // namespace

class TstSlideThumbnails : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void thumbnailLooksAsTheDecode();
    void thumbnailSpareTheDecode();
    void staleThumbnailIgnoredAndRewritten();
    void hostileEntryIgnored_data();
    void hostileEntryIgnored();
    void smallDecodeWritesNothing();
    void uprightOffLeavesTheCacheAlone();
    void failureNotRetriedUntilChanged();
    void photoCutShortIsShownButNotCached();
    void aDecodeGivenUpIsNoFailure();
    void cameraPreview_data();
    void cameraPreview();
    void cameraPreviewReservedBeforeItsDecode();
    void damagedCameraPreviewGivesThePhoto_data();
    void damagedCameraPreviewGivesThePhoto();
    void bitmapThumbnail();

private:
    QString photo(const QString &name = QStringLiteral("photo.jpg")) const
    {
        return folder->filePath(name);
    }
    QString entryPath(const QString &file, const char *sizeClass = "large") const;
    SlidePicture read(const QString &path, bool upright = true)
    {
        SlidePicture slide = readSlidePicture(path, kSlide, SlideReading {upright, cache.get()});
        cache->waitForWrites();
        return slide;
    }
    QImage decoded(const QString &path)
    {
        return readSlidePicture(path, kSlide, SlideReading {true, nullptr}).picture.image;
    }

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<SlideThumbnails> cache;
};

void TstSlideThumbnails::init()
{
    folder = std::make_unique<QTemporaryDir>();
    cache = std::make_unique<SlideThumbnails>(folder->filePath(QStringLiteral("thumbnails")));
}

void TstSlideThumbnails::cleanup()
{
    cache.reset();
    folder.reset();
}

QString TstSlideThumbnails::entryPath(const QString &file, const char *sizeClass) const
{
    const auto source = cache->cache().sourceOf(file);
    return cache->cache().root() + u'/' + QLatin1StringView(sizeClass) + u'/'
        + SharedThumbnails::entryName(source ? source->uri : QByteArray());
}

void TstSlideThumbnails::thumbnailLooksAsTheDecode()
{
    write(photo(), jpegOf(photoPicture(QSize(2400, 1800), QColor(200, 60, 40))));
    const SlidePicture first = read(photo());
    QCOMPARE(first.outcome, Outcome::Ready);
    QVERIFY(QFileInfo::exists(entryPath(photo())));
    struct stat status { };
    QCOMPARE(::stat(QFile::encodeName(entryPath(photo())).constData(), &status), 0);
    QCOMPARE(status.st_mode & 0777, mode_t(0600));
    QCOMPARE(QImage(entryPath(photo())).size(), QSize(256, 192));

    const SlidePicture second = read(photo());
    QCOMPARE(second.outcome, Outcome::Ready);
    QCOMPARE(second.picture.image.size(), kSlide);
    const double agreement = psnr(second.picture.image, decoded(photo()));
    QVERIFY2(agreement >= 35, qPrintable(QString::number(agreement)));
}

void TstSlideThumbnails::thumbnailSpareTheDecode()
{
    // Damaged in place, its time and size kept: only the thumbnail can
    // give the picture now.
    const QByteArray good = jpegOf(photoPicture(QSize(2400, 1800), QColor(200, 60, 40)));
    write(photo(), good);
    QCOMPARE(read(photo()).outcome, Outcome::Ready);
    const QDateTime time = modified(photo());
    write(photo(), paddedTo(BrowserFixture::undecodableJpeg().left(good.size()), good.size()));
    setModified(photo(), time);
    QCOMPARE(decoded(photo()).isNull(), true);
    const SlidePicture slide = read(photo());
    QCOMPARE(slide.outcome, Outcome::Ready);
    QVERIFY(psnr(slide.picture.image,
                photoPicture(QSize(2400, 1800), QColor(200, 60, 40))
                    .scaled(kSlide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
        > 30);
}

void TstSlideThumbnails::staleThumbnailIgnoredAndRewritten()
{
    write(photo(), jpegOf(photoPicture(QSize(2400, 1800), QColor(200, 60, 40))));
    QCOMPARE(read(photo()).outcome, Outcome::Ready);
    // Another picture in the same file a little later: its next slide
    // shows it, and its thumbnail is made anew.
    write(photo(), jpegOf(halves(QSize(2400, 1800))));
    setModified(photo(), modified(photo()).addSecs(5));
    const SlidePicture slide = read(photo());
    QCOMPARE(slide.outcome, Outcome::Ready);
    QVERIFY(psnr(slide.picture.image, decoded(photo())) > 40);
    QVERIFY(slide.picture.image.pixelColor(10, 75).red() > 200);
    const QImage entry(entryPath(photo()));
    QCOMPARE(entry.text(QStringLiteral("Thumb::MTime")),
        QString::number(modified(photo()).toSecsSinceEpoch()));
    QVERIFY(entry.pixelColor(10, 96).red() > 200);
}

void TstSlideThumbnails::hostileEntryIgnored_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("damaged PNG") << "damaged";
    QTest::newRow("larger than its class") << "oversized";
    QTest::newRow("of another file") << "another";
    QTest::newRow("a link to a current entry elsewhere") << "link";
    QTest::newRow("a folder in its place") << "folder";
}

void TstSlideThumbnails::hostileEntryIgnored()
{
    QFETCH(QString, kind);
    write(photo(), jpegOf(photoPicture(QSize(2400, 1800), QColor(200, 60, 40))));
    const auto source = cache->cache().sourceOf(photo());
    QVERIFY(source);
    QVERIFY(QDir().mkpath(cache->cache().root() + QStringLiteral("/large")));
    const QString entry = entryPath(photo());
    // A green picture the slide must never show.
    QImage green(256, 192, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QString elsewhere = folder->filePath(QStringLiteral("elsewhere.png"));
    if (kind == u"damaged") {
        QVERIFY(SharedThumbnails(cache->cache().root()).store(*source, {"large", 256}, green));
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(file.size() / 2));
    } else if (kind == u"oversized") {
        QVERIFY(SharedThumbnails(cache->cache().root())
                    .store(*source, {"x-large", 512}, green.scaled(512, 384)));
        QVERIFY(QFile::rename(entryPath(photo(), "x-large"), entry));
    } else if (kind == u"another") {
        ThumbnailSource other = *source;
        other.uri += "x";
        QVERIFY(SharedThumbnails(cache->cache().root()).store(other, {"large", 256}, green));
        QVERIFY(QFile::rename(cache->cache().root() + QStringLiteral("/large/")
                + SharedThumbnails::entryName(other.uri),
            entry));
    } else if (kind == u"link") {
        QVERIFY(SharedThumbnails(cache->cache().root()).store(*source, {"large", 256}, green));
        QVERIFY(QFile::rename(entry, elsewhere));
        QVERIFY(QFile::link(elsewhere, entry));
    } else {
        QVERIFY(QDir().mkpath(entry));
    }
    const SlidePicture slide = read(photo());
    QCOMPARE(slide.outcome, Outcome::Ready);
    QVERIFY(psnr(slide.picture.image, decoded(photo())) > 40);
    if (kind == u"link") {
        // The link is replaced by a real entry; what it led to is untouched.
        QVERIFY(!QFileInfo(entry).isSymLink());
        QVERIFY(isMostly(QImage(elsewhere), Qt::green));
    }
}

void TstSlideThumbnails::smallDecodeWritesNothing()
{
    // Its eighth is 150 x 112: a "large" thumbnail of it would be blurred.
    write(photo(), jpegOf(photoPicture(QSize(1200, 900), QColor(200, 60, 40))));
    QCOMPARE(read(photo()).outcome, Outcome::Ready);
    QVERIFY(!QFileInfo::exists(entryPath(photo())));
}

void TstSlideThumbnails::uprightOffLeavesTheCacheAlone()
{
    // The cache holds upright pictures; a slide shown as stored neither
    // takes one nor gives one.
    write(photo(), jpegOf(photoPicture(QSize(2400, 1800), QColor(200, 60, 40))));
    QCOMPARE(read(photo(), false).outcome, Outcome::Ready);
    QVERIFY(!QFileInfo::exists(cache->cache().root()));
    const auto source = cache->cache().sourceOf(photo());
    QImage green(256, 192, QImage::Format_RGB32);
    green.fill(Qt::green);
    QVERIFY(cache->cache().store(*source, {"large", 256}, green));
    QVERIFY(!isMostly(read(photo(), false).picture.image, Qt::green));
    QVERIFY(isMostly(read(photo(), true).picture.image, Qt::green));
}

// A slide's decode stopped (its run replaced, the window closing) says
// nothing of the photo: it is decoded in full next time. One refused for
// more scans than an encoder writes is recorded as any damaged photo is.
void TstSlideThumbnails::aDecodeGivenUpIsNoFailure()
{
    write(photo(), jpegOf(photoPicture(QSize(640, 480), QColor(200, 60, 40))));
    const std::atomic<bool> stop {true};
    const SlidePicture stopped
        = readSlidePicture(photo(), kSlide, SlideReading {true, cache.get(), &stop});
    cache->waitForWrites();
    QCOMPARE(stopped.outcome, Outcome::Undecodable);
    QVERIFY(!cache->cache().failed(*cache->cache().sourceOf(photo())));
    QCOMPARE(read(photo()).outcome, Outcome::Ready);

    const QString scans = photo(QStringLiteral("scans.jpg"));
    write(
        scans, hostile::scansRepeated(multiScanJpeg(photoPicture(QSize(640, 480), Qt::blue)), 101));
    QCOMPARE(read(scans).outcome, Outcome::Undecodable);
    QVERIFY(cache->cache().failed(*cache->cache().sourceOf(scans)));
}

void TstSlideThumbnails::failureNotRetriedUntilChanged()
{
    const QByteArray bad = BrowserFixture::undecodableJpeg();
    const QByteArray good = jpegOf(photoPicture(QSize(64, 48), QColor(200, 60, 40)));
    const qsizetype size = std::max(bad.size(), good.size());
    write(photo(), paddedTo(bad, size));
    QCOMPARE(read(photo()).outcome, Outcome::Undecodable);
    const QString failure = cache->cache().root() + QStringLiteral("/fail/brindlewick/")
        + SharedThumbnails::entryName(cache->cache().sourceOf(photo())->uri);
    QVERIFY(QFileInfo::exists(failure));

    // Mended behind the cache's back, its time and size kept: not tried.
    const QDateTime time = modified(photo());
    write(photo(), paddedTo(good, size));
    setModified(photo(), time);
    QCOMPARE(read(photo()).outcome, Outcome::Undecodable);
    // Changed as files change: tried again.
    setModified(photo(), time.addSecs(5));
    QCOMPARE(read(photo()).outcome, Outcome::Ready);
}

void TstSlideThumbnails::photoCutShortIsShownButNotCached()
{
    // Large enough for a "large" thumbnail, cut off two thirds in: its
    // slide is the top of the photo over grey.
    const QByteArray whole = jpegOf(photoPicture(QSize(2400, 1800), QColor(200, 60, 40)));
    write(photo(), whole.left(whole.size() / 3));
    const SlidePicture first = read(photo());
    QCOMPARE(first.outcome, Outcome::Ready);
    QVERIFY(!QFileInfo::exists(entryPath(photo())));
    const auto source = cache->cache().sourceOf(photo());
    QCOMPARE(cache->cache().failure(*source), SharedThumbnails::Failure::Partial);
    // Recorded for other programs, still shown here as far as it goes.
    const SlidePicture again = read(photo());
    QCOMPARE(again.outcome, Outcome::Ready);
    QCOMPARE(again.picture.image, first.picture.image);
    QVERIFY(!QFileInfo::exists(entryPath(photo())));
}

void TstSlideThumbnails::cameraPreview_data()
{
    QTest::addColumn<QSize>("photoSize");
    QTest::addColumn<QSize>("previewSize");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<qint64>("offsetShift");
    QTest::addColumn<quint32>("length");
    QTest::addColumn<bool>("used");
    // The photo is blue, its preview red on the left: the slide tells which
    // one it was made from.
    QTest::newRow("covers the slide, same shape")
        << QSize(1600, 1200) << QSize(320, 240) << 1 << qint64(0) << 0u << true;
    QTest::newRow("exactly the slide")
        << QSize(1600, 1200) << QSize(200, 150) << 1 << qint64(0) << 0u << true;
    QTest::newRow("shape within 2 %")
        << QSize(1600, 1200) << QSize(320, 236) << 1 << qint64(0) << 0u << true;
    QTest::newRow("too small") << QSize(1600, 1200) << QSize(160, 120) << 1 << qint64(0) << 0u
                               << false;
    QTest::newRow("another shape")
        << QSize(1600, 900) << QSize(320, 240) << 1 << qint64(0) << 0u << false;
    QTest::newRow("turned by the photo's tag")
        << QSize(1200, 1600) << QSize(240, 320) << 6 << qint64(0) << 0u << true;
    QTest::newRow("turned: covers as it stands upright")
        << QSize(1200, 1600) << QSize(150, 200) << 6 << qint64(0) << 0u << true;
    QTest::newRow("offset outside the marker")
        << QSize(1600, 1200) << QSize(320, 240) << 1 << qint64(70000) << 0u << false;
    QTest::newRow("offset before the block")
        << QSize(1600, 1200) << QSize(320, 240) << 1 << qint64(-100000) << 0u << false;
    QTest::newRow("huge length") << QSize(1600, 1200) << QSize(320, 240) << 1 << qint64(0)
                                 << 0xfffffff0u << false;
    QTest::newRow("length past the marker")
        << QSize(1600, 1200) << QSize(320, 240) << 1 << qint64(0) << 60000u << false;
    // No camera's: it would cost more than the photo's own decode.
    QTest::newRow("larger than its photo")
        << QSize(400, 300) << QSize(800, 600) << 1 << qint64(0) << 0u << false;
    QTest::newRow("wider than its photo")
        << QSize(400, 300) << QSize(404, 300) << 1 << qint64(0) << 0u << false;
}

void TstSlideThumbnails::cameraPreview()
{
    QFETCH(QSize, photoSize);
    QFETCH(QSize, previewSize); // as stored
    QFETCH(int, orientation);
    QFETCH(qint64, offsetShift);
    QFETCH(quint32, length);
    QFETCH(bool, used);
    QImage blue(photoSize, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ExifFields fields;
    fields.orientation = orientation;
    // Stored as the photo is: the tag turns it upright.
    const CameraPreview preview {
        jpegOf(storedForOrientation(halves(orientedSize(previewSize, orientation)), orientation)),
        offsetShift, length};
    write(photo(), withExif(jpegOf(blue), fields, preview));

    const SlidePicture slide = readSlidePicture(photo(), kSlide, SlideReading {true, nullptr});
    QCOMPARE(slide.outcome, Outcome::Ready);
    const QImage &image = slide.picture.image;
    if (!used) {
        // Blue on the left too, where the preview is red.
        QVERIFY(isMostly(image, Qt::blue));
        QVERIFY(image.pixelColor(10, image.height() / 2).blue() > 200);
        return;
    }
    // The preview's own shape, fitted to the slide.
    QCOMPARE(
        image.size(), orientedSize(previewSize, orientation).scaled(kSlide, Qt::KeepAspectRatio));
    QVERIFY(image.pixelColor(10, 75).red() > 200);
    QVERIFY(image.pixelColor(190, 75).blue() > 200);
}

// The preview's decode is held in the slides' budget, as the photo's
// would be, for the size its header claims.
void TstSlideThumbnails::cameraPreviewReservedBeforeItsDecode()
{
    QImage blue(1600, 1200, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QSize previewSize(320, 240); // decoded whole to cover the slide
    write(photo(),
        withExif(jpegOf(blue), ExifFields {}, CameraPreview {jpegOf(halves(previewSize))}));
    MemoryBudget budget(kSlideMemoryBytes);
    SlideReading how;
    how.memory = &budget;
    const SlidePicture slide = readSlidePicture(photo(), kSlide, how);
    QCOMPARE(slide.outcome, Outcome::Ready);
    QVERIFY(slide.picture.image.pixelColor(10, 75).red() > 200); // from the preview
    const qint64 pixels = qint64(previewSize.width()) * previewSize.height();
    QVERIFY2(
        budget.mostReserved() >= 4 * pixels, qPrintable(QString::number(budget.mostReserved())));
    QCOMPARE(budget.reserved(), qint64(0));
}

void TstSlideThumbnails::damagedCameraPreviewGivesThePhoto_data()
{
    QTest::addColumn<QByteArray>("preview");
    QTest::addColumn<bool>("used");
    const QByteArray whole = jpegOf(halves(QSize(320, 240)));
    QTest::newRow("whole") << whole << true;
    QTest::newRow("cut short") << whole.first(whole.size() / 2) << false;
    QTest::newRow("cut short, its end marker kept")
        << whole.first(whole.size() / 2) + QByteArray("\xff\xd9", 2) << false;
    // A few hundred bytes whose header claims the photo's own size, or a
    // preview's: their blocks are missing, and would be grey.
    QTest::newRow("a stub claiming the photo's size")
        << hostile::baselineJpeg(QSize(1600, 1200)) << false;
    QTest::newRow("a stub claiming a preview's size")
        << hostile::baselineJpeg(QSize(320, 240)) << false;
}

// A camera preview whose data ends early or breaks off is no preview: the
// slide is the whole photo, decoded, not a grey stand-in.
void TstSlideThumbnails::damagedCameraPreviewGivesThePhoto()
{
    QFETCH(QByteArray, preview);
    QFETCH(bool, used);
    QImage blue(1600, 1200, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    write(photo(), withExif(jpegOf(blue), ExifFields {}, CameraPreview {preview}));
    const SlidePicture slide = readSlidePicture(photo(), kSlide, SlideReading {});
    QCOMPARE(slide.outcome, Outcome::Ready);
    const QImage &image = slide.picture.image;
    QCOMPARE(image.size(), kSlide);
    // The preview is red on the left; the photo blue all over.
    for (const QPoint at : {QPoint(10, 10), QPoint(10, 140), QPoint(190, 140)}) {
        const QColor seen = image.pixelColor(at);
        if (used && at.x() < 100)
            QVERIFY2(seen.red() > 200, qPrintable(seen.name()));
        else
            QVERIFY2(seen.blue() > 200 && seen.red() < 60, qPrintable(seen.name()));
    }
}

void TstSlideThumbnails::bitmapThumbnail()
{
    const QString path = photo(QStringLiteral("b.bmp"));
    write(path, BrowserFixture::pictureBytes(QSize(400, 300), "bmp"));
    QCOMPARE(read(path).outcome, Outcome::Ready);
    QCOMPARE(QImage(entryPath(path)).size(), QSize(256, 192));
    const SlidePicture slide = read(path);
    QVERIFY(psnr(slide.picture.image, decoded(path)) >= 35);
}

QTEST_MAIN(TstSlideThumbnails)
#include "tst_slidethumbnails.moc"
