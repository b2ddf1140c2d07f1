// Filling the file list from a folder, the folder history and "filedir".
#include "support/browserfixture.h"
#include "support/settingsfixture.h"
#include "widgets/filterbox.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"

#include <QListWidget>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace {
// The names in row order, unsorted, so that comparing them checks the order of the list too.
QStringList listed(const TFormPreViews &browser)
{
    QStringList names;
    for (int i = 0; i < browser.ListBox1->count(); ++i)
        names << browser.ListBox1->item(i)->text();
    return names;
}

// Two digits with a leading zero: slot 1 is "namedir01", slot 19 "namedir19".
QString slotName(int slot)
{
    return QStringLiteral("namedir%1").arg(slot, 2, 10, QLatin1Char('0'));
}
} // namespace

// Each test makes its own fixture, so settings, history and window start fresh. What is checked
// runs from `setDirectory` or the filter's handler through the scan to the list, the selected row,
// the picture and the stored settings.
class TstFolderScan : public QObject {
    Q_OBJECT
private slots:
    void admitsAndOrders();
    void aFolderShownLosesWhatKilledSavesLeft();
    void filterEntries_data();
    void filterEntries();
    void filterChangeShowsFirstListed_data();
    void filterChangeShowsFirstListed();
    void storedFilterEntry_data();
    void storedFilterEntry();
    void chosenFilterEntryIsKept();
    void emptyFoldersChangeNothing();
    void sameFolderDoesNothing();
    void historyFillsThenShifts();
    void rootIsRecordedAsSlash();
    void firstStartAndReopenedBrowser();
};

void TstFolderScan::admitsAndOrders()
{
    BrowserFixture fixture;
    QTemporaryDir folder;
    const QDir dir(folder.path());
    // A mix to take and to leave: extensions in odd letter case and a hidden file are listed;
    // "jpe", "jfif", a missing or empty extension and ".jpg" in the middle of a name are not.
    for (const char *name :
        {"PHOTO.Jpeg", "photo.jpe", "photo.jfif", "photo.gif", "IMG_9.JPG", "IMG_10.JPG",
            ".hidden.bmp", "b.ICO", "a.bmp", "A.bmp", "noext", "trailing.", "x.jpg.txt"})
        BrowserFixture::touch(dir.filePath(QString::fromLatin1(name)));
    // Right by name but without content, and so not listed.
    BrowserFixture::touch(dir.filePath(QStringLiteral("empty.jpg")), 0);
    // A folder with a picture's name must not be listed, nor the file inside it: the scan does not
    // go down into folders.
    QVERIFY(dir.mkdir(QStringLiteral("album.jpg")));
    BrowserFixture::touch(dir.filePath(QStringLiteral("album.jpg/inside.jpg")));
    // A link to a file counts as a file and is listed under its own name.
    QVERIFY(QFile::link(
        dir.filePath(QStringLiteral("a.bmp")), dir.filePath(QStringLiteral("link.bmp"))));

    // At a first start the filter lists every picture the program reads.
    TFormPreViews &browser = fixture.open(0);
    QCOMPARE(browser.FilterComboBox1->currentIndex(), 4);
    QVERIFY(browser.DirectoryListBox1->setDirectory(folder.path()));
    // Letter case is ignored at first, which puts "photo.gif" before "PHOTO.Jpeg", and settles
    // ties, "A.bmp" before "a.bmp". Digits compare as characters, so "IMG_10" comes before
    // "IMG_9".
    QCOMPARE(listed(browser),
        (QStringList {QStringLiteral(".hidden.bmp"), QStringLiteral("A.bmp"),
            QStringLiteral("a.bmp"), QStringLiteral("b.ICO"), QStringLiteral("IMG_10.JPG"),
            QStringLiteral("IMG_9.JPG"), QStringLiteral("link.bmp"), QStringLiteral("photo.gif"),
            QStringLiteral("PHOTO.Jpeg")}));
    // The folder change selects and shows the first file and remembers the folder.
    QCOMPARE(browser.ListBox1->currentRow(), 0);
    QCOMPARE(fixture.form->ReadSettingString(QStringLiteral("filedir")), folder.path());
    // The history starts at slot 1; slot 0 stays free until the list is full.
    QCOMPARE(fixture.form->ReadSettingString(slotName(1)), folder.path());
    QCOMPARE(fixture.form->ReadSettingInt(QStringLiteral("numhistory")), 1);
}

