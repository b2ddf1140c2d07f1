// Photos shown upright by their EXIF Orientation: in the view, as slides
// and in the panorama's place, turned by the user from upright, and as
// stored with the item off. Colours of an embedded profile shown as sRGB.
#include "imaging/pictureformat.h"
#include "imaging/jpegcodec.h"
#include "support/browserfixture.h"
#include "support/metadatafiles.h"
#include "support/settingsfixture.h"
#include "support/taggedjpeg.h"
#include "widgets/colorpanel.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"

#include <QAction>
#include <QClipboard>
#include <QColorSpace>
#include <QColorTransform>
#include <QGuiApplication>
#include <QListWidget>
#include <QTest>

namespace {
// Both sides divide by 8, so the reduced sizes are exact down to 32 x 24. The sides differ, so a
// quarter turn too many or too few shows in the size.
const QSize kUpright(256, 192);

// Where stored pixel (x, y) of a w x h picture stands once shown upright,
// as EXIF defines each orientation.
QPoint shownAt(int orientation, int x, int y, int w, int h)
{
    // w and h are those of the stored picture. Cases 5 to 8 swap the axes, so their results lie
    // within h x w.
    switch (orientation) {
    case 2:
        return {w - 1 - x, y};
    case 3:
        return {w - 1 - x, h - 1 - y};
    case 4:
        return {x, h - 1 - y};
    case 5:
        return {y, x};
    // For a stored 192 x 256 picture, pixel (0, 0) goes to (255, 0), the top right corner of the
    // upright 256 x 192.
    case 6:
        return {h - 1 - y, x};
    case 7:
        return {h - 1 - y, w - 1 - x};
    case 8:
        return {y, w - 1 - x};
    default:
        return {x, y};
    }
}

// The stored pixels a camera writes for `upright` seen at `orientation`.
QImage storedFor(const QImage &upright, int orientation)
{
    // Orientations 5 to 8 are stored with the sides swapped: 192 x 256 for kUpright.
    const QSize size = orientation >= 5 ? upright.size().transposed() : upright.size();
    QImage stored(size, QImage::Format_RGB32);
    // Walks the stored pixels and fetches each from its upright place, so no inverse mapping is
    // needed and every pixel of the uninitialised image gets set.
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            stored.setPixel(
                x, y, upright.pixel(shownAt(orientation, x, y, size.width(), size.height())));
    }
    return stored;
}

// JPEG is lossy, so the tests built on this compare sizes and corner colours with the upright
// original, not single pixels.
QByteArray taggedJpeg(int orientation)
{
    const QByteArray jpeg
        = encodeJpeg(storedFor(BrowserFixture::quadrants(kUpright), orientation)).value();
    ExifFields fields;
    fields.orientation = orientation;
    // Even orientations are written big-endian and odd ones little-endian, so a run over 1 to 8
    // reads the tag in both byte orders.
    fields.bigEndian = orientation % 2 == 0;
    fields.make = "Brindle";
    return withExif(jpeg, fields);
}

// The four corners, top left, top right, bottom left, bottom right.
QString corners(const QImage &image)
{
    return quadrantCorners(image, 1);
}
} // namespace

// Qt Test calls init and cleanup around each data row, so every row starts with a new fixture and
// an empty folder. openWith is kept out of the slots section, as a slot could be taken for a test.
class TstOrientation : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void shownUpright_data();
    void shownUpright();
    void offShowsThePixelsAsStored();
    void copiedAndConvertedUpright();
    void turnsComposeWithTheTag_data();
    void turnsComposeWithTheTag();
    void embeddedProfileShownAsSrgb_data();
    void embeddedProfileShownAsSrgb();

private:
    TFormPreViews &openWith(const QByteArray &file, int mode);

    std::unique_ptr<BrowserFixture> fixture;
    std::unique_ptr<QTemporaryDir> folder;
};

void TstOrientation::init()
{
    fixture = std::make_unique<BrowserFixture>();
    folder = std::make_unique<QTemporaryDir>();
}

// Only the fixture goes here, while the folder it had open still exists. The folder is deleted
// when the next init replaces it or when the test object is destroyed.
void TstOrientation::cleanup()
{
    fixture.reset();
}

// Writes the file before opening the folder, so the listing finds it at once. It is the only file
// there, hence row 0 and SlideImages[0] in the tests. The final settle lets them read the slides
// directly.
TFormPreViews &TstOrientation::openWith(const QByteArray &file, int mode)
{
    BrowserFixture::writeFile(QDir(folder->path()).filePath(QStringLiteral("a.jpg")), file);
    TFormPreViews &browser = fixture->open(mode);
    BrowserFixture::layOut(browser);
    browser.DirectoryListBox1->setDirectory(folder->path());
    fixture->settle();
    return browser;
}

void TstOrientation::shownUpright_data()
{
    QTest::addColumn<int>("orientation");
    for (int orientation = 1; orientation <= 8; ++orientation)
        QTest::addRow("orientation %d", orientation) << orientation;
}

