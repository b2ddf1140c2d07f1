// Turning the shown picture: exact quarter and half turns from the stored
// file, the commands that ask for them, and the way back.
#include "imaging/quarterturn.h"
#include "support/browserfixture.h"
#include "widgets/colorpanel.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"
#include "widgets/speedbutton.h"

#include <QAction>
#include <QListWidget>
#include <QTest>

namespace {
// Corner colours, clockwise from the top left.
QList<QRgb> corners(const QImage &image)
{
    // Pixel coordinates count from 0, so the far corners lie one short of the size: at 6 and 4 in
    // a 7 x 5 picture.
    const int r = image.width() - 1;
    const int b = image.height() - 1;
    // In this order a quarter turn to the right moves each entry one place along and brings the
    // last one to the front: red, green, yellow, blue becomes blue, red, green, yellow.
    return {image.pixel(0, 0), image.pixel(r, 0), image.pixel(r, b), image.pixel(0, b)};
}

// qRgb sets the alpha to 255, so these values equal what pixel() returns for an opaque picture and
// can be compared exactly.
const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255),
           yellow = qRgb(255, 255, 0);
} // namespace

// Qt Test runs each private slot as a test; the slot ending in _data fills the table whose rows
// exactTurns fetches. The tests share no members: each makes its own fixture and temporary folder,
// so their order doesn't matter.
class TstRotation : public QObject {
    Q_OBJECT
private slots:
    void exactTurns_data();
    void exactTurns();
    void turnsComeFromTheStoredFile();
    void jpegTurnsFromFullSize();
    void unturnableFilesLeaveTheView();
    void backToTheStoredPicture();
    void alphaBitmapLooksTheSameTurned();
};

// Each size gets three turns, the angles counted clockwise. The odd 7 x 5 has a middle row and
// column, which an even size lacks, so a turn that is off by one shows there.
void TstRotation::exactTurns_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("degrees");
    QTest::addColumn<QSize>("turned");
    QTest::addColumn<QList<QRgb>>("expectedCorners");
    // Source corners: red, green / yellow, blue (top left, top right,
    // bottom right, bottom left).
    for (const QSize size : {QSize(2048, 1536), QSize(7, 5)}) {
        // The size goes into the row's name, as in "7x5 right", so that a failure tells which
        // picture and which turn it was.
        const QByteArray name
            = QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
        // The bottom left corner, blue, comes to the top left, and the sides change places: 7 x 5
        // becomes 5 x 7.
        QTest::newRow(name + " right")
            << size << 90 << size.transposed() << QList<QRgb> {blue, red, green, yellow};
        // A half turn keeps the size and moves the corner list two places along.
        QTest::newRow(name + " half")
            << size << 180 << size << QList<QRgb> {yellow, blue, red, green};
        // A turn to the left is 270 degrees clockwise, three places along the list, so green from
        // the top right comes first.
        QTest::newRow(name + " left")
            << size << 270 << size.transposed() << QList<QRgb> {green, yellow, blue, red};
    }
}

// Corners and size show that the turn went the right way; turning back by the rest of the circle
// then compares all pixels, in the source's format since a turn may return another one.
void TstRotation::exactTurns()
{
    QFETCH(QSize, size);
    QFETCH(int, degrees);
    QFETCH(QSize, turned);
    QFETCH(QList<QRgb>, expectedCorners);

    const QImage source = BrowserFixture::quadrants(size);
    // The source is checked first, as the expected corners hold just for this arrangement.
    QCOMPARE(corners(source), (QList<QRgb> {red, green, yellow, blue}));
    const QImage result = quarterTurn(source, degrees);
    QCOMPARE(result.size(), turned);
    QCOMPARE(corners(result), expectedCorners);
    // Every pixel moved, none blended: turning back gives the source.
    QCOMPARE(quarterTurn(result, 360 - degrees).convertToFormat(source.format()), source);
    // An angle that is no quarter turn gives a null image, not a rounded or blended one.
    QVERIFY(quarterTurn(source, 45).isNull());
}

