// Showing the current file: fitting, JPEG scales, the actual-size view,
// errors by kind, icons and panning.
#include "browser/readahead.h"
#include "fuzz/hostilefiles.h"
#include "support/browserfixture.h"
#include "support/jpegfiles.h"
#include "widgets/colorpanel.h"
#include "widgets/filterbox.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"
#include "widgets/speedbutton.h"
#include "widgets/statuspanels.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace {
// Gathers the four fields that FitPicture sets into one rectangle, so that a failed comparison
// prints the whole result at once. It reads the browser's fields, not the geometry of Image1, and
// so can be used without any picture on show.
QRect fitted(const TFormPreViews &browser)
{
    return QRect(
        browser.PictureLeft, browser.PictureTop, browser.PictureWidth, browser.PictureHeight);
}

// Makes the named row current, and the browser shows its file in answer to that change. Qt signals
// only a real change of the current item, so selecting the row that is already current displays
// nothing anew; the tests therefore go through another name first. A failed check leaves only this
// helper, and the calling test goes on.
void select(TFormPreViews &browser, const QString &name)
{
    const auto found = browser.ListBox1->findItems(name, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    browser.ListBox1->setCurrentItem(found.first()); // as the user's click
}

// Builds the full text of the message box for a file that cannot be read. The texts are compared
// whole, so path must be the absolute path as the browser spells it, and kind the exact wording
// for the type: "bmp", "jpg(jpeg)" or "ico".
QString message(const QString &path, const char *kind)
{
    return QStringLiteral("Файл ") + path + QStringLiteral(" не является файлом ")
        + QString::fromLatin1(kind)
        + QStringLiteral(" или файл отсутствует\n на диске. Удалите файл если он присутствует "
                         "на диске!");
}

} // namespace

// Each test writes its files into a fresh temporary folder, opens the browser on it with
// openFolder, drives list, menus or handlers, and then compares the picture, its rectangle, the
// buttons and the recorded message boxes. Files have to be written before openFolder, because the
// list is filled when the directory is set. The names are chosen by letter, so that the row shown
// first is known.
class TstDisplay : public QObject {
    Q_OBJECT
private slots:
    void init();
    // Destroys the forms while the folder with their files still exists; the folder itself goes
    // when the next init replaces it.
    void cleanup() { fixture.reset(); }

    void fileKind_data();
    void fileKind();
    void fitPicture_data();
    void fitPicture();
    void jpegScales();
    void scaleCommandStoresAndMarks();
    void errorsByKind();
    void damagedFilesNeverCrash();
    void claimsBeyondTheLimitsAreRefusedAtEveryScale();
    void icons();
    void iconWithSeveralImages_data();
    void iconWithSeveralImages();
    void panning();
    void clickOnTheSelectedName();
    void listItemHeights();
    void readingShowsTheBusyCursor();
    void emptyListEmptiesTheView_data();
    void emptyListEmptiesTheView();
    void resizedMainWindowKeepsCommands_data();
    void resizedMainWindowKeepsCommands();
    void aPictureShownAgainIsDecodedOnlyWhenItChanged();
    void thePanoramaNeedsOnlyTheHeaderOfTheFileBehindIt();
    void stepButtonsComeBackAfterAnUnreadableFile_data();
    void stepButtonsComeBackAfterAnUnreadableFile();
    void aPhotoCutShortIsShownAndSaidSo_data();
    void aPhotoCutShortIsShownAndSaidSo();

private:
    // Absolute path of a file in the test's folder, the same form in which the error messages name
    // it.
    QString path(const QString &name) const { return QDir(folder->path()).filePath(name); }
    void openFolder(int mode = 0);

    // Owns the main form and the recorder of message boxes, so a new one for each test starts with
    // no boxes shown and no state left over.
    std::unique_ptr<BrowserFixture> fixture;
    std::unique_ptr<QTemporaryDir> folder;
    // Not owned: it refers to the browser that the fixture opened. It is set only by openFolder
    // and is stale once cleanup has reset the fixture, so no test may use it before its own
    // openFolder call.
    TFormPreViews *browser = nullptr;
};

// Runs before each test function and again before each of its data rows, so rows cannot see each
// other's files or forms.
void TstDisplay::init()
{
    fixture = std::make_unique<BrowserFixture>();
    folder = std::make_unique<QTemporaryDir>();
}

// Opens the browser in the given mode and shows the test's folder. The layout comes before the
// directory: setting the directory already displays the first file, and the rectangles the tests
// expect hold only for the size that layOut gives.
void TstDisplay::openFolder(int mode)
{
    browser = &fixture->open(mode);
    BrowserFixture::layOut(*browser);
    QVERIFY(browser->DirectoryListBox1->setDirectory(folder->path()));
}

// The kind is the upper-cased text after the last dot, so "a.bmp.jpg" is a JPG. A name without a
// dot has an empty kind, not the whole name.
void TstDisplay::fileKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::newRow("mixed case") << QStringLiteral("PHOTO.Jpeg") << QStringLiteral("JPEG");
    QTest::newRow("last dot counts") << QStringLiteral("a.bmp.jpg") << QStringLiteral("JPG");
    QTest::newRow("no dot") << QStringLiteral("README") << QString();
    QTest::newRow("icon") << QStringLiteral("favicon.ico") << QStringLiteral("ICO");
}

void TstDisplay::fileKind()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    // Judged alike under every locale: a Turkish upper case would make "İCO".
    for (const QLocale &locale : {QLocale(QLocale::English), QLocale(QLocale::Turkish)}) {
        // The default locale is global to the process, so it is put back after the loop for the
        // tests that follow.
        QLocale::setDefault(locale);
        QCOMPARE(TFormPreViews::FileKind(name), kind);
    }
    QLocale::setDefault(QLocale::system());
}