// A save killed halfway leaves a large hidden temporary file in the photo
// folder; showing the folder removes it once it is over a minute old.
void TstFolderScan::aFolderShownLosesWhatKilledSavesLeft()
{
    BrowserFixture fixture;
    QTemporaryDir folder;
    const QDir dir(folder.path());
    BrowserFixture::writeFile(
        dir.filePath(QStringLiteral("a.jpg")), BrowserFixture::pictureBytes(QSize(16, 12), "jpg"));
    // Two leftovers alike but for their age. The fresh one could belong to a save still running
    // and has to stay.
    BrowserFixture::writeFile(dir.filePath(QStringLiteral(".bwOld123")), QByteArray(1 << 20, 'p'));
    BrowserFixture::writeFile(dir.filePath(QStringLiteral(".bwNew123")), QByteArray(1 << 20, 'p'));
    // Access time first, then modification time, the order `utimensat` expects.
    struct timespec old[2] {};
    ::clock_gettime(CLOCK_REALTIME, &old[0]);
    // Two minutes back, well past the limit of one, so the time the test itself takes does not
    // matter.
    old[0].tv_sec -= 120;
    old[1] = old[0];
    QCOMPARE(::utimensat(AT_FDCWD,
                 QFile::encodeName(dir.filePath(QStringLiteral(".bwOld123"))).constData(), old, 0),
        0);

    TFormPreViews &browser = fixture.open(0);
    QVERIFY(browser.DirectoryListBox1->setDirectory(folder.path()));
    QCOMPARE(listed(browser), QStringList {QStringLiteral("a.jpg")});
    // Needs QDir::Hidden, or the dot file that has to survive would be missing from the result
    // whether it was kept or not.
    QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden, QDir::Name),
        (QStringList {QStringLiteral(".bwNew123"), QStringLiteral("a.jpg")}));
}

void TstFolderScan::filterEntries_data()
{
    QTest::addColumn<int>("index");
    // In the order of the list. The text, SVG and TGA files made by the test appear in no row.
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("images: not the kinds read by Qt")
        << 0 << QStringList {"a.bmp", "b.jpg", "c.JPEG", "d.ico"};
    QTest::newRow("bitmaps") << 1 << QStringList {"a.bmp"};
    QTest::newRow("jpeg") << 2 << QStringList {"b.jpg", "c.JPEG"};
    QTest::newRow("icons") << 3 << QStringList {"d.ico"};
    // Seventeen of the twenty files.
    QTest::newRow("every picture, in any letter case")
        << 4
        << QStringList {"a.bmp", "b.jpg", "c.JPEG", "d.ico", "e.png", "f.GIF", "g.WebP", "h.tif",
               "i.TIFF", "j.Png", "n.heic", "o.AVIF", "p.jxl", "q.dng", "r.CR3", "s.heif", "t.nef"};
    QTest::newRow("phones") << 5 << QStringList {"n.heic", "o.AVIF", "s.heif"};
    QTest::newRow("cameras' RAW") << 6 << QStringList {"q.dng", "r.CR3", "t.nef"};
    QTest::newRow("JPEG XL") << 7 << QStringList {"p.jxl"};
}

void TstFolderScan::filterEntries()
{
    QFETCH(int, index);
    QFETCH(QStringList, expected);

    BrowserFixture fixture;
    QTemporaryDir folder;
    for (const char *name : {"a.bmp", "b.jpg", "c.JPEG", "d.ico", "e.png", "f.GIF", "g.WebP",
             "h.tif", "i.TIFF", "j.Png", "k.txt", "l.svg", "m.tga", "n.heic", "o.AVIF", "p.jxl",
             "q.dng", "r.CR3", "s.heif", "t.nef"})
        BrowserFixture::touch(QDir(folder.path()).filePath(QString::fromLatin1(name)));
    // A first start selects entry 4, so the rows other than 4 change the filter on a folder
    // already listed.
    TFormPreViews &browser = fixture.open(0);
    QVERIFY(browser.DirectoryListBox1->setDirectory(folder.path()));
    browser.FilterComboBox1->setCurrentIndex(index);
    // Called by hand because the row for entry 4 changes no index, and the folder must still be
    // scanned.
    browser.FilterComboBox1Change(browser.FilterComboBox1);
    QCOMPARE(listed(browser), expected);
    QCOMPARE(browser.ListBox1->currentRow(), 0); // the first listed file is shown
    // The labels stand in the order of the entries, since the stored setting is this index: moving
    // one would change what a kept choice means.
    QCOMPARE(browser.FilterComboBox1->itemText(index),
        (QStringList {"Image Files (*.bmp,*.jpg,*.jpeg, *.ico)", "Bitmap Files (*.bmp)",
            "JPG Files(*.jpg,*jpeg)", "Icons (*.ico)",
            "Все изображения (*.jpg, *.png, *.gif, *.webp, *.tif …)",
            "Снимки телефонов (*.heic, *.heif, *.avif)", "RAW камер (*.cr2, *.nef, *.arw, *.dng …)",
            "JPEG XL (*.jxl)"}[index]));
    QCOMPARE(browser.FilterComboBox1->count(), 8);
}