// The second and later commands start from a view that is already turned. Each must give the turn
// of the file itself, so the expected corners are chosen to differ from those that adding up the
// turns would give.
void TstRotation::turnsComeFromTheStoredFile()
{
    BrowserFixture fixture;
    QTemporaryDir folder;
    BrowserFixture::writeFile(QDir(folder.path()).filePath(QStringLiteral("a.bmp")),
        BrowserFixture::pictureBytes(QSize(64, 48), "bmp"));
    // The view mode goes in here: 0 shows the single photo, without slides.
    TFormPreViews &browser = fixture.open(0);
    BrowserFixture::layOut(browser);
    QVERIFY(browser.DirectoryListBox1->setDirectory(folder.path()));
    TForm1 &form = *fixture.form;

    form.SpeedButton4->click(); // right
    // Kept by value, because the next commands replace the control's picture and this one is
    // compared again.
    const QImage once = browser.Image1->picture().image;
    QCOMPARE(once.size(), QSize(48, 64));
    QCOMPARE(corners(once), (QList<QRgb> {blue, red, green, yellow}));
    // RotatedBitmap holds the same turned picture as the one on show.
    QCOMPARE(browser.RotatedBitmap, once);
    // Fitted like any picture of that size.
    browser.FitPicture(48, 64);
    // FitPicture has just worked out the place for 48 x 64, so the control must already stand
    // where a picture with swapped sides belongs, not where the stored 64 x 48 would.
    QCOMPARE(browser.Image1->geometry(),
        QRect(
            browser.PictureLeft, browser.PictureTop, browser.PictureWidth, browser.PictureHeight));

    // Added up, two right turns would be a half turn, 64 x 48 with yellow at the top left.
    form.Right1->trigger(); // right again: the same, not a half turn
    QCOMPARE(browser.Image1->picture().image, once);
    // Added up, right and then left would cancel out and put red back at the top left; from the
    // file, green is there.
    browser.LeftRotate1->trigger(); // right, then left: the 270 turn
    QCOMPARE(corners(browser.Image1->picture().image), (QList<QRgb> {green, yellow, blue, red}));
    browser.Turn1->trigger();
    QCOMPARE(corners(browser.Image1->picture().image), (QList<QRgb> {yellow, blue, red, green}));
    // From the half turn on show, a further 270 degrees would come to 90 and put blue first. Green
    // first shows that the file was turned.
    form.Left1->trigger();
    QCOMPARE(corners(browser.Image1->picture().image), (QList<QRgb> {green, yellow, blue, red}));
    // None of the turns may bring up a message box.
    QVERIFY(fixture.box->shown().isEmpty());
}

// The view may hold a reduced JPEG, but a turn must read the file again at full size; turning what
// is on show would give 40 x 30 here.
void TstRotation::jpegTurnsFromFullSize()
{
    BrowserFixture fixture;
    QTemporaryDir folder;
    BrowserFixture::writeFile(QDir(folder.path()).filePath(QStringLiteral("a.jpg")),
        BrowserFixture::pictureBytes(QSize(320, 240), "jpg"));
    // With this setting the view shows the 320 x 240 file at an eighth, 40 x 30, as checked below.
    fixture.form->WriteSettingInt(QStringLiteral("compres"), 3);
    TFormPreViews &browser = fixture.open(0);
    QVERIFY(browser.DirectoryListBox1->setDirectory(folder.path()));
    QCOMPARE(browser.Image1->picture().image.size(), QSize(40, 30));
    // The handler picks the turn by the button it is given, so a test can ask for one without a
    // click.
    fixture.form->SpeedButton6Click(fixture.form->SpeedButton5);
    QCOMPARE(browser.Image1->picture().image.size(), QSize(320, 240));
    QCOMPARE(browser.RotatedBitmap.size(), QSize(320, 240));
    // JPEG changes colours slightly, so the channels are tested against a limit instead of an
    // exact yellow.
    QVERIFY(qRed(browser.RotatedBitmap.pixel(5, 5)) > 200); // yellow now top left
    QVERIFY(qGreen(browser.RotatedBitmap.pixel(5, 5)) > 200);
}

