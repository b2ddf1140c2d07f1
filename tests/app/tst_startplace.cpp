// Where a path on the command line leads, and the browser opened there.
#include "app/startplace.h"
#include "support/browserfixture.h"
#include "support/settingsfixture.h"
#include "widgets/filterbox.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"

#include <QListWidget>
#include <QTest>
#include <QTimer>

// Checks the way from a path typed on the command line to the folder, file and picture the browser
// ends up showing. placeOf and asksForTextOnly are tested as plain functions over data tables, the
// other tests open a real browser through BrowserFixture. openBrowserAt only leaves work pending,
// so those tests call tick before they look at folder, selection and picture; showPlace acts at
// once and needs no tick. The sample folders are built once in initTestCase and shared, so a test
// that needs other contents makes a folder of its own. The declaration here lets StartPlace be a
// column in a data table.
Q_DECLARE_METATYPE(StartPlace)

namespace {
// One tick of the browser's timer, reaching every handler connected to it
// as the running timer does.
void tick(TFormPreViews &browser)
{
    // QTimer keeps timeout a private signal that other classes cannot emit, so it is raised by
    // name through the meta-object. The direct connection runs the handlers before the call
    // returns, and a test can check their effects on its next line. A failed QVERIFY here leaves
    // only this helper; the test that called it goes on.
    QVERIFY(QMetaObject::invokeMethod(browser.Timer1, "timeout", Qt::DirectConnection));
}

QString current(const TFormPreViews &browser)
{
    const QListWidgetItem *item = browser.ListBox1->currentItem();
    // With no row selected this gives a null string, so a comparison with a file name fails
    // cleanly instead of following a null pointer.
    return item ? item->text() : QString();
}
} // namespace

class TstStartPlace : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void placeOfPath_data();
    void placeOfPath();
    void textOnly_data();
    void textOnly();
    void opensOnTheFolderNotTheStoredOne();
    void opensOnTheFile();
    void folderWithoutPicturesWinsToo();
    void readsTheFolderItAlreadyStandsOn();
    void unlistedFileLeavesTheFirstShown();
    void fileTheFilterHidesIsListed_data();
    void fileTheFilterHidesIsListed();
    void onlyThePlaceAskedForIsRead_data();
    void onlyThePlaceAskedForIsRead();

private:
    // Lives as long as the test object and is deleted with it. Adding a file to album or mixed
    // changes what the tests below find first in the list.
    QTemporaryDir scratch;
    QString album; // a.jpg 16 x 12, b.jpg 40 x 30, an empty e.jpg
    QString other; // x.jpg
    QString mixed; // a.jpg 16 x 12, c.bmp 24 x 20, p.PNG 20 x 10
};

void TstStartPlace::initTestCase()
{
    QDir dir(scratch.path());
    QVERIFY(dir.mkpath(QStringLiteral("album")));
    QVERIFY(dir.mkpath(QStringLiteral("other")));
    album = dir.filePath(QStringLiteral("album"));
    other = dir.filePath(QStringLiteral("other"));
    BrowserFixture::touch(album + QStringLiteral("/a.jpg"));
    BrowserFixture::writeFile(
        album + QStringLiteral("/b.jpg"), BrowserFixture::pictureBytes(QSize(40, 30), "jpg"));
    // The zero size is what keeps this file out of the browser's list;
    // unlistedFileLeavesTheFirstShown depends on it. Its name sorts after a.jpg, so the first row
    // stays the same either way.
    BrowserFixture::touch(album + QStringLiteral("/e.jpg"), 0);
    BrowserFixture::touch(other + QStringLiteral("/x.jpg"));
    BrowserFixture::touch(dir.filePath(QStringLiteral("C.JPEG")));
    BrowserFixture::touch(dir.filePath(QStringLiteral("d.Ico")));
    for (const char *name : {"f.png", "g.GIF", "h.WebP", "i.tif", "j.TIFF", "n.txt"})
        BrowserFixture::touch(dir.filePath(QString::fromLatin1(name)));
    QVERIFY(dir.mkpath(QStringLiteral("mixed")));
    mixed = dir.filePath(QStringLiteral("mixed"));
    BrowserFixture::touch(mixed + QStringLiteral("/a.jpg"));
    BrowserFixture::writeFile(
        mixed + QStringLiteral("/c.bmp"), BrowserFixture::pictureBytes(QSize(24, 20), "bmp"));
    BrowserFixture::writeFile(
        mixed + QStringLiteral("/p.PNG"), BrowserFixture::pictureBytes(QSize(20, 10), "png"));
}