void TstFolderScan::storedFilterEntry_data()
{
    // A number is stored as an integer and "text" as a string; "first" keeps what the fixture's
    // first start left behind.
    QTest::addColumn<QString>("stored"); // "none": the value is missing
    QTest::addColumn<int>("selected");
    QTest::newRow("first start: every picture") << QStringLiteral("first") << 4;
    QTest::newRow("missing: every picture") << QStringLiteral("none") << 4;
    QTest::newRow("0") << QStringLiteral("0") << 0;
    QTest::newRow("3") << QStringLiteral("3") << 3;
    QTest::newRow("4") << QStringLiteral("4") << 4;
    QTest::newRow("5") << QStringLiteral("5") << 5;
    QTest::newRow("7") << QStringLiteral("7") << 7;
    // One past the last entry, as the box has eight, 0 to 7. Out of range on either side falls
    // back to 4.
    QTest::newRow("8: every picture") << QStringLiteral("8") << 4;
    QTest::newRow("-1: every picture") << QStringLiteral("-1") << 4;
    QTest::newRow("a string: every picture") << QStringLiteral("text") << 4;
}

// The entry chosen last is selected when the browser window is made, and
// the folder is listed through it.
void TstFolderScan::storedFilterEntry()
{
    QFETCH(QString, stored);
    QFETCH(int, selected);
    BrowserFixture fixture;
    const QString name = QStringLiteral("filterindex");
    bool isNumber = false;
    // Fails for "first", "none" and "text", which tells the words from the values to store.
    const int number = stored.toInt(&isNumber);
    // Clears the 4 stored at the first start, so the rows "none" and "text" do not find a valid
    // entry left over.
    if (stored != u"first")
        removeStoredValue(name);
    if (isNumber)
        storeInt(name, number);
    else if (stored == u"text")
        storeString(name, stored);
    // Put in the start folder before the window is made, because opening it lists that folder at
    // once.
    for (const char *file : {"a.bmp", "b.png"})
        BrowserFixture::touch(fixture.startDir.filePath(QString::fromLatin1(file)));

    TFormPreViews &browser = fixture.open(0);
    QCOMPARE(browser.FilterComboBox1->currentIndex(), selected);
    // Of the entries selected here, only 4 lists PNG files, so b.png shows that the folder went
    // through the right filter and not just that the box displays it.
    QCOMPARE(listed(browser).contains(QStringLiteral("b.png")), selected == 4);
    QVERIFY(fixture.box->shown().isEmpty());
}

// The user's choice is stored as it is made, and a browser window made
// later in the run starts on it.
void TstFolderScan::chosenFilterEntryIsKept()
{
    BrowserFixture fixture;
    // A first start has already written the default, before any browser window exists.
    QCOMPARE(qint32(storedValue(QStringLiteral("filterindex"))->number), 4);
    TFormPreViews &first = fixture.open(0);
    // Ends on 0, which differs from the default 4: the window opened last can only start there by
    // reading the stored choice.
    for (const int entry : {2, 0}) {
        first.FilterComboBox1->setCurrentIndex(entry);
        first.FilterComboBox1Change(first.FilterComboBox1);
        const auto stored = storedValue(QStringLiteral("filterindex"));
        QVERIFY(stored && stored->kind == SettingValue::Kind::DWord);
        QCOMPARE(qint32(stored->number), entry);
    }
    fixture.closeBrowser();
    QCOMPARE(fixture.open(1).FilterComboBox1->currentIndex(), 0);
}