// The expected numbers belong to a room 700 wide and 616 high in photo mode, and 528 high above
// the strip. A picture that fits keeps its size and is centred: 200 high gives a top of (616 -
// 200) / 2 = 208, or (528 - 200) / 2 = 164 with slides.
void TstDisplay::fitPicture_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("expected");

    QTest::newRow("fits: centred") << 0 << QSize(300, 200) << QRect(460, 208, 300, 200);
    // Equality still counts as fitting: 700 by 616 is neither shrunk nor given a margin, while one
    // pixel more in height in the next row brings the reduction with its margins.
    QTest::newRow("fits the room exactly") << 0 << QSize(700, 616) << QRect(260, 0, 700, 616);
    QTest::newRow("as wide as the room, higher: only too high")
        << 0 << QSize(700, 617) << QRect(263, 2, 694, 612);
    // Only the height exceeds the room, so the height becomes 612 and the width follows: 700 * 612
    // / 2000 = 214.
    QTest::newRow("only too high") << 0 << QSize(700, 2000) << QRect(503, 2, 214, 612);
    QTest::newRow("as high as the room, wider: only too wide")
        << 0 << QSize(1400, 616) << QRect(261, 154, 696, 307);
    // Both sides are too large here, and the side that exceeds the room by the greater factor
    // decides. 2000 / 616 is more than 1000 / 700, so the height becomes 614 and the width 1000 *
    // 614 / 2000 = 307.
    QTest::newRow("too large, height limits") << 0 << QSize(1000, 2000) << QRect(456, 1, 307, 614);
    // When the width decides it becomes 696, but the expected heights follow a factor taken from
    // 698: 1000 * 698 / 2000 = 349, not 348. The camera photo agrees, with 4000 * 698 / 6000 =
    // 465. A change that makes the two consistent would break these rows.
    QTest::newRow("too large, width limits") << 0 << QSize(2000, 1000) << QRect(261, 133, 696, 349);
    // Both sides are exactly twice the room, and the width branch is taken: 696 wide and 1232 *
    // 698 / 1400 = 614 high.
    QTest::newRow("tie dw == dh: width") << 0 << QSize(1400, 1232) << QRect(261, 1, 696, 614);
    QTest::newRow("camera photo") << 0 << QSize(6000, 4000) << QRect(261, 75, 696, 465);
    QTest::newRow("upright camera photo") << 0 << QSize(4000, 6000) << QRect(405, 1, 409, 614);
    QTest::newRow("slides: fits above the strip")
        << 1 << QSize(300, 200) << QRect(460, 164, 300, 200);
    QTest::newRow("slides: only too high") << 1 << QSize(700, 2000) << QRect(518, 2, 183, 524);
    QTest::newRow("slides: height limits") << 1 << QSize(1000, 2000) << QRect(478, 1, 263, 526);
    // The same picture as in the photo tie, but the lower room makes the height decide: 526 high
    // and 1400 * 526 / 1232 = 597 wide.
    QTest::newRow("slides: tie") << 1 << QSize(1400, 1232) << QRect(311, 1, 597, 526);
    // A side of zero gives no ratio to fit by, so the call must leave all four fields at the
    // marker values set before it.
    QTest::newRow("width 0 leaves it") << 0 << QSize(0, 200) << QRect(-7, -7, 7, 7);
    QTest::newRow("height 0 leaves it") << 0 << QSize(300, 0) << QRect(-7, -7, 7, 7);
}

void TstDisplay::fitPicture()
{
    QFETCH(int, mode);
    QFETCH(QSize, picture);
    QFETCH(QRect, expected);

    openFolder(mode);
    // The strip's height takes part in the slides rows, so its size is fixed first and the window
    // laid out again before anything is measured.
    browser->SlideSize = 2;
    BrowserFixture::layOut(*browser);
    // Marker values that no real fit produces. They show whether FitPicture wrote the fields or
    // left them alone.
    browser->PictureLeft = browser->PictureTop = -7;
    browser->PictureWidth = browser->PictureHeight = 7;
    browser->FitPicture(picture.width(), picture.height());
    QCOMPARE(fitted(*browser), expected);
}

// The scale is a power of two by which the JPEG is decoded smaller: 1600 by 1200 gives 800 by 600
// at 1 and 200 by 150 at 3. The fitted rectangle is worked out from the full size, so it has to
// stay the same at every scale.
void TstDisplay::jpegScales()
{
    BrowserFixture::writeFile(
        path(QStringLiteral("big.jpg")), BrowserFixture::pictureBytes(QSize(1600, 1200), "jpg"));
    openFolder();
    const QRect fullRect = browser->Image1->geometry();
    QCOMPARE(fullRect, QRect(261, 46, 696, 523));
    QCOMPARE(browser->Image1->picture().image.size(), QSize(1600, 1200));
    QCOMPARE(browser->Image1->picture().kind, Picture::Kind::Jpeg);

    // Same rectangle at an eighth, more coarsely; a stored scale out of
    // range decodes at an eighth too.
    for (int scale : {3, 7, -1}) {
        browser->JpegScale = scale;
        browser->Redisplay();
        QCOMPARE(browser->Image1->geometry(), fullRect);
        QCOMPARE(browser->Image1->picture().image.size(), QSize(200, 150));
    }
    browser->JpegScale = 1;
    browser->Redisplay();
    QCOMPARE(browser->Image1->picture().image.size(), QSize(800, 600));

    // The actual-size view shows the decoded size, at the navigator's edge.
    browser->JpegScale = 3;
    browser->Redisplay();
    // Actual size means the size of the decoded image, so the JPEG scale shows here as a smaller
    // picture. The command disables itself while the view is on, which the test uses as the sign
    // of the view.
    browser->Nature1->trigger();
    QVERIFY(!browser->Nature1->isEnabled());
    QCOMPARE(browser->Image1->geometry(), QRect(browser->Panel1->width(), 1, 200, 150));
    QVERIFY(!fixture->form->SpeedButton4->isEnabled());
    QVERIFY(fixture->form->SpeedButton1->isEnabled());
    // Another file keeps the view, at the fitted rectangle's corner.
    browser->ListBox1Click(nullptr);
    QCOMPARE(browser->Image1->geometry(), QRect(261, 46, 200, 150));
    // A mode command leads back to the fitted view.
    fixture->form->SpeedButton1Click(nullptr);
    QVERIFY(browser->Nature1->isEnabled());
    QVERIFY(browser->Image1->Stretch);
    QCOMPARE(browser->Image1->geometry(), fullRect);
    QVERIFY(fixture->box->shown().isEmpty());
}

