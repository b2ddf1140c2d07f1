// The browser's slides and the desktop's shared thumbnails: the item and
// the turn by the tag decide whether the cache is used; a photo changed
// since its thumbnail shows its new picture at the next build.
#include "imaging/jpegcodec.h"
#include "imaging/sharedthumbnails.h"
#include "support/browserfixture.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"

#include <QDirIterator>
#include <QTest>

namespace {
// Large enough that an eighth of it makes a thumbnail of the slides' class.
const QSize kPhoto(2400, 1800);

// One flat colour, so any pixel of a slide tells which photo it came from. A failed encoding gives
// empty bytes.
QByteArray photoOf(QColor colour)
{
    QImage image(kPhoto, QImage::Format_RGB32);
    image.fill(colour);
    return encodeJpeg(image, 90).value_or(QByteArray());
}

// The middle lies inside the picture even if its edges are blended by scaling.
QColor middleOf(const QImage &image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Walks all subfolders and counts hidden files too, so anything extra left in the cache upsets the
// expected numbers.
QStringList cacheEntries()
{
    QStringList entries;
    QDirIterator it(
        SharedThumbnails::defaultRoot(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    return entries;
}

// The file must be open for its time to be set. A failed check returns from this helper alone.
void setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}
} // namespace

// Each test sets its options, calls openPanorama, which writes the photos and finishes a first
// run, then changes something and builds again. slide() may be used after that, since it follows
// the slot's pointer unchecked.
class TstSlideCache : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void settingsDecideTheCache_data();
    void settingsDecideTheCache();
    void changedPhotoShowsAnew();

private:
    QString path(int file) const { return folder->filePath(QStringLiteral("p%1.jpg").arg(file)); }
    void openPanorama(int files);
    void build();
    QImage slide(int slot) const { return browser->SlideImages[slot]->picture().image; }

    std::unique_ptr<BrowserFixture> fixture;
    std::unique_ptr<QTemporaryDir> folder;
    // Not owned: it points into the fixture and is valid as long as that lives.
    TFormPreViews *browser = nullptr;
};

void TstSlideCache::init()
{
    // Qt Test calls this before each data row too, so every row counts its entries from an empty
    // cache.
    QDir(SharedThumbnails::defaultRoot()).removeRecursively();
    fixture = std::make_unique<BrowserFixture>();
    folder = std::make_unique<QTemporaryDir>();
}

void TstSlideCache::cleanup()
{
    browser = nullptr;
    // The browser goes before the folder it reads from and before the cache it writes to.
    fixture.reset();
    folder.reset();
    QDir(SharedThumbnails::defaultRoot()).removeRecursively();
}

void TstSlideCache::build()
{
    // The limit turns a run that never ends into a failed check instead of a hang.
    for (int tick = 0; tick < 1000 && browser->SlideBuildActive; ++tick)
        fixture->tick();
    QVERIFY(!browser->SlideBuildActive);
    // Thumbnails may still be on their way to the disk when the last slide is placed; counting
    // entries without this wait could find too few.
    browser->slideThumbnails->waitForWrites();
}

void TstSlideCache::openPanorama(int files)
{
    for (int i = 0; i < files; ++i)
        BrowserFixture::writeFile(path(i), photoOf(QColor(20, 40, 200)));
    // Mode 2 is the panorama. The layout comes before the folder, whose opening starts the first
    // run.
    browser = &fixture->open(2);
    BrowserFixture::layOut(*browser);
    QVERIFY(browser->DirectoryListBox1->setDirectory(folder->path()));
    build();
}

void TstSlideCache::settingsDecideTheCache_data()
{
    QTest::addColumn<bool>("item");
    QTest::addColumn<bool>("upright");
    QTest::addColumn<bool>("used");
    // The cache is used if both the item and the turn by the tag are on; each of the other rows
    // switches off one of them.
    QTest::newRow("both on: read and written") << true << true << true;
    QTest::newRow("item off: neither") << false << true << false;
    QTest::newRow("shown as stored: neither") << true << false << false;
}

void TstSlideCache::settingsDecideTheCache()
{
    QFETCH(bool, item);
    QFETCH(bool, upright);
    QFETCH(bool, used);
    // Both settings precede the opening, because the first run already reads or writes the cache.
    fixture->form->SetThumbCache(item);
    fixture->form->ExifRotate = upright;
    openPanorama(3);
    QCOMPARE(cacheEntries().size(), used ? 3 : 0);

    // A green thumbnail for the first photo: shown only where it is read.
    SharedThumbnails cache;
    const auto source = cache.sourceOf(path(0));
    QVERIFY(source);
    // The class follows the slide's longer side, so that the green picture goes into the entry the
    // next build looks up.
    const auto sizeClass = thumbnailClassFor(
        std::max(browser->SlideImages[0]->width(), browser->SlideImages[0]->height()));
    QVERIFY(sizeClass);
    // Three quarters of the side matches the 2400 x 1800 photo: a side of 256 would give 256 x
    // 192.
    QImage green(sizeClass->side, sizeClass->side * 3 / 4, QImage::Format_RGB32);
    green.fill(Qt::green);
    QVERIFY(cache.store(*source, *sizeClass, green));
    // Slides still on show could be reused without reading anything, so they are hidden before the
    // new run.
    browser->HideSlides(0, TFormPreViews::kSlideSlots);
    browser->ListBox1Click(browser->ListBox1);
    build();
    // The photo's own green is 40, so a value above 200 can come from the stored thumbnail alone.
    QCOMPARE(middleOf(slide(0)).green() > 200, used);
}

void TstSlideCache::changedPhotoShowsAnew()
{
    openPanorama(2);
    QCOMPARE(cacheEntries().size(), 2);
    QVERIFY(middleOf(slide(0)).blue() > 180);

    // Another picture of the same size, saved a little later.
    const QDateTime before = QFileInfo(path(0)).lastModified();
    BrowserFixture::writeFile(path(0), photoOf(QColor(220, 30, 30)));
    // Three seconds later is a different time even where the file system or the thumbnail keeps
    // whole seconds.
    setModified(path(0), before.addSecs(3));
    browser->HideSlides(0, TFormPreViews::kSlideSlots);
    browser->ListBox1Click(browser->ListBox1);
    build();
    QVERIFY(middleOf(slide(0)).red() > 180);
    // The untouched neighbour keeps its blue, so the change affected one photo and not the whole
    // folder.
    QVERIFY(middleOf(slide(1)).blue() > 180);
}

QTEST_MAIN(TstSlideCache)
#include "tst_slidecache.moc"
