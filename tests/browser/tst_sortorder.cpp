// The file list's order from "Вид" › "Сортировка": by name, date taken,
// modification time or size, reversed; the selected file kept, the slides
// following, and the order kept as "sortorder".
#include "browser/sortkeys.h"
#include "browser/viewkeys.h"
#include "support/browserfixture.h"
#include "support/metadatafiles.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimeZone>

namespace {
// Noon on 1 June in local time. The photos' times lie years apart, so neither the hour nor the
// zone can change their order.
QDateTime at(int year)
{
    return QDateTime(QDate(year, 6, 1), QTime(12, 0));
}
} // namespace

// Each test starts with its own browser fixture and its own empty temporary folder. The order is
// checked as the user sees it, from the texts in the list widget, while the key function and the
// check of stored values are also tested directly.
class TstSortOrder : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void keysOfOneFile();
    void storedValues_data();
    void storedValues();
    void orders_data();
    void orders();
    void selectedFileStaysShown();
    void slidesFollowTheOrder();
    void scanTakesTheStoredOrder();
    void fileCopiedInTakesItsPlace();

private:
    QString path(const QString &name) const { return QDir(folder->path()).filePath(name); }
    // Four photos whose names, dates taken, times and sizes sort differently.
    void writePhotos();
    TFormPreViews &openFolder(int mode);
    QStringList listed() const;
    void choose(QAction *item);

    // Held by pointer so that init() can build a new one for each test and cleanup() can choose
    // the order in which the two go.
    std::unique_ptr<BrowserFixture> fixture;
    std::unique_ptr<QTemporaryDir> folder;
};

void TstSortOrder::init()
{
    fixture = std::make_unique<BrowserFixture>();
    folder = std::make_unique<QTemporaryDir>();
}

void TstSortOrder::cleanup()
{
    // A test that leads to a message box fails here even if its own checks passed, so the tests
    // need not check for boxes themselves.
    QCOMPARE(fixture->box->shown().size(), 0);
    // The browser goes first, while the folder it lists still exists. Resetting the folder deletes
    // the directory with its files.
    fixture.reset();
    folder.reset();
}

void TstSortOrder::writePhotos()
{
    // name   taken  modified  size
    // a.jpg  2021   2010      smallest (and wide)
    // B.jpg  2019   2013      largest
    // c.jpg  none   2020 (its date taken then)  middle
    // d.jpg  2022   2011      second
    const struct {
        const char *name;
        // In Exif form, with colons in the date too. Empty for c.jpg, whose place by date taken
        // must then come from its file time.
        QByteArray taken;
        int modified;
        // In pixels. The byte sizes are expected to follow the areas: 1024 for a.jpg, 8000 for
        // c.jpg, 30000 for d.jpg and 120000 for B.jpg. The 4:1 shape of a.jpg also lets the slide
        // test recognise it.
        QSize size;
    } photos[] = {
        {"a.jpg", "2021:01:01 10:00:00", 2010, QSize(64, 16)},
        {"B.jpg", "2019:01:01 10:00:00", 2013, QSize(400, 300)},
        {"c.jpg", "", 2020, QSize(100, 80)},
        {"d.jpg", "2022:01:01 10:00:00", 2011, QSize(200, 150)},
    };
    for (const auto &photo : photos) {
        const QString file = path(QString::fromLatin1(photo.name));
        BrowserFixture::writeFile(file,
            withExif(BrowserFixture::pictureBytes(photo.size, "jpg"),
                {0, false, "Camera", photo.taken}));
        // The time is set on a second handle once the contents are written, since writing would
        // replace it with the present time. Qt needs the file open for this.
        QFile handle(file);
        QVERIFY(handle.open(QIODevice::ReadWrite));
        QVERIFY(handle.setFileTime(at(photo.modified), QFileDevice::FileModificationTime));
    }
}

TFormPreViews &TstSortOrder::openFolder(int mode)
{
    // The photos must be complete, times included, before the folder is set, or the scan could
    // read keys that are still changing.
    writePhotos();
    TFormPreViews &browser = fixture->open(mode);
    BrowserFixture::layOut(browser);
    browser.DirectoryListBox1->setDirectory(folder->path());
    fixture->settle();
    return browser;
}

QStringList TstSortOrder::listed() const
{
    QStringList names;
    const QListWidget &list = *fixture->browser().ListBox1;
    for (int row = 0; row < list.count(); ++row)
        names << list.item(row)->text();
    return names;
}

// Triggering goes the way of a click in the menu, including the change of a checkable item's mark.
// The events that follow are handled before this returns.
void TstSortOrder::choose(QAction *item)
{
    item->trigger();
    fixture->settle();
}

