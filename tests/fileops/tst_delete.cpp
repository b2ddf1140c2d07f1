// Deleting the current file: the question, the deletion, the rescan, the
// report of a file that stays, and a list left empty.
#include "support/browserfixture.h"
#include "system/fileattributes.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QTest>

namespace {
// Compared whole with the text of the box, so the leading spaces and the line break count too.
QString question(const QString &path)
{
    return QStringLiteral("   Вы уверены, что хотите удалить файл\n ") + path;
}

QString notDeleted(const QString &path)
{
    return QStringLiteral("Файл ") + path
        + QStringLiteral(" не удален!\nВозможно он защищен от записи (readonly)!");
}

// The names come in row order, so a comparison also checks the sorting of the list.
QStringList listed(const TFormPreViews &browser)
{
    QStringList names;
    for (int i = 0; i < browser.ListBox1->count(); ++i)
        names << browser.ListBox1->item(i)->text();
    return names;
}
} // namespace

// The answers to the boxes are queued before the command runs, because the command asks and goes
// on within the one call. Afterwards the tests compare the windows shown, the files on disk and
// the row selected.
class TstDelete : public QObject {
    Q_OBJECT
private slots:
    void init();
    // The windows are closed before init() of the next test removes the folder they show.
    void cleanup() { fixture.reset(); }

    void questionNamesThePath();
    void questionInTheRoot();
    void yesDeletesAndShowsTheNextFile_data();
    void yesDeletesAndShowsTheNextFile();
    void readOnlyFileStaysAndIsReported();
    void fileAlreadyGoneIsNoError();
    void lastPictureLeavesNothingToActOn();
    void mainMenuForwards();

private:
    QString path(const QString &name) const { return QDir(folder->path()).filePath(name); }
    void openFolder(const QStringList &names);
    void select(const QString &name);

    std::unique_ptr<BrowserFixture> fixture;
    std::unique_ptr<QTemporaryDir> folder;
    TFormPreViews *browser = nullptr;
};

void TstDelete::init()
{
    fixture = std::make_unique<BrowserFixture>();
    folder = std::make_unique<QTemporaryDir>();
}

// The files are made before the folder is entered, so that the scan finds them. An empty list
// opens the folder with what the test has put there itself.
void TstDelete::openFolder(const QStringList &names)
{
    for (const QString &name : names)
        BrowserFixture::touch(path(name));
    browser = &fixture->open(0);
    BrowserFixture::layOut(*browser);
    QVERIFY(browser->DirectoryListBox1->setDirectory(folder->path()));
}