void TstFolderScan::filterChangeShowsFirstListed_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("index");
    // The entry to switch to. For 0 the test goes by way of entry 2 first.
    QTest::addColumn<QString>("shown"); // empty: an empty view
    const QStringList all {"a.bmp", "b.jpg", "c.JPEG", "d.ico"};
    QTest::newRow("jpeg: the bitmap shown goes") << all << 2 << QStringLiteral("b.jpg");
    QTest::newRow("icons") << all << 3 << QStringLiteral("d.ico");
    QTest::newRow("bitmaps: the shown file stays first") << all << 1 << QStringLiteral("a.bmp");
    QTest::newRow("back to all") << all << 0 << QStringLiteral("a.bmp");
    // Nothing matches, so the bitmap shown before has to go and not stay over an empty list.
    QTest::newRow("no icon in the folder") << QStringList {"a.bmp", "b.jpg"} << 3 << QString();
}

void TstFolderScan::filterChangeShowsFirstListed()
{
    QFETCH(QStringList, names);
    QFETCH(int, index);
    QFETCH(QString, shown);

    BrowserFixture fixture;
    QTemporaryDir folder;
    // Each file of its own size, so the picture on show tells its file.
    QHash<QString, QSize> sizes;
    for (int i = 0; i < names.size(); ++i) {
        // 16 x 12, 20 x 14, 24 x 16 and 28 x 18 for up to four names.
        sizes[names[i]] = QSize(16 + 4 * i, 12 + 2 * i);
        // The picture's format comes from the extension in lower case, so "c.JPEG" is written as
        // "jpeg".
        BrowserFixture::writeFile(QDir(folder.path()).filePath(names[i]),
            BrowserFixture::pictureBytes(
                sizes[names[i]], qPrintable(names[i].section(u'.', -1).toLower())));
    }
    // Mode 1 has the slide strip, whose restart is checked at the end.
    TFormPreViews &browser = fixture.open(1);
    BrowserFixture::layOut(browser);
    QVERIFY(browser.DirectoryListBox1->setDirectory(folder.path()));
    QCOMPARE(browser.Image1->picture().image.size(), sizes[names.first()]);
    if (index == 0) {
        // From another filter back to all of them.
        browser.FilterComboBox1->setCurrentIndex(2);
        browser.FilterComboBox1Change(browser.FilterComboBox1);
        // Makes sure the view really left a.bmp, or returning to it would prove nothing.
        QCOMPARE(browser.Image1->picture().image.size(), sizes[QStringLiteral("b.jpg")]);
    }

    browser.FilterComboBox1->setCurrentIndex(index);
    browser.FilterComboBox1Change(browser.FilterComboBox1);
    if (shown.isEmpty()) {
        QVERIFY(listed(browser).isEmpty());
        QVERIFY(browser.Image1->picture().isEmpty());
        // The checks below take the first listed name, which an empty list does not have.
        return;
    }
    QCOMPARE(browser.ListBox1->currentRow(), 0);
    QCOMPARE(listed(browser).first(), shown);
    QCOMPARE(browser.Image1->picture().image.size(), sizes[shown]);
    // The strip starts again at the file shown.
    QVERIFY(browser.SlideBuildActive);
    // Read before any tick has run, so the build is still at its first file.
    QCOMPARE(browser.BuildFileIndex, 0);
}

void TstFolderScan::emptyFoldersChangeNothing()
{
    BrowserFixture fixture;
    QTemporaryDir pictures;
    BrowserFixture::touch(QDir(pictures.path()).filePath(QStringLiteral("a.jpg")));
    QTemporaryDir empty;
    QTemporaryDir onlyJpeg;
    BrowserFixture::touch(QDir(onlyJpeg.path()).filePath(QStringLiteral("b.jpg")));

    TFormPreViews &browser = fixture.open(0);
    // A folder with a picture first, so there is a stored folder and a history entry that could be
    // wrongly replaced.
    QVERIFY(browser.DirectoryListBox1->setDirectory(pictures.path()));
    QCOMPARE(fixture.form->ReadSettingInt(QStringLiteral("numhistory")), 1);

    // True because the folder did change, even though there is nothing in it to list.
    QVERIFY(browser.DirectoryListBox1->setDirectory(empty.path()));
    QVERIFY(listed(browser).isEmpty());
    // Still the last folder that had pictures, so an empty one is not what the next start opens.
    QCOMPARE(fixture.form->ReadSettingString(QStringLiteral("filedir")), pictures.path());
    QCOMPARE(fixture.form->ReadSettingInt(QStringLiteral("numhistory")), 1);

    // Pictures all excluded by the filter: nothing either.
    browser.FilterComboBox1->setCurrentIndex(3);
    QVERIFY(browser.DirectoryListBox1->setDirectory(onlyJpeg.path()));
    QVERIFY(listed(browser).isEmpty());
    QCOMPARE(fixture.form->ReadSettingInt(QStringLiteral("numhistory")), 1);
    // Where a second folder would have been recorded.
    QCOMPARE(fixture.form->ReadSettingString(slotName(2)), QString());

    // A folder that cannot be listed scans as empty.
    browser.ScanFolder();
    QVERIFY(QDir(onlyJpeg.path()).removeRecursively());
    browser.ScanFolder();
    QVERIFY(listed(browser).isEmpty());
    QVERIFY(fixture.box->shown().isEmpty());
}