// Each tagged file shows the same upright picture in the view at every
// scale, as a slide, and takes the upright place in the panorama.
void TstOrientation::shownUpright()
{
    QFETCH(int, orientation);
    const QString upright = corners(BrowserFixture::quadrants(kUpright));

    TFormPreViews &browser = openWith(taggedJpeg(orientation), 1);
    // Scale is a power of two: 0 to 3 divide by 1, 2, 4 and 8, giving 256 x 192 down to 32 x 24.
    // The handler is called after each change to show the picture at the new scale.
    for (int scale = 0; scale < 4; ++scale) {
        browser.JpegScale = scale;
        browser.ListBox1Click(nullptr);
        const QImage shown = browser.Image1->picture().image;
        QCOMPARE(shown.size(), kUpright / (1 << scale));
        QCOMPARE(corners(shown), upright);
    }
    // Kept to check at the end that a visit to the panorama leaves the picture's place in this
    // mode unchanged.
    const QRect photoPlace = browser.Image1->geometry();
    const QImage slide = browser.SlideImages[0]->picture().image;
    QVERIFY(!browser.SlideImages[0]->isHidden());
    QCOMPARE(corners(slide), upright);

    fixture->open(2);
    fixture->settle();
    QCOMPARE(corners(browser.SlideImages[0]->picture().image), upright);
    // The panorama places the picture from the file's header alone.
    browser.ListBox1Click(nullptr);
    // Read before FitPicture is called, so it is the place the panorama chose itself. For
    // orientations 5 to 8 the stored size is 192 x 256, and fitting that unturned would ask for an
    // upright-format place instead of a wide one.
    const QRect panoramaPlace = browser.Image1->geometry();
    browser.FitPicture(kUpright.width(), kUpright.height());
    QCOMPARE(panoramaPlace,
        QRect(
            browser.PictureLeft, browser.PictureTop, browser.PictureWidth, browser.PictureHeight));
    fixture->open(1);
    fixture->settle();
    QCOMPARE(browser.Image1->geometry(), photoPlace);
}

void TstOrientation::offShowsThePixelsAsStored()
{
    // Orientation 6 swaps the sides, so stored (192 x 256) and upright (256 x 192) can't be
    // confused.
    const QByteArray file = taggedJpeg(6);
    TFormPreViews &browser = openWith(file, 1);
    // Triggering flips the item; that ExifRotate is false afterwards shows it was on to begin
    // with.
    fixture->form->ExifRotate1->trigger();
    fixture->settle();
    QVERIFY(!fixture->form->ExifRotate);
    const QImage asStored = decodeJpeg(file, 1).value();
    // Both sides decode the same bytes without a turn, so here the whole image can be compared
    // exactly.
    QCOMPARE(browser.Image1->picture().image, asStored);
    // Slides are an eighth of the picture: 24 x 32 here, the stored shape and not the upright one.
    QCOMPARE(browser.SlideImages[0]->picture().image.size(), asStored.size() / 8);
    QCOMPARE(corners(browser.SlideImages[0]->picture().image), corners(asStored));
}

// The clipboard and a bitmap written by "Сохранить как" take the picture
// as it is shown.
void TstOrientation::copiedAndConvertedUpright()
{
    TFormPreViews &browser = openWith(taggedJpeg(6), 0);
    const QString upright = corners(BrowserFixture::quadrants(kUpright));
    fixture->form->CopyClipBoard2->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.size(), kUpright);
    QCOMPARE(corners(copied), upright);
    // A BMP has no orientation tag, so the pixels themselves must already be turned. The QVERIFY
    // leaves the test if there is no data, which guards the dereference below.
    const auto bitmap = pictureFileData(browser.Image1->picture(), QStringLiteral("BMP"));
    QVERIFY(bitmap);
    const QImage written = QImage::fromData(*bitmap, "BMP");
    QCOMPARE(written.size(), kUpright);
    QCOMPARE(corners(written), upright);
}

void TstOrientation::turnsComposeWithTheTag_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QString>("item"); // of the main menu
    QTest::addColumn<int>("degrees");
    // Covers no turn, a mirror image, and the four orientations that swap the sides.
    for (const int orientation : {1, 2, 5, 6, 7, 8}) {
        QTest::addRow("%d, right", orientation) << orientation << QStringLiteral("Right1") << 90;
        // Degrees count clockwise, so a turn to the left is 270.
        QTest::addRow("%d, left", orientation) << orientation << QStringLiteral("Left1") << 270;
        QTest::addRow("%d, 180", orientation) << orientation << QStringLiteral("Turn") << 180;
    }
}

