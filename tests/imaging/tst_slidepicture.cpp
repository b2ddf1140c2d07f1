// Reading one slide's picture: what each kind of file gives.
#include "imaging/bitmapsampling.h"
#include "imaging/jpegcodec.h"
#include "imaging/jpegscans.h"
#include "imaging/picture.h"
#include "imaging/slidepicture.h"
#include "support/browserfixture.h"
#include "support/jpegfiles.h"
#include "system/memorybudget.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

using Outcome = SlidePicture::Outcome;

// Checks slide reading against known sizes and against full decodes of the same bytes. Most tests
// write a generated file into a temporary folder, read it back by path and compare the outcome,
// size or pixels; the last works on a memory budget alone, with threads. Qt Test pairs a test with
// the function of the same name ending in _data and runs it once per row, so the QFETCH names and
// types must match the columns declared there.
class TstSlidePicture : public QObject {
    Q_OBJECT
private slots:
    void outcomes_data();
    void outcomes();
    void jpegIsTheFastEighth();
    void progressiveEighthFromFewScans_data();
    void progressiveEighthFromFewScans();
    void bitmapSampledAsReadWhole_data();
    void bitmapSampledAsReadWhole();
    void budgetHoldsConcurrentReadings();
};

void TstSlidePicture::outcomes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QSize>("size");

    // Made smaller to fit the 117 x 84 slide, its shape kept.
    const QSize fitted(112, 84);
    // An eighth of 320 x 240 is 40 x 30, which already fits the slide and is not enlarged to fill
    // it.
    QTest::newRow("jpeg at an eighth")
        << "a.jpg" << BrowserFixture::pictureBytes(QSize(320, 240), "jpg") << Outcome::Ready
        << QSize(40, 30);
    // An eighth is 200 x 150, still too large, so a second scaling brings it to 84 high and 84 * 4
    // / 3 = 112 wide. The name also covers the longer ending in capitals.
    QTest::newRow("large jpeg scaled to the slide")
        << "a.JPEG" << BrowserFixture::pictureBytes(QSize(1600, 1200), "jpg") << Outcome::Ready
        << fitted;
    QTest::newRow("bitmap scaled to the slide")
        << "b.bmp" << BrowserFixture::pictureBytes(QSize(400, 300), "bmp") << Outcome::Ready
        << fitted;
    // Height is the limit here: 84 * 3 / 4 gives 63.
    QTest::newRow("large upright portrait")
        << "p.jpg" << BrowserFixture::pictureBytes(QSize(1200, 1600), "jpg") << Outcome::Ready
        << QSize(63, 84);
    QTest::newRow("small bitmap kept")
        << "b.bmp" << BrowserFixture::pictureBytes(QSize(16, 12), "bmp") << Outcome::Ready
        << QSize(16, 12);
    QTest::newRow("icon at its own size")
        << "c.ico" << BrowserFixture::pictureBytes(QSize(48, 48), "ico") << Outcome::Ready
        << QSize(48, 48);
    // 48 x 48 is the largest of the three that fits within 84 high, so it is taken unscaled rather
    // than the 256 made smaller.
    QTest::newRow("icon: its image that fits the slide")
        << "c.ico" << BrowserFixture::iconBytes({QSize(16, 16), QSize(48, 48), QSize(256, 256)})
        << Outcome::Ready << QSize(48, 48);
    // Width is the limit: 117 / 2 is 58.5, and the height expected is 58.
    QTest::newRow("icon fitting nowhere: made smaller, its shape kept")
        << "c.ico" << BrowserFixture::iconBytes({QSize(256, 128)}) << Outcome::Ready
        << QSize(117, 58);
    QTest::newRow("text named jpg")
        << "t.jpg" << QByteArray("text") << Outcome::Unreadable << QSize(0, 0);
    QTest::newRow("jpeg that cannot be decoded")
        << "u.jpg" << BrowserFixture::undecodableJpeg() << Outcome::Undecodable << QSize(0, 0);
    // The ending picks the reader, not the content: a sound JPEG under a bitmap's name is refused.
    QTest::newRow("jpeg named bmp") << "j.bmp" << BrowserFixture::pictureBytes(QSize(16, 12), "jpg")
                                    << Outcome::Unreadable << QSize(0, 0);
    // The same text gives Unreadable under a .jpg name but Undecodable under .ico.
    QTest::newRow("damaged icon: an empty slide")
        << "d.ico" << QByteArray("text") << Outcome::Undecodable << QSize(0, 0);
    QTest::newRow("no dot") << "README" << QByteArray("text") << Outcome::NotAPicture
                            << QSize(0, 0);
    // Valid bitmap bytes, so only the ending can be the reason for the refusal.
    QTest::newRow("other kind") << "a.tga" << BrowserFixture::pictureBytes(QSize(16, 12), "bmp")
                                << Outcome::NotAPicture << QSize(0, 0);
}