// The scale can be chosen from the browser's own menu and from the main form's. Both sets of check
// marks must agree after either, but only the browser's command writes the setting.
void TstDisplay::scaleCommandStoresAndMarks()
{
    BrowserFixture::touch(path(QStringLiteral("a.jpg")));
    openFolder();
    browser->QuarterSize1->trigger();
    QCOMPARE(browser->JpegScale, 2);
    QCOMPARE(fixture->form->ReadSettingInt(QStringLiteral("compres")), 2);
    // A quarter of the 16 by 12 picture that touch writes: the command redisplays at once instead
    // of waiting for the next file.
    QCOMPARE(browser->Image1->picture().image.size(), QSize(4, 3));
    TForm1 &form = *fixture->form;
    // Two runs of the same four scales in the same order, main form first and browser second. That
    // is what lets i % 4 stand for the scale in the checks below, so an item added to one run must
    // keep this pattern.
    const QList<QAction *> marks {form.FullSize1, form.HalfSize1, form.QuarterSize1,
        form.EighthSize11, browser->FullSize1, browser->HalfSize1, browser->QuarterSize1,
        browser->EighthSize1};
    for (int i = 0; i < marks.size(); ++i)
        QCOMPARE(marks[i]->isChecked(), i % 4 == 2);

    // The main menu's items redisplay and mark, but do not store.
    form.HalfSize1->trigger();
    QCOMPARE(browser->JpegScale, 1);
    QCOMPARE(form.ReadSettingInt(QStringLiteral("compres")), 2);
    for (int i = 0; i < marks.size(); ++i)
        QCOMPARE(marks[i]->isChecked(), i % 4 == 1);
}

void TstDisplay::errorsByKind()
{
    // The content is a valid JPEG under a bitmap's name. It is refused as a "bmp", so the
    // extension picks the reader and the content does not override it.
    BrowserFixture::writeFile(
        path(QStringLiteral("a_jpeg.bmp")), BrowserFixture::pictureBytes(QSize(16, 12), "jpg"));
    BrowserFixture::writeFile(path(QStringLiteral("b_text.jpg")), "just some words");
    BrowserFixture::writeFile(path(QStringLiteral("c_text.ico")), "just some words");
    BrowserFixture::writeFile(
        path(QStringLiteral("d_good.jpg")), BrowserFixture::pictureBytes(QSize(40, 30), "jpg"));
    BrowserFixture::writeFile(
        path(QStringLiteral("e_gone.jpg")), BrowserFixture::pictureBytes(QSize(16, 12), "jpg"));
    BrowserFixture::writeFile(
        path(QStringLiteral("f_damaged.jpg")), BrowserFixture::undecodableJpeg());
    openFolder();
    // Opening the folder has already displayed a_jpeg.bmp, the first name, and reported it. That
    // box is dropped so that the list below holds only what the selections cause.
    fixture->box->clear();

    // Selects a name and returns the size of the image then held, which is empty when the file was
    // refused.
    const auto shows = [this](const QString &name) {
        select(*browser, name);
        return browser->Image1->picture().image.size();
    };
    QCOMPARE(shows(QStringLiteral("d_good.jpg")), QSize(40, 30));
    // Kept to show later that a refused file, which shrinks the picture control to nothing, does
    // not spoil the fit of the next good one.
    const QRect goodRect = browser->Image1->geometry();
    // Disabled by hand, so that the test can tell an error that leaves the step buttons alone from
    // the icon's error, which enables them.
    fixture->form->SpeedButton7->setEnabled(false);

    shows(QStringLiteral("a_jpeg.bmp"));
    shows(QStringLiteral("b_text.jpg"));
    // Removed only after the folder was listed, so the name is still there to select and the
    // missing file is met when it is read.
    QFile::remove(path(QStringLiteral("e_gone.jpg")));
    shows(QStringLiteral("e_gone.jpg"));
    QCOMPARE(fixture->box->texts(QStringLiteral("box")),
        (QStringList {message(path(QStringLiteral("a_jpeg.bmp")), "bmp"),
            message(path(QStringLiteral("b_text.jpg")), "jpg(jpeg)"),
            message(path(QStringLiteral("e_gone.jpg")), "jpg(jpeg)")}));
    for (const auto &shown : fixture->box->shown())
        QCOMPARE(shown.caption, QStringLiteral("Ошибка"));
    // The previous picture does not stay to pass for the file; the step
    // buttons stay as they were.
    QVERIFY(browser->Image1->picture().isEmpty());
    QCOMPARE(browser->Image1->geometry().size(), QSize(0, 0));
    QVERIFY(!fixture->form->SpeedButton7->isEnabled());

    // Damaged data behind a good header is a file that cannot be read too.
    QCOMPARE(shows(QStringLiteral("d_good.jpg")), QSize(40, 30));
    QCOMPARE(browser->Image1->geometry(), goodRect);
    fixture->box->clear();
    QCOMPARE(shows(QStringLiteral("f_damaged.jpg")), QSize(0, 0));
    QCOMPARE(fixture->box->texts(QStringLiteral("box")),
        QStringList {message(path(QStringLiteral("f_damaged.jpg")), "jpg(jpeg)")});

    // An icon that cannot be read is reported and frees the step buttons.
    fixture->box->clear();
    shows(QStringLiteral("c_text.ico"));
    QCOMPARE(fixture->box->texts(QStringLiteral("box")),
        QStringList {message(path(QStringLiteral("c_text.ico")), "ico")});
    QVERIFY(fixture->form->SpeedButton7->isEnabled());
    QVERIFY(browser->Image1->picture().isEmpty());
}