void TstStartPlace::placeOfPath_data()
{
    QTest::addColumn<QString>("path"); // relative ones from the scratch folder
    // A row whose expected folder is empty sends placeOfPath down its error branch, so StartPlace
    // {} stands for a refusal.
    QTest::addColumn<StartPlace>("expected"); // empty folder: refused
    const QString root = scratch.path();
    QTest::newRow("folder") << album << StartPlace {album, {}};
    QTest::newRow("relative folder, trailing slash") << "album/" << StartPlace {album, {}};
    // The expected folder is the plain album path, so the steps through other and .. must be gone
    // from the result.
    QTest::newRow("steps through ..") << "other/../album/b.jpg" << StartPlace {album, "b.jpg"};
    QTest::newRow("the root") << "/" << StartPlace {"/", {}};
    QTest::newRow("file") << album + "/a.jpg" << StartPlace {album, "a.jpg"};
    QTest::newRow("kind in any case: JPEG") << "C.JPEG" << StartPlace {root, "C.JPEG"};
    QTest::newRow("kind in any case: Ico") << "d.Ico" << StartPlace {root, "d.Ico"};
    QTest::newRow("kind read by Qt: png") << "f.png" << StartPlace {root, "f.png"};
    QTest::newRow("kind read by Qt: GIF") << "g.GIF" << StartPlace {root, "g.GIF"};
    QTest::newRow("kind read by Qt: WebP") << "h.WebP" << StartPlace {root, "h.WebP"};
    QTest::newRow("kind read by Qt: tif") << "i.tif" << StartPlace {root, "i.tif"};
    QTest::newRow("kind read by Qt: TIFF") << "j.TIFF" << StartPlace {root, "j.TIFF"};
    // This file exists and still has to be refused, because of its kind; the next row is refused
    // although its kind is a good one, because the file does not exist.
    QTest::newRow("another kind") << "n.txt" << StartPlace {};
    QTest::newRow("missing") << "album/z.jpg" << StartPlace {};
    QTest::newRow("empty text") << "" << StartPlace {};
}

void TstStartPlace::placeOfPath()
{
    QFETCH(QString, path);
    QFETCH(StartPlace, expected);
    const QString before = QDir::currentPath();
    // Relative rows such as "album/" resolve against the process's current folder. It is put back
    // before the first check, since a failing QVERIFY or QCOMPARE returns from the function at
    // once and would leave later rows and tests standing in the scratch folder.
    QDir::setCurrent(scratch.path());
    const CommandLine command = placeOf(path);
    QDir::setCurrent(before);
    if (expected.folder.isEmpty()) {
        QVERIFY(!command.place);
        // The message has to open with the path exactly as it was typed, not as resolved: "n.txt"
        // gives «n.txt»: and empty text gives «»: with nothing between the marks. The reason that
        // follows is left open.
        QVERIFY(command.error.startsWith(QStringLiteral("«%1»: ").arg(path)));
        return;
    }
    QVERIFY2(command.place, qPrintable(command.error));
    QCOMPARE(command.place->folder, expected.folder);
    QCOMPARE(command.place->fileName, expected.fileName);
    QCOMPARE(command.error, QString());
}

void TstStartPlace::textOnly_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("expected");
    QTest::newRow("nothing") << QStringList {} << false;
    QTest::newRow("a path") << QStringList {"photo.jpg"} << false;
    // The option counts even after a path, so the whole argument list has to be looked at, not
    // just its first entry.
    QTest::newRow("--help") << QStringList {"photo.jpg", "--help"} << true;
    QTest::newRow("--help-all") << QStringList {"--help-all"} << true;
    QTest::newRow("bundle -hv") << QStringList {"-hv"} << true;
    // A single dash with several letters, like -hv above, and it even contains a v; it must still
    // not be taken for a bundle of short options.
    QTest::newRow("Qt's -reverse") << QStringList {"-reverse"} << false;
    // After a bare -- everything is a file name, even text that looks like an option.
    QTest::newRow("a file named --help") << QStringList {"--", "--help"} << false;
}

void TstStartPlace::textOnly()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, expected);
    // The rows hold only what the user types; the function expects the program name in front, as
    // in a full argument list.
    arguments.prepend(QStringLiteral("brindlewick"));
    QCOMPARE(asksForTextOnly(arguments), expected);
}

