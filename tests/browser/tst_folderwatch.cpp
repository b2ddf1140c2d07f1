// The folder shown kept current as other programs change it: files copied
// in, deleted, renamed and still being written, and the folder removed.
#include "browser/folderwatch.h"
#include "support/browserfixture.h"
#include "widgets/colorpanel.h"
#include "widgets/filterbox.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"
#include "widgets/propertieswindow.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QTest>

namespace {
// Upper bound only: the QTRY macros poll while running the event loop and go on as soon as the
// condition holds, so a passing test doesn't spend this time.
constexpr int kWaitMs = 5000;

// Texts come in row order, so comparing with an expected list checks the sorting as well as the
// set of files.
QStringList listed(const TFormPreViews &browser)
{
    QStringList names;
    for (int i = 0; i < browser.ListBox1->count(); ++i)
        names << browser.ListBox1->item(i)->text();
    return names;
}

// Each file of its own size, so the picture on show tells its file.
QSize sizeOf(const QString &name)
{
    // The remainder is taken while the hash is still unsigned, so n is 0 to 39 and sizes run from
    // 16 x 12 to 94 x 51. The size depends on the name alone, which lets a test work out again
    // what a file it wrote earlier must look like.
    const int n = int(qHash(name) % 40);
    return QSize(16 + 2 * n, 12 + n);
}

// The suffix picks the encoder, so the bytes match the name. Any other suffix, such as txt, gets
// plain text: the file exists on disk for the filter to leave out.
void writePicture(const QDir &dir, const QString &name)
{
    const QString kind = name.section(u'.', -1).toLower();
    BrowserFixture::writeFile(dir.filePath(name),
        kind == u"jpg" || kind == u"bmp"
            ? BrowserFixture::pictureBytes(sizeOf(name), qPrintable(kind))
            : QByteArray("not a picture"));
}

// The fields without a parameter are the same in every entry, so two entries built here differ
// only in name, size and inode.
FolderEntry entry(const char *name, qint64 size, quint64 inode)
{
    return {QString::fromLatin1(name), size, 1000000000, true, 1, inode};
}

// Sorted, so a comparison doesn't depend on the order in which changes are reported.
QStringList names(const std::vector<FolderEntry> &entries)
{
    QStringList out;
    for (const FolderEntry &e : entries)
        out << e.name;
    out.sort();
    return out;
}
} // namespace

// Qt Test runs the private slots in the order declared and takes the rows of a test from the slot
// of the same name ending in _data. The first two tests drive FolderListing alone with times
// passed in, so they touch no disk and no clock. The others change a real temporary folder behind
// the browser's back and wait for its list to follow.
class TstFolderWatch : public QObject {
    Q_OBJECT
private slots:
    void settling();
    void renameReportedAtOnce();
    void addedAndRemoved_data();
    void addedAndRemoved();
    void selectedRemoved_data();
    void selectedRemoved();
    void selectedRenamed();
    void growingFileWaits();
    void panoramaShowsAddedFile();
    void folderRemoved();
};

// A file is reported once it has stood still kSettleMs; one known before
// the watch is not reported again, and one gone is reported at once.
void TstFolderWatch::settling()
{
    // The seed holds kUnknown in its third field and leaves out the last two. The first update
    // brings real values for them, and filling them in must not count as a change to old.jpg.
    FolderListing listing({{QStringLiteral("old.jpg"), 5, FolderEntry::kUnknown, true}});
    auto changes = listing.update({entry("old.jpg", 5, 7), entry("new.jpg", 10, 8)}, 0);
    QVERIFY(changes.changed.empty());
    QVERIFY(changes.removed.isEmpty());
    // new.jpg was first seen at 0, so the whole settling time is still ahead.
    QCOMPARE(changes.recheckInMs, FolderListing::kSettleMs);
    // Growing from 10 to 20 at time 200 restarts the wait, so the file is now due at 200 + 300 =
    // 500 and not at 300.
    changes = listing.update({entry("old.jpg", 5, 7), entry("new.jpg", 20, 8)}, 200);
    QVERIFY(changes.changed.empty()); // it grew: it waits again
    QCOMPARE(changes.recheckInMs, FolderListing::kSettleMs);
    changes = listing.update({entry("old.jpg", 5, 7), entry("new.jpg", 20, 8)}, 450);
    QVERIFY(changes.changed.empty());
    // What is left of the wait: 500 - 450 = 50.
    QCOMPARE(changes.recheckInMs, 50);
    // Exactly at the due time the file counts as settled; the limit is inclusive.
    changes = listing.update({entry("old.jpg", 5, 7), entry("new.jpg", 20, 8)}, 500);
    QCOMPARE(names(changes.changed), QStringList {QStringLiteral("new.jpg")});
    // -1 means no file is waiting, so no further look is needed.
    QCOMPARE(changes.recheckInMs, -1);
    // old.jpg is missing for the first time here and is reported in this very update, while
    // new.jpg, reported once, stays out of the list.
    changes = listing.update({entry("new.jpg", 20, 8)}, 510);
    QVERIFY(changes.changed.empty());
    QCOMPARE(changes.removed, QStringList {QStringLiteral("old.jpg")});
    QVERIFY(!listing.update({entry("new.jpg", 20, 8)}, 900).moved);
}