// A turn starts from the picture as the user sees it, upright.
void TstOrientation::turnsComposeWithTheTag()
{
    QFETCH(int, orientation);
    QFETCH(QString, item);
    QFETCH(int, degrees);

    TFormPreViews &browser = openWith(taggedJpeg(orientation), 0);
    TForm1 &form = *fixture->form;
    // The data rows are built before init has made the form, so they can only name an action; the
    // name is resolved here.
    const QMap<QString, QAction *> items {
        {"Right1", form.Right1}, {"Left1", form.Left1}, {"Turn", form.Turn}};
    items[item]->trigger();
    // Counts the user's turn alone: for orientation 6 a turn to the right gives 90, without the
    // quarter turn the tag already asks for.
    QCOMPARE(browser.RotatedDegrees, degrees);
    QImage expected = BrowserFixture::quadrants(kUpright);
    // With y pointing down, a positive angle turns clockwise, matching the rows; 90 makes 256 x
    // 192 into 192 x 256.
    expected = expected.transformed(QTransform().rotate(degrees));
    const QImage shown = browser.Image1->picture().image;
    QCOMPARE(shown.size(), expected.size());
    QCOMPARE(corners(shown), corners(expected));

    // Goes back to the upright picture, not to the pixels as stored.
    form.Initial->trigger();
    QCOMPARE(browser.RotatedDegrees, 0);
    QCOMPARE(
        corners(browser.Image1->picture().image), corners(BrowserFixture::quadrants(kUpright)));
}

void TstOrientation::embeddedProfileShownAsSrgb_data()
{
    QTest::addColumn<int>("chunks");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<int>("kept"); // bytes of the profile kept; 0: all
    QTest::addColumn<bool>("converted");
    QTest::newRow("one segment") << 1 << QList<int>() << 0 << true;
    // The segments must be joined by their numbers, not by their order in the file.
    QTest::newRow("three segments out of order") << 3 << QList<int> {2, 0, 1} << 0 << true;
    // A profile with a gap, a repeat or a cut end is dropped as a whole, and the colours are then
    // shown as decoded.
    QTest::newRow("a segment missing: ignored") << 3 << QList<int> {0, 2} << 0 << false;
    QTest::newRow("a segment twice: ignored") << 2 << QList<int> {0, 0, 1} << 0 << false;
    QTest::newRow("a damaged profile: ignored") << 1 << QList<int>() << 200 << false;
}

// A Display P3 photo is drawn converted to sRGB in the view and the slide;
// its file's bytes stay as they were.
void TstOrientation::embeddedProfileShownAsSrgb()
{
    QFETCH(int, chunks);
    QFETCH(QList<int>, order);
    QFETCH(int, kept);
    QFETCH(bool, converted);

    const QColor stored(40, 200, 90);
    QImage solid(kUpright, QImage::Format_RGB32);
    solid.fill(stored);
    QByteArray profile = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    // Makes sure that keeping 200 bytes really cuts the profile in the damaged case.
    QVERIFY(profile.size() > 200);
    if (kept > 0)
        profile.truncate(kept);
    const QByteArray file = withIccProfile(encodeJpeg(solid, 100).value(), profile, chunks, order);

    TFormPreViews &browser = openWith(file, 1);
    // The expected colour starts from what the decoder returns, not from `stored`, so the small
    // shift of JPEG coding doesn't eat into the tolerance.
    const QColor decoded = decodeJpeg(file, 1).value().pixelColor(kUpright.width() / 2, 10);
    const QColor expected = converted ? QColorSpace(QColorSpace::DisplayP3)
                                            .transformationToColorSpace(QColorSpace::SRgb)
                                            .map(decoded)
                                      : decoded;
    // Where conversion is expected it must move red by more than 10, far beyond the tolerance of 2
    // below, so an unconverted colour can't pass.
    QVERIFY(!converted || qAbs(expected.red() - decoded.red()) > 10); // the check can tell
    const auto close = [](QColor a, QColor b) {
        return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2
            && qAbs(a.blue() - b.blue()) <= 2;
    };
    // Grabs the widget as painted, since the conversion has to show in what is drawn; the slide
    // below is checked by its image's own pixels.
    const QImage drawn = browser.Image1->grab().toImage();
    const QColor inView = drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
    QVERIFY2(
        close(inView, expected), qPrintable(inView.name() + QStringLiteral(" ") + expected.name()));
    const QImage slide = browser.SlideImages[0]->picture().image;
    const QColor inSlide = slide.pixelColor(slide.width() / 2, slide.height() / 2);
    QVERIFY2(close(inSlide, expected),
        qPrintable(inSlide.name() + QStringLiteral(" ") + expected.name()));
    // Compares the whole file, profile segments included, so the conversion must not reach the
    // kept bytes.
    QCOMPARE(browser.Image1->picture().fileBytes, file);

    // The clipboard and a bitmap carry no profile: they get the colours seen.
    fixture->form->CopyClipBoard2->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    const QColor inClipboard = copied.pixelColor(copied.width() / 2, copied.height() / 2);
    QVERIFY2(close(inClipboard, expected),
        qPrintable(inClipboard.name() + QStringLiteral(" ") + expected.name()));
    const auto bitmap = pictureFileData(browser.Image1->picture(), QStringLiteral("BMP"));
    QVERIFY(bitmap);
    const QImage written = QImage::fromData(*bitmap, "BMP");
    const QColor inBitmap = written.pixelColor(written.width() / 2, written.height() / 2);
    QVERIFY2(close(inBitmap, expected),
        qPrintable(inBitmap.name() + QStringLiteral(" ") + expected.name()));
}

QTEST_MAIN(TstOrientation)
#include "tst_orientation.moc"