void TstSlidePicture::outcomes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(Outcome, outcome);
    QFETCH(QSize, size);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    BrowserFixture::writeFile(path, content);
    const SlidePicture slide = readSlidePicture(path, QSize(117, 84));
    QCOMPARE(slide.outcome, outcome);
    QCOMPARE(slide.picture.image.size(), size);
    // The kind is compared only for pictures that were read; the other rows expect an empty image.
    if (outcome == Outcome::Ready)
        QCOMPARE(slide.picture.kind,
            name.endsWith(u".ico") ? Picture::Kind::Icon : Picture::Kind::Bitmap);
    // This name is never written in any row, so a missing file is tried each time.
    QCOMPARE(readSlidePicture(folder.filePath(QStringLiteral("gone.jpg")), QSize(117, 84)).outcome,
        Outcome::Unreadable);
}

void TstSlidePicture::jpegIsTheFastEighth()
{
    QTemporaryDir folder;
    const QByteArray bytes = BrowserFixture::pictureBytes(QSize(480, 320), "jpg");
    BrowserFixture::writeFile(folder.filePath(QStringLiteral("a.jpg")), bytes);
    const SlidePicture slide
        = readSlidePicture(folder.filePath(QStringLiteral("a.jpg")), QSize(117, 84));
    // An eighth is 60 x 40, within the slide, so no scaling follows the decode and the pixels can
    // be compared exactly. Another DCT method could round differently and fail this.
    QCOMPARE(slide.picture.image, *decodeJpeg(bytes, 8, DctMethod::FastInteger));
}

void TstSlidePicture::progressiveEighthFromFewScans_data()
{
    QTest::addColumn<int>("chromaH");
    QTest::addColumn<int>("chromaV");
    QTest::addColumn<bool>("gray");
    QTest::newRow("4:2:0") << 2 << 2 << false;
    QTest::newRow("4:2:2") << 2 << 1 << false;
    QTest::newRow("4:4:4") << 1 << 1 << false;
    QTest::newRow("grey") << 1 << 1 << true;
}

void TstSlidePicture::progressiveEighthFromFewScans()
{
    QFETCH(int, chromaH);
    QFETCH(int, chromaV);
    QFETCH(bool, gray);
    const QByteArray progressive = multiScanJpeg(
        detailedPicture(QSize(203, 157)), JpegScans::Progressive, chromaH, chromaV, gray);
    // The result must be present and under three quarters of the file's bytes; otherwise leaving
    // out scans would save too little to matter.
    const auto few = scansNeededAtEighth(progressive);
    QVERIFY(few && few->size() < progressive.size() * 3 / 4);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("p.jpg"));
    BrowserFixture::writeFile(path, progressive);
    // A slide larger than the eighth keeps scaling out of the comparison below.
    const SlidePicture slide = readSlidePicture(path, QSize(400, 300));
    QCOMPARE(slide.outcome, Outcome::Ready);
    const auto whole = decodeJpeg(progressive, 8, DctMethod::FastInteger);
    QVERIFY(whole);
    // Eighths round up: 203 / 8 = 25.4 gives 26, and 157 / 8 = 19.6 gives 20.
    QCOMPARE(slide.picture.image.size(), QSize(26, 20));
    QCOMPARE(slide.picture.image, *whole); // the same picture, pixel for pixel

    // A baseline file is decoded as it is, and so is one cut short, so
    // that what it lacks is noticed.
    QVERIFY(!scansNeededAtEighth(BrowserFixture::pictureBytes(QSize(64, 48), "jpg")));
    // Two bytes are the length of a JPEG end marker, so this is the smallest cut that loses it.
    QVERIFY(!scansNeededAtEighth(progressive.first(progressive.size() - 2)));
}