// A rename is the old name gone and the new one there in one report.
void TstFolderWatch::renameReportedAtOnce()
{
    // With true, an update has already given the listing a.jpg's inode 7. With false, the rename
    // arrives when only the seed is known, without an inode. Both must end in the same report.
    for (const bool readBefore : {true, false}) {
        FolderListing listing({{QStringLiteral("a.jpg"), 5, FolderEntry::kUnknown, true}});
        if (readBefore)
            listing.update({entry("a.jpg", 5, 7)}, 0);
        // Everything but the name matches a.jpg. At time 10 an ordinary new file would still be
        // settling, so b.jpg can be reported only because it is recognised as the old file.
        const auto changes = listing.update({entry("b.jpg", 5, 7)}, 10);
        QCOMPARE(names(changes.changed), QStringList {QStringLiteral("b.jpg")});
        QCOMPARE(changes.removed, QStringList {QStringLiteral("a.jpg")});
    }
}

void TstFolderWatch::addedAndRemoved_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("expected");
    // A0.jpg sorts before the shown b.jpg and pushes it from row 0 to row 1, so keeping the row
    // number would select the wrong file. a.txt is written but must not be listed under filter 4.
    QTest::newRow("copied in, in order")
        << 4 << QStringList {"a.txt", "A0.jpg", "c.jpg", "z.bmp"} << QStringList {}
        << QStringList {"A0.jpg", "b.jpg", "c.jpg", "d.jpg", "z.bmp"};
    QTest::newRow("deleted") << 4 << QStringList {} << QStringList {"d.jpg"}
                             << QStringList {"b.jpg"};
    // Filter 2 passes jpg but not bmp, so e.bmp is left out here although filter 4 lists z.bmp.
    QTest::newRow("only the filter's kinds")
        << 2 << QStringList {"n.txt", "c.jpg", "e.bmp"} << QStringList {}
        << QStringList {"b.jpg", "c.jpg", "d.jpg"};
}

// Other files come and go; the file shown stays shown, not read again.
void TstFolderWatch::addedAndRemoved()
{
    QFETCH(int, filter);
    QFETCH(QStringList, added);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, expected);
    BrowserFixture fixture;
    QTemporaryDir folder;
    QDir dir(folder.path());
    for (const char *name : {"b.jpg", "d.jpg"})
        writePicture(dir, QString::fromLatin1(name));
    TFormPreViews &browser = fixture.open(0);
    BrowserFixture::layOut(browser);
    browser.FilterComboBox1->setCurrentIndex(filter);
    QVERIFY(browser.DirectoryListBox1->setDirectory(folder.path()));
    QCOMPARE(browser.ListBox1->currentRow(), 0);
    // Copies of a QImage share its cache key and a newly decoded image gets another, so an equal
    // key later proves that the file was not read again.
    const qint64 shownKey = browser.Image1->picture().image.cacheKey();

    for (const QString &name : added)
        writePicture(dir, name);
    for (const QString &name : removed)
        QVERIFY(dir.remove(name));
    // The browser is told nothing; the event loop run by this wait is what lets the watch notice
    // the files.
    QTRY_COMPARE_WITH_TIMEOUT(listed(browser), expected, kWaitMs);
    // In the first row b.jpg is at index 1 of five, so the row must be 1 and the line must begin "
    // Ф.№ 2 - из 5".
    const int row = int(expected.indexOf(QStringLiteral("b.jpg")));
    QCOMPARE(browser.ListBox1->currentRow(), row);
    QCOMPARE(browser.Image1->picture().image.cacheKey(), shownKey);
    // "Ф.№" itself contains a dot, so sections 0 and 1 together keep the text up to the second dot
    // and drop the rest of the line.
    QCOMPARE(fixture.form->InformationLine().section(u'.', 0, 1),
        QStringLiteral(" Ф.№ %1 - из %2").arg(row + 1).arg(expected.size()));
    QVERIFY(fixture.box->shown().isEmpty());
}