// Writes five damaged or odd variants for each of three formats, 15 files in all, and walks
// through them in two modes. Nothing is asserted about the pictures; getting to the end is the
// test.
void TstDisplay::damagedFilesNeverCrash()
{
    const QByteArray jpeg = BrowserFixture::pictureBytes(QSize(64, 48), "jpg");
    const QByteArray bmp = BrowserFixture::pictureBytes(QSize(64, 48), "bmp");
    const QByteArray ico = BrowserFixture::pictureBytes(QSize(32, 32), "ico");
    int n = 0;
    for (const auto &[good, extension] : {std::pair {jpeg, "jpg"}, {bmp, "bmp"}, {ico, "ico"}}) {
        QByteArray garbage = good;
        // Spoils every seventh byte from a third of the way in. The headers at the front are
        // mostly left whole, so that the reader gets as far as the data.
        for (qsizetype i = good.size() / 3; i < good.size(); i += 7)
            garbage[i] = char(i * 31);
        // Headers that claim an enormous picture.
        QByteArray hugeHeader = good;
        // In a bitmap file the width and the height are two four-byte little-endian numbers that
        // start at offset 18, so these eight bytes set both to the largest positive value,
        // 2147483647.
        if (qstrcmp(extension, "bmp") == 0)
            hugeHeader.replace(18, 8, QByteArray::fromHex("ffffff7fffffff7f"));
        if (qstrcmp(extension, "jpg") == 0) {
            const qsizetype frame = hugeHeader.indexOf("\xff\xc0");
            // After the two marker bytes come two of length and one of precision, so height and
            // width start five bytes in, two bytes each, high byte first: 0xffdc is 65500.
            hugeHeader.replace(frame + 5, 4, QByteArray::fromHex("ffdcffdc"));
        }
        // Half a file, a file cut within its first bytes, spoiled data, the huge claim and a
        // single byte. For the icon no header is rewritten above, so its fourth file is simply the
        // good one.
        for (const QByteArray &damaged :
            {good.left(good.size() / 2), good.left(20), garbage, hugeHeader, QByteArray(1, '\xff')})
            BrowserFixture::writeFile(
                path(QStringLiteral("%1.%2").arg(n++).arg(extension)), damaged);
    }
    fixture->box->boxAnswers.clear();
    openFolder();
    for (int mode : {0, 2}) {
        fixture->open(mode);
        for (int row = 0; row < browser->ListBox1->count(); ++row)
            browser->ListBox1->setCurrentRow(row);
    }
    // The browser still answers and still lists every file: those that cannot be read are
    // reported, not taken off the list.
    QVERIFY(browser->ListBox1->count() == n);
}

// Headers claiming far more than their files hold are refused like damaged
// files, before anything is allocated for them, or once the decoder finds
// its own memory would not suffice: with the message of their kind. So is a
// file of more scans than an encoder writes, each a pass over the picture.
void TstDisplay::claimsBeyondTheLimitsAreRefusedAtEveryScale()
{
    BrowserFixture::writeFile(
        path(QStringLiteral("a_good.jpg")), BrowserFixture::pictureBytes(QSize(64, 48), "jpg"));
    BrowserFixture::writeFile(
        path(QStringLiteral("b_huge.jpg")), hostile::baselineJpeg(QSize(65500, 65500)));
    BrowserFixture::writeFile(
        path(QStringLiteral("c_huge.bmp")), hostile::bitmapClaim(QSize(16384, 16383), 32, 64));
    BrowserFixture::writeFile(path(QStringLiteral("d_deep.jpg")),
        hostile::progressiveJpeg(QSize(16384, 16384), hostile::Sampling::Full));
    BrowserFixture::writeFile(path(QStringLiteral("e_scans.jpg")),
        hostile::scansRepeated(multiScanJpeg(detailedPicture(QSize(64, 48))), 3000));
    openFolder();

    // Every scale is tried, because a limit judged on the reduced size could let a file pass at an
    // eighth that is refused at full size.
    for (const int scale : {0, 1, 2, 3}) {
        browser->JpegScale = scale;
        // From the second round on this moves away from e_scans.jpg, so the good file is decoded
        // at the new scale: at 3 it is 64 >> 3 by 48 >> 3, or 8 by 6. It also puts a picture in
        // place for the refused files to clear.
        select(*browser, QStringLiteral("a_good.jpg"));
        const QSize shown = browser->Image1->picture().image.size();
        QCOMPARE(shown, QSize(64 >> scale, 48 >> scale));
        fixture->box->clear();

        for (const char *name : {"b_huge.jpg", "c_huge.bmp", "d_deep.jpg", "e_scans.jpg"}) {
            select(*browser, QString::fromLatin1(name));
            QVERIFY(browser->Image1->picture().isEmpty());
        }
        // Exactly one message per file and in the order of selection; a second box for the same
        // file would fail here too.
        QCOMPARE(fixture->box->texts(QStringLiteral("box")),
            (QStringList {message(path(QStringLiteral("b_huge.jpg")), "jpg(jpeg)"),
                message(path(QStringLiteral("c_huge.bmp")), "bmp"),
                message(path(QStringLiteral("d_deep.jpg")), "jpg(jpeg)"),
                message(path(QStringLiteral("e_scans.jpg")), "jpg(jpeg)")}));
    }
}