void TstSlidePicture::bitmapSampledAsReadWhole_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QSize>("atLeast");
    // 301 / 100 and 199 / 60 both give 3 in whole numbers, so a step of 3 still covers the size
    // asked for.
    QTest::newRow("24 bits, every third") << QImage::Format_RGB32 << QSize(100, 60);
    QTest::newRow("8 bits, every third") << QImage::Format_Indexed8 << QSize(100, 60);
    // More than the picture has: 301 / 400 is 0, and the step must be held at 1.
    QTest::newRow("24 bits, all") << QImage::Format_RGB32 << QSize(400, 400);
}

// Each sampled pixel is the one the whole reading has there.
void TstSlidePicture::bitmapSampledAsReadWhole()
{
    QFETCH(QImage::Format, format);
    QFETCH(QSize, atLeast);
    // Neither side is a multiple of 3, and a row of 301 pixels takes 903 bytes at 24 bits or 301
    // at 8. Bitmap rows are padded to a multiple of four, so a reader that forgets the padding
    // drifts from row to row.
    QImage pattern(301, 199, QImage::Format_RGB32);
    for (int y = 0; y < pattern.height(); ++y) {
        // The remainders keep each channel below 256 and make neighbouring pixels differ, so a
        // sample taken one pixel off shows.
        for (int x = 0; x < pattern.width(); ++x)
            pattern.setPixel(x, y, qRgb(x % 251, y % 241, (x * y) % 239));
    }
    if (format == QImage::Format_Indexed8)
        pattern = pattern.convertToFormat(format, Qt::ThresholdDither);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a.bmp"));
    QVERIFY(pattern.save(path, "bmp"));
    // The comparison is with this reading, not with the pattern, whose colours may change in the
    // 8-bit conversion. A failed reading becomes a null image, which the size check catches.
    const QImage whole = readBitmapFile(path).value_or(QImage());
    QCOMPARE(whole.size(), pattern.size());

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const auto sampled = readBitmapSampled(file, atLeast);
    QVERIFY(sampled);
    const int step = std::max(1, std::min(301 / atLeast.width(), 199 / atLeast.height()));
    // Rounded up, since the first pixel always counts: with step 3, 303 / 3 = 101 wide and 201 / 3
    // = 67 high.
    QCOMPARE(sampled->size(), QSize((301 + step - 1) / step, (199 + step - 1) / step));
    QVERIFY(sampled->width() >= std::min(atLeast.width(), 301));
    for (int y = 0; y < sampled->height(); ++y) {
        for (int x = 0; x < sampled->width(); ++x)
            QCOMPARE(sampled->pixel(x, y), whole.pixel(x * step, y * step));
    }
}

// Readings that each want more than half the budget never overlap.
void TstSlidePicture::budgetHoldsConcurrentReadings()
{
    MemoryBudget budget(100);
    std::atomic<int> holding {0};
    std::atomic<int> most {0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 6; ++i) {
        // The index is captured by value, as the loop changes it while the threads run.
        readers.emplace_back([&, i] {
            // Two of 60 exceed 100, and 300 exceeds it alone yet must still be let through, or its
            // thread would never finish. The reservation lasts until the lambda ends, after the
            // count has gone down, so the count never shows an overlap that did not happen.
            const auto held = budget.reserve(i % 2 == 0 ? 60 : 300); // or more than all
            const int now = ++holding;
            int seen = most.load();
            // Raises the maximum without a lock: a failed exchange reloads the current value into
            // seen, and the loop ends once that is no smaller.
            while (now > seen && !most.compare_exchange_weak(seen, now)) { }
            --holding;
        });
    }
    for (std::thread &reader : readers)
        reader.join();
    // Every thread counts itself, so 1 means that none saw another inside.
    QCOMPARE(most.load(), 1);
    // Read after all threads are joined, when each reservation has been given back.
    QCOMPARE(budget.reserved(), qint64(0));
}

QTEST_MAIN(TstSlidePicture)
#include "tst_slidepicture.moc"