void TstFolderWatch::selectedRemoved_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("next"); // empty: the view empties
    // Without b.jpg the list is c.jpg, d.jpg, and row 0 now holds c.jpg.
    QTest::newRow("the one after it") << 0 << QStringLiteral("c.jpg");
    // Without d.jpg only rows 0 and 1 are left, so row 2 falls back to row 1, again c.jpg.
    QTest::newRow("the last: the one before") << 2 << QStringLiteral("c.jpg");
}

// As after a delete: the file now at its row is shown, the last when fewer
// are left.
void TstFolderWatch::selectedRemoved()
{
    QFETCH(int, selected);
    QFETCH(QString, next);
    BrowserFixture fixture;
    QTemporaryDir folder;
    QDir dir(folder.path());
    const QStringList files {"b.jpg", "c.jpg", "d.jpg"};
    for (const QString &name : files)
        writePicture(dir, name);
    TFormPreViews &browser = fixture.open(0);
    BrowserFixture::layOut(browser);
    QVERIFY(browser.DirectoryListBox1->setDirectory(folder.path()));
    browser.ListBox1->setCurrentRow(selected);
    // Setting the row emits no click, so the handler is called directly to put the file on show.
    browser.ListBox1Click(browser.ListBox1);
    QCOMPARE(browser.Image1->picture().image.size(), sizeOf(files[selected]));

    QVERIFY(dir.remove(files[selected]));
    // Only the list is waited for. The checks below run without another turn of the event loop, so
    // selection, picture and path must be up to date by the time the list has shrunk.
    QTRY_COMPARE_WITH_TIMEOUT(listed(browser).size(), 2, kWaitMs);
    QCOMPARE(browser.ListBox1->currentItem()->text(), next);
    QCOMPARE(browser.Image1->picture().image.size(), sizeOf(next));
    QCOMPARE(browser.ShownPath(), dir.filePath(next));
}

// Renamed by another program: still selected and shown under its new name,
// not read again; a step goes on from there.
void TstFolderWatch::selectedRenamed()
{
    BrowserFixture fixture;
    QTemporaryDir folder;
    QDir dir(folder.path());
    for (const char *name : {"b.jpg", "c.jpg"})
        writePicture(dir, QString::fromLatin1(name));
    TFormPreViews &browser = fixture.open(0);
    BrowserFixture::layOut(browser);
    QVERIFY(browser.DirectoryListBox1->setDirectory(folder.path()));
    const qint64 shownKey = browser.Image1->picture().image.cacheKey();
    browser.Properties1->trigger();
    const PropertiesWindow *properties = browser.findChild<PropertiesWindow *>();
    QVERIFY(properties);
    // Reads the groups afresh at each call, so it can be polled while the window changes. A
    // missing row gives an empty string, which simply keeps the wait going.
    const auto shownName = [&] {
        for (const PropertyGroup &group : properties->groups()) {
            for (const auto &[name, value] : group.rows) {
                if (group.title == QStringLiteral("Файл") && name == QStringLiteral("Имя"))
                    return value;
            }
        }
        return QString();
    };
    QTRY_COMPARE(shownName(), QStringLiteral("b.jpg"));

    // e.jpg sorts after c.jpg, so the shown file moves from row 0 to row 1; a selection that
    // merely kept its row would land on c.jpg.
    QVERIFY(dir.rename(QStringLiteral("b.jpg"), QStringLiteral("e.jpg")));
    QTRY_COMPARE_WITH_TIMEOUT(
        listed(browser), (QStringList {QStringLiteral("c.jpg"), QStringLiteral("e.jpg")}), kWaitMs);
    QCOMPARE(browser.ListBox1->currentRow(), 1);
    QCOMPARE(browser.Image1->picture().image.cacheKey(), shownKey);
    QCOMPARE(browser.ShownPath(), dir.filePath(QStringLiteral("e.jpg")));
    QVERIFY(browser.showsCurrentFile());
    QVERIFY(fixture.box->shown().isEmpty());
    QTRY_COMPARE(shownName(), QStringLiteral("e.jpg")); // «Свойства» follows the name
}