// An icon is shown unstretched in a box of 100 by 100, and the commands that turn or copy a
// picture are off while it is on show.
void TstDisplay::icons()
{
    BrowserFixture::touch(path(QStringLiteral("a.ico")));
    BrowserFixture::touch(path(QStringLiteral("b.jpg")));
    BrowserFixture::touch(path(QStringLiteral("c.bmp")));
    openFolder(0);
    TForm1 &form = *fixture->form;
    // Collects the states of the nine commands in a fixed order, so a single comparison covers
    // them all. The lists allOff and allOn have to be as long as this one.
    const auto turnCommands = [&] {
        return QList<bool> {form.SpeedButton4->isEnabled(), form.SpeedButton5->isEnabled(),
            form.SpeedButton6->isEnabled(), form.SpeedButton13->isEnabled(),
            browser->CopyClip1->isEnabled(), browser->LeftRotate1->isEnabled(),
            browser->RightRotate1->isEnabled(), browser->Turn1->isEnabled(),
            browser->InitialPlace->isEnabled()};
    };
    const QList<bool> allOff(9, false);
    const QList<bool> allOn(9, true);

    // Photo mode: the hidden strip's height is taken off.
    QCOMPARE(browser->ListBox1->currentRow(), 0);
    const int e = 1 + browser->Panel1->width();
    const int strip = browser->Panel2->height();
    // The box is centred by its middle, half of its 100 pixels taken off each way, between the
    // navigator's edge e and 963. The strip is not visible in this mode, yet its height still
    // shortens the room.
    QCOMPARE(browser->Image1->geometry(),
        QRect(e + (963 - e) / 2 - 50, (616 - strip) / 2 - 50, 100, 100));
    QCOMPARE(browser->Image1->picture().kind, Picture::Kind::Icon);
    // The 16 by 16 icon stands at the box's top left corner in its own size; the box is not filled
    // by it.
    QCOMPARE(browser->Image1->pictureRect(), QRect(0, 0, 16, 16));
    QCOMPARE(turnCommands(), allOff);

    select(*browser, QStringLiteral("b.jpg"));
    QCOMPARE(turnCommands(), allOn);
    // Back to the icon between the two other kinds, so that the bitmap has to turn the commands on
    // by itself rather than find them on after the JPEG.
    select(*browser, QStringLiteral("a.ico"));
    QCOMPARE(turnCommands(), allOff);
    select(*browser, QStringLiteral("c.bmp"));
    QCOMPARE(turnCommands(), allOn);

    // Slides mode: centred on the whole height.
    fixture->open(1);
    BrowserFixture::layOut(*browser);
    select(*browser, QStringLiteral("a.ico"));
    QCOMPARE(browser->Image1->geometry(), QRect(e + (963 - e) / 2 - 50, 616 / 2 - 50, 100, 100));
}

// An icon file may hold several sizes. The choice is the largest that fits the box of 100 and,
// when none does, the smallest. In the first row 48 is neither first nor last, so picking by
// position would fail.
void TstDisplay::iconWithSeveralImages_data()
{
    QTest::addColumn<QList<QSize>>("images");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("the largest that fits the box")
        << QList<QSize> {{256, 256}, {16, 16}, {48, 48}, {32, 32}} << QSize(48, 48);
    QTest::newRow("one exactly the box")
        << QList<QSize> {{128, 128}, {100, 100}} << QSize(100, 100);
    QTest::newRow("none fits: the smallest")
        << QList<QSize> {{256, 256}, {128, 128}} << QSize(128, 128);
    QTest::newRow("one image") << QList<QSize> {{256, 256}} << QSize(256, 256);
}

// Whatever image is chosen, the control keeps its 100 by 100; only the picture in it differs, up
// to 256 by 256 in the last row.
void TstDisplay::iconWithSeveralImages()
{
    QFETCH(QList<QSize>, images);
    QFETCH(QSize, shown);
    BrowserFixture::writeFile(path(QStringLiteral("a.ico")), BrowserFixture::iconBytes(images));
    openFolder(0);
    QCOMPARE(browser->Image1->size(), QSize(100, 100));
    QCOMPARE(browser->Image1->picture().kind, Picture::Kind::Icon);
    QCOMPARE(browser->Image1->picture().image.size(), shown);
    QVERIFY(fixture->box->shown().isEmpty());
}