// First a good turn fills RotatedBitmap, then three selections that can't be turned must leave the
// picture, its place and that bitmap as they were.
void TstRotation::unturnableFilesLeaveTheView()
{
    BrowserFixture fixture;
    QTemporaryDir folder;
    const QDir dir(folder.path());
    BrowserFixture::touch(dir.filePath(QStringLiteral("a.bmp")));
    BrowserFixture::touch(dir.filePath(QStringLiteral("b.ico")));
    BrowserFixture::touch(dir.filePath(QStringLiteral("c.jpg")));
    TFormPreViews &browser = fixture.open(0);
    QVERIFY(browser.DirectoryListBox1->setDirectory(folder.path()));
    TForm1 &form = *fixture.form;
    form.SpeedButton6Click(form.SpeedButton4);
    const QImage turned = browser.RotatedBitmap;
    // The files from touch are 16 x 12, so the turned one is 12 x 16.
    QCOMPARE(turned.size(), QSize(12, 16));

    // Records the view, asks for a turn and compares. It must be called after the selection has
    // changed, as the new selection may alter the view itself. A failed check returns from the
    // lambda alone, so the text in `why` tells which case it was.
    const auto unchanged = [&](const char *why) {
        const QRect place = browser.Image1->geometry();
        const QImage shown = browser.Image1->picture().image;
        form.SpeedButton6Click(form.SpeedButton6);
        QVERIFY2(browser.Image1->geometry() == place, why);
        QVERIFY2(browser.Image1->picture().image == shown, why);
        QVERIFY2(browser.RotatedBitmap == turned, why);
    };
    browser.ListBox1->setCurrentRow(1);
    unchanged("an icon is never turned");
    // Shown first and deleted afterwards: the view still has the picture, but the turn finds no
    // file to read.
    browser.ListBox1->setCurrentRow(2);
    QFile::remove(dir.filePath(QStringLiteral("c.jpg")));
    unchanged("a file deleted after it was shown");
    browser.ListBox1->setCurrentRow(-1);
    unchanged("no file selected");
    QVERIFY(fixture.box->shown().isEmpty());

    // Without a browser the commands do nothing.
    fixture.closeBrowser();
    // Nothing is compared here; the test passes if both calls return.
    form.SpeedButton6Click(form.SpeedButton4);
    form.InitialClick(nullptr);
}

// There are two ways back to the stored picture: the main window's command leaves the run of
// slides alone, the browser's own starts it again.
void TstRotation::backToTheStoredPicture()
{
    BrowserFixture fixture;
    QTemporaryDir folder;
    for (const char *name : {"a.bmp", "b.bmp"})
        BrowserFixture::touch(QDir(folder.path()).filePath(QString::fromLatin1(name)));
    // Mode 1 shows the slide strip, so there is a run of slides to restart or leave alone.
    TFormPreViews &browser = fixture.open(1);
    BrowserFixture::layOut(browser);
    QVERIFY(browser.DirectoryListBox1->setDirectory(folder.path()));
    TForm1 &form = *fixture.form;

    form.SpeedButton4->click();
    QCOMPARE(browser.Image1->picture().image.size(), QSize(12, 16));
    // Cleared by hand, so that a command that restarts the strip is seen by the flag going up
    // again.
    browser.SlideBuildActive = false;
    form.Initial->trigger(); // back, leaving the strip alone
    QCOMPARE(browser.Image1->picture().image.size(), QSize(16, 12));
    QVERIFY(!browser.SlideBuildActive);

    form.SpeedButton4->click();
    browser.InitialPlace->trigger(); // back, and the strip restarts
    QCOMPARE(browser.Image1->picture().image.size(), QSize(16, 12));
    QVERIFY(browser.SlideBuildActive);
    // The new run begins at the selected file, a.bmp in row 0.
    QCOMPARE(browser.BuildFileIndex, 0);
}

void TstRotation::alphaBitmapLooksTheSameTurned()
{
    BrowserFixture fixture;
    QTemporaryDir folder;
    BrowserFixture::writeFile(QDir(folder.path()).filePath(QStringLiteral("a.bmp")),
        BrowserFixture::alphaBitmapBytes(QSize(8, 6), qRgba(255, 0, 0, 128)));
    TFormPreViews &browser = fixture.open(0);
    BrowserFixture::layOut(browser);
    QVERIFY(browser.DirectoryListBox1->setDirectory(folder.path()));
    // Reads what the control paints, not its image, so any blending with the background would show
    // in the colour.
    const auto look = [&browser] {
        const QImage drawn = browser.Image1->grab().toImage();
        return drawn.pixel(drawn.width() / 2, drawn.height() / 2);
    };
    const QRgb unturned = look();
    QCOMPARE(browser.Image1->picture().image.size(), QSize(8, 6));

    // A half turn keeps the 8 x 6 size, so the middle pixel stays inside the picture and both
    // looks can be compared.
    fixture.form->SpeedButton6Click(fixture.form->SpeedButton5); // half turn
    QVERIFY(browser.RotatedBitmap == browser.Image1->picture().image);
    QCOMPARE(look(), unturned);
    // As stored, the way it is saved and copied.
    QCOMPARE(unturned, qRgb(255, 0, 0));
}

// Makes main() with an application object. The moc output is included after it because the
// Q_OBJECT class is declared in a .cpp file, not in a header.
QTEST_MAIN(TstRotation)
#include "tst_rotation.moc"