// Written in steps closer together than the settling time: listed only once
// it stopped growing.
void TstFolderWatch::growingFileWaits()
{
    BrowserFixture fixture;
    QTemporaryDir folder;
    QDir dir(folder.path());
    writePicture(dir, QStringLiteral("b.jpg"));
    TFormPreViews &browser = fixture.open(0);
    QVERIFY(browser.DirectoryListBox1->setDirectory(folder.path()));

    const QByteArray bytes = BrowserFixture::pictureBytes(QSize(320, 240), "jpg");
    QFile file(dir.filePath(QStringLiteral("a.jpg")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    constexpr int kSteps = 10;
    QElapsedTimer sinceWrite;
    for (int step = 0; step < kSteps; ++step) {
        // Each slice ends where the next begins, whatever the rounding: for 1234 bytes, 0 to 123,
        // 123 to 246, and at last 1110 to 1234. No byte is lost or written twice.
        const qsizetype from = bytes.size() * step / kSteps;
        file.write(bytes.mid(from, bytes.size() * (step + 1) / kSteps - from));
        // Without the flush the bytes could stay in QFile's buffer and the file on disk would not
        // grow at each step.
        QVERIFY(file.flush());
        sinceWrite.start();
        // Waits a third of the settling time with the event loop running, so the watch gets its
        // chance to list the file too early. Ten such pauses exceed kSettleMs together, which
        // catches a wait counted only from the first sight of the file.
        QTRY_VERIFY(sinceWrite.elapsed() >= FolderListing::kSettleMs / 3);
        QCOMPARE(listed(browser), QStringList {QStringLiteral("b.jpg")});
    }
    file.close();
    QTRY_COMPARE_WITH_TIMEOUT(
        listed(browser), (QStringList {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}), kWaitMs);
}

void TstFolderWatch::panoramaShowsAddedFile()
{
    BrowserFixture fixture;
    QTemporaryDir folder;
    QDir dir(folder.path());
    for (const char *name : {"b.jpg", "d.jpg"})
        writePicture(dir, QString::fromLatin1(name));
    TFormPreViews &browser = fixture.open(2);
    BrowserFixture::layOut(browser);
    QVERIFY(browser.DirectoryListBox1->setDirectory(folder.path()));
    fixture.settle();
    // Counts only slides that exist, are not hidden and lie in Panel3. Tag is the slide's row in
    // the list, so the names come out right only if the tags move with the rows: d.jpg goes from
    // row 1 to row 2 once c.jpg is added.
    const auto slideFiles = [&browser] {
        QStringList files;
        for (const PictureControl *slide : browser.SlideImages) {
            if (slide && !slide->isHidden() && slide->parentWidget() == browser.Panel3)
                files << browser.ListBox1->item(slide->Tag)->text();
        }
        files.sort();
        return files;
    };
    QCOMPARE(slideFiles(), (QStringList {QStringLiteral("b.jpg"), QStringLiteral("d.jpg")}));

    writePicture(dir, QStringLiteral("c.jpg"));
    QTRY_COMPARE_WITH_TIMEOUT(listed(browser).size(), 3, kWaitMs);
    fixture.settle();
    QCOMPARE(slideFiles(),
        (QStringList {QStringLiteral("b.jpg"), QStringLiteral("c.jpg"), QStringLiteral("d.jpg")}));
}

void TstFolderWatch::folderRemoved()
{
    BrowserFixture fixture;
    QTemporaryDir parent;
    // The watched folder is a subfolder, so it can vanish while the temporary folder around it
    // stays.
    QDir dir(parent.filePath(QStringLiteral("photos")));
    QVERIFY(QDir().mkpath(dir.path()));
    writePicture(dir, QStringLiteral("b.jpg"));
    TFormPreViews &browser = fixture.open(0);
    QVERIFY(browser.DirectoryListBox1->setDirectory(dir.path()));
    // Makes sure a picture is on show first; otherwise finding the view empty afterwards would
    // prove nothing.
    QVERIFY(!browser.Image1->picture().isEmpty());

    QVERIFY(QDir(dir.path()).removeRecursively());
    QTRY_VERIFY_WITH_TIMEOUT(listed(browser).isEmpty(), kWaitMs);
    QVERIFY(browser.Image1->picture().isEmpty());
    QVERIFY(fixture.box->shown().isEmpty());
}

// Supplies main with the application object that widgets need. The moc file is included after the
// class because a Q_OBJECT class defined in a .cpp needs its generated code in the same unit.
QTEST_MAIN(TstFolderWatch)
#include "tst_folderwatch.moc"