// The picture follows a left drag in coarse steps: it moves only when the pointer is more than 50
// pixels away on one axis from where the last step left it, and then it takes over both axes.
void TstDisplay::panning()
{
    BrowserFixture::writeFile(
        path(QStringLiteral("a.jpg")), BrowserFixture::pictureBytes(QSize(300, 200), "jpg"));
    openFolder();
    const QPoint home = browser->Image1->pos();
    // The handlers get the pointer relative to the picture where it stands.
    const auto moveTo = [this](QPoint inPanel, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        // Mouse positions are relative to the control, which itself moves during the drag. Taking
        // off its present position lets the test speak of fixed points in the panel.
        const QPoint at = inPanel - browser->Image1->pos();
        browser->Image1MouseMove(keys, at.x(), at.y());
    };

    browser->Image1MouseDown(Qt::RightButton, Qt::NoModifier, 10, 10);
    QVERIFY(!browser->Panning);
    // The left button alone: Alt and a drag belong to many window managers.
    browser->Image1MouseDown(Qt::LeftButton, Qt::NoModifier, 10, 10);
    QVERIFY(browser->Panning);
    const QPoint pressed = home + QPoint(10, 10);

    moveTo(pressed + QPoint(50, 50)); // 50 and 50: nothing
    QCOMPARE(browser->Image1->pos(), home);
    moveTo(pressed + QPoint(51, 2)); // 51 right, 2 down
    QCOMPARE(browser->Image1->pos(), home + QPoint(51, 2));
    // Measured where the picture does not move: a little back is no step.
    moveTo(pressed + QPoint(45, 2));
    QCOMPARE(browser->Image1->pos(), home + QPoint(51, 2));
    moveTo(pressed + QPoint(-1, 2));
    QCOMPARE(browser->Image1->pos(), home + QPoint(-1, 2));
    // Alt held or not, the same.
    moveTo(pressed + QPoint(-1, 80), Qt::AltModifier);
    QCOMPARE(browser->Image1->pos(), home + QPoint(-1, 80));

    browser->Image1MouseUp(Qt::LeftButton);
    QVERIFY(!browser->Panning);
    // Far beyond the threshold, but the button is up, so the picture stays where the drag left it.
    moveTo(pressed + QPoint(300, 300));
    QCOMPARE(browser->Image1->pos(), home + QPoint(-1, 80));

    // The next display puts the picture back.
    browser->ListBox1Click(nullptr);
    QCOMPARE(browser->Image1->pos(), home);
    // The real widget: a plain left drag moves the picture.
    QTest::mousePress(browser->Image1, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(browser->Panning);
    // 60 pixels to the right of the press at 5, 5, which is past the threshold, so one move event
    // is enough.
    QTest::mouseMove(browser->Image1, QPoint(65, 5));
    QCOMPARE(browser->Image1->pos(), home + QPoint(60, 0));
    QTest::mouseRelease(browser->Image1, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(!browser->Panning);
}

// Clicking the row that is already current changes no selection, so the list sends no change
// signal; the browser has to act on the click itself.
void TstDisplay::clickOnTheSelectedName()
{
    BrowserFixture::touch(path(QStringLiteral("a.bmp")));
    BrowserFixture::touch(path(QStringLiteral("b.bmp")));
    fixture->form->show();
    // Real mouse events are sent to the list's viewport, and the rectangles of the rows are only
    // dependable once the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(fixture->form.get()));
    openFolder(1);
    QListWidget *list = browser->ListBox1;
    QCOMPARE(list->currentRow(), 0);
    const auto clickRow = [list](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
            list->visualItemRect(list->item(row)).center());
    };

    // After a turn, a click on the selected name brings back the stored
    // picture...
    fixture->form->SpeedButton4->click();
    // The turn swaps the sides of the 16 by 12 picture, which makes it plain from the size alone
    // whether the stored file was read again.
    QCOMPARE(browser->Image1->picture().image.size(), QSize(12, 16));
    clickRow(0);
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(browser->Image1->picture().image.size(), QSize(16, 12));
    // ...and in the strip restarts the slides.
    browser->SlideBuildActive = false;
    clickRow(0);
    QVERIFY(browser->SlideBuildActive);
    QCOMPARE(browser->BuildFileIndex, 0);

    // A click on another name shows that file, once.
    fixture->form->SpeedButton4->click();
    browser->SlideBuildActive = false;
    clickRow(1);
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(browser->Image1->picture().image.size(), QSize(16, 12));
    QVERIFY(browser->SlideBuildActive);
    QVERIFY(fixture->box->shown().isEmpty());
}

// A row must be exactly 18 pixels high in both lists, with a face of at least 14 pixels that still
// fits into it, whatever font the system would choose.
void TstDisplay::listItemHeights()
{
    BrowserFixture::touch(path(QStringLiteral("a.bmp")));
    openFolder();
    QVERIFY(browser->DirectoryListBox1->count() > 1);
    for (const QListWidget *list : std::initializer_list<const QListWidget *> {
             browser->ListBox1, browser->DirectoryListBox1}) {
        QCOMPARE(list->visualItemRect(list->item(0)).height(), 18);
        // Letters are not cut: the face fits the row.
        QVERIFY(QFontMetrics(list->font()).height() <= 18);
        QVERIFY(list->font().pixelSize() >= 14);
    }
}

void TstDisplay::readingShowsTheBusyCursor()
{
    BrowserFixture::writeFile(path(QStringLiteral("a.jpg")), "not a picture");
    openFolder();
    // Asked while the file was being read: the busy cursor was on, and the
    // real dialogs show the ordinary pointer over their boxes.
    QCOMPARE(fixture->box->texts(QStringLiteral("box")).size(), 1);
    // The recorder notes the cursor at the moment of the box. Afterwards no override may be left,
    // or the pointer would stay busy after the error.
    QVERIFY(fixture->box->shown().constLast().busy);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TstDisplay::emptyListEmptiesTheView_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("how");
    for (const int mode : {0, 1}) {
        const QByteArray name = mode == 0 ? "photo, " : "slides, ";
        QTest::newRow(name + "only photo deleted") << mode << QStringLiteral("deleted");
        QTest::newRow(name + "filter admits none") << mode << QStringLiteral("filter");
        QTest::newRow(name + "folder without pictures") << mode << QStringLiteral("folder");
    }
}

// First brings the view into a state with something to lose, a turned picture and a filled status
// panel, then empties the list in one of three ways and checks that all of it is gone and stays
// gone.
void TstDisplay::emptyListEmptiesTheView()
{
    QFETCH(int, mode);
    QFETCH(QString, how);
    BrowserFixture::writeFile(
        path(QStringLiteral("a.jpg")), BrowserFixture::pictureBytes(QSize(320, 240), "jpg"));
    openFolder(mode);
    // Lets the strip finish, so that slides still being built do not change the state under the
    // checks.
    while (browser->SlideBuildActive)
        fixture->tick();
    fixture->form->Left1Click(nullptr);
    QVERIFY(browser->ShowFileInfo(0));
    TForm1 &form = *fixture->form;
    const QList<QObject *> needPicture {form.SpeedButton4, form.SpeedButton5, form.SpeedButton6,
        form.SpeedButton13, form.Initial, form.Turn, form.Left1, form.Right1, form.Save1,
        form.Save2, form.Delete1, form.CopyClipBoard2, browser->Save1, browser->Save2,
        browser->Delete1, browser->CopyClip1, browser->LeftRotate1, browser->RightRotate1,
        browser->Turn1, browser->InitialPlace};
    // Returns the labels of the commands that are still enabled, not a count, so that a failure
    // names the ones left on. The list mixes menu actions and buttons, hence the two casts.
    const auto enabledOnes = [&] {
        QStringList names;
        for (QObject *command : needPicture) {
            if (auto *item = qobject_cast<QAction *>(command); item && item->isEnabled())
                names << item->text();
            if (auto *button = qobject_cast<QWidget *>(command); button && button->isEnabled())
                names << button->toolTip();
        }
        return names;
    };
    // All of them must be on at first; otherwise finding them off later would prove nothing.
    QCOMPARE(enabledOnes().size(), needPicture.size());

    // Declared outside the branches, because the directory is deleted with the object and has to
    // exist while the browser still shows it.
    QTemporaryDir empty;
    if (how == u"deleted") {
        QVERIFY(QFile::remove(path(QStringLiteral("a.jpg"))));
        browser->DirectoryListBox1Change(nullptr); // as the delete command does
    } else if (how == u"filter") {
        browser->FilterComboBox1->setCurrentIndex(3);
        browser->FilterComboBox1Change(browser->FilterComboBox1);
    } else {
        QVERIFY(browser->DirectoryListBox1->setDirectory(empty.path()));
    }
    QCOMPARE(browser->ListBox1->count(), 0);
    QVERIFY(browser->Image1->picture().isEmpty());
    QCOMPARE(fitted(*browser), QRect());
    QVERIFY(browser->RotatedBitmap.isNull());
    QCOMPARE(form.StatusBar1->panelText(1), QString());
    QCOMPARE(enabledOnes(), QStringList());
    for (const PictureControl *slide : browser->SlideImages)
        QVERIFY(!slide || slide->isHidden());
    // A new size of the window brings none of them back, nor the mode
    // chosen again.
    BrowserFixture::layOut(*browser, QSize(900, 600));
    QCOMPARE(enabledOnes(), QStringList());
    // Choosing the mode again runs the display once more with an empty list, which must not enable
    // anything.
    fixture->open(mode);
    if (how == u"folder") {
        // The switch went back to the folder last found with pictures.
        QCOMPARE(browser->FolderText(), folder->path());
        QVERIFY(!browser->Image1->picture().isEmpty());
        QCOMPARE(enabledOnes().size(), needPicture.size());
        return;
    }
    QCOMPARE(enabledOnes(), QStringList());

    // They come back with the next picture shown.
    if (how == u"filter") {
        // The earlier filter would keep b.jpg off the list as it did a.jpg, so it is taken back
        // before the new folder is opened.
        browser->FilterComboBox1->setCurrentIndex(0);
        browser->FilterComboBox1Change(browser->FilterComboBox1);
    }
    QTemporaryDir pictures;
    BrowserFixture::touch(QDir(pictures.path()).filePath(QStringLiteral("b.jpg")));
    QVERIFY(browser->DirectoryListBox1->setDirectory(pictures.path()));
    QVERIFY(!browser->Image1->picture().isEmpty());
    QCOMPARE(enabledOnes().size(), needPicture.size());
}

void TstDisplay::resizedMainWindowKeepsCommands_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("how");
    QTest::newRow("photo, wider") << 0 << QStringLiteral("wider");
    QTest::newRow("photo, narrower") << 0 << QStringLiteral("narrower");
    QTest::newRow("slides, wider") << 1 << QStringLiteral("wider");
    QTest::newRow("slides, maximised") << 1 << QStringLiteral("maximised");
}