void TstFolderScan::sameFolderDoesNothing()
{
    BrowserFixture fixture;
    QTemporaryDir folder;
    BrowserFixture::touch(QDir(folder.path()).filePath(QStringLiteral("a.jpg")));
    TFormPreViews &browser = fixture.open(0);
    QVERIFY(browser.DirectoryListBox1->setDirectory(folder.path()));
    // Added after the scan, so it would turn up in the list if setting the same folder scanned
    // again.
    BrowserFixture::touch(QDir(folder.path()).filePath(QStringLiteral("b.jpg")));
    {
        // With signals blocked, the window does not hear that the selection went. Row -1 then
        // serves as a marker: selecting the first file again would make it 0.
        const QSignalBlocker quiet(browser.ListBox1);
        browser.ListBox1->setCurrentRow(-1);
    }
    QVERIFY(!browser.DirectoryListBox1->setDirectory(folder.path()));
    // A trailing slash does not make it a different folder.
    QVERIFY(!browser.DirectoryListBox1->setDirectory(folder.path() + QStringLiteral("/")));
    QCOMPARE(listed(browser), QStringList {QStringLiteral("a.jpg")});
    QCOMPARE(browser.ListBox1->currentRow(), -1);
}

void TstFolderScan::historyFillsThenShifts()
{
    BrowserFixture fixture;
    TForm1 &form = *fixture.form;
    TFormPreViews &browser = fixture.open(0);
    QTemporaryDir root;
    QStringList folders;
    // Two more than the nineteen slots 1 to 19, so that the history has to shift twice.
    for (int i = 1; i <= 21; ++i) {
        const QString folder = QDir(root.path()).filePath(QStringLiteral("f%1").arg(i));
        QVERIFY(QDir().mkpath(folder));
        BrowserFixture::touch(QDir(folder).filePath(QStringLiteral("p.jpg")));
        folders << folder;
    }
    // f1 to f19 go to slots 1 to 19 in the order they were shown, so slot n holds `folders[n -
    // 1]`.
    for (int i = 0; i < 19; ++i)
        QVERIFY(browser.DirectoryListBox1->setDirectory(folders[i]));
    QCOMPARE(form.ReadSettingString(slotName(0)), QString());
    for (int slot = 1; slot <= 19; ++slot)
        QCOMPARE(form.ReadSettingString(slotName(slot)), folders[slot - 1]);
    QCOMPARE(form.ReadSettingInt(QStringLiteral("numhistory")), 19);

    // A known folder changes nothing.
    QVERIFY(browser.DirectoryListBox1->setDirectory(folders[4]));
    QCOMPARE(form.ReadSettingString(slotName(5)), folders[4]);
    QCOMPARE(form.ReadSettingString(slotName(0)), QString());

    // The twentieth shifts every slot down; the twenty-first drops the oldest.
    QVERIFY(browser.DirectoryListBox1->setDirectory(folders[19]));
    // Slot 0 is used from here on: f1 moves from slot 1 to 0, f19 from 19 to 18, and f20 takes 19.
    QCOMPARE(form.ReadSettingString(slotName(0)), folders[0]);
    QCOMPARE(form.ReadSettingString(slotName(18)), folders[18]);
    QCOMPARE(form.ReadSettingString(slotName(19)), folders[19]);
    QVERIFY(browser.DirectoryListBox1->setDirectory(folders[20]));
    // f1 is gone, f2 has moved into slot 0, and f21 is the newest.
    QCOMPARE(form.ReadSettingString(slotName(0)), folders[1]);
    QCOMPARE(form.ReadSettingString(slotName(19)), folders[20]);
    // The number of the last slot in use, not of the folders kept: it stays at 19 while slots 0 to
    // 19 hold twenty.
    QCOMPARE(form.ReadSettingInt(QStringLiteral("numhistory")), 19);
}