void TstStartPlace::opensOnTheFolderNotTheStoredOne()
{
    BrowserFixture fixture;
    // The stored folder differs from the one asked for, so landing in album can only come from the
    // start place.
    fixture.form->WriteSettingString(QStringLiteral("filedir"), other);
    openBrowserAt(*fixture.form, StartPlace {album, {}});
    QVERIFY(fixture.form->BrowserOpen);
    TFormPreViews &browser = fixture.browser();
    // Opening has not applied the folder yet: the mode switch still waits for the timer, which is
    // why the checks on the folder come after a tick.
    QVERIFY(browser.ModeSwitchPending);
    QCOMPARE(browser.ViewMode, 0);

    tick(browser); // completes the switch, then applies the folder
    QVERIFY(!browser.ModeSwitchPending);
    QCOMPARE(browser.DirectoryListBox1->Directory(), album);
    QCOMPARE(current(browser), QStringLiteral("a.jpg"));
    QCOMPARE(browser.Image1->picture().image.size(), QSize(16, 12));
    // Showing a folder with pictures also stores it, so "filedir" has moved from other to album.
    QCOMPARE(fixture.form->ReadSettingString(QStringLiteral("filedir")), album);

    // The main window's tick opens no cover over it.
    fixture.form->Timer1Timer(nullptr);
    QVERIFY(!fixture.form->CoverOpen);
    // Applied once: later ticks leave the browser where the user takes it.
    QVERIFY(browser.DirectoryListBox1->setDirectory(other));
    tick(browser);
    QCOMPARE(browser.DirectoryListBox1->Directory(), other);
}

void TstStartPlace::opensOnTheFile()
{
    BrowserFixture fixture;
    // b.jpg is the second file and has a size of its own, so 40 x 30 proves that the named file
    // was shown and not the first, which is 16 x 12.
    openBrowserAt(*fixture.form, StartPlace {album, QStringLiteral("b.jpg")});
    TFormPreViews &browser = fixture.browser();
    tick(browser);
    QCOMPARE(browser.DirectoryListBox1->Directory(), album);
    QCOMPARE(current(browser), QStringLiteral("b.jpg"));
    QCOMPARE(browser.Image1->picture().image.size(), QSize(40, 30));
}

void TstStartPlace::folderWithoutPicturesWinsToo()
{
    // Such a folder is not stored as "filedir", so nothing else keeps the
    // browser's own start from going to the stored one.
    BrowserFixture fixture;
    fixture.form->WriteSettingString(QStringLiteral("filedir"), other);
    const QString empty = scratch.filePath(QStringLiteral("empty"));
    QVERIFY(QDir().mkpath(empty));
    openBrowserAt(*fixture.form, StartPlace {empty, {}});
    TFormPreViews &browser = fixture.browser();
    tick(browser);
    // The second tick gives the browser's own start a further chance to move to the stored folder;
    // the list must still stand on the empty one.
    tick(browser);
    QCOMPARE(browser.DirectoryListBox1->Directory(), empty);
    QCOMPARE(browser.ListBox1->count(), 0);
    QCOMPARE(fixture.form->ReadSettingString(QStringLiteral("filedir")), other);
}

void TstStartPlace::readsTheFolderItAlreadyStandsOn()
{
    // Nothing stored: the folder list stays on the start-up folder, which
    // the browser reads as it opens; as the start place it is read again.
    BrowserFixture fixture;
    // Written before the browser opens, because opening is what reads the start-up folder.
    BrowserFixture::touch(fixture.startDir.filePath(QStringLiteral("here.bmp")));
    TFormPreViews &browser = fixture.open(0);
    QCOMPARE(browser.ListBox1->count(), 1);
    // Empties the list while the folder stays the same. A row can then come back only if showPlace
    // reads the folder again, even though the directory does not change.
    browser.ListBox1->clear();

    showPlace(browser, StartPlace {fixture.startDir.path(), {}});
    QCOMPARE(browser.ListBox1->count(), 1);
    QCOMPARE(current(browser), QStringLiteral("here.bmp"));
}

void TstStartPlace::unlistedFileLeavesTheFirstShown()
{
    // An empty file is not listed, so there is nothing of it to show.
    BrowserFixture fixture;
    TFormPreViews &browser = fixture.open(0);
    showPlace(browser, StartPlace {album, QStringLiteral("e.jpg")});
    QCOMPARE(browser.DirectoryListBox1->Directory(), album);
    QCOMPARE(current(browser), QStringLiteral("a.jpg"));
    QCOMPARE(browser.Image1->picture().image.size(), QSize(16, 12));
    // The fixture's box records the messages shown, so an empty list means the file was passed
    // over without a complaint.
    QVERIFY(fixture.box->shown().isEmpty());
}