// Resizes the main window while the slideshow runs and checks that no command was disabled by the
// new layout.
void TstDisplay::resizedMainWindowKeepsCommands()
{
    QFETCH(int, mode);
    QFETCH(QString, how);
    BrowserFixture::touch(path(QStringLiteral("a.jpg")));
    BrowserFixture::touch(path(QStringLiteral("b.jpg")));
    TForm1 &form = *fixture->form;
    form.resize(900, 700);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    openFolder(mode);
    // The strip is finished before the slideshow starts, so a disabled command below can only come
    // from the resize.
    while (browser->SlideBuildActive)
        fixture->tick();
    QCoreApplication::processEvents();
    // The slideshow runs.
    form.SpeedButton3->click();
    QVERIFY(form.SpeedButton3->isDownState());

    const QList<QObject *> commands {form.SpeedButton3, form.SpeedButton4, form.SpeedButton5,
        form.SpeedButton6, form.SpeedButton13, form.Initial, form.Turn, form.Left1, form.Right1,
        form.Save1, form.Save2, form.Delete1, form.CopyClipBoard2, browser->Save1, browser->Save2,
        browser->Delete1, browser->CopyClip1, browser->LeftRotate1, browser->RightRotate1,
        browser->Turn1, browser->InitialPlace};
    const auto enabled = [](QObject *command) {
        if (auto *item = qobject_cast<QAction *>(command))
            return item->isEnabled();
        return qobject_cast<QWidget *>(command)->isEnabled();
    };
    for (QObject *command : commands)
        QVERIFY(enabled(command));

    if (how == u"maximised")
        form.showMaximized();
    else
        form.resize(how == u"wider" ? 1000 : 700, 700);
    QCoreApplication::processEvents();
    // Guards against a window system that ignored the request: without a new width the checks
    // below would pass for no reason.
    QVERIFY(form.width() != 900);
    // Every command stays usable: the slideshow can be stopped by its own
    // switch, the picture saved and turned.
    for (QObject *command : commands)
        QVERIFY2(enabled(command),
            qPrintable(qobject_cast<QAction *>(command)
                    ? qobject_cast<QAction *>(command)->text()
                    : qobject_cast<QWidget *>(command)->toolTip()));
    form.SpeedButton3->click();
    QVERIFY(!form.SpeedButton3->isDownState());
    // The edit field fills the gap between the two buttons, so its width must follow their
    // positions after the resize.
    QCOMPARE(form.Edit1->width(), form.SpeedButton7->x() - form.SpeedButton6->x() - 31);
}