void TstFolderScan::rootIsRecordedAsSlash()
{
    // The process id in the name keeps two runs at the same time from using one file.
    const QString picture
        = QStringLiteral("/.brindlewick-scan-%1.bmp").arg(QCoreApplication::applicationPid());
    QFile file(picture);
    if (!file.open(QIODevice::WriteOnly))
        QSKIP("the root folder is not writable here");
    // One byte is enough to be listed; an empty file would be left out.
    file.write("x");
    file.close();

    BrowserFixture fixture;
    TFormPreViews &browser = fixture.open(0);
    const bool changed = browser.DirectoryListBox1->setDirectory(QStringLiteral("/"));
    // Removed before the first check, because a failing QVERIFY returns at once and would leave
    // the file in the root folder. The list was filled while the file existed.
    QFile::remove(picture);
    QVERIFY(changed);
    QCOMPARE(browser.FolderText(), QStringLiteral("/"));
    // `mid(1)` drops the leading slash, leaving the bare name as the list shows it.
    QVERIFY(listed(browser).contains(picture.mid(1)));
    QCOMPARE(fixture.form->ReadSettingString(QStringLiteral("filedir")), QStringLiteral("/"));
    QCOMPARE(fixture.form->ReadSettingString(slotName(1)), QStringLiteral("/"));
}

void TstFolderScan::firstStartAndReopenedBrowser()
{
    BrowserFixture fixture;
    // Made before the window, which lists the start folder as it opens.
    BrowserFixture::touch(fixture.startDir.filePath(QStringLiteral("here.jpg")));
    TFormPreViews &first = fixture.open(1);
    // No "filedir" yet: the start-up folder, listed and its first file shown.
    QCOMPARE(first.DirectoryListBox1->Directory(), QDir(fixture.startDir.path()).absolutePath());
    QCOMPARE(listed(first), QStringList {QStringLiteral("here.jpg")});
    QCOMPARE(first.ListBox1->currentRow(), 0);
    QVERIFY(!first.Image1->picture().isEmpty());

    QTemporaryDir folder;
    BrowserFixture::touch(QDir(folder.path()).filePath(QStringLiteral("a.jpg")));
    // A folder other than the start folder, so the windows opened below show which of the two was
    // remembered.
    QVERIFY(first.DirectoryListBox1->setDirectory(folder.path()));
    QCOMPARE(listed(first), QStringList {QStringLiteral("a.jpg")});
    fixture.closeBrowser();

    // Reopened in the same run: the folder last shown, listed again though
    // setting it raised no change.
    for (const int mode : {0, 1, 2}) {
        // A new window on each pass, as the one before was closed, so the three modes are each
        // tried from the start.
        TFormPreViews &second = fixture.open(mode);
        QCOMPARE(second.DirectoryListBox1->Directory(), folder.path());
        QCOMPARE(listed(second), QStringList {QStringLiteral("a.jpg")});
        QCOMPARE(second.ListBox1->currentRow(), 0);
        fixture.closeBrowser();
    }

    // A mode switch in an open window does not scan again: the selection stays.
    BrowserFixture::touch(QDir(folder.path()).filePath(QStringLiteral("b.jpg")));
    TFormPreViews &third = fixture.open(0);
    // A new window does scan: b.jpg, made while no window was open, is there.
    QCOMPARE(listed(third), (QStringList {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    // Not the first row, so a scan that selects the first file would be noticed.
    third.ListBox1->setCurrentRow(1);
    BrowserFixture::touch(QDir(folder.path()).filePath(QStringLiteral("c.jpg")));
    // With a window open this switches its mode and makes no new one, so `third` stays valid.
    fixture.open(1);
    // c.jpg is on disk but not in the list, which shows that no scan took place.
    QCOMPARE(third.ListBox1->count(), 2);
    QCOMPARE(third.ListBox1->currentRow(), 1);

    // A "filedir" elsewhere is opened when the switch completes.
    fixture.form->WriteSettingString(QStringLiteral("filedir"), fixture.startDir.path());
    fixture.open(2);
    QCOMPARE(third.DirectoryListBox1->Directory(), fixture.startDir.path());
    QCOMPARE(listed(third), QStringList {QStringLiteral("here.jpg")});
    // Row 1 was selected before. The new folder is listed afresh and starts at its first file.
    QCOMPARE(third.ListBox1->currentRow(), 0);
}

QTEST_MAIN(TstFolderScan)
#include "tst_folderscan.moc"