void TstSortOrder::keysOfOneFile()
{
    writePhotos();
    const QString dated = path(QStringLiteral("a.jpg"));
    const QString undated = path(QStringLiteral("c.jpg"));
    QCOMPARE(sortKeyOf(dated, SortKey::DateTaken),
        QDateTime(QDate(2021, 1, 1), QTime(10, 0)).toMSecsSinceEpoch());
    // A date without its offset is the camera's clock in the zone given.
    const QTimeZone moscow("Europe/Moscow");
    // In January 2021 Moscow was three hours ahead of UTC, so 10:00 on the camera's clock is 07:00
    // UTC. The call above gives no zone, and there the same text is read as local time.
    QCOMPARE(sortKeyOf(dated, SortKey::DateTaken, moscow),
        QDateTime(QDate(2021, 1, 1), QTime(7, 0), Qt::UTC).toMSecsSinceEpoch());
    // No date in the photo: its file's time.
    QCOMPARE(sortKeyOf(undated, SortKey::DateTaken), at(2020).toMSecsSinceEpoch());
    QCOMPARE(sortKeyOf(dated, SortKey::Modified), at(2010).toMSecsSinceEpoch());
    // The size key is the plain byte count, compared with what the file system reports because the
    // encoded length isn't fixed by the test.
    QCOMPARE(sortKeyOf(dated, SortKey::Size), QFileInfo(dated).size());
    // Removed between the listing and the reading: first, never a failure.
    for (const SortKey key : {SortKey::DateTaken, SortKey::Modified, SortKey::Size})
        QCOMPARE(
            sortKeyOf(path(QStringLiteral("gone.jpg")), key), std::numeric_limits<qint64>::min());
}

void TstSortOrder::storedValues_data()
{
    QTest::addColumn<qint32>("value");
    QTest::addColumn<bool>("valid");
    QTest::newRow("by name") << 0 << true;
    QTest::newRow("by size") << 3 << true;
    // The key is a number from 0 to 3, and 16 is added for the reversed order: 17 is 16 + 1, and
    // 19 below is 16 + 3.
    QTest::newRow("by date, reversed") << 17 << true;
    QTest::newRow("by size, reversed") << 19 << true;
    QTest::newRow("no such order") << 4 << false;
    QTest::newRow("reversed twice") << 32 << false;
    QTest::newRow("negative") << -1 << false;
    QTest::newRow("missing (0xFFFFFF)") << 16777215 << false;
}

void TstSortOrder::storedValues()
{
    QFETCH(qint32, value);
    QFETCH(bool, valid);
    QCOMPARE(TForm1::ValidSortOrder(value), valid);
}

void TstSortOrder::orders_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("stored");
    // Letter case is ignored: by character codes the capital B.jpg would come before a.jpg.
    QTest::newRow("by name") << "SortByName1" << false
                             << QStringList {"a.jpg", "B.jpg", "c.jpg", "d.jpg"} << 0;
    // c.jpg counts with its file time of 2020, so it falls between 2019 (B.jpg) and 2021 (a.jpg).
    QTest::newRow("by date taken, the file's time without one")
        << "SortByDate1" << false << QStringList {"B.jpg", "c.jpg", "a.jpg", "d.jpg"} << 1;
    QTest::newRow("by modification time")
        << "SortByTime1" << false << QStringList {"a.jpg", "d.jpg", "B.jpg", "c.jpg"} << 2;
    QTest::newRow("by size") << "SortBySize1" << false
                             << QStringList {"a.jpg", "c.jpg", "d.jpg", "B.jpg"} << 3;
    QTest::newRow("by name, reversed")
        << "SortByName1" << true << QStringList {"d.jpg", "c.jpg", "B.jpg", "a.jpg"} << 16;
    QTest::newRow("by date taken, reversed")
        << "SortByDate1" << true << QStringList {"d.jpg", "a.jpg", "c.jpg", "B.jpg"} << 17;
}

void TstSortOrder::orders()
{
    QFETCH(QString, item);
    QFETCH(bool, reversed);
    QFETCH(QStringList, expected);
    QFETCH(int, stored);
    openFolder(0);
    TForm1 &form = *fixture->form;
    // A name that matches none of the first three falls through to the size item, so a misspelt
    // name in the table would test the order by size.
    QAction *chosen = item == "SortByName1" ? form.SortByName1
        : item == "SortByDate1"             ? form.SortByDate1
        : item == "SortByTime1"             ? form.SortByTime1
                                            : form.SortBySize1;
    choose(chosen);
    // Reversing is a separate switch on top of the key chosen: the key's item must stay checked,
    // and the stored value grows by 16.
    if (reversed)
        choose(form.SortReverse1);
    // The order may be reached only after some further work, so the comparison is repeated until
    // it holds or its time runs out.
    QTRY_COMPARE(listed(), expected);
    QCOMPARE(form.ReadSettingInt(QStringLiteral("sortorder")), stored);
    QVERIFY(chosen->isChecked());
    QCOMPARE(form.SortReverse1->isChecked(), reversed);
    for (QAction *other : {form.SortByName1, form.SortByDate1, form.SortByTime1, form.SortBySize1})
        QCOMPARE(other->isChecked(), other == chosen);
}