void TstDisplay::aPictureShownAgainIsDecodedOnlyWhenItChanged()
{
    const QString photo = path(QStringLiteral("a.jpg"));
    BrowserFixture::writeFile(photo, BrowserFixture::pictureBytes(QSize(160, 120), "jpg"));
    openFolder();
    // QImage keeps its cache key when it is copied and gets another when it is built anew, so an
    // equal key means that the decoded image was reused.
    const auto shownKey = [&] { return browser->Image1->picture().image.cacheKey(); };
    const qint64 first = shownKey();

    // A mode switch or a resize shows the same file again: refitted only.
    browser->Redisplay();
    QCOMPARE(shownKey(), first);

    // Another scale, a turn and a changed file each read it anew.
    browser->JpegScale = 1;
    browser->Redisplay();
    QCOMPARE(browser->Image1->picture().image.size(), QSize(80, 60));
    const qint64 halved = shownKey();
    QVERIFY(halved != first);

    fixture->form->Left1Click(nullptr);
    // The turned picture comes from the full 160 by 120, not from the halved 80 by 60 on show. The
    // redisplay below drops the turn and decodes at the scale again.
    QCOMPARE(browser->Image1->picture().image.size(), QSize(120, 160));
    browser->Redisplay();
    QCOMPARE(browser->Image1->picture().image.size(), QSize(80, 60));

    const qint64 reread = shownKey();
    BrowserFixture::writeFile(photo, BrowserFixture::pictureBytes(QSize(200, 100), "jpg"));
    QFile(photo).setFileTime(
        QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    browser->Redisplay();
    QVERIFY(shownKey() != reread);
    // Half of the new file's 200 by 100, as the scale is still 1.
    QCOMPARE(browser->Image1->picture().image.size(), QSize(100, 50));
    QVERIFY(fixture->box->shown().isEmpty());
}

// In this mode the selected file lies behind the slides, so its header is enough to go on, and the
// strip is filled without a message about its data.
void TstDisplay::thePanoramaNeedsOnlyTheHeaderOfTheFileBehindIt()
{
    // Its header reads, its data does not decode: hidden behind the slides
    // it is never decoded, so the panorama still fills from it.
    BrowserFixture::writeFile(path(QStringLiteral("a.jpg")), BrowserFixture::undecodableJpeg());
    BrowserFixture::writeFile(
        path(QStringLiteral("b.jpg")), BrowserFixture::pictureBytes(QSize(160, 120), "jpg"));
    openFolder(2);
    browser->SlideBuildActive = false;
    browser->ListBox1Click(browser);
    QVERIFY(browser->SlideBuildActive);
    QVERIFY(fixture->box->shown().isEmpty());

    // A file whose header does not read is reported as in every mode.
    BrowserFixture::writeFile(path(QStringLiteral("a.jpg")), "not a picture");
    // The name is still listed and only the content has changed, so the handler is called directly
    // to make the browser look at the file again.
    browser->ListBox1Click(browser);
    QCOMPARE(fixture->box->texts(QStringLiteral("box")),
        QStringList {message(path(QStringLiteral("a.jpg")), "jpg(jpeg)")});
}

void TstDisplay::stepButtonsComeBackAfterAnUnreadableFile_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("photo, JPEG whose data does not decode")
        << 0 << QStringLiteral("b.jpg") << BrowserFixture::undecodableJpeg();
    QTest::newRow("photo, bitmap that is text")
        << 0 << QStringLiteral("b.bmp") << QByteArray("not a picture");
    QTest::newRow("slides, JPEG whose data does not decode")
        << 1 << QStringLiteral("b.jpg") << BrowserFixture::undecodableJpeg();
}

// The browser's timer goes on while the message about the file is open.
void TstDisplay::stepButtonsComeBackAfterAnUnreadableFile()
{
    QFETCH(int, mode);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    BrowserFixture::writeFile(
        path(QStringLiteral("a.jpg")), BrowserFixture::pictureBytes(QSize(64, 48), "jpg"));
    BrowserFixture::writeFile(path(name), bytes);
    openFolder(mode);
    while (browser->SlideBuildActive)
        fixture->tick();
    fixture->tick();
    TForm1 &form = *fixture->form;
    QVERIFY(form.SpeedButton8->isEnabled());
    // Runs twenty timer ticks from inside the box, as would happen while the user reads the
    // message.
    fixture->box->whileOpen = [this] {
        for (int tick = 0; tick < 20; ++tick)
            fixture->tick();
    };
    form.SpeedButton8Click(form.SpeedButton8);
    fixture->box->whileOpen = nullptr;
    // The ticks during the box must not step on or show the file again, which would have brought a
    // second message.
    QCOMPARE(fixture->box->shown().size(), 1);
    for (int tick = 0; tick < 20; ++tick)
        fixture->tick();
    QVERIFY(form.SpeedButton8->isEnabled());
    QVERIFY(form.SpeedButton7->isEnabled());
}

void TstDisplay::aPhotoCutShortIsShownAndSaidSo_data()
{
    QTest::addColumn<bool>("readAhead");
    QTest::newRow("read when stepped onto") << false;
    QTest::newRow("read ahead") << true;
}

// A JPEG that ends early is shown at its full size with a note in the status panel and no box. The
// two rows make sure that the note also appears when the file was decoded ahead, before it was
// stepped onto.
void TstDisplay::aPhotoCutShortIsShownAndSaidSo()
{
    QFETCH(bool, readAhead);
    const QString partly = QStringLiteral("Файл повреждён: показана часть снимка");
    const QByteArray whole = BrowserFixture::pictureBytes(QSize(640, 480), "jpg");
    BrowserFixture::writeFile(path(QStringLiteral("a.jpg")), whole);
    BrowserFixture::writeFile(path(QStringLiteral("b.jpg")), whole.left(whole.size() / 2));
    BrowserFixture::writeFile(path(QStringLiteral("c.jpg")), whole);
    openFolder();
    StatusPanels &status = *fixture->form->StatusBar1;
    QCOMPARE(status.panelText(1), QString());
    if (readAhead) {
        browser->readNextAhead();
        // Reading ahead goes on in the background; without the wait, the check for the held
        // picture would depend on timing.
        browser->readAhead->waitForDone();
        QVERIFY(browser->readAhead->holds(path(QStringLiteral("b.jpg")), 1));
    }
    fixture->form->SpeedButton8Click(nullptr);
    QCOMPARE(browser->ListBox1->currentRow(), 1);
    // Shown as far as it goes, with no box, and said while it is shown.
    QVERIFY(fixture->box->shown().isEmpty());
    QCOMPARE(browser->Image1->picture().image.size(), QSize(640, 480));
    QCOMPARE(status.panelText(1), partly);
    // Even with the count this far on, a pass of the timer must not wipe the note, which belongs
    // to the picture and not to the passing messages.
    InfoClearTicks = 999;
    browser->Timer1Timer(nullptr);
    QCOMPARE(status.panelText(1), partly);
    // Gone with the picture.
    fixture->form->SpeedButton8Click(nullptr);
    QCOMPARE(browser->ListBox1->currentRow(), 2);
    QCOMPARE(status.panelText(1), QString());
}

QTEST_MAIN(TstDisplay)
#include "tst_display.moc"