void TstStartPlace::fileTheFilterHidesIsListed_data()
{
    // An index into the filter box. As the rows show, 0 leaves out PNG files, 1 lists bitmaps, 2
    // lists JPEGs and 4 lists every picture.
    QTest::addColumn<int>("entry"); // chosen before
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QSize>("picture");
    QTest::newRow("images hide a PNG: every picture")
        << 0 << QStringLiteral("p.PNG") << 4 << QStringLiteral("p.PNG") << QSize(20, 10);
    QTest::newRow("JPEGs hide a bitmap: every picture")
        << 2 << QStringLiteral("c.bmp") << 4 << QStringLiteral("c.bmp") << QSize(24, 20);
    QTest::newRow("bitmaps list the bitmap: kept")
        << 1 << QStringLiteral("c.bmp") << 1 << QStringLiteral("c.bmp") << QSize(24, 20);
    // With no file named there is no reason to move the filter, so entry 1 stays and c.bmp, the
    // one bitmap in mixed, is the first file listed.
    QTest::newRow("a folder: kept")
        << 1 << QString() << 1 << QStringLiteral("c.bmp") << QSize(24, 20);
}

// A file asked for by name is listed and shown whatever entry the filter
// stood on; the entry it moves to is the one kept.
void TstStartPlace::fileTheFilterHidesIsListed()
{
    QFETCH(int, entry);
    QFETCH(QString, fileName);
    QFETCH(int, selected);
    QFETCH(QString, shown);
    QFETCH(QSize, picture);
    BrowserFixture fixture;
    fixture.form->WriteSettingInt(QStringLiteral("filterindex"), entry);
    openBrowserAt(*fixture.form, StartPlace {mixed, fileName});
    TFormPreViews &browser = fixture.browser();
    // Still the stored entry: the filter moves in the tick that applies the place, not while the
    // browser opens.
    QCOMPARE(browser.FilterComboBox1->currentIndex(), entry);
    tick(browser);
    QCOMPARE(browser.FilterComboBox1->currentIndex(), selected);
    QCOMPARE(storedValue(QStringLiteral("filterindex"))->number, quint32(selected));
    QCOMPARE(current(browser), shown);
    QCOMPARE(browser.Image1->picture().image.size(), picture);
    QVERIFY(fixture.box->shown().isEmpty());
}

void TstStartPlace::onlyThePlaceAskedForIsRead_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a folder") << QString() << QStringLiteral("a.jpg");
    QTest::newRow("a file after a damaged one")
        << QStringLiteral("b.jpg") << QStringLiteral("b.jpg");
}

void TstStartPlace::onlyThePlaceAskedForIsRead()
{
    QFETCH(QString, fileName);
    QFETCH(QString, shown);
    // The folder last shown starts with a damaged file, and so does the
    // album when a later file of it is asked for: neither is read, so
    // neither gets a box before the place appears.
    QTemporaryDir places;
    const QString stored = places.filePath(QStringLiteral("stored"));
    const QString asked = places.filePath(QStringLiteral("asked"));
    QVERIFY(QDir().mkpath(stored) && QDir().mkpath(asked));
    BrowserFixture::writeFile(stored + QStringLiteral("/a.jpg"), QByteArray("no picture"));
    // For the folder row a.jpg must be a real picture, because it is the one to be shown. For the
    // file row it is damaged, and since it sorts before b.jpg, selecting the first row on the way
    // to b.jpg would bring up a box.
    BrowserFixture::writeFile(asked + QStringLiteral("/a.jpg"),
        fileName.isEmpty() ? BrowserFixture::pictureBytes(QSize(16, 12), "jpg")
                           : QByteArray("no picture"));
    BrowserFixture::writeFile(
        asked + QStringLiteral("/b.jpg"), BrowserFixture::pictureBytes(QSize(40, 30), "jpg"));
    BrowserFixture fixture;
    fixture.form->WriteSettingString(QStringLiteral("filedir"), stored);

    openBrowserAt(*fixture.form, StartPlace {asked, fileName});
    TFormPreViews &browser = fixture.browser();
    tick(browser);
    // Covers both damaged files at once: reading stored/a.jpg, or asked/a.jpg in the second row,
    // would leave a message here.
    QVERIFY(fixture.box->shown().isEmpty());
    QCOMPARE(browser.DirectoryListBox1->Directory(), asked);
    QCOMPARE(current(browser), shown);
    QVERIFY(!browser.Image1->picture().isEmpty());
}

QTEST_MAIN(TstStartPlace)
#include "tst_startplace.moc"