// The check comes before first(), which must not be called on an empty list.
void TstDelete::select(const QString &name)
{
    const auto found = browser->ListBox1->findItems(name, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    browser->ListBox1->setCurrentItem(found.first());
}

void TstDelete::questionNamesThePath()
{
    openFolder({QStringLiteral("a.jpg"), QStringLiteral("b.bmp")});
    select(QStringLiteral("b.bmp"));
    fixture->box->boxAnswers.push_back(Dialogs::No);
    browser->Delete1->trigger();

    QCOMPARE(fixture->box->texts(QStringLiteral("box")),
        QStringList {question(path(QStringLiteral("b.bmp")))});
    QCOMPARE(fixture->box->shown().constFirst().caption, QStringLiteral("Вопрос?"));
    // Nothing brings a deleted file back, so Enter answers No.
    QCOMPARE(fixture->box->shown().constFirst().buttons, Dialogs::Buttons::YesNoDefaultNo);
    QVERIFY(QFile::exists(path(QStringLiteral("b.bmp"))));
    // After a No the selection stays on b.bmp, the second row.
    QCOMPARE(browser->ListBox1->currentRow(), 1);
}

// Folder and name are joined with a slash, and the root already ends in one: the question must say
// "/name", not "//name".
void TstDelete::questionInTheRoot()
{
    openFolder({QStringLiteral("a.jpg")});
    // The root plays the drive root: a file in it is "/name". The name is
    // put into the list by hand, so nothing in the real root is touched.
    browser->DirectoryListBox1->setDirectory(QStringLiteral("/"));
    QCOMPARE(browser->DirectoryListBox1->Directory(), QStringLiteral("/"));
    {
        // With its signals blocked the list does not tell the browser of a row whose file does not
        // exist.
        const QSignalBlocker quiet(browser->ListBox1);
        browser->ListBox1->clear();
        browser->ListBox1->addItem(QStringLiteral("brindlewick-none.jpg"));
        browser->ListBox1->setCurrentRow(0);
    }
    fixture->box->boxAnswers.push_back(Dialogs::No);
    browser->Delete1Click(nullptr);
    QCOMPARE(fixture->box->texts(QStringLiteral("box")),
        QStringList {question(QStringLiteral("/brindlewick-none.jpg"))});
}

// The row number is kept where it can be: with row 0 gone, b.bmp moves up into it. With row 2 gone
// there is no such row left, so the new last one, row 1, is taken.
void TstDelete::yesDeletesAndShowsTheNextFile_data()
{
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("shown");
    QTest::newRow("first: the second") << QStringLiteral("a.jpg") << QStringLiteral("b.bmp");
    QTest::newRow("middle: the one after") << QStringLiteral("b.bmp") << QStringLiteral("c.jpg");
    QTest::newRow("last: the new last") << QStringLiteral("c.jpg") << QStringLiteral("b.bmp");
}

void TstDelete::yesDeletesAndShowsTheNextFile()
{
    QFETCH(QString, deleted);
    QFETCH(QString, shown);

    // Each picture its own width, so the one shown tells which file it is.
    const QStringList names {
        QStringLiteral("a.jpg"), QStringLiteral("b.bmp"), QStringLiteral("c.jpg")};
    // The widths are 10, 11 and 12, in the order of the names.
    for (qsizetype i = 0; i < names.size(); ++i) {
        BrowserFixture::writeFile(path(names[i]),
            BrowserFixture::pictureBytes(
                QSize(10 + int(i), 8), names[i].endsWith(u"bmp") ? "bmp" : "jpg"));
    }
    // No names are passed, since the pictures with their own widths are already written.
    openFolder({});
    select(deleted);
    fixture->box->boxAnswers.push_back(Dialogs::Yes);
    browser->Delete1->trigger();

    QVERIFY(!QFile::exists(path(deleted)));
    QStringList left = names;
    left.removeOne(deleted);
    QCOMPARE(listed(*browser), left);
    QCOMPARE(browser->ListBox1->currentItem()->text(), shown);
    // For c.jpg the index is 2 and the width 12. This checks the picture itself, not just the row
    // selected.
    QCOMPARE(browser->Image1->picture().image.width(), 10 + int(names.indexOf(shown)));
    QCOMPARE(fixture->form->ReadSettingString(QStringLiteral("filedir")), folder->path());
    // The question was the one window; a deletion that works reports nothing.
    QCOMPARE(fixture->box->shown().size(), 1);
}

void TstDelete::readOnlyFileStaysAndIsReported()
{
    openFolder({QStringLiteral("a.jpg"), QStringLiteral("b.bmp")});
    // On Unix the right to delete a file lies with its folder, not with its own mode. The refusal
    // must therefore come from a look at the attribute.
    QVERIFY(QFile::setPermissions(path(QStringLiteral("b.bmp")), QFile::ReadOwner));
    select(QStringLiteral("b.bmp"));
    fixture->box->boxAnswers.push_back(Dialogs::Yes);
    browser->Delete1Click(nullptr);

    QVERIFY(QFile::exists(path(QStringLiteral("b.bmp"))));
    // The order counts: first the question, then the report.
    QCOMPARE(fixture->box->texts(QStringLiteral("box")),
        (QStringList {
            question(path(QStringLiteral("b.bmp"))), notDeleted(path(QStringLiteral("b.bmp")))}));
    QCOMPARE(fixture->box->shown().constLast().caption, QStringLiteral("Ошибка"));
    QCOMPARE(listed(*browser), (QStringList {QStringLiteral("a.jpg"), QStringLiteral("b.bmp")}));
    // The file that stayed is still the one shown.
    QCOMPARE(browser->ListBox1->currentRow(), 1);
    // The kind tells the two files apart: a.jpg would be a JPEG.
    QCOMPARE(browser->Image1->picture().kind, Picture::Kind::Bitmap);
    // Deleting does not touch the attribute.
    QVERIFY(isReadOnlyFile(path(QStringLiteral("b.bmp"))));
}

void TstDelete::fileAlreadyGoneIsNoError()
{
    openFolder({QStringLiteral("a.jpg"), QStringLiteral("b.bmp")});
    select(QStringLiteral("b.bmp"));
    // Removed behind the browser's back, so the list still names the file when the command starts.
    QVERIFY(QFile::remove(path(QStringLiteral("b.bmp"))));
    fixture->box->boxAnswers.push_back(Dialogs::Yes);
    browser->Delete1Click(nullptr);

    QCOMPARE(fixture->box->shown().size(), 1);
    QCOMPARE(listed(*browser), QStringList {QStringLiteral("a.jpg")});
    // Row 1 no longer exists after the rescan, so the selection falls back to row 0.
    QCOMPARE(browser->ListBox1->currentRow(), 0);
}

void TstDelete::lastPictureLeavesNothingToActOn()
{
    openFolder({QStringLiteral("a.jpg")});
    fixture->box->boxAnswers.push_back(Dialogs::Yes);
    browser->Delete1Click(nullptr);
    QVERIFY(!QFile::exists(path(QStringLiteral("a.jpg"))));
    QCOMPARE(browser->ListBox1->count(), 0);
    QCOMPARE(browser->ListBox1->currentRow(), -1);
    // The deleted picture leaves the screen with the commands that need one.
    QVERIFY(browser->Image1->picture().isEmpty());

    // Now no command writes, deletes or copies anything, nor asks.
    BrowserFixture::touch(path(QStringLiteral("late.jpg")));
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    TForm1 &form = *fixture->form;
    // The browser's four commands and their four twins in the main menu must go grey together.
    for (QAction *item : {browser->Save1, browser->Save2, browser->Delete1, browser->CopyClip1,
             form.Save1, form.Save2, form.Delete1, form.CopyClipBoard2}) {
        QVERIFY(!item->isEnabled());
        item->trigger();
    }
    // The count is still that of the first question.
    QCOMPARE(fixture->box->shown().size(), 1);
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden),
        QStringList {QStringLiteral("late.jpg")});
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

void TstDelete::mainMenuForwards()
{
    openFolder({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    fixture->box->boxAnswers.push_back(Dialogs::Yes);
    // The first file, a.jpg, is the one shown after opening, so it is the one that goes.
    fixture->form->Delete1->trigger();
    QVERIFY(!QFile::exists(path(QStringLiteral("a.jpg"))));

    fixture->closeBrowser();
    // Without a browser the handler must return quietly. It is called directly, so that it runs
    // whether or not the menu item is enabled.
    fixture->form->Delete1Click(nullptr);
    QCOMPARE(fixture->box->shown().size(), 1);
    QVERIFY(QFile::exists(path(QStringLiteral("b.jpg"))));
}

QTEST_MAIN(TstDelete)
#include "tst_delete.moc"