void TstSortOrder::selectedFileStaysShown()
{
    TFormPreViews &browser = openFolder(0);
    browser.RunViewCommand(ViewCommand::Last); // d.jpg
    fixture->settle();
    QCOMPARE(browser.ListBox1->currentItem()->text(), QStringLiteral("d.jpg"));
    // The cache key identifies the image data itself. A picture decoded again would get another
    // key, even with equal pixels.
    const qint64 shown = browser.Image1->picture().image.cacheKey();

    choose(fixture->form->SortBySize1);
    QTRY_COMPARE(listed(), (QStringList {"a.jpg", "c.jpg", "d.jpg", "B.jpg"}));
    // Still selected, at its new row, and not read again.
    QCOMPARE(browser.ListBox1->currentRow(), 2);
    QCOMPARE(browser.ListBox1->currentItem()->text(), QStringLiteral("d.jpg"));
    // The caption counts from 1, so row 2 is shown as number 3 of 4.
    QVERIFY2(fixture->form->Edit1->text().startsWith(QStringLiteral(" Ф.№ 3 - из 4")),
        qPrintable(fixture->form->Edit1->text()));
    QCOMPARE(browser.Image1->picture().image.cacheKey(), shown);
    // A step goes on in the new order.
    browser.RunViewCommand(ViewCommand::Forward);
    fixture->settle();
    QCOMPARE(browser.ListBox1->currentItem()->text(), QStringLiteral("B.jpg"));
}

void TstSortOrder::slidesFollowTheOrder()
{
    TFormPreViews &browser = openFolder(1);
    choose(fixture->form->SortByDate1);
    QTRY_COMPARE(listed(), (QStringList {"B.jpg", "c.jpg", "a.jpg", "d.jpg"}));
    fixture->settle();
    // The slides were built anew: a.jpg, the only wide picture, is on the
    // slide of its new row.
    const int row = int(listed().indexOf(QStringLiteral("a.jpg")));
    bool found = false;
    for (const PictureControl *slide : browser.SlideImages) {
        if (!slide || slide->isHidden())
            continue;
        const QSize size = slide->picture().image.size();
        // Of the four only a.jpg is at least three times as wide as high (64 against 48). The
        // comparison works both ways: a wide slide must carry that row in its Tag, and no other
        // slide may.
        QCOMPARE(size.width() >= 3 * size.height(), slide->Tag == row);
        found = found || slide->Tag == row;
    }
    // Without this the loop would also pass if no visible slide stood for that row.
    QVERIFY(found);
}

void TstSortOrder::scanTakesTheStoredOrder()
{
    // Set before the folder is opened, so the first scan already has to use it and no menu item is
    // triggered.
    fixture->form->SetSortOrder(TForm1::kSortBySize | TForm1::kSortReversed);
    openFolder(0);
    // Sizes and times come with the scan: ordered at once.
    QCOMPARE(listed(), (QStringList {"B.jpg", "d.jpg", "c.jpg", "a.jpg"}));
    QVERIFY(fixture->form->SortBySize1->isChecked());
    QVERIFY(fixture->form->SortReverse1->isChecked());
}

void TstSortOrder::fileCopiedInTakesItsPlace()
{
    openFolder(0);
    choose(fixture->form->SortByDate1);
    QTRY_COMPARE(listed(), (QStringList {"B.jpg", "c.jpg", "a.jpg", "d.jpg"}));
    // Taken before all of them, though its name and time put it last.
    BrowserFixture::writeFile(path(QStringLiteral("z.jpg")),
        withExif(BrowserFixture::pictureBytes(QSize(16, 12), "jpg"),
            {0, false, "Camera", "2000:01:01 00:00:00"}));
    // The test asks for no new listing: the browser has to notice the file itself and read its
    // date, hence the longer wait of up to 10 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(
        listed(), (QStringList {"z.jpg", "B.jpg", "c.jpg", "a.jpg", "d.jpg"}), 10000);
}

// Supplies main() with the application object that widgets need. The include below brings in the
// meta-object code, which a Q_OBJECT class defined in a source file requires.
QTEST_MAIN(TstSortOrder)
#include "tst_sortorder.moc"
